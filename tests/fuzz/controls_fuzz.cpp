// The settings slot and the key-bindings slot (the two NUL-separated parts of the input), read at
// start-up as the title screen reads them.
#include "FuzzGame.h"

#include "ClientPrefs.h"

#include "core/FlxSave.h"
#include "flixel/system/FlxG.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    const auto parts = fuzz::split(data, size, 2);
    const std::string folder = "xdg/" + FlxSave::company + "/tunesmith42/";
    fuzz::writeFile(folder + "rhymba", parts[0]);
    fuzz::writeFile(folder + "controls_v2", parts[1]);
    FlxG::save.bind("rhymba", "tunesmith42");
    ClientPrefs::loadPrefs();
    return 0;
}
