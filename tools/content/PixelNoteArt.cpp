// The pixel-stage note sheets: plain grids of small unsmoothed frames. The note sheet is 4
// columns (left, down, up, right) by 5 rows: receptor, note head / first pressed frame, second
// pressed frame, and two confirm frames. The ENDS sheet is 4 by 2: trail pieces, then trail ends.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "AssetTree.h"
#include "Canvas.h"
#include "Generators.h"
#include "Palette.h"
#include "SheetWriter.h"

namespace {

constexpr int CELL = 17;
constexpr int END_W = 7, END_H = 6;
// Indexed by sheet column, in the same order as the col cases in rotated.
const std::array<std::string, 4> PALETTE_KEYS = {"col_left", "col_down", "col_up", "col_right"};

// Packs a colour as 0xAARRGGBB. Channels are clamped before rounding, so mixed or scaled colours
// cannot spill into a neighbouring byte. Pure red at alpha 0.6 becomes 153 in both the alpha and
// the red byte.
uint32_t argb(const Rgba& c, double a = 1.0) {
    auto ch = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    double alpha = c.a * a;
    // Cairo stores premultiplied colour.
    return (ch(alpha) << 24) | (ch(c.r * alpha) << 16) | (ch(c.g * alpha) << 8) | ch(c.b * alpha);
}

// The arrow's silhouette on the pixel grid, pointing up, 1 = inside.
std::vector<int> arrowMask(int size, double inset) {
    std::vector<int> m(static_cast<size_t>(size * size), 0);
    double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Maps the cell to about -1..1 around its centre; a larger inset shrinks the arrow.
            // With size 17 and inset 0.5 the divisor is 8, so x = 0 gives u = -1 and x = 16 gives
            // u = 1.
            double u = (x - c) / (size / 2.0 - inset), v = (y - c) / (size / 2.0 - inset);
            // The head widens from a single pixel at the tip, row 0, to 15 pixels at row 8 for
            // size 17 and inset 0.5.
            bool head = v <= 0.05 && v >= -1.0 && std::abs(u) <= (v + 1.0) * 0.98;
            // The last condition cuts a notch in the tail: for the same size and inset, the stem
            // is 9 pixels wide and loses its middle 5 in rows 13 to 15.
            bool stem = v > 0.05 && v <= 0.92 && std::abs(u) <= 0.5 && !(v > 0.62 && std::abs(u) < 0.26);
            m[static_cast<size_t>(y * size + x)] = head || stem;
        }
    return m;
}

// Turns the upward mask by looking up, for each target pixel, the source pixel that lands there,
// so no target is left unfilled. For col 0 and size 17, target (0, 8) reads source (8, 0), which
// puts the tip at the left.
std::vector<int> rotated(const std::vector<int>& m, int size, int col) {
    std::vector<int> out(m.size());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int sx = x, sy = y;
            switch (col) {
                case 0:
                    sx = size - 1 - y;
                    sy = x;
                    break;  // left
                case 1:
                    sx = x;
                    sy = size - 1 - y;
                    break;  // down
                case 3:
                    sx = y;
                    sy = size - 1 - x;
                    break;  // right
                default:
                    break;  // up
            }
            out[static_cast<size_t>(y * size + x)] = m[static_cast<size_t>(sy * size + sx)];
        }
    return out;
}

// Pixel buffer in row order that starts fully transparent, so whatever a painter skips stays
// see-through.
struct Grid {
    int w, h;
    std::vector<uint32_t> px;
    Grid(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_ * h_), 0) {}
    // Writes outside the grid are dropped.
    void set(int x, int y, uint32_t v) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y * w + x)] = v;
    }
    // Returns a new surface that the caller must destroy. Flush comes before the direct pixel
    // access and mark_dirty after it, as cairo requires, or cairo could go on using stale
    // contents.
    cairo_surface_t* surface() const {
        cairo_surface_t* s = canvas::surface(w, h);
        cairo_surface_flush(s);
        auto* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        // Copied row by row because the surface's stride may be wider than w * 4 bytes.
        for (int y = 0; y < h; ++y)
            std::memcpy(data + y * stride, &px[static_cast<size_t>(y * w)], static_cast<size_t>(w) * 4);
        cairo_surface_mark_dirty(s);
        return s;
    }
};

