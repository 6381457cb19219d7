/*
 * Provides text helpers for C++ callers and registers them for scripts under the class name
 * StringTools. The functions take views and return new strings, apart from the yes-or-no tests and
 * appendUtf8, which extends the caller's string. The script wrappers at the end read their text
 * through textArg and then call the same functions, so both sides get the same results. Work whose
 * size a script chooses is bounded: replace announces its length to ScriptMemory, while the
 * padding functions and hex cap the width.
 */
#include "core/StringTools.h"

#include <algorithm>
#include <cstdint>

#include "core/ClassBuilder.h"
#include "core/ScriptMemory.h"

namespace StringTools {

namespace {

// Codes 9 to 13 and the space. Bytes from 128 up never match, even where char is signed and they
// are negative.
bool spaceChar(char c) { return (c > 8 && c < 14) || c == ' '; }

// Scripts can ask for any length; padding stops at a megabyte of text.
constexpr int MAX_PADDED = 1 << 20;

}  // namespace

// Any position outside the text, negative ones included, gives false. The sign is tested before
// the cast, which would turn -1 into a huge index.
bool isSpace(std::string_view text, int position) {
    return position >= 0 && size_t(position) < text.size() && spaceChar(text[size_t(position)]);
}

std::string ltrim(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && spaceChar(text[i])) ++i;
    return std::string(text.substr(i));
}

std::string rtrim(std::string_view text) {
    size_t n = text.size();
    while (n > 0 && spaceChar(text[n - 1])) --n;
    return std::string(text.substr(0, n));
}

// The string from rtrim is a temporary that lives until ltrim has copied its part out, so the view
// passed between them stays valid.
std::string trim(std::string_view text) { return ltrim(rtrim(text)); }

// substr shortens its count to what the text has, so a start longer than the text simply compares
// unequal.
bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The size test has to come first: the subtraction would wrap for a longer end, and substr would
// throw.
bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// An empty value is found at position 0, so it counts as contained in any text, even an empty one.
bool contains(std::string_view text, std::string_view value) { return text.find(value) != std::string_view::npos; }

// The counting pass must step through the text just as the building loop does, or the announced
// length would be wrong. "aaa" with "aa" replaced by "b" has one match, so the length is 3 - 2 + 1
// = 2 and the result is "ba".
std::string replace(std::string_view text, std::string_view sub, std::string_view by) {
    // Its length first: script code asking for one past its budget is refused before it is made.
    size_t found = sub.empty() ? (text.empty() ? 0 : text.size() - 1) : 0;
    if (!sub.empty())
        for (size_t at = text.find(sub); at != std::string_view::npos; at = text.find(sub, at + sub.size())) ++found;
    ScriptMemory::need(text.size() - found * sub.size() + found * by.size());
    std::string out;
    // An empty sub needs its own loop, since find would match it at the same place forever. "abc"
    // with "-" gives "a-b-c": two insertions, as counted above.
    if (sub.empty()) {
        for (size_t i = 0; i < text.size(); ++i) {
            if (i > 0) out += by;
            out += text[i];
        }
        return out;
    }
    size_t from = 0;
    for (size_t at = text.find(sub); at != std::string_view::npos; at = text.find(sub, from)) {
        out.append(text.substr(from, at - from));
        out.append(by);
        from = at + sub.size();
    }
    out.append(text.substr(from));
    return out;
}

// Whole copies can overshoot the length: padding "5" with "ab" to 4 gives "abab5". A text already
// long enough comes back unchanged. The clamp also turns a negative length into 0 before the cast
// to size_t, which would make it enormous.
std::string lpad(std::string_view text, std::string_view c, int length) {
    if (c.empty()) return std::string(text);
    std::string pad;
    while (pad.size() + text.size() < size_t(std::clamp(length, 0, MAX_PADDED))) pad += c;
    return pad + std::string(text);
}

// Grows the copy of the text itself, so its size is the running total; the limits are those of
// lpad.
std::string rpad(std::string_view text, std::string_view c, int length) {
    std::string out(text);
    if (c.empty()) return out;
    while (out.size() < size_t(std::clamp(length, 0, MAX_PADDED))) out += c;
    return out;
}

// Working on the unsigned pattern makes the shift bring in zeros, so the loop ends for negative
// values too: -1 gives "FFFFFFFF". Extra digits are never cut, and 255 with 4 digits gives "00FF".
std::string hex(int value, int digits) {
    static const char HEX[] = "0123456789ABCDEF";
    uint32_t v = uint32_t(value);
    std::string out;
    // The body runs once before the test, so zero yields "0" and not an empty string.
    do {
        out.insert(out.begin(), HEX[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    // Content can ask for any width; more than 64 digits is never meant.
    while (int(out.size()) < std::min(digits, 64)) out.insert(out.begin(), '0');
    return out;
}

// The lead byte tells how many bytes follow, and each following byte carries six bits. 0xE9
// becomes C3 A9, 0x20AC becomes E2 82 AC and 0x1F600 becomes F0 9F 98 80. The function expects a
// complete code point: the two halves of a surrogate pair must be joined before the call.
void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace StringTools

namespace {

// A class of statics only, for the registry.
struct StringToolsClass {};

// A missing or null argument reads as empty text, so a script may leave out trailing text
// arguments. Without the null test, null would turn into the word "null".
std::string textArg(std::vector<Dynamic>& a, size_t i) { return i < a.size() && !a[i].isNull() ? a[i].toString() : ""; }

}  // namespace

// The strings made by textArg are temporaries viewed by the helper; they last until the end of the
// full expression, by which time the result no longer refers to them.
REFLECT_CLASS(StringToolsClass, "StringTools")
    .staticMethodFn("trim", 1, [](std::vector<Dynamic>& a) { return Dynamic(StringTools::trim(textArg(a, 0))); })
    .staticMethodFn("ltrim", 1, [](std::vector<Dynamic>& a) { return Dynamic(StringTools::ltrim(textArg(a, 0))); })
    .staticMethodFn("rtrim", 1, [](std::vector<Dynamic>& a) { return Dynamic(StringTools::rtrim(textArg(a, 0))); })
    .staticMethodFn("isSpace", 2,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(StringTools::isSpace(textArg(a, 0), a.size() > 1 ? a[1].toInt() : 0));
                    })
    .staticMethodFn("startsWith", 2,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(StringTools::startsWith(textArg(a, 0), textArg(a, 1)));
                    })
    .staticMethodFn("endsWith", 2,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(StringTools::endsWith(textArg(a, 0), textArg(a, 1)));
                    })
    .staticMethodFn("contains", 2,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(StringTools::contains(textArg(a, 0), textArg(a, 1)));
                    })
    .staticMethodFn("replace", 3,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(StringTools::replace(textArg(a, 0), textArg(a, 1), textArg(a, 2)));
                    })
    .staticMethodFn("lpad", 3,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(
                            StringTools::lpad(textArg(a, 0), textArg(a, 1), a.size() > 2 ? a[2].toInt() : 0));
                    })
    .staticMethodFn("rpad", 3,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(
                            StringTools::rpad(textArg(a, 0), textArg(a, 1), a.size() > 2 ? a[2].toInt() : 0));
                    })
    .staticMethodFn("hex", -1, [](std::vector<Dynamic>& a) {
        // With no arguments the value is 0, and a missing or null width means no padding, so an
        // empty call gives "0".
        return Dynamic(
            StringTools::hex(a.empty() ? 0 : a[0].toInt(), a.size() > 1 && !a[1].isNull() ? a[1].toInt() : 0));
    });
