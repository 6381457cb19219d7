/*
 * Runs the arrow at the end of a note column: skin loading, animation changes, colour shift and
 * hit box. The constructor puts on the colour shift and loads the skin through set_texture, which
 * calls reloadNote to fill the animation table for normal or pixel stages. playAnim starts an
 * animation by name and then picks the matching colour shift. postAddedToGroup has to run once
 * after construction to start "static" and move the arrow to its column. The class is also
 * registered for scripts.
 */
#include "StrumNote.h"

#include "core/DynamicArgs.h"

#include "ClientPrefs.h"
#include "Note.h"
#include "Paths.h"
#include "PlayState.h"

#include "core/ClassBuilder.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxG.h"
#include "gfx/FlxAtlasFrames.h"

#include <cstdlib>

namespace {

constexpr const char* STATIC_PREFIXES[4] = {"arrowLEFT", "arrowDOWN", "arrowUP", "arrowRIGHT"};
constexpr const char* DIRECTIONS[4] = {"left", "down", "up", "right"};

// An entry may hold fewer than three numbers; a missing part counts as 0, no shift.
double entryPart(const std::vector<int>& entry, size_t index) {
    return index < entry.size() ? static_cast<double>(entry[index]) : 0.0;
}

}  // namespace

StrumNote::StrumNote(double xIn, double yIn, int columnIn, int playerIn) : FlxSprite(xIn, yIn) {
    colorSwap = std::make_shared<ColorSwap>();
    colorSwap->wear(*this);
    player = playerIn;
    noteData = columnIn;

    std::string skin = "NOTE_assets";
    // A one-character skin name is not taken (notes and splashes read the key differently).
    if (std::optional<std::string> chartSkin = Note::chartText("arrowSkin"); chartSkin && chartSkin->size() > 1)
        skin = *chartSkin;
    set_texture(skin);

    scrollFactor.set(0, 0);
}

// abs comes before the remainder, so negative columns stay in range too: 5 gives 1 and -3 gives 3.
int StrumNote::column() const { return std::abs(noteData) % 4; }

std::optional<std::string> StrumNote::set_texture(const std::optional<std::string>& value) {
    // An equal value skips the reload. nullopt equals the initial texture, so assigning it to a
    // fresh arrow loads nothing.
    if (value != texture) {
        texture = value;
        reloadNote();
    }
    return value;
}

void StrumNote::reloadNote() {
    // The name is saved before the new sheet's animations are set up and played again at the end,
    // so a skin change in mid-song keeps the arrow's state. On the first load it is empty and
    // nothing is played.
    std::string lastAnim;
    if (FlxAnimation* current = animation->curAnim()) lastAnim = current->name;

    const std::string key = texture.value_or(std::string());
    const int c = column();
    if (PlayState::isPixelStage) {
        const bool loaded = Note::loadPixelSheet(*this, key, 4, 5);
        antialiasing = false;
        if (loaded) setGraphicSize(static_cast<int>(width * PlayState::daPixelZoom));

        animation->add("green", {6});
        animation->add("red", {7});
        animation->add("blue", {5});
        animation->add("purple", {4});
        animation->add("static", {c});
        // The sheet is four frames wide, so adding 4 moves one row down: for column 2, "static" is
        // frame 2, "pressed" 6 and 10, "confirm" 14 and 18.
        animation->add("pressed", {4 + c, 8 + c}, 12, false);
        // The up arrow's confirm flash is drawn for half the rate.
        animation->add("confirm", {12 + c, 16 + c}, c == 2 ? 12 : 24, false);
    } else {
        setFrames(Paths::getSparrowAtlas(key));
        animation->addByPrefix("green", "arrowUP");
        animation->addByPrefix("blue", "arrowDOWN");
        animation->addByPrefix("purple", "arrowLEFT");
        animation->addByPrefix("red", "arrowRIGHT");
        antialiasing = ClientPrefs::globalAntialiasing;
        setGraphicSize(static_cast<int>(width * 0.7));

        const std::string direction(DIRECTIONS[c]);
        animation->addByPrefix("static", STATIC_PREFIXES[c]);
        animation->addByPrefix("pressed", direction + " press", 24, false);
        animation->addByPrefix("confirm", direction + " confirm", 24, false);
    }
    updateHitbox();

    if (!lastAnim.empty()) playAnim(lastAnim, true);
}

