/*
 * Runs tweens: time is turned into an eased scale, and the subclass turns that scale into field
 * values, a number or a colour. The static makers build a tween, set its duration and call start,
 * which resets the state and joins a manager. update then waits out the delay, calls beginValues
 * once, and on each step computes scale and calls applyValues between the onStart and onUpdate
 * callbacks. A completed run is only flagged there; finishRun does the looping or removal and
 * calls onComplete. Callbacks may cancel, restart or destroy their own tween, so the order of
 * steps and the copies of callbacks matter.
 */
#include "flixel/tweens/FlxTween.h"

#include "core/DynamicArgs.h"
#include "flixel/FlxObject.h"
#include "flixel/FlxSprite.h"
#include "flixel/tweens/FlxTweenManager.h"

#include "core/ClassBuilder.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "flixel/tweens/FlxEase.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Tweens made without a manager join this one. They refer to it weakly, so they do not keep a
// manager alive.
std::shared_ptr<FlxTweenManager> FlxTween::globalManager = std::make_shared<FlxTweenManager>();

namespace {

// Property access by name (writes run setters). A name the object does not have is an error
// here rather than null, so that a misspelt field is reported once instead of tweening nothing.
Dynamic readField(const Dynamic& object, const std::string& name) {
    if (!Reflect::hasField(object, name)) throw DynamicError("no field " + name);
    return Reflect::getProperty(object, name);
}

void writeField(const Dynamic& object, const std::string& name, const Dynamic& value) {
    Reflect::setProperty(object, name, value);
}

// Both functions capture the object and look the name up again on each use, so setters run and a
// field that has vanished is noticed.
TweenField namedField(const Dynamic& object, const std::string& name, double to) {
    TweenField f;
    f.name = name;
    f.to = to;
    f.get = [object, name] {
        const Dynamic v = readField(object, name);
        // Checked when the start value is read, so a wrong kind of field is dropped before
        // anything is written to it.
        if (!v.isNumber()) throw DynamicError("field " + name + " is not a number");
        return v.toFloat();
    };
    f.set = [object, name](double v) { writeField(object, name, Dynamic(v)); };
    return f;
}

}  // namespace

// ---- FlxTween -------------------------------------------------------------------------------

TweenField TweenField::of(double& variable, double to, std::string name) {
    // Just the address is kept. The variable has to outlive the tween's use of it, as nothing here
    // owns it.
    double* p = &variable;
    return {std::move(name), [p] { return *p; }, [p](double v) { *p = v; }, to};
}

TweenField TweenField::of(float& variable, double to, std::string name) {
    float* p = &variable;
    return {std::move(name), [p] { return static_cast<double>(*p); }, [p](double v) { *p = static_cast<float>(v); },
            to};
}

FlxTween::FlxTween(TweenOptions options, std::shared_ptr<FlxTweenManager> manager)
    : ease(std::move(options.ease)), type(options.type), startDelay(options.startDelay), loopDelay(options.loopDelay),
      onStart(std::move(options.onStart)), onUpdate(std::move(options.onUpdate)),
      onComplete(std::move(options.onComplete)), manager_(manager ? manager : globalManager) {}

FlxTween::~FlxTween() = default;

// A target that is not a number is logged and skipped while the other fields still tween. With
// null values there are no fields, and the tween merely runs its time and callbacks. Start values
// are not read here but in beginValues.
std::shared_ptr<FlxTween> FlxTween::tween(const Dynamic& object, const Dynamic& values, double duration,
                                          TweenOptions options) {
    std::vector<TweenField> fields;
    if (values.isObject()) {
        for (const auto& [name, target] : values.asObject().entries()) {
            if (!target.isNumber()) {
                trace("FlxTween: the target of \"" + name + "\" is not a number");
                continue;
            }
            fields.push_back(namedField(object, name, target.toFloat()));
        }
    } else if (!values.isNull()) {
        trace("FlxTween: the values to tween are not an object");
    }
    auto t = std::make_shared<VarTween>(object.identity(), std::move(fields), std::move(options));
    // Keeps the value itself beside the bare identity pointer, which is only compared;
    // releaseValues clears both.
    t->holder_ = object;
    t->duration = duration;
    return t->start();
}

