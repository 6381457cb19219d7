/*
 * Drives the pause menu and the game over screen with key presses over a real song, and checks
 * where each choice leads. startSong sets the PlayState statics, loads a chart and leaves the
 * running state in game; pause and die then open a substate on it, so startSong must come first.
 * The tests go on through the substate's own fields, the state that is current afterwards and the
 * shared music in FlxG::sound. Statics such as deathCounter and chartingMode outlive a state, so
 * tests set them after startSong and before the screen that reads them.
 */
#include "SongMenusFixture.h"

#include "Alphabet.h"
#include "Boyfriend.h"
#include "GameOverSubstate.h"
#include "LoadingState.h"
#include "PauseSubState.h"
#include "Song.h"

#include "flixel/animation/FlxAnimation.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/text/FlxText.h"

namespace {
// A song of free play running, as the free play menu leaves the statics for it.
class OverSong : public SongMenusTest {
protected:
    void startSong(const std::string& song = "rovidiv") {
        FlxTransitionableState::skipNextTransOut = true;
        harness = GameHarness::start<FlxState>();
        loadLibraries();
        FlxG::save.bind("rhymba", "tunesmith42");
        CoolUtil::difficulties = CoolUtil::defaultDifficulties;
        // Index 1 of the default list Easy, Normal, Hard, which is why the pause menu later shows
        // "NORMAL".
        PlayState::storyDifficulty = 1;
        JsonResult chart = Song::loadFromJson(song, song);
        ASSERT_TRUE(chart.ok()) << chart.error;
        PlayState::SONG = chart.value;
        FlxG::switchState(LoadingState::getNextState(std::make_shared<PlayState>()));
        // switchState only asks for the change; the frames run here carry it out, so game is read
        // afterwards.
        run(2);
        game = current<PlayState>();
        ASSERT_NE(game, nullptr);
    }
    // The gameplay state's own pause; game over the way its death check opens it.
    std::shared_ptr<PauseSubState> pause() {
        game->openPauseMenu();
        run(1);
        return std::dynamic_pointer_cast<PauseSubState>(game->subState);
    }
    // Counts the death before the screen opens, so tests see deathCounter at 1, and stops the song
    // below from updating and drawing, so the screen runs alone.
    std::shared_ptr<GameOverSubstate> die() {
        PlayState::deathCounter += 1;
        game->paused = true;
        game->persistentUpdate = false;
        game->persistentDraw = false;
        game->openSubState(std::make_shared<GameOverSubstate>(100, 100, 0, 0));
        run(1);
        return std::dynamic_pointer_cast<GameOverSubstate>(game->subState);
    }
    static std::vector<std::string> entries(const PauseSubState& menu) {
        std::vector<std::string> texts;
        for (const auto& item : menu.grpMenuShit->members) texts.push_back(item->text);
        return texts;
    }
    // Holds on to the first state after the game has left it. A restarted song can therefore never
    // reuse its address, and comparing the two pointers shows whether a new state was made.
    std::shared_ptr<PlayState> game;
};
}  // namespace

TEST_F(OverSong, PauseExitLeavesForTheMenuTheSongCameFrom) {
    struct Case {
        bool story;
        bool toStory;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.story ? "story" : "free play");
        startSong();
        PlayState::isStoryMode = c.story;
        PlayState::deathCounter = 2;
        auto menu = pause();
        ASSERT_NE(menu, nullptr);
        // UP from the first entry wraps round to the last one.
        tap(SDLK_UP);  // Exit to menu
        tap(SDLK_RETURN);
        EXPECT_EQ(PlayState::deathCounter, 0);
        ASSERT_NE(FlxG::sound->music, nullptr);
        EXPECT_EQ(FlxG::sound->music->buffer(), Paths::music("freakyMenu"));
        runFor(0.8);
        // Both menus are tested in both cases, so the right one has to be open and the other one
        // not.
        EXPECT_EQ(current<StoryMenuState>() != nullptr, c.toStory);
        EXPECT_EQ(current<FreeplayState>() != nullptr, !c.toStory);
        // Ends this run before the next startSong. Assigning over it there would build the new
        // harness while the old one was still alive.
        harness.reset();
    }
}

