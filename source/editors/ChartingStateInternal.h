#pragma once

#include <cmath>

#include "core/FlxSave.h"
#include "flixel/system/FlxG.h"

// The chart editor's options as the main save slot keeps them.
namespace ChartingOptions {

// A number counts by its whole part, anything else but true is false.
inline bool savedOption(const char* key) {
    const Dynamic value = FlxG::save.data[key];
    if (value.isBool()) return value.asBool();
    if (value.isNumber()) return std::trunc(value.toFloat()) != 0;
    return false;
}

}  // namespace ChartingOptions
