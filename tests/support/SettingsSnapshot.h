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
