#include <gtest/gtest.h>

#include <memory>

#include "DisplayScene.h"
#include "flixel/FlxSprite.h"
#include "flixel/effects/FlxGridOverlay.h"
#include "flixel/system/FlxG.h"
#include "gfx/BitmapData.h"

namespace {

constexpr uint32_t C1 = 0xFFE7E6E6;
constexpr uint32_t C2 = 0xFFD9D5D5;

}  // namespace

// The chart editor's grid: 40-pixel cells, 9 across, the factory's two colours alternating along
// rows and columns; an edge that is not a whole cell ends in a part cell.
TEST(FlxGridOverlayPicture, CellsAlternateAlongRowsAndColumns) {
    auto h = startScene([](FlxState& state) {
        state.setBgColor(0xFF000000);
        auto grid = FlxGridOverlay::create(40, 40, 40 * 9, 100);
        state.add(grid);
    });
    h->step();
    struct Probe {
        int x, y;
        uint32_t expected;
    };
    const Probe probes[] = {
        {1, 1, C1},   {39, 39, C1}, {41, 1, C2},  {81, 1, C1},  {1, 41, C2},
        {41, 41, C1}, {1, 81, C1},  {41, 99, C2}, {319, 1, C2}, {1, 101, 0xFF000000},
    };
    for (const auto& p : probes) EXPECT_TRUE(rgbNear(h->pixel(p.x, p.y), p.expected)) << "at " << p.x << "," << p.y;

    auto plain = FlxGridOverlay::createGrid(10, 5, 30, 10, false, 0xFF000001, 0xFF000002);
    EXPECT_EQ(plain->getPixel32(0, 0), 0xFF000001u);
    EXPECT_EQ(plain->getPixel32(10, 0), 0xFF000002u);
    // Without alternating, every row starts with the first colour.
    EXPECT_EQ(plain->getPixel32(0, 5), 0xFF000001u);

    auto screen = FlxGridOverlay::create(16, 16);
    EXPECT_EQ(screen->frameWidth, FlxG::width);
    EXPECT_EQ(screen->frameHeight, FlxG::height);
}
