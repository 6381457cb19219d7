#pragma once

#include "core/Dynamic.h"
#include "core/Object.h"
#include "flixel/shaders/FlxGraphicsShader.h"
#include "gfx/DrawList.h"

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

class FlxSprite;

// A hue, saturation and brightness shift. Sprites that wear it through wear() are drawn by the
// engine's colour-swap program with the values carried in their vertices, so no shader object
// is needed and sprites of different shifts still draw in one batch. `shader` is made only when
// asked for (by name, or by ensureShader) for sprites that take it as their own shader; from
// then on its `uTime` uniform follows the three values.
class ColorSwap : public Object {
public:
    ColorSwap();

    // Null until ensureShader() or a read of `shader` by name.
    std::shared_ptr<ColorSwapShader> shader;
    double hue = 0;
    double saturation = 0;
    double brightness = 0;

    double set_hue(double value);
    double set_saturation(double value);
    double set_brightness(double value);

    // Makes the shader object when there is none. Sprites wearing this swap then draw with it,
    // so that what is done to the shader directly shows on them.
    const std::shared_ptr<ColorSwapShader>& ensureShader();
    void dropShader();
    // Draws sprite with this shift (sprite must not outlive the swap's owner's hold on it: the
    // sprite keeps the swap alive).
    void wear(FlxSprite& sprite);

private:
    void storeComponent(size_t index, double value);
    HsvShift shift_;
};
