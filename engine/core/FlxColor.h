#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A 32-bit ARGB colour. Converts implicitly to and from its integer form, the way content and
// scripts pass colours around as plain numbers.
class FlxColor {
public:
    uint32_t value = 0;

    constexpr FlxColor() = default;
    constexpr FlxColor(uint32_t argb) : value(argb) {}
    constexpr operator uint32_t() const { return value; }

    static constexpr uint32_t TRANSPARENT = 0x00000000;
    static constexpr uint32_t WHITE = 0xFFFFFFFF;
    static constexpr uint32_t GRAY = 0xFF808080;
    static constexpr uint32_t BLACK = 0xFF000000;
    static constexpr uint32_t GREEN = 0xFF008000;
    static constexpr uint32_t LIME = 0xFF00FF00;
    static constexpr uint32_t YELLOW = 0xFFFFFF00;
    static constexpr uint32_t ORANGE = 0xFFFFA500;
    static constexpr uint32_t RED = 0xFFFF0000;
    static constexpr uint32_t PURPLE = 0xFF800080;
    static constexpr uint32_t BLUE = 0xFF0000FF;
    static constexpr uint32_t BROWN = 0xFF8B4513;
    static constexpr uint32_t PINK = 0xFFFFC0CB;
    static constexpr uint32_t MAGENTA = 0xFFFF00FF;
    static constexpr uint32_t CYAN = 0xFF00FFFF;

    static FlxColor fromRGB(int r, int g, int b, int a = 255);
    static FlxColor fromRGBFloat(double r, double g, double b, double a = 1.0);
    // HSB: hue in degrees, saturation and brightness 0..1.
    static FlxColor fromHSB(double hue, double saturation, double brightness, double alpha = 1.0);
    static FlxColor fromInt(uint32_t argb) { return FlxColor(argb); }
    // "#RRGGBB", "#AARRGGBB", "0xRRGGBB", "0xAARRGGBB" or a colour name ("red", "white", ...).
    // Six hex digits mean an opaque colour. Anything else yields nothing.
    static std::optional<FlxColor> fromString(const std::string& text);
    // Component-wise blend from a to b; factor 0 gives a, 1 gives b.
    static FlxColor interpolate(FlxColor a, FlxColor b, double factor = 0.5);

    constexpr int red() const { return (value >> 16) & 0xFF; }
    constexpr int green() const { return (value >> 8) & 0xFF; }
    constexpr int blue() const { return value & 0xFF; }
    constexpr int alpha() const { return (value >> 24) & 0xFF; }
    double redFloat() const { return red() / 255.0; }
    double greenFloat() const { return green() / 255.0; }
    double blueFloat() const { return blue() / 255.0; }
    double alphaFloat() const { return alpha() / 255.0; }
    constexpr uint32_t rgb() const { return value & 0x00FFFFFF; }

    double hue() const;
    double saturation() const;
    double brightness() const;

    void setRed(int v);
    void setGreen(int v);
    void setBlue(int v);
    void setAlpha(int v);
    void setAlphaFloat(double v);

    // "0xAARRGGBB" (or "#RRGGBB" when prefix is "#" and alpha is false).
    std::string toHexString(bool alpha = true, bool prefix = true) const;
    std::string toWebString() const;
};

class Dynamic;
template <class T, class Enable> struct DynamicConvert;

// By name a colour is a plain Int, as content and scripts hand colours around.
template <> struct DynamicConvert<FlxColor, void> {
    static Dynamic toDynamic(FlxColor color);
    static FlxColor fromDynamic(const Dynamic& value);
};
