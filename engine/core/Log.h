#pragma once

#include <string>
#include <string_view>

// The program's one trace channel: a line on standard output, flushed at once so that a crash
// never eats the last lines before it.
void trace(std::string_view line);
// The line only the first time it comes (the last few hundred lines are remembered): for content
// that a lookup meets again on every call, which would otherwise repeat the same line.
void traceOnce(const std::string& line);
