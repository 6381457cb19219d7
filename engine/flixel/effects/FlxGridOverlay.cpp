/*
 * Paints a two-colour cell grid into a bitmap and can wrap it in a sprite. create resolves the -1
 * sizes first and hands over to createGrid, which clamps the numbers and paints. A direct caller
 * of createGrid therefore gets one pixel for -1, not the game's size.
 */
#include "flixel/effects/FlxGridOverlay.h"

#include <algorithm>
#include <vector>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/FlxSprite.h"
#include "flixel/system/FlxG.h"
#include "gfx/BitmapData.h"

namespace {

// Content can ask for any size; the picture is kept to what a texture can hold.
constexpr int MAX_SIDE = 8192;

}  // namespace

std::shared_ptr<BitmapData> FlxGridOverlay::createGrid(int cellWidth, int cellHeight, int width, int height,
                                                       bool alternate, FlxColor color1, FlxColor color2) {
    // A cell size of 0 would keep x or y from advancing, and the loops below would never end.
    cellWidth = std::max(1, cellWidth);
    cellHeight = std::max(1, cellHeight);
    width = std::clamp(width, 1, MAX_SIDE);
    height = std::clamp(height, 1, MAX_SIDE);
    auto bitmap = std::make_shared<BitmapData>(width, height, true, color1);
    for (int row = 0, y = 0; y < height; ++row, y += cellHeight) {
        bool startWithSecond = alternate && row % 2 == 1;
        for (int column = 0, x = 0; x < width; ++column, x += cellWidth) {
            // With alternate, odd rows invert the column test: row 1, column 0 gives false !=
            // true, so it takes color2, and column 1 gives true != true, so it keeps color1.
            bool second = (column % 2 == 1) != startWithSecond;
            // Cells of the first colour need no painting, as the bitmap starts out filled with
            // color1.
            if (second) bitmap->fillRect(FlxRect(x, y, cellWidth, cellHeight), color2);
        }
    }
    return bitmap;
}

std::shared_ptr<FlxSprite> FlxGridOverlay::create(int cellWidth, int cellHeight, int width, int height, bool alternate,
                                                  FlxColor color1, FlxColor color2) {
    if (width == -1) width = FlxG::width;
    if (height == -1) height = FlxG::height;
    auto sprite = std::make_shared<FlxSprite>();
    sprite->loadGraphic(createGrid(cellWidth, cellHeight, width, height, alternate, color1, color2), false, 0, 0, true);
    return sprite;
}

REFLECT_CLASS(FlxGridOverlay, "flixel.addons.display.FlxGridOverlay")
    .staticMethodFn("create", -1, [](std::vector<Dynamic>& a) {
        return dynamicOf(FlxGridOverlay::create(intOr(a, 0, 1), intOr(a, 1, 1), intOr(a, 2, -1), intOr(a, 3, -1),
                                                boolOr(a, 4, true), colorOr(a, 5, 0xFFE7E6E6),
                                                colorOr(a, 6, 0xFFD9D5D5)));
    });
