/*
 * Builds, parses, mixes and measures colours packed as 32-bit ARGB, and exposes them by name to
 * the reflection layer. The makers of a colour from channels end in fromRGB, which clamps each
 * channel, so out-of-range input saturates instead of spilling into a neighbouring byte. Crossing
 * into Dynamic, a colour is a signed 32-bit int with the same bits, and the reflected static
 * methods read their arguments with defaults before calling the C++ functions.
 */
#include "core/FlxColor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/ClassBuilder.h"
#include "core/Dynamic.h"

namespace {

int clampByte(int v) { return std::clamp(v, 0, 255); }

struct NamedColor {
    const char* name;
    uint32_t value;
};

// Names must be lower case, since fromString lowers its input before comparing.
constexpr NamedColor NAMED_COLORS[] = {
    {"transparent", FlxColor::TRANSPARENT},
    {"white", FlxColor::WHITE},
    {"gray", FlxColor::GRAY},
    {"black", FlxColor::BLACK},
    {"green", FlxColor::GREEN},
    {"lime", FlxColor::LIME},
    {"yellow", FlxColor::YELLOW},
    {"orange", FlxColor::ORANGE},
    {"red", FlxColor::RED},
    {"purple", FlxColor::PURPLE},
    {"blue", FlxColor::BLUE},
    {"brown", FlxColor::BROWN},
    {"pink", FlxColor::PINK},
    {"magenta", FlxColor::MAGENTA},
    {"cyan", FlxColor::CYAN},
};

}  // namespace

// Alpha takes the top byte, then red, green and blue: (255, 128, 0, 255) gives 0xFFFF8000, and a
// red of 300 counts as 255.
FlxColor FlxColor::fromRGB(int r, int g, int b, int a) {
    return FlxColor((uint32_t(clampByte(a)) << 24) | (uint32_t(clampByte(r)) << 16) | (uint32_t(clampByte(g)) << 8) |
                    uint32_t(clampByte(b)));
}

// Rounds to the nearest byte, so 0.5 becomes 127.5 and then 128; values outside 0 to 1 are clamped
// by fromRGB.
FlxColor FlxColor::fromRGBFloat(double r, double g, double b, double a) {
    return fromRGB(int(std::round(r * 255)), int(std::round(g * 255)), int(std::round(b * 255)),
                   int(std::round(a * 255)));
}

FlxColor FlxColor::fromHSB(double hue, double saturation, double brightness, double alpha) {
    double chroma = brightness * saturation;
    double match = brightness - chroma;
    double h = std::fmod(hue, 360.0);
    // fmod keeps the sign of its input, so a hue of -30 stays -30 until it is wrapped to 330.
    if (h < 0) h += 360;
    double hp = h / 60.0;
    // The second strongest channel: it rises from 0 to chroma and falls back over each pair of
    // 60-degree sectors.
    double x = chroma * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1) {
        r = chroma;
        g = x;
    } else if (hp < 2) {
        r = x;
        g = chroma;
    } else if (hp < 3) {
        g = chroma;
        b = x;
    } else if (hp < 4) {
        g = x;
        b = chroma;
    } else if (hp < 5) {
        r = x;
        b = chroma;
    } else {
        r = chroma;
        b = x;
    }
    // Adding `match` to all three channels lifts the strongest one to exactly the brightness.
    return fromRGBFloat(r + match, g + match, b + match, alpha);
}

// Accepts #RRGGBB, #AARRGGBB, the same digits after 0x, or a colour name in any letter case, with
// surrounding spaces ignored. Bare hex digits without a prefix are looked up as a name and give
// nothing.
std::optional<FlxColor> FlxColor::fromString(const std::string& text) {
    std::string s = text;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(s.begin());
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::string digits;
    if (!s.empty() && s[0] == '#') digits = s.substr(1);
    else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) digits = s.substr(2);
    if (!digits.empty()) {
        // Limiting the length to 6 or 8 also guarantees that the shifts below lose no digit from
        // the 32 bits.
        if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
        uint32_t v = 0;
        for (char c : digits) {
            if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
            int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
            v = (v << 4) | uint32_t(d);
        }
        // Six digits carry no alpha, so the colour is made opaque: "#FF8000" gives 0xFFFF8000,
        // while "0x80FF0000" keeps its own alpha of 0x80.
        if (digits.size() == 6) v |= 0xFF000000u;
        return FlxColor(v);
    }
    std::string lower;
    for (char c : s) lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& nc : NAMED_COLORS)
        if (lower == nc.name) return FlxColor(nc.value);
    return std::nullopt;
}

