/*
 * Drives one wave shader from plain settings: each setter stores its value on the object and
 * writes it to the matching uniform in the same call, so the two agree once a setter has run.
 * Assigning a field directly in C++ leaves the shader as it was. Time is kept in the shader's
 * `uTime` alone, which `update` advances and `setValue` overwrites.
 */
#include "WiggleEffect.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"

#include <vector>

REFLECT_CLASS(WiggleEffect, "WiggleEffect")
    .constructor<>()
    .field(REFLECTED(WiggleEffect::shader))
    .propertyFn(
        "effectType", [](WiggleEffect& e) { return wiggleEffectTypeValue(e.effectType); },
        [](WiggleEffect& e, const Dynamic& v) {
            // A value that is no pattern converts to null, so assigning one by name turns the wave
            // off.
            return wiggleEffectTypeValue(e.set_effectType(wiggleEffectTypeOf(v)));
        })
    .property(REFLECTED(WiggleEffect::waveSpeed), &WiggleEffect::set_waveSpeed)
    .property(REFLECTED(WiggleEffect::waveFrequency), &WiggleEffect::set_waveFrequency)
    .property(REFLECTED(WiggleEffect::waveAmplitude), &WiggleEffect::set_waveAmplitude)
    .method(REFLECTED(WiggleEffect::update))
    .method(REFLECTED(WiggleEffect::setValue))
    .methodFn("set_effectType", 1,
              [](WiggleEffect& e, std::vector<Dynamic>& a) {
                  return wiggleEffectTypeValue(e.set_effectType(wiggleEffectTypeOf(argAt(a, 0))));
              })
    .method(REFLECTED(WiggleEffect::set_waveSpeed))
    .method(REFLECTED(WiggleEffect::set_waveFrequency))
    .method(REFLECTED(WiggleEffect::set_waveAmplitude));

WiggleEffect::WiggleEffect() : shader(std::make_shared<WiggleShader>()) {
    // The other settings reach the shader only through their setters; until then its uniforms
    // read as 0, which displaces nothing.
    shader->setFloatArray("uTime", {0.0});
}

void WiggleEffect::update(double elapsed) {
    // Reading the clock back from the uniform lets `update` go on from whatever `setValue` put
    // there: 1.5 with an elapsed of 0.25 gives 1.75. An absent or empty array counts as 0.
    const std::vector<double> time = shader->getFloatArray("uTime").value_or(std::vector<double>());
    shader->setFloatArray("uTime", {(time.empty() ? 0.0 : time[0]) + elapsed});
}

void WiggleEffect::setValue(double value) { shader->setFloatArray("uTime", {value}); }

std::optional<WiggleEffectType> WiggleEffect::set_effectType(std::optional<WiggleEffectType> value) {
    effectType = value;
    // -1 equals none of the shader's pattern constants 0 to 4, so no branch there moves the
    // coordinates.
    shader->setIntArray("effectType", {value ? static_cast<int>(*value) : -1});
    return value;
}

double WiggleEffect::set_waveSpeed(double value) {
    waveSpeed = value;
    shader->setFloatArray("uSpeed", {value});
    return value;
}

double WiggleEffect::set_waveFrequency(double value) {
    waveFrequency = value;
    shader->setFloatArray("uFrequency", {value});
    return value;
}

double WiggleEffect::set_waveAmplitude(double value) {
    waveAmplitude = value;
    shader->setFloatArray("uWaveAmplitude", {value});
    return value;
}
