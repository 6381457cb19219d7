// A mod's credits file (mods/<folder>/data/credits.txt), read into the credits list the way the
// credits screen reads it, then each row looked at as the screen does: selectable or not, its
// background colour, and its portrait under the mod's folder.
#include "FuzzGame.h"

#include "AttachedSprite.h"
#include "CreditsState.h"
#include "Paths.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterGameFolder();
    fuzz::writeFile("mods/fuzzed/data/credits.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    CreditsState state;
    state.pushModCreditsToList("fuzzed");
    for (int i = 0; i < static_cast<int>(state.creditsStuff.size()); ++i) {
        if (state.unselectableCheck(i)) continue;
        const CreditsState::CreditsRow& row = state.creditsStuff[static_cast<size_t>(i)];
        state.curSelected = i;
        (void)state.getCurrentBGColor();
        if (row.size() > 5) Paths::currentModDirectory = row[5];
        AttachedSprite icon("credits/" + (row.size() > 1 ? row[1] : std::string()));
        Paths::currentModDirectory = "";
    }
    return 0;
}
