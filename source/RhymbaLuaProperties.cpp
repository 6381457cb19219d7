#include <algorithm>
#include <string>
#include <vector>

#include "CoolUtil.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "core/ClassBuilder.h"
#include "core/Reflect.h"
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

}  // namespace

namespace {

Dynamic classValue(const std::string& className) {
    const ClassInfo* cls = Type::resolveClass(className);
    return cls ? Dynamic(cls) : Dynamic();
}

}  // namespace

namespace RhymbaLuaProperties {

Dynamic getProperty(HostCall& call) { return HostLookup::readPath(call.args.text(0, "")); }

Dynamic setProperty(HostCall& call) {
    HostLookup::writePath(HostLookup::holderOf(call.args.text(0, ""), RhymbaLua::getInstance()), call.args.value(1));
    return Dynamic(true);
}

Dynamic getPropertyFromGroup(HostCall& call) {
    const std::string group = call.args.text(0, "");
    const int index = call.args.integer(1);
    const Dynamic& field = call.args.value(2);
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

Dynamic setPropertyFromGroup(HostCall& call) {
    const int index = call.args.integer(1);
    const Dynamic& field = call.args.value(2);
    const Dynamic& value = call.args.value(3);
    const Dynamic container = groupContainer(call.args.text(0, ""));
    if (auto* members = dynamicPtr<FlxGroupBase>(container)) {
        RhymbaLua::setGroupStuff(dynamicOf(members->basicAt(index)), Std::string(field), value);
        return {};
    }
    const Dynamic element = Reflect::index(container, index);
    if (element.isNull()) return {};
    if (field.isInt()) Reflect::setIndex(element, field.asInt(), value);
    else RhymbaLua::setGroupStuff(element, Std::string(field), value);
    return {};
}

Dynamic removeFromGroup(HostCall& call) {
    const std::string group = call.args.text(0, "");
    const Dynamic container = Reflect::getProperty(RhymbaLua::getInstance(), group);
    HostLookup::removeAt(container, call.args.integer(1), call.args.boolean(2), group);
    return {};
}

Dynamic getPropertyFromClass(HostCall& call) {
    return HostLookup::readPath(HostLookup::holderFrom(classValue(call.args.text(0, "")), call.args.text(1, "")));
}

Dynamic setPropertyFromClass(HostCall& call) {
    const HostLookup::PathEnd end = HostLookup::holderFrom(classValue(call.args.text(0, "")), call.args.text(1, ""));
    HostLookup::writePath(end, call.args.value(2));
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
