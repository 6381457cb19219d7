/*
 * Covers how a chart decides which asset library the next screen loads. The chart's stage, or else
 * one looked up from its song name, leads to a stage file, and that file's directory ends up in
 * the static StageData::forceNextDirectory. The fixture writes a file for each built-in stage with
 * a library name of its own, so reading the static tells which stage was chosen. Other tests call
 * the song table and the file lookup directly, or reach them by name.
 */
#include "ChartTestFolder.h"

#include "StageData.h"

#include "core/Json.h"
#include "core/Reflect.h"
#include "core/Type.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

Dynamic chart(const std::string& text) {
    JsonResult r = Json::parse(text);
    EXPECT_TRUE(r.ok()) << r.error;
    return r.value;
}

class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static outlives a test, so it starts out null here.
        StageData::forceNextDirectory.reset();
        // Every built-in stage names its own library, so the choice shows in forceNextDirectory.
        for (const char* stage :
             {"stage", "spooky", "philly", "limo", "mall", "mallEvil", "school", "schoolEvil", "tank"})
            dir.write(std::string("assets/stages/") + stage + ".json",
                      std::string(R"({"directory": "lib-)") + stage + R"(", "defaultZoom": 0.9})");
    }
    ChartTestFolder dir;
};

TEST_F(StageTest, StageChoice) {
    struct Case {
        const char* what;
        std::string chart;
        std::optional<std::string> directory;
    };
    // An empty stage is still a stage: "Spookeez" would give spooky, but "" is used as it stands
    // and finds no file. Song names are lowered and hyphenated, while other marks stay, so "Winter
    // Horrorland!" matches no row and falls back to "stage". A stage without a usable file gives
    // "", not null.
    const Case cases[] = {
        {"the chart's stage", R"({"stage": "limo", "song": "Tutorial"})", "lib-limo"},
        {"the chart's stage in other case, through the file system's case fallback",
         R"({"stage": "Limo", "song": "Tutorial"})", "lib-limo"},
        {"an empty stage looks for stages/.json", R"({"stage": "", "song": "Spookeez"})", ""},
        {"a table song in capitals and spaces", R"({"song": "Winter Horrorland"})", "lib-mallEvil"},
        {"a hyphenated table song", R"({"song": "satin-panties"})", "lib-limo"},
        {"a table song with a punctuation mark", R"({"song": "Winter Horrorland!"})", "lib-stage"},
        {"a song in no row", R"({"song": "Dad Aduder"})", "lib-stage"},
        {"neither stage nor song", R"({})", "lib-stage"},
        {"a stage without a file", R"({"stage": "nowhere"})", ""},
        {"a stage name that leaves the folder", R"({"stage": "../stages/limo"})", ""},
    };
    for (const Case& c : cases) {
        // A marker value, so a load that left the static alone would show up as "before".
        StageData::forceNextDirectory = "before";
        StageData::loadDirectory(chart(c.chart));
        EXPECT_EQ(StageData::forceNextDirectory, c.directory) << c.what;
    }
}

TEST_F(StageTest, SongToStageTable) {
    struct Case {
        const char* song;
        const char* stage;
    };
    // The table expects names already in lower case with hyphens. An unknown or empty name gives
    // "stage".
    const Case cases[] = {
        {"spookeez", "spooky"},
        {"south", "spooky"},
        {"monster", "spooky"},
        {"pico", "philly"},
        {"philly", "philly"},
        {"philly-nice", "philly"},
        {"blammed", "philly"},
        {"milf", "limo"},
        {"satin-panties", "limo"},
        {"high", "limo"},
        {"cocoa", "mall"},
        {"eggnog", "mall"},
        {"winter-horrorland", "mallEvil"},
        {"senpai", "school"},
        {"roses", "school"},
        {"thorns", "schoolEvil"},
        {"ugh", "tank"},
        {"guns", "tank"},
        {"stress", "tank"},
        {"tutorial", "stage"},
        {"", "stage"},
    };
    for (const Case& c : cases) EXPECT_EQ(StageData::stageForSong(c.song), c.stage) << c.song;
}

TEST_F(StageTest, StageFileLookup) {
    // The mods' copy wins over the game's own.
    dir.write("mods/stages/limo.json", R"({"directory": "from-mods"})");
    StageData::loadDirectory(chart(R"({"stage": "limo"})"));
    EXPECT_EQ(StageData::forceNextDirectory, "from-mods");

    // No directory key: null, so the next screen uses the shared library.
    dir.write("assets/stages/bare.json", R"({"defaultZoom": 1.1})");
    StageData::loadDirectory(chart(R"({"stage": "bare"})"));
    // Null and "" mean different things: null when the file exists but has no directory key, ""
    // when no stage file could be read.
    EXPECT_EQ(StageData::forceNextDirectory, std::nullopt);

    // Two loads without a screen change: the second one's library.
    StageData::loadDirectory(chart(R"({"stage": "tank"})"));
    // The later choice replaces the earlier one; nothing is queued.
    StageData::loadDirectory(chart(R"({"stage": "school"})"));
    EXPECT_EQ(StageData::forceNextDirectory, "lib-school");

    const JsonResult file = StageData::getStageFile("stage");
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.value["defaultZoom"], Dynamic(0.9));
    // A fresh record each time.
    EXPECT_NE(StageData::getStageFile("stage").value.identity(), file.value.identity());

    const JsonResult none = StageData::getStageFile("nowhere");
    // An absent file is not an error. A caller has to check the value for null as well as ok(),
    // since only a file that fails to parse sets the error.
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(none.value.isNull());
}

TEST_F(StageTest, BrokenStageFileIsAnError) {
    // The text stops after a comma with no closing brace, so the file is found but cannot be
    // parsed.
    dir.write("assets/stages/broken.json", R"({"directory": "x",)");
    const JsonResult file = StageData::getStageFile("broken");
    EXPECT_FALSE(file.ok());
    EXPECT_NE(file.error.find("stages/broken.json"), std::string::npos) << file.error;
    EXPECT_TRUE(file.value.isNull());

    // The chart still gets its stage choice: the shared library.
    StageData::forceNextDirectory = "before";
    // Loading the directory does not pass on the parse error; the result is the same "" as for an
    // absent file.
    StageData::loadDirectory(chart(R"({"stage": "broken"})"));
    EXPECT_EQ(StageData::forceNextDirectory, "");
}

TEST_F(StageTest, StaticsByName) {
    const ClassInfo* cls = Type::resolveClass("StageData");
    ASSERT_NE(cls, nullptr);
    const Dynamic klass(cls);
    Reflect::setField(klass, "forceNextDirectory", Dynamic("week3"));
    EXPECT_EQ(StageData::forceNextDirectory, "week3");
    // By name the stage record comes back directly, without the result wrapper used in C++, so its
    // keys can be read at once.
    EXPECT_EQ(Reflect::callMethod(klass, "getStageFile", {Dynamic("limo")})["directory"], Dynamic("lib-limo"));
    Reflect::callMethod(klass, "loadDirectory", {chart(R"({"stage": "mall"})")});
    EXPECT_EQ(Reflect::field(klass, "forceNextDirectory"), Dynamic("lib-mall"));
    EXPECT_EQ(cls->staticNames(), (std::vector<std::string>{"getStageFile", "loadDirectory", "forceNextDirectory"}));
}

}  // namespace
