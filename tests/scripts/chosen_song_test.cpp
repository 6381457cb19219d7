#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Achievements.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "Highscore.h"
#include "PlayState.h"
#include "StoryMenuState.h"
#include "core/FlxSave.h"
#include "core/Json.h"
#include "core/Reflect.h"
#include "flixel/system/FlxG.h"
#include "support/RegistryWalk.h"

// Where the game's records go and what it moves on from a song: the song, difficulty and week the
// player chose, whatever a song's scripts write over the names of them.
namespace {

// Renames the song and its difficulty, scores far above anything played and ends the song.
constexpr const char* RELABEL_LUA = R"(
function onCreatePost()
  setPropertyFromClass('PlayState', 'SONG.song', 'Rovidiv')
  setPropertyFromClass('PlayState', 'storyDifficulty', 2)
  setScore(987654321); runTimer('end', 1.5)
end
function onTimerCompleted() endSong() end
)";

int scoreIn(const Dynamic& scores, const std::string& key) {
    const Dynamic entry = Reflect::mapEntry(scores, key);
    return entry.isNumber() ? entry.toInt() : -1;
}

Dynamic mainOnDisk() {
    FlxSave save;
    EXPECT_TRUE(save.bind(ClientPrefs::MAIN_SLOT, ClientPrefs::SAVE_PATH));
    return save.data;
}

// The keys of the song scores with a score above 0.
std::vector<std::string> scored(const Dynamic& scores) {
    std::vector<std::string> keys;
    if (scores.isMap())
        for (const auto& [key, value] : scores.asMap().entries()) keys.push_back(key.toString());
    else keys = Reflect::fields(scores);
    std::vector<std::string> out;
    for (const std::string& key : keys)
        if (scoreIn(scores, key) > 0) out.push_back(key);
    std::sort(out.begin(), out.end());
    return out;
}

class ChosenSongTest : public FreePlaySongTest {
protected:
    // Runs until the screen is one of T's.
    template <class T> std::shared_ptr<T> until(double seconds) {
        for (int i = 0; i < 60 * seconds && !current<T>(); ++i) run(1);
        return current<T>();
    }
};

}  // namespace

// Free play, a song on normal: its record is under that song and difficulty alone, in memory and
// on disk, and free play shows no best on the song and difficulty the script named.
TEST_F(ChosenSongTest, AFreePlayRecordGoesUnderTheSongAndDifficultyChosen) {
    Highscore::songScores = std::make_shared<DynMap>(DynMap::KeyKind::String);
    auto game = playFromFreePlay("Dad Aduder", [&] { writeFile("mods/scripts/relabel.lua", RELABEL_LUA); });
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(PlayState::storyDifficulty, 2) << "the script's write took";
    auto freeplay = until<FreeplayState>(30);
    ASSERT_NE(freeplay, nullptr);

    const std::string chosen = Highscore::formatSong("Dad Aduder", 1);
    EXPECT_EQ(scored(Dynamic(Highscore::songScores)), std::vector<std::string>{chosen});
    EXPECT_EQ(scored(mainOnDisk()["songScores"]), std::vector<std::string>{chosen});
    EXPECT_EQ(scoreIn(Dynamic(Highscore::songScores), chosen), 987654321);
    EXPECT_EQ(PlayState::storyDifficulty, 1);
    EXPECT_EQ(freeplay->curDifficulty, 1);

    for (int i = 0; i < 40 && freeplay->songs[static_cast<size_t>(FreeplayState::curSelected)]->songName != "Rovidiv";
         ++i)
        tap(SDLK_DOWN);
    tap(SDLK_RIGHT);
    runFor(1);
    EXPECT_EQ(freeplay->curDifficulty, 2);
    EXPECT_EQ(freeplay->intendedScore, 0);
}

