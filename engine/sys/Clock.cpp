/*
 * Answers the time from one shared state, either as the steady clock's distance from a stored
 * start or as a stored number of seconds that advance() raises.
 */
#include "sys/Clock.h"

#include <chrono>

namespace {

using SteadyClock = std::chrono::steady_clock;

struct ClockState {
    SteadyClock::time_point start = SteadyClock::now();
    bool manual = false;
    double manualSeconds = 0;
};

ClockState& state() {
    static ClockState s;
    return s;
}

}  // namespace

double Clock::seconds() {
    auto& s = state();
    if (s.manual) return s.manualSeconds;
    return std::chrono::duration<double>(SteadyClock::now() - s.start).count();
}

// Truncates to whole milliseconds, so 1.2399 seconds reads as 1239.
int64_t Clock::ticks() { return static_cast<int64_t>(seconds() * 1000.0); }

void Clock::setManual(bool manual) {
    auto& s = state();
    if (manual == s.manual) return;
    // Read under the old mode: once the flag flips, seconds() answers from the other source.
    double now = seconds();
    s.manual = manual;
    // Continue from the same reading so time never jumps when the mode changes.
    if (manual) s.manualSeconds = now;
    else
        s.start =
            SteadyClock::now() - std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(now));
}

bool Clock::isManual() { return state().manual; }

void Clock::advance(double seconds) {
    // Zero and negative steps are ignored, so manual time cannot be moved backwards here.
    if (seconds > 0) state().manualSeconds += seconds;
}

void Clock::reset() {
    auto& s = state();
    s.start = SteadyClock::now();
    s.manualSeconds = 0;
}
