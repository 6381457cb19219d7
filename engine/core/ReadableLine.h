#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How long a message line shown to a person may be, in bytes.
constexpr size_t READABLE_LINE_LIMIT = 1000;

// The line as a person reads it: one longer than the limit is cut after its last whole UTF-8
// character that fits and ends with "…".
std::string readableLine(std::string_view line);
