/*
 * Lays short strings out with TextLayout, checks the measured lines, glyph positions and image
 * sizes, then has TextRasterizer paint some of those layouts so that single pixels can be read
 * back. A layout object is reused between cases, and each call to layout() replaces its lines and
 * glyphs, so a value needed later is copied out first. A rasterizer reads the layout it is handed,
 * so layout() has to run again after a style change and before rasterize(). The last group looks
 * fonts up in the one shared FontRegistry, where names that lead to no usable font give the
 * default face.
 */
#include "gfx/text/FontRegistry.h"
#include "gfx/text/TextLayout.h"
#include "gfx/text/TextRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Absolute paths, put straight into the style's font field, so the measuring tests don't depend on
// a family name being registered first.
constexpr const char* SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// A fieldWidth of 0 asks for auto width: the box then takes its width from the text instead of
// wrapping the text to a field.
TextStyle styleOf(float size, float fieldWidth = 0.0f, FlxTextAlign align = FlxTextAlign::LEFT) {
    TextStyle s;
    s.font = SANS;
    s.size = size;
    s.fieldWidth = fieldWidth;
    s.align = align;
    return s;
}

// Leftmost and rightmost columns holding any pixel with alpha above the threshold.
std::pair<int, int> inkColumns(const TextImage& img, uint32_t minAlpha = 0) {
    // Starting from the image width and -1 lets the first inked pixel set both ends. An image with
    // no such pixel returns {width, -1}, where the left end is greater than the right.
    int lo = img.width, hi = -1;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            // Alpha is the top byte of the pixel. The comparison is strict, so 0 counts even the
            // faintest pixel, while 128 leaves out soft edges that are half covered or less.
            if ((img.pixel(x, y) >> 24) > minAlpha) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
    }
    return {lo, hi};
}

}  // namespace

TEST(TextLayoutMeasure, WidthGrowsWithTextAndAutoBoxAddsGutters) {
    // Each string is the one before with more characters at its end, so the width has to grow
    // strictly from case to case.
    const char* texts[] = {"i", "iW", "iWm", "iWm q", "iWm qqqq"};
    TextLayout layout;
    float previous = 0.0f;
    for (const char* t : texts) {
        layout.layout(t, styleOf(20));
        SCOPED_TRACE(t);
        EXPECT_GT(layout.textWidth(), previous);
        // The gutter is counted once on each side. The image then rounds up to whole pixels: a box
        // 30.2 wide needs an image of 31.
        EXPECT_FLOAT_EQ(layout.boxWidth(), layout.textWidth() + 2 * TextLayout::GUTTER);
        EXPECT_EQ(layout.imageWidth(), static_cast<int>(std::ceil(layout.boxWidth())));
        EXPECT_EQ(layout.lines().size(), 1u);
        previous = layout.textWidth();
    }
}

TEST(TextLayoutMeasure, HeightFollowsLinesAndEmptyTextKeepsOneLine) {
    // "\r\n" counts as a single break, while a lone "\r" or "\n" is a break of its own. Text
    // ending in a break has an empty line after it, so "trailing\n" has two lines, and "a\n\nb"
    // keeps its empty middle line.
    struct Case {
        const char* text;
        size_t lines;
    } cases[] = {
        {"", 1}, {"one", 1}, {"a\nb", 2}, {"a\r\nb", 2}, {"a\rb", 2}, {"a\n\nb", 3}, {"trailing\n", 2},
    };
    TextLayout layout;
    for (const auto& c : cases) {
        layout.layout(c.text, styleOf(16));
        SCOPED_TRACE(c.text);
        ASSERT_EQ(layout.lines().size(), c.lines);
        EXPECT_NEAR(layout.textHeight(), layout.lineHeight() * static_cast<float>(c.lines), 1e-3);
        // The 4 px of vertical margin are added before rounding, not after: a text height of 36.5
        // gives ceil(40.5) = 41.
        EXPECT_EQ(layout.imageHeight(), static_cast<int>(std::ceil(layout.textHeight() + 4)));
    }
    EXPECT_GT(layout.lineHeight(), 16.0f * 0.9f);
}

