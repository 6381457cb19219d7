#pragma once

#include <cstddef>
#include <fstream>
#include <string>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer runtime's own call (not every compiler ships its header).
extern "C" void __sanitizer_purge_allocator();
#endif

// The game's resident size, for tests that bound what a script can make it take.
namespace ResidentSize {

inline size_t statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return size_t(std::stoull(line.substr(field.size()))) << 10;
    return 0;
}

// Now, from the kernel's own count.
inline size_t now() { return statusBytes("VmRSS:"); }

// The most the game was resident at since the last `startPeak` (since it started, where the
// kernel does not let the peak be set back): what a block made and freed at once took too.
inline size_t peak() { return statusBytes("VmHWM:"); }
inline void startPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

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

// What the game may be resident at once a song is left, from `start` (afterFreeing() at the
// song's start): under 500 MB. Under the address sanitizer, whose maps put the start near a
// gigabyte, the song's growth must be gone: within 64 MiB of the start, less than any of the long
// sounds the tests load.
inline size_t leftLimit(size_t start) {
#ifdef __SANITIZE_ADDRESS__
    return start + (size_t(64) << 20);
#else
    (void)start;
    return size_t(500) << 20;
#endif
}

// Resident now, with what the address sanitizer's allocator kept back of freed blocks given to
// the kernel first, so that what was freed counts as gone in every build.
inline size_t afterFreeing() {
#ifdef __SANITIZE_ADDRESS__
    __sanitizer_purge_allocator();
#endif
    return now();
}

}  // namespace ResidentSize
