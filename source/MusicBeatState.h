#pragma once

#include <memory>

#include "BeatClock.h"
#include "ui/FlxUIState.h"

class Controls;
class FlxCamera;

// Base of every full screen: the step, beat and section clock driven by the song position, the
// wipe in and out of screens, and player 1's actions.
class MusicBeatState : public FlxUIState, public BeatClock {
public:
    MusicBeatState();

    Controls& controls() const { return get_controls(); }
    Controls& get_controls() const;

    // The default camera at the time the current screen was created.
    static inline std::shared_ptr<FlxCamera> camBeat;

    void create() override;
    void update(double elapsed) override;

    // Leaves the current screen for nextState behind the outgoing wipe. Whether the change was
    // taken (a refused one opens no wipe).
    static bool switchState(std::shared_ptr<FlxState> nextState);
    // Restarts the current screen (a fresh instance made without arguments) behind the wipe.
    static bool resetState();
    // The current screen, when it is one of ours.
    static MusicBeatState* getState();

    // A factory for a screen class that is not registered by name (registered screens are made
    // anew by name when restarted).
    template <class T> static FlxStateFactory factoryOf() {
        return [] { return std::static_pointer_cast<FlxState>(std::make_shared<T>()); };
    }
};