// The object pointer serves as an identity for isTweenOf and is never dereferenced; the reads and
// writes go through the fields.
std::shared_ptr<FlxTween> FlxTween::tween(const void* object, std::vector<TweenField> fields, double duration,
                                          TweenOptions options) {
    auto t = std::make_shared<VarTween>(object, std::move(fields), std::move(options));
    t->duration = duration;
    return t->start();
}

std::shared_ptr<FlxTween> FlxTween::num(double from, double to, double duration, TweenOptions options,
                                        std::function<void(double)> setter) {
    auto t = std::make_shared<NumTween>(from, to, std::move(setter), std::move(options));
    t->duration = duration;
    return t->start();
}

std::shared_ptr<FlxTween> FlxTween::color(const Dynamic& object, double duration, FlxColor fromColor, FlxColor toColor,
                                          TweenOptions options) {
    std::function<void(FlxColor)> setter;
    // Without an object the setter stays empty, and the tween still updates its own colour.
    if (!object.isNull()) {
        setter = [object](FlxColor c) {
            try {
                // Through the properties, so the sprite's own colour and alpha rules apply.
                writeField(object, "color", Dynamic(static_cast<int>(c.value)));
                // The colour's alpha byte becomes the 0..1 property: 128 gives about 0.502. If the
                // write of color throws, this one is skipped for that step.
                writeField(object, "alpha", Dynamic(c.alpha() / 255.0));
            } catch (const DynamicError& e) {
                trace(std::string("FlxTween.color: ") + e.what());
            }
        };
    }
    auto t = std::make_shared<ColorTween>(fromColor, toColor, std::move(setter), std::move(options), object.identity());
    t->holder_ = object;
    t->duration = duration;
    return t->start();
}

std::shared_ptr<FlxTween> FlxTween::colorSprite(std::shared_ptr<FlxSprite> sprite, double duration, FlxColor fromColor,
                                                FlxColor toColor, TweenOptions options) {
    std::function<void(FlxColor)> setter;
    const void* identity = sprite.get();
    if (sprite) {
        // The captured shared pointer keeps the sprite alive until releaseValues drops the setter.
        setter = [sprite](FlxColor c) {
            sprite->color = c;
            sprite->alpha = c.alphaFloat();
        };
    }
    auto t = std::make_shared<ColorTween>(fromColor, toColor, std::move(setter), std::move(options), identity);
    t->duration = duration;
    return t->start();
}

std::shared_ptr<FlxTween> FlxTween::colorWith(std::function<void(FlxColor)> setter, double duration, FlxColor fromColor,
                                              FlxColor toColor, TweenOptions options) {
    auto t = std::make_shared<ColorTween>(fromColor, toColor, std::move(setter), std::move(options));
    t->duration = duration;
    return t->start();
}

std::shared_ptr<FlxTween> FlxTween::angle(const std::shared_ptr<FlxObject>& object, double fromAngle, double toAngle,
                                          double duration, TweenOptions options) {
    std::vector<TweenField> fields;
    if (object) {
        // Set at once, even when a start delay follows. The start value is still read after the
        // delay, so a change of angle in between becomes the new starting point.
        object->angle = fromAngle;
        fields.push_back(
            {"angle", [object] { return object->angle; }, [object](double v) { object->angle = v; }, toAngle});
    }
    auto t = std::make_shared<VarTween>(object.get(), std::move(fields), std::move(options));
    t->duration = duration;
    return t->start();
}

// The share of time passed, before easing and without regard to backward. With a duration of 2 and
// a delay of 0.5, 1.5 seconds since the start give 0.5. During the delay the raw value is negative
// and is clamped to 0.
double FlxTween::percent() const {
    // There is nothing to divide by, so a tween without duration is at 0 before it runs and at 1
    // afterwards.
    if (duration <= 0) return running_ ? 1 : 0;
    return std::clamp((secondsSinceStart_ - currentDelay()) / duration, 0.0, 1.0);
}

void FlxTween::setPercent(double value) {
    // The inverse of percent: 0.25 with a duration of 2 and a delay of 0.5 sets the time to 1.0.
    // The delay is counted as passed, and the values follow on the next update.
    secondsSinceStart_ = std::max(duration, 0.0) * std::clamp(value, 0.0, 1.0) + currentDelay();
}

