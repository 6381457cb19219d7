// The generated songs, weeks and stages, read through the game's own loaders where it has them:
// every week can be played on every difficulty, every chart fits its tracks, every stage finds
// the pictures and animation prefixes its build asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>
#include <vorbis/vorbisfile.h>

#include "CoolUtil.h"
#include "Highscore.h"
#include "Paths.h"
#include "Song.h"
#include "StageData.h"
#include "WeekData.h"
#include "core/Dynamic.h"
#include "support/TestGameFolder.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

namespace fs = std::filesystem;

namespace {

// Checks the generated songs, weeks and stages mostly through the game's loaders, and goes to the
// disk for track lengths, file presence and atlas frames. The fixture loads the default libraries
// into global state, and the tests then walk weeks, song folders, event files and a table of stage
// props. Charts pass through one helper that reports a load error and still returns a value, so
// tests check for null before reading fields. Sound lengths come from a helper whose failure value
// is negative, which makes a missing track fail the same bounds as a short one.
const fs::path ASSETS = GRIMTUNE_ASSETS_DIR;

// Every event name the play screen acts on.
const std::set<std::string> HANDLED_EVENTS = {"Dadbattle Spotlight",  "Hey!",
                                              "Set GF Speed",         "Philly Glow",
                                              "Kill Henchmen",        "Add Camera Zoom",
                                              "BG Freaks Expression", "Trigger BG Ghouls",
                                              "Play Animation",       "Camera Follow Pos",
                                              "Alt Idle Animation",   "Screen Shake",
                                              "Change Character",     "Change Scroll Speed",
                                              "Set Property"};

// Length in seconds of the whole file, or -1 if it can't be opened. Callers compare with bounds of
// zero or more, so they need no separate check for existence.
double trackSeconds(const fs::path& ogg) {
    OggVorbis_File vf;
    if (ov_fopen(ogg.c_str(), &vf) != 0) return -1;
    double s = ov_time_total(&vf, -1);
    ov_clear(&vf);
    return s;
}

// Takes the songs from the folders on disk, not from the week files, so a song that no week lists
// is still checked. The names are sorted because directory order is unspecified.
std::vector<std::string> songFolders() {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(ASSETS / "songs"))
        if (e.is_directory()) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The game folder with the generated libraries loaded, as the game starts with them.
class ContentFixture : public ::testing::Test {
protected:
    // Puts the global state the loaders depend on into a known condition. The assets are reset
    // before init so that libraries from an earlier test don't linger, and the mod directory and
    // current level are cleared because they steer path lookups. An ASSERT that fails here keeps
    // the test body from running on half-loaded libraries.
    void SetUp() override {
        folder = std::make_unique<TestGameFolder>();
        Assets::reset();
        Assets::init();
        for (const std::string& name : Assets::defaultLibraryNames()) {
            LibraryLoadResult r = Assets::loadLibrary(name);
            ASSERT_TRUE(r.ok()) << name << ": " << r.error;
        }
        FileSystem::invalidateCache();
        Paths::currentModDirectory.clear();
        Paths::currentLevel.reset();
        // The chart helper passes a difficulty as an index, and the file name is formed from it
        // while this list is in place.
        CoolUtil::difficulties = CoolUtil::defaultDifficulties;
    }
    // Weeks, difficulties and assets are globals that outlive the fixture, so they are emptied by
    // hand. The file cache is invalidated after the game folder is released, so that entries
    // cached while it existed aren't served to the next test.
    void TearDown() override {
        WeekData::weeksLoaded.clear();
        WeekData::weeksList.clear();
        CoolUtil::difficulties.clear();
        Assets::reset();
        folder.reset();
        FileSystem::invalidateCache();
    }

    // Loads the chart of a song for difficulty index 0, 1 or 2. It uses EXPECT because ASSERT
    // needs a function that returns void; the caller therefore has to test the result for null
    // before it reads any field.
    Dynamic chart(const std::string& song, int difficulty) {
        JsonResult r = Song::loadFromJson(Highscore::formatSong(song, difficulty), song);
        EXPECT_TRUE(r.ok()) << song << " " << difficulty << ": " << r.error;
        return r.value;
    }

