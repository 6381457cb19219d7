#include "flixel/util/FlxTimerManager.h"

#include "flixel/util/FlxTimer.h"

#include <algorithm>

FlxTimerManager::FlxTimerManager() = default;

FlxTimerManager::~FlxTimerManager() {
    for (auto& t : timers_) t->inManager_ = false;
}

void FlxTimerManager::add(const std::shared_ptr<FlxTimer>& timer) {
    if (!timer || timer->inManager_) return;
    timer->inManager_ = true;
    timers_.push_back(timer);
}

void FlxTimerManager::remove(const std::shared_ptr<FlxTimer>& timer) {
    auto it = std::find(timers_.begin(), timers_.end(), timer);
    if (it == timers_.end()) return;
    (*it)->inManager_ = false;
    timers_.erase(it);
}

void FlxTimerManager::update(double elapsed) {
    // Counting runs no user code, so the list cannot change under this loop.
    looped_.clear();
    for (auto& t : timers_) {
        if (t->active && !t->finished && t->time >= 0 && t->update(elapsed)) looped_.push_back({t, t->run_});
    }
    // Callbacks may start, cancel or reset any timer, this one included; a timer cancelled or
    // restarted by an earlier callback of this frame is skipped.
    for (size_t i = 0; i < looped_.size(); ++i) {
        std::shared_ptr<FlxTimer> t = looped_[i].timer;
        if (t->run_ != looped_[i].run) continue;
        if (t->finished) remove(t);
        if (t->onComplete) {
            // A copy, so that the callback may replace or drop the timer's callback while it runs.
            FlxTimer::Callback callback = t->onComplete;
            callback(*t);
        }
    }
    looped_.clear();
}

void FlxTimerManager::destroy() {
    clear();
    FlxBasic::destroy();
}

void FlxTimerManager::clear() {
    // Cancelling edits the list; walk a snapshot taken by move.
    std::vector<std::shared_ptr<FlxTimer>> all = std::move(timers_);
    timers_.clear();
    for (auto& t : all) {
        t->inManager_ = false;
        t->cancel();
    }
}