// Paints an arrow into a cell: dark outline, two-tone body lit from the top, one glint pixel.
void paintArrow(Grid& g, int ox, int oy, int col, const Rgba& body, double inset, bool hurt, bool glowRing) {
    // The mask is rotated before shading, so the light comes from the top of the cell whichever
    // way the arrow points.
    auto mask = rotated(arrowMask(CELL, inset), CELL, col);
    auto in = [&](int x, int y) {
        // Positions outside the cell count as empty, so arrow pixels on the cell border get an
        // outline and neighbouring cells have no influence.
        return x >= 0 && y >= 0 && x < CELL && y < CELL && mask[static_cast<size_t>(y * CELL + x)];
    };
    const Rgba ink = Palette::get("ink");
    for (int y = 0; y < CELL; ++y)
        for (int x = 0; x < CELL; ++x) {
            if (!in(x, y)) {
                // The ring takes empty pixels that share a side with the arrow; diagonal contact
                // is not enough.
                if (glowRing && (in(x - 1, y) || in(x + 1, y) || in(x, y - 1) || in(x, y + 1)))
                    g.set(ox + x, oy + y, argb(body.mix(Palette::get("moon"), 0.5), 0.6));
                continue;
            }
            bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            // CELL / 2 is 8, so rows 0 to 7 get the light tone and the rest the dark one.
            Rgba c = edge ? ink : (y < CELL / 2 ? body.mix(Palette::get("moon"), 0.25) : body.scaled(0.75));
            // Picks inner pixels just under the outline; on an upward arrow they run down both
            // slopes of the head.
            if (!edge && (!in(x - 1, y - 1) || !in(x, y - 2)) && y < CELL / 2) c = Palette::get("moon");
            // Comes last so the diagonal stripes also cover the highlight, but never the outline.
            if (hurt && !edge && (x + y) % 4 == 0) c = Palette::get("hurt_glow");
            g.set(ox + x, oy + y, argb(c));
        }
}

// Body pieces have ink on the sides only, so they can be stacked without a line between them. An
// end piece tapers: row 4 has ink at x = 1 and 5 around the body, and row 5 has ink at x = 2 to 4
// only.
void paintTrail(Grid& g, int ox, int oy, const Rgba& body, bool end) {
    const Rgba ink = Palette::get("ink");
    for (int y = 0; y < END_H; ++y)
        for (int x = 0; x < END_W; ++x) {
            bool side = x == 0 || x == END_W - 1;
            bool cap = end && y == END_H - 1;
            bool corner = end && y >= END_H - 2 && (x == 0 || x == END_W - 1);
            if (corner) continue;
            if (end && y == END_H - 2 && (x == 1 || x == END_W - 2)) {
                g.set(ox + x, oy + y, argb(ink));
                continue;
            }
            Rgba c = side || cap ? ink : (x == 2 ? body.mix(Palette::get("moon"), 0.4) : body);
            if (cap && (x == 1 || x == END_W - 2)) continue;
            g.set(ox + x, oy + y, argb(c));
        }
}

// Draws both sheets of one note kind, stores them as PNG files and, if preview is not null, adds
// enlarged copies to it. Hurt notes use one colour in all four columns.
void writeSheets(GenContext& ctx, bool hurt, const std::string& key, SheetWriter* preview) {
    Grid notes(CELL * 4, CELL * 5), ends(END_W * 4, END_H * 2);
    for (int col = 0; col < 4; ++col) {
        Rgba colour = hurt ? Palette::get("hurt") : Palette::get(PALETTE_KEYS[static_cast<size_t>(col)]);
        int x = col * CELL;
        // The receptor is grey for normal notes, and is drawn without stripes even for hurt ones.
        paintArrow(notes, x, 0, col, hurt ? colour : Palette::get("slate_lt"), 0.5, false, false);
        paintArrow(notes, x, CELL, col, colour, 0.5, hurt, false);
        // The larger inset makes the pressed arrow smaller as well as duller.
        paintArrow(notes, x, CELL * 2, col, colour.mix(Palette::get("slate"), 0.5), 1.5, false, false);
        paintArrow(notes, x, CELL * 3, col, colour.mix(Palette::get("moon"), 0.35), 1.0, hurt, true);
        paintArrow(notes, x, CELL * 4, col, colour, 0.5, hurt, true);
        Rgba trail = hurt ? colour.mix(Palette::get("hurt_glow"), 0.3) : colour;
        paintTrail(ends, col * END_W, 0, trail, false);
        paintTrail(ends, col * END_W, END_H, trail, true);
    }
    cairo_surface_t* a = notes.surface();
    cairo_surface_t* b = ends.surface();
    auto pa = canvas::encodePng(a), pb = canvas::encodePng(b);
    ctx.tree.writeBytes("shared", "images/pixelUI/" + key + ".png", pa.data(), pa.size());
    ctx.tree.writeBytes("shared", "images/pixelUI/" + key + "ENDS.png", pb.data(), pb.size());
    if (preview) {
        // Shown six times larger without smoothing, as the pixel stages draw them.
        for (cairo_surface_t* s : {a, b}) {
            int w = cairo_image_surface_get_width(s) * 6, h = cairo_image_surface_get_height(s) * 6;
            cairo_surface_t* big = canvas::surface(w, h);
            cairo_t* cr = cairo_create(big);
            cairo_scale(cr, 6, 6);
            cairo_set_source_surface(cr, s, 0, 0);
            // The filter belongs to the source pattern, so it has to be set after the source
            // surface.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_destroy(cr);
            preview->add(big, "pixelUI/" + key + (s == b ? "ENDS" : ""));
            cairo_surface_destroy(big);
        }
    }
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
}

}  // namespace

void generatePixelNotes(GenContext& ctx) {
    // Reads a colour even when no preview is wanted, so the palette must already be loaded.
    SheetWriter preview(1000, Palette::get("night"));
    SheetWriter* p = ctx.sheets.empty() ? nullptr : &preview;
    writeSheets(ctx, false, "NOTE_assets", p);
    writeSheets(ctx, true, "HURTNOTE_assets", p);
    if (p) preview.save(ctx.sheets / "pixel-notes.png");
}
