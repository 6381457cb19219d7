// The story menu's pictures: the difficulty selector's arrows and the lock, the difficulty
// names, the "tracks" label, a title per week and a backdrop per week, from content/storymenu.txt.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "AssetTree.h"
#include "AtlasBuilder.h"
#include "Canvas.h"
#include "DrawFonts.h"
#include "Generators.h"
#include "Palette.h"
#include "Rng.h"
#include "SheetWriter.h"

namespace {

// Reads a plain text list of pictures and turns each entry into a PNG in the asset tree. The
// arrows and the lock come first and go into one atlas; they need nothing from the list. The
// entries then follow in file order: lettering for the difficulty, label and week kinds, a painted
// scene for a backdrop. In an entry, `a` and `b` name the palette colours for the top and bottom
// of a gradient, and `text` is either the words to letter or, for a backdrop, the motif to paint.
// Drawing functions return a surface that the caller owns, and the entry pictures are destroyed
// once saved and added to the overview sheet.
struct Entry {
    std::string kind, key, a, b, text;
};

// Cuts each line at the first '#', so neither a field nor the text can contain one. A line with
// fewer than four fields is skipped without an error, which also covers blank lines. Spaces before
// the text are dropped but those after it stay, and backdrop() compares motifs exactly, so a motif
// must end its line or be followed directly by '#'.
std::vector<Entry> readEntries(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("missing " + file.string());
    std::vector<Entry> out;
    std::string line;
    while (std::getline(in, line)) {
        if (auto h = line.find('#'); h != std::string::npos) line = line.substr(0, h);
        std::istringstream ls(line);
        Entry e;
        if (!(ls >> e.kind >> e.key >> e.a >> e.b)) continue;
        std::getline(ls, e.text);
        auto p = e.text.find_first_not_of(' ');
        e.text = p == std::string::npos ? "" : e.text.substr(p);
        out.push_back(e);
    }
    return out;
}

// Leaves the surface alive: the caller still adds it to the sheet and then destroys it.
void save(GenContext& ctx, const std::string& key, cairo_surface_t* s) {
    auto png = canvas::encodePng(s);
    ctx.tree.writeBytes("default", "images/" + key + ".png", png.data(), png.size());
}

// Lettering sized to fit `maxW`: gradient fill under a thick ink outline with a drop shadow.
cairo_surface_t* word(const std::string& text, double size, double maxW, const Rgba& top, const Rgba& bottom) {
    const FontFile& font = DrawFonts::get("display");
    auto box = canvas::measure(font, size, text);
    double outline = std::max(3.0, size * 0.075);
    // The finished picture is the text plus 5 outlines (two pads of 2.5), so reserving 6 leaves
    // some slack. At size 96 the outline is 7.2; text 400 wide with maxW 300 scales by (300 -
    // 43.2) / 400 = 0.642 to size 61.6. The outline shrinks to 4.6 and the picture ends up about
    // 280 wide.
    if (box.width + outline * 6 > maxW) {
        size *= (maxW - outline * 6) / box.width;
        outline = std::max(3.0, size * 0.075);
        box = canvas::measure(font, size, text);
    }
    double pad = outline * 2.5;
    int w = static_cast<int>(std::ceil(box.width + pad * 2)), h = static_cast<int>(std::ceil(box.height + pad * 2));
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    // The measured box is relative to the text origin, so subtracting its left and top puts the
    // corner of the visible letters at (pad, pad).
    double x = pad - box.left, y = pad - box.top;
    // The shadow goes down first so the lettering covers it. It is shifted down by 0.8 outlines
    // and its stroke adds 1 more, and that total of 1.8 fits in the pad of 2.5.
    canvas::textPath(cr, font, size, text, x + outline * 0.3, y + outline * 0.8);
    canvas::setColor(cr, Palette::get("ink"), 0.6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, outline * 2);
    // Plain cairo_stroke would clear the path and leave nothing for the fill below.
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    canvas::textPath(cr, font, size, text, x, y);
    // The gradient spans the measured height of this text, so both end colours show whatever size
    // the fitting chose.
    cairo_pattern_t* fill = canvas::vertical(y + box.top, y + box.top + box.height, top, bottom);
    canvas::fillAndOutline(cr, fill, Palette::get("ink"), outline * 2);
    cairo_pattern_destroy(fill);
    cairo_destroy(cr);
    return s;
}

// The selector's arrow: the note arrow's broad head, pointing left or right; `push` squeezes
// it and lights it up.
cairo_surface_t* arrow(int dir, double push, double shine) {
    const int w = 64, h = 80;
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    cairo_translate(cr, w / 2.0, h / 2.0);
    // The path below points left around a centred origin. A `dir` of -1 gives a positive x scale
    // and keeps it so; 1 mirrors it to the right. A full push narrows it to 0.85 and lowers it to
    // 0.9.
    cairo_scale(cr, -dir * (1 - 0.15 * push), 1 - 0.1 * push);
    cairo_move_to(cr, -26, 0);
    cairo_line_to(cr, 12, -32);
    cairo_line_to(cr, 12, -14);
    cairo_line_to(cr, 24, -14);
    cairo_line_to(cr, 24, 14);
    cairo_line_to(cr, 12, 14);
    cairo_line_to(cr, 12, 32);
    cairo_close_path(cr);
    Rgba top = Palette::get("teal").mix(Palette::get("moon"), 0.3 + 0.5 * push + 0.15 * shine);
    cairo_pattern_t* p = canvas::vertical(-32, 32, top, Palette::get("teal_dk"));
    canvas::fillAndOutline(cr, p, Palette::get("ink"), 8);
    cairo_pattern_destroy(p);
    cairo_destroy(cr);
    return s;
}

// Draws the shackle first so that the body, which starts at y 40, hides its lower ends.
cairo_surface_t* lock(double shine) {
    const int w = 70, h = 84;
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    const Rgba ink = Palette::get("ink");
    cairo_new_path(cr);
    cairo_arc(cr, 35, 34, 17, M_PI, 2 * M_PI);
    cairo_line_to(cr, 52, 40);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    canvas::setColor(cr, ink);
    // The same shackle is stroked twice: 14 wide in ink, then 7 wide in a light colour, which
    // leaves 3.5 of ink showing along each side.
    cairo_set_line_width(cr, 14);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 18, 40);
    cairo_line_to(cr, 18, 34);
    cairo_arc(cr, 35, 34, 17, M_PI, 2 * M_PI);
    cairo_line_to(cr, 52, 40);
    canvas::setColor(cr, Palette::get("mist"));
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    canvas::roundedRect(cr, 8, 40, 54, 38, 9);
    cairo_pattern_t* body = canvas::vertical(40, 78, Palette::get("amber").mix(Palette::get("moon"), 0.2 + 0.4 * shine),
                                             Palette::get("amber_dk"));
    canvas::fillAndOutline(cr, body, ink, 7);
    cairo_pattern_destroy(body);
    // cairo_arc joins itself to an existing current point with a line, so the keyhole has to start
    // from an empty path.
    cairo_new_path(cr);
    cairo_arc(cr, 35, 55, 5, 0, 2 * M_PI);
    cairo_move_to(cr, 35, 55);
    cairo_line_to(cr, 35, 67);
    canvas::setColor(cr, ink);
    cairo_set_line_width(cr, 5);
    // The stroke thickens the circle and draws the slot; the fill then closes the circle's middle,
    // as the slot line has no area of its own.
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
    return s;
}

