// The credits screen's portraits: a round plate in the person's colour with their initials.
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "AssetTree.h"
#include "Canvas.h"
#include "DrawFonts.h"
#include "Generators.h"
#include "Palette.h"
#include "SheetWriter.h"

namespace {

// Draws in painter's order: shaded plate first, then the initials on top. The caller owns the
// returned surface and must destroy it.
cairo_surface_t* portrait(const std::string& initials, const Rgba& colour) {
    const int size = 150;
    cairo_surface_t* s = canvas::surface(size, size);
    cairo_t* cr = cairo_create(s);
    const Rgba ink = Palette::get("ink");
    cairo_arc(cr, 75, 75, 64, 0, 2 * M_PI);
    cairo_pattern_t* plate = canvas::radial(60, 55, 80, colour.mix(Palette::get("moon"), 0.35), colour.scaled(0.6));
    canvas::fillAndOutline(cr, plate, ink, 8);
    cairo_pattern_destroy(plate);
    const FontFile& font = DrawFonts::get("display");
    const double textSize = 58;
    auto box = canvas::measure(font, textSize, initials);
    // Centres the drawn shape of the text on x 75, so the left bearing is subtracted along with
    // half the width. The baseline sits 0.36 of the text size below the centre, at 75 + 20.88 =
    // 95.88, which is also where the fill gradient ends.
    canvas::textPath(cr, font, textSize, initials, 75 - box.left - box.width / 2, 75 + textSize * 0.36);
    cairo_pattern_t* fill =
        canvas::vertical(75 - textSize * 0.4, 75 + textSize * 0.36, Palette::get("moon"), Palette::get("mist"));
    canvas::fillAndOutline(cr, fill, ink, 7);
    cairo_pattern_destroy(fill);
    cairo_destroy(cr);
    return s;
}

}  // namespace

void generateCreditIcons(GenContext& ctx) {
    std::ifstream in(ctx.content / "credits.txt");
    if (!in) throw std::runtime_error("content/credits.txt is missing");
    SheetWriter preview(1000, Palette::get("violet"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string icon, initials;
        unsigned rgb = 0;
        // The colour is read as hexadecimal, so "ff8040" needs no prefix. A line of nothing but
        // spaces is not empty, so it gets this far and throws.
        if (!(fields >> icon >> initials >> std::hex >> rgb))
            throw std::runtime_error("content/credits.txt: cannot read \"" + line + "\"");
        cairo_surface_t* s = portrait(initials, Palette::hex(rgb));
        auto png = canvas::encodePng(s);
        ctx.tree.writeBytes("default", "images/credits/" + icon + ".png", png.data(), png.size());
        preview.add(s, icon);
        cairo_surface_destroy(s);
    }
    // The sheet is filled in either case, but written only when a sheets folder was given.
    if (!ctx.sheets.empty()) preview.save(ctx.sheets / "credits.png");
}
