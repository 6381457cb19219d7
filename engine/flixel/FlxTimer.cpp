/*
 * Measures periods of time that repeat a set number of times, or endlessly when loops is 0 or
 * less. start() and reset() both go through restart(), which clears the counters and registers the
 * timer with its manager; update() then adds elapsed time and returns whether a period ended,
 * without calling onComplete itself. A timer must be owned by a shared_ptr, as create() arranges,
 * because it passes shared_from_this() to the manager.
 */
#include "flixel/FlxTimer.h"

#include "flixel/FlxTimerManager.h"
#include "flixel/FlxTweenManager.h"

#include <utility>

std::shared_ptr<FlxTimerManager> FlxTimer::globalManager = std::make_shared<FlxTimerManager>();

std::shared_ptr<FlxTimer> FlxTimer::create(std::shared_ptr<FlxTimerManager> manager) {
    return std::make_shared<FlxTimer>(std::move(manager));
}

FlxTimer::FlxTimer(std::shared_ptr<FlxTimerManager> manager)
    : manager_(manager ? manager : globalManager) {}

FlxTimer::~FlxTimer() = default;

std::shared_ptr<FlxTimer> FlxTimer::start(double newTime, Callback callback, int loopCount) {
    onComplete = std::move(callback);
    loops = loopCount;
    restart(newTime);
    return std::static_pointer_cast<FlxTimer>(shared_from_this());
}

std::shared_ptr<FlxTimer> FlxTimer::reset(double newTime) {
    restart(newTime < 0 ? time : newTime);
    return std::static_pointer_cast<FlxTimer>(shared_from_this());
}

void FlxTimer::restart(double newTime) {
    time = newTime;
    active = true;
    finished = false;
    timeCounter_ = 0;
    loopsCounter_ = 0;
    ++run_;
    if (!inManager_) {
        // The timer does not keep its manager alive: once that is gone, the counters are still
        // reset but nothing is registered.
        if (auto m = manager_.lock()) {
            if (m == globalManager) FlxTweenManager::installGlobalManagers();
            m->add(std::static_pointer_cast<FlxTimer>(shared_from_this()));
        }
    }
}

void FlxTimer::cancel() {
    finished = true;
    ++run_;
    if (inManager_) {
        if (auto m = manager_.lock()) m->remove(std::static_pointer_cast<FlxTimer>(shared_from_this()));
        inManager_ = false;
    }
}

void FlxTimer::destroy() {
    cancel();
    onComplete = nullptr;
}

bool FlxTimer::update(double elapsed) {
    timeCounter_ += elapsed;
    bool completed = false;
    // One long step can end several periods: with time 0.5 and elapsed 1.2 this runs twice and
    // leaves 0.2 for the next call.
    while (timeCounter_ >= time && active && !finished) {
        timeCounter_ -= time;
        ++loopsCounter_;
        completed = true;
        if (loops > 0 && loopsCounter_ >= loops) finished = true;
        // A period of 0 would otherwise count for ever: an endless one counts once per frame.
        if (time == 0 && loops <= 0) break;
    }
    return completed;
}
