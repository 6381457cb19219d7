#include "support/SettingsSnapshot.h"

#include "ClientPrefs.h"
#include "PlayState.h"
#include "support/GameHarness.h"

#include "core/ClassInfo.h"
#include "core/Reflect.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"

namespace {
// Maps are shared by reference; the snapshot needs its own.
Dynamic copyOf(const Dynamic& value) {
    if (!value.isMap()) return value;
    Dynamic out = Dynamic::map(value.asMap().keyKind());
    for (const auto& [k, v] : value.asMap().entries()) out.asMap().set(k, v);
    return out;
}
}  // namespace

SettingsSnapshot::SettingsSnapshot() {
    for (const StaticInfo& s : ClassInfo::of<ClientPrefs>()->statics())
        if (s.kind != MemberKind::Method) values_.emplace_back(s.name, copyOf(s.get()));
}

SettingsSnapshot::~SettingsSnapshot() { restore(); }

void SettingsSnapshot::restore() const {
    for (const auto& [name, value] : values_) Reflect::writeStatic(ClassInfo::of<ClientPrefs>(), name, copyOf(value));
}

void leaveSongKeepingSettings(GameHarness& harness) {
    if (!std::dynamic_pointer_cast<PlayState>(FlxG::state())) return;
    const SettingsSnapshot chosen;
    FlxG::switchState(std::make_shared<FlxState>());
    harness.step();
}
