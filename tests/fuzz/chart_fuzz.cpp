// A song's chart and its events file, read as the game reads them before a song: the chart loader
// (with the upgrade of older charts and the stage's directory), then the tempo map.
#include "FuzzGame.h"

#include "Conductor.h"
#include "Song.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::writeFile("mods/data/fuzzed/fuzzed.json", text);
    fuzz::writeFile("mods/data/fuzzed/events.json", text);
    JsonResult chart = Song::loadFromJson("fuzzed");
    if (chart.ok()) Conductor::mapBPMChanges(chart.value);
    Song::loadFromJson("events", std::string("fuzzed"));
    return 0;
}
