#pragma once

#include "WiggleEffectType.h"
#include "WiggleShader.h"

#include "core/Object.h"

#include <memory>
#include <optional>

// Owns one wave shader and keeps its uniforms in step with the settings; sprites that carry
// `shader` wave together. The clock moves only through `update` and `setValue`.
class WiggleEffect : public Object {
public:
    WiggleEffect();

    std::shared_ptr<WiggleShader> shader;
    // No pattern (null) draws the picture undisplaced.
    std::optional<WiggleEffectType> effectType = WiggleEffectType::DREAMY;
    double waveSpeed = 0;
    double waveFrequency = 0;
    double waveAmplitude = 0;

    void update(double elapsed);
    void setValue(double value);

    std::optional<WiggleEffectType> set_effectType(std::optional<WiggleEffectType> value);
    double set_waveSpeed(double value);
    double set_waveFrequency(double value);
    double set_waveAmplitude(double value);
};
