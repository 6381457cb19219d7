#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/FlxRect.h"
#include "flixel/FlxSprite.h"

class BitmapData;

// Corners of the stretchable middle of a picture: the columns left of x1 and right of x2 and
// the rows above y1 and below y2 keep their size; the middle stretches.
using FlxSlice9 = std::array<int, 4>;

// A box of any size made from a small picture whose rim keeps its size while the middle
// stretches.
class FlxUI9SliceSprite : public FlxSprite {
public:
    static constexpr int TILE_NONE = 0;

    // `image` is a kit picture name or image path; without a slice grid the whole picture
    // stretches.
    FlxUI9SliceSprite(double x, double y, const std::string& image, const FlxRect& rect,
                      std::optional<FlxSlice9> slice9 = std::nullopt, int tile = TILE_NONE);

    // Redraws the box at the new size (whole pixels, at least 1).
    void resize(double width, double height);

    // The picture `source` (or its `area`) stretched to w x h by the grid.
    static std::shared_ptr<BitmapData> paint(const BitmapData& source, const FlxRect& area, int w, int h,
                                             const std::optional<FlxSlice9>& slice9);
    // Reads "6,6,11,11" (the kit's written form); nothing when it is not four numbers.
    static std::optional<FlxSlice9> parseSlice9(const std::string& text);

    std::string image;
    std::optional<FlxSlice9> slice9;

private:
    void redraw();
};