// Puts all run state back, so a completed or cancelled tween can be started again, and start
// values are read afresh.
std::shared_ptr<FlxTween> FlxTween::start() {
    secondsSinceStart_ = 0;
    executions = 0;
    running_ = false;
    started_ = false;
    finished = false;
    active = true;
    scale = 0;
    // Taken from the type again, which undoes the direction changes of an earlier ping-pong run.
    backward = (type & FlxTweenType::BACKWARD) != 0;
    released_ = false;
    // Raised here and in cancel, so a number noted earlier tells whether the run has been replaced
    // or stopped since.
    ++run_;
    // Needs the tween to be owned by a shared pointer, which is why the makers use make_shared.
    auto self = std::static_pointer_cast<FlxTween>(shared_from_this());
    // A restart while still in the manager must not add the tween a second time.
    if (!inManager_) {
        if (auto m = manager_.lock()) {
            if (m == globalManager) FlxTweenManager::installGlobalManagers();
            m->add(self);
        }
    }
    return self;
}

// Stops where it is: no value is written and no callback is called. The callbacks and fields are
// kept, so start can run it again.
void FlxTween::cancel() {
    finished = true;
    active = false;
    ++run_;
    if (inManager_) {
        if (auto m = manager_.lock()) m->remove(std::static_pointer_cast<FlxTween>(shared_from_this()));
        inManager_ = false;
    }
}

// Goes further than cancel by dropping the callbacks, the ease and the fields, and with them
// whatever those captured.
void FlxTween::destroy() {
    cancel();
    // A tween destroyed from inside one of its callbacks lets go once that callback returns.
    if (callbackDepth_ > 0) {
        destroyPending_ = true;
        return;
    }
    // Tells update not to put back the onUpdate callback it has moved out.
    released_ = true;
    onStart = nullptr;
    onUpdate = nullptr;
    onComplete = nullptr;
    ease = nullptr;
    releaseValues();
}

bool FlxTween::isTweenOf(const void*, const std::vector<std::string>&) const { return false; }

bool FlxTween::looping() const {
    // BACKWARD is a flag on top of the base type; without masking it, a backward loop would not be
    // recognised as one.
    const int base = type & ~FlxTweenType::BACKWARD;
    return base == FlxTweenType::LOOPING || base == FlxTweenType::PINGPONG;
}

// Callers pass a local copy rather than the member, because a destroy carried out in here clears
// the members.
void FlxTween::call(const TweenCallback& callback) {
    if (!callback) return;
    // A script callback may throw through here to the frame loop's handler; the depth must
    // still come down.
    struct Depth {
        FlxTween& t;
        explicit Depth(FlxTween& tween) : t(tween) { ++t.callbackDepth_; }
        ~Depth() { --t.callbackDepth_; }
    };
    {
        Depth depth(*this);
        callback(*this);
    }
    // Tested once the depth has come down. With nested callbacks just the outermost one carries
    // out the delayed destroy.
    if (callbackDepth_ == 0 && destroyPending_) {
        destroyPending_ = false;
        destroy();
    }
}

void FlxTween::update(double elapsed) {
    secondsSinceStart_ += elapsed;
    const double delay = currentDelay();
    // During the delay nothing is read, written or called.
    if (secondsSinceStart_ < delay) return;
    if (!running_) {
        running_ = true;
        // Once per start, not per loop, since finishRun leaves running_ set. Later loops thus
        // reuse the first start values instead of reading the end of the previous run.
        beginValues();
    }
    // A duration of 0 or less completes in the first step after the delay, and the division is
    // avoided.
    double t = duration > 0 ? (secondsSinceStart_ - delay) / duration : 1;
    const bool done = t >= 1;
    if (done) {
        // Exactly 1 whatever the ease would return, because applyValues compares with 1 to write
        // the exact target.
        scale = 1;
    } else {
        scale = ease ? ease(t) : t;
    }
    // Mirrors the eased value: quadIn at half time gives 0.25, which becomes 0.75. A completed
    // backward run therefore ends at exactly 0, the start value.
    if (backward) scale = 1 - scale;
    if (!started_) {
        // Set before the callback and left set by finishRun, so onStart is called once per start
        // and not again for each loop.
        started_ = true;
        // A copy: the callback may replace itself.
        if (onStart) {
            TweenCallback callback = onStart;
            call(callback);
        }
        // onStart may have cancelled the tween; then no value may be written any more.
        if (!inManager_) return;
    }
    applyValues();
    if (onUpdate) {
        // Moved out rather than copied (this runs every frame): the callback may then replace
        // or drop itself safely.
        TweenCallback callback = std::move(onUpdate);
        onUpdate = nullptr;
        call(callback);
        // Put back unless the callback installed another one or the tween was destroyed meanwhile.
        if (!onUpdate && !released_) onUpdate = std::move(callback);
    }
    // A tween that onUpdate cancelled has left the manager and does not count as completed here.
    if (done && inManager_) finished = true;
}

