#include "core/ReadableLine.h"

std::string readableLine(std::string_view line) {
    if (line.size() <= READABLE_LINE_LIMIT) return std::string(line);
    size_t end = READABLE_LINE_LIMIT;
    // Not inside a character: back to the first byte of the one the limit falls in.
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    std::string out(line.substr(0, end));
    out += "\xE2\x80\xA6";
    return out;
}

std::string countedLine(std::string_view line, int times) {
    return std::string(line) + " (\xC3\x97" + std::to_string(times) + ")";
}
