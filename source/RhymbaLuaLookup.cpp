#include <cctype>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CoolUtil.h"
#include "GameOverSubstate.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "core/ClassInfo.h"
#include "core/ListView.h"
#include "core/Reflect.h"
#include "core/Std.h"
#include "core/StringTools.h"
#include "flixel/group/FlxTypedGroup.h"

// Which lookup the host functions use, as the names they are given are read:
// - readPath / writePath (a dotted path, one piece being a member of the running screen):
//   getProperty, setProperty and the gameplay state's "Set Property" event (which starts at the
//   gameplay state itself); holderFrom with script values: getPropertyFromClass,
//   setPropertyFromClass; holderFrom with plain members: the group functions' fields
//   (RhymbaLua::getGroupStuff), the deprecated sprite properties and the test play's paths.
// - objectAt / spriteByPath (one piece an object by name, tags first, else a dotted path):
//   getObjectOrder, setObjectOrder, tweenShit and the tween functions, getShader and the shader functions, loadGraphic,
//   loadFrames, getPixelColor, the midpoint and screen-position functions, and setObjectCamera
//   and screenCenter after their own tag lookup.
// - spriteByTagOrPath (tags and texts first, then objectAt): setGraphicSize, scaleObject,
//   setBlendMode.
// - spriteOrField (a tag or script value, else the running screen's field of exactly that name,
//   no path): makeGraphic, the animation functions, addAnimByIndices, updateHitbox;
//   objectsOverlap and setScrollFactor (without texts) read the same for any engine object.
// - The group functions read their container directly by name, or walk the whole path
//   (getPropertyLoopThingWhatever, RhymbaLuaProperties.cpp); the text functions use
//   RhymbaLua::getTextObject.
namespace HostLookup {

PlayState& game() {
    if (!PlayState::instance) throw DynamicError("No song is running");
    return *PlayState::instance;
}

std::weak_ptr<Object> songOf(PlayState& game) { return game.weak_from_this(); }

PlayState* stillRunning(const std::weak_ptr<Object>& song) {
    auto alive = song.lock();
    return alive && alive.get() == static_cast<Object*>(PlayState::instance) ? PlayState::instance : nullptr;
}

FlxGroupBase& runningScreen() {
    auto* screen = dynamicPtr<FlxGroupBase>(RhymbaLua::getInstance());
    if (!screen) throw DynamicError("No running screen");
    return *screen;
}

std::shared_ptr<FlxSprite> spriteOrField(const std::string& name, bool withTexts) {
    const Dynamic found = game().getLuaObject(name, withTexts);
    if (!found.isNull()) return dynamicShared<FlxSprite>(found);
    return dynamicShared<FlxSprite>(Reflect::getProperty(RhymbaLua::getInstance(), name));
}

std::shared_ptr<FlxSprite> spriteByPath(const std::string& name) { return dynamicShared<FlxSprite>(objectAt(name)); }

std::shared_ptr<FlxSprite> spriteByTagOrPath(const std::string& name) {
    const Dynamic found = game().getLuaObject(name, true);
    if (!found.isNull()) return dynamicShared<FlxSprite>(found);
    return spriteByPath(name);
}

std::string withoutDots(const std::string& tag) { return StringTools::replace(tag, ".", ""); }

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

void removeFromScreens(const std::shared_ptr<FlxBasic>& object) {
    // While the player is dead a script object may sit in the game-over screen or, added before
    // the death, in the gameplay state; it leaves the one that holds it.
    for (FlxGroupBase* screen :
         {static_cast<FlxGroupBase*>(GameOverSubstate::instance), static_cast<FlxGroupBase*>(PlayState::instance)})
        if (screen && screen->indexOfBasic(object) >= 0) {
            screen->removeBasic(object, true);
            return;
        }
}

PathEnd holderOf(const std::string& path, const Dynamic& screen) {
    const std::vector<std::string> parts = CoolUtil::split(path, '.');
    if (parts.size() < 2) return {screen, path};
    return {RhymbaLua::getPropertyLoopThingWhatever(parts), parts.back()};
}

Dynamic plainMember(const Dynamic& from, const std::string& piece) { return Reflect::getProperty(from, piece); }

PathEnd holderFrom(const Dynamic& start, const std::string& path, StepReader step) {
    const std::vector<std::string> parts = CoolUtil::split(path, '.');
    return {walk(start, std::span(parts).first(parts.size() - 1), step), parts.back()};
}

Dynamic readPath(const PathEnd& end) { return RhymbaLua::getVarInArray(end.holder, end.last); }

namespace {

// `holds nothing` for a field the holder has but that is empty, else `nothing is called`.
std::string nothingIn(const Dynamic& holder, const std::string& holderName, const std::string& piece) {
    const std::string name = Reflect::parsePiece(piece).name;
    if (Reflect::hasField(holder, name)) return (holderName.empty() ? "" : holderName + ".") + piece + " holds nothing";
    if (holderName.empty()) return "nothing is called \"" + piece + "\"";
    return holderName + " has nothing called \"" + piece + "\"";
}

}  // namespace

std::string nothingAlong(const Dynamic& start, const std::string& startName, std::span<const std::string> pieces,
                         StepReader step) {
    if (start.isNull()) return nothingIn(RhymbaLua::getInstance(), "", startName);
    Dynamic reached = start;
    for (size_t i = 0; i < pieces.size(); ++i) {
        Dynamic next = step(reached, pieces[i]);
        if (next.isNull()) {
            std::string name = startName;
            for (size_t k = 0; k < i; ++k) name += "." + pieces[k];
            return nothingIn(reached, name, pieces[i]);
        }
        reached = std::move(next);
    }
    return {};
}

namespace {

// The kind the field at the path's end holds, as the registry knows it from the field's type;
// nothing for a script value (which holds anything), an indexed piece or a field of no known kind.
std::optional<ArgKind> fieldKind(const PathEnd& end) {
    if (end.last.find('[') != std::string::npos) return std::nullopt;
    if (PlayState::instance && PlayState::instance->variables.count(end.last)) return std::nullopt;
    ValueKind holds = ValueKind::Unknown;
    if (end.holder.isInstance()) {
        InstanceRef self = end.holder.asInstance();
        if (const ClassInfo* cls = self.cls)
            if (const MemberInfo* m = cls->findMember(end.last, self)) holds = m->holds;
    } else if (end.holder.isClass()) {
        if (const StaticInfo* s = end.holder.asClass()->findStatic(end.last)) holds = s->holds;
    }
    switch (holds) {
        case ValueKind::Boolean:
            return ArgKind::Boolean;
        case ValueKind::Integer:
            return ArgKind::Integer;
        case ValueKind::Number:
            return ArgKind::Number;
        case ValueKind::Text:
            return ArgKind::Text;
        case ValueKind::List:
            return ArgKind::List;
        default:
            return std::nullopt;
    }
}

}  // namespace

void tellRefused(const HostCall& call, const std::string& path, const Dynamic& value, const WriteRefused& refused) {
    if (!dynamic_cast<const EmptyingRefused*>(&refused)) {
        call.args.tell(refused.what());
        return;
    }
    // The registry names the member; the script's author knows it by the path they wrote.
    call.args.tell(path + " holds an object the game relies on; " +
                   (value.isNull() ? std::string("nil") : "a value of kind " + std::string(kindName(value.kind()))) +
                   " is refused");
}

void writePath(const PathEnd& end, const Dynamic& value, const HostCall* call, const std::string& path) {
    try {
        RhymbaLua::setVarInArray(end.holder, end.last, value);
    } catch (const WriteRefused& refused) {
        if (!call) throw;
        // The script goes on, as after a value of the wrong kind; only the write is dropped.
        tellRefused(*call, path, value, refused);
        return;
    }
    // Only a script's value that is no number, Boolean or text can misfit a field of its kind,
    // unless it is a text: a write of the right kind costs this one test.
    if (!call || value.isNull() || value.isNumber() || value.isBool()) return;
    const std::optional<ArgKind> kind = fieldKind(end);
    if (!kind || (value.isString() && *kind == ArgKind::Text)) return;
    if (const std::optional<std::string> got = misfit(*kind, value))
        call->args.tell(path + " takes " + std::string(kindPhrase(*kind)) + ", not " + *got + "; " +
                        Std::string(readPath(end)) + " is used");
}

Dynamic readPath(const std::string& path) { return readPath(holderOf(path, RhymbaLua::getInstance())); }

Dynamic objectAt(const std::string& path) {
    if (path.find('.') == std::string::npos) return RhymbaLua::getObjectDirectly(path);
    return readPath(path);
}

void checkIndex(int index, size_t size, const std::string& group) {
    if (index < 0 || static_cast<size_t>(index) >= size)
        throw DynamicError("Index " + std::to_string(index) + " is outside " + group + " (" + std::to_string(size) +
                           " entries)");
}

void removeAt(const Dynamic& container, int index, bool keepObject, const std::string& group) {
    if (auto* members = dynamicPtr<FlxGroupBase>(container)) {
        checkIndex(index, static_cast<size_t>(members->length()), group);
        const std::shared_ptr<FlxBasic> element = members->basicAt(index);
        if (!element) throw DynamicError("No member at " + std::to_string(index) + " of " + group);
        if (!keepObject) element->kill();
        members->removeBasic(element, true);
        if (!keepObject) element->destroy();
        return;
    }
    ListView* list = ListView::of(container);
    if (container.isArray()) {
        DynArray& items = container.asArray();
        checkIndex(index, items.size(), group);
        const Dynamic entry = items[static_cast<size_t>(index)];
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == entry) {
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        return;
    }
    if (!list) throw DynamicError(group + " is not a group or a list");
    checkIndex(index, list->size(), group);
    const Dynamic entry = list->get(static_cast<size_t>(index));
    for (size_t i = 0; i < list->size(); ++i)
        if (list->get(i) == entry) {
            list->erase(i);
            break;
        }
}

}  // namespace HostLookup
