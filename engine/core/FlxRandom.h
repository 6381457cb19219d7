#pragma once

#include <cstdint>
#include <vector>

#include "core/FlxColor.h"

// The game's one random source: a Park-Miller generator, seedable so runs can be replayed.
class FlxRandom {
public:
    static constexpr int32_t MODULUS = 2147483647;
    static constexpr int32_t MULTIPLIER = 48271;

    explicit FlxRandom(int32_t seed = 0);  // 0 picks a seed from the clock

    int32_t initialSeed() const { return initialSeed_; }
    // Sets both the initial and current seed (clamped into 1..MODULUS-1).
    void setInitialSeed(int32_t seed);
    int32_t currentSeed() const { return internalSeed_; }
    void setCurrentSeed(int32_t seed);
    int32_t resetInitialSeed();

    // Whole number in [min, max] (inclusive); values in excludes are skipped.
    int32_t int_(int32_t min = 0, int32_t max = 0x7FFFFFFF, const std::vector<int32_t>* excludes = nullptr);
    // Number in [min, max).
    double float_(double min = 0, double max = 1, const std::vector<double>* excludes = nullptr);
    // True with the given chance in percent.
    bool bool_(double chance = 50);
    double sign(double chance = 50);
    // Index picked by relative weights; -1 when the list is empty.
    int weightedPick(const std::vector<double>& weights);
    double floatNormal(double mean = 0, double stdDev = 1);
    FlxColor color(int minValue = 0, int maxValue = 255, int alpha = 255);

    template <typename T> void shuffle(std::vector<T>& items) {
        if (items.size() < 2) return;
        for (size_t i = items.size() - 1; i > 0; --i) {
            size_t j = static_cast<size_t>(int_(0, static_cast<int32_t>(i)));
            std::swap(items[i], items[j]);
        }
    }
    template <typename T> T* getObject(std::vector<T>& items) {
        if (items.empty()) return nullptr;
        return &items[static_cast<size_t>(int_(0, static_cast<int32_t>(items.size()) - 1))];
    }

private:
    double generate();  // next value in [0, MODULUS)
    int32_t initialSeed_ = 1;
    int32_t internalSeed_ = 1;
};
