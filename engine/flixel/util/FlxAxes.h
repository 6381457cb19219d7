#pragma once

class Dynamic;

enum class FlxAxes { NONE = 0, X = 1, Y = 2, XY = 3 };

inline bool hasX(FlxAxes a) { return (static_cast<int>(a) & 1) != 0; }
inline bool hasY(FlxAxes a) { return (static_cast<int>(a) & 2) != 0; }

// Axes given by name: an FlxAxes value, its name ("X", "Y", "XY", "NONE"), or a number (bit 0
// is x; bit 1 or the platform's 0x10 is y). Null gives fallback.
FlxAxes flxAxesFromDynamic(const Dynamic& value, FlxAxes fallback = FlxAxes::XY);
