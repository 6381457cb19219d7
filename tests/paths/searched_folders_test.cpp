#include "PathsFixture.h"

#include "Paths.h"

#include "gfx/FlxGraphic.h"

// The folders a mod-first lookup searches, as the messages about a missing file list them: the
// active mod, the global mods in order (the active one once), the loose mods folder, the game's.
TEST_F(PathsFixture, MessagesListTheFoldersSearchedInOrder) {
    struct Case {
        std::string active;
        std::vector<std::string> global;
        std::string listed;
    };
    const Case cases[] = {
        {"", {}, "mods, assets"},
        {"A", {}, "mods/A, mods, assets"},
        {"A", {"B", "C"}, "mods/A, mods/B, mods/C, mods, assets"},
        {"B", {"A", "B"}, "mods/B, mods/A, mods, assets"},
        {"", {"G"}, "mods/G, mods, assets"},
    };
    for (const Case& c : cases) {
        Paths::currentModDirectory = c.active;
        Paths::globalMods = c.global;
        EXPECT_EQ(Paths::searchedFolders(), c.listed) << c.active;
    }
}

// The asset layer's own line for a missing image is kept; the next line names the image asked for
// and where it was looked for.
TEST_F(PathsFixture, AMissingImageIsNamedAfterTheAssetLayersOwnLine) {
    Paths::currentModDirectory = "M";
    TraceCapture traces;
    EXPECT_FALSE(Paths::image("menus/nothing"));
    EXPECT_NE(traces.text().find("oh no its returning null NOOOO\n"
                                 "Paths: no image images/menus/nothing.png in mods/M, mods, assets\n"),
              std::string::npos)
        << traces.text();
}