TEST_F(OverSong, PauseRestartMakesANewSong) {
    startSong();
    auto menu = pause();
    ASSERT_NE(menu, nullptr);
    runFor(1.2);  // the texts have faded in
    keep("_pause");
    tap(SDLK_DOWN);
    tap(SDLK_RETURN);
    // The old song stays paused after the choice, so it does not play on behind the transition.
    EXPECT_TRUE(game->paused);
    runFor(0.8);
    auto again = current<PlayState>();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, game);
}

TEST_F(OverSong, GameOverLoopsThenRetries) {
    startSong();
    auto over = die();
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(GameOverSubstate::instance, over.get());
    EXPECT_EQ(over->boyfriend->curCharacter, "bf-dead");
    EXPECT_EQ(over->boyfriend->animation->name(), "firstDeath");
    EXPECT_DOUBLE_EQ(FlxG::camera->scroll.x, 0);
    keep("_gameover");
    // The first death animation ends, the loop music starts and the character loops.
    for (int i = 0; i < 600 && !(FlxG::sound->music && FlxG::sound->music->playing()); ++i) run(1);
    ASSERT_NE(FlxG::sound->music, nullptr);
    EXPECT_EQ(FlxG::sound->music->buffer(), Paths::music("gameOver"));
    EXPECT_TRUE(over->isFollowingAlready);
    run(2);
    EXPECT_EQ(over->boyfriend->animation->name(), "deathLoop");

    tap(SDLK_RETURN);
    EXPECT_TRUE(over->isEnding);
    EXPECT_EQ(over->boyfriend->animation->name(), "deathConfirm");
    EXPECT_FALSE(FlxG::sound->music->playing());
    // A second ACCEPT and a BACK during the retry change nothing: the first request stands.
    tap(SDLK_RETURN);
    tap(SDLK_ESCAPE);
    EXPECT_EQ(PlayState::deathCounter, 1);
    runFor(0.7 + 2 + 0.7);
    auto again = current<PlayState>();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, game);
    // A retry keeps the count, unlike BACK, which sets it to zero.
    EXPECT_EQ(PlayState::deathCounter, 1);
    EXPECT_EQ(GameOverSubstate::instance, nullptr);
}

TEST_F(OverSong, GameOverBackLeavesAndResetsTheDeathCount) {
    startSong();
    auto over = die();
    ASSERT_NE(over, nullptr);
    tap(SDLK_ESCAPE);
    EXPECT_EQ(PlayState::deathCounter, 0);
    EXPECT_EQ(FlxG::sound->music->buffer(), Paths::music("freakyMenu"));
    tap(SDLK_RETURN);  // too late: the way out stands
    // The reverse of the retry case: once BACK has been taken, ACCEPT no longer starts a retry.
    EXPECT_FALSE(over->isEnding);
    runFor(0.8);
    EXPECT_NE(current<FreeplayState>(), nullptr);
    EXPECT_EQ(GameOverSubstate::instance, nullptr);
}

TEST_F(OverSong, TankStageVoiceLineIsDetachedWhenTheScreenGoes) {
    startSong("ugh");
    auto over = die();
    ASSERT_NE(over, nullptr);
    for (int i = 0; i < 600 && !over->playingDeathSound; ++i) run(1);
    ASSERT_TRUE(over->playingDeathSound);
    // The loop music is held low while the voice line plays; the end of the line is what would
    // raise it again.
    EXPECT_NEAR(FlxG::sound->music->volume(), 0.2, 1e-9);
    // Leaving while the line plays: its end no longer raises the menu music.
    tap(SDLK_ESCAPE);
    runFor(0.8);
    ASSERT_NE(current<FreeplayState>(), nullptr);
    EXPECT_EQ(GameOverSubstate::instance, nullptr);
    // Six seconds at 60 frames a second, checked on each frame, because a fade that began and
    // finished in between would not show in one look at the end.
    for (int i = 0; i < 60 * 6; ++i) {
        run(1);
        ASSERT_EQ(FlxG::sound->music->fadeTween, nullptr) << "frame " << i;
    }
}

