/*
 * Counts periods for a timer and keeps its membership in a manager in step with starting and
 * cancelling. The manager calls update() to count, then runs onComplete itself, using run_ to
 * notice a restart or cancel in between. The reflection block at the end exposes the same calls to
 * dynamic code.
 */
#include "flixel/util/FlxTimer.h"

#include "flixel/tweens/FlxTweenManager.h"
#include "flixel/util/FlxTimerManager.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"

#include <algorithm>
#include <utility>
#include <vector>

std::shared_ptr<FlxTimerManager> FlxTimer::globalManager = std::make_shared<FlxTimerManager>();

std::shared_ptr<FlxTimer> FlxTimer::create(std::shared_ptr<FlxTimerManager> manager) {
    return std::make_shared<FlxTimer>(std::move(manager));
}

// The global manager is looked up here, once; replacing globalManager later does not move existing
// timers.
FlxTimer::FlxTimer(std::shared_ptr<FlxTimerManager> manager) : manager_(manager ? manager : globalManager) {}

FlxTimer::~FlxTimer() = default;

// The timer must already be owned by a shared_ptr, since shared_from_this() is used here and when
// joining the manager.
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
    // Makes a period already counted this frame stale, so the manager skips its callback.
    ++run_;
    // A running timer keeps its place in the list. A finished one was removed before its callback,
    // so a reset() from there joins again at the end. If the manager is gone, the timer stays
    // outside and does not count.
    if (!inManager_) {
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
    // This may run inside the callback itself, because the manager calls a copy.
    onComplete = nullptr;
}

// Several periods can pass in one call, yet the result is a single true: time 0.5, loops 3 and
// elapsed 1.2 count two periods and leave 0.2 in timeCounter_. The caller must keep out a negative
// time, which would never let an endless timer leave the loop.
bool FlxTimer::update(double elapsed) {
    timeCounter_ += elapsed;
    bool completed = false;
    while (timeCounter_ >= time && active && !finished) {
        // Subtracting rather than zeroing carries the remainder over, so a repeating timer does
        // not drift.
        timeCounter_ -= time;
        ++loopsCounter_;
        completed = true;
        if (loops > 0 && loopsCounter_ >= loops) finished = true;
        // A period of 0 would otherwise count for ever: an endless one counts once per frame.
        if (time == 0 && loops <= 0) break;
    }
    return completed;
}

namespace {

FlxTimer::Callback callbackFrom(const Dynamic& fn) {
    // An empty callback makes the manager skip the call, while the timer still counts.
    if (!fn.isFunction()) return nullptr;
    return [fn](FlxTimer& t) { fn.call({dynamicOf(std::static_pointer_cast<FlxTimer>(t.shared_from_this()))}); };
}

}  // namespace

REFLECT_CLASS(FlxTimer, "flixel.util.FlxTimer")
    .factory([](std::vector<Dynamic>&) { return FlxTimer::create(); })
    .field(REFLECTED(FlxTimer::time))
    .field(REFLECTED(FlxTimer::loops))
    .field(REFLECTED(FlxTimer::active))
    .field(REFLECTED(FlxTimer::finished))
    .property(REFLECTED(FlxTimer::elapsedTime), nullptr)
    .property(REFLECTED(FlxTimer::timeLeft), nullptr)
    .property(REFLECTED(FlxTimer::progress), nullptr)
    .property(REFLECTED(FlxTimer::elapsedLoops), nullptr)
    .property(REFLECTED(FlxTimer::loopsLeft), nullptr)
    // start(time = 1, onComplete, loops = 1)
    .methodFn("start", -1,
              [](FlxTimer& t, std::vector<Dynamic>& a) {
                  // Pads short argument lists to three entries and leaves longer ones whole.
                  a.resize(std::max<size_t>(a.size(), 3));
                  return dynamicOf(t.start(numberOr(a, 0, 1.0), callbackFrom(argAt(a, 1)), intOr(a, 2, 1)));
              })
    // reset(newTime = -1)
    .methodFn("reset", -1,
              [](FlxTimer& t, std::vector<Dynamic>& a) { return dynamicOf(t.reset(numberOr(a, 0, -1.0))); })
    .methodFn("cancel", 0,
              [](FlxTimer& t, std::vector<Dynamic>&) {
                  t.cancel();
                  return Dynamic();
              })
    .methodFn("destroy", 0, [](FlxTimer& t, std::vector<Dynamic>&) {
        t.destroy();
        return Dynamic();
    });
