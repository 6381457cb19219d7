/*
 * Gives sprites a hue, saturation and brightness shift that is held in one place, shift_, and read
 * from there by the sprites that wear it. Once ensureShader has made a shader object, shift_ also
 * points at that object and the same three numbers are kept in its uTime uniform. The set_
 * functions feed both through storeComponent, so a change has to go through them to be seen. The
 * reflection tables at the end give scripts these setters and wrap uniforms in a
 * ShaderParameterView.
 */
#include "ColorSwap.h"

#include "core/ClassBuilder.h"
#include "flixel/FlxSprite.h"

#include <algorithm>
#include <vector>

// Hue needs no clamp because hsv2rgb takes its fract: 0.9 shifted by 0.2 gives 1.1, which draws as
// 0.1. Saturation is added and clamped to 0..1. Brightness is a factor of 1 + uTime.z, so 0
// changes nothing, -1 gives black and 0.5 makes a pixel half as bright again.
const char* const ColorSwapShader::FRAGMENT_SOURCE = R"(
#pragma header

uniform vec3 uTime;
uniform bool awesomeOutline;

vec3 rgb2hsv(vec3 c)
{
	vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
	vec4 p = c.g >= c.b ? vec4(c.g, c.b, K.x, K.y) : vec4(c.b, c.g, K.w, K.z);
	vec4 q = c.r >= p.x ? vec4(c.r, p.y, p.z, p.x) : vec4(p.x, p.y, p.w, c.r);
	float d = q.x - min(q.w, q.y);
	float e = 1.0e-10;
	return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

vec3 hsv2rgb(vec3 c)
{
	vec4 K = vec4(1.0, 2.0 / 3.0, 1.0 / 3.0, 3.0);
	vec3 p = abs(fract(c.xxx + K.xyz) * 6.0 - K.www);
	return c.z * mix(K.xxx, clamp(p - K.xxx, 0.0, 1.0), c.y);
}

void main()
{
	vec4 color = flixel_texture2D(bitmap, openfl_TextureCoordv);
	vec3 hsv = rgb2hsv(color.rgb);
	hsv.x = hsv.x + uTime.x;
	hsv.y = clamp(hsv.y + uTime.y, 0.0, 1.0);
	hsv.z = hsv.z * (1.0 + uTime.z);
	color = vec4(hsv2rgb(hsv), color.a);

	if (awesomeOutline && color.a <= 0.5)
	{
		// Only the four points exactly three texels away are looked at.
		float w = 3.0 / openfl_TextureSize.x;
		float h = 3.0 / openfl_TextureSize.y;
		vec2 uv = openfl_TextureCoordv;
		if (flixel_texture2D(bitmap, vec2(uv.x + w, uv.y)).a != 0.0
			|| flixel_texture2D(bitmap, vec2(uv.x - w, uv.y)).a != 0.0
			|| flixel_texture2D(bitmap, vec2(uv.x, uv.y + h)).a != 0.0
			|| flixel_texture2D(bitmap, vec2(uv.x, uv.y - h)).a != 0.0)
			color = vec4(1.0, 1.0, 1.0, 1.0);
	}

	gl_FragColor = color;
}
)";

ColorSwapShader::ColorSwapShader() : FlxGraphicsShader(FRAGMENT_SOURCE, "") {}

// The view owns a share of the shader, so a script may keep it after the swap has dropped that
// shader.
ShaderParameterView::ShaderParameterView(std::shared_ptr<FlxGraphicsShader> shader, std::string name, bool boolean)
    : shader_(std::move(shader)), name_(std::move(name)), boolean_(boolean) {}

// Null comes back both for a view without a shader and for a uniform that has no stored list.
Dynamic ShaderParameterView::getValue() const {
    if (!shader_) return {};
    if (boolean_) {
        auto values = shader_->getBoolArray(name_);
        return values ? DynamicConvert<std::vector<bool>>::toDynamic(*values) : Dynamic();
    }
    auto values = shader_->getFloatArray(name_);
    return values ? DynamicConvert<std::vector<double>>::toDynamic(*values) : Dynamic();
}

void ShaderParameterView::setValue(const Dynamic& value) {
    if (!shader_) return;
    if (boolean_) shader_->setBoolArray(name_, DynamicConvert<std::vector<bool>>::fromDynamic(value));
    else shader_->setFloatArray(name_, DynamicConvert<std::vector<double>>::fromDynamic(value));
}

ColorSwap::ColorSwap() = default;

// The new shader starts from the numbers in shift_, so going over to it does not change the shift.
// Later calls return the same object.
const std::shared_ptr<ColorSwapShader>& ColorSwap::ensureShader() {
    if (!shader) {
        shader = std::make_shared<ColorSwapShader>();
        shader->setFloatArray("uTime", {shift_.hue, shift_.saturation, shift_.brightness});
        shader->setBoolArray("awesomeOutline", {false});
    }
    // Whoever holds the shader may change its uniforms directly, so sprites wearing this swap
    // draw with it from now on.
    shift_.shader = shader.get();
    return shader;
}

