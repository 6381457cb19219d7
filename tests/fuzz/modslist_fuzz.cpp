// The mod list (modsList.txt) over a few installed mods, read by every pass that walks the
// enabled mods: the global mods, the first enabled mod, the weeks.
#include "FuzzGame.h"

#include "Paths.h"
#include "WeekData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    static const bool mods = [] {
        fuzz::writeFile("mods/alpha/pack.json", R"({"name":"Alpha","runsGlobally":true})");
        fuzz::writeFile("mods/Beta/weeks/weekList.txt", "betaweek\n");
        fuzz::writeFile("mods/Beta/weeks/betaweek.json", R"({"songs":[["Song","bf",[1,2,3]]]})");
        fuzz::writeFile("mods/gamma/pack.json", R"({"runsGlobally":false})");
        return true;
    }();
    (void)mods;
    fuzz::writeFile("modsList.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    Paths::pushGlobalMods();
    WeekData::loadTheFirstEnabledMod();
    WeekData::reloadWeekFiles(false);
    Paths::currentModDirectory = "";
    return 0;
}
