#include "SongMenusFixture.h"

#include "Character.h"
#include "MenuNotice.h"

#include "core/Json.h"

#include "flixel/text/FlxText.h"

#include <gtest/gtest.h>

#include <sstream>

// What a mod author is told about a broken mod: the line the menus show when a song cannot start,
// and the log lines of every stand-in a mod file causes. The stock game tells nothing.
namespace {

constexpr const char* MOD = "mods/BrokenMod/";

// The week of the broken mod, its one song per broken case.
const char* BROKEN_WEEK = R"({"songs": [["Typo Song", "bf", [40, 40, 40]], ["Nowhere Song", "bf", [40, 40, 40]],
    ["Odd Song", "bf", [40, 40, 40]], ["Stray Song", "bf", [40, 40, 40]]], "weekCharacters": ["bf", "bf", "gf"], "weekBackground": "nightsky",
    "weekBefore": "", "storyName": "Broken", "weekName": "Broken Week", "startUnlocked": true,
    "hiddenUntilUnlocked": false, "difficulties": ""})";

// A chart whose fourth line holds a stray comma before the closing brace of the record.
const char* TYPO_CHART = "{\n\t\"song\": {\n\t\t\"song\": \"Typo Song\",\n\t\t\"bpm\": 100,\n\t}\n}\n";

// A chart that plays, naming a character no folder holds and a stage whose file has keys of the
// wrong kind; it asks for vocals that the song folder does not have.
const char* ODD_CHART = R"({"song": {"song": "Odd Song", "bpm": 100, "speed": 1, "needsVoices": true,
    "player1": "bf", "player2": "nobody", "gfVersion": "gf", "stage": "oddstage", "events": [],
    "notes": [{"sectionBeats": 4, "mustHitSection": true, "sectionNotes": [[1200, 0, 0, ""]]}]}})";

const char* ODD_STAGE = R"({"directory": "", "defaultZoom": "close", "isPixelStage": false,
    "boyfriend": "left", "girlfriend": [400, 130], "opponent": [100, "up"], "camera_speed": [2]})";

// A chart that plays, naming a stage no folder holds, characters whose files are not right, and a
// needsVoices that is not true or false.
const char* STRAY_CHART = R"({"song": {"song": "Stray Song", "bpm": 100, "speed": 1, "needsVoices": "yes",
    "player1": "bf", "player2": "oddrival", "gfVersion": "nosheet", "stage": "nostage", "events": [],
    "notes": [{"sectionBeats": 4, "mustHitSection": true, "sectionNotes": [[1200, 0, 0, ""]]}]}})";

// A size of the wrong kind, and an animation whose prefix no frame of the sheet has.
const char* ODD_RIVAL = R"({"image": "characters/oddrival", "scale": "one", "position": [0, 0],
    "camera_position": [0, 0], "sing_duration": 4, "animations": [
    {"anim": "idle", "name": "Dad idle dance", "fps": 24, "loop": false, "indices": [], "offsets": [0, 0]},
    {"anim": "singLEFT", "name": "Dad Sing Note NOWHERE", "fps": 24, "loop": false, "indices": [],
     "offsets": [0, 0]}]})";

// A sheet that is not there.
const char* NO_SHEET = R"({"image": "characters/notthere", "position": [0, 0], "camera_position": [0, 0],
    "animations": [{"anim": "danceLeft", "name": "GF Dancing Beat", "fps": 24, "loop": false,
    "indices": [], "offsets": [0, 0]}]})";

