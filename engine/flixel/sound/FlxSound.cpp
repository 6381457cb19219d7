/*
 * Wraps one Voice as a game sound and ties it to master volume, fades, window focus and
 * reflection. A sound stays in a shared registry from construction until its destructor; pollAll()
 * walks that registry, and poll() hands a playback end or loop wrap to handleEnd(), which runs
 * onComplete and then restarts, destroys or leaves the sound. Volume reaches the voice through
 * updateTransform() alone, so a change to either the sound's own or the master volume must lead
 * there.
 */
#include "flixel/sound/FlxSound.h"

#include "audio/SoundBuffer.h"
#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/tweens/FlxTween.h"

#include <algorithm>
#include <cmath>

namespace {

// Every FlxSound alive, polled once per frame. `epoch` moves whenever one goes away, so that a
// walk interrupted by a completion callback knows to re-check what it still holds.
struct SoundRegistry {
    std::vector<FlxSound*> live;
    std::vector<FlxSound*> scratch;
    unsigned epoch = 0;
};

// Allocated once and never deleted, so a sound destroyed during static destruction can still
// remove itself.
SoundRegistry& registry() {
    static auto* r = new SoundRegistry();
    return *r;
}

double masterVolume() { return FlxG::sound ? FlxG::sound->effectiveVolume() : 1.0; }

}  // namespace

FlxSound::FlxSound() { track(true); }

FlxSound::~FlxSound() {
    if (fadeTween) fadeTween->cancel();
    track(false);
}

void FlxSound::track(bool on) {
    auto& r = registry();
    if (on == tracked_) return;
    tracked_ = on;
    if (on) {
        r.live.push_back(this);
    } else {
        r.live.erase(std::remove(r.live.begin(), r.live.end(), this), r.live.end());
        ++r.epoch;
    }
}

void FlxSound::reset() {
    voice_.stop();
    voice_.setPitch(1.0f);
    voice_.setPan(0.0f);
    volume_ = 1.0;
    emptyTime_ = 0.0;
    alreadyPaused_ = false;
}

FlxSound& FlxSound::loadEmbedded(const std::string& path, bool looped_, bool autoDestroy_,
                                 std::function<void()> onComplete_) {
    return loadEmbedded(SoundBuffer::fromFile(path), looped_, autoDestroy_, std::move(onComplete_));
}

// reset() puts volume_ back to 1 without touching the gain, so updateTransform() has to follow it,
// and a caller must set the new sound's volume after loading. Setting exists makes a destroyed
// sound playable again.
FlxSound& FlxSound::loadEmbedded(std::shared_ptr<SoundBuffer> buffer, bool looped_, bool autoDestroy_,
                                 std::function<void()> onComplete_) {
    reset();
    voice_.setBuffer(std::move(buffer));
    looped = looped_;
    autoDestroy = autoDestroy_;
    onComplete = std::move(onComplete_);
    voice_.setLooping(looped);
    exists = true;
    alive = true;
    track(true);
    updateTransform();
    return *this;
}

FlxSound& FlxSound::play(bool forceRestart, double startTime) {
    if (!exists) return *this;
    if (forceRestart) voice_.stop();
    else if (voice_.playing()) return *this;
    voice_.setLooping(looped);
    if (voice_.paused()) voice_.resume();
    else voice_.play(startTime);
    if (!voice_.hasData()) emptyTime_ = 0.0;
    return *this;
}

FlxSound& FlxSound::pause() {
    voice_.pause();
    return *this;
}

FlxSound& FlxSound::resume() {
    voice_.setLooping(looped);
    voice_.resume();
    return *this;
}

FlxSound& FlxSound::stop() {
    voice_.stop();
    emptyTime_ = 0.0;
    if (autoDestroy) destroy();
    return *this;
}

FlxSound& FlxSound::fadeIn(double duration, double from, double to, std::function<void(FlxTween&)> onDone) {
    if (!playing()) play();
    if (fadeTween) fadeTween->cancel();
    TweenOptions options;
    options.onComplete = std::move(onDone);
    std::weak_ptr<Object> weak = weak_from_this();
    // Records whether a shared_ptr held the sound when the fade began. If so, an expired weak
    // means the sound is gone and `this` must not be touched; if not, weak is empty from the start
    // and proves nothing, which leaves the destructor's cancel() to end the fade.
    bool owned = !weak.expired();
    fadeTween = FlxTween::num(from, to, duration, std::move(options), [this, weak, owned](double v) {
        if (owned && weak.expired()) return;
        setVolume(v);
    });
    return *this;
}

FlxSound& FlxSound::fadeOut(double duration, double to, std::function<void(FlxTween&)> onDone) {
    if (fadeTween) fadeTween->cancel();
    TweenOptions options;
    options.onComplete = std::move(onDone);
    std::weak_ptr<Object> weak = weak_from_this();
    bool owned = !weak.expired();
    fadeTween = FlxTween::num(volume_, to, duration, std::move(options), [this, weak, owned](double v) {
        if (owned && weak.expired()) return;
        setVolume(v);
    });
    return *this;
}

double FlxSound::time() const { return voice_.hasData() ? voice_.timeMs() : emptyTime_; }

