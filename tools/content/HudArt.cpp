// The play screen's pictures: countdown, grades, combo and its digits (normal and pixel), and
// the frames of the health and time bars. The words come from content/hud.txt.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "AssetTree.h"
#include "Canvas.h"
#include "DrawFonts.h"
#include "Generators.h"
#include "Palette.h"
#include "SheetWriter.h"

namespace {

struct Word {
    std::string key;  // image name without the pixel prefix and suffix
    std::string text;
    double size;  // lettering size of the smooth picture
    Rgba top, bottom;
    bool glow;
};

std::vector<Word> readWords(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("missing " + file.string());
    std::vector<Word> out;
    std::string line;
    while (std::getline(in, line)) {
        if (auto h = line.find('#'); h != std::string::npos) line = line.substr(0, h);
        std::istringstream ls(line);
        Word w;
        std::string top, bottom, glow;
        if (!(ls >> w.key >> w.size >> top >> bottom >> glow)) continue;
        std::getline(ls, w.text);
        w.text = w.text.substr(std::min(w.text.size(), w.text.find_first_not_of(' ')));
        if (w.text.empty()) throw std::runtime_error(file.string() + ": no text for " + w.key);
        w.top = Palette::get(top);
        w.bottom = Palette::get(bottom);
        w.glow = glow == "glow";
        out.push_back(w);
    }
    return out;
}

// Lettering in the display face: a soft glow, a drop shadow, a thick ink outline and a
// gradient fill, on a canvas just large enough for it.
cairo_surface_t* lettering(const Word& w, uint64_t seed) {
    const FontFile& font = DrawFonts::get("display");
    auto box = canvas::measure(font, w.size, w.text);
    double outline = std::max(3.0, w.size * 0.07), pad = outline * 3 + (w.glow ? w.size * 0.18 : 0);
    int cw = static_cast<int>(std::ceil(box.width + pad * 2)), ch = static_cast<int>(std::ceil(box.height + pad * 2));
    cairo_surface_t* s = canvas::surface(cw, ch);
    cairo_t* cr = cairo_create(s);
    double x = pad - box.left, y = pad - box.top;
    if (w.glow) {
        canvas::textPath(cr, font, w.size, w.text, x, y);
        canvas::wobblePath(cr, 1.0, seed);
        canvas::glow(cr, w.top.mix(Palette::get("teal"), 0.3), w.size * 0.16, 0.9);
        cairo_new_path(cr);
    }
    canvas::textPath(cr, font, w.size, w.text, x + outline * 0.3, y + outline * 0.9);
    canvas::wobblePath(cr, 1.0, seed);
    canvas::setColor(cr, Palette::get("ink"), 0.6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, outline * 2);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    canvas::textPath(cr, font, w.size, w.text, x, y);
    canvas::wobblePath(cr, 1.0, seed);
    cairo_pattern_t* fill = canvas::vertical(y + box.top, y + box.top + box.height, w.top, w.bottom);
    canvas::fillAndOutline(cr, fill, Palette::get("ink"), outline * 2);
    cairo_pattern_destroy(fill);
    cairo_destroy(cr);
    return s;
}

// The same word on the pixel grid: the pixel face at a small size without antialiasing and a
// one-pixel ink rim; the game enlarges it six times.
cairo_surface_t* pixelLettering(const Word& w) {
    const FontFile& font = DrawFonts::get("pixel");
    // The face is drawn on a 16-pixel grid: at any other size its strokes break (the bars of an
    // "I" drop out, leaving a "|"), so the lettering keeps to whole multiples of it.
    double size = w.size / 7.0 >= 24 ? 32.0 : 16.0;
    auto box = canvas::measure(font, size, w.text);
    int cw = static_cast<int>(std::ceil(box.width)) + 6, ch = static_cast<int>(std::ceil(box.height)) + 6;
    cairo_surface_t* s = canvas::surface(cw, ch);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, opts);
    cairo_font_options_destroy(opts);
    double x = std::round(3 - box.left), y = std::round(3 - box.top);
    canvas::textPath(cr, font, size, w.text, x, y);
    cairo_pattern_t* fill = canvas::vertical(y + box.top, y + box.top + box.height, w.top, w.bottom);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    cairo_destroy(cr);
    // Hard edges, then the rim and a one-pixel drop shadow.
    cairo_surface_flush(s);
    int stride = cairo_image_surface_get_stride(s) / 4;
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    std::vector<uint32_t> src(px, px + static_cast<size_t>(stride) * ch);
    auto solid = [&](int xx, int yy) {
        return xx >= 0 && yy >= 0 && xx < cw && yy < ch && (src[static_cast<size_t>(yy * stride + xx)] >> 24) >= 128;
    };
    Rgba ink = Palette::get("ink");
    uint32_t inkPx = 0xff000000u | (static_cast<uint32_t>(ink.r * 255) << 16) |
                     (static_cast<uint32_t>(ink.g * 255) << 8) | static_cast<uint32_t>(ink.b * 255);
    for (int yy = 0; yy < ch; ++yy)
        for (int xx = 0; xx < cw; ++xx) {
            uint32_t& o = px[yy * stride + xx];
            if (solid(xx, yy)) o |= 0xff000000u;
            else if (solid(xx - 1, yy) || solid(xx + 1, yy) || solid(xx, yy - 1) || solid(xx, yy + 1) ||
                     solid(xx - 1, yy - 1))
                o = inkPx;
            else o = 0;
        }
    cairo_surface_mark_dirty(s);
    return s;
}

