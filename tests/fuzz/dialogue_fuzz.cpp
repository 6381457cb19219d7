// A song's dialogue file, read as the dialogue box reads it.
#include "FuzzGame.h"

#include "DialogueBoxVexel.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    fuzz::writeFile("mods/data/fuzzed/dialogue.json", std::string_view(reinterpret_cast<const char*>(data), size));
    const Dynamic file = DialogueBoxVexel::parseDialogue("mods/data/fuzzed/dialogue.json");
    DialogueBoxVexel::countLines(file);
    return 0;
}
