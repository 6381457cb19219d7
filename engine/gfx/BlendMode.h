#pragma once

#include <optional>
#include <string>

// The platform's named blend modes. The renderer draws those GL's fixed blending can express
// (ADD, ALPHA, DARKEN, ERASE, INVERT, LIGHTEN, MULTIPLY, NORMAL, SCREEN, SUBTRACT); the others
// draw as NORMAL.
enum class BlendMode {
    ADD,
    ALPHA,
    DARKEN,
    DIFFERENCE,
    ERASE,
    HARDLIGHT,
    INVERT,
    LAYER,
    LIGHTEN,
    MULTIPLY,
    NORMAL,
    OVERLAY,
    SCREEN,
    SHADER,
    SUBTRACT,
};

// Lower-case name ("add", "multiply", ...), any letter case accepted; unknown names yield nothing.
std::optional<BlendMode> blendModeFromString(const std::string& name);
const char* blendModeName(BlendMode mode);

class Dynamic;
template <class T, class Enable> struct DynamicConvert;

// By name a blend mode is its lower-case name; a name (any case) or the mode's number is read
// back, and null or anything unknown is NORMAL.
template <> struct DynamicConvert<BlendMode, void> {
    static Dynamic toDynamic(BlendMode mode);
    static BlendMode fromDynamic(const Dynamic& value);
};
