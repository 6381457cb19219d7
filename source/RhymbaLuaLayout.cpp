/*
 * Changes and measures the game's sprites, bars and other objects for a script. Most functions
 * take a name in argument 0, resolve it through HostLookup or a property of the RhymbaLua
 * instance, then act on the object or read a number from it. The order of lookup differs between
 * them, so one name need not reach the same object everywhere. Several setters report an unknown
 * name to the script, setScrollFactor passes over it in silence, and the queries answer zero or
 * false.
 */
#include <string>

#include "PlayState.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "core/ClassBuilder.h"
#include "core/Reflect.h"
#include "core/StringTools.h"
#include "flixel/FlxSprite.h"
#include "flixel/group/FlxTypedGroup.h"
#include "flixel/ui/FlxBar.h"
#include "gfx/BitmapData.h"

namespace {

// A hit from getLuaObject decides the result: the field of the same name is tried only when there
// is no hit, not when the hit is of another type.
std::shared_ptr<FlxObject> objectByTagOrField(const std::string& name) {
    const Dynamic found = HostLookup::game().getLuaObject(name, true);
    if (!found.isNull()) return dynamicShared<FlxObject>(found);
    return dynamicShared<FlxObject>(Reflect::getProperty(RhymbaLua::getInstance(), name));
}

void recolour(FlxBar* bar, HostCall& call) {
    // The cast keeps all 32 bits of a colour, alpha included, even if it arrives as a negative
    // number: -1 becomes 0xFFFFFFFF.
    const FlxColor left = FlxColor(static_cast<uint32_t>(call.args.colour(0)));
    const FlxColor right = FlxColor(static_cast<uint32_t>(call.args.colour(1)));
    if (!bar) return;
    bar->createFilledBar(left, right);
    bar->updateBar();
}

// An index into a group or list that a script uses to change a member: outside it, the script's
// error, raised before anything changes.
Dynamic memberAt(const Dynamic& container, int index, const std::string& group) {
    // Groups and lists report their size in different ways, so it is settled first and one range
    // check serves both. Four members allow 0 to 3; index 4 throws.
    size_t size = 0;
    if (auto* members = dynamicPtr<FlxGroupBase>(container)) size = static_cast<size_t>(members->length());
    else if (Reflect::isList(container)) size = Reflect::length(container);
    else throw DynamicError(group + " is not a group or a list");
    if (index < 0 || static_cast<size_t>(index) >= size)
        throw DynamicError("Index " + std::to_string(index) + " is outside " + group);
    if (auto* members = dynamicPtr<FlxGroupBase>(container)) return dynamicOf(members->basicAt(index));
    return Reflect::index(container, index);
}

// Shared by the getters at the end. read runs only on a sprite that was found; a missing one gives
// 0.0, which a script cannot tell from a real zero.
template <class Read> Dynamic position(HostCall& call, Read read) {
    const std::shared_ptr<FlxSprite> sprite = HostLookup::spriteByPath(call.args.text(0, ""));
    return Dynamic(sprite ? read(*sprite) : 0.0);
}

}  // namespace

