#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

// Wall-clock time for the few things that show or send the real date (crash log names, presence
// timestamps, the menu's day-of-week check). Tests install a fake so results do not depend on
// when they run.
class WallClock {
public:
    // Milliseconds since 1970-01-01 UTC.
    static int64_t nowMs();
    // Broken-down local time of nowMs().
    static std::tm localTime();

    static void setFake(std::function<int64_t()> fake);
    static void clearFake();
};
