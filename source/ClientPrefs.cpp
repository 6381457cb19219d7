#include "ClientPrefs.h"

#include "Achievements.h"
#include "Controls.h"
#include "Main.h"
#include "PlayerSettings.h"
#include "PlayerValues.h"
#include "TitleState.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/FlxSave.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "input/FlxKey.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr const char* CONTROLS_KEY = "customControls";

// The main slot's keys, in the order every save writes them.
const char* const SAVED_KEYS[] = {
    "downScroll",     "middleScroll",    "opponentStrums",  "showFPS",          "flashing",       "globalAntialiasing",
    "noteSplashes",   "lowQuality",      "shaders",         "framerate",        "camZooms",       "noteOffset",
    "hideHud",        "arrowHSV",        "ghostTapping",    "timeBarType",      "scoreZoom",      "noReset",
    "healthBarAlpha", "comboOffset",     "achievementsMap", "henchmenDeath",    "ratingOffset",   "sickWindow",
    "goodWindow",     "badWindow",       "safeFrames",      "gameplaySettings", "controllerMode", "hitsoundVolume",
    "pauseMusic",     "checkForUpdates", "comboStacking",
};

const ClassInfo* prefsClass() { return ClassInfo::of<ClientPrefs>(); }

// Copies a stored list into `target` element by element (an empty element gives 0), keeping
// the target's length: readers index the lists by position. A value that is not a list leaves
// the target as it was.
bool copyIntList(const Dynamic& stored, std::vector<int>& target) {
    if (!stored.isArray()) return false;
    const DynArray& items = stored.asArray();
    for (size_t i = 0; i < target.size() && i < items.size(); ++i) target[i] = items[i].toInt();
    return true;
}

void setArrowHSV(const Dynamic& value) {
    if (!value.isArray()) {
        trace("ClientPrefs: arrowHSV kept, the value given is not a list");
        return;
    }
    const DynArray& columns = value.asArray();
    for (size_t i = 0; i < ClientPrefs::arrowHSV.size() && i < columns.size(); ++i)
        if (!copyIntList(columns[i], ClientPrefs::arrowHSV[i]))
            trace("ClientPrefs: arrowHSV[" + std::to_string(i) + "] kept, the value given is not a list");
}

void setComboOffset(const Dynamic& value) {
    if (!copyIntList(value, ClientPrefs::comboOffset))
        trace("ClientPrefs: comboOffset kept, the value given is not a list");
}

// Entries of a map or of an anonymous record, by text key.
template <class F> bool forEachEntry(const Dynamic& value, F&& func) {
    if (value.isMap()) {
        // A copy: the callback may change the map it reads (a script handing back our own map).
        const auto entries = value.asMap().entries();
        for (const auto& [key, item] : entries) func(key.toString(), item);
        return true;
    }
    if (value.isObject()) {
        const auto entries = value.asObject().entries();
        for (const auto& [key, item] : entries) func(key, item);
        return true;
    }
    return false;
}

// A stored binding with every code it holds, in its order; an entry that is not a number is an
// empty slot (-1), never a key code that some key might have.
std::vector<int> storedCodes(const DynArray& codes) {
    std::vector<int> out;
    out.reserve(codes.size());
    for (const Dynamic& code : codes) out.push_back(code.isNumber() ? code.toInt() : int(FlxKey::NONE));
    return out;
}

// Bindings from a stored or written map: each entry that is a list becomes a list of its own;
// other entries are left out. A value that is not a map gives nothing.
bool readBindings(const Dynamic& value, const char* what, std::map<std::string, std::vector<int>>& out) {
    const bool isMap = forEachEntry(value, [&](const std::string& name, const Dynamic& codes) {
        if (!codes.isArray()) {
            trace(std::string("ClientPrefs: ") + what + " \"" + name + "\" skipped, its value is not a list");
            return;
        }
        out[name] = storedCodes(codes.asArray());
    });
    if (!isMap && !value.isNull()) trace(std::string("ClientPrefs: ") + what + " ignored, the value is not a map");
    return isMap;
}