class ModMessages : public SongMenusTest {
protected:
    void writeBrokenMod() {
        writeFile(std::string(MOD) + "pack.json", R"({"name": "Broken Mod"})");
        writeFile("modsList.txt", "BrokenMod|1\n");
        writeFile(std::string(MOD) + "weeks/brokenweek.json", BROKEN_WEEK);
        writeFile(std::string(MOD) + "data/typo-song/typo-song.json", TYPO_CHART);
        writeFile(std::string(MOD) + "data/odd-song/odd-song.json", ODD_CHART);
        writeFile(std::string(MOD) + "stages/oddstage.json", ODD_STAGE);
        writeFile(std::string(MOD) + "data/stray-song/stray-song.json", STRAY_CHART);
        writeFile(std::string(MOD) + "characters/oddrival.json", ODD_RIVAL);
        writeFile(std::string(MOD) + "characters/nosheet.json", NO_SHEET);
        std::filesystem::create_directories(std::string(MOD) + "songs/stray-song");
        std::filesystem::copy_file(std::string(GRIMTUNE_ASSETS_DIR) + "/songs/tutorial/Inst.ogg",
                                   std::string(MOD) + "songs/stray-song/Inst.ogg");
        std::filesystem::create_directories(std::string(MOD) + "images/characters");
        for (const char* extension : {".png", ".xml"})
            std::filesystem::copy_file(std::string(GRIMTUNE_ASSETS_DIR) + "/shared/images/characters/DADDY_DEAREST" +
                                           extension,
                                       std::string(MOD) + "images/characters/oddrival" + extension);
        std::filesystem::create_directories(std::string(MOD) + "songs/odd-song");
        std::filesystem::copy_file(std::string(GRIMTUNE_ASSETS_DIR) + "/songs/tutorial/Inst.ogg",
                                   std::string(MOD) + "songs/odd-song/Inst.ogg");
        FileSystem::invalidateCache();
    }

    // The free play menu opened from the main menu with the broken mod installed.
    std::shared_ptr<FreeplayState> openFreeplay() {
        FlxTransitionableState::skipNextTransOut = true;
        start<MainMenuState>();
        FlxG::save.bind("rhymba", "tunesmith42");
        writeBrokenMod();
        run(1);
        return chooseOnMainMenu<FreeplayState>(1);
    }

    // A song of the broken mod started from free play and played past its countdown; what was
    // traced on the way in `traced`.
    std::shared_ptr<PlayState> playTraced(const std::string& song, std::string& traced) {
        auto menu = openFreeplay();
        if (!menu) return nullptr;
        select(*menu, song);
        ::testing::internal::CaptureStdout();
        tap(SDLK_RETURN);
        runFor(0.7);
        auto game = current<PlayState>();
        for (int i = 0; game && game->startingSong && i < 60 * 10; ++i) run(1);
        runFor(1);
        traced = ::testing::internal::GetCapturedStdout();
        return game;
    }

    void select(FreeplayState& menu, const std::string& song) {
        int row = -1;
        for (size_t i = 0; i < menu.songs.size(); ++i)
            if (menu.songs[i]->songName == song) row = static_cast<int>(i);
        ASSERT_GE(row, 0) << "free play lists " << song;
        for (int i = 0; FreeplayState::curSelected != row && i < 40; ++i) tap(SDLK_DOWN);
        ASSERT_EQ(FreeplayState::curSelected, row);
    }

    // Share of the band's pixels that differ from the same pixels of an earlier picture.
    double changedShare(const std::vector<uint32_t>& before, const MenuNotice& notice) {
        const std::vector<uint32_t>& now = harness->pixels();
        const int top = static_cast<int>(notice.band->y);
        const int bottom = top + static_cast<int>(notice.band->height);
        int changed = 0, total = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, harness->height()); ++y)
            for (int x = 0; x < harness->width(); x += 2) {
                const size_t i =
                    static_cast<size_t>(y) * static_cast<size_t>(harness->width()) + static_cast<size_t>(x);
                ++total;
                if (!rgbNear(now[i], before[i], 8)) ++changed;
            }
        return total ? double(changed) / total : 0;
    }

    static bool hasLine(const std::string& traced, const std::string& line) {
        std::istringstream in(traced);
        for (std::string l; std::getline(in, l);)
            if (l == line) return true;
        return false;
    }
};

}  // namespace

