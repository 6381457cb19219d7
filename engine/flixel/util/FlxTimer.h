#pragma once

#include "core/Object.h"

#include <functional>
#include <memory>

class FlxTimerManager;

// A countdown that calls back after each period, for a set number of periods (0 = without end).
// Timers are held by shared_ptr: the manager holds a running timer, so a caller that does not
// keep one (`FlxTimer::create()->start(…)`) still gets its callback.
class FlxTimer : public Object {
public:
    using Callback = std::function<void(FlxTimer&)>;

    // The manager that the engine updates every frame after the state.
    static std::shared_ptr<FlxTimerManager> globalManager;

    // A timer run by `manager`, or by the global manager when none is given.
    static std::shared_ptr<FlxTimer> create(std::shared_ptr<FlxTimerManager> manager = nullptr);
    explicit FlxTimer(std::shared_ptr<FlxTimerManager> manager = nullptr);
    ~FlxTimer() override;

    // Period in seconds. A negative period leaves the timer waiting without ever counting.
    double time = 0;
    // Periods to run; 0 (or less) runs without end.
    int loops = 0;
    // A paused timer keeps its place in the manager but does not count.
    bool active = false;
    // Set once the last period is done, or by cancel().
    bool finished = false;
    Callback onComplete;

    // (Re)starts from zero, joining the manager if needed; returns this timer.
    std::shared_ptr<FlxTimer> start(double time = 1, Callback onComplete = nullptr, int loops = 1);
    // Starts again with the same callback and loop count; a negative newTime keeps the period.
    // Safe to call from inside the timer's own callback.
    std::shared_ptr<FlxTimer> reset(double newTime = -1);
    // Stops the timer and leaves the manager; its callback is not called again.
    void cancel();
    // cancel() and drop the callback (and whatever it holds).
    void destroy();

    double elapsedTime() const { return timeCounter_; }
    double timeLeft() const { return time - timeCounter_; }
    // Fraction of the current period done (0 when the period is not positive).
    double progress() const { return time > 0 ? timeCounter_ / time : 0; }
    int elapsedLoops() const { return loopsCounter_; }
    // Periods left; an endless timer goes negative (-1 after its first period, and so on).
    int loopsLeft() const { return loops - loopsCounter_; }
    std::shared_ptr<FlxTimerManager> manager() const { return manager_.lock(); }

private:
    friend class FlxTimerManager;

    // Adds the frame time; true when at least one period was completed in this call.
    bool update(double elapsed);
    void restart(double newTime);

    // Weak: the manager holds its running timers, not the other way round.
    std::weak_ptr<FlxTimerManager> manager_;
    double timeCounter_ = 0;
    int loopsCounter_ = 0;
    // Bumped by start() and cancel(), so that a period counted before a restart or a cancel in
    // the same frame does not reach the callback.
    unsigned run_ = 0;
    bool inManager_ = false;
};
