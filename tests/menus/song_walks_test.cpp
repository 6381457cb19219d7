#include "SongMenusFixture.h"

#include "GameOverSubstate.h"
#include "GameplayChangersSubstate.h"
#include "GameplayOption.h"
#include "PauseSubState.h"

#include "flixel/text/FlxText.h"

// Whole walks from the main menu through a song and back, as a player makes them.
namespace {
class SongWalks : public SongMenusTest {
protected:
    // Frames until the predicate holds (at most `seconds`); true when it did.
    template <class F> bool runUntil(F done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) run(1);
        return done();
    }
    // The modifiers screen opened from free play, one row changed by its keys, closed again.
    void toggleModifier(const std::shared_ptr<FreeplayState>& menu, const std::string& key) {
        tap(SDLK_LCTRL);
        auto mods = std::dynamic_pointer_cast<GameplayChangersSubstate>(menu->subState);
        ASSERT_NE(mods, nullptr);
        run(5);
        for (int i = 0; i < 8 && mods->curOption->variable != key; ++i) tap(SDLK_DOWN);
        ASSERT_EQ(mods->curOption->variable, key);
        tap(SDLK_RETURN);
        tap(SDLK_ESCAPE);
        ASSERT_EQ(menu->subState, nullptr);
    }
};
}  // namespace

TEST_F(SongWalks, StoryWeekPlaysItsSongsAndSavesTheResult) {
    auto menu = openFromMainMenu<FreeplayState>(1);
    ASSERT_NE(menu, nullptr);
    toggleModifier(menu, "botplay");
    tap(SDLK_ESCAPE);
    runFor(0.8);
    auto story = chooseOnMainMenu<StoryMenuState>(0);
    ASSERT_NE(story, nullptr);
    tap(SDLK_RETURN);  // the tutorial week, one song
    runFor(1 + 0.7);
    auto game = current<PlayState>();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(PlayState::isStoryMode);
    EXPECT_TRUE(game->cpuControlled);
    ASSERT_TRUE(runUntil([&] { return current<StoryMenuState>() != nullptr; }, 240));
    EXPECT_TRUE(StoryMenuState::weekCompleted["tutorial"]);
    EXPECT_TRUE(FlxG::save.data["weekCompleted"].isMap());
    EXPECT_GT(Highscore::getWeekScore("tutorial", 1), 0);
}

TEST_F(SongWalks, FreePlaySongPausesRestartsAndLeaves) {
    auto menu = openFromMainMenu<FreeplayState>(1);
    ASSERT_NE(menu, nullptr);
    tap(SDLK_DOWN);
    tap(SDLK_RETURN);
    runFor(0.7);
    auto game = current<PlayState>();
    ASSERT_NE(game, nullptr);
    runFor(3);
    tap(SDLK_RETURN);  // PAUSE
    auto pause = std::dynamic_pointer_cast<PauseSubState>(game->subState);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(game->paused);
    tap(SDLK_DOWN);
    tap(SDLK_RETURN);  // Restart Song
    runFor(0.7);
    auto again = current<PlayState>();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, game);
    runFor(3);
    tap(SDLK_RETURN);
    pause = std::dynamic_pointer_cast<PauseSubState>(again->subState);
    ASSERT_NE(pause, nullptr);
    tap(SDLK_UP);  // Exit to menu
    tap(SDLK_RETURN);
    runFor(0.8);
    EXPECT_NE(current<FreeplayState>(), nullptr);
    EXPECT_EQ(FreeplayState::curSelected, 1);
}

// Instant loss on a miss, set on the modifiers screen, is what the next song plays with: left
// alone, the first missed note ends it; retry makes the song anew.
TEST_F(SongWalks, ModifierDeathGameOverAndRetry) {
    auto menu = openFromMainMenu<FreeplayState>(1);
    ASSERT_NE(menu, nullptr);
    toggleModifier(menu, "instakill");
    EXPECT_EQ(ClientPrefs::gameplaySettings.asMap().get(Dynamic("instakill")), Dynamic(true));
    tap(SDLK_RETURN);
    runFor(0.7);
    auto game = current<PlayState>();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(runUntil([&] { return GameOverSubstate::instance != nullptr; }, 60));
    EXPECT_EQ(PlayState::deathCounter, 1);
    runFor(1);
    keep("_gameover");
    tap(SDLK_RETURN);
    runFor(0.7 + 2 + 0.7);
    auto again = current<PlayState>();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, game);
    EXPECT_EQ(GameOverSubstate::instance, nullptr);
}