void setBindings(std::map<std::string, std::vector<int>>& target, const char* what, const Dynamic& value) {
    std::map<std::string, std::vector<int>> bindings;
    if (readBindings(value, what, bindings)) target = std::move(bindings);
}

// The kind a modifier must have for the gameplay state to read it (numbers, Booleans, texts).
bool sameKind(const Dynamic& a, const Dynamic& b) {
    if (a.isNumber()) return b.isNumber();
    return a.kind() == b.kind();
}

void setGameplaySettings(const Dynamic& value) {
    if (value.isMap() && value.asMap().keyKind() == DynMap::KeyKind::String) {
        ClientPrefs::gameplaySettings = value;
        return;
    }
    Dynamic map = Dynamic::map(DynMap::KeyKind::String);
    if (!forEachEntry(value,
                      [&](const std::string& key, const Dynamic& item) { map.asMap().set(Dynamic(key), item); })) {
        trace("ClientPrefs: gameplaySettings kept, the value given is not a map");
        return;
    }
    ClientPrefs::gameplaySettings = map;
}

// The saved modifiers merged in entry by entry; a built-in modifier saved as a value of another
// kind keeps its current value, so the gameplay state can always read it as it expects.
void mergeGameplaySettings(const Dynamic& stored) {
    const Dynamic builtIn = ClientPrefs::defaultGameplaySettings();
    if (!ClientPrefs::gameplaySettings.isMap()) ClientPrefs::gameplaySettings = ClientPrefs::defaultGameplaySettings();
    DynMap& current = ClientPrefs::gameplaySettings.asMap();
    const bool isMap = forEachEntry(stored, [&](const std::string& key, const Dynamic& item) {
        const Dynamic keyValue(key);
        if (builtIn.asMap().exists(keyValue) && !sameKind(builtIn.asMap().get(keyValue), item)) {
            trace("ClientPrefs: gameplaySettings \"" + key + "\" kept, the saved value is of another kind");
            return;
        }
        current.set(keyValue, item);
    });
    if (!isMap) trace("ClientPrefs: gameplaySettings kept, the saved value is not a map");
}

// Reads a saved key into the setting of that name; false when the slot does not hold it.
bool loadKey(const Dynamic& data, const char* key) {
    const Dynamic& stored = data.isObject() ? data.asObject().get(key) : Dynamic();
    if (stored.isNull()) return false;
    Reflect::writeStatic(prefsClass(), key, stored);
    return true;
}

void loadKeys(const Dynamic& data, std::initializer_list<const char*> keys) {
    for (const char* key : keys) loadKey(data, key);
}

std::vector<int> bindingCodes(const char* name) {
    const auto it = ClientPrefs::keyBinds.find(name);
    return it == ClientPrefs::keyBinds.end() ? std::vector<int>() : ClientPrefs::copyKey(it->second);
}

// The actions without which the menus or a song cannot be played.
bool isEssential(std::string_view action) {
    for (const char* name : {"note_left", "note_down", "note_up", "note_right", "ui_left", "ui_down", "ui_up",
                             "ui_right", "accept", "back", "pause"})
        if (action == name) return true;
    return false;
}

bool hasKey(const std::vector<int>& codes) {
    for (int code : codes)
        if (code >= 0 && FlxKey::toString(code)) return true;
    return false;
}

void loadControls() {
    FlxSave save;
    if (!save.bind(ClientPrefs::CONTROLS_SLOT, ClientPrefs::SAVE_PATH)) return;
    std::map<std::string, std::vector<int>> stored;
    if (!readBindings(save.data[CONTROLS_KEY], CONTROLS_KEY, stored)) return;
    for (auto& [name, codes] : stored) {
        // A save that leaves no key to answer the menus with would lock the player out of the
        // game at every start; such an entry keeps its default instead.
        if (isEssential(name) && !hasKey(codes)) {
            trace("ClientPrefs: the saved binding \"" + name + "\" has no key; its default is used");
            if (const auto builtIn = ClientPrefs::defaultKeys.find(name); builtIn != ClientPrefs::defaultKeys.end())
                ClientPrefs::keyBinds[name] = builtIn->second;
            continue;
        }
        ClientPrefs::keyBinds[name] = std::move(codes);
    }
    ClientPrefs::reloadControls();
}

