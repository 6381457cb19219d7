#pragma once

#include "flixel/system/FlxG.h"
#include "input/FlxKeyboard.h"

// Small helpers shared by the chart editor's files.
namespace ChartingKeys {

inline bool pressed(int key) { return FlxG::keys && FlxG::keys->pressed(key); }
inline bool justPressed(int key) { return FlxG::keys && FlxG::keys->justPressed(key); }

}  // namespace ChartingKeys
