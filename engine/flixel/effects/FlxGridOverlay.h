#pragma once

#include <memory>

#include "core/FlxColor.h"

class BitmapData;
class FlxSprite;

// Checkerboards for editor backgrounds.
class FlxGridOverlay {
public:
    // A sprite showing a width x height grid of cellWidth x cellHeight cells (width/height -1:
    // the game's size). Cells alternate between color1 and color2 along each row; with alternate
    // each row starts with the other colour than the row above, else every row starts with color1.
    static std::shared_ptr<FlxSprite> create(int cellWidth, int cellHeight, int width = -1, int height = -1,
                                             bool alternate = true, FlxColor color1 = 0xFFE7E6E6,
                                             FlxColor color2 = 0xFFD9D5D5);
    // The grid as a picture.
    static std::shared_ptr<BitmapData> createGrid(int cellWidth, int cellHeight, int width, int height, bool alternate,
                                                  FlxColor color1, FlxColor color2);
};
