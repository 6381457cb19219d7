// Small shell pictures: achievement badges, the unknown-mod icon, the loading picture and the
// options check box.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "AssetTree.h"
#include "AtlasBuilder.h"
#include "Canvas.h"
#include "DrawFonts.h"
#include "Generators.h"
#include "Palette.h"
#include "SheetWriter.h"

namespace {

// Leaves the surface with the caller, who still adds it to the preview sheet and then destroys it.
void savePng(GenContext& ctx, const std::string& key, cairo_surface_t* s) {
    auto png = canvas::encodePng(s);
    ctx.tree.writeBytes("default", key + ".png", png.data(), png.size());
}

// Draws one line of display text centred on cx, with its baseline at the given height. The
// gradient runs from three quarters of the font size above the baseline down to it.
void label(cairo_t* cr, const std::string& text, double size, double cx, double baseline, const Rgba& top,
           const Rgba& bottom, double outline) {
    const FontFile& font = DrawFonts::get("display");
    auto box = canvas::measure(font, size, text);
    // Centres the ink rather than the pen position. With left 3, width 40 and cx 75 the pen starts
    // at 52, so the ink covers 55 to 95, whose middle is 75.
    canvas::textPath(cr, font, size, text, cx - box.left - box.width / 2, baseline);
    cairo_pattern_t* fill = canvas::vertical(baseline - size * 0.75, baseline, top, bottom);
    canvas::fillAndOutline(cr, fill, Palette::get("ink"), outline * 2);
    cairo_pattern_destroy(fill);
}

// A round medallion with a ribbon: `mark` is the short text in its face.
cairo_surface_t* badge(const std::string& mark, const Rgba& rim, const Rgba& face, bool locked) {
    const int size = 150;
    cairo_surface_t* s = canvas::surface(size, size);
    cairo_t* cr = cairo_create(s);
    const Rgba ink = Palette::get("ink");
    // Ribbon tails.
    for (int side = -1; side <= 1; side += 2) {
        // Side is -1 or 1, which mirrors the tail about the middle at x 75. The tails come first
        // so that the medallion covers their upper ends.
        cairo_move_to(cr, 75 + side * 14, 100);
        cairo_line_to(cr, 75 + side * 40, 146);
        cairo_line_to(cr, 75 + side * 24, 138);
        cairo_line_to(cr, 75 + side * 14, 148);
        cairo_line_to(cr, 75 + side * 2, 110);
        cairo_close_path(cr);
        canvas::setColor(cr, locked ? Palette::get("slate") : Palette::get("violet"));
        // Without a pattern, the fill uses the colour set just before.
        canvas::fillAndOutline(cr, nullptr, ink, 6);
    }
    cairo_arc(cr, 75, 68, 60, 0, 2 * M_PI);
    // The gradient spans exactly the disc: centre 68 with radius 60 reaches from 8 to 128.
    cairo_pattern_t* r = canvas::vertical(8, 128, rim.mix(Palette::get("moon"), 0.4), rim.scaled(0.6));
    canvas::fillAndOutline(cr, r, ink, 8);
    cairo_pattern_destroy(r);
    cairo_arc(cr, 75, 68, 44, 0, 2 * M_PI);
    // The radial centre lies up and to the left of the disc's own centre, so the face looks lit
    // from that side.
    cairo_pattern_t* f = canvas::radial(62, 52, 60, face.mix(Palette::get("moon"), 0.25), face.scaled(0.55));
    canvas::fillAndOutline(cr, f, ink, 5);
    cairo_pattern_destroy(f);
    // Longer marks get smaller type to stay inside the face: "2" is drawn at 56, "W1" at 44, "FRI"
    // at 34 and "100%" at 26. The size counts bytes, which equals characters for the ASCII marks
    // used here.
    double size2 = mark.size() <= 1 ? 56 : mark.size() == 2 ? 44 : mark.size() == 3 ? 34 : 26;
    // The baseline drops with the font size to keep the mark around the disc's centre: at size 44
    // it lies at 68 + 15.84 = 83.84.
    label(cr, mark, size2, 75, 68 + size2 * 0.36, Palette::get("moon"),
          locked ? Palette::get("mist") : Palette::get("moon_warm"), 3.5);
    cairo_destroy(cr);
    return s;
}

// Draws one check box picture. boxX and boxY give the top left corner of the unsquashed 110-pixel
// box, tick says how much of the mark is drawn, and squash makes the box wider and flatter.
cairo_surface_t* checkFrame(double boxX, double boxY, int w, int h, double tick, double squash) {
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    const Rgba ink = Palette::get("ink");
    double bw = 110 * (1 + 0.08 * squash), bh = 110 * (1 - 0.08 * squash);
    // Widens evenly to both sides but keeps the bottom edge fixed. At squash 1 the box is 118.8 by
    // 101.2, so x moves left by 4.4 and y down by 8.8, and the bottom stays at boxY + 110.
    double x = boxX + (110 - bw) / 2, y = boxY + (110 - bh);
    canvas::roundedRect(cr, x, y, bw, bh, 22);
    cairo_pattern_t* fill = canvas::vertical(y, y + bh, Palette::get("slate_lt"), Palette::get("slate"));
    canvas::fillAndOutline(cr, fill, ink, 10);
    cairo_pattern_destroy(fill);
    canvas::roundedRect(cr, x + 14, y + 14, bw - 28, bh - 28, 12);
    canvas::setColor(cr, Palette::get("night"), 0.6);
    cairo_fill(cr);
    // A zero tick must skip the drawing altogether, because round caps would turn a path of no
    // length into a dot.
    if (tick > 0) {
        // The tick is drawn along its path as far as `tick` (0..1), overshooting past the box.
        double pts[3][2] = {{x + 22, y + bh * 0.5}, {x + bw * 0.42, y + bh - 20}, {x + bw + 18, y - 26}};
        double l1 = std::hypot(pts[1][0] - pts[0][0], pts[1][1] - pts[0][1]);
        double l2 = std::hypot(pts[2][0] - pts[1][0], pts[2][1] - pts[1][1]);
        // The two strokes of the mark count as one length, so the pen moves evenly across the
        // corner. For a resting box they measure about 42.5 and 141.9; tick 0.5 gives a length of
        // 92.2, which is the whole first stroke and about 0.35 of the second.
        double len = tick * (l1 + l2);
        cairo_move_to(cr, pts[0][0], pts[0][1]);
        if (len <= l1)
            cairo_line_to(cr, pts[0][0] + (pts[1][0] - pts[0][0]) * len / l1,
                          pts[0][1] + (pts[1][1] - pts[0][1]) * len / l1);
        else {
            cairo_line_to(cr, pts[1][0], pts[1][1]);
            double k = (len - l1) / l2;
            cairo_line_to(cr, pts[1][0] + (pts[2][0] - pts[1][0]) * k, pts[1][1] + (pts[2][1] - pts[1][1]) * k);
        }
        // cairo_stroke clears the current path, so a copy is kept for the second, coloured stroke.
        cairo_path_t* p = cairo_copy_path(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        canvas::setColor(cr, ink);
        cairo_set_line_width(cr, 30);
        cairo_stroke(cr);
        cairo_append_path(cr, p);
        cairo_pattern_t* t =
            canvas::vertical(y - 26, y + bh, Palette::get("teal").mix(Palette::get("moon"), 0.4), Palette::get("teal"));
        cairo_set_source(cr, t);
        // 16 over the 30-pixel ink stroke leaves a 7-pixel dark border on each side.
        cairo_set_line_width(cr, 16);
        cairo_stroke(cr);
        cairo_pattern_destroy(t);
        cairo_path_destroy(p);
    }
    cairo_destroy(cr);
    return s;
}

}  // namespace

void generateBadges(GenContext& ctx) {
    struct Tag {
        const char* tag;
        const char* mark;
        const char* rim;
    };
    // The tag becomes the file name under images/achievements and the caption on the preview; the
    // rim is a palette colour name.
    const std::array<Tag, 16> tags = {{{"friday_evening_play", "FRI", "amber"},
                                       {"week1_nomiss", "W1", "teal"},
                                       {"week2_nomiss", "W2", "teal"},
                                       {"week3_nomiss", "W3", "teal"},
                                       {"week4_nomiss", "W4", "teal"},
                                       {"week5_nomiss", "W5", "teal"},
                                       {"week6_nomiss", "W6", "teal"},
                                       {"week7_nomiss", "W7", "teal"},
                                       {"ur_bad", "20%", "ember"},
                                       {"ur_good", "100%", "amber"},
                                       {"roadkill_enthusiast", "100", "ember"},
                                       {"oversinging", "10s", "col_left"},
                                       {"hype", "!!", "col_up"},
                                       {"two_keys", "2", "col_down"},
                                       {"toastie", "?!", "amber_dk"},
                                       {"debugger", "</>", "col_right"}}};
    SheetWriter preview(1000, Palette::get("violet"));
    for (auto& t : tags) {
        cairo_surface_t* b = badge(t.mark, Palette::get(t.rim), Palette::get("dusk"), false);
        savePng(ctx, std::string("images/achievements/") + t.tag, b);
        preview.add(b, t.tag);
        cairo_surface_destroy(b);
    }
    // Shared picture for locked achievements, so it has no row in the table. The flag turns the
    // ribbon grey and cools the lower colour of the mark.
    cairo_surface_t* locked = badge("?", Palette::get("slate_lt"), Palette::get("slate"), true);
    savePng(ctx, "images/achievements/lockedachievement", locked);
    preview.add(locked, "lockedachievement");
    cairo_surface_destroy(locked);
    preview.newRow();

    // The icon of a mod that brings none: a sealed crate with a question mark.
    {
        cairo_surface_t* s = canvas::surface(150, 150);
        cairo_t* cr = cairo_create(s);
        canvas::roundedRect(cr, 14, 14, 122, 122, 20);
        cairo_pattern_t* f = canvas::vertical(14, 136, Palette::get("plum"), Palette::get("violet"));
        canvas::fillAndOutline(cr, f, Palette::get("ink"), 10);
        cairo_pattern_destroy(f);
        label(cr, "?", 96, 75, 110, Palette::get("moon"), Palette::get("amber"), 5);
        cairo_destroy(cr);
        savePng(ctx, "images/unknownMod", s);
        preview.add(s, "unknownMod");
        cairo_surface_destroy(s);
    }
    // The loading screen's picture: the night over the hills with the name across it.
    {
        const int w = 1280, h = 720;
        cairo_surface_t* s = canvas::surface(w, h);
        cairo_t* cr = cairo_create(s);
        // The inset of 8 leaves room for the outer half of the 16-pixel outline, which would
        // otherwise be cut off at the picture's edge.
        canvas::roundedRect(cr, 8, 8, w - 16, h - 16, 40);
        cairo_pattern_t* sky = canvas::vertical(0, h, Palette::get("night"), Palette::get("dusk"));
        canvas::fillAndOutline(cr, sky, Palette::get("ink"), 16);
        cairo_pattern_destroy(sky);
        // Drawn before both labels, so the name lies across the moon.
        cairo_arc(cr, w * 0.5, h * 0.42, 170, 0, 2 * M_PI);
        cairo_pattern_t* moon =
            canvas::radial(w * 0.45, h * 0.36, 240, Palette::get("moon_warm"), Palette::get("amber"));
        canvas::fillAndOutline(cr, moon, Palette::get("ink"), 12);
        cairo_pattern_destroy(moon);
        label(cr, "GRIMTUNE", 190, w / 2.0, h * 0.5 + 60, Palette::get("moon"), Palette::get("teal"), 10);
        label(cr, "LOADING", 60, w / 2.0, h - 80, Palette::get("moon"), Palette::get("mist"), 5);
        cairo_destroy(cr);
        savePng(ctx, "images/rhymbay", s);
        preview.add(s, "rhymbay");
        cairo_surface_destroy(s);
    }
    // The options check box. Each animation is drawn where the game's draw offset for it puts
    // the box at the same spot on screen (rest unchecked: offset 0,2).
    {
        AtlasBuilder atlas;
        // Builds one animation for a draw offset of ox, oy; the canvas grows with the offset so
        // the shifted box still fits. With offset 34, 25 the box starts at 44, 63, and taking the
        // offset away leaves 10, 38. The resting box at 10, 40 with offset 0, 2 gives the same
        // point.
        auto frames = [&](double ox, double oy, int count, auto tickAt, auto squashAt) {
            std::vector<cairo_surface_t*> v;
            for (int i = 0; i < count; ++i) {
                // A single frame takes t = 1, which also avoids dividing by zero. Seven frames run
                // from 0 to 1 in steps of one sixth, both ends included.
                double t = count == 1 ? 1.0 : i / (count - 1.0);
                v.push_back(checkFrame(ox + 10, oy - 2 + 40, static_cast<int>(ox) + 180, static_cast<int>(oy) + 170,
                                       tickAt(t), squashAt(t)));
            }
            return v;
        };
        auto none = [](double) { return 0.0; };
        auto full = [](double) { return 1.0; };
        auto grow = [](double t) { return t; };
        auto shrink = [](double t) { return 1 - t; };
        // Zero at both ends and 1 at the middle frame, so an animation starts and ends with an
        // unsquashed box and joins the still pictures without a jump.
        auto bounce = [](double t) { return std::sin(t * M_PI); };
        // The atlas takes over the surfaces in each returned vector and frees them when this block
        // ends, so nothing is destroyed here.
        atlas.addSequence("checkbox", frames(0, 2, 1, none, none));
        // Unticking runs the tick length from 1 down to 0, so its last frame shows an empty box
        // like the resting one.
        atlas.addSequence("checkbox anim reverse", frames(25, 28, 7, shrink, bounce));
        atlas.addSequence("checkbox anim", frames(34, 25, 7, grow, bounce));
        // Shows the full tick without squash, the same state in which the ticking animation ends.
        atlas.addSequence("checkbox finish", frames(3, 12, 1, full, none));
        atlas.write(ctx.tree, "default", "images/checkboxanim");
    }
    // The preview is optional: with no sheets folder set, only the asset files are written.
    if (!ctx.sheets.empty()) preview.save(ctx.sheets / "badges.png");
}