// ACCEPT on a song whose chart does not parse or does not exist: the cancel sound, the line on
// the screen naming the file and the problem, the menu still answering the keys under it, and
// the line gone a few seconds later.
TEST_F(ModMessages, FreePlayShowsWhyASongCannotStart) {
    auto menu = openFreeplay();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->notice, nullptr);
    EXPECT_FALSE(menu->notice->showing());

    struct Case {
        const char* song;
        std::string line;
    };
    const Case cases[] = {
        {"Typo Song", "mods/BrokenMod/data/typo-song/typo-song.json: Expected a key at line 5, column 2"},
        {"Nowhere Song", "chart not found: data/nowhere-song/nowhere-song.json in mods/BrokenMod, mods, assets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.song);
        select(*menu, c.song);
        runFor(MenuNotice::SHOWN_SECONDS + 0.1);  // any earlier line has gone
        run(1);
        const std::vector<uint32_t> before = harness->pixels();

        ::testing::internal::CaptureStdout();
        const int cancels = playing("cancelMenu");
        tap(SDLK_RETURN);
        const std::string traced = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(playing("cancelMenu"), cancels + 1);
        EXPECT_EQ(current<FreeplayState>(), menu);
        EXPECT_TRUE(hasLine(traced, "FreeplayState: " + c.line)) << traced;
        EXPECT_EQ(menu->notice->line(), c.line);
        EXPECT_EQ(menu->notice->text->font(), Paths::font("vcr.ttf"));
        // Drawn over the menu, above the help bar.
        EXPECT_GT(changedShare(before, *menu->notice), 0.2);
        EXPECT_LE(menu->notice->band->y + menu->notice->band->height, harness->height() - 26 + 0.5);
        keep(std::string("_") + c.song[0]);

        // The keys still reach the menu while the line shows.
        const int row = FreeplayState::curSelected;
        tap(SDLK_UP);
        EXPECT_NE(FreeplayState::curSelected, row);
        EXPECT_TRUE(menu->notice->showing());
        tap(SDLK_DOWN);
        EXPECT_EQ(FreeplayState::curSelected, row);

        runFor(MenuNotice::SHOWN_SECONDS);
        EXPECT_FALSE(menu->notice->showing());
        EXPECT_EQ(menu->notice->line(), "");
        EXPECT_FALSE(menu->notice->visible);
    }

    // SPACE, the preview, reads the same chart and says the same.
    select(*menu, "Typo Song");
    tap(SDLK_SPACE);
    EXPECT_EQ(menu->notice->line(), cases[0].line);
    EXPECT_EQ(menu->instPlaying, -1);
}

