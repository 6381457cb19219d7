/*
 * Writes lines by their length and holds back repeats until the set of seen lines passes 512 and
 * is emptied.
 */
#include "core/Log.h"

#include <cstdio>
#include <set>

void trace(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void traceOnce(const std::string& line) {
    static std::set<std::string> seen;
    if (seen.size() > 512) seen.clear();
    if (seen.insert(line).second) trace(line);
}
