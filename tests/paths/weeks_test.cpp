/*
 * Checks how the week registry is built from the weeks folders of the game and its mods, and how
 * the active mod folder is chosen from a week or from modsList.txt. Most tests write files, call
 * `WeekData::reloadWeekFiles` and read the static `weeksList` (order) and `weeksLoaded` (week by
 * name). The argument of the reload is true for story mode and false for free play, and decides
 * which hide flag applies. The registry, `PlayState::storyWeek` and `Paths::currentModDirectory`
 * are static, so each test sets what it depends on.
 */
#include "paths/PathsFixture.h"

#include "Paths.h"
#include "PlayState.h"
#include "WeekData.h"

#include "core/Json.h"
#include "sys/FileSystem.h"

#include <filesystem>

namespace {

// The name goes into the JSON unescaped, so it must hold no quote or backslash.
std::string week(const std::string& storyName, bool hideStory = false, bool hideFreeplay = false) {
    return std::string("{\"storyName\": \"") + storyName + "\", \"hideStoryMode\": " + (hideStory ? "true" : "false") +
           ", \"hideFreeplay\": " + (hideFreeplay ? "true" : "false") + "}";
}

std::string storyNameOf(const std::string& name) {
    auto it = WeekData::weeksLoaded.find(name);
    return it == WeekData::weeksLoaded.end() ? std::string("<none>") : it->second->storyName;
}

// An empty result is a real answer here: the week belongs to no mod folder, as with the loose
// mods/weeks.
std::string folderOf(const std::string& name) {
    auto it = WeekData::weeksLoaded.find(name);
    return it == WeekData::weeksLoaded.end() ? std::string("<none>") : it->second->folder;
}

using Names = std::vector<std::string>;

}  // namespace

TEST_F(PathsFixture, WeekOrderFollowsBuiltInListThenEachDirectory) {
    // Mixes line ends and padding on purpose, and "ghost" has no file, so it must leave no entry
    // in the order.
    write("assets/weeks/weekList.txt", "tutorial\r\nweek1\n  ghost  \n");
    write("assets/weeks/tutorial.json", week("assets tutorial"));
    write("assets/weeks/week1.json", week("assets week1"));
    write("assets/weeks/extra.json", week("assets extra"));
    write("mods/weeks/week1.json", week("loose week1"));
    write("mods/weeks/looseOnly.json", week("loose only"));
    // listed mods in list order, then an unlisted one
    write("modsList.txt", "Zed|1\nAlpha|1");
    // The mod's own list puts zedSecond before zedFirst, against the alphabet, so the expected
    // order can only come from the list.
    write("mods/Zed/weeks/weekList.txt", "zedSecond\nzedFirst");
    write("mods/Zed/weeks/zedFirst.json", week("zed first"));
    write("mods/Zed/weeks/zedSecond.json", week("zed second"));
    write("mods/Zed/weeks/aUnlisted.json", week("zed unlisted"));
    write("mods/Zed/weeks/shared.json", week("zed shared"));
    write("mods/Alpha/weeks/shared.json", week("alpha shared"));
    write("mods/Alpha/weeks/alpha.json", week("alpha"));
    write("mods/Unlisted/weeks/un.json", week("unlisted mod"));
    // not week files
    write("mods/Alpha/weeks/x.json.bak", week("bak"));
    write("mods/Alpha/weeks/X.JSON", week("caps"));
    // Makes y.json a folder, which must not be taken for a week because of its ending.
    write("mods/Alpha/weeks/y.json/inner.txt", "dir");

    WeekData::reloadWeekFiles();
    // The game's list gives tutorial and week1; then come the unlisted weeks of mods/weeks
    // (looseOnly) and assets/weeks (extra), then Zed, Alpha and Unlisted. "shared" stands once, at
    // the place of Zed, the first mod to have it.
    EXPECT_EQ(WeekData::weeksList, (Names{"tutorial", "week1", "looseOnly", "extra", "zedSecond", "zedFirst",
                                          "aUnlisted", "shared", "alpha", "un"}));
    // The place in the order and the content have different sources: the game's list places week1,
    // but the copy in mods/weeks is read before the one in assets.
    EXPECT_EQ(storyNameOf("week1"), "loose week1");
    EXPECT_EQ(folderOf("week1"), "");
    EXPECT_EQ(storyNameOf("shared"), "zed shared");
    EXPECT_EQ(folderOf("shared"), "Zed");
    EXPECT_EQ(folderOf("un"), "Unlisted");
    EXPECT_EQ(WeekData::weeksLoaded.count("X"), 0u);
    EXPECT_EQ(WeekData::weeksLoaded.count("y"), 0u);
}