// A week naming a song that has no chart: the story menu cancels with the line on screen; its
// missing title and background pictures are named in the log together with the week.
TEST_F(ModMessages, StoryModeShowsWhyAWeekCannotStart) {
    FlxTransitionableState::skipNextTransOut = true;
    start<MainMenuState>();
    FlxG::save.bind("rhymba", "tunesmith42");
    writeBrokenMod();
    writeFile(std::string(MOD) + "weeks/brokenweek.json",
              R"({"songs": [["Nowhere Song", "bf", [1, 2, 3]]], "weekCharacters": ["bf", "bf", "gf"],
                  "weekBackground": "nightsky", "weekBefore": "", "storyName": "Broken", "startUnlocked": true})");
    writeFile(std::string(MOD) + "weeks/emptyweek.json",
              R"({"songs": [], "weekBackground": "", "weekBefore": "", "storyName": "Empty", "startUnlocked": true})");
    std::filesystem::create_directories(std::string(MOD) + "images/storymenu");
    std::filesystem::copy_file(std::string(GRIMTUNE_ASSETS_DIR) + "/images/storymenu/week1.png",
                               std::string(MOD) + "images/storymenu/emptyweek.png");
    FileSystem::invalidateCache();
    run(1);
    ::testing::internal::CaptureStdout();
    auto menu = chooseOnMainMenu<StoryMenuState>(0);
    ASSERT_NE(menu, nullptr);
    int week = -1;
    for (size_t i = 0; i < menu->loadedWeeks.size(); ++i)
        if (menu->loadedWeeks[i]->fileName == "brokenweek") week = static_cast<int>(i);
    ASSERT_GE(week, 0);
    for (int i = 0; StoryMenuState::curWeek != week && i < 20; ++i) tap(SDLK_DOWN);
    const std::string traced = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(StoryMenuState::curWeek, week);

    for (const std::string line : {
             "oh no its returning null NOOOO",
             "Paths: no image images/storymenu/brokenweek.png in mods/BrokenMod, mods, assets",
             "StoryMenuState: week \"brokenweek\" of mods/BrokenMod names the image images/storymenu/brokenweek.png, "
             "which is missing; its title is left blank",
             "Paths: no image images/menubackgrounds/menu_nightsky.png in mods/BrokenMod, mods, assets",
             "StoryMenuState: week \"brokenweek\" of mods/BrokenMod names the image "
             "images/menubackgrounds/menu_nightsky.png, which is missing; the background shown before stays",
         })
        EXPECT_TRUE(hasLine(traced, line)) << line << "\n" << traced;
    // The asset layer's own line comes first, the path asked for right after it.
    const size_t own = traced.find("oh no its returning null NOOOO\nPaths: no image images/storymenu/brokenweek.png");
    EXPECT_NE(own, std::string::npos) << traced;

    const int cancels = playing("cancelMenu");
    tap(SDLK_RETURN);
    EXPECT_EQ(playing("cancelMenu"), cancels + 1);
    EXPECT_FALSE(menu->selectedWeek);
    EXPECT_EQ(menu->notice->line(),
              "chart not found: data/nowhere-song/nowhere-song.json in mods/BrokenMod, mods, assets");
    run(1);
    keep("_story");
    tap(SDLK_UP);
    EXPECT_NE(StoryMenuState::curWeek, week);
    runFor(MenuNotice::SHOWN_SECONDS);
    EXPECT_FALSE(menu->notice->showing());

    // A week without songs names its file.
    for (int i = 0; menu->loadedWeeks[static_cast<size_t>(StoryMenuState::curWeek)]->fileName != "emptyweek" && i < 20;
         ++i)
        tap(SDLK_DOWN);
    tap(SDLK_RETURN);
    EXPECT_FALSE(menu->selectedWeek);
    EXPECT_EQ(menu->notice->line(), "mods/BrokenMod/weeks/emptyweek.json: the week has no songs");
}

// A song that plays though its files are not right: every stand-in is one line naming the file
// and what was used instead, and the game plays with those stand-ins.
TEST_F(ModMessages, EveryStandInOfASongIsNamedInTheLog) {
    std::string traced;
    auto game = playTraced("Odd Song", traced);
    ASSERT_NE(game, nullptr);

    const std::string stage = std::string(MOD) + "stages/oddstage.json: ";
    for (const std::string& line : {
             std::string("Character: no file characters/nobody.json in mods/BrokenMod, mods, assets; \"bf\" stands "
                         "in"),
             stage + "\"defaultZoom\" is String, not a number; 0.9 is used",
             stage + "\"camera_speed\" is Array, not a number; 1 is used",
             stage + "\"boyfriend\" is String, not [x, y] of two numbers; [770, 100] is used",
             stage + "\"opponent\" is Array, not [x, y] of two numbers; [100, 100] is used",
             std::string("PlayState: the chart of \"Odd Song\" needs vocals, but there is no "
                         "songs/odd-song/Voices.ogg in mods/BrokenMod, mods, assets; the song plays without them"),
             // The lookup's own line, as for any sound that is not there.
             std::string("Paths: no sound songs/odd-song/Voices.ogg in mods/BrokenMod, mods, assets"),
         })
        EXPECT_TRUE(hasLine(traced, line)) << line << "\n" << traced;
    EXPECT_EQ(traced.find("\"girlfriend\""), std::string::npos);
    EXPECT_EQ(traced.find("\"isPixelStage\""), std::string::npos);

    // The stand-ins the lines promise.
    EXPECT_DOUBLE_EQ(game->defaultCamZoom, 0.9);
    EXPECT_DOUBLE_EQ(game->BF_X, 770);
    EXPECT_DOUBLE_EQ(game->DAD_Y, 100);
    ASSERT_NE(game->dad, nullptr);
    EXPECT_EQ(game->dad->curCharacter, "nobody");
    EXPECT_NE(game->dad->frames(), nullptr);
}

