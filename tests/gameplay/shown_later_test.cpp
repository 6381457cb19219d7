// What a song shows only some time after it starts (the countdown, the pop-up ratings and numbers,
// the first note splash, the time bar and text that fade in) is on the GPU once the gameplay screen
// has loaded, so its first sight uploads nothing in the middle of the song; and the pop-ups still
// line up where they always did.
#include "GameplayFixture.h"

#include "ClientPrefs.h"
#include "NoteSplash.h"
#include "Paths.h"
#include "flixel/system/FlxG.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxGraphic.h"
#include "gfx/text/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class ShownLater : public GameplayTest {};

bool uploaded(const std::shared_ptr<FlxGraphic>& graphic) {
    return graphic && graphic->bitmap() && graphic->bitmap()->uploaded();
}

TEST_F(ShownLater, PicturesAndTextsOfLaterMomentsAreOnTheGpuBeforeTheyShow) {
    play("tutorial", "tutorial");
    // Still in the countdown: nothing of these has been drawn yet.
    ASSERT_TRUE(state->startingSong);
    ASSERT_EQ(state->timeTxt->alpha, 0);

    std::vector<std::string> images = {"ready", "set", "go", "sick", "good", "bad", "shit", "combo"};
    for (int i = 0; i < 10; ++i) images.push_back("num" + std::to_string(i));
    for (const std::string& key : images) EXPECT_TRUE(uploaded(Paths::image(key))) << key;

    ASSERT_FALSE(state->grpNoteSplashes->members.empty());
    EXPECT_TRUE(uploaded(state->grpNoteSplashes->members.front()->graphic)) << "the first splash's sheet";
    EXPECT_TRUE(uploaded(state->timeBarBG->graphic)) << "the time bar";
    ASSERT_FALSE(state->unspawnNotes.empty());
    EXPECT_TRUE(uploaded(state->unspawnNotes.front()->graphic)) << "the notes' sheet";

    for (const auto& [name, text] : {std::pair{"time", state->timeTxt}, std::pair{"score", state->scoreTxt},
                                     std::pair{"botplay", state->botplayTxt}}) {
        const TextLayout& layout = text->layout();
        ASSERT_TRUE(layout.face()) << name;
        EXPECT_TRUE(GlyphAtlas::of(layout.face(), layout.style()).uploaded()) << name << " text's glyphs";
    }
}

// The rating and the numbers line up on a column at 35% of the width, moved by the player's combo
// offsets, and the combo follows the last digit.
TEST_F(ShownLater, PopUpsLineUpOnTheComboColumn) {
    ClientPrefs::comboOffset = {7, 3, -11, 5};
    ClientPrefs::comboStacking = false;
    play("tutorial", "tutorial");
    ASSERT_FALSE(state->unspawnNotes.empty());
    state->combo = 1234;
    state->popUpScore(state->unspawnNotes.front());

    const double column = FlxG::width * 0.35;
    ASSERT_NE(PlayState::lastRating, nullptr);
    ASSERT_NE(PlayState::lastCombo, nullptr);
    EXPECT_DOUBLE_EQ(PlayState::lastRating->x, column - 40 + 7);
    ASSERT_EQ(PlayState::lastScore.size(), 4u);
    for (size_t k = 0; k < PlayState::lastScore.size(); ++k)
        EXPECT_DOUBLE_EQ(PlayState::lastScore[k]->x, column + 43.0 * double(k) - 90 - 11) << "digit " << k;
    EXPECT_DOUBLE_EQ(PlayState::lastCombo->x, PlayState::lastScore.back()->x + 50) << "after the last digit";
}

}  // namespace
