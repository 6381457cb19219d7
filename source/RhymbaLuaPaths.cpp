#include "RhymbaLua.h"

#include "CoolUtil.h"
#include "GameOverSubstate.h"
#include "ModchartText.h"
#include "PlayState.h"

#include "core/MapView.h"
#include "core/Reflect.h"
#include "flixel/text/FlxText.h"

namespace {

// A screen held by its raw instance pointer, kept alive by its owner while it is reached.
template <class T> Dynamic screenRef(T* screen) {
    if (!screen) return {};
    if (auto owned = std::dynamic_pointer_cast<T>(screen->weak_from_this().lock())) return dynamicOf(owned);
    return dynamicRef<T>(nullptr, screen);
}

Dynamic gameplayState() { return screenRef(PlayState::instance); }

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
    if (PlayState::instance && PlayState::instance->isDead) return screenRef(GameOverSubstate::instance);
    return gameplayState();
}

Dynamic RhymbaLua::getObjectDirectly(const std::string& objectName, bool checkForTextsToo) {
    Dynamic found = PlayState::instance ? PlayState::instance->getLuaObject(objectName, checkForTextsToo) : Dynamic();
    return found.isNull() ? getVarInArray(getInstance(), objectName) : found;
}

Dynamic RhymbaLua::getPropertyLoopThingWhatever(const std::vector<std::string>& killMe, bool checkForTextsToo,
                                                bool getProperty) {
    if (killMe.empty()) return {};
    Dynamic object = getObjectDirectly(killMe[0], checkForTextsToo);
    const size_t end = getProperty ? killMe.size() - 1 : killMe.size();
    for (size_t i = 1; i < end; ++i) object = getVarInArray(object, killMe[i]);
    return object;
}

Dynamic RhymbaLua::getVarInArray(const Dynamic& instance, const std::string& variable) {
    const Reflect::PathPiece piece = Reflect::parsePiece(variable);
    if (!piece.indices.empty()) {
        Dynamic value = indexedStart(instance, piece.name);
        for (int i : piece.indices) value = Reflect::index(value, i);
        return value;
    }
    if (auto* vars = scriptValues())
        if (auto it = vars->find(variable); it != vars->end() && !it->second.isNull()) return it->second;
    return Reflect::getProperty(instance, variable);
}

Dynamic RhymbaLua::setVarInArray(const Dynamic& instance, const std::string& variable, const Dynamic& value) {
    const Reflect::PathPiece piece = Reflect::parsePiece(variable);
    if (!piece.indices.empty()) {
        Dynamic container = indexedStart(instance, piece.name);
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
    const std::vector<std::string> parts = CoolUtil::split(variable, '.');
    Dynamic object = leArray;
    for (size_t i = 0; i + 1 < parts.size(); ++i) object = Reflect::getProperty(object, parts[i]);
    const std::string& last = parts.empty() ? variable : parts.back();
    return isMapValue(object) ? Reflect::mapEntry(object, last) : Reflect::getProperty(object, last);
}

void RhymbaLua::setGroupStuff(const Dynamic& leArray, const std::string& variable, const Dynamic& value) {
    const std::vector<std::string> parts = CoolUtil::split(variable, '.');
    Dynamic object = leArray;
    for (size_t i = 0; i + 1 < parts.size(); ++i) object = Reflect::getProperty(object, parts[i]);
    Reflect::setProperty(object, parts.empty() ? variable : parts.back(), value);
}

Dynamic RhymbaLua::getTextObject(const std::string& name) {
    if (!PlayState::instance) return {};
    Dynamic text;
    if (auto it = PlayState::instance->modchartTexts.find(name); it != PlayState::instance->modchartTexts.end())
        text = dynamicOf(it->second);
    else text = Reflect::getProperty(gameplayState(), name);
    return dynamicPtr<FlxText>(text) ? text : Dynamic();
}
