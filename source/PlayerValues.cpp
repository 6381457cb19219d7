#include "PlayerValues.h"

#include "ClientPrefs.h"
#include "Main.h"

#include "core/ClassInfo.h"
#include "core/Json.h"
#include "core/ListView.h"
#include "core/Log.h"
#include "core/MapView.h"
#include "core/Reflect.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/sound/FlxSoundTray.h"
#include "flixel/system/FlxFPS.h"
#include "flixel/system/FlxG.h"

#include <algorithm>
#include <system_error>

namespace {

namespace fs = std::filesystem;

const ClassInfo* prefsClass() { return ClassInfo::of<ClientPrefs>(); }

// Bindings are kept typed, apart from the other settings.
bool isBindings(const ClassInfo* cls, std::string_view name) {
    return cls == prefsClass() && (name == "keyBinds" || name == "defaultKeys");
}

// A value that can be kept and written back: no object (the game's own, which moves with it),
// no function, and no null where an object or any value may stand.
bool keepable(const Dynamic& value, ValueKind holds) {
    if (ListView::of(value) || MapView::of(value)) return true;
    switch (value.kind()) {
        case Dynamic::Kind::Instance:
        case Dynamic::Kind::Function:
        case Dynamic::Kind::Class:
        case Dynamic::Kind::Enum:
            return false;
        case Dynamic::Kind::Null:
            return holds != ValueKind::Object && holds != ValueKind::Function && holds != ValueKind::Unknown;
        default:
            return true;
    }
}

bool writable(const StaticInfo& s) { return s.kind != MemberKind::Method && s.get && (s.plainSet || s.propertySet); }

bool registeredObject(const Dynamic& held) {
    return held.isInstance() && held.asInstance().cls && !ListView::of(held) && !MapView::of(held);
}

// An object whose values are kept member by member: an engine service a static holds for the
// whole game (the keyboard, the sound; the static is read-only), or an object a writable static
// holds in place (the world's bounds), which a write by name changes in place and no copy of
// the object would keep.
Dynamic objectKeptByMembers(const StaticInfo& s) {
    if (s.kind == MemberKind::Method || !s.get || s.movedByGame) return {};
    Dynamic held = s.get();
    if (!registeredObject(held)) return {};
    if (!s.plainSet && !s.propertySet) return held;
    return held.asInstance().ptr.use_count() == 0 ? held : Dynamic();
}

// Whether a static still holds what was written into it: the same value, or containers of the
// same content.
bool sameValue(const Dynamic& a, const Dynamic& b) {
    const bool containers = ListView::of(a) || MapView::of(a) || a.isArray() || a.isObject() || a.isMap();
    if (!containers) return a == b;
    try {
        return Json::stringify(Reflect::plainValue(a)) == Json::stringify(Reflect::plainValue(b));
    } catch (const std::exception&) {
        return false;
    }
}

bool among(const ClassInfo* cls, std::initializer_list<const ClassInfo*> classes) {
    return std::find(classes.begin(), classes.end(), cls) != classes.end();
}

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

// --- StaticValues ----------------------------------------------------------------------------------

void StaticValues::take(const ClassInfo* cls, std::vector<Entry>& into) {
    for (const StaticInfo& s : cls->statics()) {
        if (s.movedByGame || isBindings(cls, s.name)) continue;
        try {
            takeOne(cls, s, into);
        } catch (const std::exception& e) {
            trace("PlayerValues: " + cls->name() + "." + s.name + " could not be read: " + e.what());
        }
    }
}

void StaticValues::takeOne(const ClassInfo* cls, const StaticInfo& s, std::vector<Entry>& into) {
    if (writable(s)) {
        const Dynamic value = s.get();
        if (keepable(value, s.holds)) {
            into.push_back({cls, &s, {}, Reflect::copied(value)});
            return;
        }
    }
    const Dynamic service = objectKeptByMembers(s);
    if (service.isNull()) return;
    for (const ClassInfo* c = service.asInstance().cls; c; c = c->parent())
        for (const MemberInfo& m : c->members()) {
            if (m.kind == MemberKind::Method || !m.get || (!m.plainSet && !m.propertySet)) continue;
            const Dynamic value = Reflect::field(service, m.name);
            if (keepable(value, m.holds)) into.push_back({cls, &s, m.name, Reflect::copied(value)});
        }
}

StaticValues StaticValues::ofAll() {
    StaticValues values;
    for (const ClassInfo* cls : ClassInfo::all())
        if (cls->registered()) take(cls, values.entries_);
    return values;
}

StaticValues StaticValues::of(std::initializer_list<const ClassInfo*> classes) {
    StaticValues values;
    for (const ClassInfo* cls : classes) take(cls, values.entries_);
    return values;
}

void StaticValues::write(const Entry& entry, const Dynamic& value) {
    try {
        if (entry.member.empty()) {
            Reflect::writeStatic(entry.cls, entry.holder->name, Reflect::copied(value));
            return;
        }
        // The service read again: the one the game holds now.
        const Dynamic service = entry.holder->get();
        if (service.isInstance()) Reflect::setProperty(service, entry.member, Reflect::copied(value));
    } catch (const std::exception& e) {
        trace("PlayerValues: " + entry.cls->name() + "." + entry.holder->name +
              (entry.member.empty() ? "" : "." + entry.member) + " could not be put back: " + e.what());
    }
}

void StaticValues::putBack() const {
    for (const Entry& entry : entries_) write(entry, entry.value);
}

void StaticValues::putBack(std::initializer_list<const ClassInfo*> classes) const {
    for (const Entry& entry : entries_)
        if (entry.member.empty() && among(entry.cls, classes)) write(entry, entry.value);
}

void StaticValues::retake(std::initializer_list<const ClassInfo*> classes) {
    for (Entry& entry : entries_)
        if (entry.member.empty() && among(entry.cls, classes)) entry.value = Reflect::copied(entry.holder->get());
}

const Dynamic* StaticValues::find(const ClassInfo* cls, std::string_view name) const {
    for (const Entry& entry : entries_)
        if (entry.cls == cls && entry.member.empty() && entry.holder->name == name) return &entry.value;
    return nullptr;
}

// --- PlayerValues ----------------------------------------------------------------------------------

PlayerValues::PlayerValues() {
    if (keeping_) return;
    kept_ = true;
    keeping_ = this;

    statics_ = StaticValues::ofAll();
    Reflect::watchMovedStatics(&PlayerValues::movedWritten);
    keyBinds_ = ClientPrefs::keyBinds;
    defaultKeys_ = ClientPrefs::defaultKeys;

    save_ = FlxG::save;
    try {
        save_.data = Reflect::copied(FlxG::save.data);
    } catch (const Reflect::CopyTooDeep& e) {
        // The player's record stays the one read, all of it; the song's scripts get a copy of the
        // entries that copy.
        save_.data = FlxG::save.data;
        FlxG::save.data = Reflect::copiedLeavingOut(save_.data, [&e](const std::string& key) {
            trace("PlayerValues: the save's \"" + key + "\" is left out of the song's copy (" + e.what() +
                  "); the player keeps it");
        });
    }
    savedVolume_ = save_.data["volume"];
    savedMute_ = save_.data["mute"];
    // The volume display writes the player's choice of volume into the player's record.
    traySlot_ = FlxSoundTray::saveSlot;
    if (traySlot_ == &FlxG::save) FlxSoundTray::saveSlot = &save_;
}

PlayerValues::~PlayerValues() { giveBack(); }

void PlayerValues::giveBack() {
    if (!kept_) return;
    kept_ = false;
    if (keeping_ == this) keeping_ = nullptr;

    Reflect::watchMovedStatics(nullptr);
    giveBackMoved();
    statics_.putBack();
    ClientPrefs::keyBinds = std::move(keyBinds_);
    ClientPrefs::defaultKeys = std::move(defaultKeys_);

    // The volume keys used during the song are the player's own choice; a script's is not.
    const Dynamic volume = save_.data["volume"];
    const Dynamic mute = save_.data["mute"];
    if (FlxSoundTray::saveSlot == &save_) FlxSoundTray::saveSlot = traySlot_;
    // The binding too: inline code may have bound the main slot to another file.
    FlxG::save = std::move(save_);

    // The kept set gave back the volume and the mute of before; the player's own keys may have
    // changed them since, which the volume display wrote into the player's record.
    if (FlxG::sound) {
        if (volume.isNumber() && !(volume == savedVolume_)) FlxG::sound->setVolume(volume.toFloat());
        if (mute.isBool() && !(mute == savedMute_)) FlxG::sound->setMuted(mute.toBool());
    }
    if (Main::fpsVar) Main::fpsVar->visible = ClientPrefs::showFPS;
    ClientPrefs::reloadControls();
}

void PlayerValues::movedWritten(const ClassInfo* cls, const StaticInfo& s, const Dynamic& before) {
    if (!keeping_) return;
    const Dynamic now = s.get();
    std::vector<MovedWrite>& writes = keeping_->movedWrites_;
    auto it = std::find_if(writes.begin(), writes.end(), [&](const MovedWrite& w) { return w.holder == &s; });
    if (it != writes.end()) {
        it->written = Reflect::copied(now);
    } else if (keepable(before, s.holds) && keepable(now, s.holds)) {
        writes.push_back({cls, &s, before, Reflect::copied(now)});
    }
}

// What the game moves on is its own again: a script's value that still stands is replaced by the
// one before it, and a value the game moved on since (the next song's, a count of deaths reset)
// stays.
void PlayerValues::giveBackMoved() {
    for (const MovedWrite& w : movedWrites_) {
        try {
            if (!sameValue(w.holder->get(), w.written)) continue;
            if (w.holder->propertySet) w.holder->propertySet(w.before);
            else if (w.holder->plainSet) w.holder->plainSet(w.before);
        } catch (const std::exception& e) {
            trace("PlayerValues: " + w.cls->name() + "." + w.holder->name + " could not be given back: " + e.what());
        }
    }
    movedWrites_.clear();
}

PlayerValues::Earning::Earning(std::initializer_list<const ClassInfo*> classes) {
    if (!keeping_) return;
    // Classes an enclosing write already holds stand as it left them.
    std::vector<const ClassInfo*>& active = keeping_->earning_;
    for (const ClassInfo* cls : classes)
        if (std::find(active.begin(), active.end(), cls) == active.end()) classes_.push_back(cls);
    for (const ClassInfo* cls : classes_) {
        keeping_->statics_.putBack({cls});
        active.push_back(cls);
    }
}

PlayerValues::Earning::~Earning() {
    if (!keeping_) return;
    std::vector<const ClassInfo*>& active = keeping_->earning_;
    for (const ClassInfo* cls : classes_) {
        keeping_->statics_.retake({cls});
        active.erase(std::remove(active.begin(), active.end(), cls), active.end());
    }
}

FlxSave& PlayerValues::mainSave() { return keeping_ ? keeping_->save_ : FlxG::save; }

Dynamic PlayerValues::value(const ClassInfo* cls, std::string_view name) {
    // While the game earns a record of a class, that class's statics are the player's.
    if (keeping_ && std::find(keeping_->earning_.begin(), keeping_->earning_.end(), cls) == keeping_->earning_.end())
        if (const Dynamic* kept = keeping_->statics_.find(cls, name)) return Reflect::copied(*kept);
    if (keeping_)
        for (const MovedWrite& w : keeping_->movedWrites_)
            if (w.cls == cls && w.holder->name == name && sameValue(w.holder->get(), w.written))
                return Reflect::copied(w.before);
    Dynamic value;
    Reflect::readStatic(cls, name, value);
    return value;
}

Dynamic PlayerValues::setting(std::string_view name) { return value(prefsClass(), name); }

const std::map<std::string, std::vector<int>>& PlayerValues::keyBinds() {
    return keeping_ ? keeping_->keyBinds_ : ClientPrefs::keyBinds;
}

bool PlayerValues::isGameSlot(const fs::path& file) {
    for (const char* slot : {ClientPrefs::MAIN_SLOT, ClientPrefs::CONTROLS_SLOT})
        if (sameFile(file, FlxSave::fileFor(slot, ClientPrefs::SAVE_PATH))) return true;
    const FlxSave& main = mainSave();
    return main.isBound() && sameFile(file, main.filePath());
}
