/*
 * Produces every random result from one running seed that generate advances. Ranges, chances,
 * weighted picks, normal values and colours are all built on that step, so the same seed followed
 * by the same calls gives the same results. Adding, removing or reordering a draw therefore
 * changes everything drawn after it. The registration at the end offers the same operations by
 * name and supplies fallbacks for their arguments.
 */
#include "core/FlxRandom.h"

#include "core/DynamicArgs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "core/ClassBuilder.h"

namespace {

// The seed has to stay within 1..MODULUS-1: a seed of 0 would multiply to 0 on every step and the
// sequence would stand still. Taking 64 bits lets a caller pass wider values before the narrowing.
int32_t rangeBound(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 1, FlxRandom::MODULUS - 1)); }

}  // namespace

FlxRandom::FlxRandom(int32_t seed) {
    if (seed == 0) resetInitialSeed();
    else setInitialSeed(seed);
}

// Restarts the sequence as well. A 0 passed here is clamped to 1; only the constructor reads it as
// a request for a clock seed.
void FlxRandom::setInitialSeed(int32_t seed) { initialSeed_ = internalSeed_ = rangeBound(seed); }

// Moves the running sequence and leaves the initial seed as it was.
void FlxRandom::setCurrentSeed(int32_t seed) { internalSeed_ = rangeBound(seed); }

int32_t FlxRandom::resetInitialSeed() {
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // The remainder lies in 0..MODULUS-2, so adding 1 lands in the valid range.
    setInitialSeed(static_cast<int32_t>(1 + (static_cast<uint64_t>(now) % (MODULUS - 1))));
    return initialSeed_;
}

double FlxRandom::generate() {
    // The product can far exceed 32 bits, so it is computed in 64 before the remainder is taken.
    // From seed 1 the next one is 48271. The result is returned as a double, which makes the
    // callers' division by MODULUS a fractional one.
    internalSeed_ = static_cast<int32_t>((static_cast<int64_t>(internalSeed_) * MULTIPLIER) % MODULUS);
    return internalSeed_;
}

int32_t FlxRandom::int_(int32_t min, int32_t max, const std::vector<int32_t>* excludes) {
    // Equal bounds return without a draw, so the seed does not advance, and excludes is not
    // consulted.
    if (min == max) return min;
    if (min > max) std::swap(min, max);
    if (excludes == nullptr || excludes->empty()) {
        // Adding 1 to the span makes max reachable: for 1..6 a fraction of 0.5 gives 1 + 0.5 * 6 =
        // 4. The span is computed as a double because max - min may not fit an int32_t.
        return static_cast<int32_t>(std::floor(min + generate() / MODULUS * (static_cast<double>(max) - min + 1)));
    }
    // Every value excluded: the caller asked for the impossible; give the lower bound.
    bool any = false;
    // The 64-bit counter can step past the largest int32_t, which ends the loop even when max is
    // that value.
    for (int64_t v = min; v <= max && !any; ++v)
        if (std::find(excludes->begin(), excludes->end(), static_cast<int32_t>(v)) == excludes->end()) any = true;
    if (!any) return min;
    // Ends because at least one value is known to be allowed. Each rejected try uses up a draw.
    for (;;) {
        int32_t r = static_cast<int32_t>(std::floor(min + generate() / MODULUS * (static_cast<double>(max) - min + 1)));
        if (std::find(excludes->begin(), excludes->end(), r) == excludes->end()) return r;
    }
}

double FlxRandom::float_(double min, double max, const std::vector<double>* excludes) {
    if (min == max) return min;
    // Without excludes the first draw is returned. The cap keeps an exclusion list from holding
    // the loop forever; once it is used up, min is returned even if it is excluded.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        double r = min + (generate() / MODULUS) * (max - min);
        if (excludes == nullptr || std::find(excludes->begin(), excludes->end(), r) == excludes->end()) return r;
    }
    return min;
}

// The draw lies below 100, so a chance of 100 is always true and a chance of 0 is never true.
bool FlxRandom::bool_(double chance) { return float_(0, 100) < chance; }

double FlxRandom::sign(double chance) { return bool_(chance) ? 1 : -1; }

