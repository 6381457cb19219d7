/*
 * Turns dynamic values into text, and text into numbers. string starts appendText at depth 0; that
 * function calls itself for nested containers, sends floats to formatFloat and leaves ordinary
 * instances to appendInstance. On the reading side scanDecimal marks where a number lies, and
 * parseFloat, leadingInt and isDecimal each work from those marks, so they agree on what a number
 * is. parseInt has a loop of its own because it also reads hex. The file keeps no state between
 * calls.
 */
#include "core/Std.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/ClassInfo.h"
#include "core/EnumInfo.h"
#include "core/ListView.h"
#include "core/MapView.h"

namespace Std {

namespace {

// The range from tab to carriage return is codes 9 to 13. Bytes of multi-byte UTF-8 characters
// fall outside both tests, whether char is signed or not.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void appendText(std::string& out, const Dynamic& value, int depth);

// Tries the object's own toString method first, then its class name, and falls back to "Object"
// for an instance with no class or with an unnamed one.
void appendInstance(std::string& out, const InstanceRef& ref) {
    if (ref.cls) {
        InstanceRef self = ref;
        // A member called toString counts only when it is a method; a field of that name is passed
        // over and the class name is used.
        if (const MemberInfo* m = ref.cls->findMember("toString", self); m && m->kind == MemberKind::Method) {
            Dynamic fn = m->get(self);
            if (fn.isFunction()) {
                // The method may return something other than a string, so its result is turned
                // into text as well.
                out += fn.call().toString();
                return;
            }
        }
        if (!ref.cls->name().empty()) {
            out += ref.cls->name();
            return;
        }
    }
    out += "Object";
}

// A list that holds itself (code can push a list into its own list) would recurse until the stack
// runs out; past this nesting the text stops with "...".
constexpr int MAX_TEXT_DEPTH = 64;

// Appends to one shared string rather than joining the results of nested calls. The depth must
// grow by one at each nested call, or the cutoff below cannot end a cycle. A kind with no case in
// the switch would append nothing.
void appendText(std::string& out, const Dynamic& value, int depth) {
    using K = Dynamic::Kind;
    const K kind = value.kind();
    // Only kinds that can hold other values are cut off; numbers and strings still print at any
    // depth. A list whose single element is itself opens 65 brackets, for depths 0 to 64, then
    // prints "..." at depth 65 and closes them again.
    if (depth > MAX_TEXT_DEPTH &&
        (kind == K::Array || kind == K::Object || kind == K::Map || kind == K::Instance || kind == K::EnumValue)) {
        out += "...";
        return;
    }
    switch (kind) {
        case K::Null:
            out += "null";
            return;
        case K::Bool:
            out += value.asBool() ? "true" : "false";
            return;
        case K::Int:
            out += std::to_string(value.asInt());
            return;
        case K::Float:
            out += formatFloat(value.asFloat());
            return;
        case K::String:
            // Strings go in without quotes or escapes, so a list holding the text "1" and a list
            // holding the number 1 both print as [1]. The text is for reading, not for parsing
            // back.
            out += value.asString();
            return;
        case K::Array: {
            out += '[';
            bool first = true;
            for (const Dynamic& e : value.asArray()) {
                if (!first) out += ',';
                first = false;
                appendText(out, e, depth + 1);
            }
            out += ']';
            return;
        }
        case K::Object: {
            const auto& entries = value.asObject().entries();
            if (entries.empty()) {
                out += "{}";
                return;
            }
            out += '{';
            bool first = true;
            for (const auto& [k, v] : entries) {
                if (!first) out += ", ";
                first = false;
                out += k;
                out += ": ";
                appendText(out, v, depth + 1);
            }
            out += '}';
            return;
        }
        case K::Map: {
            out += '{';
            bool first = true;
            for (const auto& [k, v] : value.asMap().entries()) {
                if (!first) out += ", ";
                first = false;
                // Keys of a map are dynamic values themselves and take the same path as the
                // values, unlike the keys of a record, which are appended directly.
                appendText(out, k, depth + 1);
                out += " => ";
                appendText(out, v, depth + 1);
            }
            out += '}';
            return;
        }
        case K::Instance:
            // A container seen in place prints as the list or map it shows.
            if (const ListView* list = ListView::of(value)) appendText(out, list->toArray(), depth + 1);
            else if (const MapView* map = MapView::of(value)) appendText(out, map->toMap(), depth + 1);
            else appendInstance(out, value.asInstance());
            return;
        case K::Function:
            out += "<function>";
            return;
        case K::Class:
            out += value.asClass()->name();
            return;
        case K::Enum:
            out += value.asEnum()->name();
            return;
        case K::EnumValue: {
            const EnumValueData& e = value.asEnumValue();
            out += e.enumInfo->name();
            out += '.';
            // The index stored in the value selects the constructor's name from its enum, so it
            // must lie within that enum's constructor list.
            out += e.enumInfo->constructors()[static_cast<size_t>(e.index)].name;
            if (!e.args.empty()) {
                out += '(';
                for (size_t i = 0; i < e.args.size(); ++i) {
                    if (i) out += ',';
                    appendText(out, e.args[i], depth + 1);
                }
                out += ')';
            }
            return;
        }
    }
}

}  // namespace

std::string string(const Dynamic& value) {
    std::string out;
    appendText(out, value, 0);
    return out;
}

// NaN and the infinities are spelled out first, because to_chars would write them as "nan" and
// "inf".
std::string formatFloat(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminating zero, so the end of the text has to come from res.ptr. The
    // shortest form of a double fits well within the 64 bytes, which is why the error code is not
    // examined.
    return std::string(buf, res.ptr);
}

// Rounding to 15 digits hides binary noise: the sum 0.1 + 0.2 gives "0.3" here, while formatFloat
// gives "0.30000000000000004".
std::string formatNumber15(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

std::optional<int> parseInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        size_t j = i + 2;
        // The prefix counts only when a hex digit follows. Otherwise the base stays 10 and reading
        // starts at the zero, so "0xg" gives 0 and not nullopt.
        if (j < text.size() && std::isxdigit(static_cast<unsigned char>(text[j]))) {
            base = 16;
            i = j;
        }
    }
    uint64_t value = 0;
    size_t start = i;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        // Below 2^60 one more step cannot overflow: the largest case, (2^60 - 1) * 16 + 15, is
        // exactly 2^64 - 1. Digits after that are still consumed but no longer added.
        if (value < (uint64_t(1) << 60)) value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    // Compared with start rather than 0, so a lone sign or plain spaces count as no number.
    if (i == start) return std::nullopt;
    // Hex text is a 32-bit pattern (colours such as 0xFF999999); decimal wraps the same way.
    uint32_t bits = static_cast<uint32_t>(value);
    // Negating as unsigned is defined for each bit pattern. "-0x10" becomes 0xFFFFFFF0, which
    // reads as -16.
    if (negative) bits = 0u - bits;
    return static_cast<int>(static_cast<int32_t>(bits));
}