FlxColor FlxColor::interpolate(FlxColor a, FlxColor b, double factor) {
    // Truncates rather than rounds: halfway from 0 to 255 is 127, not 128. A factor outside 0 to 1
    // extrapolates, and fromRGB then clamps the result.
    auto mix = [factor](int x, int y) { return int((y - x) * factor + x); };
    return fromRGB(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                   mix(a.alpha(), b.alpha()));
}

double FlxColor::hue() const {
    double r = redFloat(), g = greenFloat(), b = blueFloat();
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double d = mx - mn;
    // Greys have no hue; returning 0 here also avoids dividing by zero below.
    if (d == 0) return 0;
    double h;
    if (mx == r) h = std::fmod((g - b) / d, 6.0);
    else if (mx == g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h *= 60;
    // Between magenta and red the first branch is negative: channels 1, 0, 0.5 give -0.5, then
    // -30, wrapped to 330.
    if (h < 0) h += 360;
    return h;
}

double FlxColor::saturation() const {
    double mx = std::max({redFloat(), greenFloat(), blueFloat()});
    double mn = std::min({redFloat(), greenFloat(), blueFloat()});
    // Black would divide by zero, so it counts as unsaturated.
    return mx == 0 ? 0 : (mx - mn) / mx;
}

// The strongest channel alone, as in HSB, so pure blue is as bright as white.
double FlxColor::brightness() const { return std::max({redFloat(), greenFloat(), blueFloat()}); }

// Each setter clears only its own byte, then puts the clamped value in its place, leaving the
// other three channels untouched.
void FlxColor::setRed(int v) { value = (value & 0xFF00FFFFu) | (uint32_t(clampByte(v)) << 16); }
void FlxColor::setGreen(int v) { value = (value & 0xFFFF00FFu) | (uint32_t(clampByte(v)) << 8); }
void FlxColor::setBlue(int v) { value = (value & 0xFFFFFF00u) | uint32_t(clampByte(v)); }
void FlxColor::setAlpha(int v) { value = (value & 0x00FFFFFFu) | (uint32_t(clampByte(v)) << 24); }
// Clamping comes before the conversion, so a huge factor cannot overflow the int.
void FlxColor::setAlphaFloat(double v) { setAlpha(int(std::round(std::clamp(v, 0.0, 1.0) * 255))); }

std::string FlxColor::toHexString(bool alpha, bool prefix) const {
    char buf[16];
    // Zero padding keeps the width fixed, so a transparent blue prints as 000000FF. The longest
    // result, prefix and terminator included, takes 11 of the 16 bytes.
    if (alpha) std::snprintf(buf, sizeof buf, "%s%08X", prefix ? "0x" : "", value);
    else std::snprintf(buf, sizeof buf, "%s%06X", prefix ? "0x" : "", value & 0xFFFFFFu);
    return buf;
}

// Alpha is dropped, so reading the text back with fromString gives the opaque colour.
std::string FlxColor::toWebString() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", value & 0xFFFFFFu);
    return buf;
}

// Opaque colours come out negative, as their top bit is set: 0xFFFFFFFF becomes -1. fromDynamic
// casts back to the same bits.
Dynamic DynamicConvert<FlxColor, void>::toDynamic(FlxColor color) {
    return Dynamic(static_cast<int>(static_cast<int32_t>(color.value)));
}

FlxColor DynamicConvert<FlxColor, void>::fromDynamic(const Dynamic& value) {
    return FlxColor(static_cast<uint32_t>(value.toInt()));
}

