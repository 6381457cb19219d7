#pragma once

#include <cstddef>
#include <fstream>
#include <string>

// The game's resident size, for tests that bound what a script can make it take.
namespace ResidentSize {

// Now, from the kernel's own count.
inline size_t now() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return size_t(std::stoull(line.substr(6))) << 10;
    return 0;
}

// What the game may be resident at, from `start` its size at the song's start: under a gigabyte.
// The address sanitizer's allocator keeps freed blocks back for a while and keeps maps of its own
// beside them, so that its start is near a gigabyte already: there what counts is the growth.
inline size_t limit(size_t start) {
#ifdef __SANITIZE_ADDRESS__
    return start + (size_t(768) << 20);
#else
    (void)start;
    return size_t(1) << 30;
#endif
}

}  // namespace ResidentSize