namespace RhymbaLuaLayout {

Dynamic setScrollFactor(HostCall& call) {
    const std::string name = call.args.text(0, "");
    const Dynamic found = HostLookup::game().getLuaObject(name, false);
    auto object =
        dynamicShared<FlxObject>(found.isNull() ? Reflect::getProperty(RhymbaLua::getInstance(), name) : found);
    if (object) object->scrollFactor.set(call.args.number(1), call.args.number(2));
    return {};
}

Dynamic setGraphicSize(HostCall& call) {
    const std::string name = call.args.text(0, "");
    const std::shared_ptr<FlxSprite> sprite = HostLookup::spriteByTagOrPath(name);
    if (!sprite) {
        call.script().error("setGraphicSize: Couldnt find object: " + name);
        return {};
    }
    sprite->setGraphicSize(call.args.integer(1), call.args.integer(2));
    // Resizing the graphic leaves the hitbox alone, so it is refreshed unless argument 3 is false.
    // Otherwise overlaps and getMidpointX still go by the old size.
    if (call.args.boolean(3, true)) sprite->updateHitbox();
    return {};
}

Dynamic scaleObject(HostCall& call) {
    const std::string name = call.args.text(0, "");
    const std::shared_ptr<FlxSprite> sprite = HostLookup::spriteByTagOrPath(name);
    if (!sprite) {
        call.script().error("scaleObject: Couldnt find object: " + name);
        return {};
    }
    // These are factors, not pixels as in setGraphicSize: 0.5 draws a frame 200 pixels wide at
    // 100.
    sprite->scale.set(call.args.number(1), call.args.number(2));
    if (call.args.boolean(3, true)) sprite->updateHitbox();
    return {};
}

Dynamic updateHitbox(HostCall& call) {
    const std::string name = call.args.text(0, "");
    const std::shared_ptr<FlxSprite> sprite = HostLookup::spriteOrField(name, true);
    if (!sprite) {
        call.script().error("updateHitbox: Couldnt find object: " + name);
        return {};
    }
    sprite->updateHitbox();
    return {};
}

Dynamic updateHitboxFromGroup(HostCall& call) {
    const std::string group = call.args.text(0, "");
    const Dynamic member = memberAt(Reflect::getProperty(RhymbaLua::getInstance(), group), call.args.integer(1), group);
    Reflect::callMethod(member, "updateHitbox");
    return {};
}

Dynamic setObjectCamera(HostCall& call) {
    const std::string name = call.args.text(0, "");
    const Dynamic found = HostLookup::game().getLuaObject(name, true);
    std::shared_ptr<FlxBasic> object =
        found.isNull() ? std::shared_ptr<FlxBasic>(HostLookup::spriteByPath(name)) : dynamicShared<FlxBasic>(found);
    if (!object) {
        call.script().error("setObjectCamera: Object " + name + " doesn't exist!");
        return Dynamic(false);
    }
    // Replaces the whole camera list, so the object is left with this one camera.
    object->cameras = {RhymbaLua::cameraFromString(call.args.text(1, ""))};
    return Dynamic(true);
}

Dynamic setBlendMode(HostCall& call) {
    const std::string name = call.args.text(0, "");
    const std::shared_ptr<FlxSprite> sprite = HostLookup::spriteByTagOrPath(name);
    if (!sprite) {
        call.script().error("setBlendMode: Object " + name + " doesn't exist!");
        return Dynamic(false);
    }
    sprite->blend = RhymbaLua::blendModeFromString(call.args.text(1, ""));
    return Dynamic(true);
}

Dynamic screenCenter(HostCall& call) {
    const std::string name = call.args.text(0, "");
    const Dynamic found = HostLookup::game().getLuaObject(name, true);
    std::shared_ptr<FlxObject> object =
        found.isNull() ? std::shared_ptr<FlxObject>(HostLookup::spriteByPath(name)) : dynamicShared<FlxObject>(found);
    if (!object) {
        call.script().error("screenCenter: Object " + name + " doesn't exist!");
        return {};
    }
    // Case and outer spaces don't count: " X " centres on x alone, "y" on y alone, and other text
    // or no argument on both.
    const std::string pos = HostLookup::lowerCase(StringTools::trim(call.args.text(1, "xy")));
    object->screenCenter(pos == "x" ? FlxAxes::X : pos == "y" ? FlxAxes::Y : FlxAxes::XY);
    return {};
}

Dynamic objectsOverlap(HostCall& call) {
    const std::shared_ptr<FlxObject> first = objectByTagOrField(call.args.text(0, ""));
    const std::shared_ptr<FlxObject> second = objectByTagOrField(call.args.text(1, ""));
    return Dynamic(first && second && first->overlaps(*second));
}

Dynamic getPixelColor(HostCall& call) {
    const std::shared_ptr<FlxSprite> sprite = HostLookup::spriteByPath(call.args.text(0, ""));
    // A sprite that isn't found becomes null pixels, so the one test below covers it too. In an
    // image 100 wide, x runs from 0 to 99.
    const std::shared_ptr<BitmapData> pixels = sprite ? sprite->pixels() : nullptr;
    const int x = call.args.integer(1);
    const int y = call.args.integer(2);
    // A pixel outside the image has no colour; reading it would read past the picture.
    if (!pixels || x < 0 || y < 0 || x >= pixels->width() || y >= pixels->height()) return Dynamic(0);
    // The value goes into a signed int, so opaque colours come out negative: 0xFFFF0000 gives
    // -65536.
    return Dynamic(static_cast<int>(pixels->getPixel32(x, y)));
}

Dynamic setHealthBarColors(HostCall& call) {
    recolour(HostLookup::game().healthBar.get(), call);
    return {};
}

Dynamic setTimeBarColors(HostCall& call) {
    recolour(HostLookup::game().timeBar.get(), call);
    return {};
}

// Goes by the hitbox: x 100 and width 50 give 125.
Dynamic getMidpointX(HostCall& call) {
    return position(call, [](const FlxSprite& s) { return s.x + s.width / 2; });
}
Dynamic getMidpointY(HostCall& call) {
    return position(call, [](const FlxSprite& s) { return s.y + s.height / 2; });
}
// Goes by the unscaled frame, not the hitbox. Dividing by 2.0 keeps the half pixel: x 100 and a
// frame 75 wide give 137.5.
Dynamic getGraphicMidpointX(HostCall& call) {
    return position(call, [](const FlxSprite& s) { return s.x + s.frameWidth / 2.0; });
}
Dynamic getGraphicMidpointY(HostCall& call) {
    return position(call, [](const FlxSprite& s) { return s.y + s.frameHeight / 2.0; });
}
// Takes the camera's scroll and the sprite's scroll factor into account, while the midpoint
// getters work from the sprite's plain x and y.
Dynamic getScreenPositionX(HostCall& call) {
    return position(call, [](const FlxSprite& s) { return s.getScreenPosition().x; });
}
Dynamic getScreenPositionY(HostCall& call) {
    return position(call, [](const FlxSprite& s) { return s.getScreenPosition().y; });
}

}  // namespace RhymbaLuaLayout
