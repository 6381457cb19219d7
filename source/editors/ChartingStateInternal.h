#pragma once

#include <cmath>

#include "core/FlxSave.h"
#include "flixel/system/FlxG.h"
#include "input/FlxKeyboard.h"

// Small helpers shared by the chart editor's files.
namespace ChartingKeys {

inline bool pressed(int key) { return FlxG::keys && FlxG::keys->pressed(key); }
inline bool justPressed(int key) { return FlxG::keys && FlxG::keys->justPressed(key); }

// An editor option kept in the main save slot: a number counts by its whole part, anything
// else but true is false.
inline bool savedOption(const char* key) {
    const Dynamic value = FlxG::save.data[key];
    if (value.isBool()) return value.asBool();
    if (value.isNumber()) return std::trunc(value.toFloat()) != 0;
    return false;
}

}  // namespace ChartingKeys
