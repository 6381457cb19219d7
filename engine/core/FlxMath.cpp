/*
 * Implements small arithmetic helpers as free functions and then registers them under the name
 * flixel.math.FlxMath, so they can also be called by name with Dynamic arguments. Nothing here
 * keeps state, so calls may come in any order. A call by name passes through num or whole, which
 * turn each argument into a double or an int and fill in a fallback, before the plain function
 * does the work and its result is wrapped again.
 */
#include "core/FlxMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/ClassBuilder.h"

namespace FlxMath {

// The ratio is not clamped, so values outside 0..1 extrapolate: lerp(0, 10, 1.5) gives 15.
double lerp(double a, double b, double ratio) { return a + ratio * (b - a); }

double bound(double value, double min, double max) {
    // The upper limit is applied last, so max wins when the limits cross: bound(5, 10, 3) gives 3.
    // A NaN limit fails both comparisons and therefore limits nothing.
    double lower = value < min ? min : value;
    return lower > max ? max : lower;
}

// The lower limit is tested first, so with crossed limits min can win, unlike in bound:
// boundInt(5, 10, 3) gives 10.
int boundInt(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }

double roundDecimal(double value, int precision) {
    // Scales by a power of ten, rounds, and scales back: 3.14159 at precision 2 becomes 314.159,
    // then 314, then 3.14. A precision of zero or less leaves the scale at 1 and rounds to a whole
    // number.
    double mult = 1;
    for (int i = 0; i < precision; ++i) mult *= 10;
    return std::round(value * mult) / mult;
}

// start1 and stop1 must differ, since their distance is the divisor. The result is not clamped to
// the target range: 5 from 0..10 into 100..200 gives 150, and 12 gives 220.
double remapToRange(double value, double start1, double stop1, double start2, double stop2) {
    return start2 + (value - start1) * ((stop2 - start2) / (stop1 - start1));
}

bool inBounds(double value, double min, double max) { return value >= min && value <= max; }

bool equal(double a, double b, double diff) { return std::fabs(a - b) <= diff; }

int wrap(int value, int min, int max) {
    int range = max - min + 1;
    // An inverted range has no values to cycle through, and this return also keeps the divisions
    // below away from zero.
    if (range <= 0) return min;
    // C++ remainders keep the sign of the dividend, so a low value is first lifted by whole ranges
    // to min or above. For wrap(-1, 0, 3) the range is 4, -1 becomes 3, and the result is 3.
    if (value < min) value += range * ((min - value) / range + 1);
    return min + (value - min) % range;
}

// Zero counts as positive, so the result is 1 or -1 and not 0.
int signOf(double value) { return value < 0 ? -1 : 1; }
// The cast drops the fraction first, so 3.7 is tested as 3 and counts as odd.
bool isOdd(double n) { return (static_cast<long long>(n) & 1) != 0; }
bool isEven(double n) { return (static_cast<long long>(n) & 1) == 0; }
int absInt(int value) { return value < 0 ? -value : value; }
int maxInt(int a, int b) { return a > b ? a : b; }
int minInt(int a, int b) { return a > b ? b : a; }

// Adds first and limits afterwards: maxAdd(8, 5, 10, 0) gives 10, and maxAdd(8, -12, 10, 0) gives
// 0.
double maxAdd(double value, double amount, double max, double min) {
    value += amount;
    if (value > max) value = max;
    else if (value <= min) value = min;
    return value;
}

double dotProduct(double ax, double ay, double bx, double by) { return ax * bx + ay * by; }
double vectorLength(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }
double getDistance(double ax, double ay, double bx, double by) { return vectorLength(bx - ax, by - ay); }
double fastSin(double radians) { return std::sin(radians); }
double fastCos(double radians) { return std::cos(radians); }

}  // namespace FlxMath

namespace {

// A class of statics only, for the registry.
struct FlxMathClass {};

// A null argument is treated like a missing one, so a caller can skip a middle argument and still
// get its fallback.
double num(const std::vector<Dynamic>& a, size_t i, double fallback = 0) {
    return i < a.size() && !a[i].isNull() ? a[i].toFloat() : fallback;
}
int whole(const std::vector<Dynamic>& a, size_t i, int fallback = 0) {
    return i < a.size() && !a[i].isNull() ? a[i].toInt() : fallback;
}

}  // namespace

