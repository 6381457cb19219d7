#pragma once

#include "PlayerValues.h"

#include <map>
#include <string>
#include <vector>

// The static settings (every static of ClientPrefs a script can write, and the bindings) as they
// stood when the snapshot was made, kept as the game keeps the player's values; `restore` writes
// them back by name, and so does the destructor, so a fixture that holds one leaves the settings
// as it found them whatever its test changed.
class SettingsSnapshot {
public:
    SettingsSnapshot();
    ~SettingsSnapshot();
    SettingsSnapshot(const SettingsSnapshot&) = delete;
    SettingsSnapshot& operator=(const SettingsSnapshot&) = delete;

    void restore() const;

private:
    StaticValues values_;
    std::map<std::string, std::vector<int>> keyBinds_;
    std::map<std::string, std::vector<int>> defaultKeys_;
};

class GameHarness;

// Settings a test sets while a song runs stand for the player's choice before the next song, as
// if made in the options between songs. Leaving a song puts back the values from before it (what
// its scripts changed lasts for that song only), so the song is left first, to an empty screen,
// and the settings set again.
void leaveSongKeepingSettings(GameHarness& harness);
