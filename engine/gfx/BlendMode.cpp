/*
 * Turns blend modes into names and back through one table indexed by the enum's value; script
 * values take the same path.
 */
#include "gfx/BlendMode.h"

#include <cctype>

#include "core/Dynamic.h"
#include "core/StringTools.h"

namespace {

// Entry i must name the enumerator of value i, so both lists change together: MULTIPLY is 9, as is
// "multiply" here.
constexpr const char* NAMES[] = {"add",       "alpha",   "darken", "difference", "erase",
                                 "hardlight", "invert",  "layer",  "lighten",    "multiply",
                                 "normal",    "overlay", "screen", "shader",     "subtract"};

}  // namespace

std::optional<BlendMode> blendModeFromString(const std::string& name) {
    std::string lower;
    // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte may be.
    for (char c : StringTools::trim(name)) lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < int(std::size(NAMES)); ++i)
        if (lower == NAMES[i]) return static_cast<BlendMode>(i);
    return std::nullopt;
}

const char* blendModeName(BlendMode mode) {
    int i = static_cast<int>(mode);
    if (i < 0 || i >= int(std::size(NAMES))) return "normal";
    return NAMES[i];
}

Dynamic DynamicConvert<BlendMode, void>::toDynamic(BlendMode mode) { return Dynamic(blendModeName(mode)); }

BlendMode DynamicConvert<BlendMode, void>::fromDynamic(const Dynamic& value) {
    if (value.isString()) return blendModeFromString(value.asString()).value_or(BlendMode::NORMAL);
    // SUBTRACT must stay last for this bound: 14 is accepted, 15 falls through to NORMAL.
    if (value.isNumber() && value.toInt() >= 0 && value.toInt() <= int(BlendMode::SUBTRACT))
        return BlendMode(value.toInt());
    return BlendMode::NORMAL;
}