REFLECT_CLASS(FlxMathClass, "flixel.math.FlxMath")
    .staticProperty(
        "MIN_VALUE_FLOAT", +[] { return FlxMath::MIN_VALUE_FLOAT; }, nullptr)
    .staticProperty(
        "MAX_VALUE_INT", +[] { return FlxMath::MAX_VALUE_INT; }, nullptr)
    .staticProperty(
        "MIN_VALUE_INT", +[] { return FlxMath::MIN_VALUE_INT; }, nullptr)
    .staticProperty(
        "EPSILON", +[] { return FlxMath::EPSILON; }, nullptr)
    .staticMethodFn("lerp", 3,
                    [](std::vector<Dynamic>& a) { return Dynamic(FlxMath::lerp(num(a, 0), num(a, 1), num(a, 2))); })
    // A missing bound does not limit that side.
    .staticMethodFn("bound", 3,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(FlxMath::bound(num(a, 0), num(a, 1, -INFINITY), num(a, 2, INFINITY)));
                    })
    .staticMethodFn("roundDecimal", 2,
                    [](std::vector<Dynamic>& a) {
                        // The clamp bounds the multiplying loop whatever precision the caller
                        // passes.
                        return Dynamic(FlxMath::roundDecimal(num(a, 0), std::clamp(whole(a, 1), 0, 20)));
                    })
    .staticMethodFn("remapToRange", 5,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(FlxMath::remapToRange(num(a, 0), num(a, 1), num(a, 2), num(a, 3), num(a, 4)));
                    })
    .staticMethodFn("inBounds", 3,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(FlxMath::inBounds(num(a, 0), num(a, 1, -INFINITY), num(a, 2, INFINITY)));
                    })
    .staticMethodFn("equal", -1,
                    [](std::vector<Dynamic>& a) {
                        // The tolerance falls back to EPSILON, matching the default in the C++
                        // declaration.
                        return Dynamic(FlxMath::equal(num(a, 0), num(a, 1), num(a, 2, FlxMath::EPSILON)));
                    })
    .staticMethodFn("wrap", 3,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(FlxMath::wrap(whole(a, 0), whole(a, 1), whole(a, 2)));
                    })
    .staticMethodFn("signOf", 1, [](std::vector<Dynamic>& a) { return Dynamic(FlxMath::signOf(num(a, 0))); })
    .staticMethodFn("isOdd", 1, [](std::vector<Dynamic>& a) { return Dynamic(FlxMath::isOdd(num(a, 0))); })
    .staticMethodFn("isEven", 1, [](std::vector<Dynamic>& a) { return Dynamic(FlxMath::isEven(num(a, 0))); })
    .staticMethodFn("absInt", 1, [](std::vector<Dynamic>& a) { return Dynamic(FlxMath::absInt(whole(a, 0))); })
    .staticMethodFn("maxInt", 2,
                    [](std::vector<Dynamic>& a) { return Dynamic(FlxMath::maxInt(whole(a, 0), whole(a, 1))); })
    .staticMethodFn("minInt", 2,
                    [](std::vector<Dynamic>& a) { return Dynamic(FlxMath::minInt(whole(a, 0), whole(a, 1))); })
    .staticMethodFn("maxAdd", -1,
                    [](std::vector<Dynamic>& a) {
                        // Without a fourth argument the lower limit is 0, as in the C++ default.
                        return Dynamic(FlxMath::maxAdd(num(a, 0), num(a, 1), num(a, 2), num(a, 3)));
                    })
    .staticMethodFn("dotProduct", 4,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(FlxMath::dotProduct(num(a, 0), num(a, 1), num(a, 2), num(a, 3)));
                    })
    .staticMethodFn("vectorLength", 2,
                    [](std::vector<Dynamic>& a) { return Dynamic(FlxMath::vectorLength(num(a, 0), num(a, 1))); })
    .staticMethodFn("fastSin", 1, [](std::vector<Dynamic>& a) { return Dynamic(FlxMath::fastSin(num(a, 0))); })
    .staticMethodFn("fastCos", 1, [](std::vector<Dynamic>& a) { return Dynamic(FlxMath::fastCos(num(a, 0))); });
