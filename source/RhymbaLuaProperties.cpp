#include <algorithm>
#include <string>
#include <vector>

#include "CoolUtil.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "core/ClassBuilder.h"
#include "core/ListView.h"
#include "core/Reflect.h"
#include "core/Std.h"
#include "core/Type.h"
#include "flixel/group/FlxTypedGroup.h"

namespace {

// The value a dotted path names: a path of one piece is a member of the running screen, a longer
// one starts at a tag, a script value or a member and walks to the object holding the last piece.
Dynamic readPath(const std::string& path) {
    if (path.find('.') == std::string::npos) return RhymbaLua::getVarInArray(RhymbaLua::getInstance(), path);
    const std::vector<std::string> parts = CoolUtil::split(path, '.');
    return RhymbaLua::getVarInArray(RhymbaLua::getPropertyLoopThingWhatever(parts), parts.back());
}

// The object a path names, the last piece included.
Dynamic objectAt(const std::string& path) {
    if (path.find('.') == std::string::npos) return RhymbaLua::getObjectDirectly(path);
    return readPath(path);
}

// The container a group function works on: a member of the running screen read as it is, or a
// whole dotted path.
Dynamic groupContainer(const std::string& group) {
    if (group.find('.') == std::string::npos) return Reflect::getProperty(RhymbaLua::getInstance(), group);
    return RhymbaLua::getPropertyLoopThingWhatever(CoolUtil::split(group, '.'), true, false);
}

// What went wrong, told with the place the script named: `unspawnNotes[3] has no field "hitHelth"`.
[[noreturn]] void failAt(const std::string& place, const std::exception& error) {
    constexpr std::string_view INVALID = "Invalid field:";
    const std::string_view cause = error.what();
    if (cause.substr(0, INVALID.size()) == INVALID)
        throw DynamicError(place + " has no field \"" + std::string(cause.substr(INVALID.size())) + "\"");
    throw DynamicError(place + ": " + std::string(cause));
}

// The object part of a dotted path ("boyfriend" of "boyfriend.x"); the running screen for one piece.
std::string objectPartOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string("the running screen") : path.substr(0, dot);
}

std::string elementOf(const std::string& group, int index) { return group + "[" + std::to_string(index) + "]"; }

}  // namespace

void HostLookup::checkIndex(int index, size_t size, const std::string& group) {
    if (index < 0 || static_cast<size_t>(index) >= size)
        throw DynamicError("Index " + std::to_string(index) + " is outside " + group + " (" + std::to_string(size) +
                           " entries)");
}