    std::unique_ptr<TestGameFolder> folder;
};

// Counts the note rows of both sides over all sections. Sustained notes count once, whatever their
// length.
int noteCount(const Dynamic& chart) {
    int n = 0;
    for (const Dynamic& section : chart["notes"].asArray()) n += int(section["sectionNotes"].asArray().size());
    return n;
}

}  // namespace

TEST_F(ContentFixture, EveryWeekPlaysItsSongsOnEveryDifficulty) {
    // Story mode and free play must both list the same weeks in the same order. The free-play pass
    // runs last, so its lists are the ones the rest of the test reads.
    for (bool story : {true, false}) {
        WeekData::reloadWeekFiles(story);
        const std::vector<std::string> expected = {"tutorial", "week1", "week2", "week3",
                                                   "week4",    "week5", "week6", "week7"};
        ASSERT_EQ(WeekData::weeksList, expected) << (story ? "story mode" : "free play");
    }
    std::set<std::string> listed(WeekData::weeksList.begin(), WeekData::weeksList.end());
    // Counts the weeks open from the start. At least one is needed, because a chain of weeks that
    // unlock each other has to begin somewhere.
    int openAtStart = 0;
    for (const std::string& name : WeekData::weeksList) {
        SCOPED_TRACE(name);
        const WeekData& week = *WeekData::weeksLoaded.at(name);
        EXPECT_FALSE(week.storyName.empty());
        EXPECT_EQ(week.weekCharacters.size(), 3u);
        // Each locked week is opened by a listed one, so the chain reaches every week.
        if (!week.startUnlocked) EXPECT_TRUE(listed.count(week.weekBefore)) << "unlocked by " << week.weekBefore;
        else ++openAtStart;
        ASSERT_TRUE(week.songs.isArray());
        ASSERT_FALSE(week.songs.asArray().empty());
        for (const Dynamic& entry : week.songs.asArray()) {
            // A song entry is an array with the name at index 0 and the colour, three components,
            // at index 2. The at() calls throw on a short entry, which the test framework reports
            // as a failure.
            std::string song = entry.asArray().at(0).toString();
            SCOPED_TRACE(song);
            EXPECT_EQ(entry.asArray().at(2).asArray().size(), 3u) << "free-play colour";
            // Week files hold the display name, while folders use the formatted one, so the name
            // is converted before the disk is searched.
            std::string folderName = Paths::formatToSongPath(song);
            EXPECT_TRUE(fs::exists(ASSETS / "songs" / folderName / "Inst.ogg"));
            EXPECT_TRUE(fs::exists(ASSETS / "songs" / folderName / "Voices.ogg"));
            for (int d = 0; d < 3; ++d) {
                Dynamic c = chart(song, d);
                ASSERT_FALSE(c.isNull());
                // The loader is given the week's name, but this field comes from the chart itself.
                // The comparison is exact, so a difference in case or in a space fails.
                EXPECT_EQ(c["song"].toString(), song) << "the chart names the song as the week does";
            }
        }
    }
    EXPECT_GE(openAtStart, 1);
}