TEST_F(PathsFixture, ADisabledLineCountsOnlyWhenItComesFirst) {
    write("mods/abc/weeks/abcWeek.json", week("abc"));
    struct Case {
        const char* list;
        bool loads;
    };
    // The first line naming the mod decides, so "abc|0" then "abc|1" keeps it out and the reverse
    // lets it in. A line without a bar counts as enabled, and so does a mod folder the list does
    // not name.
    const Case cases[] = {
        {"abc|0\nabc|1", false}, {"abc|1\nabc|0", true}, {"abc", true}, {"abc|0", false}, {"", true},
    };
    for (const Case& c : cases) {
        write("modsList.txt", c.list);
        WeekData::reloadWeekFiles(false);
        EXPECT_EQ(WeekData::weeksLoaded.count("abcWeek"), c.loads ? 1u : 0u) << c.list;
    }
}

TEST_F(PathsFixture, AHiddenCopyDoesNotBlockALaterOne) {
    write("assets/weeks/weekList.txt", "week2");
    // The flags are hideStory, then hideFreeplay: the game's copy is hidden in story mode only,
    // the mod's in free play only.
    write("assets/weeks/week2.json", week("assets week2", true, false));
    write("mods/M/weeks/week2.json", week("mod week2", false, true));

    PlayState::isStoryMode = false;  // the registry takes its argument, not this static
    WeekData::reloadWeekFiles(true);
    // In story mode the game's copy comes first but is hidden, and it must not claim the name, or
    // the mod's visible copy would be dropped as a duplicate. In free play the game's copy is
    // visible and wins again.
    EXPECT_EQ(storyNameOf("week2"), "mod week2");
    EXPECT_EQ(folderOf("week2"), "M");
    WeekData::reloadWeekFiles(false);
    EXPECT_EQ(storyNameOf("week2"), "assets week2");
}

TEST_F(PathsFixture, BrokenOrPartialWeekFiles) {
    write("assets/weeks/broken.json", "{\"songs\": [");
    write("assets/weeks/empty.json", "");
    write("assets/weeks/array.json", "[1, 2]");
    // Valid JSON with fields of the wrong type: the week is kept, and each field is judged on its
    // own.
    write("assets/weeks/partial.json", R"({"storyName": "Partial", "songs": 5, "weekCharacters": ["a", 2, null]})");

    TraceCapture traces;
    WeekData::reloadWeekFiles(false);
    EXPECT_EQ(WeekData::weeksList, (Names{"partial"}));
    EXPECT_TRUE(traces.has("assets/weeks/broken.json"));
    EXPECT_TRUE(traces.has("assets/weeks/array.json"));

    const WeekData& partial = *WeekData::weeksLoaded["partial"];
    EXPECT_EQ(partial.storyName, "Partial");
    EXPECT_EQ(partial.weekName, "Custom Week");
    // Entries that are not text are turned into text instead of being dropped, so the list keeps
    // its length and positions.
    EXPECT_EQ(partial.weekCharacters, (Names{"a", "2", "null"}));
    // A number where the song list belongs gives the songs of the default week, compared as JSON
    // text.
    EXPECT_EQ(Json::stringify(partial.songs), Json::stringify(WeekData::createWeekFile()["songs"]));
    EXPECT_EQ(partial.freeplayColor, (std::vector<int>{146, 113, 253}));
    EXPECT_TRUE(partial.startUnlocked);
    EXPECT_EQ(partial.difficulties, "");
}

