#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/Dynamic.h"

// The platform's standard helpers over dynamic values.
namespace Std {

// The one text form of values: integers in decimal; floats in the shortest form that reads
// back to the same double (an integral float has no fraction: 150.0 gives "150"); "NaN",
// "Infinity", "-Infinity"; true/false; "null"; lists "[a,b]"; records "{a: 1, b: x}"; maps
// "{k => v}"; enum values "Enum.Ctor" or "Enum.Ctor(a,b)"; objects their toString method or
// dotted class name.
std::string string(const Dynamic& value);

// Decimal text of a double with at most 15 significant digits and no trailing zeros (the
// "%.15g" form); for displayed numbers where a short, rounded form is wanted.
std::string formatNumber15(double value);

// Shortest round-trip decimal text of a double (no "NaN"/"Infinity" handling beyond the
// spelling above).
std::string formatFloat(double value);

// Leading whitespace, an optional sign, then decimal digits or "0x" and hex digits; reading
// stops at the first other character. No digits: nullopt.
std::optional<int> parseInt(std::string_view text);

// Leading whitespace, sign, digits, fraction, exponent; reading stops at the first character
// that does not continue the number. No number: NaN.
double parseFloat(std::string_view text);

// Truncation toward zero into 32 bits (wrapping, so 0xFF999999 as a float stays that colour);
// NaN and infinities give 0.
int toInt32(double value);

}  // namespace Std
