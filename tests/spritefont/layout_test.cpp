/*
 * Lays out Alphabet texts in both looks and checks which letters come out, the row, position and
 * draw offset each one gets, and how these follow later changes of text, scale, alignment and
 * place. The constructor already runs the layout, so most cases build a text through makeText and
 * read its letters at once. Only drawn glyphs have an entry in letters, so indices skip spaces and
 * line breaks: in "a b" the b is letters[1]. The expected numbers rest on shared unscaled
 * measures: 28 for a space, 85 for a row, and a gap of 2 after each normal letter. The final case
 * also draws a text and reads its pixels back.
 */
#include "SpriteFontFixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "AlphaCharacter.h"
#include "Alphabet.h"
#include "core/DynamicConvert.h"
#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxG.h"

namespace {

// The position defaults to the origin, so a letter's x and y can be read directly as its offsets
// within the text.
std::shared_ptr<Alphabet> makeText(const std::string& text, bool bold, double x = 0, double y = 0) {
    return std::make_shared<Alphabet>(x, y, text, bold);
}

}  // namespace

TEST_F(SpriteFontTest, RowsCountLineBreaksAndTheRowTheLettersEndOn) {
    struct Case {
        const char* text;
        size_t letters;
        int rows;
    };
    // The row count equals the line breaks plus one once any letter exists. So "ab\n" has 1 + 1 =
    // 2 rows although its second row is empty, "\n\n" has 2 + 0, and blanks alone have none. The
    // characters of "{}=" have no glyph and leave no letter behind.
    const std::vector<Case> cases = {
        {"", 0, 0},    {"ab", 2, 1},  {"ab\n", 2, 2},  {"\n\n", 0, 2}, {"a\nb\nc", 3, 3},
        {"a b", 2, 1}, {"   ", 0, 0}, {"a\\nb", 2, 2}, {"{}=", 0, 0},
    };
    for (bool bold : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (bold ? " bold" : " normal"));
            auto t = makeText(c.text, bold);
            EXPECT_EQ(t->letters.size(), c.letters);
            EXPECT_EQ(t->rows, c.rows);
        }
}

// The literal holds a backslash and an n as two characters. They must become one real break before
// the text is stored, and since a break makes no letter, letters[2] is the c that opens row 1.
TEST_F(SpriteFontTest, WrittenBackslashNBreaksTheRowAndIsStoredAsALineBreak) {
    auto t = makeText("ab\\ncd", true);
    EXPECT_EQ(t->text, "ab\ncd");
    ASSERT_EQ(t->letters.size(), 4u);
    EXPECT_EQ(t->letters[2]->row, 1);
    EXPECT_EQ(t->letters[2]->x, 0);
}

TEST_F(SpriteFontTest, PenAdvancesByGlyphWidthGapAndSpaces) {
    for (bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "normal");
        // Bold glyphs stand edge to edge, while the normal look leaves 2 pixels after each one. In
        // "a b" the normal b therefore starts at a's width + 2 + 28.
        const double gap = bold ? 0 : 2;
        auto t = makeText("a b", bold);
        ASSERT_EQ(t->letters.size(), 2u);
        const auto& a = *t->letters[0];
        EXPECT_DOUBLE_EQ(a.x, 0);
        EXPECT_DOUBLE_EQ(t->letters[1]->x, a.width + gap + 28);

        auto ab = makeText("ab", bold);
        EXPECT_DOUBLE_EQ(ab->letters[1]->x, ab->letters[0]->width + gap);
        // Row width is the pen after the row's last letter, trailing gap included.
        EXPECT_DOUBLE_EQ(ab->letters[0]->rowWidth, ab->letters[0]->width + ab->letters[1]->width + 2 * gap);
        // Each letter carries the width of its whole row, not of the part up to itself; alignment
        // shifts a letter by this value.
        EXPECT_DOUBLE_EQ(ab->letters[1]->rowWidth, ab->letters[0]->rowWidth);
    }
}

