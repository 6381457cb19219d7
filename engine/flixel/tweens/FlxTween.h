#pragma once

#include "core/Dynamic.h"
#include "core/FlxColor.h"
#include "core/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class FlxObject;
class FlxSprite;
class FlxTween;
class FlxTweenManager;

// How a tween behaves at its end. BACKWARD may be or-ed with the others (it then runs from the
// end values to the start values); a type that is none of the first four runs once.
struct FlxTweenType {
    enum : int { PERSIST = 1, LOOPING = 2, PINGPONG = 4, ONESHOT = 8, BACKWARD = 16 };
};

using TweenCallback = std::function<void(FlxTween&)>;
// A std::function so that script functions can ease too; FlxEase's curves convert to it.
using TweenEase = std::function<double(double)>;

struct TweenOptions {
    int type = FlxTweenType::ONESHOT;
    TweenEase ease;
    // Seconds before the first run; loopDelay: seconds before each later run of a loop.
    double startDelay = 0;
    double loopDelay = 0;
    // Once, when the first run begins (after startDelay).
    TweenCallback onStart;
    // Every frame in which the tween moved its values.
    TweenCallback onUpdate;
    // At the end of every run (a looping tween completes once per run).
    TweenCallback onComplete;
};

// One value moved by a tween, reached through a getter and a setter so that engine code can
// tween any member (or property with side effects) without going through reflection.
struct TweenField {
    std::string name;
    std::function<double()> get;
    std::function<void(double)> set;
    double to = 0;

    // A plain variable the caller keeps alive for the tween's life.
    static TweenField of(double& variable, double to, std::string name = {});
    static TweenField of(float& variable, double to, std::string name = {});
    // The `alpha` of an object the tween may outlive: once it is gone the tween reads 0 and
    // writes nothing.
    template <class T> static TweenField alphaOf(const std::shared_ptr<T>& object, double to) {
        std::weak_ptr<T> weak = object;
        return TweenField{"alpha",
                          [weak] {
                              auto o = weak.lock();
                              return o ? double(o->alpha) : 0.0;
                          },
                          [weak](double v) {
                              if (auto o = weak.lock()) o->alpha = v;
                          },
                          to};
    }
};

// A value moving over time, updated by its manager once per frame. Held by shared_ptr: the
// manager holds a running tween, so nobody else has to.
class FlxTween : public Object {
public:
    // The manager that the engine updates every frame after the state.
    static std::shared_ptr<FlxTweenManager> globalManager;

    // Fields of `object` reached by name (property writes run setters): `values` is an
    // anonymous object {field: target, …}. Start values are read at the first update after
    // the start delay. A field that cannot be read or written as a number is left out, with a
    // trace line.
    static std::shared_ptr<FlxTween> tween(const Dynamic& object, const Dynamic& values, double duration = 1,
                                           TweenOptions options = {});
    // Fields given as getter and setter; `object` identifies them for cancelTweensOf and may
    // be null.
    static std::shared_ptr<FlxTween> tween(const void* object, std::vector<TweenField> fields, double duration = 1,
                                           TweenOptions options = {});
    // A number from `from` to `to`, handed to `setter` on every update.
    static std::shared_ptr<FlxTween> num(double from, double to, double duration, TweenOptions options,
                                         std::function<void(double)> setter);
    // An ARGB colour, each channel linear in the eased progress. The object's `color` gets the
    // colour and its `alpha` the alpha channel / 255 (by name); with a null object the tween
    // runs and completes without touching anything.
    static std::shared_ptr<FlxTween> color(const Dynamic& object, double duration, FlxColor fromColor, FlxColor toColor,
                                           TweenOptions options = {});
    // The same on a sprite, without reflection: its `color` and `alpha` are set directly.
    template <class S>
    requires(!std::is_invocable_v<S&, FlxColor>) static std::shared_ptr<FlxTween> color(
        const std::shared_ptr<S>& sprite, double duration, FlxColor fromColor, FlxColor toColor,
        TweenOptions options = {}) {
        return colorSprite(std::shared_ptr<FlxSprite>(sprite), duration, fromColor, toColor, std::move(options));
    }
    static std::shared_ptr<FlxTween> colorSprite(std::shared_ptr<FlxSprite> sprite, double duration, FlxColor fromColor,
                                                 FlxColor toColor, TweenOptions options = {});
    // The same with a setter receiving the colour.
    template <class F>
    requires std::is_invocable_v<F&, FlxColor>
    static std::shared_ptr<FlxTween> color(F setter, double duration, FlxColor fromColor, FlxColor toColor,
                                           TweenOptions options = {}) {
        return colorWith(std::function<void(FlxColor)>(std::move(setter)), duration, fromColor, toColor,
                         std::move(options));
    }
    static std::shared_ptr<FlxTween> colorWith(std::function<void(FlxColor)> setter, double duration,
                                               FlxColor fromColor, FlxColor toColor, TweenOptions options = {});
    // The object's angle from fromAngle (set at once) to toAngle.
    static std::shared_ptr<FlxTween> angle(const std::shared_ptr<FlxObject>& object, double fromAngle, double toAngle,
                                           double duration = 1, TweenOptions options = {});

