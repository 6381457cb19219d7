#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/FlxRect.h"
#include "flixel/system/FlxState.h"
#include "flixel/text/FlxText.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxGraphic.h"
#include "gfx/Renderer.h"
#include "gfx/text/GlyphAtlas.h"
#include "support/GameHarness.h"
#include "support/PngBytes.h"
#include "support/ScriptedState.h"

// Texts draw as quads of shared glyphs. What they show must be what the text's own picture
// shows; a clip over the whole text makes a text draw its picture, so each look is drawn both
// ways, one above the other, and compared pixel by pixel.
namespace {

constexpr int W = 480;
constexpr int H = 320;
constexpr const char* SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Look {
    const char* name;
    std::function<void(FlxText&)> apply;
};

std::shared_ptr<FlxText> makeText(double x, double y, const Look& look) {
    auto t = std::make_shared<FlxText>(x, y, 0, "Score: 1234 | Misses: 5", 16);
    t->setFont(SANS);
    look.apply(*t);
    return t;
}

struct Difference {
    int worst = 0;
    int inked = 0;
};

Difference compare(GameHarness& h, int ax, int ay, int bx, int by, int w, int hgt) {
    Difference d;
    for (int y = 0; y < hgt; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t a = h.pixel(ax + x, ay + y), b = h.pixel(bx + x, by + y);
            if ((a & 0xFFFFFF) != 0) ++d.inked;
            for (int shift : {0, 8, 16})
                d.worst = std::max(d.worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        }
    }
    return d;
}

}  // namespace

TEST(TextGlyphQuads, EveryLookDrawsAsItsPicture) {
    const Look looks[] = {
        {"plain", [](FlxText&) {}},
        {"outline", [](FlxText& t) { t.setBorderStyle(FlxTextBorderStyle::OUTLINE, 0xFF000000, 2); }},
        {"thin outline, fractional size",
         [](FlxText& t) { t.setBorderStyle(FlxTextBorderStyle::OUTLINE, 0xFFFF0000, 1.25, 1); }},
        {"shadow", [](FlxText& t) { t.setBorderStyle(FlxTextBorderStyle::SHADOW, 0xFF4040FF, 3, 1); }},
        {"fast outline, translucent border",
         [](FlxText& t) { t.setBorderStyle(FlxTextBorderStyle::OUTLINE_FAST, 0x80FFFF00, 2, 2); }},
        {"wrapped in a centred field, bold",
         [](FlxText& t) {
             t.setFieldWidth(150);
             t.setAlignment(FlxTextAlign::CENTER);
             t.setBold(true);
             t.color = 0xFF20C0A0;
         }},
        {"right-aligned italic, outlined, larger",
         [](FlxText& t) {
             t.setFormat(SANS, 22, 0xFFFFD000, FlxTextAlign::RIGHT, FlxTextBorderStyle::OUTLINE, 0xFF600000);
             t.setFieldWidth(300);
             t.setItalic(true);
         }},
        {"faded, no border", [](FlxText& t) { t.alpha = 0.5; }},
        // Letters past ASCII go to a page after the first, which is cut to the rows it uses.
        {"letters past ASCII, outlined",
         [](FlxText& t) {
             t.setText("Café ½ naïve — Ωmega");
             t.setBorderStyle(FlxTextBorderStyle::OUTLINE, 0xFF000000, 2);
         }},
        {"scaled up, sharp",
         [](FlxText& t) {
             t.scale.set(2, 2);
             t.updateHitbox();
             t.antialiasing = false;
         }},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        std::shared_ptr<FlxText> quads, picture;
        auto h = std::make_unique<GameHarness>(
            [&] {
                return std::make_shared<ScriptedState>([&](FlxState& s) {
                    quads = makeText(8, 8, look);
                    picture = makeText(8, 8 + H / 2, look);
                    s.add(quads);
                    s.add(picture);
                });
            },
            W, H);
        h->step(1);
        picture->clipRect = FlxRect(0, 0, picture->frameWidth, picture->frameHeight);
        h->step(1);
        const int w = std::min(W - 8, static_cast<int>(quads->width) + 1);
        const int hgt = std::min(H / 2 - 8, static_cast<int>(quads->height) + 1);
        const Difference d = compare(*h, 8, 8, 8, 8 + H / 2, w, hgt);
        EXPECT_GT(d.inked, 50) << "the text shows";
        // Borders are kept per glyph in 8 bits rather than per text in floats.
        EXPECT_LE(d.worst, 4);
        if (HasFailure()) h->dumpPicture(std::string("-") + std::to_string(&look - looks));
    }
}