// The same character takes two paths. In bold it only moves the pen by 28, so b is the second
// letter; in the normal look it is a glyph with its own animation, so b is the third.
TEST_F(SpriteFontTest, UnderscoreIsASpaceInTheBoldLookAndALetterInTheNormalLook) {
    auto bold = makeText("a_b", true);
    ASSERT_EQ(bold->letters.size(), 2u);
    EXPECT_DOUBLE_EQ(bold->letters[1]->x, bold->letters[0]->width + 28);
    auto normal = makeText("a_b", false);
    ASSERT_EQ(normal->letters.size(), 3u);
    EXPECT_EQ(normal->letters[1]->animation->curAnim()->name, "_ normal");
}

TEST_F(SpriteFontTest, SpacesBeforeALineBreakIndentTheNextRow) {
    for (bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "normal");
        auto t = makeText("   \nc", bold);
        ASSERT_EQ(t->letters.size(), 1u);
        // Spaces still pending at the break are not dropped: 3 * 28 = 84 is applied to the first
        // letter of the next row, which stands one row height of 85 down.
        EXPECT_DOUBLE_EQ(t->letters[0]->x, 84);
        EXPECT_DOUBLE_EQ(t->letters[0]->y, 85);
        EXPECT_EQ(t->letters[0]->row, 1);
        EXPECT_EQ(t->rows, 2);
    }
}

TEST_F(SpriteFontTest, GlyphShiftRaisesTheLetterByItsScaledAmount) {
    auto t = makeText("a.a-", true);
    ASSERT_EQ(t->letters.size(), 4u);
    // The text stands at 0 on its first row, so y is the glyph's shift alone. Since y grows
    // downward, 44 sets the full stop low in the row, while the normal hyphen's -16 lifts it above
    // the row's top.
    EXPECT_DOUBLE_EQ(t->letters[0]->y, 0);
    EXPECT_DOUBLE_EQ(t->letters[1]->y, 44);
    EXPECT_DOUBLE_EQ(t->letters[3]->y, 30);
    auto normal = makeText("-", false);
    EXPECT_DOUBLE_EQ(normal->letters[0]->y, -16);
}

TEST_F(SpriteFontTest, RowsStandAtTheScaledRowHeight) {
    // Starting empty lets the scale be set before any letter exists, so set_text lays out at 0.5
    // from the start and the second row stands at 85 * 0.5 = 42.5.
    auto t = makeText("", true);
    t->set_scaleY(0.5);
    t->set_text("a\nb");
    ASSERT_EQ(t->letters.size(), 2u);
    EXPECT_DOUBLE_EQ(t->letters[1]->y, 42.5);

    // Y_PER_ROW is shared by all texts, so it is put back before the test ends or later cases
    // would measure rows of 100. The check in between must stay an EXPECT, because a failed ASSERT
    // would return before the restore.
    const double saved = Alphabet::Y_PER_ROW;
    Reflect::writeStatic(Type::resolveClass("Alphabet"), "Y_PER_ROW", Dynamic(100.0));
    auto taller = makeText("a\nb", true);
    EXPECT_DOUBLE_EQ(taller->letters[1]->y, 100);
    Alphabet::Y_PER_ROW = saved;
}

TEST_F(SpriteFontTest, LettersAreMovedByTheTextsPosition) {
    auto t = makeText("ab\nc", true, 100, 50);
    ASSERT_EQ(t->letters.size(), 3u);
    EXPECT_DOUBLE_EQ(t->letters[0]->x, 100);
    EXPECT_DOUBLE_EQ(t->letters[0]->y, 50);
    EXPECT_DOUBLE_EQ(t->letters[2]->y, 50 + 85);
    // The spawn position includes the text's own place: c is first in row 1, so it is (100 + 0, 50
    // + 85).
    EXPECT_DOUBLE_EQ(t->letters[2]->spawnPos.x, 100);
    EXPECT_DOUBLE_EQ(t->letters[2]->spawnPos.y, 135);
    t->x = 10;
    // This carries the new x over to the letters. The first one has offset 0, so it lands on 10
    // itself.
    t->syncMembers();
    EXPECT_DOUBLE_EQ(t->letters[0]->x, 10);
}

