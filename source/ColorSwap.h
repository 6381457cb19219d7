#pragma once

#include "core/Dynamic.h"
#include "core/Object.h"
#include "flixel/shaders/FlxGraphicsShader.h"

#include <memory>
#include <string>

// The hue, saturation and brightness shift shader of notes, receptors, splashes and the title
// screen. Besides the standard uniforms it declares `uTime` (hue in turns, saturation added,
// brightness as a relative change) and `awesomeOutline` (transparent pixels three texels from
// ink turn white).
class ColorSwapShader : public FlxGraphicsShader, public std::enable_shared_from_this<ColorSwapShader> {
public:
    ColorSwapShader();

    static const char* const FRAGMENT_SOURCE;
};

// A shader uniform reached by name from scripts: its `value` is the uniform's list of numbers
// (or of Bools for a bool uniform), read from and written into the shader.
class ShaderParameterView {
public:
    ShaderParameterView(std::shared_ptr<FlxGraphicsShader> shader, std::string name, bool boolean);

    Dynamic getValue() const;
    void setValue(const Dynamic& value);

private:
    std::shared_ptr<FlxGraphicsShader> shader_;
    std::string name_;
    bool boolean_;
};

// Owns one ColorSwapShader and keeps its `uTime` uniform equal to the three shift values, so a
// sprite that carries `shader` is drawn with them from the next frame on.
class ColorSwap : public Object {
public:
    ColorSwap();

    std::shared_ptr<ColorSwapShader> shader;
    double hue = 0;
    double saturation = 0;
    double brightness = 0;

    double set_hue(double value);
    double set_saturation(double value);
    double set_brightness(double value);

private:
    void storeComponent(size_t index, double value);
};