TEST(TextLayoutMeasure, TabsAdvanceToTheNextStop) {
    TextLayout layout;
    layout.layout("a\tb", styleOf(16));
    // The tab has a glyph entry of its own, which puts the "b" at index 2.
    ASSERT_EQ(layout.glyphs().size(), 3u);
    const float bX = layout.glyphs()[2].x;
    layout.layout("    ", styleOf(16));
    // The stop is found without naming a number: the x of the fourth space plus the advance of one
    // space is where four spaces end. The "b" must land there both after "a\t" and after a tab
    // alone, which shows that a tab moves to a fixed stop and doesn't add a fixed width.
    const float stop = layout.glyphs()[3].x + (layout.glyphs()[1].x - layout.glyphs()[0].x);
    EXPECT_NEAR(bX, stop, 0.01);
    layout.layout("\tb", styleOf(16));
    EXPECT_NEAR(layout.glyphs()[1].x, stop, 0.01);
}

TEST(TextLayoutWrap, LinesStayInsideTheFieldWidth) {
    const std::string text = "the quick brown fox jumps over the lazy dog and keeps running far away";
    // Only a positive field width together with wordWrap can wrap. The 2000 px field is simply
    // wider than the text, and the field of 0 is auto width, so both stay on one line.
    struct Case {
        float fieldWidth;
        bool wordWrap;
        bool expectWrap;
    } cases[] = {
        {120, true, true}, {300, true, true}, {120, false, false}, {0, true, false}, {2000, true, false},
    };
    TextLayout layout;
    for (const auto& c : cases) {
        TextStyle s = styleOf(16, c.fieldWidth);
        s.wordWrap = c.wordWrap;
        layout.layout(text, s);
        SCOPED_TRACE(c.fieldWidth);
        EXPECT_EQ(layout.lines().size() > 1, c.expectWrap);
        if (c.fieldWidth > 0) {
            EXPECT_FLOAT_EQ(layout.boxWidth(), c.fieldWidth);
            // With a field set, the image follows the field and not the text, even where an
            // unwrapped line is longer than the field.
            EXPECT_EQ(layout.imageWidth(), static_cast<int>(c.fieldWidth));
        }
        if (c.expectWrap) {
            // The text has 4 px less than the field, so a field of 120 leaves 116 for a line.
            for (const auto& line : layout.lines()) EXPECT_LE(line.width, c.fieldWidth - 4);
            // Breaks fall between words: every line after the first starts with a letter.
            for (const auto& line : layout.lines()) EXPECT_NE(layout.glyphs()[line.firstGlyph].codepoint, U' ');
        }
    }
}

TEST(TextLayoutWrap, WordWiderThanTheFieldBreaksBetweenCharacters) {
    TextLayout layout;
    // There is no space to break at, so breaks must fall inside the word. A field of 60 leaves 56
    // px for each line.
    layout.layout("abcdefghijklmnopqrstuvwxyz", styleOf(16, 60));
    ASSERT_GT(layout.lines().size(), 2u);
    size_t total = 0;
    for (const auto& line : layout.lines()) {
        EXPECT_GE(line.glyphCount, 1u);
        EXPECT_LE(line.width, 56.0f);
        total += line.glyphCount;
    }
    // The line counts add up to the 26 letters: no letter is dropped or repeated at a break, and
    // no hyphen is added.
    EXPECT_EQ(total, 26u);

    // Even a field narrower than one character makes progress: one character per line.
    layout.layout("abc", styleOf(16, 3));
    // A field of 3 is less than the 4 px margin, so nothing truly fits. A line still takes one
    // character before it breaks; otherwise the layout could never end.
    EXPECT_EQ(layout.lines().size(), 3u);
}