// Words of "mmmm" at the normal look; the line breaks at the first word whose start, spaces
// included, reaches 65 % of the game width.
TEST_F(SpriteFontTest, NormalLookWrapsAtASpaceOnceThePenPassesTheLimit) {
    const double limit = 0.65 * FlxG::width;
    std::string line;
    for (int i = 0; i < 12; ++i) line += "mmmm ";
    auto t = makeText(line, false);
    ASSERT_EQ(t->letters.size(), 48u);
    int wrappedAt = -1;
    // Each word has four letters and spaces make none, so the multiples of 4 are the word starts.
    for (size_t i = 4; i < t->letters.size(); i += 4) {
        const auto& first = *t->letters[i];
        const auto& before = *t->letters[i - 1];
        // Rebuilds where the pen stood before the word: the end of the previous letter, its gap of
        // 2 and one space of 28. A word stays on row 0 only if this is below the limit.
        const double pen = before.x + before.width + 2 + 28;
        if (first.row == 0) {
            EXPECT_LT(pen, limit) << "word " << i / 4;
            EXPECT_DOUBLE_EQ(first.x, pen);
        } else if (wrappedAt < 0) {
            // Only the first wrap is checked in detail; words after it fall through both branches.
            wrappedAt = static_cast<int>(i);
            EXPECT_GE(pen, limit);
            EXPECT_DOUBLE_EQ(first.x, 0);
            EXPECT_EQ(first.row, 1);
        }
    }
    // Without this the loop would also pass if no word had wrapped at all.
    EXPECT_GT(wrappedAt, 0);
    // Letters inside a word never start a row.
    for (size_t i = 0; i < t->letters.size(); ++i)
        if (i % 4 != 0) {
            EXPECT_EQ(t->letters[i]->row, t->letters[i - 1]->row) << i;
        }

    // The bold look does not wrap by width, so the same line stays on row 0.
    auto bold = makeText(line, true);
    for (const auto& letter : bold->letters) EXPECT_EQ(letter->row, 0);
    // Wrapping happens only at a space. A single word of 60 letters runs past the limit and still
    // keeps to one row.
    std::string word(60, 'm');
    auto longWord = makeText(word, false);
    EXPECT_GT(longWord->letters.back()->x, limit);
    for (const auto& letter : longWord->letters) EXPECT_EQ(letter->row, 0);
}

TEST_F(SpriteFontTest, RebuildingTheTextLeavesOnlyTheNewLettersInTheGroup) {
    auto t = makeText("hello", true);
    // Copying the pointers keeps the first five letters alive after the text lets go of them, so
    // their state can still be read below.
    std::vector<std::shared_ptr<AlphaCharacter>> old = t->letters;
    for (const char* next : {"a", "longer text", "", "xyz"}) t->set_text(next);
    EXPECT_EQ(t->letters.size(), 3u);
    // The group must hold exactly the current letters, with no empty slots left where earlier ones
    // were removed.
    EXPECT_EQ(t->members().size(), 3u);
    for (const auto& m : t->members()) {
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->destroyed());
        EXPECT_TRUE(m->exists);
    }
    for (const auto& letter : old) {
        EXPECT_TRUE(letter->destroyed());
        EXPECT_EQ(t->indexOf(letter), -1);
    }
}

