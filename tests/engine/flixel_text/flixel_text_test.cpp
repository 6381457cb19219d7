/*
 * Checks text sprites in two parts: measuring, formatting and redrawing of plain text, then text
 * typed one character at a time. Plain text has its size ready straight after a setter, while its
 * pixels are looked at after drawFrame(). Typed text moves only through update(), so tests pass
 * chosen time steps and compare the text shown after each. No game is started: the objects are
 * built and driven directly, with one font file for both kinds.
 */
#include "core/Reflect.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/text/FlxText.h"
#include "flixel/text/FlxTypeText.h"
#include "gfx/BitmapData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Both helpers below set this font, so measured widths come from the same file in each test.
constexpr const char* SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A field width of 0 means that the text sizes itself. A positive width fixes the field and wraps
// the text.
std::shared_ptr<FlxText> makeText(double fieldWidth, const std::string& text, int size = 16) {
    auto t = std::make_shared<FlxText>(10, 20, fieldWidth, text, size);
    t->setFont(SANS);
    return t;
}

// Columns holding any pixel with alpha above the threshold in the text's current picture.
std::pair<int, int> inkColumns(FlxText& t, uint32_t minAlpha = 0) {
    t.drawFrame();
    auto bmp = t.pixels();
    // These start values are the wrong way round, so the first matching pixel sets both. A picture
    // without ink returns its width and -1.
    int lo = bmp->width(), hi = -1;
    for (int y = 0; y < bmp->height(); ++y) {
        for (int x = 0; x < bmp->width(); ++x) {
            // The shift leaves the alpha byte. A higher threshold leaves out the faint pixels of
            // smoothed glyph edges.
            if ((bmp->getPixel32(x, y) >> 24) > minAlpha) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
    }
    return {lo, hi};
}

}  // namespace

TEST(FlxTextMeasure, SizeIsKnownRightAfterEveryChange) {
    auto t = makeText(0, "Hi");
    const double w0 = t->width, h0 = t->height;
    // The width is the text's own width plus 4, rounded up to a whole pixel.
    EXPECT_EQ(w0, std::ceil(t->textWidth() + 4));
    EXPECT_EQ(t->frameWidth, static_cast<int>(w0));
    EXPECT_EQ(t->fieldWidth(), t->layout().boxWidth());
    EXPECT_TRUE(t->autoSize());

    // The changes add up: each step is compared with the size left by the one before. The second
    // line makes the text taller but not wider, because "Hi there" is still the longest line.
    struct Step {
        const char* what;
        std::function<void(FlxText&)> change;
        bool wider, taller;
    } steps[] = {
        {"longer text", [](FlxText& x) { x.setText("Hi there"); }, true, false},
        {"bigger size", [](FlxText& x) { x.setSize(32); }, true, true},
        {"second line", [](FlxText& x) { x.setText("Hi there\nagain"); }, false, true},
        {"outline", [](FlxText& x) { x.setBorderStyle(FlxTextBorderStyle::OUTLINE, 0xFF000000, 3); }, true, true},
        {"bold", [](FlxText& x) { x.setBold(true); }, true, false},
    };
    double w = w0, h = h0;
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(*t);
        EXPECT_EQ(t->width > w, s.wider);
        EXPECT_EQ(t->height > h, s.taller);
        // The sizes are read without a draw in between, so the setter itself must have measured
        // the text again.
        EXPECT_EQ(t->frameWidth, static_cast<int>(t->width));
        EXPECT_EQ(t->frameHeight, static_cast<int>(t->height));
        w = t->width;
        h = t->height;
    }
}

TEST(FlxTextMeasure, FieldWidthFixesTheWidthAndWraps) {
    auto t = makeText(120, "one two three four five six seven");
    EXPECT_EQ(t->width, 120);
    EXPECT_FALSE(t->autoSize());
    EXPECT_TRUE(t->wordWrap());
    EXPECT_GT(t->layout().lines().size(), 1u);

    t->setBorderStyle(FlxTextBorderStyle::OUTLINE, 0xFF000000, 2);
    // The outline adds its 2 pixels on both sides: 120 + 2 * 2 = 124.
    EXPECT_EQ(t->width, 124);

    // Zero switches back to automatic width, so the wrapped lines join into one.
    t->setFieldWidth(0);
    EXPECT_TRUE(t->autoSize());
    EXPECT_EQ(t->layout().lines().size(), 1u);
    EXPECT_EQ(t->fieldWidth(), t->layout().boxWidth());

    // Leaving automatic width keeps the width the text had.
    const double autoWidth = t->fieldWidth();
    t->setAutoSize(false);
    EXPECT_EQ(t->fieldWidth(), autoWidth);
}

