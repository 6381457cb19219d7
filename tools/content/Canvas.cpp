/*
 * Draws through cairo for the art generators: it opens fonts, builds and paints paths, makes
 * gradients, measures text, blurs image surfaces and packs them as PNG bytes. State passes through
 * the cairo context: one helper such as roundedRect or textPath leaves a current path, wobblePath
 * may bend it, glow paints under it and keeps it, and fillAndOutline uses it up. Returned surfaces
 * and patterns belong to the caller, who must destroy them. encodePng and blur work on the pixels
 * directly, so they flush the surface first.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <zlib.h>

#include "Rng.h"

namespace {
// The static is set on the first call and shared by every FontFile. If the start fails, the
// exception leaves it unset and the next call tries again.
FT_Library ftLibrary() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l)) throw std::runtime_error("FreeType did not start");
        return l;
    }();
    return lib;
}
}  // namespace

FontFile::FontFile(const std::filesystem::path& file) {
    if (FT_New_Face(ftLibrary(), file.c_str(), 0, &ftFace_))
        throw std::runtime_error("cannot open font " + file.string());
    // Cairo does not take ownership of ftFace_, so the destructor frees it separately, after
    // letting go of the cairo face built on it.
    face_ = cairo_ft_font_face_create_for_ft_face(ftFace_, 0);
}

FontFile::~FontFile() {
    cairo_font_face_destroy(face_);
    FT_Done_Face(ftFace_);
}

namespace canvas {

// Sizes below 1 are raised to 1, so a zero or negative size still gives a usable surface.
cairo_surface_t* surface(int w, int h) {
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h));
}

void setColor(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }
// Here alpha replaces c.a; the two are not multiplied.
void setColor(cairo_t* cr, const Rgba& c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Caps the radius at half the shorter side so that corners cannot overlap: w 40, h 10 and r 8
    // give r 5, a bar with half-round ends.
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path cairo would draw a line from the old current point to the first arc.
    // The straight sides need no calls, because each arc is joined to the end of the one before.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void fillAndOutline(cairo_t* cr, cairo_pattern_t* fill, const Rgba& outline, double width) {
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (width > 0) {
        setColor(cr, outline);
        cairo_set_line_width(cr, width);
        // The stroke is centred on the path and the fill goes over it, so an opaque fill hides the
        // inner half: a width of 6 shows 3 outside the shape. Preserving the path leaves it for
        // that fill.
        cairo_stroke_preserve(cr);
    }
    if (fill) cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_path_destroy(path);
}

// Above y0 and below y1 the end colours simply continue, cairo's default for gradients.
cairo_pattern_t* vertical(double y0, double y1, const Rgba& top, const Rgba& bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    return p;
}

cairo_pattern_t* radial(double cx, double cy, double r, const Rgba& inner, const Rgba& outer) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    return p;
}

void wobblePath(cairo_t* cr, double amount, uint64_t seed) {
    // Flattening turns curves into short line segments, so only moves, lines and closes remain
    // below. A straight edge is not subdivided: just its ends shift, and it stays straight.
    cairo_path_t* path = cairo_copy_path_flat(cr);
    Rng rng(seed);
    double phx = rng.range(0, 6.28), phy = rng.range(0, 6.28);
    double fx = rng.range(0.05, 0.09), fy = rng.range(0.05, 0.09);
    cairo_new_path(cr);
    // header.length counts the header and its points, so this steps from one path element to the
    // next.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        cairo_path_data_t* d = &path->data[i];
        auto shift = [&](double x, double y, double& ox, double& oy) {
            // The shift depends only on the point's position, so points that coincide stay
            // together. Neither axis moves by more than amount.
            ox = x + amount * std::sin(y * fx + phx) * std::cos(x * 0.031 + phy);
            oy = y + amount * std::sin(x * fy + phy) * std::cos(y * 0.027 + phx);
        };
        double x, y;
        switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                shift(d[1].point.x, d[1].point.y, x, y);
                cairo_move_to(cr, x, y);
                break;
            case CAIRO_PATH_LINE_TO:
                shift(d[1].point.x, d[1].point.y, x, y);
                cairo_line_to(cr, x, y);
                break;
            case CAIRO_PATH_CLOSE_PATH:
                cairo_close_path(cr);
                break;
            default:
                break;
        }
    }
    cairo_path_destroy(path);
}

void glow(cairo_t* cr, const Rgba& colour, double radius, double strength) {
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const int steps = 8;
    // Goes from the widest, faintest stroke to the narrowest, strongest, so the layers add up
    // towards the path. With strength 1, i = 8 gives width 2 * radius at alpha 0.02, and i = 1
    // gives radius / 4 at about 0.40.
    for (int i = steps; i >= 1; --i) {
        double t = static_cast<double>(i) / steps;
        setColor(cr, colour, strength * (1 - t) * (1 - t) * 0.5 + 0.02);
        cairo_set_line_width(cr, radius * 2 * t);
        cairo_stroke_preserve(cr);
    }
    cairo_restore(cr);
}

void textPath(cairo_t* cr, const FontFile& font, double size, const std::string& text, double x, double y) {
    cairo_set_font_face(cr, font.face());
    cairo_set_font_size(cr, size);
    // x, y is the start of the baseline, not the top left corner of the text.
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
}

TextBox measure(const FontFile& font, double size, const std::string& text) {
    // Text extents need a context, so a throwaway one is made; nothing is drawn on it.
    cairo_surface_t* s = surface(1, 1);
    cairo_t* cr = cairo_create(s);
    cairo_set_font_face(cr, font.face());
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return {e.x_advance, e.x_bearing, e.y_bearing, e.width, e.height};
}

std::vector<uint8_t> encodePng(cairo_surface_t* s) {
    // Our own writer instead of cairo's: a fast deflate level keeps the generator quick on the
    // large character sheets, and flat-coloured art still packs well with the "sub" filter.
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    // Each row takes one filter byte and four bytes per pixel.
    std::vector<uint8_t> raw(static_cast<size_t>(h) * (static_cast<size_t>(w) * 4 + 1));
    uint8_t* o = raw.data();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        *o++ = 1;  // sub filter
        uint8_t prev[4] = {0, 0, 0, 0};
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            unsigned a = p >> 24;
            uint8_t px[4] = {0, 0, 0, static_cast<uint8_t>(a)};
            if (a) {
                // Cairo stores premultiplied colour.
                px[0] = static_cast<uint8_t>(std::min(255u, (((p >> 16) & 255) * 255 + a / 2) / a));
                px[1] = static_cast<uint8_t>(std::min(255u, (((p >> 8) & 255) * 255 + a / 2) / a));
                px[2] = static_cast<uint8_t>(std::min(255u, ((p & 255) * 255 + a / 2) / a));
            }
            // Stores the difference from the pixel to the left, wrapping modulo 256 as PNG
            // decoders expect: 10 after 250 is stored as 16. prev restarts at zero on each row.
            for (int c = 0; c < 4; ++c) {
                *o++ = static_cast<uint8_t>(px[c] - prev[c]);
                prev[c] = px[c];
            }
        }
    }
    // compressBound gives the worst-case size; compress2 then overwrites packedSize with the real
    // one.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 2) != Z_OK)
        throw std::runtime_error("PNG compression failed");
    packed.resize(packedSize);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto be32 = [&](uint32_t v) {
        for (int k = 3; k >= 0; --k) out.push_back(static_cast<uint8_t>(v >> (k * 8)));
    };
    auto chunk = [&](const char* type, const uint8_t* body, size_t len) {
        be32(static_cast<uint32_t>(len));
        // Taken after the length field, because the CRC covers the type and body only.
        size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), body, body + len);
        be32(static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(len + 4))));
    };
    uint8_t ihdr[13] = {static_cast<uint8_t>(w >> 24),
                        static_cast<uint8_t>(w >> 16),
                        static_cast<uint8_t>(w >> 8),
                        static_cast<uint8_t>(w),
                        static_cast<uint8_t>(h >> 24),
                        static_cast<uint8_t>(h >> 16),
                        static_cast<uint8_t>(h >> 8),
                        static_cast<uint8_t>(h),
                        8,
                        6,
                        0,
                        0,
                        0};
    chunk("IHDR", ihdr, sizeof ihdr);
    chunk("IDAT", packed.data(), packed.size());
    chunk("IEND", nullptr, 0);
    return out;
}

void blur(cairo_surface_t* s, int radius) {
    if (radius < 1) return;
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s) / 4;
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    // Results wait here until the line is done, since the sliding window still reads the unblurred
    // pixels.
    std::vector<uint32_t> tmp(static_cast<size_t>(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        int lines = horizontal ? h : w, len = horizontal ? w : h;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> uint32_t& { return horizontal ? px[l * stride + i] : px[i * stride + l]; };
            int sum[4] = {0, 0, 0, 0};
            // Fills the window for pixel 0, repeating the edge pixel where it reaches past the
            // line.
            for (int i = -radius; i <= radius; ++i) {
                uint32_t v = at(std::clamp(i, 0, len - 1));
                for (int c = 0; c < 4; ++c) sum[c] += (v >> (c * 8)) & 255;
            }
            int n = 2 * radius + 1;
            for (int i = 0; i < len; ++i) {
                uint32_t o = 0;
                for (int c = 0; c < 4; ++c) o |= static_cast<uint32_t>(sum[c] / n) << (c * 8);
                tmp[static_cast<size_t>(i)] = o;
                // Slides the window by one: with radius 2 at i = 3 it holds pixels 1 to 5, so 6
                // enters and 1 leaves.
                uint32_t add = at(std::min(i + radius + 1, len - 1)), sub = at(std::max(i - radius, 0));
                for (int c = 0; c < 4; ++c)
                    sum[c] += static_cast<int>((add >> (c * 8)) & 255) - static_cast<int>((sub >> (c * 8)) & 255);
            }
            for (int i = 0; i < len; ++i) at(i) = tmp[static_cast<size_t>(i)];
        }
    };
    // Repeating the box blur in both directions softens its square look.
    for (int k = 0; k < 2; ++k) {
        pass(true);
        pass(false);
    }
    cairo_surface_mark_dirty(s);
}

}  // namespace canvas
