/*
 * Checks how a single letter picks its animation, vertical shift, scale and baseline, and what it
 * shows when the font sheet lacks its glyph. Letters are built directly, mostly with an empty text
 * as their parent, and compared with fixed expectations. The static table allLetters decides which
 * characters have a glyph and is shared by the tests, so the one that overwrites it puts it back.
 * The last two tests write a small sheet under mods/, which is used in place of the generated one.
 */
#include "SpriteFontFixture.h"

#include <string>
#include <vector>

#include "AlphaCharacter.h"
#include "Alphabet.h"
#include "core/ClassInfo.h"
#include "core/DynamicConvert.h"
#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/animation/FlxAnimationController.h"

namespace {

// One expectation: the character in UTF-8, its look, the full animation name and the vertical
// shift found in letterOffset[1].
struct GlyphCase {
    const char* character;
    bool bold;
    const char* anim;
    double shiftY;
};

// An empty text has no letters of its own to disturb a test. Letters are given the raw pointer, so
// the caller has to hold on to the returned one for as long as they are used.
std::shared_ptr<Alphabet> parentText() { return std::make_shared<Alphabet>(0, 0, "", true); }

}  // namespace

TEST_F(SpriteFontTest, GlyphsPlayTheirAnimationWithTheShiftOfTheirLook) {
    // Normal letters have separate upper and lower case glyphs, while "A" and "a" share one bold
    // glyph. Other characters take a name and a shift for each look from the table: "!" is moved
    // by 10 when bold and by 0 when normal.
    const std::vector<GlyphCase> cases = {
        {"A", false, "a uppercase", 0},
        {"a", false, "a lowercase", 0},
        {"A", true, "a bold", 0},
        {"a", true, "a bold", 0},
        {"!", true, "exclamation bold", 10},
        {"!", false, "exclamation normal", 0},
        {".", true, "period bold", -44},
        {".", false, "period normal", 0},
        {"-", false, "- normal", 16},
        {"-", true, "- bold", -30},
        {"5", false, "5 normal", 0},
        {"5", true, "5 bold", 0},
        {"_", false, "_ normal", 0},
        {"'", false, "apostrophe normal", 32},
        {"\"", true, "quote bold", 0},
        {"\u275D", false, "start quote normal", 24},
        {"\u275E", true, "end quote bold", -5},
        {"\\", false, "back slash normal", 0},
        {"/", false, "forward slash normal", 0},
        {"*", true, "* bold", 0},
        {"+", true, "+ bold", -12},
        {"?", true, "question bold", 4},
        // Outside the table: the question mark, with its shift.
        {" ", true, "question bold", 4},
        {" ", false, "question normal", 0},
        {"\u00E9", true, "question bold", 4},
        {"\u00C9", false, "question normal", 0},
    };
    auto parent = parentText();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.character) + (c.bold ? " bold" : " normal"));
        AlphaCharacter letter(0, 0, c.character, c.bold, parent.get());
        ASSERT_NE(letter.animation->curAnim(), nullptr);
        EXPECT_EQ(letter.animation->curAnim()->name, c.anim);
        EXPECT_DOUBLE_EQ(letter.animation->curAnim()->frameRate(), 24);
        EXPECT_TRUE(letter.animation->curAnim()->looped);
        // The size is asserted first because the next lines index into it.
        ASSERT_EQ(letter.letterOffset.size(), 2u);
        EXPECT_EQ(letter.letterOffset[0], 0);
        EXPECT_EQ(letter.letterOffset[1], c.shiftY);
        EXPECT_EQ(letter.image, "alphabet");
    }
}

