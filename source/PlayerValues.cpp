#include "PlayerValues.h"

#include "ClientPrefs.h"
#include "Main.h"

#include "core/ClassInfo.h"
#include "core/Reflect.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/sound/FlxSoundTray.h"
#include "flixel/system/FlxFPS.h"
#include "flixel/system/FlxG.h"

#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr int MAX_DEPTH = 256;

// A copy of its own, nested lists and maps included: a script must not reach the kept values
// through a list it still holds.
Dynamic copied(const Dynamic& value, int depth = 0) {
    if (depth > MAX_DEPTH) return {};
    if (value.isArray()) {
        DynArray items;
        items.reserve(value.asArray().size());
        for (const Dynamic& item : value.asArray()) items.push_back(copied(item, depth + 1));
        return Dynamic::array(std::move(items));
    }
    if (value.isObject()) {
        Dynamic out = Dynamic::object();
        for (const auto& [key, item] : value.asObject().entries()) out.asObject().set(key, copied(item, depth + 1));
        return out;
    }
    if (value.isMap()) {
        Dynamic out = Dynamic::map(value.asMap().keyKind());
        for (const auto& [key, item] : value.asMap().entries()) out.asMap().set(key, copied(item, depth + 1));
        return out;
    }
    return value;
}

// Bindings are kept typed, apart from the other settings.
bool isBindings(std::string_view name) { return name == "keyBinds" || name == "defaultKeys"; }

const ClassInfo* prefsClass() { return ClassInfo::of<ClientPrefs>(); }

fs::path resolved(const fs::path& path) {
    std::error_code ec;
    fs::path out = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : out;
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    return resolved(a) == resolved(b);
}

}  // namespace

PlayerValues::PlayerValues() {
    if (keeping_) return;
    kept_ = true;
    keeping_ = this;

    for (const StaticInfo& s : prefsClass()->statics())
        if (s.kind != MemberKind::Method && !isBindings(s.name)) settings_.emplace_back(s.name, copied(s.get()));
    keyBinds_ = ClientPrefs::keyBinds;
    defaultKeys_ = ClientPrefs::defaultKeys;

    save_ = FlxG::save;
    save_.data = copied(FlxG::save.data);
    savedVolume_ = save_.data["volume"];
    savedMute_ = save_.data["mute"];
    // The volume display writes the player's choice of volume into the player's record.
    traySlot_ = FlxSoundTray::saveSlot;
    if (traySlot_ == &FlxG::save) FlxSoundTray::saveSlot = &save_;

    updateFramerate_ = FlxG::updateFramerate;
    drawFramerate_ = FlxG::drawFramerate;
    timeScale_ = FlxG::timeScale;
    maxElapsed_ = FlxG::maxElapsed;
    autoPause_ = FlxG::autoPause;
    worldBounds_ = FlxG::worldBounds;
    if (FlxG::sound) {
        volume_ = FlxG::sound->volume();
        muted_ = FlxG::sound->muted();
    }
}

PlayerValues::~PlayerValues() { giveBack(); }

void PlayerValues::giveBack() {
    if (!kept_) return;
    kept_ = false;
    if (keeping_ == this) keeping_ = nullptr;

    for (const auto& [name, value] : settings_) Reflect::writeStatic(prefsClass(), name, value);
    ClientPrefs::keyBinds = std::move(keyBinds_);
    ClientPrefs::defaultKeys = std::move(defaultKeys_);

    // The volume keys used during the song are the player's own choice; a script's is not.
    const Dynamic volume = save_.data["volume"];
    const Dynamic mute = save_.data["mute"];
    if (FlxSoundTray::saveSlot == &save_) FlxSoundTray::saveSlot = traySlot_;
    // The binding too: inline code may have bound the main slot to another file.
    FlxG::save = std::move(save_);

    FlxG::updateFramerate = updateFramerate_;
    FlxG::drawFramerate = drawFramerate_;
    FlxG::timeScale = timeScale_;
    FlxG::maxElapsed = maxElapsed_;
    FlxG::autoPause = autoPause_;
    FlxG::worldBounds = worldBounds_;
    if (FlxG::sound) {
        FlxG::sound->setVolume(volume.isNumber() && !(volume == savedVolume_) ? volume.toFloat() : volume_);
        FlxG::sound->setMuted(mute.isBool() && !(mute == savedMute_) ? mute.toBool() : muted_);
    }
    if (Main::fpsVar) Main::fpsVar->visible = ClientPrefs::showFPS;
    ClientPrefs::reloadControls();
}

FlxSave& PlayerValues::mainSave() { return keeping_ ? keeping_->save_ : FlxG::save; }

Dynamic PlayerValues::setting(std::string_view name) {
    if (keeping_)
        for (const auto& [kept, value] : keeping_->settings_)
            if (kept == name) return copied(value);
    Dynamic value;
    Reflect::readStatic(prefsClass(), name, value);
    return value;
}

const std::map<std::string, std::vector<int>>& PlayerValues::keyBinds() {
    return keeping_ ? keeping_->keyBinds_ : ClientPrefs::keyBinds;
}

bool PlayerValues::isGameSlot(const fs::path& file) {
    for (const char* slot : {ClientPrefs::MAIN_SLOT, ClientPrefs::CONTROLS_SLOT})
        if (sameFile(file, FlxSave::fileFor(slot, ClientPrefs::SAVE_PATH))) return true;
    const FlxSave& main = mainSave();
    return main.isBound() && sameFile(file, main.filePath());
}