TEST(TextGlyphQuads, ChangingTextsNeitherRasteriseNorBreakTheBatch) {
    std::shared_ptr<FlxText> time, score;
    auto h = std::make_unique<GameHarness>(
        [&] {
            return std::make_shared<ScriptedState>([&](FlxState& s) {
                time = std::make_shared<FlxText>(10, 10, 0, "0:00", 20);
                score = std::make_shared<FlxText>(10, 60, 0, "Score: 0", 20);
                for (auto& t : {time, score}) {
                    t->setFormat(SANS, 20, 0xFFFFFFFF, FlxTextAlign::LEFT, FlxTextBorderStyle::OUTLINE, 0xFF000000);
                    s.add(t);
                }
                score->color = 0xFFFF8080;
            });
        },
        W, H);
    h->step(2);
    score->visible = false;
    Renderer::instance().resetStats();
    h->step(1);
    const uint32_t alone = Renderer::instance().stats().drawCalls;
    score->visible = true;
    for (int second = 1; second <= 3; ++second) {
        time->setText("0:0" + std::to_string(second));
        score->setText("Score: " + std::to_string(second * 350));
        Renderer::instance().resetStats();
        h->step(1);
        EXPECT_EQ(Renderer::instance().stats().drawCalls, alone) << "texts of one font and size draw in one batch";
    }
    // Their own pictures were never drawn: nothing was rasterised or uploaded for the changes.
    const BitmapData& own = *score->graphic->bitmap();
    EXPECT_TRUE(std::all_of(own.data(), own.data() + size_t(own.width()) * size_t(own.height()),
                            [](uint32_t p) { return p == 0; }));
    // Reading the pixels still gives the text's picture.
    const auto read = score->pixels();
    EXPECT_TRUE(std::any_of(read->data(), read->data() + size_t(read->width()) * size_t(read->height()),
                            [](uint32_t p) { return (p >> 24) != 0; }));
    EXPECT_GT(h->pixels().size(), 0u);
    bool inked = false;
    for (int y = 60; y < 90 && !inked; ++y)
        for (int x = 10; x < 120 && !inked; ++x) inked = rgbNear(h->pixel(x, y), 0xFFFF8080, 10);
    EXPECT_TRUE(inked) << "the score shows in its colour";
}

// A text made ready while its screen loads (as a time text that fades in later is) has its glyphs
// and its picture on the GPU before it first shows, and what it shows then is what it says then:
// text and colour changed after it was made ready, drawn faded (its picture) and then whole (its
// glyphs), match a text that was never made ready.
TEST(TextGlyphQuads, ATextMadeReadyEarlyShowsWhatItSaysLater) {
    std::shared_ptr<FlxText> ready, plain;
    bool uploadedBeforeShown = false, pictureBeforeShown = false;
    const auto make = [](double y) {
        auto t = std::make_shared<FlxText>(8, y, 300, "", 26);
        t->setFormat(SANS, 26, 0xFFFFFFFF, FlxTextAlign::CENTER, FlxTextBorderStyle::OUTLINE, 0xFF000000);
        t->setBorderSize(2);
        t->alpha = 0;
        return t;
    };
    auto h = std::make_unique<GameHarness>(
        [&] {
            return std::make_shared<ScriptedState>([&](FlxState& s) {
                ready = make(8);
                plain = make(8 + H / 2);
                ready->prepareGlyphs();
                const TextLayout& layout = ready->layout();
                uploadedBeforeShown = GlyphAtlas::of(layout.face(), layout.style()).uploaded();
                pictureBeforeShown = ready->graphic->bitmap()->uploaded();
                s.add(ready);
                s.add(plain);
            });
        },
        W, H);
    EXPECT_TRUE(uploadedBeforeShown) << "the glyphs went up before the text showed";
    EXPECT_TRUE(pictureBeforeShown) << "and its own picture too";
    h->step(1);
    for (const double alpha : {0.5, 1.0}) {
        SCOPED_TRACE(alpha);
        for (auto& t : {ready, plain}) {
            t->setText("2:41");
            t->color = 0xFF80FF40;
            t->alpha = float(alpha);
        }
        h->step(1);
        const Difference d = compare(*h, 8, 8, 8, 8 + H / 2, 300, static_cast<int>(plain->height) + 1);
        EXPECT_GT(d.inked, 50) << "the text shows";
        EXPECT_LE(d.worst, 1);
        if (HasFailure()) h->dumpPicture("-made-ready");
    }
}

