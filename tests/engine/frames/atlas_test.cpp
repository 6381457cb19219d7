/*
 * Checks how atlas descriptions and tile grids become frame collections, without drawing to a
 * screen. Most tests parse a short text against a blank sheet, where just the sheet's size and
 * identity matter, and compare region, offset, source size, angle and type through expectFrame.
 * Two tests write known pixels into the sheet and read them back through a frame, which ties the
 * geometry to real picture positions. The others cover duplicate names, unusable input, merged
 * atlases and grid cutting.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/BitmapData.h"
#include "gfx/FlxAtlasFrames.h"
#include "gfx/FlxGraphic.h"
#include "gfx/FlxTileFrames.h"

namespace {

std::shared_ptr<FlxGraphic> blankSheet(int w, int h) {
    return FlxGraphic::fromBitmapData(std::make_shared<BitmapData>(w, h, true, 0), true, "", false);
}

// One expected row. The frame rectangle is in sheet coordinates as stored, so it is 8 x 14 for a
// turned entry, while offset and sourceSize belong to the upright picture. The type comes last
// with a default so that rows for ordinary frames can leave it out.
struct FrameExpect {
    const char* name;
    FlxRect frame;
    FlxPoint offset;
    FlxPoint sourceSize;
    FlxFrameAngle angle;
    FlxFrameType type = FlxFrameType::REGULAR;
};

void expectFrame(const FlxFramesCollection& atlas, const FrameExpect& e) {
    SCOPED_TRACE(e.name);
    auto f = atlas.getByName(e.name);
    // A fatal assertion leaves just this helper, so a missing name is never dereferenced and the
    // caller's loop still checks the remaining rows.
    ASSERT_TRUE(f);
    EXPECT_EQ(f->frame.x, e.frame.x);
    EXPECT_EQ(f->frame.y, e.frame.y);
    EXPECT_EQ(f->frame.width, e.frame.width);
    EXPECT_EQ(f->frame.height, e.frame.height);
    EXPECT_EQ(f->offset.x, e.offset.x);
    EXPECT_EQ(f->offset.y, e.offset.y);
    EXPECT_EQ(f->sourceSize.x, e.sourceSize.x);
    EXPECT_EQ(f->sourceSize.y, e.sourceSize.y);
    EXPECT_EQ(f->angle, e.angle);
    EXPECT_EQ(f->type, e.type);
}

}  // namespace

TEST(SparrowAtlas, TrimmedAndRotatedSubTexturesGiveRegionsOffsetsAndSourceSizes) {
    // Large enough to hold all five regions whole, so no clipping affects the numbers.
    auto sheet = blankSheet(128, 64);
    const std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TextureAtlas imagePath="sheet.png">
  <SubTexture name="plain0000" x="0" y="0" width="20" height="10"/>
  <SubTexture name="trim0000" x="20" y="0" width="16" height="12" frameX="-3" frameY="-5" frameWidth="30" frameHeight="25"/>
  <SubTexture name="turned0000" x="40" y="0" width="8" height="14" rotated="true"/>
  <SubTexture name="turnedTrim0000" x="50" y="0" width="8" height="14" rotated="true" frameX="-2" frameY="-1" frameWidth="20" frameHeight="12"/>
  <SubTexture name="zeroSize0000" x="60" y="0" width="16" height="16" frameX="-1" frameY="-1" frameWidth="0" frameHeight="0"/>
</TextureAtlas>)";
    auto atlas = FlxAtlasFrames::fromSparrow(sheet, xml);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->type, FlxFrameCollectionType::ATLAS);
    ASSERT_EQ(atlas->numFrames(), 5);
    // Offsets are the negated frameX and frameY: -3 and -5 give {3, 5}. Without frame attributes,
    // the source size is the kept size, with its sides swapped for a turned entry.
    const FrameExpect expected[] = {
        {"plain0000", {0, 0, 20, 10}, {0, 0}, {20, 10}, FlxFrameAngle::ANGLE_0},
        {"trim0000", {20, 0, 16, 12}, {3, 5}, {30, 25}, FlxFrameAngle::ANGLE_0},
        // Stored turned: the upright picture is 14 wide and 8 high.
        {"turned0000", {40, 0, 8, 14}, {0, 0}, {14, 8}, FlxFrameAngle::ANGLE_NEG_90},
        {"turnedTrim0000", {50, 0, 8, 14}, {2, 1}, {20, 12}, FlxFrameAngle::ANGLE_NEG_90},
        // An untrimmed size of 0 falls back to the kept size.
        {"zeroSize0000", {60, 0, 16, 16}, {1, 1}, {16, 16}, FlxFrameAngle::ANGLE_0},
    };
    for (const auto& e : expected) expectFrame(*atlas, e);
    // Position 1 also shows that frames keep the order of the description.
    EXPECT_EQ(atlas->frames[1]->name, "trim0000");
    EXPECT_EQ(atlas->frames[1]->parent, sheet);
}

// The picture A B C / D E F (3x2) stored turned clockwise as D A / E B / F C (2x3): reading the
// frame upright must give the picture back.
TEST(SparrowAtlas, RotatedFrameReadsBackUpright) {
    auto sheet = blankSheet(16, 16);
    const uint32_t A = 0xFFFF0000, B = 0xFF00FF00, C = 0xFF0000FF, D = 0xFFFFFF00, E = 0xFF00FFFF, F = 0xFFFF00FF;
    auto& bmp = *sheet->bitmap();
    // Indexed as [y][x], so A, the upright top left, is written at sheet (11, 4) and F at (10, 6).
    const uint32_t stored[3][2] = {{D, A}, {E, B}, {F, C}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) bmp.setPixel32(10 + x, 4 + y, stored[y][x]);
    auto atlas = FlxAtlasFrames::fromSparrow(sheet, R"(<TextureAtlas>
        <SubTexture name="r" x="10" y="4" width="2" height="3" rotated="true"/>
        <SubTexture name="rt" x="10" y="4" width="2" height="3" rotated="true" frameX="-1" frameY="-2" frameWidth="6" frameHeight="5"/>
    </TextureAtlas>)");
    ASSERT_TRUE(atlas);
    struct Probe {
        const char* frame;
        int x, y;
        uint32_t expected;
    };
    // Probe positions are in the upright source picture. For "rt" the offset {1, 2} comes off
    // first: (3, 3) is picture pixel (2, 1), which is F. Positions (0, 0) and (4, 2) lie inside
    // the 6 x 5 source but outside the kept pixels, so they read as 0.
    const Probe probes[] = {
        {"r", 0, 0, A},  {"r", 1, 0, B},  {"r", 2, 0, C},  {"r", 0, 1, D},  {"r", 1, 1, E},  {"r", 2, 1, F},
        {"rt", 1, 2, A}, {"rt", 3, 2, C}, {"rt", 3, 3, F}, {"rt", 0, 0, 0}, {"rt", 4, 2, 0},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(std::string(p.frame) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(atlas->getByName(p.frame)->getPixel32(p.x, p.y), p.expected);
    }
}

TEST(SparrowAtlas, FirstOfTwoEqualNamesWins) {
    auto atlas = FlxAtlasFrames::fromSparrow(blankSheet(64, 64), R"(<TextureAtlas>
        <SubTexture name="idle0000" x="0" y="0" width="10" height="10"/>
        <SubTexture name="idle0000" x="20" y="20" width="5" height="5"/>
        <SubTexture name="idle0001" x="10" y="0" width="10" height="10"/>
    </TextureAtlas>)");
    ASSERT_TRUE(atlas);
    // The second "idle0000" is dropped rather than stored out of reach, so "idle0001" moves up to
    // index 1.
    ASSERT_EQ(atlas->numFrames(), 2);
    EXPECT_EQ(atlas->getByName("idle0000")->frame.x, 0);
    EXPECT_EQ(atlas->frames[1]->name, "idle0001");
}

TEST(SparrowAtlas, RegionsPastTheSheetAreClippedOrLeftEmpty) {
    auto atlas = FlxAtlasFrames::fromSparrow(blankSheet(32, 32), R"(<TextureAtlas>
        <SubTexture name="right" x="24" y="0" width="16" height="8"/>
        <SubTexture name="left" x="-4" y="-2" width="10" height="10" frameX="-1" frameY="-1" frameWidth="12" frameHeight="12"/>
        <SubTexture name="turnedTopRight" x="28" y="-3" width="8" height="10" rotated="true"/>
        <SubTexture name="away" x="100" y="100" width="8" height="8"/>
        <SubTexture name="blank" x="0" y="0" width="0" height="0" frameX="0" frameY="0" frameWidth="40" frameHeight="30"/>
        <SubTexture name="nonsense" x="abc" y="0" width="1e30" height="4"/>
        <SubTexture name="after" x="0" y="0" width="4" height="4"/>
    </TextureAtlas>)");
    ASSERT_TRUE(atlas);
    // Clipping shrinks the region and moves the offset but leaves the source size alone. "right"
    // loses the 8 columns past x = 32 yet stays 16 wide; "left" loses 4 columns and 2 rows, so its
    // offset grows from {1, 1} to {5, 3}. A region with nothing left on the sheet, or with no
    // size, becomes an EMPTY frame that still reports its source size.
    const FrameExpect expected[] = {
        {"right", {24, 0, 8, 8}, {0, 0}, {16, 8}, FlxFrameAngle::ANGLE_0},
        {"left", {0, 0, 6, 8}, {5, 3}, {12, 12}, FlxFrameAngle::ANGLE_0},
        // Turned: cutting the region's top trims the picture's left, its right the picture's top.
        {"turnedTopRight", {28, 0, 4, 7}, {3, 4}, {10, 8}, FlxFrameAngle::ANGLE_NEG_90},
        {"away", {0, 0, 0, 0}, {0, 0}, {8, 8}, FlxFrameAngle::ANGLE_0, FlxFrameType::EMPTY},
        {"blank", {0, 0, 0, 0}, {0, 0}, {40, 30}, FlxFrameAngle::ANGLE_0, FlxFrameType::EMPTY},
        {"after", {0, 0, 4, 4}, {0, 0}, {4, 4}, FlxFrameAngle::ANGLE_0},
    };
    for (const auto& e : expected) expectFrame(*atlas, e);
    // Its x is no number and its width is enormous. Such an entry gives no frame at all, unlike
    // "away", and parsing carries on to "after".
    EXPECT_FALSE(atlas->exists("nonsense"));
}

// A clipped turned frame must still read the right pixels: the stored pixel at sheet (31, 0) is
// picture pixel (px, py) with px = sy + 3 = 3 and py = (8 - 1 - (31 - 28)) = 4.
TEST(SparrowAtlas, ClippedRotatedFrameKeepsPixelPositions) {
    auto sheet = blankSheet(32, 32);
    sheet->bitmap()->setPixel32(31, 0, 0xFF123456);
    auto atlas = FlxAtlasFrames::fromSparrow(
        sheet,
        R"(<TextureAtlas><SubTexture name="t" x="28" y="-3" width="8" height="10" rotated="true"/></TextureAtlas>)");
    ASSERT_TRUE(atlas);
    auto f = atlas->getByName("t");
    // The clipped frame has offset {3, 4}, so this position is its first kept pixel and maps back
    // to sheet (31, 0). One row higher would need sheet column 32, which does not exist, so it
    // reads as 0.
    EXPECT_EQ(f->getPixel32(3, 4), 0xFF123456u);
    EXPECT_EQ(f->getPixel32(3, 3), 0u);
}

TEST(SparrowAtlas, UnreadableDescriptionsGiveNoFrames) {
    auto sheet = blankSheet(8, 8);
    // Empty text, text without markup, a tag cut short, and well-formed XML with the wrong root
    // element.
    const char* texts[] = {"", "not xml at all", "<TextureAtlas><SubTexture", "<Other/>"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        EXPECT_EQ(FlxAtlasFrames::fromSparrow(sheet, t), nullptr);
    }
    EXPECT_EQ(FlxAtlasFrames::fromSparrow(nullptr, "<TextureAtlas/>"), nullptr);
    // A leading UTF-8 byte order mark is accepted. A proper root without entries gives a
    // collection of zero frames, not null, so callers can tell an empty atlas from an unreadable
    // one.
    auto empty = FlxAtlasFrames::fromSparrow(sheet, "\xEF\xBB\xBF<TextureAtlas></TextureAtlas>");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->numFrames(), 0);
}

TEST(PackerAtlas, LinesGiveFramesAndBadLinesAreSkipped) {
    auto sheet = blankSheet(64, 64);
    // Mixes line endings, missing or repeated spaces and a name with a space in it, all of which
    // must parse. The blank line, the line without an equals sign, the one with three numbers and
    // the repeated "tree0" give no frame, which leaves four.
    const std::string text = "tree0 = 0 0 16 32\r\n"
                             "  tree1=16 0 16 32  \n"
                             "\n"
                             "tree 2 = 32   0 16 32\n"
                             "broken line\n"
                             "short = 1 2 3\n"
                             "tree0 = 48 0 16 32\n"
                             "edge = 56 60 16 8\n";
    auto atlas = FlxAtlasFrames::fromSpriteSheetPacker(sheet, text);
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->numFrames(), 4);
    // "edge" reaches x = 72 and y = 68 on a 64 x 64 sheet, so 8 x 4 pixels remain while the source
    // size stays 16 x 8.
    const FrameExpect expected[] = {
        {"tree0", {0, 0, 16, 32}, {0, 0}, {16, 32}, FlxFrameAngle::ANGLE_0},
        {"tree1", {16, 0, 16, 32}, {0, 0}, {16, 32}, FlxFrameAngle::ANGLE_0},
        {"tree 2", {32, 0, 16, 32}, {0, 0}, {16, 32}, FlxFrameAngle::ANGLE_0},
        {"edge", {56, 60, 8, 4}, {0, 0}, {16, 8}, FlxFrameAngle::ANGLE_0},
    };
    for (const auto& e : expected) expectFrame(*atlas, e);
    EXPECT_EQ(atlas->frames[2]->name, "tree 2");
    // Text without a single usable line gives null here, whereas an empty TextureAtlas element
    // gives an empty collection.
    EXPECT_EQ(FlxAtlasFrames::fromSpriteSheetPacker(sheet, " \n\n"), nullptr);
    EXPECT_EQ(FlxAtlasFrames::fromSpriteSheetPacker(nullptr, "a = 0 0 1 1"), nullptr);
}

TEST(AtlasFrames, AddAtlasAppendsFramesThatKeepTheirOwnSheet) {
    auto first = blankSheet(32, 32), second = blankSheet(16, 16);
    auto a = FlxAtlasFrames::fromSpriteSheetPacker(first, "idle0 = 0 0 8 8\nidle1 = 8 0 8 8\n");
    auto b = FlxAtlasFrames::fromSpriteSheetPacker(second, "idle1 = 0 0 4 4\nsing0 = 4 0 4 4\n");
    ASSERT_TRUE(a && b);
    // The "idle1" of b is skipped because a already has that name, so "sing0" lands at index 2.
    // After this the frames of a refer to two sheets: the sheet to read from is the parent of the
    // frame, as the parent of the collection remains the first one.
    a->addAtlas(*b);
    ASSERT_EQ(a->numFrames(), 3);
    EXPECT_EQ(a->getByName("idle1")->parent, first);
    EXPECT_EQ(a->getByName("sing0")->parent, second);
    EXPECT_EQ(a->getIndexByName("sing0"), 2);
    EXPECT_EQ(a->parent, first);
}

TEST(TileFrames, GridCutsRowsAndFallsBackToTheWholeSheet) {
    struct Case {
        const char* name;
        FlxPoint size;
        int count;
        FlxRect lastFrame;
    };
    // Whole tiles are counted per axis: 30 / 12 gives 2 columns and 16 / 9 gives 1 row, so 2
    // frames. A tile wider than the sheet gives one frame of the full 30 x 16, even though its
    // height of 8 would fit twice.
    const Case cases[] = {
        {"exact grid", {10, 8}, 6, {20, 8, 10, 8}},
        {"partial column and row left out", {12, 9}, 2, {12, 0, 12, 9}},
        {"zero width takes the whole width", {0, 8}, 2, {0, 8, 30, 8}},
        {"larger than the sheet", {40, 8}, 1, {0, 0, 30, 16}},
    };
    auto sheet = blankSheet(30, 16);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto frames = FlxTileFrames::fromGraphic(sheet, c.size);
        ASSERT_TRUE(frames);
        // Must hold before back() is called, which needs at least one frame; each case expects one
        // or more.
        ASSERT_EQ(frames->numFrames(), c.count);
        const FlxRect& r = frames->frames.back()->frame;
        EXPECT_EQ(r.x, c.lastFrame.x);
        EXPECT_EQ(r.y, c.lastFrame.y);
        EXPECT_EQ(r.width, c.lastFrame.width);
        EXPECT_EQ(r.height, c.lastFrame.height);
    }
}
