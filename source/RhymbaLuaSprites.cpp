/*
 * Creates, animates, layers and removes the sprites that scripts own, and lets many of the same
 * calls reach the game's own sprites. Script sprites are kept in modchartSprites by tag: making
 * one only registers it, and addLuaSprite then puts it on a screen to be drawn. Images or frames
 * should be loaded before animations are added, since addAnimation drops frame numbers the sheet
 * does not have. An animation added to a sprite with no current one starts at once. Existence
 * checks for texts and sounds, and the parsing of camera and blend names, are here as well.
 */
#include <cctype>
#include <string>
#include <vector>

#include "Boyfriend.h"
#include "Character.h"
#include "ClientPrefs.h"
#include "CoolUtil.h"
#include "GameOverSubstate.h"
#include "ModchartSprite.h"
#include "ModchartText.h"
#include "Paths.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "animateatlas/AtlasFrameMaker.h"
#include "core/ClassBuilder.h"
#include "core/Reflect.h"
#include "core/StringTools.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"

namespace {

// The largest solid image a script may ask for: the same bounds as images read from files.
constexpr int MAX_GRAPHIC_SIDE = 16384;
// This comes to 67,108,864 pixels. An image of 8192 by 8192 just fits, while one of 16384 by 16384
// keeps to the side limit but has four times too many pixels.
constexpr long long MAX_GRAPHIC_PIXELS = 64LL * 1024 * 1024;

// Order and repeats are kept, so 0, 1, 0 stays a three-step animation. The numbers are not checked
// against the sheet here; addAnimation does that, as it knows the sprite.
std::vector<int> framesOf(const Dynamic& list) {
    std::vector<int> frames;
    const size_t count = Reflect::length(list);
    frames.reserve(count);
    for (size_t i = 0; i < count; ++i) frames.push_back(Reflect::index(list, static_cast<int>(i)).toInt());
    return frames;
}

// Called after an animation is added, so that a sprite without a current one begins to play it.
// Later additions find one set and do not interrupt it.
void playFirst(FlxSprite& sprite, const std::string& anim) {
    if (!sprite.animation->curAnim()) sprite.animation->play(anim, true);
}

}  // namespace

// The type is trimmed and put in lower case first, so " TextureAtlas " selects the texture atlas
// branch. A word that matches no branch is read as a Sparrow atlas, so a misspelt type gives no
// message of its own.
void RhymbaLua::loadFrames(FlxSprite& spr, const std::string& image, const std::string& spriteType) {
    const std::string kind = HostLookup::lowerCase(StringTools::trim(spriteType));
    if (kind == "texture" || kind == "textureatlas" || kind == "tex") {
        spr.setFrames(AtlasFrameMaker::construct(image));
        // Only this branch writes antialiasing; the others leave the sprite's value as it was.
        spr.antialiasing = true;
    } else if (kind == "texture_noaa" || kind == "textureatlas_noaa" || kind == "tex_noaa") {
        spr.setFrames(AtlasFrameMaker::construct(image, std::nullopt, true));
    } else if (kind == "packer" || kind == "packeratlas" || kind == "pac") {
        spr.setFrames(Paths::getPackerAtlas(image));
    } else {
        spr.setFrames(Paths::getSparrowAtlas(image));
    }
}

// Takes the frame numbers as text: "0,1,2" becomes the list 0, 1, 2, applied to the frames that
// match prefix. The result tells whether a sprite was found, not whether the animation received
// frames.
bool RhymbaLua::addAnimByIndices(const std::string& obj, const std::string& name, const std::string& prefix,
                                 const std::string& indices, int framerate, bool loop) {
    std::vector<int> frames;
    for (const std::string& piece : CoolUtil::split(StringTools::trim(indices), ','))
        frames.push_back(parseScriptInt(piece));
    const std::shared_ptr<FlxSprite> sprite = HostLookup::spriteOrField(obj);
    if (!sprite) return false;
    sprite->animation->addByIndices(name, prefix, frames, "", framerate, loop);
    playFirst(*sprite, name);
    return true;
}

// Does nothing when no game is running. The final true is the same value removeLuaSprite uses when
// the script does not give one.
void RhymbaLua::resetSpriteTag(const std::string& tag) {
    if (PlayState::instance) HostLookup::removeScriptObject(PlayState::instance->modchartSprites, tag, true);
}