namespace {

Dynamic colorValue(FlxColor c) { return DynamicConvert<FlxColor>::toDynamic(c); }
double num(const std::vector<Dynamic>& a, size_t i, double fallback) {
    return i < a.size() && !a[i].isNull() ? a[i].toFloat() : fallback;
}
// A missing or null argument gives a default-constructed colour instead of being converted.
FlxColor colorArg(const std::vector<Dynamic>& a, size_t i) {
    return i < a.size() && !a[i].isNull() ? DynamicConvert<FlxColor>::fromDynamic(a[i]) : FlxColor();
}

}  // namespace

// By name a colour is an Int; the class offers the named colours and the ways to make one.
REFLECT_CLASS(FlxColor, "flixel.util.FlxColor")
    .staticProperty(
        "TRANSPARENT", +[] { return colorValue(FlxColor::TRANSPARENT); }, nullptr)
    .staticProperty(
        "WHITE", +[] { return colorValue(FlxColor::WHITE); }, nullptr)
    .staticProperty(
        "GRAY", +[] { return colorValue(FlxColor::GRAY); }, nullptr)
    .staticProperty(
        "BLACK", +[] { return colorValue(FlxColor::BLACK); }, nullptr)
    .staticProperty(
        "GREEN", +[] { return colorValue(FlxColor::GREEN); }, nullptr)
    .staticProperty(
        "LIME", +[] { return colorValue(FlxColor::LIME); }, nullptr)
    .staticProperty(
        "YELLOW", +[] { return colorValue(FlxColor::YELLOW); }, nullptr)
    .staticProperty(
        "ORANGE", +[] { return colorValue(FlxColor::ORANGE); }, nullptr)
    .staticProperty(
        "RED", +[] { return colorValue(FlxColor::RED); }, nullptr)
    .staticProperty(
        "PURPLE", +[] { return colorValue(FlxColor::PURPLE); }, nullptr)
    .staticProperty(
        "BLUE", +[] { return colorValue(FlxColor::BLUE); }, nullptr)
    .staticProperty(
        "BROWN", +[] { return colorValue(FlxColor::BROWN); }, nullptr)
    .staticProperty(
        "PINK", +[] { return colorValue(FlxColor::PINK); }, nullptr)
    .staticProperty(
        "MAGENTA", +[] { return colorValue(FlxColor::MAGENTA); }, nullptr)
    .staticProperty(
        "CYAN", +[] { return colorValue(FlxColor::CYAN); }, nullptr)
    .staticMethodFn("fromRGB", -1,
                    [](std::vector<Dynamic>& a) {
                        // Fractions are cut off by the int casts, so 127.9 counts as 127; a
                        // missing alpha means opaque.
                        return colorValue(FlxColor::fromRGB(int(num(a, 0, 0)), int(num(a, 1, 0)), int(num(a, 2, 0)),
                                                            int(num(a, 3, 255))));
                    })
    .staticMethodFn("fromRGBFloat", -1,
                    [](std::vector<Dynamic>& a) {
                        // Channels are fractions here, so the opaque default is 1 rather than 255.
                        return colorValue(
                            FlxColor::fromRGBFloat(num(a, 0, 0), num(a, 1, 0), num(a, 2, 0), num(a, 3, 1)));
                    })
    .staticMethodFn("fromHSB", -1,
                    [](std::vector<Dynamic>& a) {
                        return colorValue(FlxColor::fromHSB(num(a, 0, 0), num(a, 1, 0), num(a, 2, 0), num(a, 3, 1)));
                    })
    .staticMethodFn("fromInt", 1, [](std::vector<Dynamic>& a) { return colorValue(colorArg(a, 0)); })
    // Text that names no colour gives null, as the platform's does.
    .staticMethodFn("fromString", 1,
                    [](std::vector<Dynamic>& a) {
                        auto c = FlxColor::fromString(a.empty() ? std::string() : a[0].toString());
                        return c ? colorValue(*c) : Dynamic();
                    })
    .staticMethodFn("interpolate", -1, [](std::vector<Dynamic>& a) {
        // Without a factor the two colours are mixed halfway.
        return colorValue(FlxColor::interpolate(colorArg(a, 0), colorArg(a, 1), num(a, 2, 0.5)));
    });