TEST(TextLayoutAlign, LinesAreOffsetWithinTheField) {
    TextLayout layout;
    layout.layout("abc", styleOf(16, 200, FlxTextAlign::LEFT));
    const float w = layout.lines()[0].width;
    // Glyph x is measured from the inside of the margin, which is why LEFT starts at 0. With a
    // text width of 30, the 196 px available give 83 for CENTER and 166 for RIGHT, both rounded to
    // whole pixels.
    const float available = 200 - 4;
    struct Case {
        FlxTextAlign align;
        float firstX;
    } cases[] = {
        {FlxTextAlign::LEFT, 0.0f},
        {FlxTextAlign::CENTER, std::round((available - w) / 2)},
        {FlxTextAlign::RIGHT, std::round(available - w)},
        {FlxTextAlign::JUSTIFY, 0.0f},  // a paragraph's last line is not stretched
    };
    for (const auto& c : cases) {
        layout.layout("abc", styleOf(16, 200, c.align));
        SCOPED_TRACE(static_cast<int>(c.align));
        EXPECT_FLOAT_EQ(layout.glyphs()[0].x, c.firstX);
    }

    // Auto width: lines align within the widest one.
    layout.layout("a\nwide line", styleOf(16, 0, FlxTextAlign::RIGHT));
    // The lines are copied here, and the short first line is then checked by its right end: its
    // start plus its width should reach the widest line's width. The tolerance of 1 covers the
    // rounding of the start.
    const auto lines = layout.lines();
    const LaidGlyph& a = layout.glyphs()[lines[0].firstGlyph];
    EXPECT_NEAR(a.x + lines[0].width, layout.textWidth(), 1.0);
}

TEST(TextLayoutAlign, JustifyStretchesWrappedLinesToTheFullWidth) {
    TextLayout layout;
    const std::string text = "aa aaa a aa aaaa aa a aaa aa aa aaa a aa";
    layout.layout(text, styleOf(16, 150, FlxTextAlign::JUSTIFY));
    const auto lines = layout.lines();
    ASSERT_GT(lines.size(), 1u);
    const auto& first = lines[0];
    // A wrapped line may still hold the space it broke at, so the search keeps the last glyph that
    // isn't a space; measuring to the line's last glyph could count an invisible one.
    size_t lastInk = first.firstGlyph;
    for (size_t k = first.firstGlyph; k < first.firstGlyph + first.glyphCount; ++k)
        if (layout.glyphs()[k].codepoint != U' ') lastInk = k;
    TextLayout single;
    single.layout("a", styleOf(16));
    // The text holds only "a" and spaces, so the last visible glyph is an "a", and its advance
    // turns that glyph's left position into the line's right end.
    const float advanceA = single.lines()[0].width;
    // 146 is the field of 150 less the 4 px margin.
    EXPECT_NEAR(layout.glyphs()[lastInk].x + advanceA, 146.0f, 2.0f);
}

TEST(TextRaster, OutlineAndShadowExtendTheImageByTheBorderSize) {
    TextLayout plain, bordered;
    TextStyle base = styleOf(24);
    plain.layout("Hello", base);
    // An outline grows the image on both sides, a shadow only to the right and below, and NONE
    // ignores its size. A fractional size is rounded up for each side: 1.25 becomes 2, twice, so
    // 4. Rounding the sum of 2.5 instead would give 3.
    struct Case {
        FlxTextBorderStyle style;
        float size;
        int extraW, extraH;
    } cases[] = {
        {FlxTextBorderStyle::OUTLINE, 2, 4, 4},      {FlxTextBorderStyle::OUTLINE, 1.25f, 4, 4},
        {FlxTextBorderStyle::OUTLINE_FAST, 1, 2, 2}, {FlxTextBorderStyle::SHADOW, 3, 3, 3},
        {FlxTextBorderStyle::NONE, 5, 0, 0},
    };
    for (const auto& c : cases) {
        TextStyle s = base;
        s.borderStyle = c.style;
        s.borderSize = c.size;
        s.borderColor = 0xFF000000;
        bordered.layout("Hello", s);
        SCOPED_TRACE(c.size);
        EXPECT_EQ(bordered.imageWidth(), plain.imageWidth() + c.extraW);
        EXPECT_EQ(bordered.imageHeight(), plain.imageHeight() + c.extraH);
    }
}

