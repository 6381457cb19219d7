#pragma once

#include <string_view>

// The program's one trace channel: a line on standard output, flushed at once so that a crash
// never eats the last lines before it.
void trace(std::string_view line);