TEST_F(PathsFixture, WeekNamesFromListsAreSingleNames) {
    write("outside.json", week("outside"));
    // From assets/weeks two steps up lead to the outside.json in the game folder, and from
    // mods/M/weeks three do. The file exists, so an empty list shows that the names were refused,
    // not merely missing.
    write("assets/weeks/weekList.txt", "../../outside\n..\\..\\outside");
    write("mods/M/weeks/weekList.txt", "../../../outside");
    WeekData::reloadWeekFiles(false);
    EXPECT_TRUE(WeekData::weeksList.empty());
}

TEST_F(PathsFixture, CurrentWeekAndActiveModFolder) {
    write("assets/weeks/a.json", week("A"));
    write("mods/M/weeks/b.json", week("B"));
    WeekData::reloadWeekFiles(false);
    // Stops the test on a mismatch, since the indices below stand for this order.
    ASSERT_EQ(WeekData::weeksList, (Names{"a", "b"}));

    struct Case {
        int index;
        const char* name;
    };
    // The list has two weeks, so 2 is just past the end and -1 just before the start; both give no
    // week and no name.
    for (const Case& c : {Case{0, "a"}, Case{1, "b"}, Case{2, nullptr}, Case{-1, nullptr}}) {
        PlayState::storyWeek = c.index;
        auto current = WeekData::getCurrentWeek();
        if (c.name) {
            ASSERT_TRUE(current);
            EXPECT_EQ(current->fileName, c.name);
            EXPECT_EQ(*WeekData::getWeekFileName(), c.name);
        } else {
            EXPECT_FALSE(current);
            EXPECT_FALSE(WeekData::getWeekFileName());
        }
    }

    // The mod's week goes first so that the game's week then has a folder to clear. The call
    // without a week is given "M" again for the same reason.
    WeekData::setDirectoryFromWeek(WeekData::weeksLoaded["b"].get());
    EXPECT_EQ(Paths::currentModDirectory, "M");
    WeekData::setDirectoryFromWeek(WeekData::weeksLoaded["a"].get());
    EXPECT_EQ(Paths::currentModDirectory, "");
    Paths::currentModDirectory = "M";
    WeekData::setDirectoryFromWeek();
    EXPECT_EQ(Paths::currentModDirectory, "");
}

TEST_F(PathsFixture, FirstEnabledModFromTheList) {
    struct Case {
        const char* list;
        const char* expected;
    };
    // The rules differ from those for loading weeks: a later "a|1" counts although "a|0" came
    // first, and a bare "abc" is not an enabled mod here. The name is taken without its folder
    // existing, but one that is a path is passed over.
    const Case cases[] = {
        {"a|0\nb|1\nc|1", "b"}, {"a|0\na|1", "a"},       {"abc\nx|0", ""},
        {"  b|1 \r\n", "b"},    {"../up|1\nok|1", "ok"}, {"missing|1", "missing"},
    };
    for (const Case& c : cases) {
        write("modsList.txt", c.list);
        // A value that no case expects, so a call that leaves the folder untouched shows up, also
        // where the answer is the empty name.
        Paths::currentModDirectory = "before";
        WeekData::loadTheFirstEnabledMod();
        EXPECT_EQ(Paths::currentModDirectory, c.expected) << c.list;
    }
    // The removal goes around the game's file layer, so its cache is dropped too, or the list
    // could still seem to be there.
    std::filesystem::remove(folder->root() / "modsList.txt");
    FileSystem::invalidateCache();
    Paths::currentModDirectory = "before";
    WeekData::loadTheFirstEnabledMod();
    EXPECT_EQ(Paths::currentModDirectory, "");
}
