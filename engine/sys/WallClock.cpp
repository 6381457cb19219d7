/*
 * Gives the time from an installed fake if there is one, else from the system clock; localTime()
 * builds on nowMs(), so a fake moves both.
 */
#include "sys/WallClock.h"

#include <chrono>
#include <mutex>

namespace {
std::mutex fakeMutex;
std::function<int64_t()> fakeNow;
}  // namespace

int64_t WallClock::nowMs() {
    {
        std::lock_guard lock(fakeMutex);
        // Runs with the mutex held, so a fake must not call WallClock itself.
        if (fakeNow) return fakeNow();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::tm WallClock::localTime() {
    std::time_t t = static_cast<std::time_t>(nowMs() / 1000);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

void WallClock::setFake(std::function<int64_t()> fake) {
    std::lock_guard lock(fakeMutex);
    fakeNow = std::move(fake);
}

void WallClock::clearFake() { setFake(nullptr); }
