/*
 * Stretches a picture to a box of a given size while its borders keep their source size. The
 * constructor and resize() settle a whole-pixel size and call redraw(), which has paint() build a
 * new bitmap and loads it as the sprite's graphic. paint() uses mapAxis() to find a source column
 * or row for each destination one, then copies pixel by pixel. Without a grid the whole area is
 * stretched evenly.
 */
#include "ui/FlxUI9SliceSprite.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxGraphic.h"
#include "ui/FlxUIAssets.h"

namespace {

// Source column (or row) for destination position d of `size`, with fixed ends of `head` and
// `tail` source pixels around a middle of `middle` source pixels.
int mapAxis(int d, int size, int head, int middle, int tail) {
    if (size <= head + tail) {
        // Too small for both ends: the ends share what there is.
        const double k = double(head + middle + tail) / std::max(1, size);
        // With ends of 6 and a middle of 4 squeezed into 8 pixels, k is 2 and position 7 reads
        // source 14. The min keeps the result inside the picture.
        return std::min(head + middle + tail - 1, int(d * k));
    }
    if (d < head) return d;
    // The tail is counted from the far end: with those ends and a size of 40, position 34 reads
    // source 10 and 39 reads 15.
    if (d >= size - tail) return head + middle + (d - (size - tail));
    // With no middle to stretch, the last pixel of the head is repeated.
    if (middle <= 0) return std::max(0, head - 1);
    // Of 40 pixels, 28 share the middle of 4, so position 20 reads 6 + 14 * 4 / 28 = 8.
    return head + std::min(middle - 1, int(double(d - head) * middle / double(size - head - tail)));
}

}  // namespace

FlxUI9SliceSprite::FlxUI9SliceSprite(double x, double y, const std::string& image, const FlxRect& rect,
                                     std::optional<FlxSlice9> slice9, int tile)
    : FlxSprite(x, y), image(image), slice9(slice9) {
    (void)tile;  // the middle is always stretched, never tiled
    // Rounded down and at least 1, so 33.7 becomes 33 and 0 becomes 1; redraw() then converts to
    // int without loss.
    width = std::max(1.0, std::floor(rect.width));
    height = std::max(1.0, std::floor(rect.height));
    redraw();
}

void FlxUI9SliceSprite::resize(double w, double h) {
    width = std::max(1.0, std::floor(w));
    height = std::max(1.0, std::floor(h));
    redraw();
}

void FlxUI9SliceSprite::redraw() {
    auto source = FlxUIAssets::graphic(image);
    const int w = int(width), h = int(height);
    auto bitmap = paint(*source->bitmap(), FlxRect(0, 0, source->width(), source->height()), w, h, slice9);
    // Unique and uncached: each box owns its pixels, and a resized box drops the old ones.
    loadGraphic(FlxGraphic::fromBitmapData(bitmap, true, "", false));
    // Set again after loading, so that the size is the painted one whatever loadGraphic() left
    // there.
    width = w;
    height = h;
}

std::shared_ptr<BitmapData> FlxUI9SliceSprite::paint(const BitmapData& source, const FlxRect& area, int w, int h,
                                                     const std::optional<FlxSlice9>& grid) {
    w = std::max(1, w);
    h = std::max(1, h);
    auto out = std::make_shared<BitmapData>(w, h, true, 0);
    // The grid counts from the corner of the area, not of the source; ax and ay are added only
    // when a pixel is read.
    const int ax = int(area.x), ay = int(area.y);
    const int aw = std::max(1, int(area.width)), ah = std::max(1, int(area.height));
    int x1 = 0, y1 = 0, x2 = aw, y2 = ah;
    if (grid) {
        // A grid from content is kept inside the picture and in order.
        x1 = std::clamp((*grid)[0], 0, aw);
        y1 = std::clamp((*grid)[1], 0, ah);
        // Bounded below by x1: in a width of 16, a grid with 12 and then 4 gives x2 = 12, an empty
        // middle instead of a negative one.
        x2 = std::clamp((*grid)[2], x1, aw);
        y2 = std::clamp((*grid)[3], y1, ah);
    }
    std::vector<int> columns(static_cast<size_t>(w)), rows(static_cast<size_t>(h));
    // Each axis is worked out once, not per pixel. Without a grid, 16 source pixels over 32 put
    // position 31 at source 15.
    for (int d = 0; d < w; ++d)
        columns[size_t(d)] = grid ? mapAxis(d, w, x1, x2 - x1, aw - x2) : std::min(aw - 1, d * aw / w);
    for (int d = 0; d < h; ++d)
        rows[size_t(d)] = grid ? mapAxis(d, h, y1, y2 - y1, ah - y2) : std::min(ah - 1, d * ah / h);
    uint32_t* dst = out->data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dst[size_t(y) * size_t(w) + size_t(x)] = source.getPixel32(ax + columns[size_t(x)], ay + rows[size_t(y)]);
    // The pixels were written directly through data(), so the bitmap has to be told.
    out->markDirty();
    return out;
}

std::optional<FlxSlice9> FlxUI9SliceSprite::parseSlice9(const std::string& text) {
    FlxSlice9 grid{};
    std::stringstream in(text);
    std::string piece;
    size_t n = 0;
    while (std::getline(in, piece, ',')) {
        if (n >= 4) return std::nullopt;
        try {
            // An empty piece, a word or a number too big for int throws, and the whole text is
            // rejected rather than partly used.
            grid[n++] = std::stoi(piece);
        } catch (...) {
            return std::nullopt;
        }
    }
    if (n != 4) return std::nullopt;
    return grid;
}

namespace {

std::optional<FlxSlice9> slice9Arg(const Dynamic& value) {
    if (value.isString()) return FlxUI9SliceSprite::parseSlice9(value.asString());
    // Too short an array means no grid, hence an even stretch; entries after the fourth are
    // ignored.
    if (!value.isArray() || value.asArray().size() < 4) return std::nullopt;
    FlxSlice9 grid{};
    for (size_t i = 0; i < 4; ++i) grid[i] = value.asArray()[i].toInt();
    return grid;
}

}  // namespace

REFLECT_CLASS(FlxUI9SliceSprite, "flixel.addons.ui.FlxUI9SliceSprite", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        // Without a rectangle the box is 16 x 16.
        const FlxRect* rect = dynamicPtr<FlxRect>(argAt(a, 3));
        return std::make_shared<FlxUI9SliceSprite>(numberOr(a, 0, 0), numberOr(a, 1, 0), textOr(a, 2),
                                                   rect ? *rect : FlxRect(0, 0, 16, 16), slice9Arg(argAt(a, 4)));
    })
    .methodFn("resize", 2, [](FlxUI9SliceSprite& self, std::vector<Dynamic>& a) {
        // An argument left out keeps the present size on that axis.
        self.resize(numberOr(a, 0, self.width), numberOr(a, 1, self.height));
        return Dynamic();
    });
