#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The platform's text helpers, as scripts reach them by name.
namespace StringTools {

// Tab, line feed, vertical tab, form feed, carriage return and space.
bool isSpace(std::string_view text, int position);
std::string ltrim(std::string_view text);
std::string rtrim(std::string_view text);
std::string trim(std::string_view text);
bool startsWith(std::string_view text, std::string_view start);
bool endsWith(std::string_view text, std::string_view end);
bool contains(std::string_view text, std::string_view value);
// Every occurrence of sub, left to right without overlap; an empty sub puts by between the characters.
std::string replace(std::string_view text, std::string_view sub, std::string_view by);
// Pads with whole copies of c until the text is at least length long (an empty c pads nothing).
std::string lpad(std::string_view text, std::string_view c, int length);
std::string rpad(std::string_view text, std::string_view c, int length);
// Upper-case hexadecimal of the 32-bit pattern, left-padded with zeros to digits.
std::string hex(int value, int digits = 0);
// Appends the UTF-8 bytes of one code point (parsers decoding \u escapes share it).
void appendUtf8(std::string& out, uint32_t code);

}  // namespace StringTools