TEST_F(SpriteFontTest, AlignmentShiftsTheDrawOffsetByTheRowWidth) {
    auto t = makeText("abc\nd", true);
    ASSERT_EQ(t->letters.size(), 4u);
    std::vector<double> base;
    for (const auto& l : t->letters) base.push_back(l->offset.x);
    // Letters 0 to 2 form the first row and letter 3 the second, so each row must be shifted by
    // its own width. A larger offset.x draws further left, so half the row width centres the row
    // on the text's x.
    const double wide = t->letters[0]->rowWidth, narrow = t->letters[3]->rowWidth;
    ASSERT_GT(wide, narrow);

    t->set_alignment(Alignment::CENTERED);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(t->letters[i]->offset.x, base[i] + (i < 3 ? wide : narrow) / 2) << i;
    // Aligning again must not add the shift a second time.
    t->updateAlignment();
    EXPECT_DOUBLE_EQ(t->letters[0]->offset.x, base[0] + wide / 2);
    // The new shift replaces the centred one: a row 120 wide ends at 120, not at 60 + 120.
    t->set_alignment(Alignment::RIGHT);
    for (size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(t->letters[i]->offset.x, base[i] + (i < 3 ? wide : narrow)) << i;
    EXPECT_DOUBLE_EQ(t->letters[3]->alignOffset, narrow);
    t->set_alignment(Alignment::LEFT);
    for (size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(t->letters[i]->offset.x, base[i]) << i;
    // Only the drawing moves.
    EXPECT_DOUBLE_EQ(t->letters[0]->x, 0);

    // A new text is aligned as it is built.
    t->set_alignment(Alignment::CENTERED);
    t->set_text("ab");
    EXPECT_DOUBLE_EQ(t->letters[0]->alignOffset, t->letters[0]->rowWidth / 2);
}

TEST_F(SpriteFontTest, AlignmentFromTextIgnoresCaseAndBlanks) {
    // Blanks around the word, tabs included, are ignored, and an unknown word such as "middle"
    // falls back to LEFT.
    const std::vector<std::pair<const char*, Alignment>> cases = {
        {"center", Alignment::CENTERED}, {"CENTER", Alignment::CENTERED}, {"  Centered \t", Alignment::CENTERED},
        {"right", Alignment::RIGHT},     {"RIGHT", Alignment::RIGHT},     {"left", Alignment::LEFT},
        {"", Alignment::LEFT},           {"middle", Alignment::LEFT},
    };
    auto t = makeText("ab", true);
    for (const auto& [text, expected] : cases) {
        // Starts from a different alignment than the expected one, so a call that changed nothing
        // would fail.
        t->set_alignment(Alignment::RIGHT == expected ? Alignment::LEFT : Alignment::RIGHT);
        t->setAlignmentFromString(text);
        EXPECT_EQ(t->alignment, expected) << text;
    }
}

TEST_F(SpriteFontTest, AlignmentWrittenByNameTakesOnlyItsOwnValues) {
    auto t = makeText("ab", true);
    Dynamic d = dynamicOf(t);
    Reflect::setProperty(d, "alignment", Type::createEnum(Type::resolveEnum("Alignment"), "RIGHT"));
    EXPECT_EQ(t->alignment, Alignment::RIGHT);
    EXPECT_DOUBLE_EQ(t->letters[0]->alignOffset, t->letters[0]->rowWidth);
    // 7 is no value of the enum. The setter turns it into LEFT and realigns the letters, so the
    // full-width shift left by RIGHT goes back to 0.
    Reflect::setProperty(d, "alignment", Dynamic(7));
    EXPECT_EQ(t->alignment, Alignment::LEFT);
    EXPECT_DOUBLE_EQ(t->letters[0]->alignOffset, 0);
    EXPECT_EQ(Reflect::field(d, "alignment").toString(), "Alignment.LEFT");
}

// Letters are scaled about the text's position, not about x = 0: a text standing at 100 keeps its
// first letter there.
TEST_F(SpriteFontTest, ScaleSettersMoveLettersFromWhereTheyWereLaidOut) {
    auto t = makeText("ab c", true, 100, 0);
    ASSERT_EQ(t->letters.size(), 3u);
    std::vector<double> spawnX;
    for (const auto& l : t->letters) spawnX.push_back(l->x);

    // Setting the scale it already has must leave the letters where they are.
    t->set_scaleX(1);
    for (size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(t->letters[i]->x, spawnX[i]);
    t->set_scaleX(2);
    EXPECT_DOUBLE_EQ(t->scaleX, 2);
    for (size_t i = 0; i < 3; ++i) {
        // Only the distance from the text's x is scaled: a letter laid out at 160 goes to 100 + 2
        // * 60 = 220, not to 320.
        EXPECT_DOUBLE_EQ(t->letters[i]->x, 100 + 2 * (spawnX[i] - 100)) << i;
        EXPECT_DOUBLE_EQ(t->letters[i]->scale.x, 2);
        EXPECT_DOUBLE_EQ(t->letters[i]->width, 2 * t->letters[i]->frameWidth);
    }

    auto normal = makeText("a\nb", false, 0, 10);
    const double y1 = normal->letters[1]->y;
    normal->set_scaleY(0.5);
    EXPECT_DOUBLE_EQ(normal->letters[1]->y, 10 + (y1 - 10) * 0.5);
    // The offset below has two parts. The first makes up for the glyph being scaled about its
    // middle; the second, 110 - height, lowers it so that its foot stands 110 below its y at any
    // scale.
    const auto& b = *normal->letters[1];
    // The baseline is taken again for the new height.
    EXPECT_DOUBLE_EQ(b.offset.y, -0.5 * (b.height - b.frameHeight) - (110 - b.height));
}

// Placed after it was laid out, then scaled (as the option pages place their headings): the text
// keeps its place, at either scale.
TEST_F(SpriteFontTest, ATextPlacedThenScaledKeepsItsPlace) {
    for (double scale : {0.6, 1.5}) {
        SCOPED_TRACE(scale);
        auto t = makeText("Hue  Sat", false, 0, 0);
        ASSERT_GE(t->letters.size(), 2u);
        const double firstShift = t->letters[0]->x;
        const double gap = t->letters[1]->x - t->letters[0]->x;
        // The letters were laid out around 0, so the setters must work from the text's present
        // place and not from where the letters stood at layout.
        t->x = 790;
        t->y = 40;
        t->set_scaleX(scale);
        t->set_scaleY(scale);
        EXPECT_NEAR(t->letters[0]->x, 790 + firstShift * scale, 1e-9);
        EXPECT_NEAR(t->letters[1]->x - t->letters[0]->x, gap * scale, 1e-9);
        // spawnPos still holds the unscaled layout offset, taken while the text stood at 0.
        for (const auto& l : t->letters) EXPECT_NEAR(l->y, 40 + l->spawnPos.y * scale, 1e-9);
    }
}

TEST_F(SpriteFontTest, ScaleSettersKeepTheAlignmentShift) {
    auto t = makeText("abc", true);
    t->set_alignment(Alignment::CENTERED);
    const double shift = t->letters[0]->alignOffset;
    ASSERT_GT(shift, 0);
    t->set_scaleX(1.5);
    t->set_scaleY(1.5);
    // Scaling computes the offset anew from the glyph's size, which would wipe out the alignment
    // unless alignOffset were added back.
    for (const auto& l : t->letters) EXPECT_DOUBLE_EQ(l->offset.x, -0.5 * (l->width - l->frameWidth) + l->alignOffset);
    t->set_alignment(Alignment::LEFT);
    for (const auto& l : t->letters) EXPECT_DOUBLE_EQ(l->offset.x, -0.5 * (l->width - l->frameWidth));
}

TEST_F(SpriteFontTest, ScaleSettersLeaveLettersLaidOutAtScaleZeroInPlace) {
    auto t = makeText("", true, 40, 30);
    t->set_scaleX(0);
    t->set_scaleY(0);
    // At scale 0 both letters collapse onto the text's position. Scaling them by new over old
    // would give 0 * (1 / 0), which is not a number, so they have to stay where they are.
    t->set_text("ab");
    ASSERT_EQ(t->letters.size(), 2u);
    t->set_scaleX(1);
    t->set_scaleY(1);
    for (const auto& l : t->letters) {
        EXPECT_TRUE(std::isfinite(l->x));
        EXPECT_TRUE(std::isfinite(l->y));
        EXPECT_DOUBLE_EQ(l->x, 40);
        EXPECT_DOUBLE_EQ(l->y, 30);
    }
}

TEST_F(SpriteFontTest, MenuItemsEaseTowardTheirSlot) {
    auto t = makeText("item", true, 90, 320);
    t->isMenuItem = true;
    t->targetY = 2;
    // Slot (90 + 2 * 20, 320 + 2 * 1.3 * 120).
    t->update(0.05);
    // The share of the way covered is 9.6 times the elapsed time, here 0.48, which gives x = 109.2
    // and y = 469.76.
    EXPECT_NEAR(t->x, 90 + 0.48 * 40, 1e-9);
    EXPECT_NEAR(t->y, 320 + 0.48 * 312, 1e-9);
    EXPECT_NEAR(t->letters[0]->x, t->x, 1e-9);
    // 0.105 * 9.6 is 1.008. The share is capped at 1, so the text lands exactly on its slot
    // instead of passing it.
    t->update(0.105);
    EXPECT_DOUBLE_EQ(t->x, 130);
    EXPECT_DOUBLE_EQ(t->y, 632);

    // With isMenuItem left off, neither update nor snapToPosition moves the text; its slot would
    // have been at x = 150.
    auto still = makeText("item", true, 90, 320);
    still->targetY = 3;
    still->update(1);
    still->snapToPosition();
    EXPECT_DOUBLE_EQ(still->x, 90);

    auto onlyY = makeText("item", true, 90, 320);
    onlyY->isMenuItem = true;
    // Switching one axis off keeps x at 90, where the slot would be 70, while y still goes up one
    // step of 1.3 * 120 = 156.
    onlyY->changeX = false;
    onlyY->targetY = -1;
    onlyY->snapToPosition();
    EXPECT_DOUBLE_EQ(onlyY->x, 90);
    EXPECT_DOUBLE_EQ(onlyY->y, 320 - 156);
}

TEST_F(SpriteFontTest, TextWrittenByNameRebuildsTheLetters) {
    auto t = makeText("a", true);
    Dynamic d = dynamicOf(t);
    // setProperty goes through the setter, which is what rebuilds the letters.
    Reflect::setProperty(d, "text", Dynamic("abc"));
    EXPECT_EQ(t->letters.size(), 3u);
    // A plain field write only stores the value.
    Reflect::setField(d, "text", Dynamic("z"));
    EXPECT_EQ(t->text, "z");
    EXPECT_EQ(t->letters.size(), 3u);
    Reflect::setProperty(d, "scaleX", Dynamic(2.0));
    EXPECT_DOUBLE_EQ(t->letters[0]->scale.x, 2);

    const ClassInfo* cls = Type::resolveClass("Alphabet");
    ASSERT_NE(cls, nullptr);
    Dynamic made = Type::createInstance(cls, {Dynamic(5.0), Dynamic(6.0), Dynamic("hi")});
    auto* fromName = dynamicPtr<Alphabet>(made);
    ASSERT_NE(fromName, nullptr);
    // The look was not passed, so it takes its default, bold.
    EXPECT_TRUE(fromName->bold);
    EXPECT_EQ(fromName->letters.size(), 2u);
    // The field listing is checked with the other published listings (tests/shell/field_lists_test.cpp).
}

// The font has plain letters only; a letter with a diacritic shows its base letter, everything
// else outside the glyph table is still skipped.
TEST_F(SpriteFontTest, LettersWithDiacriticsShowTheirBaseLetters) {
    struct Case {
        const char* text;
        bool bold;
        std::vector<std::string> animations;
    };
    // Bold has one animation for both cases, so Ç shows "c bold". ß, æ and the Japanese characters
    // have no single base letter and are skipped, while ŧ counts as t.
    const std::vector<Case> cases = {
        {"ünïcødé",
         false,
         {"u lowercase", "n lowercase", "i lowercase", "c lowercase", "o lowercase", "d lowercase", "e lowercase"}},
        {"ÜÑÏ", false, {"u uppercase", "n uppercase", "i uppercase"}},
        {"Ça Ŝŧ", true, {"c bold", "a bold", "s bold", "t bold"}},
        {"Straße æ 日本", false, {"s uppercase", "t lowercase", "r lowercase", "a lowercase", "e lowercase"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto t = makeText(c.text, c.bold);
        // Only the choice of glyph is simplified; the stored text keeps its accents.
        EXPECT_EQ(t->text, c.text);
        std::vector<std::string> shown;
        for (const auto& letter : t->letters) shown.push_back(letter->animation->name());
        EXPECT_EQ(shown, c.animations);
    }

    // Drawn, every letter of the accented word has ink where it stands.
    auto word = makeText("ünïcødé", false, 100, 100);
    FlxG::state()->add(word);
    harness->step();
    // Any pixel that is not black counts as ink below, so a spot far from the word has to be black
    // first.
    ASSERT_EQ(harness->pixel(5, 700) & 0xFFFFFF, 0u) << "ink is told from the background";
    ASSERT_EQ(word->letters.size(), 7u);
    for (const auto& letter : word->letters) {
        int ink = 0;
        // A sprite is drawn at its position minus its offset, so the box to search starts there
        // and not at x and y.
        const int left = static_cast<int>(letter->x - letter->offset.x);
        const int top = static_cast<int>(letter->y - letter->offset.y);
        for (int y = top; y < top + static_cast<int>(letter->height); ++y)
            for (int x = left; x < left + static_cast<int>(letter->width); ++x)
                if ((harness->pixel(x, y) & 0xFFFFFF) != 0) ++ink;
        EXPECT_GT(ink, 20) << letter->animation->name();
    }
}