TEST_F(SpriteFontTest, GlyphTableHoldsExactlyTheDrawableCharacters) {
    EXPECT_EQ(AlphaCharacter::allLetters.size(), 66u);
    for (const char* key : {"a", "z", "0", "9", "_", "#", "$", "%", "@", "[", "|", "\u275D", "~"})
        EXPECT_EQ(AlphaCharacter::allLetters.count(key), 1u) << key;
    // Capitals are absent although they can be drawn, because they share the entry of their small
    // letter. The space is absent because it has no glyph.
    for (const char* key : {" ", "A", "{", "=", "\u00E9"}) EXPECT_EQ(AlphaCharacter::allLetters.count(key), 0u) << key;
}

TEST_F(SpriteFontTest, IsTypeAlphabetLooksAtTheFirstCharacterOnly) {
    // "[" comes right after "Z" in ASCII, so a careless range from "A" to "z" would let it
    // through. The accented letter begins with a byte outside ASCII, and the empty text has no
    // first character at all.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false},    {"a", true},  {"Z", true},       {"a1!", true},
        {"1ab", false}, {"!", false}, {"\u00E9", false}, {"[", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(AlphaCharacter::isTypeAlphabet(text), expected) << text;
}

// Normal-look glyphs stand on a line 110 pixels below the letter's y whatever their height;
// bold glyphs keep the hit box offset.
TEST_F(SpriteFontTest, NormalGlyphsShareOneBaselineAndBoldOnesKeepTheirOffset) {
    auto parent = parentText();
    for (const char* ch : {"a", "g", "A", "Q", "1", "-", ".", "'", "~"}) {
        SCOPED_TRACE(ch);
        AlphaCharacter normal(0, 0, ch, false, parent.get());
        // An empty frame would satisfy the baseline sums below, since 110 + 0 is also 110, so it
        // is ruled out first.
        EXPECT_GT(normal.frameHeight, 0);
        // Flixel draws a sprite at y minus its offset. A glyph 40 high gets the offset -70, is
        // drawn from 70 and ends at 110. A taller one starts higher and ends on the same line.
        EXPECT_DOUBLE_EQ(normal.offset.y, -(110 - normal.height));
        EXPECT_DOUBLE_EQ(normal.y - normal.offset.y + normal.frameHeight, 110);
        AlphaCharacter bold(0, 0, ch, true, parent.get());
        EXPECT_DOUBLE_EQ(bold.offset.y, 0);
    }
}

TEST_F(SpriteFontTest, LetterHitBoxIsItsOwnGlyphsSize) {
    auto parent = parentText();
    AlphaCharacter i(0, 0, "i", false, parent.get());
    AlphaCharacter m(0, 0, "m", false, parent.get());
    // Shows that the hit box comes from the glyph and is not a cell of fixed width.
    EXPECT_GT(m.width, i.width);
    EXPECT_EQ(m.width, m.frameWidth);
    EXPECT_EQ(m.height, m.frameHeight);
}

TEST_F(SpriteFontTest, LettersTakeTheirTextsScale) {
    auto parent = parentText();
    // The scale is set before the letter is built, since the letter copies it then. The two
    // factors differ, so that swapped axes would be noticed.
    parent->set_scaleX(0.5);
    parent->set_scaleY(2);
    AlphaCharacter letter(0, 0, "b", true, parent.get());
    EXPECT_DOUBLE_EQ(letter.scale.x, 0.5);
    EXPECT_DOUBLE_EQ(letter.scale.y, 2);
    // The hit box follows the scale while the frame size does not: a 40-pixel frame is 20 wide at
    // 0.5.
    EXPECT_DOUBLE_EQ(letter.width, 0.5 * letter.frameWidth);
    EXPECT_DOUBLE_EQ(letter.height, 2 * letter.frameHeight);
    // Without a text there is no scale to copy.
    AlphaCharacter orphan(0, 0, "b", true, nullptr);
    EXPECT_DOUBLE_EQ(orphan.scale.x, 1);
    EXPECT_DOUBLE_EQ(orphan.scale.y, 1);
}

TEST_F(SpriteFontTest, SettingTheImageKeepsTheAnimationRestartedAndResetsTheAlignment) {
    auto parent = parentText();
    auto letter = std::make_shared<AlphaCharacter>(0, 0, "b", false, parent.get());
    // At 24 frames a second 0.1 seconds pass two frames, so the animation has left frame 0 and a
    // restart can be seen.
    letter->animation->update(0.1);
    ASSERT_GT(letter->animation->curAnim()->curFrame(), 0);
    // Both values are put out of place on purpose: setting the image has to clear the alignment
    // and work out the offset again.
    letter->alignOffset = 30;
    letter->offset.set(5, 5);
    // Through the by-name write, as scripts do it.
    Reflect::setProperty(dynamicOf(letter), "image", Dynamic("alphabet"));
    ASSERT_NE(letter->animation->curAnim(), nullptr);
    // The same sheet is set once more, so the animation has to be found again under its old name,
    // now from the start.
    EXPECT_EQ(letter->animation->curAnim()->name, "b lowercase");
    EXPECT_EQ(letter->animation->curAnim()->curFrame(), 0);
    EXPECT_EQ(letter->alignOffset, 0);
    EXPECT_DOUBLE_EQ(letter->offset.x, 0);
    EXPECT_DOUBLE_EQ(letter->offset.y, -(110 - letter->height));
}

TEST_F(SpriteFontTest, LetterMembersAreReachedByName) {
    auto parent = parentText();
    auto letter = std::make_shared<AlphaCharacter>(3, 4, "c", true, parent.get());
    Dynamic d = dynamicOf(letter);
    EXPECT_EQ(Reflect::field(d, "image").toString(), "alphabet");
    EXPECT_EQ(dynamicPtr<Alphabet>(Reflect::field(d, "parent")), parent.get());
    // Only a text is taken as the parent.
    Reflect::setField(d, "parent", Dynamic(5));
    // A value of the wrong kind clears the parent; the old one is not kept.
    EXPECT_EQ(letter->parent, nullptr);
    Reflect::setField(d, "parent", dynamicOf(parent));
    EXPECT_EQ(letter->parent, parent.get());
    Reflect::setField(d, "row", Dynamic(3));
    EXPECT_EQ(letter->row, 3);

    const ClassInfo* cls = Type::resolveClass("AlphaCharacter");
    ASSERT_NE(cls, nullptr);
    // The field listing is checked with the other published listings (tests/shell/field_lists_test.cpp).
    Dynamic isType;
    // The static function is read as a value and called through it, which needs the read to have
    // succeeded.
    ASSERT_TRUE(Reflect::readStatic(cls, "isTypeAlphabet", isType));
    EXPECT_TRUE(isType.call({Dynamic("x")}).toBool());

    // The arguments follow the constructor's order: x, y, character, bold and parent.
    Dynamic made =
        Type::createInstance(cls, {Dynamic(1.0), Dynamic(2.0), Dynamic("!"), Dynamic(true), dynamicOf(parent)});
    // This pointer only borrows the object. It is made that has to stay in scope while the letter
    // is looked at.
    auto* fromName = dynamicPtr<AlphaCharacter>(made);
    ASSERT_NE(fromName, nullptr);
    EXPECT_EQ(fromName->animation->curAnim()->name, "exclamation bold");
}

TEST_F(SpriteFontTest, GlyphTableWrittenByNameMustBeATextMap) {
    const ClassInfo* cls = Type::resolveClass("AlphaCharacter");
    ASSERT_NE(cls, nullptr);
    Dynamic table;
    ASSERT_TRUE(Reflect::readStatic(cls, "allLetters", table));
    ASSERT_TRUE(table.isMap());
    EXPECT_EQ(table.asMap().size(), 66u);
    // The table holds the bare name "question"; the look is added to it, which gives "question
    // bold" or "question normal".
    EXPECT_EQ(table.asMap().get(Dynamic("?"))["anim"].toString(), "question");
    // Plain letters are in the table with an empty entry: their animation name comes from the
    // character itself and their shift is 0.
    EXPECT_TRUE(table.asMap().get(Dynamic("a")).isNull());

    // The table is static and other tests count on its contents, so a copy is taken for putting
    // back at the end.
    const auto saved = AlphaCharacter::allLetters;
    Reflect::writeStatic(cls, "allLetters", Dynamic(3));
    // As with the other fields written by name, a value of the wrong kind leaves it empty.
    EXPECT_TRUE(AlphaCharacter::allLetters.empty());
    // The Dynamic was read before the table was emptied and still has its 66 entries, so it is a
    // copy and not a view of the live table.
    Reflect::writeStatic(cls, "allLetters", table);
    EXPECT_EQ(AlphaCharacter::allLetters.size(), 66u);
    ASSERT_TRUE(AlphaCharacter::allLetters.at(".").has_value());
    // The nested shifts have to survive the way back too: -44 is the one the bold period uses.
    EXPECT_EQ((*AlphaCharacter::allLetters.at(".")->offsetsBold)[1], -44);
    AlphaCharacter::allLetters = saved;
}

// A mod's font sheet with only the question marks and a bold "a": every other glyph falls back.
TEST_F(SpriteFontTest, GlyphsMissingFromTheSheetShowTheQuestionMarkOfTheirLook) {
    // The sheet has to be in place before a letter is built, because that is when the letter looks
    // for its frames.
    writeFile("mods/images/alphabet.png", png(32, 32, 0xFFFFFFFF));
    writeFile("mods/images/alphabet.xml", R"(<TextureAtlas imagePath="alphabet.png">
        <SubTexture name="question bold0000" x="0" y="0" width="10" height="20"/>
        <SubTexture name="question normal0000" x="10" y="0" width="8" height="16"/>
        <SubTexture name="a bold0000" x="0" y="20" width="12" height="12"/>
    </TextureAtlas>)");
    // A character that is in the table keeps its own shift even when the question mark is drawn
    // for it: the bold period stays at -44 and the bold "b" at 0. Only a character outside the
    // table takes the question mark's 4.
    const std::vector<GlyphCase> cases = {
        {"b", false, "question normal", 0}, {"B", false, "question normal", 0}, {"5", false, "question normal", 0},
        {"b", true, "question bold", 0},    {".", true, "question bold", -44},  {"a", true, "a bold", 0},
    };
    auto parent = parentText();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.character) + (c.bold ? " bold" : " normal"));
        AlphaCharacter letter(0, 0, c.character, c.bold, parent.get());
        ASSERT_NE(letter.animation->curAnim(), nullptr);
        EXPECT_EQ(letter.animation->curAnim()->name, c.anim);
        EXPECT_EQ(letter.letterOffset[1], c.shiftY);
    }
    // The question mark's 16-pixel frame stands on the 110-pixel line.
    AlphaCharacter q(0, 0, "x", false, parent.get());
    EXPECT_EQ(q.frameHeight, 16);
    // The usual sum for a normal glyph, -(110 - 16), now with the height of the question mark and
    // not that of "x".
    EXPECT_DOUBLE_EQ(q.offset.y, -94);
}

TEST_F(SpriteFontTest, LetterWithoutAnyGlyphStaysWithoutAnimation) {
    writeFile("mods/images/alphabet.png", png(8, 8, 0xFFFFFFFF));
    // The sheet is valid but has neither "k" nor a question mark, so the fallback finds nothing
    // either.
    writeFile("mods/images/alphabet.xml", R"(<TextureAtlas imagePath="alphabet.png">
        <SubTexture name="z bold0000" x="0" y="0" width="8" height="8"/>
    </TextureAtlas>)");
    auto parent = parentText();
    AlphaCharacter letter(0, 0, "k", false, parent.get());
    EXPECT_EQ(letter.animation->curAnim(), nullptr);
    // With no glyph to stand on the line, the baseline shift is left out and the offset stays at
    // 0.
    EXPECT_DOUBLE_EQ(letter.offset.y, 0);
}