// Ends one run. A looping tween is set up for its next run and stays in the manager; other types
// leave it. onComplete comes last in both cases, when the state is settled, so the callback can
// call start and have the tween join the manager again.
void FlxTween::finishRun() {
    // Read before executions and the time change, so it belongs to the run that just ended.
    const double delay = currentDelay();
    ++executions;
    if (looping()) {
        // The time past the end of this run carries into the next one, so loops keep their pace.
        const double overshoot = secondsSinceStart_ - delay - std::max(duration, 0.0);
        const double period = loopDelay + std::max(duration, 0.0);
        // With a duration of 1 and a loop delay of 0.5, an overshoot of 0.1 starts the next run
        // 0.1 seconds in. One of 3.1 gives 0.1 as well, because whole periods are dropped. A
        // period of 0 is kept out of fmod, which would return NaN.
        secondsSinceStart_ = period > 0 ? std::fmod(std::max(overshoot, 0.0), period) : 0;
        // Ping-pong changes direction with each completed run, so each run starts where the last
        // one ended.
        if ((type & ~FlxTweenType::BACKWARD) == FlxTweenType::PINGPONG) backward = !backward;
        finished = false;
    } else {
        active = false;
        if (inManager_) {
            if (auto m = manager_.lock()) m->remove(std::static_pointer_cast<FlxTween>(shared_from_this()));
            inManager_ = false;
        }
    }
    if (onComplete) {
        // A copy, as the callback may replace onComplete or start the tween anew with another one.
        TweenCallback callback = onComplete;
        call(callback);
    }
}

// ---- VarTween -------------------------------------------------------------------------------

VarTween::VarTween(const void* object, std::vector<TweenField> fields, TweenOptions options,
                   std::shared_ptr<FlxTweenManager> manager)
    : FlxTween(std::move(options), std::move(manager)), object_(object) {
    fields_.reserve(fields.size());
    // The start value of 0 is a placeholder until beginValues reads the real one.
    for (auto& f : fields) fields_.push_back({std::move(f), 0, true});
}

// An empty list of names matches any field of the object; otherwise one common name is enough. A
// null object never matches, so a tween whose values were released is not found either.
bool VarTween::isTweenOf(const void* object, const std::vector<std::string>& names) const {
    if (!object || object != object_) return false;
    if (names.empty()) return true;
    for (const auto& m : fields_) {
        if (std::find(names.begin(), names.end(), m.field.name) != names.end()) return true;
    }
    return false;
}

void VarTween::beginValues() {
    for (auto& m : fields_) {
        // A field lacking either function is left out without a log line.
        m.valid = static_cast<bool>(m.field.get) && static_cast<bool>(m.field.set);
        if (!m.valid) continue;
        try {
            m.from = m.field.get();
        } catch (const DynamicError& e) {
            trace("FlxTween: cannot tween \"" + m.field.name + "\": " + e.what());
            // Just this field is dropped; the others keep tweening.
            m.valid = false;
        }
    }
}

void VarTween::applyValues() {
    for (auto& m : fields_) {
        if (!m.valid) continue;
        try {
            // The ends exactly, not as a sum that may miss them by a rounding step.
            m.field.set(scale == 1 ? m.field.to : scale == 0 ? m.from : m.from + (m.field.to - m.from) * scale);
        } catch (const DynamicError& e) {
            trace("FlxTween: cannot tween \"" + m.field.name + "\": " + e.what());
            // Not tried again in this run, so a failing setter is logged once and not on every
            // frame.
            m.valid = false;
        }
    }
}

