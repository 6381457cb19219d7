/*
 * Renders a laid-out text on the CPU over float layers that run row by row with values from 0 to
 * 1. Glyph coverage is first gathered in one mask, shifted copies of that mask are then stamped
 * into a border layer, and last both are mixed with the style's colours into straight ARGB pixels.
 * Overlaps in a layer combine as a + b - a * b, which stays within 0..1 and, rounding aside, gives
 * the same result in any order. The mask has to be complete before the border is stamped, because
 * the border is made from nothing else.
 */
#include "gfx/text/TextRasterizer.h"

#include <algorithm>
#include <cmath>

void TextRasterizer::rasterize(const TextLayout& layout, TextImage& out) {
    out.width = layout.imageWidth();
    out.height = layout.imageHeight();
    // Old pixels may survive the resize; that does no harm, as the overload called next writes
    // every pixel, the empty ones included.
    out.argb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    rasterize(layout, out.argb.data());
}

void TextRasterizer::rasterize(const TextLayout& layout, uint32_t* argb) {
    const int width = layout.imageWidth();
    const int height = layout.imageHeight();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Glyphs add to what the mask holds, so it must start at zero or the previous text would show
    // through.
    mask_.assign(count, 0.0f);

    drawGlyphs(layout, width, height);

    const TextStyle& style = layout.style();
    // With no border, border_ may be empty or hold an earlier text, so it is only read below when
    // this is true.
    const bool hasBorder = style.borderStyle != FlxTextBorderStyle::NONE && style.borderSize > 0.0f;
    if (hasBorder) {
        border_.assign(count, 0.0f);
        stampBorder(style, mask_.data(), border_.data(), width, height);
    }

    const float tr = static_cast<float>((style.color >> 16) & 0xFF);
    const float tg = static_cast<float>((style.color >> 8) & 0xFF);
    const float tb = static_cast<float>(style.color & 0xFF);
    const float br = static_cast<float>((style.borderColor >> 16) & 0xFF);
    const float bg = static_cast<float>((style.borderColor >> 8) & 0xFF);
    const float bb = static_cast<float>(style.borderColor & 0xFF);
    const float borderAlpha = static_cast<float>((style.borderColor >> 24) & 0xFF) / 255.0f;

    for (size_t i = 0; i < count; ++i) {
        const float t = mask_[i];
        // The border lies under the text and shows only where the text leaves room. With t = 0.5,
        // a border value of 1 and an opaque border colour, b is 0.5 and a is 1: a solid edge pixel
        // mixed half and half.
        const float b = hasBorder ? border_[i] * borderAlpha * (1.0f - t) : 0.0f;
        const float a = t + b;
        // Nothing covers this pixel; leaving here also keeps the division by a away from zero.
        if (a <= 0.0f) {
            argb[i] = 0;
            continue;
        }
        // Dividing by a undoes the weighting, as straight ARGB needs. For t = 0.5, no border and a
        // text channel of 200, 100 / 0.5 gives 200 again: a soft edge keeps its full colour and
        // only its alpha drops.
        const auto channel = [a](float text, float t, float border, float b) {
            return static_cast<uint32_t>(std::lround((text * t + border * b) / a));
        };
        argb[i] = (static_cast<uint32_t>(std::lround(std::min(a, 1.0f) * 255.0f)) << 24) |
                  (channel(tr, t, br, b) << 16) | (channel(tg, t, bg, b) << 8) | channel(tb, t, bb, b);
    }
}

