/*
 * Holds the fragment program that bends texture coordinates with a sine wave, and exposes its five
 * uniforms by name. Reading a uniform by name gives a parameter view made for this shader, and
 * assigning one copies the numbers out of another such view.
 */
#include "WiggleShader.h"

#include "ColorSwap.h"

#include "core/ClassBuilder.h"

// The pattern constants must stay equal to the ordinals of `WiggleEffectType`. DREAMY moves x by a
// sine of y and WAVY moves y by a sine of x, which slides whole rows or columns; the heat waves
// move an axis by a sine of itself, which squeezes and stretches along it. FLAG works out both
// offsets from the unmoved point before adding them.
const char* const WiggleShader::FRAGMENT_SOURCE = R"(
#pragma header

uniform float uTime;

const int EFFECT_TYPE_DREAMY = 0;
const int EFFECT_TYPE_WAVY = 1;
const int EFFECT_TYPE_HEAT_WAVE_HORIZONTAL = 2;
const int EFFECT_TYPE_HEAT_WAVE_VERTICAL = 3;
const int EFFECT_TYPE_FLAG = 4;

uniform int effectType;
uniform float uSpeed;
uniform float uFrequency;
uniform float uWaveAmplitude;

vec2 sineWave(vec2 pt)
{
	float x = 0.0;
	float y = 0.0;

	if (effectType == EFFECT_TYPE_DREAMY)
	{
		float offsetX = sin(pt.y * uFrequency + uTime * uSpeed) * uWaveAmplitude;
		pt.x += offsetX;
	}
	else if (effectType == EFFECT_TYPE_WAVY)
	{
		float offsetY = sin(pt.x * uFrequency + uTime * uSpeed) * uWaveAmplitude;
		pt.y += offsetY;
	}
	else if (effectType == EFFECT_TYPE_HEAT_WAVE_HORIZONTAL)
	{
		x = sin(pt.x * uFrequency + uTime * uSpeed) * uWaveAmplitude;
	}
	else if (effectType == EFFECT_TYPE_HEAT_WAVE_VERTICAL)
	{
		y = sin(pt.y * uFrequency + uTime * uSpeed) * uWaveAmplitude;
	}
	else if (effectType == EFFECT_TYPE_FLAG)
	{
		y = sin(pt.y * uFrequency + 10.0 * pt.x + uTime * uSpeed) * uWaveAmplitude;
		x = sin(pt.x * uFrequency + 5.0 * pt.y + uTime * uSpeed) * uWaveAmplitude;
	}

	return vec2(pt.x + x, pt.y + y);
}

void main()
{
	vec2 uv = sineWave(openfl_TextureCoordv);
	gl_FragColor = texture2D(bitmap, uv);
}
)";

WiggleShader::WiggleShader() : FlxGraphicsShader(FRAGMENT_SOURCE, "") {}

namespace {

Dynamic parameterOf(WiggleShader& shader, const char* name) {
    // The view is built from a shared pointer, so a shader that no shared_ptr owns gives null
    // here.
    std::shared_ptr<FlxGraphicsShader> self = shader.weak_from_this().lock();
    if (!self) return {};
    return dynamicOf(std::make_shared<ShaderParameterView>(std::move(self), name, false));
}

void assignParameter(WiggleShader& shader, const char* name, const Dynamic& value) {
    // Only a parameter view is accepted; assigning another kind of value leaves the uniform
    // unchanged.
    if (auto* view = dynamicPtr<ShaderParameterView>(value))
        shader.setFloatArray(name, DynamicConvert<std::vector<double>>::fromDynamic(view->getValue()));
}

}  // namespace

REFLECT_CLASS(WiggleShader, "WiggleShader", FlxGraphicsShader)
    .constructor<>()
    .propertyFn(
        "uTime", [](WiggleShader& s) { return parameterOf(s, "uTime"); },
        [](WiggleShader& s, const Dynamic& v) { assignParameter(s, "uTime", v); })
    .propertyFn(
        "effectType", [](WiggleShader& s) { return parameterOf(s, "effectType"); },
        [](WiggleShader& s, const Dynamic& v) { assignParameter(s, "effectType", v); })
    .propertyFn(
        "uSpeed", [](WiggleShader& s) { return parameterOf(s, "uSpeed"); },
        [](WiggleShader& s, const Dynamic& v) { assignParameter(s, "uSpeed", v); })
    .propertyFn(
        "uFrequency", [](WiggleShader& s) { return parameterOf(s, "uFrequency"); },
        [](WiggleShader& s, const Dynamic& v) { assignParameter(s, "uFrequency", v); })
    .propertyFn(
        "uWaveAmplitude", [](WiggleShader& s) { return parameterOf(s, "uWaveAmplitude"); },
        [](WiggleShader& s, const Dynamic& v) { assignParameter(s, "uWaveAmplitude", v); });