TEST(TextRaster, OutlineSurroundsTheGlyphsInTheBorderColour) {
    TextStyle s = styleOf(32);
    s.color = 0xFFFFFFFF;
    TextLayout layout;
    TextRasterizer raster;
    TextImage plainImg, outlinedImg;
    layout.layout("I", s);
    raster.rasterize(layout, plainImg);

    s.borderStyle = FlxTextBorderStyle::OUTLINE;
    s.borderSize = 3;
    s.borderColor = 0xFFFF0000;
    layout.layout("I", s);
    raster.rasterize(layout, outlinedImg);

    // The threshold of 128 measures the solid part of the stem, so that the faint edge of the
    // smoothing doesn't shift the columns compared below.
    const auto [plo, phi] = inkColumns(plainImg, 128);
    const auto [olo, ohi] = inkColumns(outlinedImg, 128);
    // The glyph moved right by the padding, and the border adds 3 px of ink on each side (one
    // more where the stamped copies' soft edges add up).
    EXPECT_NEAR(olo, plo + 3 - 3, 1);
    EXPECT_NEAR(ohi, phi + 3 + 3, 1);

    // Inside the stem: text colour; just outside it: border colour, opaque.
    const int midY = outlinedImg.height / 2;
    // The middle of the plain stem, moved right by the 3 px of padding that the outline puts in
    // front of the glyph.
    const int stemX = (plo + phi) / 2 + 3;
    EXPECT_EQ(outlinedImg.pixel(stemX, midY), 0xFFFFFFFFu);
    // Two pixels left of the stem's shifted edge lies well inside the 3 px border, clear of the
    // soft edges on both of its sides.
    EXPECT_EQ(outlinedImg.pixel(plo + 3 - 2, midY), 0xFFFF0000u);

    // A transparent border colour leaves only the glyph.
    s.borderColor = 0x00FF0000;
    // The padding depends on the border's style and size and not on its colour, so the glyph stays
    // 3 px to the right even though no border is seen.
    layout.layout("I", s);
    raster.rasterize(layout, outlinedImg);
    // No threshold this time: any trace of a border, however faint, would widen the ink beyond the
    // 1 px allowed for soft edges.
    const auto [tlo, thi] = inkColumns(outlinedImg);
    EXPECT_GE(tlo, plo + 3 - 1);
    EXPECT_LE(thi, phi + 3 + 1);
}