// A bar's frame: a dark rounded band with a moon-lit rim; the bar itself fills the inside,
// 4 pixels in from every edge.
cairo_surface_t* barFrame(int w, int h, const Rgba& body) {
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    canvas::roundedRect(cr, 0, 0, w, h, h / 2.0);
    canvas::setColor(cr, Palette::get("ink"));
    cairo_fill(cr);
    canvas::roundedRect(cr, 1.5, 1.5, w - 3, h - 3, h / 2.0 - 1.5);
    canvas::setColor(cr, body);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    canvas::roundedRect(cr, 4, 4, w - 8, h - 8, (h - 8) / 2.0);
    canvas::setColor(cr, Palette::get("night"));
    cairo_fill(cr);
    cairo_destroy(cr);
    return s;
}

void save(GenContext& ctx, const std::string& key, cairo_surface_t* s) {
    auto png = canvas::encodePng(s);
    ctx.tree.writeBytes("shared", "images/" + key + ".png", png.data(), png.size());
}

std::string pixelKey(const std::string& key) {
    // The pixel countdown names its last picture after the old text it once showed.
    std::string name = key == "go" ? "date" : key;
    return "pixelUI/" + name + "-pixel";
}

}  // namespace

void generateHud(GenContext& ctx) {
    auto words = readWords(ctx.content / "hud.txt");
    SheetWriter sheet(1400, Palette::get("dusk"), 0.6);
    SheetWriter pixelSheet(1400, Palette::get("slate"), 3.0);
    uint64_t seed = 90;
    for (auto& w : words) {
        cairo_surface_t* smooth = lettering(w, seed++);
        save(ctx, w.key, smooth);
        sheet.add(smooth, w.key);
        cairo_surface_destroy(smooth);
        cairo_surface_t* pixel = pixelLettering(w);
        save(ctx, pixelKey(w.key), pixel);
        pixelSheet.add(pixel, pixelKey(w.key));
        cairo_surface_destroy(pixel);
    }
    sheet.newRow();
    cairo_surface_t* health = barFrame(601, 19, Palette::get("mist"));
    save(ctx, "healthBar", health);
    sheet.add(health, "healthBar");
    // The time bar's frame is tinted black by the game; it is drawn light so the tint decides.
    cairo_surface_t* time = barFrame(400, 20, Palette::get("moon"));
    save(ctx, "timeBar", time);
    sheet.add(time, "timeBar");
    cairo_surface_destroy(health);
    cairo_surface_destroy(time);
    if (!ctx.sheets.empty()) {
        sheet.save(ctx.sheets / "hud.png");
        pixelSheet.save(ctx.sheets / "hud-pixel.png");
    }
}
