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
