// A mod's pack.json, read as the mods menu reads it (name, description, colour, restart) and as
// the global-mod pass reads it (runsGlobally).
#include "FuzzGame.h"

#include "ModsMenuState.h"
#include "Paths.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    static const bool list = [] {
        fuzz::writeFile("modsList.txt", "fuzzed|1\n");
        return true;
    }();
    (void)list;
    fuzz::writeFile("mods/fuzzed/pack.json", std::string_view(reinterpret_cast<const char*>(data), size));
    ModMetadata metadata("fuzzed");
    Paths::pushGlobalMods();
    return 0;
}
