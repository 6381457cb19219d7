#include <memory>
#include <string>
#include <vector>

#include "GameOverSubstate.h"
#include "GameplayFixture.h"
#include "HealthIcon.h"
#include "RhymbaLua.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/text/FlxText.h"
#include "flixel/ui/FlxBar.h"

namespace {

class SongSetUp : public GameplayTest {};

}  // namespace

// The generated tutorial in free play: the three cameras in order with the two upper ones
// transparent, the stage from the chart, the grades, the modifiers, the presence texts and the
// clock five beats before the start.
TEST_F(SongSetUp, GeneratedSongInFreePlay) {
    setModifier("healthloss", Dynamic(1.5));
    setModifier("botplay", Dynamic(true));
    play("tutorial", "tutorial");

    EXPECT_EQ(PlayState::instance, state.get());
    ASSERT_GE(FlxG::cameras.list.size(), 3u);
    EXPECT_EQ(FlxG::cameras.list[0], state->camGame);
    EXPECT_EQ(FlxG::cameras.list[1], state->camHUD);
    EXPECT_EQ(FlxG::cameras.list[2], state->camOther);
    EXPECT_EQ(state->camHUD->bgColor.alpha(), 0);
    EXPECT_EQ(state->camOther->bgColor.alpha(), 0);
    EXPECT_EQ(state->camGame->bgColor.alpha(), 255);

    EXPECT_EQ(PlayState::curStage, "stage");
    EXPECT_EQ(state->curSong, "Tutorial");
    EXPECT_EQ(state->detailsText, "Freeplay");
    EXPECT_EQ(state->detailsPausedText, "Paused - Freeplay");
    EXPECT_DOUBLE_EQ(state->healthLoss, 1.5);
    EXPECT_TRUE(state->cpuControlled);
    EXPECT_TRUE(state->botplayTxt->visible);

    ASSERT_EQ(state->ratingsData.size(), 4u);
    std::vector<std::string> grades;
    for (const auto& r : state->ratingsData) grades.push_back(r->name);
    EXPECT_EQ(grades, (std::vector<std::string>{"sick", "good", "bad", "shit"}));
    EXPECT_DOUBLE_EQ(state->ratingsData[1]->ratingMod, 0.7);
    EXPECT_EQ(state->ratingsData[3]->score, 50);
    EXPECT_FALSE(state->ratingsData[2]->noteSplash);

    ASSERT_TRUE(state->dad && state->boyfriend);
    EXPECT_EQ(state->boyfriend->curCharacter, "bf");
    EXPECT_TRUE(state->startingSong);
    EXPECT_EQ(state->ratingFC, "") << "the set-up's recalculation gives the empty label";
    EXPECT_EQ(state->ratingName, "?");
    EXPECT_EQ(state->keysPressed, std::vector<bool>(4, false));
    EXPECT_EQ(state->controlArray, (std::vector<std::string>{"NOTE_LEFT", "NOTE_DOWN", "NOTE_UP", "NOTE_RIGHT"}));
}

// Where the HUD stands in the three layouts.
TEST_F(SongSetUp, HudLayoutByScrollSettings) {
    struct Case {
        bool downScroll;
        bool middleScroll;
        double strumX, strumY, timeY, healthBgY, timeX;
    };
    const Case cases[] = {
        {false, false, 42, 50, 19, 720 * 0.89, 434},
        {true, false, 42, 570, 676, 720 * 0.11, 434},
        {false, true, -278, 50, 19, 720 * 0.89, 434},
    };
    for (const Case& c : cases) {
        ClientPrefs::downScroll = c.downScroll;
        ClientPrefs::middleScroll = c.middleScroll;
        openSong("tutorial", "tutorial");
        EXPECT_DOUBLE_EQ(state->strumLine->x, c.strumX) << c.downScroll << c.middleScroll;
        EXPECT_DOUBLE_EQ(state->strumLine->y, c.strumY);
        EXPECT_DOUBLE_EQ(state->timeTxt->y, c.timeY);
        EXPECT_DOUBLE_EQ(state->timeTxt->x, c.timeX);
        EXPECT_DOUBLE_EQ(state->healthBarBG->y, c.healthBgY);
        if (c.downScroll) EXPECT_DOUBLE_EQ(state->botplayTxt->y, state->timeBarBG->y - 78);
        else EXPECT_DOUBLE_EQ(state->botplayTxt->y, state->timeBarBG->y + 55);
    }
    ClientPrefs::downScroll = false;
    ClientPrefs::middleScroll = false;
}

TEST_F(SongSetUp, TimeBarSettings) {
    ClientPrefs::timeBarType = "Disabled";
    openSong("tutorial", "tutorial");
    EXPECT_FALSE(state->updateTime);
    EXPECT_FALSE(state->timeTxt->visible || state->timeBar->visible || state->timeBarBG->visible);

    ClientPrefs::timeBarType = "Song Name";
    openSong("tutorial", "tutorial");
    EXPECT_EQ(state->timeTxt->text(), "Tutorial");
    EXPECT_EQ(state->timeTxt->size(), 24);
    EXPECT_DOUBLE_EQ(state->timeTxt->y, 22);
    ClientPrefs::timeBarType = "Time Left";
}