void RhymbaLua::resetTextTag(const std::string& tag) {
    if (PlayState::instance) HostLookup::removeScriptObject(PlayState::instance->modchartTexts, tag, true);
}

// Upper and lower case are alike, so "camHUD" and "hud" both give the HUD camera. An unknown or
// empty word is no error and gives the game camera.
std::shared_ptr<FlxCamera> RhymbaLua::cameraFromString(const std::string& cam) {
    PlayState& game = HostLookup::game();
    const std::string word = HostLookup::lowerCase(cam);
    if (word == "camhud" || word == "hud") return game.camHUD;
    if (word == "camother" || word == "other") return game.camOther;
    return game.camGame;
}

// The leading :: in the call selects the free function that returns an optional; without it the
// name would mean this member itself.
BlendMode RhymbaLua::blendModeFromString(const std::string& blend) {
    const std::string word = HostLookup::lowerCase(StringTools::trim(blend));
    // "normal" is no word of the table, but it names the mode every other word falls back to.
    return ::blendModeFromString(word).value_or(BlendMode::NORMAL);
}

namespace RhymbaLuaSprites {

// Registers a sprite under the tag, with dots taken out. Both steps are handed to replaceTagged as
// callbacks: endScriptObject for a sprite that already has the tag, and the lambda that builds the
// new one. The new sprite is not drawn until addLuaSprite is called.
Dynamic makeLuaSprite(HostCall& call) {
    PlayState& game = HostLookup::game();
    const std::string tag = HostLookup::withoutDots(call.args.text(0, ""));
    const std::string image = call.args.text(1, "");
    HostLookup::replaceTagged(game.modchartSprites, tag, HostLookup::endScriptObject<ModchartSprite>, [&] {
        auto sprite = std::make_shared<ModchartSprite>(call.args.number(2), call.args.number(3));
        // Without an image name, or when the graphic is not found, the sprite is still registered
        // and can be given a picture later, for example by makeGraphic.
        if (!image.empty())
            if (auto graphic = Paths::returnGraphic(image)) sprite->loadGraphic(graphic);
        sprite->antialiasing = ClientPrefs::globalAntialiasing;
        return sprite;
    })->active = true;
    return {};
}

Dynamic makeAnimatedLuaSprite(HostCall& call) {
    PlayState& game = HostLookup::game();
    const std::string tag = HostLookup::withoutDots(call.args.text(0, ""));
    HostLookup::replaceTagged(game.modchartSprites, tag, HostLookup::endScriptObject<ModchartSprite>, [&] {
        auto sprite = std::make_shared<ModchartSprite>(call.args.number(2), call.args.number(3));
        RhymbaLua::loadFrames(*sprite, call.args.text(1, ""), call.args.text(4, "sparrow"));
        // Set after the frames are loaded, so the player's preference replaces the value
        // loadFrames wrote for a texture atlas. The script function loadFrames has no such step,
        // and the value stays there.
        sprite->antialiasing = ClientPrefs::globalAntialiasing;
        return sprite;
    });
    return {};
}

// A refused call reports an error and leaves the sprite's graphic as it was. The sides are tested
// before the area, so the product is only formed from values between 1 and 16384.
Dynamic makeGraphic(HostCall& call) {
    const std::string name = call.args.text(0, "");
    const int width = call.args.integer(1);
    const int height = call.args.integer(2);
    const FlxColor color = FlxColor(static_cast<uint32_t>(call.args.colour(3)));
    const std::shared_ptr<FlxSprite> sprite = HostLookup::spriteOrField(name);
    if (!sprite) {
        call.script().error("makeGraphic: Object " + name + " doesn't exist!");
        return {};
    }
    // A size no image can have would fail deep in the renderer, or take all the memory there is.
    if (width <= 0 || height <= 0 || width > MAX_GRAPHIC_SIDE || height > MAX_GRAPHIC_SIDE ||
        static_cast<long long>(width) * height > MAX_GRAPHIC_PIXELS) {
        call.script().error("makeGraphic: " + std::to_string(width) + "x" + std::to_string(height) +
                            " is not a size an image can have (" + name + ")");
        return {};
    }
    sprite->makeGraphic(width, height, color);
    return {};
}

// Runs at 24 frames a second and loops unless the script says otherwise.
Dynamic addAnimationByPrefix(HostCall& call) {
    const std::shared_ptr<FlxSprite> sprite = HostLookup::spriteOrField(call.args.text(0, ""));
    if (!sprite) return {};
    const std::string anim = call.args.text(1, "");
    sprite->animation->addByPrefix(anim, call.args.text(2, ""), call.args.integer(3, 24), call.args.boolean(4, true));
    playFirst(*sprite, anim);
    return {};
}

// With a sheet of 4 frames, the list 0, 3, 4, -1 is cut down to 0, 3. If no number is left, the
// animation is still added, with an empty list.
Dynamic addAnimation(HostCall& call) {
    const std::shared_ptr<FlxSprite> sprite = HostLookup::spriteOrField(call.args.text(0, ""));
    if (!sprite) return {};
    const std::string anim = call.args.text(1, "");
    std::vector<int> frames = framesOf(call.args.list(2));
    // A frame the sheet does not have would show nothing, or another sprite's memory.
    std::erase_if(frames, [&](int frame) { return frame < 0 || frame >= sprite->numFrames(); });
    sprite->animation->add(anim, frames, call.args.integer(3, 24), call.args.boolean(4, true));
    playFirst(*sprite, anim);
    return {};
}

// Shares its work with addAnimationByIndicesLoop; the two differ only in the last argument, which
// here makes the animation play once.
Dynamic addAnimationByIndices(HostCall& call) {
    return Dynamic(RhymbaLua::addAnimByIndices(call.args.text(0, ""), call.args.text(1, ""), call.args.text(2, ""),
                                               call.args.text(3, ""), call.args.integer(4, 24), false));
}

Dynamic addAnimationByIndicesLoop(HostCall& call) {
    return Dynamic(RhymbaLua::addAnimByIndices(call.args.text(0, ""), call.args.text(1, ""), call.args.text(2, ""),
                                               call.args.text(3, ""), call.args.integer(4, 24), true));
}

// Looks among the script objects first and then for a property of the current instance, so a
// script object hides a property of the same name. Once the object is found the result is true,
// even if it has no such animation and nothing is played; false means that no sprite was found
// under the name.
Dynamic playAnim(HostCall& call) {
    const std::string name = call.args.text(0, "");
    const std::string anim = call.args.text(1, "");
    const bool forced = call.args.boolean(2);
    const bool reverse = call.args.boolean(3);
    const int startFrame = call.args.integer(4);
    const Dynamic found = HostLookup::game().getLuaObject(name, false);
    if (!found.isNull()) {
        auto* sprite = dynamicPtr<FlxSprite>(found);
        if (sprite && sprite->animation->getByName(anim)) {
            sprite->animation->play(anim, forced, reverse, startFrame);
            // Script sprites get their offset here, from the pair addOffset stored for this
            // animation. Without a stored pair the sprite's offset is left alone.
            if (auto* script = dynamic_cast<ModchartSprite*>(sprite))
                if (auto it = script->animOffsets.find(anim); it != script->animOffsets.end() && it->second.size() >= 2)
                    script->offset.set(it->second[0], it->second[1]);
        }
        return Dynamic(true);
    }
    auto* sprite = dynamicPtr<FlxSprite>(Reflect::getProperty(RhymbaLua::getInstance(), name));
    if (!sprite) return Dynamic(false);
    if (sprite->animation->getByName(anim)) {
        // A character goes through its own playAnim instead of straight to the animation
        // controller, so whatever that method does besides playing is not skipped.
        if (auto* character = dynamic_cast<Character*>(sprite)) character->playAnim(anim, forced, reverse, startFrame);
        else sprite->animation->play(anim, forced, reverse, startFrame);
    }
    return Dynamic(true);
}

// Remembers an offset for one animation, and a second call for the same animation replaces it. On
// a script sprite nothing moves yet: playAnim applies the pair the next time it plays that
// animation. Only when no script sprite has the name is a character looked for, and false means
// neither was found.
Dynamic addOffset(HostCall& call) {
    const std::string name = call.args.text(0, "");
    const std::string anim = call.args.text(1, "");
    const double x = call.args.number(2);
    const double y = call.args.number(3);
    PlayState& game = HostLookup::game();
    if (auto it = game.modchartSprites.find(name); it != game.modchartSprites.end()) {
        it->second->animOffsets[anim] = {x, y};
        return Dynamic(true);
    }
    if (auto* character = dynamicPtr<Character>(Reflect::getProperty(RhymbaLua::getInstance(), name))) {
        character->addOffset(anim, x, y);
        return Dynamic(true);
    }
    return Dynamic(false);
}

Dynamic addLuaSprite(HostCall& call) {
    PlayState& game = HostLookup::game();
    auto it = game.modchartSprites.find(call.args.text(0, ""));
    // wasAdded lets a sprite onto the screen once, so calling this again neither adds it twice nor
    // changes its layer.
    if (it == game.modchartSprites.end() || it->second->wasAdded) return {};
    const std::shared_ptr<ModchartSprite> sprite = it->second;
    // A true second argument adds the sprite on top of the running screen. Otherwise it is
    // inserted at the index of a character, which places it behind that character, since members
    // are drawn in order.
    if (call.args.boolean(1)) {
        HostLookup::runningScreen().addBasic(sprite);
    } else if (game.isDead && GameOverSubstate::instance) {
        GameOverSubstate& screen = *GameOverSubstate::instance;
        // If the boyfriend is at index 3, the sprite takes index 3 and he moves to 4, so he is
        // drawn over it.
        screen.insert(screen.indexOf(screen.boyfriend), sprite);
    } else {
        int position = game.indexOf(game.gfGroup);
        if (game.indexOf(game.boyfriendGroup) < position) position = game.indexOf(game.boyfriendGroup);
        else if (game.indexOf(game.dadGroup) < position) position = game.indexOf(game.dadGroup);
        game.insert(position, sprite);
    }
    sprite->wasAdded = true;
    return {};
}

Dynamic removeLuaSprite(HostCall& call) {
    PlayState& game = HostLookup::game();
    const std::string tag = call.args.text(0, "");
    HostLookup::removeScriptObject(game.modchartSprites, tag, call.args.boolean(1, true));
    return {};
}

// A sprite reached by a path gets a new image (cut into frames when a size is given) or new
// sheet frames; a path that reaches no sprite, or no image name, leaves everything as it was.
Dynamic loadGraphic(HostCall& call) {
    const std::shared_ptr<FlxSprite> sprite = HostLookup::spriteByPath(call.args.text(0, ""));
    const std::string image = call.args.text(1, "");
    if (!sprite || image.empty()) return {};
    const int width = call.args.integer(2);
    const int height = call.args.integer(3);
    // One side is enough to have the image cut into frames: 150 and 0 count as a size, while 0 and
    // 0 load the picture whole.
    sprite->loadGraphic(Paths::image(image), width != 0 || height != 0, width, height);
    return {};
}

// Without a third argument the sheet is read as a Sparrow atlas, as in makeAnimatedLuaSprite.
Dynamic loadFrames(HostCall& call) {
    const std::shared_ptr<FlxSprite> sprite = HostLookup::spriteByPath(call.args.text(0, ""));
    const std::string image = call.args.text(1, "");
    if (!sprite || image.empty()) return {};
    RhymbaLua::loadFrames(*sprite, image, call.args.text(2, "sparrow"));
    return {};
}

// True as soon as the sprite has been made, whether or not addLuaSprite has put it on a screen.
Dynamic luaSpriteExists(HostCall& call) {
    return Dynamic(HostLookup::game().modchartSprites.count(call.args.text(0, "")) != 0);
}

Dynamic luaTextExists(HostCall& call) {
    return Dynamic(HostLookup::game().modchartTexts.count(call.args.text(0, "")) != 0);
}

// A tagged sound leaves the map when it finishes, so this turns false once it has played to its
// end.
Dynamic luaSoundExists(HostCall& call) {
    return Dynamic(HostLookup::game().modchartSounds.count(call.args.text(0, "")) != 0);
}

}  // namespace RhymbaLuaSprites
