#include "SongMenusFixture.h"

#include "GameOverSubstate.h"
#include "GameplayChangersSubstate.h"
#include "GameplayOption.h"
#include "Note.h"
#include "PauseSubState.h"

#include "flixel/text/FlxText.h"

#include <algorithm>
#include <array>

// Whole walks from the main menu through a song and back, as a player makes them.
namespace {
class SongWalks : public SongMenusTest {
protected:
    // Frames until the predicate holds (at most `seconds`); true when it did.
    template <class F> bool runUntil(F done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) run(1);
        return done();
    }
    static double lastNoteTime(const Dynamic& chart) {
        double last = 0;
        for (const Dynamic& section : chart["notes"].asArray())
            for (const Dynamic& row : section["sectionNotes"].asArray())
                last = std::max(last, row.asArray().at(0).toFloat() + row.asArray().at(2).toFloat());
        return last;
    }
    // The player's notes pressed as a player would: each head in the frame its time comes (let go
    // first when the key is still down), the key held while hold pieces of its column are near,
    // even those whose head lay before the start.
    void playAlong(PlayState& game, std::array<bool, 4>& down) {
        static constexpr SDL_Keycode KEYS[4] = {SDLK_LEFT, SDLK_DOWN, SDLK_UP, SDLK_RIGHT};
        std::array<bool, 4> head{}, hold{};
        const double now = Conductor::songPosition;
        if (!game.notes) return;
        for (const auto& n : game.notes->members) {
            if (!n || !n->exists || !n->alive || !n->mustPress || n->wasGoodHit || n->tooLate || n->ignoreNote ||
                n->hitCausesMiss || n->noteData < 0 || n->noteData > 3)
                continue;
            const auto c = static_cast<size_t>(n->noteData);
            if (n->isSustainNote) hold[c] = hold[c] || n->strumTime <= now + Conductor::stepCrochet + 50;
            else head[c] = head[c] || n->strumTime <= now;
        }
        for (size_t c = 0; c < 4; ++c) {
            if (head[c] || hold[c] != down[c]) {
                if (down[c]) harness->keyUp(KEYS[c]);
                else harness->keyDown(KEYS[c]);
                down[c] = !down[c];
            }
        }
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

// Botplay and practice keep a week from counting, so the week is played by keys: from a few
// seconds before its last note (the song's own start-from-time), every note pressed on time.
TEST_F(SongWalks, StoryWeekPlaysItsSongsAndSavesTheResult) {
    auto story = openFromMainMenu<StoryMenuState>(0);
    ASSERT_NE(story, nullptr);
    tap(SDLK_RETURN);  // the tutorial week, one song
    ASSERT_TRUE(PlayState::SONG.isObject());
    PlayState::startOnTime = lastNoteTime(PlayState::SONG) - 4000;
    ASSERT_GT(PlayState::startOnTime, 0);
    runFor(1 + 0.7);
    auto game = current<PlayState>();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(PlayState::isStoryMode);
    EXPECT_FALSE(game->cpuControlled);
    std::array<bool, 4> down{};
    ASSERT_TRUE(runUntil(
        [&] {
            if (current<PlayState>() == game) playAlong(*game, down);
            return current<StoryMenuState>() != nullptr;
        },
        180));
    EXPECT_GT(PlayState::campaignScore, 0);
    EXPECT_EQ(PlayState::campaignMisses, 0);
    EXPECT_TRUE(StoryMenuState::weekCompleted["tutorial"]);
    EXPECT_TRUE(FlxG::save.data["weekCompleted"].isMap());
    EXPECT_EQ(Highscore::getWeekScore("tutorial", 1), PlayState::campaignScore);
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
