// A sound file of a mod, decoded as the sound cache decodes it.
#include "FuzzGame.h"

#include "Paths.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    fuzz::writeFile("mods/sounds/fuzzed.ogg", std::string_view(reinterpret_cast<const char*>(data), size));
    Paths::sound("fuzzed");
    Paths::clearStoredMemory();
    Paths::clearUnusedMemory();
    return 0;
}
