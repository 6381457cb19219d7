#pragma once

#include <memory>

#include "MusicBeatState.h"

class FlxText;
class FlxTimer;
class FlxTween;

// The one-question screen before the very first title: switch flashing lights off (accept) or
// keep them (back). Either answer returns to a fresh title screen.
class FlashingState : public MusicBeatState {
public:
    // The player has answered in this run; the title screen does not ask again.
    static inline bool leftState = false;

    FlashingState();

    std::shared_ptr<FlxText> warnText;

    void create() override;
    void update(double elapsed) override;
    void destroy() override;

    static const char* const MESSAGE;

private:
    std::shared_ptr<FlxTimer> leaveTimer_;
    std::shared_ptr<FlxTween> fadeTween_;
};