// The first page holds the printable ASCII glyphs made with the atlas and little else: cut to
// the part they fill, its sides rounded up to powers of two. A letter past ASCII, made later, has
// a page of its own and leaves the first untouched.
TEST(TextGlyphQuads, TheFirstPageKeepsLittleMoreThanItsGlyphs) {
    for (const int size : {12, 16, 20, 32}) {
        SCOPED_TRACE(size);
        std::shared_ptr<FlxText> text;
        auto h = std::make_unique<GameHarness>(
            [&] {
                return std::make_shared<ScriptedState>([&](FlxState& s) {
                    text = std::make_shared<FlxText>(8, 8, 0, "Ab", size);
                    text->setFormat(SANS, size, 0xFFFFFFFF, FlxTextAlign::LEFT, FlxTextBorderStyle::OUTLINE,
                                    0xFF000000);
                    s.add(text);
                });
            },
            W, H);
        h->step(1);
        GlyphAtlas& atlas = GlyphAtlas::of(text->layout().face(), text->layout().style());
        const BitmapData* first = atlas.entry('A').ink.page;
        ASSERT_NE(first, nullptr);
        int right = 0, bottom = 0;
        for (char32_t c = 0x21; c < 0x7F; ++c)
            for (const GlyphAtlas::Patch* p : {&atlas.entry(c).ink, &atlas.entry(c).border}) {
                if (p->page != first) continue;
                EXPECT_GE(p->u0, 0.0f);
                EXPECT_GE(p->v0, 0.0f);
                right = std::max(right, static_cast<int>(std::lround(p->u1 * first->width())));
                bottom = std::max(bottom, static_cast<int>(std::lround(p->v1 * first->height())));
            }
        const auto powerOfTwo = [](int side) { return (side & (side - 1)) == 0; };
        EXPECT_TRUE(powerOfTwo(first->width()) && powerOfTwo(first->height()))
            << first->width() << " x " << first->height();
        EXPECT_LE(right, first->width()) << "no glyph was cut";
        EXPECT_LE(bottom, first->height());
        // What is left over is what rounding the sides up to powers of two adds.
        EXPECT_LT(first->width(), 2 * right);
        EXPECT_LT(first->height(), 2 * bottom);
        const int widthBefore = first->width(), heightBefore = first->height();
        const GlyphAtlas::Entry& omega = atlas.entry(U'Ω');
        EXPECT_NE(omega.ink.page, nullptr);
        EXPECT_NE(omega.ink.page, first);
        EXPECT_EQ(first->width(), widthBefore);
        EXPECT_EQ(first->height(), heightBefore);
    }
}

