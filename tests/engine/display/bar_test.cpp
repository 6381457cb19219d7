/*
 * Checks how FlxBar turns a value into filled pixels. The drawing tests build a bar in a scene's
 * set-up function, step the game, and probe the picture on both sides of the expected edge. The
 * value tests ask the bar itself for its value, percent, filled rectangle or bitmap, with no scene
 * where no parent has to be followed. Tests that change things between frames keep shared pointers
 * to the bar and its parent outside the set-up function.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DisplayScene.h"
#include "core/DynamicConvert.h"
#include "flixel/FlxObject.h"
#include "flixel/system/FlxG.h"
#include "flixel/ui/FlxBar.h"
#include "support/TraceCapture.h"

namespace {

// Pure red and pure green over black share no channel, so a probe shows at once which part was
// drawn, and half alpha simply halves one channel to 0x80.
constexpr uint32_t EMPTY = 0xFFFF0000;
constexpr uint32_t FILL = 0xFF00FF00;
constexpr uint32_t BG = 0xFF000000;

// Positions are in the game picture, not relative to the bar.
struct Probe {
    int x, y;
    uint32_t expected;
};

}  // namespace

// A 100x10 bar at (10, 20) a quarter full, in each fill direction (40x40 for the vertical ones).
TEST(FlxBarDrawing, EachFillDirectionFillsItsSide) {
    struct Case {
        const char* name;
        FlxBarFillDirection direction;
        int w, h;
        std::vector<Probe> probes;
    };
    // The bar starts at x 10 and a quarter of 100 is 25, so the edge lies at 35: 34 is filled, 36
    // is empty, and 111 is past the bar's end at 110. Inside out fills 12.5 pixels each way from
    // the middle at 60, about 47.5 to 72.5; outside in fills 12.5 from each end.
    const std::vector<Case> cases = {
        {"left to right",
         FlxBarFillDirection::LEFT_TO_RIGHT,
         100,
         10,
         {{11, 25, FILL}, {34, 25, FILL}, {36, 25, EMPTY}, {108, 25, EMPTY}, {111, 25, BG}}},
        {"right to left",
         FlxBarFillDirection::RIGHT_TO_LEFT,
         100,
         10,
         {{11, 25, EMPTY}, {84, 25, EMPTY}, {86, 25, FILL}, {108, 25, FILL}}},
        {"top to bottom",
         FlxBarFillDirection::TOP_TO_BOTTOM,
         40,
         40,
         {{30, 21, FILL}, {30, 29, FILL}, {30, 31, EMPTY}}},
        {"bottom to top",
         FlxBarFillDirection::BOTTOM_TO_TOP,
         40,
         40,
         {{30, 21, EMPTY}, {30, 49, EMPTY}, {30, 51, FILL}, {30, 59, FILL}}},
        {"inside out",
         FlxBarFillDirection::HORIZONTAL_INSIDE_OUT,
         100,
         10,
         {{20, 25, EMPTY}, {48, 25, FILL}, {70, 25, FILL}, {100, 25, EMPTY}}},
        {"outside in",
         FlxBarFillDirection::HORIZONTAL_OUTSIDE_IN,
         100,
         10,
         {{11, 25, FILL}, {21, 25, FILL}, {60, 25, EMPTY}, {101, 25, FILL}, {108, 25, FILL}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = startScene([&](FlxState& state) {
            state.setBgColor(BG);
            auto bar = std::make_shared<FlxBar>(10, 20, c.direction, c.w, c.h);
            bar->createFilledBar(EMPTY, FILL);
            bar->setValue(25);
            state.add(bar);
        });
        h->step();
        for (const auto& p : c.probes)
            EXPECT_TRUE(rgbNear(h->pixel(p.x, p.y), p.expected)) << "at " << p.x << "," << p.y;
    }
}

// The health bar's shape: it reads its parent's field by name every frame, range 0..2, filling
// from the right; a translucent bar shows each colour only over its own part.
TEST(FlxBarDrawing, FollowsTheParentFieldEveryFrame) {
    std::shared_ptr<FlxObject> holder;
    std::shared_ptr<FlxBar> bar;
    auto h = startScene([&](FlxState& state) {
        state.setBgColor(BG);
        holder = std::make_shared<FlxObject>(1, 0);
        state.add(holder);
        bar =
            std::make_shared<FlxBar>(0, 50, FlxBarFillDirection::RIGHT_TO_LEFT, 200, 10, dynamicOf(holder), "x", 0, 2);
        // More divisions than the bar has pixels, so rounding to whole steps does not shift the
        // edges probed below.
        bar->numDivisions = 800;
        bar->createFilledBar(EMPTY, FILL);
        bar->alpha = 0.5;
        state.add(bar);
    });
    h->step();
    EXPECT_DOUBLE_EQ(bar->percent(), 50);
    // Half alpha over black turns 0xFF into 0x80. Were the empty colour also drawn beneath the
    // filled part, red would show in the second probe.
    EXPECT_TRUE(rgbNear(h->pixel(50, 55), 0xFF800000));
    EXPECT_TRUE(rgbNear(h->pixel(150, 55), 0xFF008000));

    holder->x = 1.5;
    h->step();
    // 1.5 of 2 is 75%, or 150 of 200 pixels counted from the right, which puts the edge at x 50,
    // between the two probes.
    EXPECT_DOUBLE_EQ(bar->percent(), 75);
    EXPECT_TRUE(rgbNear(h->pixel(48, 55), 0xFF800000));
    EXPECT_TRUE(rgbNear(h->pixel(52, 55), 0xFF008000));

    // Out of range values are kept inside it.
    holder->x = 7;
    h->step();
    EXPECT_DOUBLE_EQ(bar->value(), 2);
    EXPECT_TRUE(rgbNear(h->pixel(1, 55), 0xFF008000));
}

TEST(FlxBarValues, DivisionsAndRangeShapeTheFill) {
    // A null parent and no field name: the value changes only through the calls below.
    FlxBar bar(0, 0, FlxBarFillDirection::LEFT_TO_RIGHT, 100, 10, Dynamic(), "", 0, 10);
    bar.numDivisions = 4;
    bar.setValue(6);
    // Divisions shape what is drawn; the percent keeps its exact value.
    EXPECT_DOUBLE_EQ(bar.percent(), 60);
    // Four steps of 25 pixels: 60% shows two of them.
    EXPECT_DOUBLE_EQ(bar.filledRect().width, 50);
    bar.numDivisions = 800;
    // Works out the fill again with the value unchanged. Of 800 steps, 60% is 480, each an eighth
    // of a pixel, which gives 60.
    bar.updateBar();
    EXPECT_DOUBLE_EQ(bar.filledRect().width, 60);

    bar.setPercent(10);
    EXPECT_DOUBLE_EQ(bar.value(), 1);
    // NaN fits no range and ends up as the minimum, here 0.
    bar.setValue(std::nan(""));
    EXPECT_DOUBLE_EQ(bar.value(), 0);
    // A range of nothing would divide by zero; it becomes one unit wide.
    bar.setRange(5, 5);
    EXPECT_DOUBLE_EQ(bar.range(), 1);
    // The value was 0, below the new minimum, so it moves up to 5.
    EXPECT_DOUBLE_EQ(bar.value(), 5);
}

TEST(FlxBarValues, MissingFieldReadsAsMinimumWithOneTrace) {
    std::shared_ptr<FlxObject> holder;
    std::shared_ptr<FlxBar> bar;
    auto h = startScene([&](FlxState& state) {
        holder = std::make_shared<FlxObject>(1, 0);
        state.add(holder);
        bar = std::make_shared<FlxBar>(0, 0, FlxBarFillDirection::LEFT_TO_RIGHT, 100, 10, Dynamic(), "", 3, 9);
        // Starts away from the minimum of 3, so that falling back to it can be seen.
        bar->setValue(7);
        state.add(bar);
    });
    TraceCapture capture;
    bar->setParent(dynamicOf(holder), "songPercent");
    // Three frames read the missing field, yet its name may appear in the trace just once.
    h->step(3);
    std::string out = capture.text();
    EXPECT_DOUBLE_EQ(bar->value(), 3);
    size_t first = out.find("songPercent");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find("songPercent", first + 1), std::string::npos) << out;

    // A parent that is gone leaves the bar as it was.
    bar->setParent(dynamicOf(holder), "x");
    holder->x = 5;
    h->step();
    EXPECT_DOUBLE_EQ(bar->value(), 5);
    holder->kill();
    // The state and the test each own the holder, so both must let go before it is freed. The bar
    // then reports a null parent, which shows that it does not keep the holder alive.
    h->game().state()->remove(holder);
    holder.reset();
    h->step();
    EXPECT_DOUBLE_EQ(bar->value(), 5);
    EXPECT_TRUE(bar->parent().isNull());
}

TEST(FlxBarValues, NewColoursKeepTheHitBox) {
    FlxBar bar(0, 0, FlxBarFillDirection::LEFT_TO_RIGHT, 40, 8);
    bar.scale.set(2, 2);
    // Doubles the 40x8 bar to a hit box of 80x16, which the new bitmaps made below must not set
    // back.
    bar.updateHitbox();
    bar.createFilledBar(0xFF112233, 0xFF445566);
    EXPECT_DOUBLE_EQ(bar.width, 80);
    EXPECT_DOUBLE_EQ(bar.height, 16);
    EXPECT_EQ(bar.pixels()->getPixel32(3, 3), 0xFF112233u);
    bar.createFilledBar(0xFF000000, 0xFFFFFFFF, true, 0xFFAA0000);
    // The border is one pixel wide: the corner has its colour and (1, 1) already has the empty
    // one. These are bitmap positions, before scaling.
    EXPECT_EQ(bar.pixels()->getPixel32(0, 0), 0xFFAA0000u);
    EXPECT_EQ(bar.pixels()->getPixel32(1, 1), 0xFF000000u);
}
