/*
 * Checks sprite sizing, frame cutting, colour parsing and random numbers directly on the objects,
 * without a running game or a screen. Frame tests share a tiny sheet whose pixel colours spell out
 * their own coordinates, so a wrong read shows which pixel it came from. Frames are cut from that
 * sheet by a grid, by atlas XML or one by one, and are then read back as pixels or as quad
 * corners. The sizing tests follow how the frame size, scale, hit box and offset depend on each
 * other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/FlxColor.h"
#include "core/FlxRandom.h"
#include "flixel/FlxSprite.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/FlxAtlasFrames.h"
#include "gfx/FlxFramesCollection.h"
#include "gfx/FlxGraphic.h"

namespace {

// A 4x2 sheet with one distinct colour per pixel: 0xFF0000xy.
std::shared_ptr<FlxGraphic> numberedSheet() {
    auto bmp = std::make_shared<BitmapData>(4, 2, true, 0);
    // Pixel (3, 1) becomes 3 << 4 | 1 = 0x31, so its colour is 0xFF000031.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) bmp->setPixel32(x, y, 0xFF000000u | uint32_t(x << 4 | y));
    return FlxGraphic::fromBitmapData(bmp, true, "", false);
}

}  // namespace

TEST(Sizing, SetGraphicSizeKeepsTheAspectForAZeroSide) {
    struct Case {
        double w, h, scaleX, scaleY;
    };
    // On a 100x50 picture, 200x0 gives 200 / 100 = 2 on both axes and 0x25 gives 25 / 50 = 0.5 on
    // both. 50x100 sets each axis on its own, and 0x0 leaves the scale at 1.
    for (const Case& c : {Case{200, 0, 2, 2}, Case{0, 25, 0.5, 0.5}, Case{50, 100, 0.5, 2}, Case{0, 0, 1, 1}}) {
        FlxSprite s;
        s.makeGraphic(100, 50);
        s.setGraphicSize(c.w, c.h);
        EXPECT_DOUBLE_EQ(s.scale.x, c.scaleX) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(s.scale.y, c.scaleY) << c.w << "x" << c.h;
    }
    // A sprite without a graphic has no frame size to divide by, so the request must leave its
    // scale alone.
    FlxSprite empty;
    empty.setGraphicSize(10, 10);
    EXPECT_DOUBLE_EQ(empty.scale.x, 1);
}

TEST(Sizing, UpdateHitboxFollowsTheScaleAndCentresTheOffset) {
    FlxSprite s(10, 20);
    s.makeGraphic(100, 50);
    // The negative scale counts by its absolute value: the width is 2 * 100 = 200 and the height
    // 0.5 * 50 = 25. The offset is half the difference between frame and hit box: (100 - 200) / 2
    // = -50 and (50 - 25) / 2 = 12.5.
    s.scale.set(-2, 0.5);
    s.updateHitbox();
    EXPECT_DOUBLE_EQ(s.width, 200);
    EXPECT_DOUBLE_EQ(s.height, 25);
    EXPECT_DOUBLE_EQ(s.offset.x, -50);
    EXPECT_DOUBLE_EQ(s.offset.y, 12.5);
    EXPECT_DOUBLE_EQ(s.origin.x, 50);
    s.centerOffsets();
    EXPECT_DOUBLE_EQ(s.offset.x, -50);
    // The result is (110, 32.5), which is also the middle of the 200x25 hit box at (10, 20),
    // because the offset centres the picture on it.
    FlxPoint mid = s.getGraphicMidpoint();
    EXPECT_DOUBLE_EQ(mid.x, 10 + 50 + 50);
    EXPECT_DOUBLE_EQ(mid.y, 20 - 12.5 + 12.5 + 12.5);
}

TEST(Sizing, AssigningFramesResetsTheHitbox) {
    FlxSprite s;
    s.makeGraphic(100, 50);
    // A hand-set width does not survive new frames. The 4x2 sheet cut into 2x2 cells gives two
    // frames, and the hit box takes the size of one.
    s.width = 3;
    auto sheet = numberedSheet();
    s.setFrames(FlxFramesCollection::fromGrid(sheet, 2, 2));
    EXPECT_EQ(s.numFrames(), 2);
    EXPECT_EQ(s.frameWidth, 2);
    EXPECT_DOUBLE_EQ(s.width, 2);
    EXPECT_EQ(s.graphic, sheet);
}

// Frames of one sheet cut from pictures of different sizes: the frame size follows the frame
// shown (as re-centring a receptor on its larger confirm frames needs), the hit box stays
// until updateHitbox.
TEST(Frames, TheShownFrameGivesTheFrameSize) {
    // The negative frameX and frameY give the trimmed margin, and frameWidth and frameHeight the
    // size before trimming. The shown size therefore differs from the stored 2x2 region.
    const std::string xml = R"(<TextureAtlas>
        <SubTexture name="static0000" x="0" y="0" width="2" height="2" frameX="-1" frameY="-1" frameWidth="4" frameHeight="3"/>
        <SubTexture name="confirm0000" x="2" y="0" width="2" height="2" frameX="-3" frameY="-2" frameWidth="8" frameHeight="6"/>
        <SubTexture name="confirm0001" x="2" y="0" width="2" height="2" frameX="0" frameY="0" frameWidth="2" frameHeight="2"/>
    </TextureAtlas>)";
    FlxSprite s;
    s.setFrames(FlxAtlasFrames::fromSparrow(numberedSheet(), xml));
    s.animation->addByPrefix("static", "static");
    // At 10 frames per second, one update of 0.1 seconds moves to the second frame, which the
    // third step below uses.
    s.animation->addByPrefix("confirm", "confirm", 10, false);
    struct Step {
        const char* anim;
        double elapsed;
        int frameWidth, frameHeight;
    };
    // The width and height stay 4x3 through all the steps, since the hit box was set from the
    // first frame when the frames were assigned.
    for (const Step& step :
         {Step{"static", 0, 4, 3}, Step{"confirm", 0, 8, 6}, Step{nullptr, 0.1, 2, 2}, Step{"static", 0, 4, 3}}) {
        if (step.anim) s.animation->play(step.anim, true);
        if (step.elapsed > 0) s.update(step.elapsed);
        EXPECT_EQ(s.frameWidth, step.frameWidth) << (step.anim ? step.anim : "advance");
        EXPECT_EQ(s.frameHeight, step.frameHeight) << (step.anim ? step.anim : "advance");
        EXPECT_DOUBLE_EQ(s.width, 4);
        EXPECT_DOUBLE_EQ(s.height, 3);
    }
    // A forced replay goes back to the first confirm frame, 8x6, and only updateHitbox passes that
    // size on to the hit box.
    s.animation->play("confirm", true);
    s.updateHitbox();
    EXPECT_DOUBLE_EQ(s.width, 8);
    EXPECT_DOUBLE_EQ(s.offset.x, 0);
    // A null frame is accepted and leaves the last frame size in place.
    s.setFrame(nullptr);
    EXPECT_EQ(s.frameWidth, 8);
}

TEST(Frames, TheFirstOfTwoEqualNamesWins) {
    FlxFramesCollection c(numberedSheet());
    auto first = c.addSpriteSheetFrame(FlxRect(0, 0, 1, 1), "a");
    // Adding a name that is already taken returns the existing frame and ignores the new
    // rectangle, so the count below is 2, not 3.
    auto second = c.addSpriteSheetFrame(FlxRect(1, 0, 1, 1), "a");
    c.addSpriteSheetFrame(FlxRect(2, 0, 1, 1), "ab");
    EXPECT_EQ(second, first);
    EXPECT_EQ(c.numFrames(), 2);
    EXPECT_EQ(c.getByName("a"), first);
    // The prefix search finds both "a" and "ab", while getByName needs the whole name.
    EXPECT_EQ(c.getFramesByPrefix("a").size(), 2u);
    EXPECT_EQ(c.getByName("missing"), nullptr);
}

// Reading the untrimmed picture back through the frame must give the sheet's pixels turned
// back into place, for every storage angle and with a trim offset.
TEST(Frames, RotatedAndTrimmedFramesReadBackUpright) {
    auto sheet = numberedSheet();
    // Stored upright: 4x2 region, shown with a 1-pixel trim margin left and top.
    FlxFramesCollection c(sheet);
    // The picture is 5x3 with the region placed at (1, 1). Picture pixel (4, 2) is then region
    // pixel (3, 1), colour 31, and (0, 0) lies in the margin and reads as transparent.
    auto upright = c.addAtlasFrame(FlxRect(0, 0, 4, 2), FlxPoint(5, 3), FlxPoint(1, 1), "up");
    EXPECT_EQ(upright->getPixel32(0, 0), 0u);
    EXPECT_EQ(upright->getPixel32(1, 1), 0xFF000000u);
    EXPECT_EQ(upright->getPixel32(4, 2), 0xFF000031u);

    // Stored turned by -90 degrees: the 4x2 region shows as a 2x4 picture whose top row is the
    // region's right column, read downward... the picture's (px, py) comes from region (w - py, px).
    auto turned =
        c.addAtlasFrame(FlxRect(0, 0, 4, 2), FlxPoint(2, 4), FlxPoint(0, 0), "turned", FlxFrameAngle::ANGLE_NEG_90);
    // The top-left of the picture is the region's column 3, row 0, and one step right is row 1 of
    // the same column. Going down three pixels walks back to column 0.
    EXPECT_EQ(turned->getPixel32(0, 0), 0xFF000030u);
    EXPECT_EQ(turned->getPixel32(1, 0), 0xFF000031u);
    EXPECT_EQ(turned->getPixel32(0, 3), 0xFF000000u);

    // Four corners as x, y pairs, in the order top left, top right, then the bottom ones. Index 2
    // is the second corner's x and index 5 the third corner's y.
    float xy[8], uv[8];
    ASSERT_TRUE(turned->computeQuad(false, false, nullptr, xy, uv));
    // The shown quad is 2 wide and 4 high; its top-left corner samples the region's top-right.
    EXPECT_FLOAT_EQ(xy[2], 2);
    EXPECT_FLOAT_EQ(xy[5], 4);
    EXPECT_FLOAT_EQ(uv[0], 1.0f);
    EXPECT_FLOAT_EQ(uv[1], 0.0f);
}

TEST(Frames, ClipAndFlipChangeTheQuad) {
    FlxFramesCollection c(numberedSheet());
    auto f = c.addSpriteSheetFrame(FlxRect(0, 0, 4, 2), "f");
    float xy[8], uv[8];
    // The clip keeps columns 1 to 3, so the quad shrinks to those positions and sampling starts at
    // 1 / 4 = 0.25 of the sheet.
    FlxRect clip(1, 0, 2, 2);
    ASSERT_TRUE(f->computeQuad(false, false, &clip, xy, uv));
    EXPECT_FLOAT_EQ(xy[0], 1);
    EXPECT_FLOAT_EQ(xy[2], 3);
    EXPECT_FLOAT_EQ(uv[0], 0.25f);
    // A flip moves the corner positions and leaves the texture coordinates as they were.
    ASSERT_TRUE(f->computeQuad(true, false, nullptr, xy, uv));
    EXPECT_FLOAT_EQ(xy[0], 4);  // the left texel lands on the right
    EXPECT_FLOAT_EQ(uv[0], 0);
    // A clip that misses the frame leaves nothing to draw, which is reported by the return value.
    FlxRect outside(10, 10, 2, 2);
    EXPECT_FALSE(f->computeQuad(false, false, &outside, xy, uv));
}

TEST(Colour, ParsesTheTextFormsContentUses) {
    struct Case {
        const char* text;
        std::optional<uint32_t> value;
    };
    // Six digits give an opaque colour and eight carry the alpha first. Outer spaces and letter
    // case do not matter. A wrong digit count, a digit that is not hexadecimal, empty text and an
    // unknown name give no value.
    const Case cases[] = {
        {"#FF0000", 0xFFFF0000}, {"0x80FF0000", 0x80FF0000}, {"0xff00ff", 0xFFFF00FF}, {"  #00ff00 ", 0xFF00FF00},
        {"red", 0xFFFF0000},     {"WHITE", 0xFFFFFFFF},      {"#12345", std::nullopt}, {"#GG0000", std::nullopt},
        {"", std::nullopt},      {"nonsense", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = FlxColor::fromString(c.text);
        // This must stop the test on a mismatch, because the comparison below dereferences both
        // optionals after testing only one.
        ASSERT_EQ(parsed.has_value(), c.value.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(uint32_t(*parsed), *c.value) << c.text;
        }
    }
    FlxColor c = 0x11223344;
    EXPECT_EQ(c.alpha(), 0x11);
    EXPECT_EQ(c.blue(), 0x44);
    // Half of 255 is 127.5, and the fraction is dropped to give 7F.
    EXPECT_EQ(uint32_t(FlxColor::interpolate(0xFF000000, 0xFFFFFFFF, 0.5)), 0xFF7F7F7Fu);
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
    FlxRandom a(1234), b(1234), c(99);
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        int32_t x = a.int_(0, 10);
        EXPECT_EQ(x, b.int_(0, 10));
        EXPECT_GE(x, 0);
        EXPECT_LE(x, 10);
        if (x != c.int_(0, 10)) differs = true;
        double f = a.float_(2, 3);
        // The result is not needed, but the draw is: without it b would fall behind a and the next
        // integers would differ.
        b.float_(2, 3);
        EXPECT_GE(f, 2);
        EXPECT_LT(f, 3);
    }
    EXPECT_TRUE(differs);
    std::vector<int32_t> excludes{1, 2};
    // With 1 and 2 excluded from 0..3, only 0 and 3 remain, and both divide by 3.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(a.int_(0, 3, &excludes) % 3, 0);
    EXPECT_EQ(a.int_(5, 5), 5);
}