// A page cut to the part its glyphs fill must draw every text as the whole page did, pixel for
// pixel: texts sit at fractions of a pixel (centred on a width or a height of odd size), where a
// screen pixel's centre falls on the edge between two texels and the least error in a texture
// coordinate picks the other one. Each text is drawn from the cut page in one frame and from a
// whole page of the same look in the next.
TEST(TextGlyphQuads, ACutPageDrawsEveryTextAsTheWholePage) {
    constexpr const char* VCR = "assets/fonts/vcr.ttf";
    constexpr const char* PIXEL = "assets/fonts/pixel.otf";
    struct Case {
        const char* name;
        const char* font;
        int size;
        const char* text;
        double x, y;
        bool smooth = false;
        double scale = 1;
        int fieldWidth = 0;
        FlxTextBorderStyle border = FlxTextBorderStyle::NONE;
    };
    const char* const warning = "Hey, watch out!\n\n\t\t\tThis Mod contains some flashing lights!";
    const Case cases[] = {
        {"free play difficulty, on half pixels", VCR, 24, "< NORMAL >", 10.5, 20.5},
        {"free play difficulty, on quarter pixels", VCR, 24, "< NORMAL >", 10.25, 20.75},
        {"free play difficulty, on whole pixels", VCR, 24, "< NORMAL >", 10, 20},
        {"free play score", VCR, 32, "PERSONAL BEST: 0 (0%)", 3.5, 10.5},
        {"flashing-lights warning, a centred field", VCR, 32, warning, 0, 40.5, false, 1, W},
        {"smooth, on half pixels", VCR, 24, "< NORMAL > watch", 10.5, 20.5, true},
        {"scaled up, sharp", VCR, 24, "< NORMAL >", 10.5, 20.5, false, 1.5},
        {"pixel font", PIXEL, 10, "Week Score: 1234 watch", 6.5, 30.5},
        {"outlined", SANS, 16, "Score: 1234 | Misses: 5", 6.5, 30.5, false, 1, 0, FlxTextBorderStyle::OUTLINE},
        {"outlined, smooth", SANS, 20, "Misses: 5 MW", 6.5, 30.5, true, 1, 0, FlxTextBorderStyle::OUTLINE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<FlxText> text;
        auto h = std::make_unique<GameHarness>(
            [&] {
                return std::make_shared<ScriptedState>([&](FlxState& s) {
                    text = std::make_shared<FlxText>(c.x, c.y, c.fieldWidth, c.text, c.size);
                    text->setFormat(c.font, c.size, 0xFFFFFFFF,
                                    c.fieldWidth > 0 ? FlxTextAlign::CENTER : FlxTextAlign::LEFT, c.border, 0xFF000000);
                    text->antialiasing = c.smooth;
                    text->scale.set(c.scale, c.scale);
                    s.add(text);
                });
            },
            W, H);
        h->step(1);
        const std::vector<uint32_t> cut = h->pixels();
        const TextLayout& layout = text->layout();
        const BitmapData* cutPage = GlyphAtlas::of(layout.face(), layout.style()).entry('M').ink.page;
        GlyphAtlas::keepWholePages(true);
        h->step(1);
        const std::vector<uint32_t>& whole = h->pixels();
        const BitmapData* wholePage = GlyphAtlas::of(layout.face(), layout.style()).entry('M').ink.page;
        GlyphAtlas::keepWholePages(false);
        ASSERT_NE(cutPage, nullptr);
        ASSERT_NE(wholePage, nullptr);
        EXPECT_LT(cutPage->height(), wholePage->height()) << "the page was cut";

        int differing = 0, inked = 0, firstX = -1, firstY = -1;
        for (size_t i = 0; i < cut.size(); ++i) {
            if ((whole[i] & 0xFFFFFF) != 0) ++inked;
            if (cut[i] == whole[i]) continue;
            if (differing++ == 0) firstX = int(i % W), firstY = int(i / W);
        }
        EXPECT_GT(inked, 50) << "the text shows";
        EXPECT_EQ(differing, 0) << "first at " << firstX << ", " << firstY;
        if (HasFailure()) {
            const std::string n = std::to_string(&c - cases);
            std::string path = h->dumpPicture("-whole-" + n);
            path.replace(path.rfind("-whole-"), 7, "-cut-");
            std::ofstream(path, std::ios::binary) << pngBytes(W, H, cut);
        }
    }
}