// Records positions and digit counts without computing a value, so callers can apply their own
// rules for range and strictness. For " -1.5e3" start is 1, wholeStart is 2, there is one digit on
// each side of the point, and end is 7.
DecimalScan scanDecimal(std::string_view text) {
    DecimalScan scan;
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    scan.start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) scan.negative = text[i++] == '-';
    scan.wholeStart = i;
    auto digit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    for (; digit(i); ++i) ++scan.wholeDigits;
    if (i < text.size() && text[i] == '.') {
        scan.point = true;
        for (++i; digit(i); ++i) ++scan.fractionDigits;
    }
    // A lone sign or point is no number. The point flag is cleared and end goes back to start, so
    // the marked span is empty.
    if (!scan.found()) {
        scan.point = false;
        scan.end = scan.start;
        return scan;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // A second index looks ahead, and i moves only once a digit is found. In "2em" the number
        // therefore ends after the 2.
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (digit(j)) {
            while (digit(j)) ++j;
            i = j;
            scan.exponent = true;
        }
    }
    scan.end = i;
    return scan;
}

double parseFloat(std::string_view text) {
    const DecimalScan scan = scanDecimal(text);
    if (!scan.found()) return std::nan("");
    std::string_view number = text.substr(scan.start, scan.end - scan.start);
    // from_chars accepts a minus sign but not a plus. The span has at least one digit here, so
    // reading its first character is valid.
    if (number[0] == '+') number.remove_prefix(1);
    double value = 0;
    auto res = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves value unchanged when the result is out of range, so it is set here:
    // "1e999" becomes infinity and "-1e-999" becomes -0.0.
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow gives an infinity, underflow zero, as the platform's parser does.
        size_t e = number.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? (scan.negative ? -0.0 : 0.0) : (scan.negative ? -HUGE_VAL : HUGE_VAL);
    }
    return value;
}

// The limit is 2147483648 for negative text and 2147483647 otherwise, so "-3000000000" gives
// -2147483648. Once value reaches the limit, further digits keep it there, and ten times the limit
// still fits in 64 bits.
std::optional<int32_t> leadingInt(std::string_view text) {
    const DecimalScan scan = scanDecimal(text);
    if (scan.wholeDigits == 0) return std::nullopt;
    // One past the largest magnitude each sign can hold saturates, not wraps into another number.
    const int64_t limit = scan.negative ? -int64_t(INT32_MIN) : INT32_MAX;
    int64_t value = 0;
    for (size_t i = scan.wholeStart; i < scan.wholeStart + scan.wholeDigits; ++i)
        value = std::min(limit, value * 10 + (text[i] - '0'));
    return int32_t(scan.negative ? -value : value);
}

// With whole set, "12." and "1e3" are refused for their form, although both have integral values.
bool isDecimal(std::string_view text, bool whole) {
    const DecimalScan scan = scanDecimal(text);
    if (!scan.found() || (whole && (scan.point || scan.exponent))) return false;
    for (size_t i = scan.end; i < text.size(); ++i)
        if (!isSpace(text[i])) return false;
    return true;
}

// The steps go through int64 and uint32 because converting a double straight to an int it does not
// fit is undefined. 4294967297.0 keeps its low 32 bits and gives 1.
int toInt32(double value) {
    if (!std::isfinite(value)) return 0;
    double t = std::trunc(value);
    // The bound lies just under 2^63, about 9.22e18, so the cast to int64 stays in range; larger
    // magnitudes give 0.
    if (std::fabs(t) < 9.2e18)
        return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(t))));
    return 0;
}

}  // namespace Std