    // Options as scripts give them: a record with type, ease, startDelay, loopDelay, onStart,
    // onUpdate, onComplete (functions receive the tween); absent or null entries keep defaults.
    static TweenOptions optionsFromDynamic(const Dynamic& options);

    explicit FlxTween(TweenOptions options, std::shared_ptr<FlxTweenManager> manager = nullptr);
    ~FlxTween() override;

    // Seconds per run; 0 or less completes at the first update.
    double duration = 0;
    TweenEase ease;
    int type = FlxTweenType::ONESHOT;
    double startDelay = 0;
    double loopDelay = 0;
    TweenCallback onStart;
    TweenCallback onUpdate;
    TweenCallback onComplete;
    // An inactive tween keeps its place but does not advance.
    bool active = false;
    // Set at the end of a run that is not followed by another, and by cancel().
    bool finished = false;
    // Eased progress of the current run, 0 to 1 (1 to 0 when running backward).
    double scale = 0;
    // Runs completed.
    int executions = 0;
    // Running from the end values toward the start values (BACKWARD, or the return leg of a
    // PINGPONG).
    bool backward = false;

    // Linear progress of the current run, 0 to 1; setting it jumps there.
    double percent() const;
    void setPercent(double value);

    // (Re)starts from the beginning, joining the manager; start values are read again.
    std::shared_ptr<FlxTween> start();
    // Stops where it is and leaves the manager, without onComplete.
    void cancel();
    // cancel(), then lets go of the callbacks and of the tweened objects.
    void destroy();

    // Whether this tween moves `object` (and, when names are given, one of those fields).
    virtual bool isTweenOf(const void* object, const std::vector<std::string>& fields = {}) const;

    std::shared_ptr<FlxTweenManager> manager() const { return manager_.lock(); }

protected:
    // Called once per run start after the delay, before the first values are written.
    virtual void beginValues() {}
    // Writes the values for the current scale.
    virtual void applyValues() {}
    virtual void releaseValues() {}

private:
    friend class FlxTweenManager;

    void update(double elapsed);
    // End of a run: the next run of a loop, or the end; then onComplete.
    void finishRun();
    bool looping() const;
    double currentDelay() const { return executions > 0 ? loopDelay : startDelay; }
    void call(const TweenCallback& callback);

    std::weak_ptr<FlxTweenManager> manager_;
    double secondsSinceStart_ = 0;
    bool running_ = false;
    bool started_ = false;
    bool inManager_ = false;
    // Bumped by start() and cancel(), so that a run end counted before either in the same frame
    // does not complete.
    unsigned run_ = 0;
    int callbackDepth_ = 0;
    bool destroyPending_ = false;
    bool released_ = false;
};

// Fields moved from their values at the start toward targets.
class VarTween : public FlxTween {
public:
    VarTween(const void* object, std::vector<TweenField> fields, TweenOptions options,
             std::shared_ptr<FlxTweenManager> manager = nullptr);
    bool isTweenOf(const void* object, const std::vector<std::string>& fields = {}) const override;

protected:
    void beginValues() override;
    void applyValues() override;
    void releaseValues() override;

private:
    struct Moving {
        TweenField field;
        double from = 0;
        bool valid = true;
    };
    const void* object_;
    // Keeps an object reached by name alive while it is tweened.
    Dynamic holder_;
    std::vector<Moving> fields_;

    friend class FlxTween;
};

// A number handed to a setter.
class NumTween : public FlxTween {
public:
    NumTween(double from, double to, std::function<void(double)> setter, TweenOptions options,
             std::shared_ptr<FlxTweenManager> manager = nullptr);
    double value = 0;

protected:
    void applyValues() override;
    void releaseValues() override;

private:
    double from_;
    double to_;
    std::function<void(double)> setter_;
};

// An ARGB colour handed to a setter.
class ColorTween : public FlxTween {
public:
    ColorTween(FlxColor fromColor, FlxColor toColor, std::function<void(FlxColor)> setter, TweenOptions options,
               const void* object = nullptr, std::shared_ptr<FlxTweenManager> manager = nullptr);
    FlxColor color;
    FlxColor startColor;
    FlxColor endColor;
    bool isTweenOf(const void* object, const std::vector<std::string>& fields = {}) const override;

protected:
    void applyValues() override;
    void releaseValues() override;

private:
    std::function<void(FlxColor)> setter_;
    const void* object_;
    Dynamic holder_;

    friend class FlxTween;
};