TEST(FlxTextFormat, SetFormatAppliesEverythingAndColourIsTheTextColour) {
    auto t = makeText(300, "Format me");
    t->setFormat(SANS, 24, 0xFFFF0000, "center", FlxTextBorderStyle::OUTLINE, 0xFF0000FF);
    EXPECT_EQ(t->size(), 24);
    EXPECT_EQ(t->alignment(), FlxTextAlign::CENTER);
    EXPECT_EQ(t->borderStyle(), FlxTextBorderStyle::OUTLINE);
    EXPECT_EQ(t->borderColor(), 0xFF0000FFu);
    EXPECT_EQ(t->color, 0xFFFF0000u);
    EXPECT_EQ(t->font(), SANS);

    // One pixel of each exact colour is enough. Smoothed edges have mixed colours and do not
    // count.
    bool red = false, blue = false;
    t->drawFrame();
    auto bmp = t->pixels();
    for (int y = 0; y < bmp->height(); ++y) {
        for (int x = 0; x < bmp->width(); ++x) {
            red |= bmp->getPixel32(x, y) == 0xFFFF0000u;
            blue |= bmp->getPixel32(x, y) == 0xFF0000FFu;
        }
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);

    // Writing the colour field directly recolours at the next draw.
    t->color = 0xFF00FF00;
    t->drawFrame();
    // bmp still points at the picture fetched before the colour change. Reading it works because a
    // redraw at the same size goes into the same image.
    bool green = false;
    for (int y = 0; y < bmp->height(); ++y)
        for (int x = 0; x < bmp->width(); ++x) green |= bmp->getPixel32(x, y) == 0xFF00FF00u;
    EXPECT_TRUE(green);
}

TEST(FlxTextFormat, AlignmentMovesTheInkInsideTheField) {
    auto t = makeText(400, "abc");
    // The threshold of 100 keeps faint edge pixels from blurring the comparison of positions.
    const auto [leftLo, leftHi] = inkColumns(*t, 100);
    t->setAlignment(FlxTextAlign::RIGHT);
    const auto [rightLo, rightHi] = inkColumns(*t, 100);
    t->setAlignment("center");
    const auto [centerLo, centerHi] = inkColumns(*t, 100);
    EXPECT_LT(leftHi, 100);
    EXPECT_GT(rightLo, 300);
    EXPECT_NEAR((centerLo + centerHi) / 2.0, 200.0, 3.0);
    // An equal extent shows that the ink was moved as a whole, not rescaled or wrapped.
    EXPECT_EQ(rightHi - rightLo, leftHi - leftLo);
}

TEST(FlxTextRegen, SameSizeReusesTheImageAndUnchangedTextDrawsNothing) {
    auto t = makeText(200, "first");
    t->drawFrame();
    auto before = t->pixels();
    // The version changes when the bitmap is drawn into, which tells a redraw apart from a draw
    // that found nothing to do.
    const int version = before->version();
    t->drawFrame();
    EXPECT_EQ(before->version(), version) << "nothing changed, nothing redrawn";
    t->setText("second");
    t->drawFrame();
    EXPECT_EQ(t->pixels(), before) << "same size keeps the same image";
    EXPECT_NE(before->version(), version);
    // There is no drawFrame here, so pixels() must itself return an image that fits the new
    // height. The old one is still held in before, so the two addresses cannot coincide.
    t->setText("third\nline");
    EXPECT_NE(t->pixels(), before) << "a new height needs a new image";
    EXPECT_EQ(t->pixels()->height(), static_cast<int>(t->height));
}

TEST(FlxTextReflection, PropertiesByNameGoThroughTheSetters) {
    auto t = makeText(0, "x");
    Dynamic d = dynamicOf(t);
    const double w = t->width;
    // The width grows at once, which shows that the write went through the setter and its
    // measuring, not just into a stored string.
    Reflect::setProperty(d, "text", Dynamic(std::string("a much longer text")));
    EXPECT_GT(t->width, w);
    // The name is turned into the enum value on writing and back into a string on reading.
    Reflect::setProperty(d, "alignment", Dynamic(std::string("right")));
    EXPECT_EQ(t->alignment(), FlxTextAlign::RIGHT);
    Reflect::setProperty(d, "borderSize", Dynamic(2.0));
    EXPECT_EQ(Reflect::getProperty(d, "borderSize").toFloat(), 2.0);
    EXPECT_EQ(Reflect::getProperty(d, "text").toString(), "a much longer text");
    EXPECT_EQ(Reflect::getProperty(d, "alignment").toString(), "right");
}

TEST(FlxTextSafety, BadNumbersAndDestroyAreHarmless) {
    auto t = makeText(0, "safe");
    t->setSize(0);
    t->setBorderStyle(FlxTextBorderStyle::OUTLINE, 0xFF000000, std::nan(""));
    // A NaN width must not become a fixed field, so automatic sizing stays on and the width stays
    // positive.
    t->setFieldWidth(std::nan(""));
    EXPECT_TRUE(t->autoSize());
    EXPECT_GT(t->width, 0);
    // The calls after destroy have no expectations of their own. They only have to return without
    // crashing.
    t->destroy();
    t->setText("after destroy");
    t->drawFrame();
    t->draw();
}

// --- Typewriter text ---

