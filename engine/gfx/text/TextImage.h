#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The pixels of a rendered text without a GL texture behind them: straight (not premultiplied)
// 0xAARRGGBB, row-major, top row first, the layout BitmapData uses.
struct TextImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;

    // Transparent black outside the image.
    uint32_t pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};
