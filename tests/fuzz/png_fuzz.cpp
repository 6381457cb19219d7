// An image file of a mod, read through the image cache as sprites read it (header checks and
// size limits first, then the decode).
#include "FuzzGame.h"

#include "Paths.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    fuzz::writeFile("mods/images/fuzzed.png", std::string_view(reinterpret_cast<const char*>(data), size));
    Paths::image("fuzzed");
    // Each input is a new picture under the same name.
    Paths::clearStoredMemory();
    Paths::clearUnusedMemory();
    return 0;
}
