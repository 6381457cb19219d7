#include "SongMenusFixture.h"

#include "Boyfriend.h"
#include "Character.h"
#include "Note.h"
#include "PauseSubState.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

// Every week of the built-in list started from story mode, and every one of its songs from free
// play, with our own content: the gameplay state is made, its chart, stage, characters and
// tracks are the song's, nothing is traced on the way, and a few seconds of the song run.
namespace {

// The week names the content generator lists, one test per week so the walks run side by side.
std::vector<std::string> builtInWeeks() {
    std::vector<std::string> names;
    std::ifstream list(std::string(GRIMTUNE_ASSETS_DIR) + "/weeks/weekList.txt");
    for (std::string line; std::getline(list, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) names.push_back(line);
    }
    return names;
}

class EveryWeek : public SongMenusTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        SongMenusTest::SetUp();
        // A player who has finished every week: none is locked.
        for (const std::string& week : builtInWeeks()) StoryMenuState::weekCompleted[week] = true;
    }

    // The song chosen on a menu, from the confirm to a few seconds into the song: what it set up
    // and what it traced.
    void playChosen(const std::string& song, double confirmSeconds) {
        SCOPED_TRACE(song);
        TraceCapture capture;
        tap(SDLK_RETURN);
        runFor(confirmSeconds + 0.7);
        auto game = current<PlayState>();
        // Story mode opens some weeks with a dialogue, which ACCEPT moves on, or a cutscene.
        for (int i = 0; game && game->startingSong && i < 60 * 40; ++i) {
            if (!game->startedCountdown && i % 30 == 29) tap(SDLK_RETURN);
            else run(1);
        }
        runFor(2);
        const std::string traced = capture.text();
        ASSERT_NE(game, nullptr);
        EXPECT_FALSE(game->startingSong);
        EXPECT_GT(Conductor::songPosition, 1500);
        checkSong(*game, song);
        EXPECT_EQ(errorLines(traced), "");

        game->openPauseMenu();  // the way back: the pause menu's exit
        run(1);
        ASSERT_NE(std::dynamic_pointer_cast<PauseSubState>(game->subState), nullptr);
        tap(SDLK_UP);
        tap(SDLK_RETURN);
        runFor(0.8);
    }

    static void checkSong(const PlayState& game, const std::string& song) {
        ASSERT_TRUE(PlayState::SONG.isObject());
        const Dynamic& chart = PlayState::SONG;
        EXPECT_EQ(chart["song"].toString(), song);
        EXPECT_EQ(PlayState::curStage, chart["stage"].toString());
        EXPECT_FALSE(PlayState::curStage.empty());
        EXPECT_GT(game.unspawnNotes.size() + game.notes->members.size(), 0u);
        ASSERT_NE(game.boyfriend, nullptr);
        ASSERT_NE(game.dad, nullptr);
        EXPECT_EQ(game.boyfriend->curCharacter, chart["player1"].toString());
        EXPECT_EQ(game.dad->curCharacter, chart["player2"].toString());
        EXPECT_NE(game.boyfriend->frames(), nullptr);
        EXPECT_NE(game.dad->frames(), nullptr);
        ASSERT_NE(FlxG::sound->music, nullptr);
        EXPECT_EQ(FlxG::sound->music->buffer(), Paths::inst(song));
        EXPECT_NE(FlxG::sound->music->buffer(), nullptr);
        EXPECT_TRUE(FlxG::sound->music->playing());
        if (chart["needsVoices"].toBool()) {
            ASSERT_NE(game.vocals, nullptr);
            EXPECT_EQ(game.vocals->buffer(), Paths::voices(song));
            EXPECT_NE(game.vocals->buffer(), nullptr);
        }
    }

    // The traced lines that report a fault: a missing or unreadable file, a refused value.
    static std::string errorLines(const std::string& traced) {
        std::istringstream in(traced);
        std::string out;
        for (std::string line; std::getline(in, line);)
            for (const char* word : {"not found", "missing", "cannot", "could not", "failed", "error", "Error",
                                     "invalid", "no such", "outside"})
                if (line.find(word) != std::string::npos) {
                    out += line + "\n";
                    break;
                }
        return out;
    }
};

}  // namespace

TEST_P(EveryWeek, StartsInStoryModeAndEachSongInFreePlay) {
    const std::string week = GetParam();
    auto story = openFromMainMenu<StoryMenuState>(0);
    ASSERT_NE(story, nullptr);
    size_t index = 0;
    while (index < story->loadedWeeks.size() && story->loadedWeeks[index]->fileName != week) ++index;
    ASSERT_LT(index, story->loadedWeeks.size()) << "the story menu lists " << week;
    for (int i = 0; StoryMenuState::curWeek != static_cast<int>(index) && i < 20; ++i) tap(SDLK_DOWN);
    ASSERT_EQ(StoryMenuState::curWeek, static_cast<int>(index));
    EXPECT_FALSE(story->weekIsLocked(week));

    std::vector<std::string> songs;
    for (const Dynamic& entry : story->loadedWeeks[index]->songs.asArray())
        songs.push_back(entry.asArray().at(0).toString());
    ASSERT_FALSE(songs.empty());
    playChosen(songs.front(), 1);
    EXPECT_TRUE(PlayState::isStoryMode);
    ASSERT_NE(current<StoryMenuState>(), nullptr);
    tap(SDLK_ESCAPE);
    runFor(0.8);

    auto freeplay = chooseOnMainMenu<FreeplayState>(1);
    ASSERT_NE(freeplay, nullptr);
    for (const std::string& song : songs) {
        freeplay = current<FreeplayState>();
        ASSERT_NE(freeplay, nullptr) << song;
        int row = -1;
        for (size_t i = 0; i < freeplay->songs.size(); ++i)
            if (freeplay->songs[i]->songName == song) row = static_cast<int>(i);
        ASSERT_GE(row, 0) << "free play lists " << song;
        for (int i = 0; FreeplayState::curSelected != row && i < 40; ++i) tap(SDLK_DOWN);
        ASSERT_EQ(FreeplayState::curSelected, row);
        playChosen(song, 0);
        EXPECT_FALSE(PlayState::isStoryMode);
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, EveryWeek, ::testing::ValuesIn(builtInWeeks()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