void saveControls(const std::map<std::string, std::vector<int>>& keyBinds) {
    FlxSave save;
    if (!save.bind(ClientPrefs::CONTROLS_SLOT, ClientPrefs::SAVE_PATH)) {
        trace("ClientPrefs: the key bindings could not be saved");
        return;
    }
    save.data.asObject().set(CONTROLS_KEY,
                             DynamicConvert<std::map<std::string, std::vector<int>>>::toDynamic(keyBinds));
    if (!save.flush()) trace("ClientPrefs: the key bindings could not be saved; they stay as they are in the game");
}

}  // namespace

Dynamic ClientPrefs::gameplaySettings = ClientPrefs::defaultGameplaySettings();

std::map<std::string, std::vector<int>> ClientPrefs::keyBinds = {
    {"note_left", {FlxKey::A, FlxKey::LEFT}},
    {"note_down", {FlxKey::S, FlxKey::DOWN}},
    {"note_up", {FlxKey::W, FlxKey::UP}},
    {"note_right", {FlxKey::D, FlxKey::RIGHT}},
    {"ui_left", {FlxKey::A, FlxKey::LEFT}},
    {"ui_down", {FlxKey::S, FlxKey::DOWN}},
    {"ui_up", {FlxKey::W, FlxKey::UP}},
    {"ui_right", {FlxKey::D, FlxKey::RIGHT}},
    {"accept", {FlxKey::SPACE, FlxKey::ENTER}},
    {"back", {FlxKey::BACKSPACE, FlxKey::ESCAPE}},
    {"pause", {FlxKey::ENTER, FlxKey::ESCAPE}},
    {"reset", {FlxKey::R, FlxKey::NONE}},
    {"volume_mute", {FlxKey::ZERO, FlxKey::NONE}},
    {"volume_up", {FlxKey::NUMPADPLUS, FlxKey::PLUS}},
    {"volume_down", {FlxKey::NUMPADMINUS, FlxKey::MINUS}},
    {"debug_1", {FlxKey::SEVEN, FlxKey::NONE}},
    {"debug_2", {FlxKey::EIGHT, FlxKey::NONE}},
};