void TextRasterizer::drawGlyphs(const TextLayout& layout, int width, int height) {
    const auto& face = layout.face();
    // Without a face the mask stays zero and the image comes out fully transparent.
    if (!face) return;
    const TextStyle& style = layout.style();
    const float ox = static_cast<float>(layout.padLeft()) + TextLayout::GUTTER;
    const float oy = static_cast<float>(layout.padTop()) + TextLayout::GUTTER;
    const auto lines = layout.lines();
    for (const LaidGlyph& lg : layout.glyphs()) {
        if (lg.codepoint == U' ' || lg.codepoint == U'\t') continue;
        const Glyph& g = face->glyph(lg.codepoint, style.size, style.bold, style.italic);
        if (g.width == 0 || g.height == 0) continue;
        // Rounding the pen to whole pixels lets the glyph's bitmap be added as it is, without
        // resampling.
        const long penX = std::lround(ox + lg.x);
        const long penY = std::lround(oy + lines[static_cast<size_t>(lg.line)].baseline);
        const long left = penX + g.left;
        // g.top counts upward from the baseline while rows count downward: a pen at row 20 and a
        // top of 12 start the bitmap at row 8.
        const long top = penY - g.top;
        // Clipped to the image. For a glyph wholly outside, the end is not above the start and the
        // loops below do not run.
        const long x0 = std::max(0L, left), x1 = std::min(static_cast<long>(width), left + g.width);
        const long y0 = std::max(0L, top), y1 = std::min(static_cast<long>(height), top + g.height);
        for (long y = y0; y < y1; ++y) {
            // Skips the rows and columns cut off by the clip: with left at -2, x0 is 0 and reading
            // starts at the third column.
            const uint8_t* src = g.coverage.data() + (y - top) * g.width + (x0 - left);
            float* dst = mask_.data() + y * width + x0;
            for (long x = x0; x < x1; ++x, ++src, ++dst) {
                // Overlapping glyphs join without passing full coverage: 0.5 over 0.5 gives 0.75.
                const float s = static_cast<float>(*src) * (1.0f / 255.0f);
                *dst = *dst + s - *dst * s;
            }
        }
    }
}

// Source-over of the glyph coverage, moved by (dx, dy), into the border layer. Fractional moves
// are sampled bilinearly, as drawing the text at a fractional position would.
namespace {

void stamp(const float* mask, float* border, int width, int height, float dx, float dy) {
    // Floor, not truncation, keeps the fraction in 0..1 for moves to the left or up too: -1.5
    // becomes -2 and 0.5.
    const float fx = std::floor(dx), fy = std::floor(dy);
    const float ax = dx - fx, ay = dy - fy;
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    auto at = [&](int x, int y) -> float {
        // Beyond the mask there is no coverage; without this test a shifted read would wrap into
        // the neighbouring row.
        if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
        return mask[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    };
    // A move by whole pixels needs one sample per pixel instead of four.
    const bool whole = ax == 0.0f && ay == 0.0f;
    for (int y = 0; y < height; ++y) {
        float* dst = border + static_cast<size_t>(y) * static_cast<size_t>(width);
        const int sy = y - iy;
        for (int x = 0; x < width; ++x) {
            const int sx = x - ix;
            float s;
            if (whole) {
                s = at(sx, sy);
            } else {
                // The source point is (x - dx, y - dy): between (sx - 1, sy - 1) and (sx, sy).
                const float top = at(sx - 1, sy - 1) * ax + at(sx, sy - 1) * (1.0f - ax);
                const float bottom = at(sx - 1, sy) * ax + at(sx, sy) * (1.0f - ax);
                s = top * ay + bottom * (1.0f - ay);
            }
            if (s > 0.0f) dst[x] = dst[x] + s - dst[x] * s;
        }
    }
}

}  // namespace

void TextRasterizer::stampBorder(const TextStyle& style, const float* mask, float* border, int width, int height) {
    // Size 3 at quality 1 gives three rings at 1, 2 and 3 pixels; size 1.5 truncates to one ring
    // at 1.5. The last ring lies at the full border size, and the inner ones fill the gap to the
    // glyph.
    int passes = static_cast<int>(style.borderSize * style.borderQuality);
    // At least one pass, so that a thin border is still drawn and the division below has no zero
    // divisor.
    passes = std::clamp(passes, 1, TextLayout::MAX_BORDER_PASSES);
    const float delta = style.borderSize / static_cast<float>(passes);
    for (int pass = 1; pass <= passes; ++pass) {
        const float d = delta * static_cast<float>(pass);
        switch (style.borderStyle) {
            case FlxTextBorderStyle::SHADOW:
                stamp(mask, border, width, height, d, d);
                break;
            case FlxTextBorderStyle::OUTLINE:
                stamp(mask, border, width, height, -d, -d);
                stamp(mask, border, width, height, 0.0f, -d);
                stamp(mask, border, width, height, d, -d);
                stamp(mask, border, width, height, d, 0.0f);
                stamp(mask, border, width, height, d, d);
                stamp(mask, border, width, height, 0.0f, d);
                stamp(mask, border, width, height, -d, d);
                stamp(mask, border, width, height, -d, 0.0f);
                break;
            case FlxTextBorderStyle::OUTLINE_FAST:
                stamp(mask, border, width, height, -d, -d);
                stamp(mask, border, width, height, d, -d);
                stamp(mask, border, width, height, d, d);
                stamp(mask, border, width, height, -d, d);
                break;
            case FlxTextBorderStyle::NONE:
                break;
        }
    }
}