TEST_F(OverSong, PauseEntriesFollowTheDifficultiesAndChartingMode) {
    struct Case {
        const char* name;
        std::vector<std::string> difficulties;
        bool charting;
        bool starting;
        std::vector<std::string> entries;
    };
    // The order of the entries counts as well. A single difficulty removes "Change Difficulty",
    // charting mode adds its own entries after "Restart Song", and "Skip Time" among them needs a
    // song that has already started.
    const Case cases[] = {
        {"normal play",
         CoolUtil::defaultDifficulties,
         false,
         false,
         {"Resume", "Restart Song", "Change Difficulty", "Exit to menu"}},
        {"one difficulty", {"Normal"}, false, false, {"Resume", "Restart Song", "Exit to menu"}},
        {"charting, started",
         CoolUtil::defaultDifficulties,
         true,
         false,
         {"Resume", "Restart Song", "Leave Charting Mode", "Skip Time", "End Song", "Toggle Practice Mode",
          "Toggle Botplay", "Change Difficulty", "Exit to menu"}},
        {"charting, starting",
         CoolUtil::defaultDifficulties,
         true,
         true,
         {"Resume", "Restart Song", "Leave Charting Mode", "End Song", "Toggle Practice Mode", "Toggle Botplay",
          "Change Difficulty", "Exit to menu"}},
    };
    startSong();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoolUtil::difficulties = c.difficulties;
        PlayState::chartingMode = c.charting;
        game->startingSong = c.starting;
        // The menu picks its entries when it is made, so the statics and startingSong are set
        // first and each case opens a new menu.
        auto menu = pause();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(entries(*menu), c.entries);
        EXPECT_EQ(menu->menuItemsOG, c.entries);
        menu->close();
        // Lets the close take effect before the next case opens its menu.
        run(1);
    }
    PlayState::chartingMode = false;
}

TEST_F(OverSong, PauseShowsTheSongAndWalksItsPages) {
    startSong();
    PlayState::deathCounter = 3;
    // Taken before the menu opens, so that the check below counts just the one sound made by
    // opening it.
    const int scrolls = playing("scrollMenu");
    auto menu = pause();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(playing("scrollMenu"), scrolls + 1);
    ASSERT_NE(menu->pauseMusic, nullptr);
    EXPECT_TRUE(menu->pauseMusic->playing());
    EXPECT_EQ(menu->pauseMusic->buffer(), Paths::music("tea-time"));
    std::vector<std::string> texts;
    // Only texts placed directly in the menu are collected; the entries sit in their own group and
    // do not appear here.
    for (const auto& m : menu->members)
        if (auto t = std::dynamic_pointer_cast<FlxText>(m)) texts.push_back(t->text());
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
              (std::vector<std::string>{"Rovidiv", "NORMAL", "Knocked out: 3"}));
    runFor(1.2);
    // Half volume takes 50 s, not 50 frames.
    EXPECT_NEAR(menu->pauseMusic->volume(), 0.012, 0.002);
    keep("_pause");

    // BACK does nothing here.
    tap(SDLK_BACKSPACE);
    EXPECT_EQ(game->subState, menu);

    // The difficulty page, then BACK to the main page with the first entry selected.
    tap(SDLK_DOWN);
    tap(SDLK_DOWN);
    tap(SDLK_RETURN);
    EXPECT_EQ(entries(*menu), (std::vector<std::string>{"Easy", "Normal", "Hard", "BACK"}));
    // The new page starts at its first entry, so one UP wraps round to "BACK", the fourth.
    tap(SDLK_UP);
    tap(SDLK_RETURN);
    EXPECT_EQ(entries(*menu),
              (std::vector<std::string>{"Resume", "Restart Song", "Change Difficulty", "Exit to menu"}));
    EXPECT_EQ(menu->curSelected, 0);
    EXPECT_EQ(game->subState, menu);

    tap(SDLK_RETURN);  // Resume
    EXPECT_EQ(game->subState, nullptr);
}

