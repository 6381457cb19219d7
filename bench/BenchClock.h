#pragma once

#include <time.h>

#include <cstdlib>

// What every benchmark reads: a positive whole number from the environment, and the CPU time
// of the calling thread (the main thread's own work, not the GL driver's threads).
namespace bench {

inline int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return fallback;
    int n = std::atoi(v);
    return n > 0 ? n : fallback;
}

inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

}  // namespace bench
