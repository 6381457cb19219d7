// A mod's week list and one week file (the two NUL-separated parts of the input), loaded the way
// the story menu and freeplay load them.
#include "FuzzGame.h"

#include "WeekData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    const auto parts = fuzz::split(data, size, 2);
    fuzz::writeFile("mods/fuzzed/weeks/weekList.txt", parts[0]);
    fuzz::writeFile("mods/fuzzed/weeks/fuzzed.json", parts[1]);
    WeekData::reloadWeekFiles(true);
    WeekData::reloadWeekFiles(false);
    for (const auto& [name, week] : WeekData::weeksLoaded) WeekData::setDirectoryFromWeek(week.get());
    return 0;
}