int FlxRandom::weightedPick(const std::vector<double>& weights) {
    if (weights.empty()) return -1;
    double total = 0;
    for (double w : weights) total += w;
    // The roll falls somewhere along the weights laid end to end. With weights 1 and 3 and a roll
    // of 2.5, the running sum 1 is not above it but 4 is, so index 1 is picked.
    double roll = float_(0, total);
    double acc = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        acc += weights[i];
        if (roll < acc) return static_cast<int>(i);
    }
    // Reached when no running sum exceeds the roll, as when all weights are zero.
    return static_cast<int>(weights.size()) - 1;
}

double FlxRandom::floatNormal(double mean, double stdDev) {
    // Box-Muller; 1 - u keeps the logarithm finite.
    double u1 = 1.0 - generate() / MODULUS;
    // Each call uses two draws.
    double u2 = generate() / MODULUS;
    return mean + stdDev * std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
}

FlxColor FlxRandom::color(int minValue, int maxValue, int alpha) {
    // Separate initialisers fix the order of the draws as red, green, blue; as direct call
    // arguments their order would be unspecified.
    int r = int_(minValue, maxValue), g = int_(minValue, maxValue), b = int_(minValue, maxValue);
    return FlxColor::fromRGB(r, g, b, alpha);
}

REFLECT_CLASS(FlxRandom, "flixel.math.FlxRandom")
    .constructor<int32_t>()
    .property(REFLECTED(FlxRandom::initialSeed), &FlxRandom::setInitialSeed)
    .property(REFLECTED(FlxRandom::currentSeed), &FlxRandom::setCurrentSeed)
    .method(REFLECTED(FlxRandom::resetInitialSeed))
    .methodFn("int", -1,
              [](FlxRandom& r, std::vector<Dynamic>& a) {
                  std::vector<int32_t> excludes = DynamicConvert<std::vector<int32_t>>::fromDynamic(argAt(a, 2));
                  return Dynamic(static_cast<int>(
                      r.int_(intOr(a, 0, 0), intOr(a, 1, 0x7FFFFFFF), excludes.empty() ? nullptr : &excludes)));
              })
    .methodFn("float", -1,
              [](FlxRandom& r, std::vector<Dynamic>& a) {
                  std::vector<double> excludes = DynamicConvert<std::vector<double>>::fromDynamic(argAt(a, 2));
                  return Dynamic(
                      r.float_(numberOr(a, 0, 0), numberOr(a, 1, 1), excludes.empty() ? nullptr : &excludes));
              })
    .methodFn("bool", -1, [](FlxRandom& r, std::vector<Dynamic>& a) { return Dynamic(r.bool_(numberOr(a, 0, 50))); })
    .methodFn("sign", -1, [](FlxRandom& r, std::vector<Dynamic>& a) { return Dynamic(r.sign(numberOr(a, 0, 50))); })
    .methodFn("floatNormal", -1,
              [](FlxRandom& r, std::vector<Dynamic>& a) {
                  return Dynamic(r.floatNormal(numberOr(a, 0, 0), numberOr(a, 1, 1)));
              })
    .methodFn("weightedPick", 1,
              [](FlxRandom& r, std::vector<Dynamic>& a) {
                  return Dynamic(r.weightedPick(DynamicConvert<std::vector<double>>::fromDynamic(argAt(a, 0))));
              })
    .methodFn("color", -1,
              [](FlxRandom& r, std::vector<Dynamic>& a) {
                  return DynamicConvert<FlxColor>::toDynamic(
                      r.color(intOr(a, 0, 0), intOr(a, 1, 255), intOr(a, 2, 255)));
              })
    // Shuffles the list in place, as the caller holds it.
    .methodFn("shuffle", 1,
              [](FlxRandom& r, std::vector<Dynamic>& a) {
                  Dynamic list = argAt(a, 0);
                  // Anything but an array is handed back untouched and without a draw.
                  if (list.isArray()) r.shuffle(list.asArray());
                  return list;
              })
    .methodFn("getObject", -1, [](FlxRandom& r, std::vector<Dynamic>& a) {
        Dynamic list = argAt(a, 0);
        // An empty list must stop here, since its last index would be -1.
        if (!list.isArray() || list.asArray().empty()) return Dynamic();
        return list.asArray()[static_cast<size_t>(r.int_(0, static_cast<int32_t>(list.asArray().size()) - 1))];
    });