TEST_F(OverSong, PauseSkipTimeAndToggles) {
    startSong();
    // Gives the menu a track with a known length to skip through, started at once without waiting
    // for the countdown.
    FlxG::sound->playMusic(Paths::inst("Rovidiv"), 1, false);
    PlayState::chartingMode = true;
    // "Skip Time" is offered only in charting mode with the song started; it is then the fourth
    // entry, three presses down.
    game->startingSong = false;
    auto menu = pause();
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 3; ++i) tap(SDLK_DOWN);
    ASSERT_NE(menu->skipTimeText, nullptr);
    EXPECT_TRUE(menu->skipTimeText->visible);
    const double length = FlxG::sound->music->length();
    // The steps below are 1000 ms each, so the track has to be longer than two of them for the
    // wrapped values to be distinct.
    ASSERT_GT(length, 2000);
    // From 0, one LEFT wraps to the length less a second.
    tap(SDLK_LEFT);
    EXPECT_NEAR(menu->curTime, length - 1000, 1e-6);
    // The step lands exactly on the length, which counts as past the end and wraps to 0.
    tap(SDLK_RIGHT);
    EXPECT_NEAR(menu->curTime, 0, 1e-6);
    // Held RIGHT: one second at once, nothing more for half a second, then 45 s of song a second.
    harness->keyDown(SDLK_RIGHT);
    run(30);
    EXPECT_NEAR(menu->curTime, 1000, 1e-6);
    run(30);
    harness->keyUp(SDLK_RIGHT);
    run(1);
    // The second 30 frames are half a second of fast skipping: 1000 + 22500 = 23500 ms. One frame
    // is worth 750 ms, and the tolerance of 1125 ms allows a frame and a half either way.
    EXPECT_NEAR(menu->curTime, 1000 + 45000 * 0.5, 45000.0 / 60 * 1.5);
    // Leaving and coming back resets the chosen time to the present.
    tap(SDLK_DOWN);
    EXPECT_FALSE(menu->skipTimeText->visible);
    tap(SDLK_UP);
    // The song position is negative during the countdown, and the menu then starts from 0.
    EXPECT_NEAR(menu->curTime, std::max(Conductor::songPosition, 0.0), 1e-6);

    tap(SDLK_DOWN);
    tap(SDLK_DOWN);  // Toggle Practice Mode
    tap(SDLK_RETURN);
    EXPECT_TRUE(game->practiceMode);
    EXPECT_TRUE(menu->practiceText->visible);
    EXPECT_TRUE(PlayState::changedDifficulty);
    // Toggling keeps the menu open with the same entry selected, so one press down reaches the
    // next toggle.
    tap(SDLK_DOWN);  // Toggle Botplay
    tap(SDLK_RETURN);
    EXPECT_TRUE(game->cpuControlled);
    EXPECT_EQ(game->subState, menu);
    PlayState::chartingMode = false;
}

// Scripts call the screen's methods by name and may leave out what has a default.
TEST_F(OverSong, DeathMusicCalledByNameWithoutAVolumePlaysAtFullVolume) {
    startSong();
    auto over = die();
    ASSERT_NE(over, nullptr);
    // Called before the first death animation has ended, so the music heard comes from this call.
    // No argument is given, so the volume of 1 is the default; the second call passes 0.2 to show
    // that a given value is used.
    Reflect::callMethod(dynamicOf(over), "coolStartDeath");
    ASSERT_NE(FlxG::sound->music, nullptr);
    EXPECT_EQ(FlxG::sound->music->buffer(), Paths::music("gameOver"));
    EXPECT_DOUBLE_EQ(FlxG::sound->music->volume(), 1);
    Reflect::callMethod(dynamicOf(over), "coolStartDeath", {0.2});
    EXPECT_DOUBLE_EQ(FlxG::sound->music->volume(), 0.2);
}
