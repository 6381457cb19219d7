#include <memory>
#include <string>

#include "FreeplayState.h"
#include "GameplayFixture.h"
#include "Highscore.h"
#include "core/FlxSave.h"
#include "flixel/system/FlxSubState.h"

namespace {

class SongEnd : public GameplayTest {
protected:
    // Frames of 50 ms until `done` or `seconds` of game time; true when done.
    template <class F> bool runUntil(F done, double seconds) {
        for (double t = 0; t < seconds; t += 0.05) {
            if (done()) return true;
            run(1, 0.05);
        }
        return done();
    }
};

}  // namespace

// Bot play through the whole generated tutorial: the music's end finishes the song, the score
// is stored under the song's key and the state leaves for free play.
TEST_F(SongEnd, BotplayPlaysTheSongToTheEndAndTheScoreIsStored) {
    ASSERT_TRUE(FlxG::save.bind("rhymba", "tunesmith42"));
    setModifier("botplay", Dynamic(true));
    play("tutorial", "tutorial");
    ASSERT_TRUE(state->cpuControlled);
    const std::string key = Highscore::formatSong("Tutorial", PlayState::storyDifficulty);
    ASSERT_FALSE(Highscore::songScores->exists(Dynamic(key)));

    const auto song = state;
    ASSERT_TRUE(runUntil([&] { return song->endingSong; }, 130)) << "the song never ended";
    // Bot play's hits raise the combo but are not the player's: they add no graded hits.
    EXPECT_GT(song->combo, 10) << "bot play hit the notes";
    EXPECT_EQ(song->songMisses, 0);
    EXPECT_EQ(song->songHits, 0);
    EXPECT_TRUE(Highscore::songScores->exists(Dynamic(key)));
    // On disk, as the next start of the game reads it.
    FlxSave stored;
    ASSERT_TRUE(stored.bind("rhymba", "tunesmith42"));
    const Dynamic scores = stored.data["songScores"];
    ASSERT_TRUE(scores.isMap());
    EXPECT_TRUE(scores.asMap().exists(Dynamic(key)));
    EXPECT_EQ(scores.asMap().get(Dynamic(key)).toInt(), song->songScore);
    run(60, 0.05);
    EXPECT_NE(current<FreeplayState>(), nullptr) << "the song was left for free play";
}

// A player who presses nothing misses every note, runs out of health and gets the game-over
// screen; the song's death count goes up once.
TEST_F(SongEnd, MissingEveryNoteEndsInTheGameOverScreen) {
    play("tutorial", "tutorial");
    const auto song = state;
    ASSERT_TRUE(runUntil([&] { return song->isDead; }, 130)) << "the player never died";
    EXPECT_GT(song->songMisses, 0);
    EXPECT_EQ(PlayState::deathCounter, 1);
    EXPECT_TRUE(song->paused);
    run(2, 0.05);
    ASSERT_NE(song->subState, nullptr);
    EXPECT_EQ(ClassInfo::exactOf(song->subState.get()), Type::resolveClass("GameOverSubstate"));
}