TEST_F(ContentFixture, EverySongsChartsFitItsTracksAndGrowDenserWithDifficulty) {
    auto folders = songFolders();
    // Stops the test from passing on an empty or half-generated songs folder.
    ASSERT_GE(folders.size(), 23u);
    bool someTempoChange = false;
    for (const std::string& song : folders) {
        SCOPED_TRACE(song);
        double inst = trackSeconds(ASSETS / "songs" / song / "Inst.ogg");
        double voices = trackSeconds(ASSETS / "songs" / song / "Voices.ogg");
        // Both bounds are in seconds. A track that can't be opened measures -1 and fails the lower
        // one.
        EXPECT_GE(inst, 90.0);
        EXPECT_LE(inst, 150.0);
        // Allows 50 ms between the tracks, as they are encoded separately but played together.
        EXPECT_NEAR(voices, inst, 0.05) << "the vocal track runs as long as the band";
        int counts[3] = {0, 0, 0};
        for (int d = 0; d < 3; ++d) {
            Dynamic c = chart(song, d);
            ASSERT_FALSE(c.isNull());
            double bpm = c["bpm"].toFloat();
            EXPECT_GE(bpm, 90.0);
            EXPECT_LE(bpm, 190.0);
            EXPECT_TRUE(c["needsVoices"].toBool());
            // Records whether notes were seen for either side during this difficulty. It is
            // declared inside the loop, so one difficulty can't cover for another.
            bool sides[2] = {false, false};
            for (const Dynamic& section : c["notes"].asArray()) {
                // The section's own tempo is checked when the flag is set; otherwise the tempo in
                // force simply carries on.
                if (section["changeBPM"].toBool()) {
                    someTempoChange = true;
                    EXPECT_GE(section["bpm"].toFloat(), 90.0);
                    EXPECT_LE(section["bpm"].toFloat(), 190.0);
                }
                bool mustHit = section["mustHitSection"].toBool();
                for (const Dynamic& row : section["sectionNotes"].asArray()) {
                    const auto& r = row.asArray();
                    // A row holds the time in milliseconds, the column from 0 to 7 and the sustain
                    // length in milliseconds. The size is asserted first because the three are
                    // then read by index.
                    ASSERT_GE(r.size(), 3u);
                    double time = r[0].toFloat(), sustain = r[2].toFloat();
                    int column = r[1].toInt();
                    EXPECT_GE(time, 0.0);
                    // Track lengths are in seconds and note times in milliseconds. A note at 89500
                    // held for 500 ends at 90.0, which still fits a track of exactly 90 seconds.
                    // Including the sustain catches a hold that starts in time but runs past the
                    // end.
                    EXPECT_LE((time + sustain) / 1000.0, inst) << "a note after the end of the music";
                    EXPECT_GE(column, 0);
                    EXPECT_LE(column, 7);
                    // Columns 0 to 3 belong to the side the section is about, and 4 to 7 to the
                    // other, so the flag swaps their meaning. Column 2 in a must-hit section and
                    // column 6 in another section both set index 1, while column 6 in a must-hit
                    // section sets index 0.
                    sides[(column < 4) == mustHit ? 1 : 0] = true;
                }
            }
            EXPECT_TRUE(sides[0] && sides[1]) << "both sides sing";
            counts[d] = noteCount(c);
        }
        // Note counts must rise strictly from one difficulty to the next, and the hardest needs at
        // least double the easiest: with 100 notes on the first, the last needs 200 or more.
        EXPECT_LT(counts[0], counts[1]);
        EXPECT_LT(counts[1], counts[2]);
        EXPECT_GE(counts[2], 2 * counts[0]);
    }
    EXPECT_TRUE(someTempoChange) << "some song changes tempo";
}

TEST_F(ContentFixture, SongsPlayOnTheStagesTheGameKeysThemTo) {
    // The song-to-stage table, the tank and school openings, and the girlfriend as opponent.
    const std::map<std::string, std::string> stages = {
        {"tutorial", "stage"},     {"cocoa", "mall"},      {"eggnog", "mall"},    {"monster", "spooky"},
        {"south", "spooky"},       {"spookeez", "spooky"}, {"blammed", "philly"}, {"philly", "philly"},
        {"philly-nice", "philly"}, {"pico", "philly"},     {"high", "limo"},      {"milf", "limo"},
        {"satin-panties", "limo"}, {"roses", "school"},    {"senpai", "school"},  {"thorns", "schoolEvil"},
        {"guns", "tank"},          {"stress", "tank"},     {"ugh", "tank"},       {"winter-horrorland", "mallEvil"}};
    // Three sources have to agree on a song's stage: the chart's field, the game's own
    // song-to-stage lookup and an existing stage file. A stage renamed in one place alone fails
    // here. The middle difficulty stands for all three.
    for (const auto& [song, stage] : stages) {
        SCOPED_TRACE(song);
        Dynamic c = chart(song, 1);
        ASSERT_FALSE(c.isNull());
        EXPECT_EQ(c["stage"].toString(), stage);
        EXPECT_EQ(StageData::stageForSong(song), stage);
        JsonResult file = StageData::getStageFile(stage);
        ASSERT_TRUE(file.ok()) << file.error;
        ASSERT_FALSE(file.value.isNull()) << "stage file of " << stage;
    }
    EXPECT_EQ(chart("tutorial", 1)["player2"].toString(), "gf");
    // The speaker's song carries the speaker and the speaker's own chart.
    Dynamic stress = chart("stress", 1);
    EXPECT_EQ(stress["gfVersion"].toString(), "pico-speaker");
    // This chart is asked for by its plain name inside the song's folder, without a difficulty
    // being formatted into it, so one file serves all difficulties.
    JsonResult speaker = Song::loadFromJson("picospeaker", "stress");
    ASSERT_TRUE(speaker.ok()) << speaker.error;
    EXPECT_GT(noteCount(speaker.value), 50);
}

