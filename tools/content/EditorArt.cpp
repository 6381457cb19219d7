// The chart editor's own marks: the event marker that stands in the grid's event column and
// the snap indicator that rides on the strum line, one frame per snap from 4ths to 192nds.
#include <cmath>
#include <string>
#include <vector>

#include "AssetTree.h"
#include "AtlasBuilder.h"
#include "Canvas.h"
#include "Generators.h"
#include "Palette.h"

namespace {

// A rounded diamond with a bright core, readable at 30 px (the column icon) and 40 px (a cell).
cairo_surface_t* eventMarker() {
    const int size = 80;
    cairo_surface_t* s = canvas::surface(size, size);
    cairo_t* cr = cairo_create(s);
    const double c = size / 2.0, r = size * 0.44;
    cairo_move_to(cr, c, c - r);
    cairo_line_to(cr, c + r, c);
    cairo_line_to(cr, c, c + r);
    cairo_line_to(cr, c - r, c);
    cairo_close_path(cr);
    cairo_pattern_t* fill = canvas::vertical(c - r, c + r, Palette::get("amber"), Palette::get("amber_dk"));
    canvas::fillAndOutline(cr, fill, Palette::get("ink"), 5);
    cairo_pattern_destroy(fill);
    canvas::setColor(cr, Palette::get("moon"));
    cairo_arc(cr, c, c, r * 0.28, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

// A pointer toward the grid, its colour and its row of pips naming the snap: finer snaps are
// cooler and carry more pips.
cairo_surface_t* snapFrame(int index, int count) {
    const int w = 28, h = 24;
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    static const char* colours[] = {"ember", "amber",    "moon_warm", "col_up", "teal",    "col_down",
                                    "mist",  "col_left", "plum",      "dusk",   "slate_lt"};
    cairo_move_to(cr, 2, 2);
    cairo_line_to(cr, w - 6, 2);
    cairo_line_to(cr, w - 1, h / 2.0);
    cairo_line_to(cr, w - 6, h - 2);
    cairo_line_to(cr, 2, h - 2);
    cairo_close_path(cr);
    canvas::setColor(cr, Palette::get(colours[index % count]));
    cairo_fill_preserve(cr);
    canvas::setColor(cr, Palette::get("ink"));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Pips: one for each step of the snap list, in two rows of up to six.
    canvas::setColor(cr, Palette::get("ink"));
    for (int p = 0; p <= index; ++p) {
        const double px = 5 + (p % 6) * 3.2, py = p < 6 ? 8.5 : 15.5;
        cairo_arc(cr, px, py, 1.2, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

}  // namespace

void generateEditorArt(GenContext& ctx) {
    cairo_surface_t* marker = eventMarker();
    auto png = canvas::encodePng(marker);
    ctx.tree.writeBytes("default", "images/eventArrow.png", png.data(), png.size());
    cairo_surface_destroy(marker);

    const int snaps = 11;
    std::vector<cairo_surface_t*> frames;
    for (int i = 0; i < snaps; ++i) frames.push_back(snapFrame(i, snaps));
    AtlasBuilder quant;
    quant.addSequence("chart_quant", frames);
    quant.write(ctx.tree, "default", "images/chart_quant");
}
