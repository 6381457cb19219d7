/*
 * Draws small scenes of text and shaded sprites into a 320 by 180 picture and judges them by the
 * pixels read back. A test hands a setup function to startWith, which wraps it in a scripted state
 * and steps the harness, so what the setup made is on screen when the test goes on. Helpers reduce
 * the picture to bounds or lists of inked pixels against black. A change made after startWith
 * needs another step before the pixels show it. The fallback font list belongs to a shared
 * registry, so the test that replaces it also puts it back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "flixel/FlxSprite.h"
#include "flixel/shaders/FlxRuntimeShader.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "flixel/text/FlxText.h"
#include "gfx/BitmapData.h"
#include "gfx/text/FontRegistry.h"
#include "support/GameHarness.h"
#include "support/ScriptedState.h"

namespace {

constexpr int W = 320;
constexpr int H = 180;
constexpr const char* SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Latin only: every other script has to come from the fallback fonts.
constexpr const char* LATIN_ONLY = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf";

// The setup is copied into the factory, but what it captures by reference stays with the test, so
// the pointers it fills must be declared before this call.
std::unique_ptr<GameHarness> startWith(std::function<void(FlxState&)> setup) {
    auto h = std::make_unique<GameHarness>([setup] { return std::make_shared<ScriptedState>(setup); }, W, H);
    h->step(2);
    return h;
}

// Starts inside out so that the first inked pixel sets all four sides. A blank picture keeps left
// 320 and right -1, which gives a width of -1 - 320 + 1 = -320 and fails the width checks.
struct Extent {
    int left = W, right = -1, top = H, bottom = -1;
};

// Bounds of every pixel that differs from the black background.
Extent inkExtent(GameHarness& h) {
    Extent e;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if ((h.pixel(x, y) & 0xFFFFFF) != 0) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
        }
    }
    return e;
}

// The inked pixels of a box, as offsets from the box's corner.
std::vector<std::pair<int, int>> inkIn(GameHarness& h, int left, int top, int width, int height) {
    // Offsets let glyphs drawn at different places be compared as plain vectors, since equal
    // shapes are scanned in equal order. Nothing clips the box here, so callers keep it inside the
    // picture.
    std::vector<std::pair<int, int>> ink;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if ((h.pixel(x, y) & 0xFFFFFF) != 0) ink.emplace_back(x - left, y - top);
    return ink;
}

// A 20x20 sprite, left half red, right half green.
std::shared_ptr<FlxSprite> twoColourBlock(double x, double y) {
    auto s = std::make_shared<FlxSprite>(x, y);
    s->makeGraphic(20, 20, 0xFFFF0000);
    // The second fill covers columns 10 to 19, so a block at x 100 is red at 104 and green at 115,
    // the two columns the shader tests read.
    s->pixels()->fillRect(FlxRect(10, 0, 10, 20), 0xFF00FF00);
    return s;
}

// An amount of 0 leaves the picture as it is and 1 exchanges red and blue. Pure green has neither,
// so the green half of the block looks the same at both ends.
constexpr const char* SWAP_RED_BLUE = R"(
#pragma header
uniform float amount;
void main()
{
    vec4 c = flixel_texture2D(bitmap, openfl_TextureCoordv);
    gl_FragColor = mix(c, vec4(c.b, c.g, c.r, c.a), amount);
}
)";

}  // namespace

TEST(TextRendering, OutlinedTextDrawsWithinItsMeasuredBox) {
    std::shared_ptr<FlxText> text;
    auto h = startWith([&](FlxState& s) {
        text = std::make_shared<FlxText>(40, 50, 0, "Outlined", 24);
        text->setFormat(SANS, 24, 0xFFFFFFFF, FlxTextAlign::LEFT, FlxTextBorderStyle::OUTLINE, 0xFFFF0000);
        text->setBorderSize(2);
        s.add(text);
    });
    const Extent e = inkExtent(*h);
    // The outline reaches the edges of the image (up to the soft edges of the glyphs) and nothing
    // is drawn outside the box the text reports.
    EXPECT_GE(e.left, 40);
    EXPECT_LE(e.right, 40 + static_cast<int>(text->width) - 1);
    // Both ends are inked pixels, hence the + 1 for a count. The tolerance of 2 covers the soft
    // glyph edges.
    EXPECT_NEAR(e.right - e.left + 1, text->width - 4, 2) << "the gutter of 2 px stays empty on both sides";
    EXPECT_GE(e.top, 50);
    EXPECT_LE(e.bottom, 50 + static_cast<int>(text->height) - 1);

    // The border colour shows next to the white text.
    bool red = false, white = false;
    // Blended edge pixels match neither colour, so the whole extent is searched for at least one
    // pixel near each.
    for (int y = e.top; y <= e.bottom; ++y) {
        for (int x = e.left; x <= e.right; ++x) {
            red |= rgbNear(h->pixel(x, y), 0xFFFF0000, 8);
            white |= rgbNear(h->pixel(x, y), 0xFFFFFFFF, 8);
        }
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(white);

    // A longer text measured at once is drawn that much wider on the next frame.
    const double before = text->width;
    text->setText("Outlined and longer");
    EXPECT_GT(text->width, before);
    h->step();
    // The left edge of the first drawing still holds, because the text is left-aligned and its x
    // has not changed.
    EXPECT_NEAR(inkExtent(*h).right - e.left + 1, text->width - 4, 2);
}

TEST(TextRendering, ColourIsDrawnOnceNotTintedAgain) {
    std::shared_ptr<FlxText> text;
    auto h = startWith([&](FlxState& s) {
        text = std::make_shared<FlxText>(10, 10, 0, "IIII", 48);
        text->setFont(SANS);
        // A tint applied twice would darken the grey to 0x80 * 0x80 / 0xFF, about 0x40, far
        // outside the tolerance of 6 used below.
        text->color = 0xFF808080;
        s.add(text);
    });
    const auto& lines = text->layout().lines();
    ASSERT_FALSE(lines.empty());
    // Middle of the first stem, well inside the glyph.
    int stemX = -1;
    // The text's top at 10, plus 2 for the gutter, plus the baseline, then 10 up, which puts the
    // row inside the upright strokes rather than at their feet.
    const int y = 10 + 2 + static_cast<int>(lines[0].baseline) - 10;
    for (int x = 10; x < 10 + static_cast<int>(text->width); ++x) {
        if ((h->pixel(x, y) & 0xFFFFFF) != 0) {
            // The first inked column may be a soft edge, so the sample is taken 2 px further in.
            // On a blank row stemX stays -1 and the test stops before reading there.
            stemX = x + 2;
            break;
        }
    }
    ASSERT_GE(stemX, 0);
    EXPECT_TRUE(rgbNear(h->pixel(stemX, y), 0xFF808080, 6)) << std::hex << h->pixel(stemX, y);
}

TEST(TextRendering, CharactersTheFontLacksComeGlyphByGlyphFromTheFallbackFonts) {
    auto h = startWith([&](FlxState& s) {
        // The texts start 80 px apart and are read in boxes 70 px wide, so the boxes do not
        // overlap.
        for (auto [x, word] : {std::pair{10, "日"}, std::pair{90, "本"}, std::pair{170, "A"}}) {
            auto text = std::make_shared<FlxText>(x, 10, 0, word, 40);
            text->setFont(LATIN_ONLY);
            s.add(text);
        }
    });
    const auto sun = inkIn(*h, 10, 10, 70, 70);
    const auto book = inkIn(*h, 90, 10, 70, 70);
    EXPECT_GT(sun.size(), 100u);
    EXPECT_GT(book.size(), 100u);
    EXPECT_NE(sun, book) << "two characters, not the same missing-glyph box twice";
    EXPECT_GT(inkIn(*h, 170, 10, 70, 70).size(), 100u) << "the font's own letters stay its own";
}

TEST(TextRendering, MissingFallbackFontsLeaveTheFontsOwnGlyphs) {
    FontRegistry& fonts = FontRegistry::instance();
    // One path does not exist and the other opens but holds no font, two different ways for a
    // fallback to fail. The list stays in force for the whole process until it is replaced below.
    fonts.setFallbackFiles({"/nonexistent/fallback.ttf", "/dev/null"});
    std::shared_ptr<FlxText> text;
    auto h = startWith([&](FlxState& s) {
        text = std::make_shared<FlxText>(10, 10, 0, "日本 ok", 40);
        text->setFont(LATIN_ONLY);
        s.add(text);
    });
    EXPECT_GT(text->width, 0);
    EXPECT_FALSE(inkIn(*h, 10, 10, W - 20, 70).empty());
    // Reached even when a check above fails, because EXPECT goes on where an ASSERT would return
    // and leave later tests without their fallback fonts.
    fonts.setFallbackFiles(FontRegistry::defaultFallbackFiles());
}

TEST(RuntimeShader, PlatformStyleShaderChangesThePixelsAndFollowsItsUniform) {
    std::shared_ptr<FlxSprite> block;
    std::shared_ptr<FlxRuntimeShader> shader;
    auto h = startWith([&](FlxState& s) {
        block = twoColourBlock(100, 80);
        shader = std::make_shared<FlxRuntimeShader>(SWAP_RED_BLUE);
        shader->setFloat("amount", 1.0);
        block->shader = shader;
        s.add(block);
    });
    EXPECT_TRUE(rgbNear(h->pixel(104, 90), 0xFF0000FF)) << std::hex << h->pixel(104, 90);
    EXPECT_TRUE(rgbNear(h->pixel(115, 90), 0xFF00FF00));
    EXPECT_EQ(shader->getFloat("amount"), 1.0);

    shader->setFloat("amount", 0.0);
    h->step();
    EXPECT_TRUE(rgbNear(h->pixel(104, 90), 0xFFFF0000)) << std::hex << h->pixel(104, 90);

    // The sampling function still applies the sprite's alpha.
    shader->setFloat("amount", 1.0);
    block->alpha = 0.5;
    h->step();
    // Red 255 moved to blue and halved over black gives about 127.5, hence 0x80 with a tolerance
    // of 4.
    EXPECT_TRUE(rgbNear(h->pixel(104, 90), 0xFF000080, 4)) << std::hex << h->pixel(104, 90);

    // Unknown names warn and change nothing.
    shader->setFloat("noSuchUniform", 3.0);
    EXPECT_FALSE(shader->getFloat("noSuchUniform").has_value());
    EXPECT_TRUE(shader->getFloat("amount").has_value());
}

TEST(RuntimeShader, BrokenSourceDrawsAsIfUnshaded) {
    std::shared_ptr<FlxRuntimeShader> shader;
    auto h = startWith([&](FlxState& s) {
        auto block = twoColourBlock(100, 80);
        shader = std::make_shared<FlxRuntimeShader>(std::string("#pragma header\nvoid main() { this is not glsl }\n"));
        block->shader = shader;
        s.add(block);
    });
    EXPECT_TRUE(shader->buildFailed());
    EXPECT_NE(shader->buildLog().find("fragment"), std::string::npos) << shader->buildLog();
    EXPECT_TRUE(rgbNear(h->pixel(104, 90), 0xFFFF0000)) << std::hex << h->pixel(104, 90);
    EXPECT_TRUE(rgbNear(h->pixel(115, 90), 0xFF00FF00));
}

TEST(RuntimeShader, CameraFilterRunsOverTheWholePicture) {
    std::shared_ptr<FlxRuntimeShader> shader;
    auto h = startWith([&](FlxState& s) {
        s.add(twoColourBlock(100, 80));
        shader = std::make_shared<FlxRuntimeShader>(SWAP_RED_BLUE);
        shader->setFloat("amount", 1.0);
        FlxG::camera->setFilters({std::make_shared<ShaderFilter>(shader)});
    });
    EXPECT_TRUE(rgbNear(h->pixel(104, 90), 0xFF0000FF)) << std::hex << h->pixel(104, 90);
    // The filter sees the background as well as the sprite. Black has equal red and blue, so
    // exchanging them leaves it black.
    EXPECT_TRUE(rgbNear(h->pixel(10, 10), 0xFF000000));
}

TEST(RuntimeShader, ArraysIntsBoolsAndSamplersReachTheProgram) {
    constexpr const char* MIXER = R"(
#pragma header
uniform float weights[3];
uniform int pick;
uniform bool useExtra;
uniform sampler2D extra;
void main()
{
    vec4 own = flixel_texture2D(bitmap, openfl_TextureCoordv);
    vec4 other = texture2D(extra, openfl_TextureCoordv);
    vec4 c = useExtra ? other : own;
    float w = pick == 2 ? weights[2] : weights[0];
    gl_FragColor = vec4(c.rgb * w, c.a);
}
)";
    std::shared_ptr<FlxRuntimeShader> shader;
    auto h = startWith([&](FlxState& s) {
        auto block = twoColourBlock(100, 80);
        shader = std::make_shared<FlxRuntimeShader>(std::string(MIXER));
        // The last weight alone is non-zero, so the choice made by pick shows in the picture: 2
        // selects 1.0 and keeps the colour, another value selects weights[0] and gives black.
        shader->setFloatArray("weights", {0.0, 0.0, 1.0});
        shader->setInt("pick", 2);
        shader->setBool("useExtra", true);
        // Blue differs from both halves of the block, so blue in either half must have come
        // through this sampler.
        shader->setSampler2D("extra", std::make_shared<BitmapData>(4, 4, true, 0xFF0000FF));
        block->shader = shader;
        s.add(block);
    });
    EXPECT_TRUE(rgbNear(h->pixel(104, 90), 0xFF0000FF)) << std::hex << h->pixel(104, 90);
    EXPECT_TRUE(rgbNear(h->pixel(115, 90), 0xFF0000FF));

    shader->setBool("useExtra", false);
    shader->setInt("pick", 0);
    h->step();
    EXPECT_TRUE(rgbNear(h->pixel(104, 90), 0xFF000000)) << "weight 0 blacks the sprite out";
    // An array of one element sets a plain int uniform too. With useExtra now false, weight 1.0
    // brings back the block's own red.
    shader->setIntArray("pick", {2});
    h->step();
    EXPECT_TRUE(rgbNear(h->pixel(104, 90), 0xFFFF0000)) << std::hex << h->pixel(104, 90);

    const auto weights = shader->getFloatArray("weights");
    ASSERT_TRUE(weights.has_value());
    EXPECT_EQ(*weights, (std::vector<double>{0.0, 0.0, 1.0}));
    EXPECT_EQ(shader->getBool("useExtra"), false);
    EXPECT_EQ(shader->getInt("pick"), 2);
}