REFLECT_CLASS(ClientPrefs, "ClientPrefs")
    .staticField(REFLECTED(ClientPrefs::downScroll))
    .staticField(REFLECTED(ClientPrefs::middleScroll))
    .staticField(REFLECTED(ClientPrefs::opponentStrums))
    .staticField(REFLECTED(ClientPrefs::showFPS))
    .staticField(REFLECTED(ClientPrefs::flashing))
    .staticField(REFLECTED(ClientPrefs::globalAntialiasing))
    .staticField(REFLECTED(ClientPrefs::noteSplashes))
    .staticField(REFLECTED(ClientPrefs::lowQuality))
    .staticField(REFLECTED(ClientPrefs::shaders))
    .staticProperty(
        "framerate", +[]() { return ClientPrefs::framerate; },
        +[](const Dynamic& v) { ClientPrefs::framerate = ClientPrefs::clampFramerate(v.toInt()); })
    .staticField(REFLECTED(ClientPrefs::cursing))
    .staticField(REFLECTED(ClientPrefs::violence))
    .staticField(REFLECTED(ClientPrefs::camZooms))
    .staticField(REFLECTED(ClientPrefs::hideHud))
    .staticField(REFLECTED(ClientPrefs::noteOffset))
    .staticProperty(
        "arrowHSV", +[]() { return ClientPrefs::arrowHSV; }, +[](const Dynamic& v) { setArrowHSV(v); })
    .staticField(REFLECTED(ClientPrefs::ghostTapping))
    .staticField(REFLECTED(ClientPrefs::timeBarType))
    .staticField(REFLECTED(ClientPrefs::scoreZoom))
    .staticField(REFLECTED(ClientPrefs::noReset))
    .staticField(REFLECTED(ClientPrefs::healthBarAlpha))
    .staticField(REFLECTED(ClientPrefs::controllerMode))
    .staticField(REFLECTED(ClientPrefs::hitsoundVolume))
    .staticField(REFLECTED(ClientPrefs::pauseMusic))
    .staticField(REFLECTED(ClientPrefs::checkForUpdates))
    .staticField(REFLECTED(ClientPrefs::comboStacking))
    .staticProperty(
        "gameplaySettings", +[]() { return ClientPrefs::gameplaySettings; },
        +[](const Dynamic& v) { setGameplaySettings(v); })
    .staticProperty(
        "comboOffset", +[]() { return ClientPrefs::comboOffset; }, +[](const Dynamic& v) { setComboOffset(v); })
    .staticField(REFLECTED(ClientPrefs::ratingOffset))
    .staticField(REFLECTED(ClientPrefs::sickWindow))
    .staticField(REFLECTED(ClientPrefs::goodWindow))
    .staticField(REFLECTED(ClientPrefs::badWindow))
    .staticField(REFLECTED(ClientPrefs::safeFrames))
    .staticProperty(
        "keyBinds", +[]() { return ClientPrefs::keyBinds; },
        +[](const Dynamic& v) { setBindings(ClientPrefs::keyBinds, "keyBinds", v); })
    .staticProperty(
        "defaultKeys", +[]() { return ClientPrefs::defaultKeys; },
        +[](const Dynamic& v) { setBindings(ClientPrefs::defaultKeys, "defaultKeys", v); })
    .staticMethod(REFLECTED(ClientPrefs::loadDefaultKeys))
    .staticMethod(REFLECTED(ClientPrefs::saveSettings))
    .staticMethod(REFLECTED(ClientPrefs::loadPrefs))
    .staticMethod(REFLECTED(ClientPrefs::getGameplaySetting))
    .staticMethod(REFLECTED(ClientPrefs::reloadControls))
    .staticMethodFn("copyKey", 1, [](std::vector<Dynamic>& args) {
        const std::vector<int> codes = DynamicConvert<std::vector<int>>::fromDynamic(argAt(args, 0));
        return DynamicConvert<std::vector<int>>::toDynamic(ClientPrefs::copyKey(codes));
    });

Dynamic ClientPrefs::defaultGameplaySettings() {
    Dynamic map = Dynamic::map(DynMap::KeyKind::String);
    DynMap& m = map.asMap();
    m.set(Dynamic("scrollspeed"), Dynamic(1.0));
    m.set(Dynamic("scrolltype"), Dynamic("multiplicative"));
    m.set(Dynamic("songspeed"), Dynamic(1.0));
    m.set(Dynamic("healthgain"), Dynamic(1.0));
    m.set(Dynamic("healthloss"), Dynamic(1.0));
    m.set(Dynamic("instakill"), Dynamic(false));
    m.set(Dynamic("practice"), Dynamic(false));
    m.set(Dynamic("botplay"), Dynamic(false));
    m.set(Dynamic("opponentplay"), Dynamic(false));
    return map;
}

int ClientPrefs::clampFramerate(int value) { return std::clamp(value, MIN_FRAMERATE, MAX_FRAMERATE); }

void ClientPrefs::applyFramerate() {
    // The engine never draws faster than it updates, in between the two writes either.
    if (framerate > FlxG::drawFramerate) {
        FlxG::updateFramerate = framerate;
        FlxG::drawFramerate = framerate;
    } else {
        FlxG::drawFramerate = framerate;
        FlxG::updateFramerate = framerate;
    }
}