// A stage no folder holds, character files with a key of the wrong kind, an animation without
// frames and a sheet that is missing, and a needsVoices that is not true or false: one line each,
// naming the file, the key or animation, and what was used.
TEST_F(ModMessages, StrayStageCharacterAndChartKeysAreNamedInTheLog) {
    std::string traced;
    auto game = playTraced("Stray Song", traced);
    ASSERT_NE(game, nullptr);

    const std::string rival = std::string(MOD) + "characters/oddrival.json: ";
    const std::string gf = std::string(MOD) + "characters/nosheet.json: ";
    for (const std::string& line : {
             std::string("PlayState: no stage file stages/nostage.json in mods/BrokenMod, mods, assets; the default "
                         "layout is used"),
             rival + "\"scale\" is String, not a number; the sheet's own size is used",
             rival + "animation \"singLEFT\": no frame of images/characters/oddrival starts with \"Dad Sing Note "
                     "NOWHERE\"; the animation is left out",
             gf + "\"image\" names no sheet images/characters/notthere in mods/BrokenMod, mods, assets; \"bf\" "
                  "stands in",
             std::string("PlayState: the chart of \"Stray Song\": \"needsVoices\" is String (yes), not a Bool; ") +
                 (Dynamic("yes").toBool() ? "true" : "false") + " is used",
         })
        EXPECT_TRUE(hasLine(traced, line)) << line << "\n" << traced;
    // One line each: the sheet's absence is told once, by the character file that names it.
    std::istringstream in(traced);
    int sheetLines = 0;
    for (std::string l; std::getline(in, l);)
        if (l.find("characters/notthere") != std::string::npos) ++sheetLines;
    EXPECT_EQ(sheetLines, 1) << traced;
    EXPECT_EQ(traced.find("rival.json: animation \"idle\""), std::string::npos) << "its frames are there";

    // The stand-ins the lines promise.
    EXPECT_EQ(PlayState::curStage, "nostage");
    EXPECT_DOUBLE_EQ(game->BF_X, 770);
    ASSERT_NE(game->dad, nullptr);
    EXPECT_TRUE(game->dad->animation->exists("idle"));
    EXPECT_FALSE(game->dad->animation->exists("singLEFT"));
    EXPECT_DOUBLE_EQ(game->dad->scale.x, 1);
    ASSERT_NE(game->gf, nullptr);
    EXPECT_EQ(game->gf->curCharacter, "nosheet");
    ASSERT_NE(game->gf->frames(), nullptr) << "the default character stands in, not nothing";
    std::optional<std::string> bf = FileSystem::getText("assets/characters/bf.json", FileKind::DATA);
    ASSERT_TRUE(bf);
    EXPECT_EQ(game->gf->imageFile, Json::parse(*bf).value["image"].toString());
    keep("_stray");
}

// A start of the stock game and a walk through its menus write no warning: no line of a fault.
TEST_F(ModMessages, TheStockGameStartsWithoutAWarning) {
    // On a Friday evening the menu rightly traces its achievement: the walk runs on a Wednesday.
    WallClock::setFake([ms = localMs(2024, 3, 13, 12, 0)] { return ms; });
    ::testing::internal::CaptureStdout();
    startGame([] { answeredWarning(); });
    runFor(1.05);
    tap(SDLK_RETURN);  // skips the intro
    runFor(1);
    tap(SDLK_RETURN);
    runFor(2);
    ASSERT_NE(current<MainMenuState>(), nullptr);
    ASSERT_NE(chooseOnMainMenu<FreeplayState>(1), nullptr);
    tap(SDLK_DOWN);
    tap(SDLK_ESCAPE);
    runFor(1.5);
    ASSERT_NE(chooseOnMainMenu<StoryMenuState>(0), nullptr);
    tap(SDLK_DOWN);
    tap(SDLK_ESCAPE);
    runFor(1.5);
    const std::string traced = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(current<MainMenuState>(), nullptr);
    EXPECT_EQ(traced, "") << "the stock game traced on its way through the menus";
}
