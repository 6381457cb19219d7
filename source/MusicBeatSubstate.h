#pragma once

#include "BeatClock.h"
#include "flixel/system/FlxSubState.h"

class Controls;

// Base of every overlay: the same step and beat clock as full screens, without sections.
class MusicBeatSubstate : public FlxSubState, public BeatClock {
public:
    MusicBeatSubstate();

    // Free for overlays; the clock does not use them.
    double lastBeat = 0;
    double lastStep = 0;

    Controls& controls() const { return get_controls(); }
    Controls& get_controls() const;

    void update(double elapsed) override;
};