void StrumNote::playAnim(const std::string& name, bool force) {
    animation->play(name, force);
    // The hit box keeps its size while the frames of "pressed" and "confirm" are larger.
    resetFrameSize();
    centerOffsets();
    centerOrigin();

    FlxAnimation* current = animation->curAnim();
    if (!current || current->name == "static") {
        colorSwap->set_hue(0);
        colorSwap->set_saturation(0);
        colorSwap->set_brightness(0);
    } else if (noteData >= 0 && static_cast<size_t>(noteData) < ClientPrefs::arrowHSV.size()) {
        const std::vector<int>& entry = ClientPrefs::arrowHSV[static_cast<size_t>(noteData)];
        // The table is indexed by noteData itself, not by column(). An entry of {90, -50, 20}
        // becomes 0.25, -0.5 and 0.2; without an entry the last shift set stays.
        colorSwap->set_hue(entryPart(entry, 0) / 360);
        colorSwap->set_saturation(entryPart(entry, 1) / 100);
        colorSwap->set_brightness(entryPart(entry, 2) / 100);
    }
}

// The offsets are added to x, so a second call would move the arrow again. On a screen 1280 wide,
// player 1 and noteData 2 add 2 * swagWidth + 50 + 640.
void StrumNote::postAddedToGroup() {
    playAnim("static");
    x += Note::swagWidth * noteData;
    x += 50;
    x += (FlxG::width / 2.0) * player;
    ID = noteData;
}

void StrumNote::update(double elapsed) {
    if (resetAnim > 0) {
        resetAnim -= elapsed;
        if (resetAnim <= 0) {
            playAnim("static");
            // Clears the negative rest of the countdown: 0.15 less an elapsed time of 0.2 would
            // leave -0.05.
            resetAnim = 0;
        }
    }
    FlxAnimation* current = animation->curAnim();
    if (current && current->name == "confirm" && !PlayState::isPixelStage) {
        resetFrameSize();
        centerOrigin();
    }
    FlxSprite::update(elapsed);
    resetFrameSize();
}

namespace {}  // namespace

REFLECT_CLASS(StrumNote, "StrumNote", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<StrumNote>(argAt(a, 0).toFloat(), argAt(a, 1).toFloat(), argAt(a, 2).toInt(),
                                           argAt(a, 3).toInt());
    })
    .field(REFLECTED(StrumNote::colorSwap))
    .field(REFLECTED(StrumNote::resetAnim))
    .field(REFLECTED(StrumNote::noteData))
    .field(REFLECTED(StrumNote::direction))
    .field(REFLECTED(StrumNote::downScroll))
    .field(REFLECTED(StrumNote::sustainReduce))
    .field(REFLECTED(StrumNote::player))
    .property(REFLECTED(StrumNote::texture), &StrumNote::set_texture)
    .methodFn("playAnim", 2,
              [](StrumNote& s, std::vector<Dynamic>& a) {
                  s.playAnim(argAt(a, 0).isNull() ? std::string() : argAt(a, 0).toString(), argAt(a, 1).toBool());
                  return Dynamic();
              })
    .method(REFLECTED(StrumNote::reloadNote))
    .methodFn("set_texture", 1,
              [](StrumNote& s, std::vector<Dynamic>& a) {
                  // A null from a script becomes nullopt, and an unset texture goes back as null.
                  const Dynamic v = argAt(a, 0);
                  auto r = s.set_texture(v.isNull() ? std::nullopt : std::optional<std::string>(v.toString()));
                  return r ? Dynamic(*r) : Dynamic();
              })
    .method(REFLECTED(StrumNote::postAddedToGroup))
    .method(REFLECTED(StrumNote::update));
