#include "flixel/tweens/FlxTweenManager.h"

#include "flixel/system/FlxG.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/util/FlxTimer.h"
#include "flixel/util/FlxTimerManager.h"

#include <algorithm>

FlxTweenManager::FlxTweenManager() = default;

void FlxTweenManager::installGlobalManagers() {
    const auto& plugins = FlxG::plugins.list;
    auto listed = [&](const std::shared_ptr<FlxBasic>& m) {
        return std::find(plugins.begin(), plugins.end(), m) != plugins.end();
    };
    if (listed(FlxTween::globalManager) && listed(FlxTimer::globalManager)) return;
    // Not listed: first use, or a game object was torn down (which destroys its plugins, but
    // these two outlive it).
    for (const std::shared_ptr<FlxBasic>& m :
         {std::shared_ptr<FlxBasic>(FlxTween::globalManager), std::shared_ptr<FlxBasic>(FlxTimer::globalManager)}) {
        if (listed(m)) continue;
        m->exists = true;
        m->active = true;
        FlxG::plugins.add(m);
    }
    // Callbacks of tweens and timers usually hold the screen that started them; none may run
    // once that screen is gone.
    static uint64_t listener = 0;
    if (listener != 0) FlxG::signals.preStateSwitch.remove(listener);
    listener = FlxG::signals.preStateSwitch.add([] {
        FlxTween::globalManager->clear();
        FlxTimer::globalManager->clear();
    });
}

FlxTweenManager::~FlxTweenManager() {
    for (auto& t : tweens_) {
        if (t) t->inManager_ = false;
    }
}

void FlxTweenManager::add(const std::shared_ptr<FlxTween>& tween) {
    if (!tween || tween->inManager_) return;
    tween->inManager_ = true;
    tweens_.push_back(tween);
}

void FlxTweenManager::remove(const std::shared_ptr<FlxTween>& tween) {
    auto it = std::find(tweens_.begin(), tweens_.end(), tween);
    if (it == tweens_.end()) return;
    (*it)->inManager_ = false;
    if (walking_ > 0) {
        it->reset();
        holes_ = true;
    } else {
        tweens_.erase(it);
    }
}

void FlxTweenManager::compact() {
    if (!holes_ || walking_ > 0) return;
    tweens_.erase(std::remove(tweens_.begin(), tweens_.end(), nullptr), tweens_.end());
    holes_ = false;
}

void FlxTweenManager::update(double elapsed) {
    ended_.clear();
    // Tweens started by a callback during this walk wait for the next frame.
    const size_t count = tweens_.size();
    {
        Walk walk(*this);
        for (size_t i = 0; i < count; ++i) {
            std::shared_ptr<FlxTween> t = tweens_[i];
            if (!t || !t->active) continue;
            t->update(elapsed);
            if (t->finished && t->inManager_) ended_.push_back({t, t->run_});
        }
    }
    for (size_t i = 0; i < ended_.size(); ++i) {
        std::shared_ptr<FlxTween> t = ended_[i].tween;
        // Cancelled or restarted by an earlier completion of this frame.
        if (t->run_ != ended_[i].run) continue;
        t->finishRun();
    }
    ended_.clear();
}

void FlxTweenManager::destroy() {
    clear();
    FlxBasic::destroy();
}

void FlxTweenManager::clear() {
    Walk walk(*this);
    for (size_t i = 0; i < tweens_.size(); ++i) {
        if (std::shared_ptr<FlxTween> t = tweens_[i]) t->cancel();
    }
}

void FlxTweenManager::cancelTweensOf(const void* object, const std::vector<std::string>& fields) {
    if (!object) return;
    Walk walk(*this);
    for (size_t i = 0; i < tweens_.size(); ++i) {
        std::shared_ptr<FlxTween> t = tweens_[i];
        if (t && t->isTweenOf(object, fields)) t->cancel();
    }
}

void FlxTweenManager::completeAll() {
    // A snapshot: completions may start or cancel tweens.
    std::vector<std::shared_ptr<FlxTween>> all;
    for (auto& t : tweens_) {
        if (t && !t->looping()) all.push_back(t);
    }
    for (auto& t : all) {
        if (!t->inManager_ || t->looping()) continue;
        const unsigned run = t->run_;
        t->setPercent(1);
        t->update(0);
        if (t->run_ == run && t->inManager_ && t->finished) t->finishRun();
    }
}
