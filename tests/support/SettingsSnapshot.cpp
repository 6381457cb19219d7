/*
 * Copies the static settings and both binding maps when made and writes them back on request or on
 * destruction, which also carries settings across leaving a song.
 */
#include "support/SettingsSnapshot.h"

#include "ClientPrefs.h"
#include "PlayState.h"
#include "support/GameHarness.h"

#include "core/ClassInfo.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"

SettingsSnapshot::SettingsSnapshot()
    : values_(StaticValues::of({ClassInfo::of<ClientPrefs>()})), keyBinds_(ClientPrefs::keyBinds),
      defaultKeys_(ClientPrefs::defaultKeys) {}

SettingsSnapshot::~SettingsSnapshot() { restore(); }

void SettingsSnapshot::restore() const {
    values_.putBack();
    ClientPrefs::keyBinds = keyBinds_;
    ClientPrefs::defaultKeys = defaultKeys_;
}

void leaveSongKeepingSettings(GameHarness& harness) {
    if (!std::dynamic_pointer_cast<PlayState>(FlxG::state())) return;
    // Destroyed on return, after the step, so its values overwrite what leaving changed.
    const SettingsSnapshot chosen;
    FlxG::switchState(std::make_shared<FlxState>());
    harness.step();
}
