/*
 * Bakes a linear gradient into a bitmap by projecting pixel positions on a direction, scaling the
 * result to 0..1 and looking up a colour there. The sprite variant wraps the same bitmap.
 */
#include "flixel/util/FlxGradient.h"

#include "flixel/FlxSprite.h"
#include "gfx/BitmapData.h"

#include <algorithm>
#include <cmath>

namespace {
// Needs at least one colour; a single one returns early because size() - 2 would wrap around
// below. Without interpolation the nearest colour wins, so the end colours get half-width bands:
// with three colours the switches fall at t = 0.25 and 0.75.
FlxColor colorAt(const std::vector<FlxColor>& colors, double t, bool interpolate) {
    if (colors.size() == 1) return colors[0];
    t = std::clamp(t, 0.0, 1.0);
    const double span = static_cast<double>(colors.size() - 1);
    double pos = t * span;
    // The cap keeps i + 1 in range at the far end: three colours and t = 1 give pos 2, i 1 and a
    // fraction of 1, which is the last colour.
    size_t i = std::min(static_cast<size_t>(pos), colors.size() - 2);
    if (!interpolate) return colors[std::min(static_cast<size_t>(std::lround(pos)), colors.size() - 1)];
    return FlxColor::interpolate(colors[i], colors[i + 1], pos - static_cast<double>(i));
}
}  // namespace

std::shared_ptr<BitmapData> FlxGradient::createGradientBitmapData(int width, int height,
                                                                  const std::vector<FlxColor>& colors, int chunkSize,
                                                                  int rotation, bool interpolate) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    chunkSize = std::max(chunkSize, 1);
    auto bitmap = std::make_shared<BitmapData>(width, height, true, 0);
    // No colours leaves the bitmap at its fill of 0.
    if (colors.empty()) return bitmap;

    const double rad = rotation * M_PI / 180.0;
    const double dx = std::cos(rad), dy = std::sin(rad);
    // Project each pixel centre on the direction; the extremes of the box map to 0 and 1.
    const double corners[4] = {0.0, width * dx, height * dy, width * dx + height * dy};
    // The start is not always corner (0, 0): at rotation 180 and width 100, lo is about -100, so
    // the right edge maps to 0 and the left edge to 1.
    const double lo = *std::min_element(corners, corners + 4);
    const double hi = *std::max_element(corners, corners + 4);
    const double range = hi - lo > 0 ? hi - lo : 1.0;

    uint32_t* px = bitmap->data();
    const bool vertical = std::abs(dx) < 1e-9;
    const bool horizontal = std::abs(dy) < 1e-9;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixels of a chunk share its centre: with chunkSize 8, x 0 to 7 use 4. A cut-off last
            // chunk can have its centre outside the bitmap (width 10, x 8 gives 12), which colorAt
            // clamps.
            double cx = (x / chunkSize) * chunkSize + 0.5 * chunkSize;
            double cy = (y / chunkSize) * chunkSize + 0.5 * chunkSize;
            // cos(90°) comes out as a tiny non-zero number, so the unused coordinate is zeroed to
            // keep rows or columns perfectly even.
            if (vertical) cx = 0;
            if (horizontal) cy = 0;
            double t = (cx * dx + cy * dy - lo) / range;
            px[static_cast<size_t>(y) * width + x] = colorAt(colors, t, interpolate);
        }
    }
    bitmap->markDirty();
    return bitmap;
}

std::shared_ptr<FlxSprite> FlxGradient::createGradientFlxSprite(int width, int height,
                                                                const std::vector<FlxColor>& colors, int chunkSize,
                                                                int rotation, bool interpolate) {
    auto sprite = std::make_shared<FlxSprite>();
    sprite->loadGraphic(createGradientBitmapData(width, height, colors, chunkSize, rotation, interpolate), false, 0, 0,
                        true);
    return sprite;
}
