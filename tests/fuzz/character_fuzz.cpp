// A character file, built into the song character a chart names: sheet, animations, offsets,
// scale and placement, then a dance and a sung note.
#include "FuzzGame.h"

#include "Character.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    static const bool sheet = [] {
        fuzz::writeSheet("characters/");
        return true;
    }();
    (void)sheet;
    fuzz::writeFile("mods/characters/fuzzed.json", std::string_view(reinterpret_cast<const char*>(data), size));
    Character character(0, 0, "fuzzed", true);
    character.dance();
    character.playAnim("singLEFT", true);
    character.update(0.05);
    character.dance();
    return 0;
}
