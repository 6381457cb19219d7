#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Dynamic.h"
#include "core/FlxRect.h"
#include "core/FlxSave.h"

// The player's own values while a song's scripts run: the settings, the key bindings, the main
// save's record and the engine's globals a script can reach. Scripts change them for their song
// only. Meanwhile the game's own saves write what the player chose, with the game's own records
// (scores, awards), and the song's end, a restart or leaving puts the player's values back. A
// screen that runs scripts holds one from before its first script starts until it is torn down.
class PlayerValues {
public:
    // Keeps the values as they are now; while another keeps them already, this one keeps nothing.
    PlayerValues();
    ~PlayerValues();
    PlayerValues(const PlayerValues&) = delete;
    PlayerValues& operator=(const PlayerValues&) = delete;

    // Puts the player's values back; later calls do nothing.
    void giveBack();

    // The slot the game's own saves write: the main slot, or while a song's scripts run the
    // player's copy of it (the main slot's own file, with the player's record).
    static FlxSave& mainSave();
    // A setting of ClientPrefs, by name, as the player chose it.
    static Dynamic setting(std::string_view name);
    static const std::map<std::string, std::vector<int>>& keyBinds();

    // Whether `file` is the file of one of the game's own save slots, however its path is spelt.
    static bool isGameSlot(const std::filesystem::path& file);

private:
    static inline PlayerValues* keeping_ = nullptr;

    bool kept_ = false;
    std::vector<std::pair<std::string, Dynamic>> settings_;
    std::map<std::string, std::vector<int>> keyBinds_;
    std::map<std::string, std::vector<int>> defaultKeys_;
    FlxSave save_;
    FlxSave* traySlot_ = nullptr;
    int updateFramerate_ = 0;
    int drawFramerate_ = 0;
    double timeScale_ = 1;
    double maxElapsed_ = 0.1;
    bool autoPause_ = true;
    FlxRect worldBounds_;
    double volume_ = 1;
    bool muted_ = false;
    Dynamic savedVolume_;
    Dynamic savedMute_;
};
