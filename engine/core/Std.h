#pragma once

#include <cstddef>
#include <cstdint>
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

// The one reading of a decimal number at the start of a text: leading whitespace, a sign, digits
// with a fraction after a point, an exponent (taken only with a digit of its own); reading stops
// at the first character that does not continue the number. Every test of whether a text is a
// number, and every read of one, is made of it: the leading reads (parseFloat, leadingInt) take
// what it found, the strict check (isDecimal) refuses what follows.
struct DecimalScan {
    size_t start = 0;       // the sign, or the first digit or point
    size_t wholeStart = 0;  // the first digit before the point
    size_t wholeDigits = 0;
    size_t fractionDigits = 0;
    bool point = false;
    bool exponent = false;
    bool negative = false;
    size_t end = 0;  // one past the number; `start` when there is none
    bool found() const { return wholeDigits + fractionDigits > 0; }
};
DecimalScan scanDecimal(std::string_view text);

// Leading whitespace, sign, digits, fraction, exponent; reading stops at the first character
// that does not continue the number. No number: NaN.
double parseFloat(std::string_view text);

// The leading integer: whitespace, a sign and decimal digits, saturating at the 32-bit limits;
// reading stops at the first other character ("1.9" is 1). No digit before any point: nullopt.
std::optional<int32_t> leadingInt(std::string_view text);

// The whole text, whitespace around it aside, is one decimal number (as Lua reads "12" or
// " -1.5e3 "); with `whole`, one without a point or an exponent.
bool isDecimal(std::string_view text, bool whole);

// Truncation toward zero into 32 bits (wrapping, so 0xFF999999 as a float stays that colour);
// NaN and infinities give 0.
int toInt32(double value);

}  // namespace Std
