#pragma once

#include "flixel/FlxBasic.h"

#include <memory>
#include <vector>

class FlxTimer;

// Runs timers once per frame. All timers count first; then, for each timer that completed a
// period in this frame, in the order they were counted, a finished timer leaves the manager and
// its callback runs once however many periods the frame covered.
class FlxTimerManager : public FlxBasic {
public:
    FlxTimerManager();
    ~FlxTimerManager() override;
    FlxTimerManager(const FlxTimerManager&) = delete;
    FlxTimerManager& operator=(const FlxTimerManager&) = delete;

    void update(double elapsed) override;
    // clear(), then as FlxBasic.
    void destroy() override;
    void add(const std::shared_ptr<FlxTimer>& timer);
    void remove(const std::shared_ptr<FlxTimer>& timer);
    // Cancels every timer; none of their callbacks runs afterwards.
    void clear();
    // Running timers in start order.
    const std::vector<std::shared_ptr<FlxTimer>>& timers() const { return timers_; }

private:
    struct Looped {
        std::shared_ptr<FlxTimer> timer;
        unsigned run;
    };

    std::vector<std::shared_ptr<FlxTimer>> timers_;
    // Kept between frames so that a frame allocates nothing.
    std::vector<Looped> looped_;
};
