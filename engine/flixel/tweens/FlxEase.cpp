/*
 * Holds the easing curves as plain functions without state and makes them available by name and as
 * script values. The EASES table pairs each curve with its name and is the single source for
 * byName, the script values and the reflected class. easeValues builds one function value per
 * table row in the same order, so an index means the same curve in both. fromValue uses that to
 * turn a script value back into the plain function pointer.
 */
#include "flixel/tweens/FlxEase.h"

#include "core/ClassBuilder.h"
#include "core/Dynamic.h"
#include "core/DynamicArgs.h"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double PI = std::numbers::pi;
constexpr double HALF_PI = PI / 2;

// Bounce: four parabolic arcs meeting at these fractions of the unit interval.
constexpr double B1 = 1 / 2.75;
// B1, B2 and B4 are where the arcs meet, about 0.364, 0.727 and 0.909. B3, B5 and B6 are the
// middles of the second, third and fourth arc.
constexpr double B2 = 2 / 2.75;
constexpr double B3 = 1.5 / 2.75;
constexpr double B4 = 2.5 / 2.75;
constexpr double B5 = 2.25 / 2.75;
constexpr double B6 = 2.625 / 2.75;
// This is 2.75 squared, so the first arc reaches exactly 1 at t = 1 / 2.75. Changing one without
// the other makes the arcs miss each other.
constexpr double BOUNCE_K = 7.5625;

// Back: overshoot of about 10 %; the in-out curve overshoots by the same amount on each half.
constexpr double BACK_S = 1.70158;
constexpr double BACK_S_IN_OUT = BACK_S * 1.525;

// Elastic: amplitude 1, period 0.3 of the duration (0.45 for the in-out curve).
constexpr double ELASTIC_PERIOD = 0.3;
constexpr double ELASTIC_PERIOD_IN_OUT = 0.45;

}  // namespace

double FlxEase::linear(double t) { return t; }

double FlxEase::quadIn(double t) { return t * t; }
// The same as 1 - (1 - t)², so t = 0.5 gives 0.75.
double FlxEase::quadOut(double t) { return -t * (t - 2); }
// Two half-size parabolas that meet at 0.5: 2 * 0.25 on the left and 1 - 2 * 0.25 on the right.
double FlxEase::quadInOut(double t) {
    if (t < 0.5) return 2 * t * t;
    const double u = t - 1;
    return 1 - 2 * u * u;
}

double FlxEase::cubeIn(double t) { return t * t * t; }
double FlxEase::cubeOut(double t) {
    const double u = t - 1;
    // u runs from -1 to 0. An odd power keeps its sign, so it is added to 1; the even powers in
    // quadInOut and the quart curves are subtracted instead.
    return 1 + u * u * u;
}
double FlxEase::cubeInOut(double t) {
    if (t < 0.5) return 4 * t * t * t;
    const double u = t - 1;
    // The factor 4 makes both halves meet: at t = 0.5 u³ is -0.125, which gives 1 - 0.5. The quart
    // and quint curves need 8 and 16 for the same reason.
    return 1 + 4 * u * u * u;
}

double FlxEase::quartIn(double t) { return t * t * t * t; }
double FlxEase::quartOut(double t) {
    const double u = t - 1;
    return 1 - u * u * u * u;
}
double FlxEase::quartInOut(double t) {
    if (t < 0.5) return 8 * t * t * t * t;
    const double u = t - 1;
    return 1 - 8 * u * u * u * u;
}

double FlxEase::quintIn(double t) { return t * t * t * t * t; }
double FlxEase::quintOut(double t) {
    const double u = t - 1;
    return 1 + u * u * u * u * u;
}
double FlxEase::quintInOut(double t) {
    if (t < 0.5) return 16 * t * t * t * t * t;
    const double u = t - 1;
    return 1 + 16 * u * u * u * u * u;
}

// The first half of the in-out curve stretched to the full range: t = 1 reads the curve at 0.5,
// where it is 0.5, and doubles it to 1.
double FlxEase::smoothStepIn(double t) { return 2 * smoothStepInOut(t / 2); }
// The second half stretched likewise; subtracting 1 brings the start, 2 * 0.5, down to 0.
double FlxEase::smoothStepOut(double t) { return 2 * smoothStepInOut(t / 2 + 0.5) - 1; }
double FlxEase::smoothStepInOut(double t) { return t * t * (3 - 2 * t); }

