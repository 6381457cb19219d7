/*
 * Turns a loosely typed axes setting into an FlxAxes, trying null, enum value, name and number in
 * that order, and registers the enum's names for reflection.
 */
#include "flixel/util/FlxAxes.h"

#include "core/ClassBuilder.h"
#include "core/EnumInfo.h"

REFLECT_ENUM(FlxAxes, "flixel.util.FlxAxes")
    .value("NONE", FlxAxes::NONE)
    .value("X", FlxAxes::X)
    .value("Y", FlxAxes::Y)
    .value("XY", FlxAxes::XY);

FlxAxes flxAxesFromDynamic(const Dynamic& value, FlxAxes fallback) {
    if (value.isNull()) return fallback;
    if (value.isEnumValue()) return DynamicConvert<FlxAxes>::fromDynamic(value);
    if (value.isString()) {
        const std::string& s = value.asString();
        if (s == "X") return FlxAxes::X;
        if (s == "Y") return FlxAxes::Y;
        if (s == "XY") return FlxAxes::XY;
        if (s == "NONE") return FlxAxes::NONE;
        // Names match exactly, so "x" or "xy" in lower case ends up here.
        return fallback;
    }
    int bits = value.toInt();
    // 0x12 joins bit 1 and 0x10, so 0x11 gives XY, 0x10 gives Y and 4 gives NONE.
    bool x = (bits & 0x01) != 0, y = (bits & 0x12) != 0;
    return x ? (y ? FlxAxes::XY : FlxAxes::X) : (y ? FlxAxes::Y : FlxAxes::NONE);
}
