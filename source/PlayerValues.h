#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Dynamic.h"
#include "core/FlxSave.h"

class ClassInfo;
struct StaticInfo;

// The values of the registered statics a script can write, each a copy of its own, as they stood
// when taken: every writable static of the class registry that holds a value (not an object, a
// function or state the game moves on by itself), and the writable values of the engine's
// services reached through a static (the keyboard, the mouse, the sound) and of the objects a
// static holds in place (the world's bounds). A static registered
// later is among them without being named here.
class StaticValues {
public:
    // Of every registered class, or of the given ones.
    static StaticValues ofAll();
    static StaticValues of(std::initializer_list<const ClassInfo*> classes);

    // Writes the values back by name, all of them or those of the given classes' own statics.
    void putBack() const;
    void putBack(std::initializer_list<const ClassInfo*> classes) const;
    // Takes the given classes' statics again as they are now.
    void retake(std::initializer_list<const ClassInfo*> classes);

    // The value kept of a class's static; null when it is not kept.
    const Dynamic* find(const ClassInfo* cls, std::string_view name) const;

private:
    struct Entry {
        const ClassInfo* cls = nullptr;
        const StaticInfo* holder = nullptr;
        // Empty for the static itself; else the member of the service the static holds.
        std::string member;
        Dynamic value;
    };
    static void take(const ClassInfo* cls, std::vector<Entry>& into);
    static void takeOne(const ClassInfo* cls, const StaticInfo& s, std::vector<Entry>& into);
    static void write(const Entry& entry, const Dynamic& value);

    std::vector<Entry> entries_;
};

// The player's own values while a song's scripts run: the settings, the key bindings, the main
// save's record and the statics a script can reach, the game's records (scores, awards, weeks)
// and the engine's switches and window among them. Scripts change them for their song only.
// Meanwhile the game's own saves write what the player chose, with the records the song itself
// earns, and the song's end, a restart or leaving puts the player's values back. A screen that
// runs scripts holds one from before its first script starts until it is torn down.
class PlayerValues {
public:
    // Keeps the values as they are now; while another keeps them already, this one keeps nothing.
    PlayerValues();
    ~PlayerValues();
    PlayerValues(const PlayerValues&) = delete;
    PlayerValues& operator=(const PlayerValues&) = delete;

    // Puts the player's values back; later calls do nothing.
    void giveBack();

    static bool keeping() { return keeping_ != nullptr; }

    // Runs the game's own `write` of a record on the player's values of the given classes'
    // statics: they stand as the player had them (with what the song earned so far) while it
    // runs, and what it makes of them is the player's from then on, for the song as well.
    template <class F> static void earn(std::initializer_list<const ClassInfo*> classes, F&& write) {
        Earning earning(classes);
        write();
    }

    // The slot the game's own saves write: the main slot, or while a song's scripts run the
    // player's copy of it (the main slot's own file, with the player's record).
    static FlxSave& mainSave();
    // A setting of ClientPrefs, by name, as the player chose it.
    static Dynamic setting(std::string_view name);
    // A static of any class, as the player has it (its value now while the game earns a record of
    // that class); one the game moves on as the game left it, whatever a script wrote since.
    static Dynamic value(const ClassInfo* cls, std::string_view name);
    static const std::map<std::string, std::vector<int>>& keyBinds();

    // Whether `file` is the file of one of the game's own save slots, however its path is spelt.
    static bool isGameSlot(const std::filesystem::path& file);

private:
    class Earning {
    public:
        explicit Earning(std::initializer_list<const ClassInfo*> classes);
        ~Earning();
        Earning(const Earning&) = delete;
        Earning& operator=(const Earning&) = delete;

    private:
        std::vector<const ClassInfo*> classes_;
    };

    // A value a script wrote into a static the game moves on, and what it held before.
    struct MovedWrite {
        const ClassInfo* cls = nullptr;
        const StaticInfo* holder = nullptr;
        Dynamic before;
        Dynamic written;
    };
    static void movedWritten(const ClassInfo* cls, const StaticInfo& s, const Dynamic& before);
    void giveBackMoved();

    static inline PlayerValues* keeping_ = nullptr;

    bool kept_ = false;
    StaticValues statics_;
    std::vector<MovedWrite> movedWrites_;
    std::vector<const ClassInfo*> earning_;
    std::map<std::string, std::vector<int>> keyBinds_;
    std::map<std::string, std::vector<int>> defaultKeys_;
    FlxSave save_;
    FlxSave* traySlot_ = nullptr;
    Dynamic savedVolume_;
    Dynamic savedMute_;
};
