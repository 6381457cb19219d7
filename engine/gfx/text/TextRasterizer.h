#pragma once

#include "gfx/text/TextImage.h"
#include "gfx/text/TextLayout.h"

#include <cstdint>
#include <vector>

// Turns a laid-out text into pixels: the glyphs in the text colour over their border. The
// border is built the way the framework's text always built it, by stamping copies of the
// glyph coverage at offsets (several rings for a thick border), so thin borders at fractional
// sizes look the same as there. Scratch buffers are kept, so redrawing a text of the same size
// allocates nothing.
class TextRasterizer {
public:
    // Fills an imageWidth() x imageHeight() buffer of straight ARGB pixels.
    void rasterize(const TextLayout& layout, uint32_t* argb);
    void rasterize(const TextLayout& layout, TextImage& out);

    // Adds the border of style around a coverage mask (0..1, width x height) into border, which
    // the caller has cleared. Borders of glyphs apart add up to the border of the glyphs together,
    // so a glyph's border can be made once and kept with the glyph.
    static void stampBorder(const TextStyle& style, const float* mask, float* border, int width, int height);

private:
    void drawGlyphs(const TextLayout& layout, int width, int height);

    std::vector<float> mask_;
    std::vector<float> border_;
};
