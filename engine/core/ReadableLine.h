#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How long a message line shown to a person may be, in bytes.
constexpr size_t READABLE_LINE_LIMIT = 1000;

// The line as a person reads it: one longer than the limit is cut after its last whole UTF-8
// character that fits and ends with "…".
std::string readableLine(std::string_view line);

// A line that comes again right after itself is counted rather than said again: the line with the
// number of times it came, "(×N)". A log writes the line the first time, then its count at every
// thousandth time and once more when the run ends (another line follows, or the song ends),
// unless that last time was a thousandth.
constexpr int COUNT_WRITTEN_EVERY = 1000;
std::string countedLine(std::string_view line, int times);
// Whether the log writes the count as the line comes for the `times`th time in a row.
constexpr bool countWrittenAt(int times) { return times % COUNT_WRITTEN_EVERY == 0; }
// Whether a run of `times` that ends has a count the log has not written yet.
constexpr bool countOwedAt(int times) { return times > 1 && !countWrittenAt(times); }
