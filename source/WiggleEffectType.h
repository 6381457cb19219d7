#pragma once

#include "core/DynamicConvert.h"

#include <optional>

// The patterns of the wave distortion; the ordinal is what the shader's `effectType` receives.
enum class WiggleEffectType {
    DREAMY = 0,
    WAVY = 1,
    HEAT_WAVE_HORIZONTAL = 2,
    HEAT_WAVE_VERTICAL = 3,
    FLAG = 4,
};

// A pattern read by name: only values of this enumeration count; anything else is no pattern.
std::optional<WiggleEffectType> wiggleEffectTypeOf(const Dynamic& value);
Dynamic wiggleEffectTypeValue(const std::optional<WiggleEffectType>& type);
