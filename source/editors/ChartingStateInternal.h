#pragma once

#include <cmath>

#include "core/FlxSave.h"
#include "editors/EditorKeys.h"
#include "flixel/system/FlxG.h"

// Small helpers shared by the chart editor's files.
namespace ChartingKeys {

// The keys every editor reads, under the names the chart editor's files know.
using EditorKeys::justPressed;
using EditorKeys::pressed;

// An editor option kept in the main save slot: a number counts by its whole part, anything
// else but true is false.
inline bool savedOption(const char* key) {
    const Dynamic value = FlxG::save.data[key];
    if (value.isBool()) return value.asBool();
    if (value.isNumber()) return std::trunc(value.toFloat()) != 0;
    return false;
}

}  // namespace ChartingKeys