double FlxEase::smootherStepIn(double t) { return 2 * smootherStepInOut(t / 2); }
double FlxEase::smootherStepOut(double t) { return 2 * smootherStepInOut(t / 2 + 0.5) - 1; }
// 6t⁵ - 15t⁴ + 10t³ in nested form. Unlike smoothStepInOut, its second derivative is also 0 at
// both ends.
double FlxEase::smootherStepInOut(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double FlxEase::sineIn(double t) { return 1 - std::cos(HALF_PI * t); }
double FlxEase::sineOut(double t) { return std::sin(HALF_PI * t); }
double FlxEase::sineInOut(double t) { return (1 - std::cos(PI * t)) / 2; }

// bounceOut mirrored in both time and value, so the small bounces come first.
double FlxEase::bounceIn(double t) { return 1 - bounceOut(1 - t); }
// The later arcs dip to 0.75, 0.9375 and 0.984375, that is 1/4, 1/16 and 1/64 below 1, and touch 1
// where they meet. The last one ends at 1 for t = 1.
double FlxEase::bounceOut(double t) {
    if (t < B1) return BOUNCE_K * t * t;
    if (t < B2) {
        const double u = t - B3;
        return BOUNCE_K * u * u + 0.75;
    }
    if (t < B4) {
        const double u = t - B5;
        return BOUNCE_K * u * u + 0.9375;
    }
    const double u = t - B6;
    return BOUNCE_K * u * u + 0.984375;
}
double FlxEase::bounceInOut(double t) {
    // bounceIn run at double speed and half height; at t = 0.5 both branches give 0.5.
    if (t < 0.5) return (1 - bounceOut(1 - 2 * t)) / 2;
    return (1 + bounceOut(2 * t - 1)) / 2;
}

// A quarter of a unit circle. The circ curves need t within 0..1: above 1 the root here gets a
// negative number and the result is NaN.
double FlxEase::circIn(double t) { return 1 - std::sqrt(1 - t * t); }
double FlxEase::circOut(double t) {
    const double u = t - 1;
    return std::sqrt(1 - u * u);
}
double FlxEase::circInOut(double t) {
    if (t < 0.5) return (1 - std::sqrt(1 - 4 * t * t)) / 2;
    const double u = 2 * t - 2;
    return (std::sqrt(1 - u * u) + 1) / 2;
}

// The exponential curves never reach their ends on their own (2^-10 is not 0), so the ends are
// pinned, as the classic equations do.
double FlxEase::expoIn(double t) { return t <= 0 ? 0 : std::pow(2, 10 * (t - 1)); }
double FlxEase::expoOut(double t) { return t >= 1 ? 1 : 1 - std::pow(2, -10 * t); }
double FlxEase::expoInOut(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Both halves give 0.5 at t = 0.5, where the exponent is 0.
    if (t < 0.5) return std::pow(2, 20 * t - 10) / 2;
    return (2 - std::pow(2, 10 - 20 * t)) / 2;
}

// The negative term wins for small t, so the curve first goes below 0: t = 0.5 gives about -0.088.
double FlxEase::backIn(double t) { return t * t * ((BACK_S + 1) * t - BACK_S); }
double FlxEase::backOut(double t) {
    const double u = t - 1;
    return u * u * ((BACK_S + 1) * u + BACK_S) + 1;
}
double FlxEase::backInOut(double t) {
    const double u = 2 * t;
    // At u = 1 the bracket comes to 1, so this half ends at 0.5, where the other begins.
    if (u < 1) return u * u * ((BACK_S_IN_OUT + 1) * u - BACK_S_IN_OUT) / 2;
    const double v = u - 2;
    return (v * v * ((BACK_S_IN_OUT + 1) * v + BACK_S_IN_OUT) + 2) / 2;
}

double FlxEase::elasticIn(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // A quarter period of shift puts the sine at -1 when u is 0, so the unpinned formula also
    // arrives at 1 there.
    const double s = ELASTIC_PERIOD / 4;
    const double u = t - 1;
    return -(std::pow(2, 10 * u) * std::sin((u - s) * 2 * PI / ELASTIC_PERIOD));
}
double FlxEase::elasticOut(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const double s = ELASTIC_PERIOD / 4;
    return std::pow(2, -10 * t) * std::sin((t - s) * 2 * PI / ELASTIC_PERIOD) + 1;
}
double FlxEase::elasticInOut(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const double s = ELASTIC_PERIOD_IN_OUT / 4;
    // u runs from -1 to 1. The wave grows up to the middle and fades after it, and both branches
    // give 0.5 at u = 0.
    const double u = 2 * t - 1;
    const double wave = std::sin((u - s) * 2 * PI / ELASTIC_PERIOD_IN_OUT);
    if (u < 0) return -0.5 * std::pow(2, 10 * u) * wave;
    return 0.5 * std::pow(2, -10 * u) * wave + 1;
}

namespace {

struct NamedEase {
    std::string_view name;
    EaseFunction fn;
};

// A new curve needs a row here to be found by name or seen by scripts. The names must match
// exactly, including case.
constexpr NamedEase EASES[] = {
    {"linear", FlxEase::linear},
    {"quadIn", FlxEase::quadIn},
    {"quadOut", FlxEase::quadOut},
    {"quadInOut", FlxEase::quadInOut},
    {"cubeIn", FlxEase::cubeIn},
    {"cubeOut", FlxEase::cubeOut},
    {"cubeInOut", FlxEase::cubeInOut},
    {"quartIn", FlxEase::quartIn},
    {"quartOut", FlxEase::quartOut},
    {"quartInOut", FlxEase::quartInOut},
    {"quintIn", FlxEase::quintIn},
    {"quintOut", FlxEase::quintOut},
    {"quintInOut", FlxEase::quintInOut},
    {"smoothStepIn", FlxEase::smoothStepIn},
    {"smoothStepOut", FlxEase::smoothStepOut},
    {"smoothStepInOut", FlxEase::smoothStepInOut},
    {"smootherStepIn", FlxEase::smootherStepIn},
    {"smootherStepOut", FlxEase::smootherStepOut},
    {"smootherStepInOut", FlxEase::smootherStepInOut},
    {"sineIn", FlxEase::sineIn},
    {"sineOut", FlxEase::sineOut},
    {"sineInOut", FlxEase::sineInOut},
    {"bounceIn", FlxEase::bounceIn},
    {"bounceOut", FlxEase::bounceOut},
    {"bounceInOut", FlxEase::bounceInOut},
    {"circIn", FlxEase::circIn},
    {"circOut", FlxEase::circOut},
    {"circInOut", FlxEase::circInOut},
    {"expoIn", FlxEase::expoIn},
    {"expoOut", FlxEase::expoOut},
    {"expoInOut", FlxEase::expoInOut},
    {"backIn", FlxEase::backIn},
    {"backOut", FlxEase::backOut},
    {"backInOut", FlxEase::backInOut},
    {"elasticIn", FlxEase::elasticIn},
    {"elasticOut", FlxEase::elasticOut},
    {"elasticInOut", FlxEase::elasticInOut},
};
constexpr size_t EASE_COUNT = sizeof(EASES) / sizeof(EASES[0]);

// One function value per curve, made once: FlxEase.quadOut read twice is the same value, so a
// tween given it can call the curve directly instead of through a script call every frame.
const std::vector<Dynamic>& easeValues() {
    // Built on first use, so it does not matter whether the registration below or fromValue asks
    // first. The vector is not changed afterwards, which keeps the element addresses given to the
    // class builder valid.
    static const std::vector<Dynamic> values = [] {
        std::vector<Dynamic> v;
        v.reserve(EASE_COUNT);
        for (const auto& e : EASES) {
            EaseFunction fn = e.fn;
            v.push_back(
                Dynamic::function(1, [fn](std::vector<Dynamic>& args) { return Dynamic(fn(numberOr(args, 0, 0.0))); }));
        }
        return v;
    }();
    return values;
}

// Runs during static initialisation; the bool exists just to trigger it.
[[maybe_unused]] const bool easeReflected = [] {
    ClassBuilder<FlxEase> builder("flixel.tweens.FlxEase");
    const auto& values = easeValues();
    for (size_t i = 0; i < EASE_COUNT; ++i) builder.staticField(std::string(EASES[i].name), &values[i]);
    return true;
}();

}  // namespace

EaseFunction FlxEase::byName(std::string_view name) {
    for (const auto& e : EASES) {
        if (e.name == name) return e.fn;
    }
    return nullptr;
}

EaseFunction FlxEase::fromValue(const Dynamic& value) {
    if (!value.isFunction()) return nullptr;
    const auto& values = easeValues();
    for (size_t i = 0; i < EASE_COUNT; ++i) {
        // Compares the address of the function object, not its behaviour. A script function that
        // merely calls quadOut does not match and gives nullptr, which leaves the caller to run it
        // as a script function.
        if (&values[i].asFunction() == &value.asFunction()) return EASES[i].fn;
    }
    return nullptr;
}