// A week's backdrop for the band of the story menu (1280x386): its sky colour under the moon,
// hills, and the motif of the week's stage in silhouette.
cairo_surface_t* backdrop(const std::string& motif, const Rgba& skyTop, const Rgba& skyBottom, uint64_t seed) {
    // Paints back to front: sky, stars, moon, far hills, motif, near hills. An unknown motif is no
    // error and gives the scene without a silhouette. Stars and motif share one random sequence,
    // so changing the number of draws for the stars also changes the roofs, windows, tree lights
    // and snow.
    const int w = 1280, h = 386;
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* sky = canvas::vertical(0, h, skyTop, skyBottom);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    Rng rng(seed);
    for (int i = 0; i < 70; ++i) {
        canvas::setColor(cr, Palette::get("moon"), rng.range(0.2, 0.8));
        cairo_arc(cr, rng.range(0, w), rng.range(0, h * 0.6), rng.range(0.6, 1.8), 0, 2 * M_PI);
        cairo_fill(cr);
    }
    double mx = w * 0.78, my = h * 0.3;
    // The halo's alpha reaches zero at radius 170, so painting it over the whole surface leaves
    // the rest of the sky as it was.
    cairo_pattern_t* halo =
        canvas::radial(mx, my, 170, Palette::get("moon_warm").withAlpha(0.35), Palette::get("moon_warm").withAlpha(0));
    cairo_set_source(cr, halo);
    cairo_paint(cr);
    cairo_pattern_destroy(halo);
    cairo_arc(cr, mx, my, 52, 0, 2 * M_PI);
    canvas::setColor(cr, Palette::get("moon_warm"));
    cairo_fill(cr);
    Rgba far = skyBottom.mix(Palette::get("ink"), 0.45), near = Palette::get("ink");
    // The sine weights add up to 1, so the ridge stays within `amp` of `base`: the far hills lie
    // between about y 275 and 327. The width of 1280 is a multiple of the step of 8, so the last
    // point falls on the right edge.
    auto hills = [&](double base, double amp, double phase, const Rgba& c) {
        cairo_move_to(cr, 0, h);
        for (int x = 0; x <= w; x += 8)
            cairo_line_to(cr, x,
                          base - amp * (0.6 * std::sin(x * 0.007 + phase) + 0.4 * std::sin(x * 0.019 + phase * 2)));
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        canvas::setColor(cr, c);
        cairo_fill(cr);
    };
    hills(h * 0.78, 26, seed * 0.7, far);
    canvas::setColor(cr, near);
    if (motif == "stage") {
        // Stage lights on their poles and a raised floor.
        for (double x : {180.0, 1100.0}) {
            cairo_rectangle(cr, x - 6, h * 0.3, 12, h * 0.7);
            cairo_rectangle(cr, x - 40, h * 0.26, 80, 30);
        }
        cairo_rectangle(cr, 0, h * 0.86, w, h);
        cairo_fill(cr);
    } else if (motif == "halloween") {
        // A crooked house and bare trees.
        cairo_move_to(cr, 380, h);
        cairo_line_to(cr, 380, 190);
        cairo_line_to(cr, 470, 110);
        cairo_line_to(cr, 560, 185);
        cairo_line_to(cr, 560, h);
        cairo_fill(cr);
        for (double x : {140.0, 860.0, 1020.0}) {
            cairo_move_to(cr, x, h);
            cairo_line_to(cr, x + 8, 150);
            // The branches start on the slanting trunk: it runs from x at the bottom to x + 8 at y
            // 150, so at y 220 it has moved about 6 to the right, and at y 190 about 7.
            cairo_move_to(cr, x + 6, 220);
            cairo_line_to(cr, x - 50, 170);
            cairo_move_to(cr, x + 7, 190);
            cairo_line_to(cr, x + 60, 140);
            cairo_set_line_width(cr, 9);
            cairo_stroke(cr);
        }
        canvas::setColor(cr, Palette::get("amber"));
        cairo_rectangle(cr, 440, 220, 22, 28);
        cairo_fill(cr);
    } else if (motif == "philly" || motif == "school") {
        // Roofs with lit windows.
        for (int i = 0; i < 12; ++i) {
            // Twelve roofs 110 apart reach past the right edge. For the school, roofs 4 to 7 share
            // a height of 210 and form one main building, and they draw no random height.
            double bx = i * 110 + rng.range(-10, 10),
                   bh = motif == "school" && i > 3 && i < 8 ? 210 : rng.range(90, 220);
            // The previous roof's windows may have left their own colour set, so the ink is chosen
            // again for each roof.
            canvas::setColor(cr, near);
            cairo_rectangle(cr, bx, h - bh, 96, bh);
            cairo_fill(cr);
            // The bound keeps the lowest window at least 2 pixels above the bottom edge. A height
            // of 210 gives 5.18, so rows 0 to 5, and the last one ends 16 + 170 + 16 = 202 below
            // the roof.
            for (int wy = 0; wy < bh / 34 - 1; ++wy)
                for (int wx = 0; wx < 3; ++wx)
                    if (rng.uniform() < 0.45) {
                        canvas::setColor(cr, Palette::get(motif == "school" ? "moon_warm" : "amber"), 0.85);
                        cairo_rectangle(cr, bx + 12 + wx * 28, h - bh + 16 + wy * 34, 14, 16);
                        cairo_fill(cr);
                    }
        }
    } else if (motif == "limo") {
        // A road into the sunset.
        cairo_rectangle(cr, 0, h * 0.8, w, h);
        cairo_fill(cr);
        canvas::setColor(cr, Palette::get("amber"), 0.8);
        for (int x = 0; x < w; x += 120) {
            cairo_rectangle(cr, x, h * 0.88, 60, 6);
        }
        cairo_fill(cr);
    } else if (motif == "christmas") {
        // A tall tree with lights, and snow.
        cairo_move_to(cr, 640, 60);
        cairo_line_to(cr, 760, h);
        cairo_line_to(cr, 520, h);
        cairo_close_path(cr);
        cairo_fill(cr);
        for (int i = 0; i < 40; ++i) {
            // `half` is the tree's half width at height y, which keeps the lights on the tree.
            // With t = 0.5, y is 228 and half is 168 / 326 * 120 = 61.8; the factor 0.9 below
            // limits the offset to about 56.
            double t = rng.uniform(), y = 80 + t * (h - 90), half = (y - 60) / (h - 60) * 120;
            canvas::setColor(cr, Palette::get(i % 3 == 0 ? "ember" : i % 3 == 1 ? "teal" : "amber"));
            cairo_arc(cr, 640 + rng.range(-half, half) * 0.9, y, 4, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        canvas::setColor(cr, Palette::get("moon"), 0.8);
        for (int i = 0; i < 120; ++i) {
            cairo_arc(cr, rng.range(0, w), rng.range(0, h), rng.range(1, 3), 0, 2 * M_PI);
            cairo_fill(cr);
        }
    } else if (motif == "tank") {
        // Ruined walls and a tank on the ridge.
        for (double x : {120.0, 300.0, 980.0}) {
            cairo_move_to(cr, x, h);
            cairo_line_to(cr, x, 230);
            cairo_line_to(cr, x + 30, 250);
            cairo_line_to(cr, x + 50, 210);
            cairo_line_to(cr, x + 90, 240);
            cairo_line_to(cr, x + 90, h);
            cairo_fill(cr);
        }
        canvas::roundedRect(cr, 560, 270, 200, 60, 20);
        cairo_rectangle(cr, 610, 240, 90, 40);
        cairo_rectangle(cr, 690, 250, 110, 10);
        cairo_fill(cr);
    }
    // Drawn last so the near ridge covers the foot of the motif. Its phase factor differs from the
    // far hills', so the two ridges do not run in parallel.
    hills(h * 0.97, 16, seed * 1.3, near);
    cairo_destroy(cr);
    return s;
}

}  // namespace

// The list is read before anything is drawn, so a missing file throws with nothing written. An
// unknown kind throws only when its entry is reached, after the earlier pictures have gone to the
// tree.
void generateStoryMenu(GenContext& ctx) {
    auto entries = readEntries(ctx.content / "storymenu.txt");
    SheetWriter sheet(1400, Palette::get("amber").mix(Palette::get("moon_warm"), 0.4), 0.5);

    AtlasBuilder ui;
    std::vector<cairo_surface_t*> frames;
    // The shine runs 0, 0.87, 0.87, and a fourth step would be 0 again, so the three frames can
    // repeat without a doubled one.
    for (int i = 0; i < 3; ++i) frames.push_back(arrow(-1, 0, std::sin(i * M_PI / 3)));
    ui.addSequence("arrow left", frames);
    frames.clear();
    // The push values 1, 0.8 and 0.6 ease the squeeze off: the width scale goes 0.85, 0.88, 0.91.
    for (int i = 0; i < 3; ++i) frames.push_back(arrow(-1, 1 - 0.2 * i, 0));
    ui.addSequence("arrow push left", frames);
    frames.clear();
    for (int i = 0; i < 3; ++i) frames.push_back(arrow(1, 0, std::sin(i * M_PI / 3)));
    ui.addSequence("arrow right", frames);
    frames.clear();
    for (int i = 0; i < 3; ++i) frames.push_back(arrow(1, 1 - 0.2 * i, 0));
    ui.addSequence("arrow push right", frames);
    frames.clear();
    for (int i = 0; i < 3; ++i) frames.push_back(lock(std::sin(i * M_PI / 3)));
    ui.addSequence("lock", frames);
    ui.write(ctx.tree, "default", "images/campaign_menu_UI_assets");
    sheet.add(ui.sheet(), "campaign_menu_UI_assets");
    sheet.newRow();

    // Advances for backdrops alone. Reordering the backdrops or inserting one changes the stars
    // and hills of those after it, while adding lettering changes none.
    uint64_t seed = 3;
    for (auto& e : entries) {
        cairo_surface_t* s = nullptr;
        if (e.kind == "difficulty") {
            // The selector leaves 308 pixels between its arrows.
            s = word(e.text, 96, 300, Palette::get(e.a), Palette::get(e.b));
            save(ctx, "menudifficulties/" + e.key, s);
        } else if (e.kind == "label") {
            s = word(e.text, 64, 600, Palette::get(e.a), Palette::get(e.b));
            save(ctx, e.key, s);
        } else if (e.kind == "week") {
            // The difficulty selector stands right of the first week's title, its right arrow
            // 376 + 64 pixels past the title's right edge: a centred title wider than 350 pixels
            // would push that arrow off the screen.
            s = word(e.text, 110, 350, Palette::get(e.a), Palette::get(e.b));
            save(ctx, "storymenu/" + e.key, s);
        } else if (e.kind == "backdrop") {
            s = backdrop(e.text, Palette::get(e.a), Palette::get(e.b), seed++);
            save(ctx, "menubackgrounds/menu_" + e.key, s);
        } else {
            throw std::runtime_error("storymenu.txt: unknown kind " + e.kind);
        }
        // The row is started before the picture is added, so a week or backdrop opens its own row
        // and any difficulty or label after it continues there.
        if (e.kind == "backdrop" || e.kind == "week") sheet.newRow();
        sheet.add(s, e.kind + " " + e.key);
        cairo_surface_destroy(s);
    }
    if (!ctx.sheets.empty()) sheet.save(ctx.sheets / "story-menu.png");
}
