/*
 * Drives an overlay's step and beat clock, hands out player 1's actions, and registers the class
 * for access by name. Each update advances the clock first and then runs the overlay itself.
 */
#include "MusicBeatSubstate.h"

#include "Controls.h"
#include "PlayerSettings.h"

#include "core/ClassBuilder.h"

MusicBeatSubstate::MusicBeatSubstate() = default;

namespace {
// Returns null until player 1's actions exist, so a reader by name gets an empty value where
// get_controls would need a live object.
Dynamic controlsByName(const MusicBeatSubstate&) {
    if (!PlayerSettings::player1 || !PlayerSettings::player1->controls) return Dynamic();
    return dynamicOf(PlayerSettings::player1->controls);
}
}  // namespace

// Precondition: player 1 and its controls have been set up, as both pointers are followed
// unchecked.
Controls& MusicBeatSubstate::get_controls() const { return *PlayerSettings::player1->controls; }

// The clock ticks first, so what the base update runs already sees this frame's step and beat.
void MusicBeatSubstate::update(double elapsed) {
    tickClock(false);
    FlxSubState::update(elapsed);
}

REFLECT_CLASS(MusicBeatSubstate, "MusicBeatSubstate", FlxSubState)
    .constructor<>()
    .field(REFLECTED(MusicBeatSubstate::lastBeat))
    .field(REFLECTED(MusicBeatSubstate::lastStep))
    .field(REFLECTED(MusicBeatSubstate::curStep))
    .field(REFLECTED(MusicBeatSubstate::curBeat))
    .field(REFLECTED(MusicBeatSubstate::curDecStep))
    .field(REFLECTED(MusicBeatSubstate::curDecBeat))
    .propertyFn(
        "controls", [](MusicBeatSubstate& self) { return controlsByName(self); }, nullptr)
    .method(REFLECTED(MusicBeatSubstate::update))
    .method(REFLECTED(MusicBeatSubstate::stepHit))
    .method(REFLECTED(MusicBeatSubstate::beatHit))
    .method(REFLECTED(MusicBeatSubstate::updateBeat))
    .method(REFLECTED(MusicBeatSubstate::updateCurStep))
    .methodFn("get_controls", 0, [](MusicBeatSubstate& self, std::vector<Dynamic>&) { return controlsByName(self); });