// Clearing the fields destroys their functions and so releases the objects those captured.
void VarTween::releaseValues() {
    fields_.clear();
    holder_ = Dynamic();
    object_ = nullptr;
}

// ---- NumTween -------------------------------------------------------------------------------

NumTween::NumTween(double from, double to, std::function<void(double)> setter, TweenOptions options,
                   std::shared_ptr<FlxTweenManager> manager)
    : FlxTween(std::move(options), std::move(manager)), value(from), from_(from), to_(to), setter_(std::move(setter)) {}

void NumTween::applyValues() {
    // The ends are written exactly. From 10 to 20 a scale of 0.25 gives 12.5, and an overshooting
    // ease with 1.1 gives 21, since the scale is not clamped.
    value = scale == 1 ? to_ : scale == 0 ? from_ : from_ + (to_ - from_) * scale;
    // The setter is optional; without one the result can still be read from value.
    if (setter_) setter_(value);
}

void NumTween::releaseValues() { setter_ = nullptr; }

// ---- ColorTween -----------------------------------------------------------------------------

ColorTween::ColorTween(FlxColor fromColor, FlxColor toColor, std::function<void(FlxColor)> setter, TweenOptions options,
                       const void* object, std::shared_ptr<FlxTweenManager> manager)
    : FlxTween(std::move(options), std::move(manager)), color(fromColor), startColor(fromColor), endColor(toColor),
      setter_(std::move(setter)), object_(object) {}

bool ColorTween::isTweenOf(const void* object, const std::vector<std::string>& names) const {
    if (!object || object != object_) return false;
    if (names.empty()) return true;
    for (const auto& n : names) {
        // Either name matches, because the colour tweens made for an object write both properties
        // in one step.
        if (n == "color" || n == "alpha") return true;
    }
    return false;
}

void ColorTween::applyValues() {
    color = FlxColor::interpolate(startColor, endColor, scale);
    if (setter_) setter_(color);
}

void ColorTween::releaseValues() {
    setter_ = nullptr;
    holder_ = Dynamic();
    object_ = nullptr;
}

// ---- Reflection -----------------------------------------------------------------------------

namespace {

// Anything that is not a function gives an empty callback, which call skips. The script function
// gets the tween itself as its one argument.
TweenCallback callbackFrom(const Dynamic& fn) {
    if (!fn.isFunction()) return nullptr;
    return [fn](FlxTween& t) { fn.call({dynamicOf(std::static_pointer_cast<FlxTween>(t.shared_from_this()))}); };
}

// Named variables because staticField takes an address, which must stay valid as long as the class
// is registered.
const int TYPE_PERSIST = FlxTweenType::PERSIST;
const int TYPE_LOOPING = FlxTweenType::LOOPING;
const int TYPE_PINGPONG = FlxTweenType::PINGPONG;
const int TYPE_ONESHOT = FlxTweenType::ONESHOT;
const int TYPE_BACKWARD = FlxTweenType::BACKWARD;

}  // namespace

// An entry that is missing or of the wrong kind keeps the default of TweenOptions, and a value
// that is neither an object nor an instance gives plain defaults.
TweenOptions FlxTween::optionsFromDynamic(const Dynamic& options) {
    TweenOptions o;
    if (!options.isObject() && !options.isInstance()) return o;
    auto entry = [&](const char* name) { return Reflect::field(options, name); };
    if (const Dynamic type = entry("type"); type.isNumber()) o.type = type.toInt();
    if (const Dynamic ease = entry("ease"); ease.isFunction()) {
        // A built-in curve is called directly. Other functions go through a script call on each
        // step, and their result is read as a number.
        if (EaseFunction fn = FlxEase::fromValue(ease)) {
            o.ease = fn;
        } else {
            o.ease = [ease](double t) { return ease.call({Dynamic(t)}).toFloat(); };
        }
    }
    if (const Dynamic d = entry("startDelay"); d.isNumber()) o.startDelay = d.toFloat();
    if (const Dynamic d = entry("loopDelay"); d.isNumber()) o.loopDelay = d.toFloat();
    o.onStart = callbackFrom(entry("onStart"));
    o.onUpdate = callbackFrom(entry("onUpdate"));
    o.onComplete = callbackFrom(entry("onComplete"));
    return o;
}

