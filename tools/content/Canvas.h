#pragma once

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Palette.h"

// A font file opened once for drawing with cairo (outlines, not a system font lookup, so the
// result does not depend on what fontconfig happens to find).
class FontFile {
public:
    explicit FontFile(const std::filesystem::path& file);
    ~FontFile();
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    cairo_font_face_t* face() const { return face_; }

private:
    FT_Face ftFace_ = nullptr;
    cairo_font_face_t* face_ = nullptr;
};

// Small drawing helpers shared by all the art.
namespace canvas {

cairo_surface_t* surface(int w, int h);
void setColor(cairo_t* cr, const Rgba& c);
void setColor(cairo_t* cr, const Rgba& c, double alpha);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Fills the current path with `fill` (a colour or pattern already set by the caller is kept when
// fill is null), then strokes it with a dark outline of `width`; the path is consumed.
void fillAndOutline(cairo_t* cr, cairo_pattern_t* fill, const Rgba& outline, double width);
cairo_pattern_t* vertical(double y0, double y1, const Rgba& top, const Rgba& bottom);
cairo_pattern_t* radial(double cx, double cy, double r, const Rgba& inner, const Rgba& outer);
// Displaces every point of the current (flattened) path by a smooth pseudo-random amount, the
// hand-drawn wobble of animated lettering.
void wobblePath(cairo_t* cr, double amount, uint64_t seed);
// A soft glow: the current path painted several times with growing, fading strokes.
void glow(cairo_t* cr, const Rgba& colour, double radius, double strength);
void textPath(cairo_t* cr, const FontFile& font, double size, const std::string& text, double x, double y);
// Width and ink box of a text at a size: x advance, ink left, ink top (from baseline), ink width, ink height.
struct TextBox {
    double advance, left, top, width, height;
};
TextBox measure(const FontFile& font, double size, const std::string& text);

std::vector<uint8_t> encodePng(cairo_surface_t* s);
// Alpha-only blur of a surface in place (box blur, a few passes), for glows and shadows.
void blur(cairo_surface_t* s, int radius);

}  // namespace canvas