namespace {

std::shared_ptr<FlxTypeText> makeTyper(const std::string& text, double fieldWidth = 0) {
    auto t = std::make_shared<FlxTypeText>(0, 0, fieldWidth, text, 16);
    t->setFont(SANS);
    return t;
}

}  // namespace

TEST(FlxTypeTextTyping, OneCharacterPerDelayThenCompletesOnce) {
    auto t = makeTyper("");
    int completed = 0;
    t->completeCallback = [&] { ++completed; };
    // Sets the line to type and clears what is shown. Nothing appears until start and update are
    // called.
    t->resetText("Hello");
    EXPECT_EQ(t->text(), "");
    t->start(0.04, true);
    // Time left over carries on to the next update. With a delay of 0.04, the first two steps add
    // up to 0.05, which gives one letter and leaves 0.01. The 0.09 step then starts with 0.01 in
    // hand, so its 0.10 gives two letters.
    struct Step {
        double elapsed;
        const char* shown;
    } steps[] = {{0.03, ""}, {0.02, "H"}, {0.04, "He"}, {0.09, "Hell"}, {0.05, "Hello"}};
    for (const auto& s : steps) {
        t->update(s.elapsed);
        EXPECT_EQ(t->text(), s.shown);
    }
    EXPECT_EQ(completed, 1);
    t->update(0.1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t->typing());
}

TEST(FlxTypeTextTyping, SkipShowsTheRestAndTheCallbackFollows) {
    auto t = makeTyper("A rather long line");
    int completed = 0;
    t->completeCallback = [&] { ++completed; };
    t->sounds.push_back(std::make_shared<FlxSound>());  // an empty sound: harmless to play
    t->start(0.05, true);
    t->update(0.06);
    EXPECT_EQ(t->text(), "A");
    // Skipping only marks the line. The next update, however short, shows the rest and calls the
    // callback.
    t->skip();
    EXPECT_EQ(completed, 0);
    t->update(0.001);
    EXPECT_EQ(t->text(), "A rather long line");
    EXPECT_EQ(completed, 1);
}

TEST(FlxTypeTextTyping, EmptyLineStillCompletes) {
    auto t = makeTyper("");
    int completed = 0;
    // The callback can also be passed to start. With nothing to type, the line completes on the
    // first update, before one full delay has passed.
    t->start(0.04, true, false, [&] { ++completed; });
    t->update(0.01);
    EXPECT_EQ(completed, 1);
}

TEST(FlxTypeTextTyping, ResetTextStopsTypingAndCallbackMayStartTheNextLine) {
    auto t = makeTyper("one");
    int lines = 0;
    // The callback restarts the same object from inside its own update. The counter limits this to
    // the first line, otherwise "two" would start again each time it ended. Capturing t by
    // reference also keeps the object from owning itself through its callback.
    t->completeCallback = [&] {
        if (++lines == 1) {
            t->resetText("two");
            t->start(0.01, true);
        }
    };
    t->start(0.01, true);
    // Two lines of three letters at 0.01 each fit into ten updates.
    for (int i = 0; i < 10; ++i) t->update(0.01);
    EXPECT_EQ(t->text(), "two");
    EXPECT_EQ(lines, 2);

    t->resetText("three");
    t->update(1.0);
    EXPECT_EQ(t->text(), "") << "nothing types until start";
}

TEST(FlxTypeTextTyping, WrapPointsBecomeLineBreaksSoWordsDoNotJump) {
    const std::string text = "words that will surely need to wrap inside a narrow field";
    auto t = makeTyper(text, 120);
    t->start(0.01, true);
    // Starting fixes the wrap points in the text. The unchanged length shows that each break takes
    // the place of a character and is not added to the text.
    EXPECT_NE(t->finalText().find('\n'), std::string::npos);
    EXPECT_EQ(t->finalText().size(), text.size());

    // Every character keeps the line it has in the finished text while the text is typed.
    TextLayout full;
    // The finished text is laid out once with the same style as the reference for the line of each
    // glyph.
    full.layout(t->finalText(), t->layout().style());
    size_t shown = 0;
    // The comparison runs after each update, so a word that starts on one line and jumps to the
    // next part way through would be caught.
    while (t->typing()) {
        t->update(0.01);
        const auto glyphs = t->layout().glyphs();
        for (size_t i = 0; i < glyphs.size(); ++i)
            ASSERT_EQ(glyphs[i].line, full.glyphs()[i].line) << "after " << t->text().size() << " chars";
        shown = t->text().size();
    }
    EXPECT_EQ(shown, text.size());
}

TEST(FlxTypeTextTyping, MultiByteCharactersAreTypedWhole) {
    // Each accented letter takes two bytes, so the text has three characters in five bytes. One
    // delay must show both bytes of the first letter, since half of it would not be valid UTF-8.
    auto t = makeTyper("\xc3\xa9t\xc3\xa9");
    t->start(0.01, true);
    t->update(0.01);
    EXPECT_EQ(t->text(), "\xc3\xa9");
    t->update(0.02);
    EXPECT_EQ(t->text(), "\xc3\xa9t\xc3\xa9");
}