void HostLookup::removeAt(const Dynamic& container, int index, bool keepObject, const std::string& group) {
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

namespace {

Dynamic classValue(const std::string& className) {
    const ClassInfo* cls = Type::resolveClass(className);
    return cls ? Dynamic(cls) : Dynamic();
}

// A field of one element of a group or a list, read or written.
Dynamic readGroupField(HostCall& call, const std::string& group, int index, const Dynamic& field) {
    const Dynamic container = groupContainer(group);
    if (auto* members = dynamicPtr<FlxGroupBase>(container))
        return RhymbaLua::getGroupStuff(dynamicOf(members->basicAt(index)), Std::string(field));
    const Dynamic element = Reflect::index(container, index);
    if (element.isNull()) {
        call.script.luaTrace("getPropertyFromGroup: Object #" + std::to_string(index) + " from group: " + group +
                                 " doesn't exist!",
                             false, false, FlxColor::RED);
        return {};
    }
    if (field.isInt()) return Reflect::index(element, field.asInt());
    return RhymbaLua::getGroupStuff(element, Std::string(field));
}

void writeGroupField(const std::string& group, int index, const Dynamic& field, const Dynamic& value) {
    const Dynamic container = groupContainer(group);
    if (auto* members = dynamicPtr<FlxGroupBase>(container)) {
        RhymbaLua::setGroupStuff(dynamicOf(members->basicAt(index)), Std::string(field), value);
        return;
    }
    const Dynamic element = Reflect::index(container, index);
    if (element.isNull()) return;
    if (field.isInt()) Reflect::setIndex(element, field.asInt(), value);
    else RhymbaLua::setGroupStuff(element, Std::string(field), value);
}

}  // namespace

namespace RhymbaLuaProperties {

Dynamic getProperty(HostCall& call) {
    const std::string path = call.args.text(0, "");
    try {
        return readPath(path);
    } catch (const std::exception& e) {
        failAt(objectPartOf(path), e);
    }
}

Dynamic setProperty(HostCall& call) {
    const std::string path = call.args.text(0, "");
    const Dynamic& value = call.args.value(1);
    try {
        if (path.find('.') == std::string::npos) RhymbaLua::setVarInArray(RhymbaLua::getInstance(), path, value);
        else {
            const std::vector<std::string> parts = CoolUtil::split(path, '.');
            RhymbaLua::setVarInArray(RhymbaLua::getPropertyLoopThingWhatever(parts), parts.back(), value);
        }
    } catch (const std::exception& e) {
        failAt(objectPartOf(path), e);
    }
    return Dynamic(true);
}

Dynamic getPropertyFromGroup(HostCall& call) {
    const std::string group = call.args.text(0, "");
    const int index = call.args.integer(1);
    try {
        return readGroupField(call, group, index, call.args.value(2));
    } catch (const std::exception& e) {
        failAt(elementOf(group, index), e);
    }
}

Dynamic setPropertyFromGroup(HostCall& call) {
    const std::string group = call.args.text(0, "");
    const int index = call.args.integer(1);
    try {
        writeGroupField(group, index, call.args.value(2), call.args.value(3));
    } catch (const std::exception& e) {
        failAt(elementOf(group, index), e);
    }
    return {};
}

Dynamic removeFromGroup(HostCall& call) {
    const std::string group = call.args.text(0, "");
    const Dynamic container = Reflect::getProperty(RhymbaLua::getInstance(), group);
    HostLookup::removeAt(container, call.args.integer(1), call.args.boolean(2), group);
    return {};
}

Dynamic getPropertyFromClass(HostCall& call) {
    const std::string path = call.args.text(1, "");
    Dynamic object = classValue(call.args.text(0, ""));
    const std::vector<std::string> parts = CoolUtil::split(path, '.');
    for (size_t i = 0; i + 1 < parts.size(); ++i) object = RhymbaLua::getVarInArray(object, parts[i]);
    return RhymbaLua::getVarInArray(object, parts.empty() ? path : parts.back());
}

Dynamic setPropertyFromClass(HostCall& call) {
    const std::string className = call.args.text(0, "");
    const std::string path = call.args.text(1, "");
    Dynamic object = classValue(className);
    const std::vector<std::string> parts = CoolUtil::split(path, '.');
    try {
        for (size_t i = 0; i + 1 < parts.size(); ++i) object = RhymbaLua::getVarInArray(object, parts[i]);
        RhymbaLua::setVarInArray(object, parts.empty() ? path : parts.back(), call.args.value(2));
    } catch (const std::exception& e) {
        const size_t dot = path.rfind('.');
        failAt(dot == std::string::npos ? className : className + "." + path.substr(0, dot), e);
    }
    return Dynamic(true);
}

Dynamic getObjectOrder(HostCall& call) {
    const std::string path = call.args.text(0, "");
    const std::shared_ptr<FlxBasic> object = dynamicShared<FlxBasic>(objectAt(path));
    if (!object) {
        call.script.luaTrace("getObjectOrder: Object " + path + " doesn't exist!", false, false, FlxColor::RED);
        return Dynamic(-1);
    }
    return Dynamic(HostLookup::runningScreen().indexOfBasic(object));
}

Dynamic setObjectOrder(HostCall& call) {
    const std::string path = call.args.text(0, "");
    const int position = call.args.integer(1);
    const std::shared_ptr<FlxBasic> object = dynamicShared<FlxBasic>(objectAt(path));
    if (!object) {
        call.script.luaTrace("setObjectOrder: Object " + path + " doesn't exist!", false, false, FlxColor::RED);
        return {};
    }
    FlxGroupBase& screen = HostLookup::runningScreen();
    screen.removeBasic(object, true);
    // A position past either end puts the object first or last.
    screen.insertBasic(std::clamp(position, 0, screen.length()), object);
    return {};
}

}  // namespace RhymbaLuaProperties
