#include "flixel/effects/FlxFlicker.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/FlxBasic.h"
#include "flixel/system/FlxG.h"
#include "flixel/util/FlxTimer.h"

#include <cmath>
#include <unordered_map>
#include <utility>

namespace {

// Running flickers by object; an entry holds its object until the flicker ends.
std::unordered_map<const FlxBasic*, std::shared_ptr<FlxFlicker>>& running() {
    static std::unordered_map<const FlxBasic*, std::shared_ptr<FlxFlicker>> map;
    return map;
}

// Hooked anew at every flicker, so that the hook survives whatever a torn-down game object did to
// the signals; flickers are rare enough for that.
void hookStateSwitch() {
    static uint64_t listener = 0;
    if (listener != 0) FlxG::signals.preStateSwitch.remove(listener);
    listener = FlxG::signals.preStateSwitch.add([] { FlxFlicker::clearAll(); });
}

}  // namespace

std::shared_ptr<FlxFlicker> FlxFlicker::flicker(const std::shared_ptr<FlxBasic>& object, double duration,
                                                double interval, bool endVisibility, bool forceRestart,
                                                Callback completionCallback, Callback progressCallback) {
    if (!object) return nullptr;
    hookStateSwitch();
    auto& map = running();
    if (auto it = map.find(object.get()); it != map.end()) {
        if (!forceRestart) return it->second;
        it->second->stop();
    }
    auto f = std::make_shared<FlxFlicker>();
    f->object = object;
    f->duration = duration;
    f->interval = interval;
    f->endVisibility = endVisibility;
    f->completionCallback = std::move(completionCallback);
    f->progressCallback = std::move(progressCallback);
    map[object.get()] = f;
    f->start();
    return f;
}

bool FlxFlicker::isFlickering(const FlxBasic* object) { return running().count(object) != 0; }

void FlxFlicker::stopFlickering(const FlxBasic* object) {
    auto& map = running();
    if (auto it = map.find(object); it != map.end()) it->second->stop();
}

void FlxFlicker::clearAll() {
    // Moved out first: cancelling may run code that looks at the map.
    auto all = std::move(running());
    running().clear();
    for (auto& [key, f] : all) {
        if (f->timer) f->timer->cancel();
    }
}

void FlxFlicker::start() {
    // A bad interval from content would divide by zero or never tick; it toggles every frame
    // instead (a timer of period 0 counts once per frame).
    const double period = std::isfinite(interval) && interval > 0 ? interval : 0;
    int loops = 0;
    if (duration > 0) {
        // The small allowance keeps 1 s / 0.1 s at ten toggles despite rounding.
        loops = period > 0 ? std::max(1, static_cast<int>(std::floor(duration / period + 1e-9))) : 1;
    }
    std::weak_ptr<FlxFlicker> weak = std::static_pointer_cast<FlxFlicker>(shared_from_this());
    timer = FlxTimer::create();
    timer->start(
        period,
        [weak](FlxTimer& t) {
            if (auto self = weak.lock()) self->onTick(t);
        },
        loops);
}

void FlxFlicker::onTick(FlxTimer& t) {
    if (!object) return;
    object->visible = !object->visible;
    if (progressCallback) {
        Callback callback = progressCallback;
        callback(*this);
    }
    if (t.loops > 0 && t.loopsLeft() <= 0 && object) {
        auto keep = std::static_pointer_cast<FlxFlicker>(shared_from_this());
        object->visible = endVisibility;
        // Released first, so that the callback sees the object as no longer flickering and may
        // start a new flicker on it.
        release();
        if (completionCallback) {
            Callback callback = completionCallback;
            callback(*this);
        }
    }
}

void FlxFlicker::stop() {
    // The map may hold the last reference.
    auto keep = shared_from_this();
    if (timer) timer->cancel();
    if (object) object->visible = true;
    release();
}

void FlxFlicker::release() {
    if (!object) return;
    auto& map = running();
    if (auto it = map.find(object.get()); it != map.end() && it->second.get() == this) map.erase(it);
}

namespace {

// A script's function called with the flicker.
FlxFlicker::Callback flickerCallback(const Dynamic& fn) {
    if (!fn.isFunction()) return nullptr;
    return [fn](FlxFlicker& f) { fn.call({dynamicRef<FlxFlicker>(f.shared_from_this(), &f)}); };
}

}  // namespace

REFLECT_CLASS(FlxFlicker, "flixel.effects.FlxFlicker")
    .field(REFLECTED(FlxFlicker::object))
    .field(REFLECTED(FlxFlicker::endVisibility))
    .field(REFLECTED(FlxFlicker::duration))
    .field(REFLECTED(FlxFlicker::interval))
    .field(REFLECTED(FlxFlicker::timer))
    .method(REFLECTED(FlxFlicker::stop))
    .staticMethodFn("flicker", -1,
                    [](std::vector<Dynamic>& a) {
                        return dynamicOf(FlxFlicker::flicker(dynamicShared<FlxBasic>(argAt(a, 0)), numberOr(a, 1, 1),
                                                             numberOr(a, 2, 0.04), boolOr(a, 3, true),
                                                             boolOr(a, 4, true), flickerCallback(argAt(a, 5)),
                                                             flickerCallback(argAt(a, 6))));
                    })
    .staticMethodFn("isFlickering", 1,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(FlxFlicker::isFlickering(dynamicPtr<FlxBasic>(argAt(a, 0))));
                    })
    .staticMethodFn("stopFlickering", 1, [](std::vector<Dynamic>& a) {
        FlxFlicker::stopFlickering(dynamicPtr<FlxBasic>(argAt(a, 0)));
        return Dynamic();
    });
