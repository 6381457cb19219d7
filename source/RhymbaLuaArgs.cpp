/*
 * Reads the arguments a script hands to a host function as text, integer, number, Boolean, colour
 * or list. A reader fetches its value by index, lets a fallback stand in for null where it takes
 * one, and otherwise converts what it got. Where the value is of an unsuitable kind, misfit words
 * what came, misfitAt builds a line with the parameter's name, and tell sends it to the calling
 * script or the trace. Such a line does not end the call, since the reader still returns
 * something; a required text that is null throws instead.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "LuaBridge.h"
#include "PlayState.h"
#include "RhymbaLuaHost.h"
#include "core/ListView.h"
#include "core/Log.h"
#include "core/Std.h"

namespace {

// The -1 for any other character is what ends the digit loop of readScriptInt and what makes
// isColourText refuse a text.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A colour text as parseScriptColor reads it whole: after its "0x", when it has one, one or more
// hexadecimal digits and nothing else ("red" and "#FF0000" are read only in part).
bool isColourText(std::string_view text) {
    if (text.size() >= 2 && text[0] == '0' && text[1] == 'x') text.remove_prefix(2);
    if (text.empty()) return false;
    for (char c : text)
        if (hexDigit(c) < 0) return false;
    return true;
}

bool isTable(const Dynamic& value) {
    return value.isArray() || value.isObject() || value.isMap() || ListView::of(value) != nullptr;
}

// A quoted text in a message line: short, since a line is short.
std::string quoted(const std::string& text) {
    constexpr size_t SHOWN = 40;
    return "\"" + (text.size() > SHOWN ? text.substr(0, SHOWN) + "..." : text) + "\"";
}

std::string numberText(double value) { return Std::string(Dynamic(value)); }

}  // namespace

// Nothing means the value suits the kind or is null; otherwise the result is a phrase that
// misfitAt puts after "is". Booleans and numbers suit every kind but Colour and List, so they
// convert without a line.
std::optional<std::string> misfit(ArgKind kind, const Dynamic& value) {
    switch (value.kind()) {
        case Dynamic::Kind::Null:
            return std::nullopt;
        case Dynamic::Kind::Bool:
            if (kind != ArgKind::Colour && kind != ArgKind::List) return std::nullopt;
            return std::string("the Boolean ") + (value.asBool() ? "true" : "false");
        case Dynamic::Kind::Int:
        case Dynamic::Kind::Float:
            if (kind != ArgKind::Colour && kind != ArgKind::List) return std::nullopt;
            return "the number " + Std::string(value);
        case Dynamic::Kind::String: {
            const std::string& text = value.asString();
            bool fits = true;
            if (kind == ArgKind::Integer || kind == ArgKind::Boolean) fits = Std::isDecimal(text, true);
            else if (kind == ArgKind::Number) fits = Std::isDecimal(text, false);
            else if (kind == ArgKind::Colour) fits = isColourText(text);
            else if (kind == ArgKind::List) fits = false;
            if (fits) return std::nullopt;
            return "the text " + quoted(text);
        }
        default:
            // An object with no entries passes as a list, because it has no named key that would
            // speak against it.
            if (kind == ArgKind::List &&
                (ListView::of(value) || value.isArray() || (value.isObject() && value.asObject().size() == 0)))
                return std::nullopt;
            if (kind == ArgKind::List && value.isObject()) return std::string("a table with named keys");
            return isTable(value) ? std::string("a table") : std::string(kindName(value.kind()));
    }
}

// Each phrase brings its own article, as misfitAt sets it directly after "not ".
std::string_view kindPhrase(ArgKind kind) {
    switch (kind) {
        case ArgKind::Text:
            return "a text";
        case ArgKind::Integer:
            return "an integer";
        case ArgKind::Number:
            return "a number";
        case ArgKind::Boolean:
            return "a Boolean";
        case ArgKind::Colour:
            return "a colour text such as \"FF0000\"";
        case ArgKind::List:
            return "a list";
    }
    return "";
}

// Nothing means no number could be read, which parseScriptInt turns into 0. Hexadecimal reading
// stops at the first other character, so "0x12G" gives 18, while "0x" alone gives nothing.
std::optional<int32_t> readScriptInt(std::string_view text) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint64_t value = 0;
        bool any = false;
        for (size_t i = 2; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
            // The sum is formed in 64 bits and held at 0xFFFFFFFF, so further digits cannot wrap
            // it round: nine F digits still end as 0xFFFFFFFF, which is returned as -1.
            value = std::min<uint64_t>(0xFFFFFFFFu, value * 16 + uint64_t(hexDigit(text[i])));
            any = true;
        }
        if (!any) return std::nullopt;
        return int32_t(uint32_t(value));
    }
    return Std::leadingInt(text);
}

int32_t parseScriptInt(std::string_view text) { return readScriptInt(text).value_or(0); }

// Without "0x" the text gets an opaque alpha in front: "FF0000" becomes "0xffFF0000", which is
// -65536 as a signed value. With "0x" it is read as it stands, so "0xFF0000" keeps an alpha of 0.
// An absent text counts as "null", of which no character is a hexadecimal digit, leaving just
// 0xff, or 255.
int32_t parseScriptColor(const std::optional<std::string>& text) {
    const std::string given = text.value_or("null");
    if (given.size() >= 2 && given[0] == '0' && given[1] == 'x') return parseScriptInt(given);
    return parseScriptInt("0xff" + given);
}

RhymbaLua& HostCall::script() const {
    // Raised as any failure of a host function: the script sees its error, the log its cause.
    if (!caller) throw std::runtime_error(std::string(function) + " needs a song script");
    return *caller;
}

const Dynamic& HostArgs::value(size_t i) const {
    // Static because a reference to it is returned. An index past the end thus reads as null, and
    // an omitted argument behaves like one given as null.
    static const Dynamic none;
    return i < values_.size() ? values_[i] : none;
}

void HostArgs::tell(const std::string& text) const {
    const std::string line = row_ ? std::string(row_->name) + ": " + text : text;
    if (from_) LuaBridge::reportLine(from_, line);
    else trace(line);
}

void HostArgs::tellOnce(const std::string& text) const {
    const std::string line = row_ ? std::string(row_->name) + ": " + text : text;
    // The set holds the line with the function's name in it, so two functions giving the same text
    // are each told once. Without a gameplay state nothing is remembered and the line is told
    // every time.
    if (PlayState::instance && !PlayState::instance->scriptLinesTold.insert(line).second) return;
    // Passes the bare text, since tell puts the function's name in front itself.
    tell(text);
}

void HostArgs::misfitAt(size_t i, ArgKind kind, const std::string& got, const std::string& used) const {
    // The parameter's name from the row's list, else its position.
    std::string name = "argument " + std::to_string(i + 1);
    if (row_) {
        std::string_view names = row_->params;
        // Drops one name per step: for index 2 in "tag, x, y" it cuts "tag, " and "x, " and leaves
        // "y". A list that is too short ends up empty, and the position, "argument 3", stays as
        // the name.
        for (size_t k = 0; k < i && !names.empty(); ++k) {
            const size_t comma = names.find(", ");
            names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 2);
        }
        if (const std::string_view own = names.substr(0, names.find(", ")); !own.empty()) name = own;
    }
    // A full line reads, after the function's name: x is the text "abc", not a number; 0 is used.
    // An empty `used` leaves out the last part.
    tell(name + " is " + got + ", not " + std::string(kindPhrase(kind)) +
         (used.empty() ? "" : "; " + used + " is used"));
}

// Numbers and Booleans become text silently; a table is turned into text too, but with a line.
std::optional<std::string> HostArgs::text(size_t i) const {
    const Dynamic& v = value(i);
    if (v.isNull()) return std::nullopt;
    if (v.isString()) return v.asString();
    std::string shown = Std::string(v);
    if (auto got = misfit(ArgKind::Text, v)) [[unlikely]]
        misfitAt(i, ArgKind::Text, *got, "the text " + ::quoted(shown));
    return shown;
}

std::string HostArgs::text(size_t i, std::string_view fallback) const {
    std::optional<std::string> given = text(i);
    return given ? std::move(*given) : std::string(fallback);
}

// Only null counts as missing, so an empty text is accepted. The position in the exception starts
// at 1.
std::string HostArgs::required(size_t i) const {
    std::optional<std::string> given = text(i);
    if (!given) throw MissingArgument(int(i) + 1);
    return std::move(*given);
}

int32_t HostArgs::integer(size_t i, int32_t fallback) const {
    const Dynamic& v = value(i);
    int32_t read = 0;
    switch (v.kind()) {
        case Dynamic::Kind::Null:
            return fallback;
        case Dynamic::Kind::Bool:
            return v.asBool() ? 1 : 0;
        case Dynamic::Kind::Int:
            return v.asInt();
        case Dynamic::Kind::Float:
            return Std::toInt32(v.asFloat());
        case Dynamic::Kind::String:
            read = Std::leadingInt(v.asString()).value_or(0);
            break;
        default:
            break;
    }
    // Reached by texts and by kinds with no integer reading, such as tables, which leave `read` at
    // 0. A text that is a whole decimal integer gives no misfit and so no line.
    if (auto got = misfit(ArgKind::Integer, v)) misfitAt(i, ArgKind::Integer, *got, std::to_string(read));
    return read;
}

double HostArgs::number(size_t i, double fallback) const {
    const Dynamic& v = value(i);
    switch (v.kind()) {
        case Dynamic::Kind::Null:
            return fallback;
        case Dynamic::Kind::Bool:
            return v.asBool() ? 1 : 0;
        case Dynamic::Kind::Int:
        case Dynamic::Kind::Float:
            return v.toFloat();
        default:
            break;
    }
    const double read = v.isString() ? v.toFloat() : 0;
    if (auto got = misfit(ArgKind::Number, v)) misfitAt(i, ArgKind::Number, *got, numberText(read));
    return read;
}

bool HostArgs::boolean(size_t i, bool fallback) const {
    const Dynamic& v = value(i);
    bool read = false;
    switch (v.kind()) {
        case Dynamic::Kind::Null:
            return fallback;
        case Dynamic::Kind::Bool:
            return v.asBool();
        case Dynamic::Kind::Int:
            return v.asInt() != 0;
        case Dynamic::Kind::Float:
            // The fraction is cut first, so 0.5 is false. NaN needs its own test, because its
            // truncated value also compares unequal to 0.
            return std::trunc(v.asFloat()) != 0 && !std::isnan(v.asFloat());
        case Dynamic::Kind::String:
            // A text counts by its leading integer, not by its word: "true" has none, reads as
            // false and is reported.
            read = Std::leadingInt(v.asString()).value_or(0) != 0;
            break;
        default:
            break;
    }
    if (auto got = misfit(ArgKind::Boolean, v)) misfitAt(i, ArgKind::Boolean, *got, read ? "true" : "false");
    return read;
}

int32_t HostArgs::colour(size_t i) const {
    const Dynamic& v = value(i);
    if (v.isString()) [[likely]] {
        if (isColourText(v.asString())) return parseScriptColor(v.asString());
    } else if (v.isNull()) {
        return parseScriptColor(std::nullopt);
    }
    // Read as the text it gives, as colours always were; the line says what the script gave.
    const int32_t read = parseScriptColor(v.isString() ? v.asString() : Std::string(v));
    if (auto got = misfit(ArgKind::Colour, v)) misfitAt(i, ArgKind::Colour, *got, "");
    return read;
}

// The value comes back as given even after a line, so a caller must check that it is an array
// before using it as one. Null, a list seen in place and an empty object come back without a line.
const Dynamic& HostArgs::list(size_t i) const {
    const Dynamic& v = value(i);
    if (v.isArray()) [[likely]]
        return v;
    if (auto got = misfit(ArgKind::List, v)) misfitAt(i, ArgKind::List, *got, "");
    return v;
}