TEST_F(ContentFixture, EveryEventIsOneThePlayScreenHandles) {
    std::set<std::string> used;
    for (const std::string& song : songFolders()) {
        // Events are optional: a song without this file is passed over, not failed.
        if (!fs::exists(ASSETS / "data" / song / "events.json")) continue;
        SCOPED_TRACE(song);
        JsonResult r = Song::loadFromJson("events", song);
        ASSERT_TRUE(r.ok()) << r.error;
        for (const Dynamic& row : r.value["events"].asArray()) {
            // An event row is a pair whose second element is a list, so several events can share
            // one row. Each event in turn is an array that starts with its name, which is the part
            // checked here.
            ASSERT_EQ(row.asArray().size(), 2u);
            for (const Dynamic& ev : row.asArray()[1].asArray()) {
                std::string name = ev.asArray().at(0).toString();
                EXPECT_TRUE(HANDLED_EVENTS.count(name)) << name;
                // Collected over all songs, because the check after the loop asks whether some
                // song uses an event, not whether a given song does.
                used.insert(name);
            }
        }
    }
    // The events the stages react to are all reached by some song.
    for (const char* name :
         {"Kill Henchmen", "Hey!", "Philly Glow", "Dadbattle Spotlight", "BG Freaks Expression", "Trigger BG Ghouls"})
        EXPECT_TRUE(used.count(name)) << name;
}

