/*
 * Names axis choices as bits, so XY (3) passes both tests.
 */
#pragma once

enum class FlxAxes { NONE = 0, X = 1, Y = 2, XY = 3 };

inline bool hasX(FlxAxes a) { return (static_cast<int>(a) & 1) != 0; }
inline bool hasY(FlxAxes a) { return (static_cast<int>(a) & 2) != 0; }