REFLECT_CLASS(FlxTweenType, "flixel.tweens.FlxTweenType")
    .staticField("PERSIST", &TYPE_PERSIST)
    .staticField("LOOPING", &TYPE_LOOPING)
    .staticField("PINGPONG", &TYPE_PINGPONG)
    .staticField("ONESHOT", &TYPE_ONESHOT)
    .staticField("BACKWARD", &TYPE_BACKWARD);

REFLECT_CLASS(FlxTween, "flixel.tweens.FlxTween")
    .field(REFLECTED(FlxTween::active))
    .field(REFLECTED(FlxTween::duration))
    .field(REFLECTED(FlxTween::type))
    .field(REFLECTED(FlxTween::startDelay))
    .field(REFLECTED(FlxTween::loopDelay))
    .field(REFLECTED(FlxTween::finished))
    .field(REFLECTED(FlxTween::scale))
    .field(REFLECTED(FlxTween::executions))
    .field(REFLECTED(FlxTween::backward))
    .property(REFLECTED(FlxTween::percent), &FlxTween::setPercent)
    .methodFn("start", 0, [](FlxTween& t, std::vector<Dynamic>&) { return dynamicOf(t.start()); })
    .methodFn("cancel", 0,
              [](FlxTween& t, std::vector<Dynamic>&) {
                  t.cancel();
                  return Dynamic();
              })
    .methodFn("destroy", 0,
              [](FlxTween& t, std::vector<Dynamic>&) {
                  t.destroy();
                  return Dynamic();
              })
    // tween(object, values, duration = 1, options)
    .staticMethodFn("tween", -1,
                    [](std::vector<Dynamic>& a) {
                        return dynamicOf(FlxTween::tween(argAt(a, 0), argAt(a, 1), numberOr(a, 2, 1),
                                                         FlxTween::optionsFromDynamic(argAt(a, 3))));
                    })
    // num(from, to, duration = 1, options, tweenFunction)
    .staticMethodFn("num", -1,
                    [](std::vector<Dynamic>& a) {
                        std::function<void(double)> setter;
                        // Without a function the tween runs all the same, and its value has no
                        // receiver.
                        if (const Dynamic fn = argAt(a, 4); fn.isFunction()) {
                            setter = [fn](double v) { fn.call({Dynamic(v)}); };
                        }
                        return dynamicOf(FlxTween::num(numberOr(a, 0, 0), numberOr(a, 1, 1), numberOr(a, 2, 1),
                                                       FlxTween::optionsFromDynamic(argAt(a, 3)), std::move(setter)));
                    })
    // color(sprite, duration = 1, fromColor, toColor, options)
    .staticMethodFn("color", -1,
                    [](std::vector<Dynamic>& a) {
                        return dynamicOf(FlxTween::color(
                            argAt(a, 0), numberOr(a, 1, 1), colorOr(a, 2, FlxColor::TRANSPARENT),
                            colorOr(a, 3, FlxColor::TRANSPARENT), FlxTween::optionsFromDynamic(argAt(a, 4))));
                    })
    // angle(sprite, fromAngle, toAngle, duration = 1, options)
    .staticMethodFn("angle", -1,
                    [](std::vector<Dynamic>& a) {
                        return dynamicOf(FlxTween::angle(dynamicShared<FlxObject>(argAt(a, 0)), numberOr(a, 1, 0),
                                                         numberOr(a, 2, 0), numberOr(a, 3, 1),
                                                         FlxTween::optionsFromDynamic(argAt(a, 4))));
                    })
    // cancelTweensOf(object, fieldPaths)
    .staticMethodFn("cancelTweensOf", -1, [](std::vector<Dynamic>& a) {
        std::vector<std::string> fields;
        // Without an array the list stays empty, which isTweenOf takes as any field of the object.
        if (const Dynamic list = argAt(a, 1); list.isArray()) {
            for (const auto& f : list.asArray()) fields.push_back(f.toString());
        }
        // Reaches the tweens of the global manager; those given another manager are not touched.
        FlxTween::globalManager->cancelTweensOf(argAt(a, 0).identity(), fields);
        return Dynamic();
    });
