/*
 * Turns the names and dotted paths that scripts write into engine objects and fields, and reads or
 * writes what they end at. A path's first piece is looked up among the tagged objects and then on
 * the running screen, and each later piece is read from the value before it. Script values are
 * shared by the whole song and are checked whatever object a step has reached, so one named "x"
 * also answers for the last piece of "boyfriend.x". Group fields are walked without them.
 */
#include "RhymbaLua.h"

#include <span>

#include "GameOverSubstate.h"
#include "ModchartText.h"
#include "PlayState.h"
#include "RhymbaLuaHost.h"

#include "core/MapView.h"
#include "core/Reflect.h"
#include "flixel/text/FlxText.h"

namespace {

Dynamic gameplayState() { return dynamicOfInstance(PlayState::instance); }

// The scripts' own named values, which take precedence over fields of the same name.
std::map<std::string, Dynamic>* scriptValues() {
    return PlayState::instance ? &PlayState::instance->variables : nullptr;
}

bool isMapValue(const Dynamic& value) { return value.isMap() || MapView::of(value); }

// Where an indexed piece starts: the script value of its name when there is one (null included),
// else the instance's property.
Dynamic indexedStart(const Dynamic& instance, const std::string& name) {
    if (auto* vars = scriptValues())
        if (auto it = vars->find(name); it != vars->end()) return it->second;
    return Reflect::getProperty(instance, name);
}

}  // namespace

Dynamic RhymbaLua::getInstance() {
    if (PlayState::instance && PlayState::instance->isDead) return dynamicOfInstance(GameOverSubstate::instance);
    return gameplayState();
}

Dynamic RhymbaLua::getObjectDirectly(const std::string& objectName, bool withTexts) {
    Dynamic found = PlayState::instance ? PlayState::instance->getLuaObject(objectName, withTexts) : Dynamic();
    return found.isNull() ? getVarInArray(getInstance(), objectName) : found;
}

// For "a.b.c", stopping before the last piece walks only b and returns the object that holds c;
// otherwise c is read too.
Dynamic RhymbaLua::getPropertyLoopThingWhatever(const std::vector<std::string>& parts, bool withTexts,
                                                bool stopBeforeLast) {
    if (parts.empty()) return {};
    // One piece is the object by name, whether or not the walk stops before the last.
    std::span<const std::string> rest = std::span(parts).subspan(1);
    if (stopBeforeLast && !rest.empty()) rest = rest.first(rest.size() - 1);
    return HostLookup::walk(getObjectDirectly(parts[0], withTexts), rest, getVarInArray);
}

Dynamic RhymbaLua::getVarInArray(const Dynamic& instance, const std::string& variable) {
    const Reflect::PathPiece piece = Reflect::parsePiece(variable);
    if (!piece.indices.empty()) {
        Dynamic value = indexedStart(instance, piece.name);
        for (int i : piece.indices) value = Reflect::index(value, i);
        return value;
    }
    // A script value that is null lets the property of the same name show through here, whereas an
    // indexed piece stops at the null.
    if (auto* vars = scriptValues())
        if (auto it = vars->find(variable); it != vars->end() && !it->second.isNull()) return it->second;
    return Reflect::getProperty(instance, variable);
}

Dynamic RhymbaLua::setVarInArray(const Dynamic& instance, const std::string& variable, const Dynamic& value) {
    const Reflect::PathPiece piece = Reflect::parsePiece(variable);
    if (!piece.indices.empty()) {
        Dynamic container = indexedStart(instance, piece.name);
        // Every index but the last is read, and the last is written: with indices 2 and 1, entry 2
        // is fetched and its entry 1 is set.
        for (size_t i = 0; i + 1 < piece.indices.size(); ++i) container = Reflect::index(container, piece.indices[i]);
        Reflect::setIndex(container, piece.indices.back(), value);
        return container;
    }
    if (auto* vars = scriptValues())
        if (auto it = vars->find(variable); it != vars->end()) {
            it->second = value;
            return Dynamic(true);
        }
    Reflect::setProperty(instance, variable, value);
    return Dynamic(true);
}

Dynamic RhymbaLua::getGroupStuff(const Dynamic& leArray, const std::string& variable) {
    const HostLookup::PathEnd end = HostLookup::holderFrom(leArray, variable, HostLookup::plainMember);
    // When the holder is a map, the last piece is a key to look up, not a member of the map
    // object.
    return isMapValue(end.holder) ? Reflect::mapEntry(end.holder, end.last)
                                  : Reflect::getProperty(end.holder, end.last);
}

void RhymbaLua::setGroupStuff(const Dynamic& leArray, const std::string& variable, const Dynamic& value) {
    const HostLookup::PathEnd end = HostLookup::holderFrom(leArray, variable, HostLookup::plainMember);
    Reflect::setProperty(end.holder, end.last, value);
}

Dynamic RhymbaLua::getTextObject(const std::string& name) {
    if (!PlayState::instance) return {};
    Dynamic text;
    if (auto it = PlayState::instance->modchartTexts.find(name); it != PlayState::instance->modchartTexts.end())
        text = dynamicOf(it->second);
    else text = Reflect::getProperty(gameplayState(), name);
    // Anything found that is not a text, such as a sprite field of that name, comes back as null,
    // so callers need only a null test.
    return dynamicPtr<FlxText>(text) ? text : Dynamic();
}
