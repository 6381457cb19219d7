#pragma once

#include "flixel/system/FlxState.h"

// A state that frames its entry and exit with transitions. The game's screens draw their own
// wipe; what they share with this base is the pair of one-shot skip flags.
class FlxTransitionableState : public FlxState {
public:
    // Suppress the next outgoing / incoming transition; whoever honours a flag clears it.
    static inline bool skipNextTransIn = false;
    static inline bool skipNextTransOut = false;
};