// Story mode: the tutorial's week on normal, its script naming the hard difficulty and adding a
// song. The added song plays next; the song scores go under normal, each under the song played,
// and the week's completion and score under the week on normal with the week's own song alone.
TEST_F(ChosenSongTest, AWeekAScriptExtendsPlaysTheAddedSongAndSavesWhatWasPlayed) {
    Highscore::songScores = std::make_shared<DynMap>(DynMap::KeyKind::String);
    Highscore::weekScores = std::make_shared<DynMap>(DynMap::KeyKind::String);
    StoryMenuState::weekCompleted.clear();
    // Awards of an unplayed song's play had, so that no pop-up holds a song's end.
    for (const char* award : {"ur_bad", "hype", "two_keys"}) Achievements::achievementsMap[award] = true;
    auto story = openFromMainMenu<StoryMenuState>(0);
    ASSERT_NE(story, nullptr);
    writeFile("mods/scripts/week.lua", R"(
function onCreatePost()
  setPropertyFromClass('PlayState', 'storyDifficulty', 2)
  if songName:lower() == 'tutorial' then
    setPropertyFromClass('PlayState', 'storyPlaylist', {'Tutorial', 'Rovidiv'})
    setScore(100)
  else
    setScore(20)
  end
end
function onSongStart() endSong() end
)");
    tap(SDLK_RETURN);  // the tutorial week, on normal
    ASSERT_EQ(PlayState::storyPlaylist.size(), 1u);
    auto first = until<PlayState>(5);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 60 * 30 && !(current<PlayState>() && current<PlayState>() != first); ++i) run(1);
    ASSERT_NE(current<PlayState>(), nullptr);
    ASSERT_NE(current<PlayState>(), first) << "the added song plays";
    EXPECT_EQ(PlayState::SONG["song"].toString(), "Rovidiv");
    ASSERT_NE(until<StoryMenuState>(40), nullptr);

    const std::vector<std::string> played = {Highscore::formatSong("Rovidiv", 1), Highscore::formatSong("Tutorial", 1)};
    for (const Dynamic& scores : {Dynamic(Highscore::songScores), mainOnDisk()["songScores"]}) {
        EXPECT_EQ(scored(scores), played);
        EXPECT_EQ(scoreIn(scores, played[0]), 20);
        EXPECT_EQ(scoreIn(scores, played[1]), 100);
    }
    const Dynamic main = mainOnDisk();
    EXPECT_TRUE(StoryMenuState::weekCompleted["tutorial"]);
    EXPECT_EQ(Reflect::mapEntry(main["weekCompleted"], "tutorial"), Dynamic(true));
    EXPECT_EQ(scored(main["weekScores"]), std::vector<std::string>{Highscore::formatSong("tutorial", 1)});
    EXPECT_EQ(scoreIn(main["weekScores"], Highscore::formatSong("tutorial", 1)), 100);
    EXPECT_EQ(PlayState::storyDifficulty, 1);
}

// Every writable static the game moves on, written by one song's script with a value of its kind
// no game state holds: none of them holds it in free play after the song, nor in the next song.
TEST_F(ChosenSongTest, NothingAScriptWritesIntoWhatTheGameMovesOnIsCarriedOn) {
    struct Written {
        const ClassInfo* cls;
        const StaticInfo* s;
        Dynamic odd;
    };
    std::vector<Written> writes;
    std::string lua;
    for (const ClassInfo* cls : ClassInfo::all()) {
        if (!cls->registered()) continue;
        for (const StaticInfo& s : cls->statics()) {
            if (!s.movedByGame || s.kind == MemberKind::Method || !s.get || !(s.plainSet || s.propertySet)) continue;
            Dynamic odd;
            std::string literal;
            switch (s.holds) {
                case ValueKind::Boolean:
                    odd = Dynamic(!s.get().toBool());
                    literal = odd.toBool() ? "true" : "false";
                    break;
                case ValueKind::Integer:
                    odd = Dynamic(77);
                    literal = "77";
                    break;
                case ValueKind::Number:
                    odd = Dynamic(3000.5);
                    literal = "3000.5";
                    break;
                case ValueKind::Text:
                    odd = Dynamic(std::string("odd"));
                    literal = "'odd'";
                    break;
                default:
                    continue;  // objects and containers: the null-write walk has them
            }
            writes.push_back({cls, &s, odd});
            lua += "pcall(setPropertyFromClass, '" + cls->name() + "', '" + s.name + "', " + literal + ")\n";
        }
    }
    ASSERT_GT(writes.size(), 10u);

    const registry_walk::EveryStatic statics;
    auto game = playFromFreePlay("Dad Aduder", [&] { writeFile("mods/scripts/probe.lua", EVAL_LUA); });
    ASSERT_NE(game, nullptr);
    eval(*game, lua + "return true");
    EXPECT_EQ(Conductor::offset, 3000.5) << "the script's writes took";
    game->health = 1;
    run(1);
    // Ended, or left from the game-over screen when the end's misses knock the player out.
    if (current<PlayState>() == game && !game->isDead) game->endSong();
    for (int i = 0; i < 60 * 25 && !current<FreeplayState>(); ++i) {
        run(1);
        if (i % 60 == 59 && game->isDead) tap(SDLK_ESCAPE);
    }
    ASSERT_NE(current<FreeplayState>(), nullptr);

    auto expectNoneCarried = [&](const char* where) {
        for (const Written& w : writes) {
            SCOPED_TRACE(std::string(where) + ": " + w.cls->name() + "." + w.s->name);
            EXPECT_FALSE(w.s->get() == w.odd) << Json::stringify(w.odd);
        }
    };
    expectNoneCarried("free play");
    tap(SDLK_RETURN);
    runFor(0.7);
    auto next = current<PlayState>();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, game);
    expectNoneCarried("the next song");
    statics.putBack();
}
