#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RhymbaLua.h"
#include "core/Std.h"
#include "flixel/text/FlxText.h"

// A song's script changing the score, the counters, the health and the rating the score line shows.
namespace {

const char* const SCRIPT = R"(
recalculated = 0
function onRecalculateRating()
    recalculated = recalculated + 1
    if ownRating then
        setRatingName('Scripted') setRatingFC('Mine') setRatingPercent(0.5)
        return Function_Stop
    end
end
)";

class ScoreHealth : public FreePlaySongTest {
protected:
    std::shared_ptr<PlayState> start() {
        return playFromFreePlay("Dad Aduder",
                                [] { writeFile("mods/stages/stage.lua", std::string(SCRIPT) + EVAL_LUA); });
    }
};

}  // namespace

// Each case runs in the song's script after the ones before it; some let a frame pass first.
TEST_F(ScoreHealth, ScriptsChangeWhatTheScoreLineShows) {
    auto game = start();
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->luaArray.empty());
    PlayState& g = *game;
    g.songScore = 0;
    g.songMisses = 0;
    struct Case {
        const char* code;
        std::string answer;
        bool frameFirst = false;
    };
    const Case cases[] = {
        {"addScore(100) return score .. ' ' .. getScore()", "100 100"},
        {"local before = recalculated addScore() return getScore() .. ' ' .. (recalculated - before)", "100 1"},
        {"addScore(-30.9) return getScore()", "70"},
        {"setMisses(4) addMisses(2) return misses .. ' ' .. getMisses()", "6 6"},
        {"return getProperty('scoreTxt.text'):find('Misses: 6', 1, true) ~= nil", "true"},
        {"setMisses(0) return getProperty('scoreTxt.text'):find('Misses: 0', 1, true) ~= nil", "true"},
        {"setScore(12345) return getProperty('scoreTxt.text'):sub(1, 12)", "Score: 12345"},
        {"local r = rating setHits(50) addHits(1) return hits .. ' ' .. getHits() .. ' ' .. tostring(rating == r)",
         "51 51 true"},
        {"setHealth(3) return getHealth()", "3"},
        {"return getHealth()", "2", true},
        {"setHealth() local h = getHealth() setHealth(1) addHealth(0.25) return h .. ' ' .. getHealth()", "0 1.25"},
        // Stored only: the line keeps its text until it is next rebuilt.
        {"setRatingName('Later') return ratingName ~= 'Later' and "
         "getProperty('scoreTxt.text'):find('Later', 1, true) == nil",
         "true"},
        // A script that stops the recalculation shows its own rating at once.
        {"ownRating = true addScore(0) ownRating = false return ratingName .. ' ' .. ratingFC .. ' ' .. rating",
         "Scripted Mine 0.5"},
        {"return getProperty('scoreTxt.text'):find('Rating: Scripted (50%) - Mine', 1, true) ~= nil", "true"},
        {"setRatingFC() setRatingName() setRatingPercent() return getProperty('ratingPercent')", "0"},
    };
    for (const Case& c : cases) {
        if (c.frameFirst) run(1);
        EXPECT_EQ(eval(g, c.code), c.answer) << c.code;
    }
    EXPECT_FALSE(g.ratingFC.has_value());
    EXPECT_EQ(g.ratingName, "");
    EXPECT_EQ(g.songScore, 12345);
}
