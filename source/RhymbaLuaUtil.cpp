#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "RhymbaLuaHost.h"
#include "core/Std.h"
#include "core/StringTools.h"
#include "flixel/system/FlxG.h"

namespace {

// The pieces of text between the separators, left to right; the text after the last one is always
// a piece. An empty separator cuts between single characters.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        for (size_t i = 0; i < text.size();) {
            // A character is its whole UTF-8 sequence.
            size_t length = 1;
            while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
            pieces.emplace_back(text.substr(i, length));
            i += length;
        }
        return pieces;
    }
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        pieces.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

Dynamic listOf(const std::vector<std::string>& texts) {
    DynArray items;
    items.reserve(texts.size());
    for (const std::string& text : texts) items.emplace_back(text);
    return Dynamic::array(std::move(items));
}

}  // namespace

namespace RhymbaLuaUtil {

Dynamic getColorFromHex(HostCall& call) { return Dynamic(int(call.args.colour(0))); }

Dynamic getRandomInt(HostCall& call) {
    const int32_t min = call.args.integer(0);
    const int32_t max = call.args.integer(1, 2147483647);
    std::vector<int32_t> excluded;
    for (const std::string& piece : split(call.args.text(2, ""), ","))
        if (const std::optional<int32_t> value = readScriptInt(StringTools::trim(piece))) excluded.push_back(*value);
    // Equal bounds give the bound even when it is excluded; a range with every value excluded
    // gives its lower bound rather than drawing for ever.
    return Dynamic(int(FlxG::random.int_(min, max, &excluded)));
}

Dynamic getRandomFloat(HostCall& call) {
    const double min = call.args.number(0);
    const double max = call.args.number(1, 1);
    std::vector<double> excluded;
    for (const std::string& piece : split(call.args.text(2, ""), ",")) {
        const double value = Std::parseFloat(StringTools::trim(piece));
        if (!std::isnan(value)) excluded.push_back(value);
    }
    return Dynamic(FlxG::random.float_(std::min(min, max), std::max(min, max), &excluded));
}

Dynamic getRandomBool(HostCall& call) { return Dynamic(FlxG::random.bool_(call.args.number(0, 50))); }

Dynamic stringStartsWith(HostCall& call) {
    return Dynamic(StringTools::startsWith(call.args.text(0, ""), call.args.text(1, "")));
}

Dynamic stringEndsWith(HostCall& call) {
    return Dynamic(StringTools::endsWith(call.args.text(0, ""), call.args.text(1, "")));
}

Dynamic stringSplit(HostCall& call) { return listOf(split(call.args.text(0, ""), call.args.text(1, ""))); }

Dynamic stringTrim(HostCall& call) { return Dynamic(StringTools::trim(call.args.text(0, ""))); }

}  // namespace RhymbaLuaUtil
