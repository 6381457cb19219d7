// A save slot file. Whatever a slot decodes to must encode to a text that decodes to the same
// record: a save that cannot be read back loses the player's data.
#include "FuzzGame.h"

#include "core/FlxSave.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    fuzz::writeFile("xdg/" + FlxSave::company + "/fuzzed/slot",
                    std::string_view(reinterpret_cast<const char*>(data), size));
    FlxSave save;
    if (!save.bind("slot", "fuzzed")) std::abort();

    const std::string once = FlxSave::encode(save.data);
    Dynamic again;
    std::string error;
    if (!FlxSave::decode(once, again, error)) {
        std::fprintf(stderr, "an encoded record does not decode: %s\n%s\n", error.c_str(), once.c_str());
        std::abort();
    }
    const std::string twice = FlxSave::encode(again);
    if (twice != once) {
        std::fprintf(stderr, "a record changed on its way through the file:\n%s\n%s\n", once.c_str(), twice.c_str());
        std::abort();
    }
    return 0;
}
