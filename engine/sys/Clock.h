#pragma once

#include <cstdint>

// The engine's time source. Everything that needs "now" asks here, so tests can replace the
// wall clock with a manual one that only moves when the frame loop steps.
class Clock {
public:
    // Seconds since the clock started (monotonic).
    static double seconds();
    // The engine tick count: whole milliseconds since start.
    static int64_t ticks();

    // Manual mode: time stands still until advance() is called.
    static void setManual(bool manual);
    static bool isManual();
    static void advance(double seconds);
    // Restarts the count at zero (manual or not).
    static void reset();
};
