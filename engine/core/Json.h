#pragma once

#include <string>
#include <string_view>

#include "core/Dynamic.h"

// A parse outcome: the value, or a message with the 1-based line and column of the fault.
struct JsonResult {
    Dynamic value;
    std::string error;
    int line = 0;
    int column = 0;
    bool ok() const { return error.empty(); }
};

// JSON over Dynamic values. Objects keep their key order and every key; a number without a
// fraction or exponent that fits 32 bits is an Int, any other number a Float.
namespace Json {

// Strict JSON: text after the value (other than white space) is an error.
JsonResult parse(std::string_view text);

// Compact form: {"a":1,"b":[1,2]}.
std::string stringify(const Dynamic& value);

// The editors' form: one `indent` per level, every member and element on its own line,
// ": " after keys, closing brackets on their own line at the parent's indentation, [] and {}
// for empty containers, no line break at the end. With `keepFloatPoint`, an integral Float is
// written as "2.0" so that it parses back as a Float.
std::string stringifyPretty(const Dynamic& value, std::string_view indent = "\t", bool keepFloatPoint = false);

// The chart loader's clean-up: trims white space, then drops characters from the end until the
// text ends with "}" (stopping at the empty text), so junk after the last brace is ignored.
std::string_view cutAfterLastBrace(std::string_view text);

}  // namespace Json
