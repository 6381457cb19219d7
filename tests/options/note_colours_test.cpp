#include "OptionsFixture.h"

#include "Alphabet.h"
#include "ColorSwap.h"
#include "options/NotesSubState.h"

#include <cstdlib>

namespace {
class NoteColours : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        NotesSubState::curSelected = 0;
        NotesSubState::typeSelected = 0;
    }
    std::shared_ptr<NotesSubState> open() {
        auto page = openPage<NotesSubState>("Note Colors");
        run(5);
        return page;
    }
    // The centre of an arrow as drawn.
    uint32_t arrowPixel(const NotesSubState& page, int note) {
        const auto& arrow = page.grpNotes->members[static_cast<size_t>(note)];
        return harness->pixel(static_cast<int>(arrow->x + arrow->width / 2),
                              static_cast<int>(arrow->y + arrow->height / 2));
    }
    static int distance(uint32_t a, uint32_t b) {
        int d = 0;
        for (int shift : {0, 8, 16}) d += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
        return d;
    }
};
}  // namespace

TEST_F(NoteColours, FirstOpeningSelectsTheLeftHue) {
    auto page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->grpNotes->length(), 4);
    ASSERT_EQ(page->grpNumbers->length(), 12);
    for (int i = 0; i < 4; ++i) {
        const auto& arrow = page->grpNotes->members[static_cast<size_t>(i)];
        EXPECT_DOUBLE_EQ(double(arrow->alpha), i == 0 ? 1.0 : 0.6) << i;
        EXPECT_DOUBLE_EQ(arrow->scale.x, i == 0 ? 1.0 : 0.75) << i;
        EXPECT_EQ(arrow->shader, page->shaderArray[static_cast<size_t>(i)]->shader);
    }
    EXPECT_DOUBLE_EQ(page->blackBG->y, 15);
    EXPECT_DOUBLE_EQ(page->hsbText->y, -35);
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(double(page->grpNumbers->members[static_cast<size_t>(i)]->alpha), i == 0 ? 1.0 : 0.6);

    tap(SDLK_UP);
    EXPECT_EQ(NotesSubState::curSelected, 3);
    EXPECT_DOUBLE_EQ(page->blackBG->y, page->grpNotes->members[3]->y - 20);
    tap(SDLK_LEFT);
    EXPECT_EQ(NotesSubState::typeSelected, 2);
    EXPECT_DOUBLE_EQ(double(page->grpNumbers->members[11]->alpha), 1.0);
}

// The heading is placed after it is made and scaled after that; its letters are drawn from
// where it was placed, at the scale's spacing.
TEST_F(NoteColours, TheHeadingStandsWhereItWasPlaced) {
    auto page = open();
    ASSERT_NE(page, nullptr);
    const auto& letters = page->hsbText->letters;
    ASSERT_FALSE(letters.empty());
    EXPECT_DOUBLE_EQ(page->hsbText->x, 790);
    // A scaled sprite is drawn about its origin, from its position less its offset.
    const AlphaCharacter& first = *letters.front();
    const double drawnLeft = first.x - first.offset.x + first.origin.x * (1 - first.scale.x);
    EXPECT_NEAR(drawnLeft, 790 + first.letterOffset[0] * 0.6, 1);
    for (size_t i = 1; i < letters.size(); ++i) EXPECT_GT(letters[i]->x, letters[i - 1]->x) << i;
}

// Editing the left hue steps, slides, stops at its limit and shows on the arrow's pixels through
// its shader; RESET while stepping clears it; the values are saved when the page closes.
TEST_F(NoteColours, EditingChangesTheArrowAndIsSaved) {
    auto page = open();
    ASSERT_NE(page, nullptr);
    const uint32_t plain = arrowPixel(*page, 0);

    tap(SDLK_RETURN);
    ASSERT_TRUE(page->changingNote);
    EXPECT_DOUBLE_EQ(double(page->grpNotes->members[1]->alpha), 0) << "only the edited arrow stays";
    tap(SDLK_RIGHT);
    EXPECT_EQ(ClientPrefs::arrowHSV[0][0], 1);
    hold(SDLK_RIGHT, 1);
    EXPECT_NEAR(ClientPrefs::arrowHSV[0][0], 2 + 45, 2) << "90 per second once half a second has passed";
    EXPECT_NEAR(page->shaderArray[0]->hue, ClientPrefs::arrowHSV[0][0] / 360.0, 1e-9);
    run(1);
    EXPECT_GT(distance(arrowPixel(*page, 0), plain), 60) << "the arrow is drawn with the shifted hue";

    hold(SDLK_RIGHT, 3);
    EXPECT_EQ(ClientPrefs::arrowHSV[0][0], 180);
    const auto& number = page->grpNumbers->members[0];
    EXPECT_EQ(number->text, "180");
    tap(SDLK_r);
    EXPECT_EQ(ClientPrefs::arrowHSV[0][0], 0);
    EXPECT_EQ(page->shaderArray[0]->hue, 0);

    tap(SDLK_LEFT);
    ASSERT_EQ(ClientPrefs::arrowHSV[0][0], -1);
    // A rewritten number stands further left by 20 per extra letter, and 10 more when negative.
    Alphabet unshifted(0, 0, "-1", true);
    ASSERT_EQ(number->letters.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_DOUBLE_EQ(number->letters[i]->offset.x - unshifted.letters[i]->offset.x, 30) << i;

    // ACCEPT leaves editing; BACK then closes the page and the hub saves.
    tap(SDLK_RETURN);
    EXPECT_FALSE(page->changingNote);
    EXPECT_DOUBLE_EQ(double(page->grpNotes->members[1]->alpha), 0.6);
    tap(SDLK_DOWN);
    tap(SDLK_RIGHT);
    tap(SDLK_RETURN);
    hold(SDLK_LEFT, 3);
    EXPECT_EQ(ClientPrefs::arrowHSV[1][1], -100);
    tap(SDLK_ESCAPE);
    EXPECT_TRUE(page->changingNote == false);
    tap(SDLK_ESCAPE);
    EXPECT_EQ(hub->subState, nullptr);
    EXPECT_EQ(savedSetting("arrowHSV").toString(), "[[-1,0,0],[0,-100,0],[0,0,0],[0,0,0]]");
}