void ClientPrefs::loadDefaultKeys() {
    // Copies of the lists: the key-binding page edits keyBinds' lists in place.
    defaultKeys = keyBinds;
}

void ClientPrefs::saveSettings() {
    // While a song's scripts run, what they changed is theirs for the song: the player's values
    // are the ones saved.
    FlxSave& save = PlayerValues::mainSave();
    if (!save.data.isObject()) save.data = Dynamic::object();
    DynObject& data = save.data.asObject();
    for (const char* key : SAVED_KEYS) {
        const std::string_view name(key);
        Dynamic value;
        if (name == "achievementsMap" || name == "henchmenDeath")
            value = PlayerValues::value(ClassInfo::of<Achievements>(), name);
        else value = PlayerValues::setting(name);
        // The slot keeps a copy, so later edits of the live lists and maps wait for the next save.
        data.set(name, Reflect::copied(value));
    }
    if (!save.flush()) trace("ClientPrefs: the settings could not be saved; they stay as they are in the game");
    saveControls(PlayerValues::keyBinds());
}

void ClientPrefs::loadPrefs() {
    const Dynamic& data = FlxG::save.data;

    loadKeys(data, {"downScroll", "middleScroll", "opponentStrums"});
    if (loadKey(data, "showFPS") && Main::fpsVar) Main::fpsVar->visible = showFPS;
    loadKeys(data, {"flashing", "globalAntialiasing", "noteSplashes", "lowQuality", "shaders"});
    if (loadKey(data, "framerate")) applyFramerate();
    loadKeys(data, {"camZooms", "hideHud", "noteOffset", "arrowHSV", "ghostTapping", "timeBarType", "scoreZoom",
                    "noReset", "healthBarAlpha", "comboOffset", "ratingOffset", "sickWindow", "goodWindow", "badWindow",
                    "safeFrames", "controllerMode", "hitsoundVolume", "pauseMusic"});

    const Dynamic stored = data["gameplaySettings"];
    if (!stored.isNull()) mergeGameplaySettings(stored);

    // A text or a list here would silence the game for good; such a value is left alone.
    const Dynamic volume = data["volume"];
    if (!volume.isNull() && !volume.isNumber()) trace("ClientPrefs: the saved volume is not a number; ignored");
    else if (volume.isNumber() && FlxG::sound) FlxG::sound->setVolume(volume.toFloat());
    const Dynamic mute = data["mute"];
    if (!mute.isNull() && !mute.isBool() && !mute.isNumber())
        trace("ClientPrefs: the saved mute is not a Boolean; ignored");
    else if (!mute.isNull() && FlxG::sound) FlxG::sound->setMuted(mute.toBool());

    loadKeys(data, {"checkForUpdates", "comboStacking"});
    loadControls();
}

Dynamic ClientPrefs::getGameplaySetting(const std::string& name, const Dynamic& defaultValue) {
    if (gameplaySettings.isMap() && gameplaySettings.asMap().exists(Dynamic(name)))
        return gameplaySettings.asMap().get(Dynamic(name));
    return defaultValue;
}

void ClientPrefs::reloadControls() {
    if (PlayerSettings::player1) PlayerSettings::player1->controls->setKeyboardScheme(KeyboardScheme::Solo(), true);

    TitleState::muteKeys = bindingCodes("volume_mute");
    TitleState::volumeDownKeys = bindingCodes("volume_down");
    TitleState::volumeUpKeys = bindingCodes("volume_up");

    if (FlxG::sound) {
        FlxG::sound->muteKeys = TitleState::muteKeys;
        FlxG::sound->volumeDownKeys = TitleState::volumeDownKeys;
        FlxG::sound->volumeUpKeys = TitleState::volumeUpKeys;
    }
}

std::vector<int> ClientPrefs::copyKey(std::span<const int> arrayToCopy) {
    std::vector<int> out;
    out.reserve(arrayToCopy.size());
    for (int code : arrayToCopy)
        if (code != FlxKey::NONE) out.push_back(code);
    return out;
}