// A chart without a stage takes the stage of its song's folder name and keeps it; one without a
// girlfriend takes the stage's, "stress" its speaker and its own game-over character; a girlfriend opponent stands in
// her place.
TEST_F(SongSetUp, StageAndCastFallbacks) {
    writeFile("mods/data/philly-nice/philly-nice.json",
              R"({"song": {"song": "Philly Nice", "bpm": 100, "speed": 1, "notes": [], "events": [],
                  "needsVoices": false, "player1": "bf", "player2": "gf", "gfVersion": "", "stage": ""}})");
    play("philly-nice", "philly-nice");
    EXPECT_EQ(PlayState::curStage, "philly");
    EXPECT_EQ(PlayState::SONG["stage"].toString(), "philly");
    EXPECT_EQ(PlayState::SONG["gfVersion"].toString(), "gf");
    ASSERT_TRUE(state->gf);
    EXPECT_FALSE(state->gf->visible) << "the girlfriend sings as the opponent";
    EXPECT_DOUBLE_EQ(state->dad->x, state->GF_X);
    EXPECT_DOUBLE_EQ(state->dad->y, state->GF_Y);

    writeFile("mods/data/stress/stress.json",
              R"({"song": {"song": "Stress", "bpm": 100, "speed": 1, "notes": [], "events": [],
                  "needsVoices": false, "player1": "bf", "player2": "dad", "stage": "stage"}})");
    openSong("stress", "stress");
    EXPECT_EQ(PlayState::SONG["gfVersion"].toString(), "pico-speaker");
    EXPECT_EQ(GameOverSubstate::characterName, "bf-holding-gf-dead");
    // The next song starts with the game-over screen's own names again.
    openSong("philly-nice", "philly-nice");
    EXPECT_EQ(GameOverSubstate::characterName, "bf-dead");
}

// A stage without a stage file plays with the built-in record; unusable difficulty and week
// indexes fall back to the first.
TEST_F(SongSetUp, MissingStageFileAndOutOfRangeIndexes) {
    writeFile("mods/data/nowhere/nowhere.json",
              R"({"song": {"song": "nowhere", "bpm": 120, "speed": 1, "notes": [], "events": [],
                  "needsVoices": false, "player1": "bf", "player2": "dad", "stage": "no-such-stage"}})");
    PlayState::storyDifficulty = 17;
    play("nowhere", "nowhere");
    EXPECT_DOUBLE_EQ(state->defaultCamZoom, 0.9);
    EXPECT_DOUBLE_EQ(state->BF_X, 770);
    EXPECT_DOUBLE_EQ(state->GF_Y, 130);
    EXPECT_EQ(state->boyfriendCameraOffset, (std::vector<double>{0, 0}));
    EXPECT_DOUBLE_EQ(state->cameraSpeed, 1);
    EXPECT_EQ(PlayState::storyDifficulty, 0);
    EXPECT_EQ(state->storyDifficultyText, "Easy");
    EXPECT_NEAR(Conductor::songPosition, -5 * Conductor::crochet, 1000.0 / 60 + 1e-6)
        << "five beats of this song's tempo, less the one frame run since";
    EXPECT_DOUBLE_EQ(Conductor::crochet, 500);
}

// Script files are found in the fixed folder order, a file name once per scan, and recorded
// in start order; none of them runs yet.
TEST_F(SongSetUp, ScriptFoldersInOrder) {
    writeFile("modsList.txt", "alpha|1\n");
    writeFile("mods/alpha/pack.json", R"({"runsGlobally": true})");
    writeFile("mods/alpha/scripts/shared.lua", "");
    writeFile("mods/scripts/shared.lua", "");
    writeFile("mods/scripts/b.lua", "");
    writeFile("mods/scripts/a.lua", "");
    writeFile("mods/scripts/notes.txt", "");
    writeFile("mods/stages/stage.lua", "");
    writeFile("mods/data/tutorial/song.lua", "");
    writeFile("mods/data/tutorial/shared.lua", "");
    Paths::pushGlobalMods();
    openSong("tutorial", "tutorial");

    std::vector<std::string> names;
    for (const auto& script : state->luaArray) names.push_back(script->scriptName);
    EXPECT_EQ(names, (std::vector<std::string>{"mods/alpha/scripts/shared.lua", "mods/scripts/a.lua",
                                               "mods/scripts/b.lua", "mods/stages/stage.lua",
                                               "mods/data/tutorial/shared.lua", "mods/data/tutorial/song.lua"}));

    // Leaving the song stops every script and empties the list.
    FlxG::switchState(std::make_shared<FlxState>());
    run(1);
    EXPECT_EQ(PlayState::instance, nullptr);
}

// A see-through health bar shows the frame's dark inside through its fills, as the bar always
// has; at full opacity the fills are the characters' colours themselves.
TEST_F(SongSetUp, HealthBarFillsUnderTransparency) {
    struct Case {
        double alpha;
        uint32_t left, right;
    };
    const Case cases[] = {
        {1.0, 0xFFA5004D, 0xFF31B0D1},
        {0.5, 0xFF6D1140, 0xFF336982},
    };
    for (const Case& c : cases) {
        ClientPrefs::healthBarAlpha = c.alpha;
        openSong("tutorial", "tutorial");
        run(2);
        const FlxBar& bar = *state->healthBar;
        const int y = int(bar.y + bar.height / 2);
        const uint32_t left = harness->pixel(int(bar.x + bar.width / 4), y);
        const uint32_t right = harness->pixel(int(bar.x + bar.width * 3 / 4), y);
        harness->dumpPicture("_" + std::to_string(int(c.alpha * 100)));
        EXPECT_TRUE(rgbNear(left, c.left, 4)) << std::hex << left << " at alpha " << c.alpha;
        EXPECT_TRUE(rgbNear(right, c.right, 4)) << std::hex << right << " at alpha " << c.alpha;
    }
    ClientPrefs::healthBarAlpha = 1;
}