// shift_.shader is a raw pointer, so it has to be cleared together with the owning one or it could
// point at a destroyed shader.
void ColorSwap::dropShader() {
    shader.reset();
    shift_.shader = nullptr;
}

void ColorSwap::wear(FlxSprite& sprite) {
    // Already worn (notes retake their colour's swap as their type is set).
    if (sprite.hsvShift.get() == &shift_) return;
    // The pointer built from self addresses shift_ but shares ownership of the whole swap, so
    // later setter calls show on the sprite without wearing it again.
    std::shared_ptr<Object> self = weak_from_this().lock();
    // A swap not held by a shared reference cannot be shared with the sprite; the sprite then
    // gets a copy of the values as they are now.
    if (self) sprite.hsvShift = std::shared_ptr<const HsvShift>(self, &shift_);
    else sprite.hsvShift = std::make_shared<HsvShift>(shift_);
}

void ColorSwap::storeComponent(size_t index, double value) {
    if (index == 0) shift_.hue = value;
    else if (index == 1) shift_.saturation = value;
    else shift_.brightness = value;
    if (!shader) return;
    std::vector<double> values = shader->getFloatArray("uTime").value_or(std::vector<double>());
    // Scripts can store a shorter list in the uniform. Setting brightness (index 2) on a list of
    // one number first pads it with zeros to three.
    if (values.size() < index + 1) values.resize(index + 1, 0.0);
    values[index] = value;
    shader->setFloatArray("uTime", values);
}

// Drawing reads shift_, not this public field, so both are written here.
double ColorSwap::set_hue(double value) {
    hue = value;
    storeComponent(0, value);
    return value;
}

double ColorSwap::set_saturation(double value) {
    saturation = value;
    storeComponent(1, value);
    return value;
}

double ColorSwap::set_brightness(double value) {
    brightness = value;
    storeComponent(2, value);
    return value;
}

namespace {

// A shader that no shared pointer holds gives null, as the view could not keep it alive.
Dynamic parameterOf(ColorSwapShader& shader, const char* name, bool boolean) {
    std::shared_ptr<FlxGraphicsShader> self = shader.weak_from_this().lock();
    if (!self) return {};
    return dynamicOf(std::make_shared<ShaderParameterView>(std::move(self), name, boolean));
}

}  // namespace

REFLECT_CLASS(ShaderParameterView, "openfl.display.ShaderParameter")
    .property("value", &ShaderParameterView::getValue, &ShaderParameterView::setValue);

REFLECT_CLASS(ColorSwapShader, "ColorSwapShader", FlxGraphicsShader)
    .constructor<>()
    .propertyFn(
        "uTime", [](ColorSwapShader& s) { return parameterOf(s, "uTime", false); },
        [](ColorSwapShader& s, const Dynamic& v) {
            // Assigning to the uniform's name copies the list out of another view; a value that is
            // not a view is ignored.
            if (auto* view = dynamicPtr<ShaderParameterView>(v))
                s.setFloatArray("uTime", DynamicConvert<std::vector<double>>::fromDynamic(view->getValue()));
        })
    .propertyFn(
        "awesomeOutline", [](ColorSwapShader& s) { return parameterOf(s, "awesomeOutline", true); },
        [](ColorSwapShader& s, const Dynamic& v) {
            if (auto* view = dynamicPtr<ShaderParameterView>(v))
                s.setBoolArray("awesomeOutline", DynamicConvert<std::vector<bool>>::fromDynamic(view->getValue()));
        });

REFLECT_CLASS(ColorSwap, "ColorSwap")
    .constructor<>()
    .propertyFn(
        "shader", [](ColorSwap& c) { return dynamicOf(c.ensureShader()); },
        [](ColorSwap& c, const Dynamic& v) {
            c.shader = dynamicShared<ColorSwapShader>(v);
            // The shader is already set here, so ensureShader creates nothing and only points
            // shift_.shader at the new object. The uniform then takes the swap's own numbers,
            // replacing those the script's shader came with.
            if (c.shader) c.ensureShader()->setFloatArray("uTime", {c.hue, c.saturation, c.brightness});
            else c.dropShader();
        })
    .property(REFLECTED(ColorSwap::hue), &ColorSwap::set_hue)
    .property(REFLECTED(ColorSwap::saturation), &ColorSwap::set_saturation)
    .property(REFLECTED(ColorSwap::brightness), &ColorSwap::set_brightness)
    .method(REFLECTED(ColorSwap::set_hue))
    .method(REFLECTED(ColorSwap::set_saturation))
    .method(REFLECTED(ColorSwap::set_brightness));