TEST(TextRaster, TextColourIgnoresItsAlphaAndShadowFallsDownRight) {
    TextStyle s = styleOf(32);
    s.color = 0x0000FF00;  // alpha 0 in the colour: still drawn opaque
    s.borderStyle = FlxTextBorderStyle::SHADOW;
    s.borderSize = 4;
    s.borderColor = 0xFF0000FF;
    TextLayout layout;
    TextRasterizer raster;
    TextImage img;
    layout.layout("I", s);
    raster.rasterize(layout, img);
    bool green = false, blueBelowRight = false;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            // The exact value asks for full opacity as well as the colour, which a text colour
            // with its alpha taken at face value could not give.
            green |= img.pixel(x, y) == 0xFF00FF00u;
            if (img.pixel(x, y) == 0xFF0000FFu) {
                // Shadow copies lie 1 to 4 px down and right of the glyph.
                blueBelowRight = true;
                bool glyphAboveLeft = false;
                for (int k = 1; k <= 4; ++k) glyphAboveLeft |= (img.pixel(x - k, y - k) >> 24) != 0;
                EXPECT_TRUE(glyphAboveLeft) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(green);
    EXPECT_TRUE(blueBelowRight);
}

TEST(TextRaster, ItalicAndBoldChangeThePixels) {
    TextLayout layout;
    TextRasterizer raster;
    TextImage regular, italic, bold;
    TextStyle s = styleOf(32);
    layout.layout("l", s);
    raster.rasterize(layout, regular);
    s.italic = true;
    layout.layout("l", s);
    raster.rasterize(layout, italic);
    // Italic is switched off again so that the bold picture differs from the regular one in its
    // weight alone.
    s.italic = false;
    s.bold = true;
    layout.layout("l", s);
    raster.rasterize(layout, bold);
    // The slanted stem's top row sits further right than its bottom row.
    auto rowInk = [](const TextImage& img, int y) {
        for (int x = 0; x < img.width; ++x) {
            if ((img.pixel(x, y) >> 24) > 128) return x;
        }
        // -1 marks a row without solid ink; the loops below rely on it to skip the empty rows
        // above and below the glyph.
        return -1;
    };
    int top = -1, bottom = -1;
    // Stops at the first row from the top that has ink, and the next loop does the same from the
    // bottom, so the two values are the stem's left edges at its ends.
    for (int y = 0; y < italic.height && top < 0; ++y) top = rowInk(italic, y);
    for (int y = italic.height - 1; y >= 0 && bottom < 0; --y) bottom = rowInk(italic, y);
    EXPECT_GT(top, bottom + 2);
    EXPECT_GT(inkColumns(bold, 128).second - inkColumns(bold, 128).first,
              inkColumns(regular, 128).second - inkColumns(regular, 128).first);
}

TEST(FontRegistryLookup, UnknownNamesFallBackToTheDefaultFont) {
    auto& reg = FontRegistry::instance();
    auto def = reg.defaultFace();
    ASSERT_TRUE(def);
    // The path is compared only where the bold file is installed; the fallback itself is checked
    // in either case.
    if (fs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")) {
        EXPECT_EQ(def->path(), "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    }
    for (const char* name : {"No Such Font", "missing/file.ttf", "", "/etc/hostname"}) {
        SCOPED_TRACE(name);
        // Comparing the faces themselves, not their paths, shows that a failed lookup hands out
        // the default face and not a second copy of it.
        EXPECT_EQ(reg.resolve(name), def);
    }
    TextStyle s;
    s.font = "No Such Font";
    s.size = 16;
    TextLayout layout;
    // The same fallback has to work through a style, where an unknown font must still give glyphs
    // with a width.
    layout.layout("still drawn", s);
    EXPECT_GT(layout.textWidth(), 10.0f);
}

TEST(FontRegistryLookup, FamilyNamesAndPathsShareOneFacePerFile) {
    auto& reg = FontRegistry::instance();
    reg.registerFamily("Test Mono Family", MONO);
    // The letter case differs from the registered name on purpose: family lookup ignores case. The
    // path then gives the very same face, so one file isn't loaded twice.
    auto byName = reg.resolve("test MONO family");
    auto byPath = reg.resolve(MONO);
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName, byPath);
    EXPECT_EQ(byName->path(), MONO);

    // Registering by path alone takes the names from the font file, which can then be found by
    // family or by family and style together.
    ASSERT_TRUE(reg.registerFont(SANS));
    EXPECT_EQ(reg.resolve("DejaVu Sans")->path(), SANS);
    EXPECT_EQ(reg.resolve("DejaVu Sans Book")->path(), SANS);
    EXPECT_FALSE(reg.registerFont("/nonexistent/font.ttf"));
}

TEST(FontRegistryLookup, GameFamiliesMapToTheFontsFolder) {
    // The registry answers with a path relative to the working directory, so the test moves into a
    // folder of its own and must go back afterwards. The process id in the name keeps runs at the
    // same time apart.
    const fs::path old = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("grimtune_fonts_" + std::to_string(::getpid()));
    fs::create_directories(dir / "assets/fonts");
    // The mono font stands in under the expected file name. Its own family name, read back below,
    // proves that this file was opened and not the default.
    fs::copy_file(MONO, dir / "assets/fonts/vcr.ttf", fs::copy_options::overwrite_existing);
    fs::current_path(dir);
    auto& reg = FontRegistry::instance();
    auto vcr = reg.resolve("VCR OSD Mono");
    EXPECT_EQ(reg.resolvePath("vcr osd mono"), "assets/fonts/vcr.ttf");
    ASSERT_TRUE(vcr);
    EXPECT_EQ(vcr->familyName(), "DejaVu Sans Mono");
    // The pixel font's file is absent here: its family falls back to the default.
    EXPECT_EQ(reg.resolve("Pixel Arial 11 Bold"), reg.defaultFace());

    // The fonts folder may name more families; file names that leave the folder are refused.
    fs::copy_file(SANS, dir / "assets/fonts/other.ttf", fs::copy_options::overwrite_existing);
    {
        // The inner block closes the stream, so the JSON is on disk before the registry looks for
        // it. The entry with a number for a value must not keep the valid one from being used.
        std::ofstream out(dir / "assets/fonts/families.json");
        out << R"({"Listed Family": "other.ttf", "Escaping Family": "../../outside.ttf", "Odd": 3})";
    }
    // The registry has already answered lookups for this folder; clearing the cache lets the next
    // ones see the new list.
    reg.clearCache();
    EXPECT_EQ(reg.resolvePath("listed family"), "assets/fonts/other.ttf");
    EXPECT_EQ(reg.resolve("Escaping Family"), reg.defaultFace());
    // The working directory is put back before the folder is removed, so the process isn't left in
    // a directory that no longer exists.
    fs::current_path(old);
    fs::remove_all(dir);
}

TEST(TextLayoutMeasure, OutOfRangeNumbersAreClamped) {
    // NaN compares false with everything, so plain limit checks would let it through. Here a NaN
    // size becomes 8, an infinite border 0, and a NaN field width turns into auto width.
    TextStyle s = styleOf(NAN, NAN);
    s.borderSize = INFINITY;
    s.borderStyle = FlxTextBorderStyle::OUTLINE;
    TextLayout layout;
    layout.layout("x", s);
    EXPECT_FLOAT_EQ(layout.style().size, 8.0f);
    EXPECT_FLOAT_EQ(layout.style().borderSize, 0.0f);
    EXPECT_TRUE(layout.style().autoWidth());

    // Huge but finite values are held to the upper limits, which keeps the image's width bounded.
    s = styleOf(100000);
    s.fieldWidth = 1e9f;
    layout.layout("x", s);
    EXPECT_LE(layout.imageWidth(), TextLayout::MAX_IMAGE_SIDE);
    EXPECT_LE(layout.style().size, TextLayout::MAX_FONT_SIZE);
}

TEST(TextLayoutMeasure, MalformedUtf8StillLaysOut) {
    TextLayout layout;
    // 0xFF can't occur in UTF-8, 0xC3 is followed by "(" instead of a continuation byte, and E2 82
    // lacks its third byte. The length of 8 also takes in the literal's closing zero byte.
    layout.layout(std::string("a\xff\xc3(b\xe2\x82", 8), styleOf(16));
    EXPECT_EQ(layout.glyphs().size(), 7u);
    layout.layout("\xc3\xa9t\xc3\xa9", styleOf(16));
    // Five bytes give three glyphs, since each accented letter is one character stored in two
    // bytes.
    EXPECT_EQ(layout.glyphs().size(), 3u);
    EXPECT_EQ(layout.glyphs()[0].codepoint, U'\u00e9');
}