namespace {

// One picture of a stage. The key is its path below the library's images folder, without
// extension. An empty prefix list marks a still picture, for which no atlas is opened; otherwise
// the number beside a prefix is the smallest frame count accepted.
struct Prop {
    const char* key;
    std::vector<std::pair<std::string, int>> prefixes;  // animation prefix, frames it needs at least
};

// What each stage's build, its events and its openings look up.
const std::map<std::string, std::vector<Prop>>& stageProps() {
    // Built on the first call and kept for the whole run, so returning a reference is fine. The
    // stage test walks this table, so a stage or prop added to the game is covered once it has an
    // entry here. Prefixes must match the atlas letter for letter, including odd spellings and
    // spaces.
    static const std::map<std::string, std::vector<Prop>> props = {
        {"stage",
         {{"stageback", {}},
          {"stagefront", {}},
          {"stage_light", {}},
          {"stagecurtains", {}},
          {"spotlight", {}},
          {"smoke", {}}}},
        {"spooky",
         {{"halloween_bg", {{"halloweem bg0", 1}, {"halloweem bg lightning strike", 2}}}, {"halloween_bg_low", {}}}},
        {"philly",
         {{"philly/sky", {}},
          {"philly/city", {}},
          {"philly/window", {}},
          {"philly/behindTrain", {}},
          {"philly/train", {}},
          {"philly/street", {}},
          {"philly/gradient", {}},
          {"philly/particle", {}}}},
        {"limo",
         {{"limo/limoSunset", {}},
          {"gore/metalPole", {}},
          {"limo/bgLimo", {{"background limo pink", 2}}},
          {"gore/noooooo",
           {{"Henchmen on rail", 1},
            {"henchmen death", 1},
            {"hench leg spin PINK", 2},
            {"hench arm spin PINK", 2},
            {"hench head spin PINK", 2},
            {"hench leg spin 2 PINK", 2},
            {"hench arm spin 2 PINK", 2},
            {"hench head spin 2 PINK", 2}}},
          {"limo/limoDancer", {{"bg dancer sketch PINK", 30}}},
          {"gore/coldHeartKiller", {}},
          {"gore/stupidBlood", {{"blood", 2}}},
          {"limo/limoDrive", {{"Limo stage", 2}}},
          {"limo/fastCarLol", {}}}},
        {"mall",
         {{"christmas/bgWalls", {}},
          {"christmas/upperBop", {{"Upper Crowd Bob", 2}}},
          {"christmas/bgEscalator", {}},
          {"christmas/christmasTree", {}},
          {"christmas/bottomBop", {{"Bottom Level Boppers Idle", 2}, {"Bottom Level Boppers HEY", 2}}},
          {"christmas/fgSnow", {}},
          {"christmas/santa", {{"santa idle in fear", 2}}}}},
        {"mallEvil", {{"christmas/evilBG", {}}, {"christmas/evilTree", {}}, {"christmas/evilSnow", {}}}},
        {"school",
         {{"weeb/weebSky", {}},
          {"weeb/weebSchool", {}},
          {"weeb/weebStreet", {}},
          {"weeb/weebTreesBack", {}},
          {"weeb/weebTrees", {}},
          {"weeb/petals", {{"PETALS ALL", 2}}},
          {"weeb/bgFreaks", {{"BG girls group", 30}, {"BG fangirls dissuaded", 30}}},
          {"weeb/senpaiCrazy", {{"Senpai Pre Explosion", 2}}}}},
        {"schoolEvil",
         {{"weeb/animatedEvilSchool", {{"background 2", 2}}},
          {"weeb/animatedEvilSchool_low", {}},
          {"weeb/bgGhouls", {{"BG freaks glitch instance", 2}}}}},
        {"tank",
         {{"tankSky", {}},
          {"tankClouds", {}},
          {"tankMountains", {}},
          {"tankBuildings", {}},
          {"tankRuins", {}},
          {"smokeLeft", {{"SmokeBlurLeft", 2}}},
          {"smokeRight", {{"SmokeRight", 2}}},
          {"tankWatchtower", {{"watchtower gradient color", 2}}},
          {"tankRolling", {{"BG tank w lighting", 2}}},
          {"tankGround", {}},
          {"tank0", {{"fg", 2}}},
          {"tank1", {{"fg", 2}}},
          {"tank2", {{"foreground", 2}}},
          {"tank3", {{"fg", 2}}},
          {"tank4", {{"fg", 2}}},
          {"tank5", {{"fg", 2}}},
          {"tankmanKilled1", {{"tankman running", 2}, {"John Shot 1", 2}, {"John Shot 2", 2}}},
          {"cutscenes/ugh", {{"TANK TALK 1 P1", 2}, {"TANK TALK 1 P2", 2}}},
          {"cutscenes/guns", {{"TANK TALK 2", 2}}},
          {"cutscenes/stress", {{"TANK TALK 3", 2}}},
          {"cutscenes/stress2", {{"TANK TALK 3", 2}}},
          {"cutscenes/stressGF", {{"GF STARTS TO TURN PART 1", 2}, {"GF STARTS TO TURN PART 2", 2}}}}},
    };
    // Callers share this one const table and must not expect a copy of their own.
    return props;
}

}  // namespace

