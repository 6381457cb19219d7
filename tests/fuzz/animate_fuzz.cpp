// An Animate atlas (Animation.json and spritemap.json, the two NUL-separated parts of the input)
// beside a fixed sheet, turned into frames as a character or prop with such an atlas is.
#include "FuzzGame.h"

#include "Paths.h"
#include "animateatlas/AtlasFrameMaker.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    static const bool sheet = [] {
        fuzz::writeFile("mods/images/fuzzed/spritemap.png", fuzz::sheetPng(64, 64));
        return true;
    }();
    (void)sheet;
    const auto parts = fuzz::split(data, size, 2);
    fuzz::writeFile("mods/images/fuzzed/Animation.json", parts[0]);
    fuzz::writeFile("mods/images/fuzzed/spritemap.json", parts[1]);
    AtlasFrameMaker::construct("fuzzed");
    // The frames' pictures stay in the image cache until the game next changes screen; each
    // input stands for a new screen, else a million of them pile up there.
    Paths::clearStoredMemory();
    return 0;
}
