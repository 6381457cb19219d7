#pragma once

#include "core/Dynamic.h"

#include <string>
#include <utility>
#include <vector>

// The static settings (every static field of ClientPrefs reached by name) as they stood when the
// snapshot was made; `restore` writes them back by name, and so does the destructor, so a fixture
// that holds one leaves the settings as it found them whatever its test changed.
class SettingsSnapshot {
public:
    SettingsSnapshot();
    ~SettingsSnapshot();
    SettingsSnapshot(const SettingsSnapshot&) = delete;
    SettingsSnapshot& operator=(const SettingsSnapshot&) = delete;

    void restore() const;

private:
    std::vector<std::pair<std::string, Dynamic>> values_;
};

class GameHarness;

// Settings a test sets while a song runs stand for the player's choice before the next song, as
// if made in the options between songs. Leaving a song puts back the values from before it (what
// its scripts changed lasts for that song only), so the song is left first, to an empty screen,
// and the settings set again.
void leaveSongKeepingSettings(GameHarness& harness);