TEST_F(ContentFixture, EveryStageFindsItsPropsAndTheirAnimations) {
    // Starts from the stage file, since that names the library in which the props are then
    // searched.
    for (const auto& [stage, props] : stageProps()) {
        SCOPED_TRACE(stage);
        JsonResult file = StageData::getStageFile(stage);
        ASSERT_TRUE(file.ok()) << file.error;
        ASSERT_FALSE(file.value.isNull());
        // The starting spots of the three characters, each an x and y pair.
        for (const char* key : {"boyfriend", "girlfriend", "opponent"})
            EXPECT_EQ(file.value[key].asArray().size(), 2u) << key;
        std::string library = file.value["directory"].toString();
        // A stage file with no directory uses the shared library. The substitution has to happen
        // before the name is used for the current level, the expected prefix and the folder on
        // disk.
        if (library.empty()) library = "shared";
        // Looked up the way the stage build does after the screen change picked the library.
        Paths::setCurrentLevel(library);
        for (const Prop& prop : props) {
            SCOPED_TRACE(prop.key);
            std::string image = Paths::getPath(std::string("images/") + prop.key + ".png", AssetType::IMAGE);
            // A resolved path begins with its library and a colon, as in "week2:". Searching from
            // position 0 tests for exactly that prefix, so a picture found through a fallback in
            // another library fails even though it exists.
            EXPECT_EQ(image.rfind(library + ":", 0), 0u) << image << " comes from the stage's own library";
            fs::path dir = ASSETS / library / "images";
            // Looks on disk as well, because the resolved path above is just a string.
            ASSERT_TRUE(fs::exists(dir / (std::string(prop.key) + ".png")));
            // Still pictures are done at this point; looking for an XML file beside them would
            // fail.
            if (prop.prefixes.empty()) continue;
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_file((dir / (std::string(prop.key) + ".xml")).c_str()));
            for (const auto& [prefix, needed] : prop.prefixes) {
                // Counts frames whose name is the prefix plus exactly four characters. For "fg",
                // "fg0003" has length 6 and counts, while "fg extra0003" doesn't. The exact length
                // keeps a longer animation name that merely begins with the prefix from raising
                // the count.
                int frames = 0;
                for (auto sub : doc.child("TextureAtlas").children("SubTexture")) {
                    std::string name = sub.attribute("name").as_string();
                    // The frame number follows the prefix directly.
                    if (name.size() == prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0) ++frames;
                }
                EXPECT_GE(frames, needed) << prefix;
            }
        }
        // The current level is global and affects path lookups, so it is cleared before the next
        // stage's file is read.
        Paths::currentLevel.reset();
    }
    // The school's trees are a packer atlas of at least 19 frames.
    std::ifstream trees(ASSETS / "week6" / "images" / "weeb" / "weebTrees.txt");
    int lines = 0;
    // A packer atlas is plain text with one "name = x y width height" line per frame, so lines
    // with an equals sign are counted and blank ones ignored. The comparison adds 1 or 0. A file
    // that can't be opened yields no lines and fails the bound below.
    for (std::string line; std::getline(trees, line);) lines += line.find('=') != std::string::npos;
    EXPECT_GE(lines, 19);
}

// Needs no fixture, as it opens the sound files by path and doesn't touch the game's loaders. A
// missing or unreadable sound measures -1 and an empty one 0, so requiring more than 0 catches
// both.
TEST(StageSounds, TheStagesAndOpeningsFindTheirSounds) {
    const std::map<std::string, std::vector<std::string>> sounds = {
        {"week2", {"thunder_1", "thunder_2"}},
        {"week3", {"train_passes"}},
        {"week4", {"dancerdeath", "carPass0", "carPass1"}},
        {"week5", {"Lights_Shut_off", "Lights_Turn_On"}},
        {"week6", {"Senpai_Dies", "ANGRY"}},
        {"week7", {"wellWellWell", "killYou", "bfBeep", "tankSong2", "stressCutscene"}}};
    for (const auto& [library, names] : sounds)
        for (const std::string& name : names)
            EXPECT_GT(trackSeconds(ASSETS / library / "sounds" / (name + ".ogg")), 0.0) << library << " " << name;
    // The train starts moving 4.7 s into its sound, and the last war song's opening runs 35.5 s.
    EXPECT_GT(trackSeconds(ASSETS / "week3" / "sounds" / "train_passes.ogg"), 6.0);
    EXPECT_GT(trackSeconds(ASSETS / "week7" / "sounds" / "stressCutscene.ogg"), 35.5);
    // Music lies in a folder of its own beside the sounds, so this track can't go through the
    // table above.
    EXPECT_GT(trackSeconds(ASSETS / "week7" / "music" / "DISTORTO.ogg"), 0.0);
}
