#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/Dynamic.h"

class RhymbaLua;

// The arguments of one host-function call, already converted out of Lua, read by position in the
// kinds the functions declare. Left out and nil are the same: the parameter's default.
class HostArgs {
public:
    explicit HostArgs(std::span<const Dynamic> values) : values_(values) {}

    size_t count() const { return values_.size(); }
    // Null when left out.
    const Dynamic& value(size_t i) const;
    bool given(size_t i) const { return !value(i).isNull(); }

    // Text: a number in its decimal form (whole numbers without a fraction), a Boolean as
    // "true"/"false", a table as the text form of its list or record.
    std::optional<std::string> text(size_t i) const;
    std::string text(size_t i, std::string_view fallback) const;
    // Integer: a number cut toward zero, a text's leading decimal digits (0 when none), a Boolean
    // as 1 or 0, a table as 0.
    int32_t integer(size_t i, int32_t fallback = 0) const;
    // Number: as an integer, but a text reads as a decimal number.
    double number(size_t i, double fallback = 0) const;
    // Boolean: a number is true unless its integer part is 0; a text only when its leading digits
    // read as a non-zero integer (so "true" is false); a table is false.
    bool boolean(size_t i, bool fallback = false) const;

private:
    std::span<const Dynamic> values_;
};

// One call as a host function sees it: the calling script and its arguments. What the function
// gives back crosses into the script as exactly one value (null gives nil).
struct HostCall {
    RhymbaLua& script;
    HostArgs args;
};

using HostFunction = Dynamic (*)(HostCall& call);

// One registration: the global name a script calls and the function behind it.
struct HostRow {
    const char* name;
    HostFunction fn;
};

// Every registration, in the order scripts receive them; a name listed twice keeps its later row.
std::span<const HostRow> hostFunctionTable();
// Gives a running script these rows as global functions as well (the constructor gives it the
// whole table); later rows replace earlier ones of the same name.
void registerHostFunctions(RhymbaLua& script, std::span<const HostRow> rows);

// The integer parse of script texts: "0x"/"0X" at the very start reads hexadecimal digits as an
// unsigned 32-bit pattern (saturating); otherwise blanks, a sign and decimal digits, saturating at
// the 32-bit limits. Reading stops at the first character that does not fit; no digits gives 0.
int32_t parseScriptInt(std::string_view text);
// The same parse, telling "no digits" apart from 0.
std::optional<int32_t> readScriptInt(std::string_view text);
// A colour given by a script: "0x..." read as it is, anything else as "0xff" + text, so RRGGBB is
// opaque; nil reads as the text "null".
int32_t parseScriptColor(const std::optional<std::string>& text);

// Host functions, by concern. None of them sees the Lua state.
namespace RhymbaLuaScripts {
Dynamic debugPrint(HostCall& call);
Dynamic close(HostCall& call);
}  // namespace RhymbaLuaScripts

namespace RhymbaLuaHaxe {
Dynamic runHaxeCode(HostCall& call);
Dynamic addHaxeLibrary(HostCall& call);
}  // namespace RhymbaLuaHaxe

namespace RhymbaLuaUtil {
Dynamic getColorFromHex(HostCall& call);
Dynamic getRandomInt(HostCall& call);
Dynamic getRandomFloat(HostCall& call);
Dynamic getRandomBool(HostCall& call);
Dynamic stringStartsWith(HostCall& call);
Dynamic stringEndsWith(HostCall& call);
Dynamic stringSplit(HostCall& call);
Dynamic stringTrim(HostCall& call);
}  // namespace RhymbaLuaUtil
