/*
 * Plays a song, presses 7 and checks that the chart editor opens on that song's chart, comparing
 * what was noted from PlayState::SONG before the key with what the editor holds after it.
 */
#include "gameplay/GameplayFixture.h"

#include "editors/ChartingState.h"

namespace {
class ChartEditorFromSong : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        // Both values are static and outlast a test, so ones left by an earlier test could
        // otherwise decide which section the editor opens at.
        ChartingState::curSec = 0;
        ChartingState::lastSong.clear();
    }
};
}  // namespace

TEST_F(ChartEditorFromSong, KeySevenInASongOpensTheChartEditorOnThatChart) {
    play("tutorial", "tutorial");
    runFor(2);
    const void* played = PlayState::SONG.identity();
    const size_t sections = PlayState::SONG["notes"].asArray().size();
    const Dynamic name = PlayState::SONG["song"];
    tap(SDLK_7);
    runFor(0.6 + 0.2);
    auto editor = current<ChartingState>();
    ASSERT_NE(editor, nullptr);
    runFor(0.8);
    EXPECT_TRUE(PlayState::chartingMode);
    EXPECT_NE(editor->_song.identity(), played) << "the chart the song was given is edited, not the copy it played";
    EXPECT_EQ(editor->_song["song"], name);
    EXPECT_EQ(editor->currentSongName, "tutorial");
    EXPECT_EQ(editor->_song["notes"].asArray().size(), sections + 1);
    EXPECT_EQ(ChartingState::curSec, 0) << "another song than the editor showed last opens at its start";
    harness->dumpPicture("_from_song");
}