// Without data the position is only remembered: after setTime(500), time() gives 500 until play(),
// stop() or a load zeroes it.
void FlxSound::setTime(double ms) {
    if (!std::isfinite(ms)) return;
    if (voice_.hasData()) voice_.setTimeMs(ms);
    else emptyTime_ = ms;
}

double FlxSound::length() const { return voice_.lengthMs(); }

void FlxSound::setVolume(double value) {
    // std::clamp would let NaN through, and it would then reach the gain.
    if (!std::isfinite(value)) return;
    volume_ = std::clamp(value, 0.0, 1.0);
    updateTransform();
}

void FlxSound::setPitch(double value) { voice_.setPitch(static_cast<float>(value)); }

void FlxSound::setPan(double value) { voice_.setPan(static_cast<float>(value)); }

// A volume of 0.5 under a master of 0.4 gives a gain of 0.2.
void FlxSound::updateTransform() { voice_.setGain(static_cast<float>(volume_ * masterVolume())); }

void FlxSound::update(double elapsed) { FlxBasic::update(elapsed); }

void FlxSound::kill() {
    FlxBasic::kill();
    // Not stop(), which would also destroy an auto-destroying sound.
    voice_.stop();
}

void FlxSound::destroy() {
    if (fadeTween) {
        fadeTween->cancel();
        fadeTween = nullptr;
    }
    voice_.setBuffer(nullptr);
    onComplete = nullptr;
    exists = false;
    active = false;
    FlxBasic::destroy();
}

void FlxSound::onFocusLost() {
    // Must be read before pause(), or a sound that was playing would count as already paused and
    // stay silent when focus returns.
    alreadyPaused_ = voice_.paused();
    pause();
}

void FlxSound::onFocus() {
    if (!alreadyPaused_) resume();
}

void FlxSound::poll(double elapsed) {
    // looped is a public field, so a direct write reaches the voice only here, before the poll
    // that tells an end from a wrap.
    if (voice_.looping() != looped) voice_.setLooping(looped);
    Voice::Event event = voice_.poll(elapsed);
    if (event != Voice::Event::None) handleEnd(event);
}

void FlxSound::handleEnd(Voice::Event event) {
    // The callback may drop the last owner of this sound; keep it alive until we are done.
    std::shared_ptr<Object> keep = weak_from_this().lock();
    auto before = voice_.state();
    double timeBefore = voice_.timeMs();
    if (onComplete) {
        // Runs a copy, since the callback may load or destroy this sound, and either replaces
        // onComplete while it is executing.
        auto callback = onComplete;
        callback();
    }
    if (!exists) return;
    if (event == Voice::Event::Looped) {
        // The voice has already wrapped. A callback that paused, stopped or moved it still gets
        // the restart from the top that a loop promises.
        bool untouched = voice_.state() == before && voice_.timeMs() >= timeBefore;
        // With timeBefore at 12 ms, a callback calling setTime(0) leaves the time below 12, so the
        // voice restarts; clearing looped in the callback prevents that.
        if (looped && !untouched) voice_.play(0.0);
        return;
    }
    if (looped) {
        // Reached when looped was switched on too late for the voice to wrap, for instance by
        // onComplete itself.
        voice_.play(0.0);
    } else if (autoDestroy) {
        destroy();
    }
}

void FlxSound::pollAll(double elapsed) {
    auto& r = registry();
    // Callbacks may create or delete sounds, so the walk uses a copy; new sounds wait for the next
    // frame. The buffer is shared between calls, so a callback must not call pollAll().
    r.scratch.assign(r.live.begin(), r.live.end());
    unsigned epoch = r.epoch;
    for (FlxSound* sound : r.scratch) {
        if (r.epoch != epoch && std::find(r.live.begin(), r.live.end(), sound) == r.live.end()) continue;
        sound->poll(elapsed);
    }
}

void FlxSound::updateAllTransforms() {
    for (FlxSound* sound : registry().live) sound->updateTransform();
}

// Properties with a setter go through the same checks as C++ callers, while looped is written as a
// plain field and picked up by poll().
REFLECT_CLASS(FlxSound, "flixel.system.FlxSound", FlxBasic)
    .property(REFLECTED(FlxSound::time), &FlxSound::setTime)
    .property(REFLECTED(FlxSound::length), nullptr)
    .property(REFLECTED(FlxSound::playing), nullptr)
    .property(REFLECTED(FlxSound::volume), &FlxSound::setVolume)
    .property(REFLECTED(FlxSound::pitch), &FlxSound::setPitch)
    .property(REFLECTED(FlxSound::pan), &FlxSound::setPan)
    .field(REFLECTED(FlxSound::looped))
    .field(REFLECTED(FlxSound::autoDestroy))
    .field(REFLECTED(FlxSound::persist))
    .methodFn("play", -1,
              [](FlxSound& s, std::vector<Dynamic>& args) {
                  s.play(boolOr(args, 0, false), numberOr(args, 1, 0.0));
                  return Dynamic();
              })
    .methodFn("pause", 0,
              [](FlxSound& s, std::vector<Dynamic>&) {
                  s.pause();
                  return Dynamic();
              })
    .methodFn("resume", 0,
              [](FlxSound& s, std::vector<Dynamic>&) {
                  s.resume();
                  return Dynamic();
              })
    .methodFn("stop", 0, [](FlxSound& s, std::vector<Dynamic>&) {
        s.stop();
        return Dynamic();
    });
