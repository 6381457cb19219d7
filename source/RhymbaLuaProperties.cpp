#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CoolUtil.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "core/ClassBuilder.h"
#include "core/Reflect.h"
#include "core/ScriptMemory.h"
#include "core/Std.h"
#include "core/Type.h"
#include "flixel/group/FlxTypedGroup.h"

namespace {

// The container a group function works on: a member of the running screen read as it is (no
// script value, no [index]), or a whole dotted path walked through its last piece.
Dynamic groupContainer(const std::string& group) {
    if (group.find('.') == std::string::npos) return Reflect::getProperty(RhymbaLua::getInstance(), group);
    return RhymbaLua::getPropertyLoopThingWhatever(CoolUtil::split(group, '.'), true, false);
}

// What went wrong, told with the place the script named: `unspawnNotes[3] has no field "hitHelth"`.
[[noreturn]] void failAt(const std::string& place, const std::exception& error) {
    // The script's memory error stays what it is: the script gets it as Lua's own.
    if (dynamic_cast<const ScriptMemory::Exhausted*>(&error)) throw;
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

// A field of one element of a group or a list, read or written.
Dynamic readGroupField(HostCall& call, const std::string& group, int index, const Dynamic& field) {
    const Dynamic container = groupContainer(group);
    if (auto* members = dynamicPtr<FlxGroupBase>(container))
        return RhymbaLua::getGroupStuff(dynamicOf(members->basicAt(index)), Std::string(field));
    const Dynamic element = Reflect::index(container, index);
    if (element.isNull()) {
        call.script().error("getPropertyFromGroup: Object #" + std::to_string(index) + " from group: " + group +
                            " doesn't exist!");
        return {};
    }
    if (field.isInt()) return Reflect::index(element, field.asInt());
    return RhymbaLua::getGroupStuff(element, Std::string(field));
}

// A write that reaches nothing does nothing, as it always has; its author is told where the
// path stopped naming something, once a song.
void tellNothingAlong(HostCall& call, const Dynamic& start, const std::string& startName,
                      std::span<const std::string> pieces, HostLookup::StepReader step) {
    if (const std::string why = HostLookup::nothingAlong(start, startName, pieces, step); !why.empty())
        call.args.tellOnce(why);
}

// A write whose holder is nothing still lands when the last piece names a script value (which
// hides the field at every step): then it reached something.
bool reachedScriptValue(const std::string& last) {
    return PlayState::instance && PlayState::instance->variables.count(Reflect::parsePiece(last).name) > 0;
}

// The pieces of a dotted path before its last.
std::span<const std::string> allButLast(const std::vector<std::string>& parts) {
    return std::span(parts).first(parts.empty() ? 0 : parts.size() - 1);
}

void writeElementField(HostCall& call, const Dynamic& element, const std::string& name, const std::string& field,
                       const Dynamic& value) {
    RhymbaLua::setGroupStuff(element, field, value);
    if (field.find('.') == std::string::npos) return;
    tellNothingAlong(call, element, name, allButLast(CoolUtil::split(field, '.')), HostLookup::plainMember);
}

void writeGroupField(HostCall& call, const std::string& group, int index, const Dynamic& field, const Dynamic& value) {
    const Dynamic container = groupContainer(group);
    const std::string name = elementOf(group, index);
    const auto* members = dynamicPtr<FlxGroupBase>(container);
    const Dynamic element = members ? dynamicOf(members->basicAt(index)) : Reflect::index(container, index);
    if (element.isNull()) {
        call.args.tellOnce(group + " has nothing at " + std::to_string(index));
        if (members) RhymbaLua::setGroupStuff(element, Std::string(field), value);
        return;
    }
    if (members) {
        writeElementField(call, element, name, Std::string(field), value);
        return;
    }
    if (field.isInt()) Reflect::setIndex(element, field.asInt(), value);
    else writeElementField(call, element, name, Std::string(field), value);
}

}  // namespace

namespace {

Dynamic classValue(const std::string& className) {
    const ClassInfo* cls = Type::resolveClass(className);
    return cls ? Dynamic(cls) : Dynamic();
}

}  // namespace

namespace RhymbaLuaProperties {

Dynamic getProperty(HostCall& call) {
    const std::string path = call.args.text(0, "");
    try {
        return HostLookup::readPath(path);
    } catch (const std::exception& e) {
        failAt(objectPartOf(path), e);
    }
}

Dynamic setProperty(HostCall& call) {
    const std::string path = call.args.text(0, "");
    HostLookup::PathEnd end;
    try {
        end = HostLookup::holderOf(path, RhymbaLua::getInstance());
        HostLookup::writePath(end, call.args.value(1), &call, path);
    } catch (const std::exception& e) {
        failAt(objectPartOf(path), e);
    }
    // Split only for a write that reached nothing: setProperty runs many times a frame.
    if (end.holder.isNull() && path.find('.') != std::string::npos && !reachedScriptValue(end.last)) {
        const std::vector<std::string> parts = CoolUtil::split(path, '.');
        tellNothingAlong(call, RhymbaLua::getObjectDirectly(parts[0]), parts[0], allButLast(parts).subspan(1),
                         RhymbaLua::getVarInArray);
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
        writeGroupField(call, group, index, call.args.value(2), call.args.value(3));
    } catch (const WriteRefused& refused) {
        HostLookup::tellRefused(call, elementOf(group, index) + "." + Std::string(call.args.value(2)),
                                call.args.value(3), refused);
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
    return HostLookup::readPath(
        HostLookup::holderFrom(classValue(call.args.text(0, "")), call.args.text(1, ""), RhymbaLua::getVarInArray));
}

Dynamic setPropertyFromClass(HostCall& call) {
    const std::string className = call.args.text(0, "");
    const std::string path = call.args.text(1, "");
    const Dynamic cls = classValue(className);
    HostLookup::PathEnd end;
    try {
        end = HostLookup::holderFrom(cls, path, RhymbaLua::getVarInArray);
        HostLookup::writePath(end, call.args.value(2), &call, className + "." + path);
    } catch (const std::exception& e) {
        const size_t dot = path.rfind('.');
        failAt(dot == std::string::npos ? className : className + "." + path.substr(0, dot), e);
    }
    if (end.holder.isNull() && !reachedScriptValue(end.last)) {
        if (cls.isNull()) call.args.tellOnce("no class is called \"" + className + "\"");
        else tellNothingAlong(call, cls, className, allButLast(CoolUtil::split(path, '.')), RhymbaLua::getVarInArray);
    }
    return Dynamic(true);
}

Dynamic getObjectOrder(HostCall& call) {
    const std::string path = call.args.text(0, "");
    const std::shared_ptr<FlxBasic> object = dynamicShared<FlxBasic>(HostLookup::objectAt(path));
    if (!object) {
        call.script().error("getObjectOrder: Object " + path + " doesn't exist!");
        return Dynamic(-1);
    }
    return Dynamic(HostLookup::runningScreen().indexOfBasic(object));
}

Dynamic setObjectOrder(HostCall& call) {
    const std::string path = call.args.text(0, "");
    const int position = call.args.integer(1);
    const std::shared_ptr<FlxBasic> object = dynamicShared<FlxBasic>(HostLookup::objectAt(path));
    if (!object) {
        call.script().error("setObjectOrder: Object " + path + " doesn't exist!");
        return {};
    }
    FlxGroupBase& screen = HostLookup::runningScreen();
    screen.removeBasic(object, true);
    // A position past either end puts the object first or last.
    screen.insertBasic(std::clamp(position, 0, screen.length()), object);
    return {};
}

}  // namespace RhymbaLuaProperties
