#pragma once

#include <optional>
#include <string>

// The platform's named blend modes. The renderer draws most with GL's fixed blending and
// DIFFERENCE, HARDLIGHT and OVERLAY with a pass that reads what is under the sprite; LAYER and
// SHADER draw as NORMAL. DARKEN and LIGHTEN are exact for opaque and clear pixels only.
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

// Lower-case name ("add", "multiply", ...), any letter case and surrounding spaces accepted;
// unknown names yield nothing.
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
