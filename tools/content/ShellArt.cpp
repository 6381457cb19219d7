// The title screen, the menus and the small shell pictures.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AssetTree.h"
#include "AtlasBuilder.h"
#include "Canvas.h"
#include "DrawFonts.h"
#include "Generators.h"
#include "Palette.h"
#include "Rng.h"
#include "Score.h"
#include "SheetWriter.h"

namespace {

// The surface is not released here: callers go on using it and destroy it themselves.
void savePng(GenContext& ctx, const std::string& library, const std::string& key, cairo_surface_t* s) {
    auto png = canvas::encodePng(s);
    ctx.tree.writeBytes(library, key + ".png", png.data(), png.size());
}

// One set of colours for scene(). hillNear stays ink in all variants, so the front ridge is
// equally dark in each; the other fields are each changed by at least one variant.
struct SceneColours {
    Rgba skyTop, skyBottom, hillNear, hillFar, moon, glow;
};

// Starts from the night colours and overrides what a variant changes, so "night", or a name that
// none of the tests match, gets the defaults. "title" replaces just the sky and keeps the night
// moon, glow and hills.
SceneColours sceneColours(const std::string& variant) {
    SceneColours c{Palette::get("night"),  Palette::get("dusk"),      Palette::get("ink"),
                   Palette::get("violet"), Palette::get("moon_warm"), Palette::get("amber")};
    if (variant == "blue") {
        c.skyTop = Palette::get("ink");
        c.skyBottom = Palette::get("teal_dk");
        c.hillFar = Palette::get("slate");
        c.glow = Palette::get("teal");
        c.moon = Palette::get("moon");
    }
    if (variant == "magenta") {
        c.skyTop = Palette::get("violet");
        c.skyBottom = Palette::get("plum").mix(Palette::get("ember"), 0.35);
        c.hillFar = Palette::get("dusk");
        c.glow = Palette::get("ember");
    }
    if (variant == "title") {
        c.skyTop = Palette::get("ink");
        c.skyBottom = Palette::get("violet");
    }
    return c;
}

// The moonlit hills that stand behind every menu.
cairo_surface_t* scene(const std::string& variant, int w = 1280, int h = 720, double moonX = 0.5) {
    // Painted back to front: sky, stars, halo, moon, far hills, near hills, lanterns. The new
    // surface belongs to the caller.
    SceneColours c = sceneColours(variant);
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* sky = canvas::vertical(0, h, c.skyTop, c.skyBottom);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    // The fixed seed gives the same stars and lanterns on each call of the same size, so the
    // variants differ in colour alone. Both use one stream: the lanterns take the numbers that
    // follow the 140 stars, so a change to the star loop moves the lanterns too.
    Rng rng(7);
    for (int i = 0; i < 140; ++i) {
        double x = rng.range(0, w), y = rng.range(0, h * 0.7), r = rng.range(0.6, 2.0);
        // Stars dim towards the horizon: y stays within 0.7 of the height, so the last factor
        // falls from 1 at the top to 0.3 at the lowest.
        canvas::setColor(cr, Palette::get("moon"), rng.range(0.25, 0.9) * (1 - y / h));
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    double mx = w * moonX, my = h * 0.3, mr = h * 0.16;
    cairo_pattern_t* halo = canvas::radial(mx, my, mr * 3.2, c.glow.withAlpha(0.35), c.glow.withAlpha(0));
    cairo_set_source(cr, halo);
    cairo_paint(cr);
    cairo_pattern_destroy(halo);
    cairo_arc(cr, mx, my, mr, 0, 2 * M_PI);
    // The gradient starts 0.3 radii up and left of the centre. The farthest rim point is about
    // 1.42 radii from there, so a radius of 1.4 spreads the shading over nearly the whole disc.
    cairo_pattern_t* face = canvas::radial(mx - mr * 0.3, my - mr * 0.3, mr * 1.4, c.moon, c.moon.mix(c.glow, 0.45));
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    // Craters.
    for (auto [dx, dy, rr] : std::array<std::array<double, 3>, 4>{
             {{-0.3, 0.1, 0.18}, {0.25, -0.25, 0.12}, {0.2, 0.35, 0.1}, {-0.05, -0.45, 0.07}}}) {
        // Offsets and sizes are fractions of the moon's radius, so the craters scale with it.
        cairo_arc(cr, mx + dx * mr, my + dy * mr, rr * mr, 0, 2 * M_PI);
        canvas::setColor(cr, c.glow, 0.25);
        cairo_fill(cr);
    }
    // Two ranges of hills, the far one lit from the moon.
    for (int layer = 0; layer < 2; ++layer) {
        double base = h * (layer == 0 ? 0.68 : 0.8), amp = h * (layer == 0 ? 0.09 : 0.07);
        cairo_move_to(cr, 0, h);
        for (int x = 0; x <= w; x += 8) {
            // The weights 0.6 and 0.4 add up to 1, so the ridge stays within amp of base; the far
            // hills' gradient relies on that by starting at base - amp. The layer terms shift the
            // phases so that the two ridges do not run parallel.
            double y = base - amp * (0.6 * std::sin(x * 0.006 + layer * 2.1) + 0.4 * std::sin(x * 0.017 + layer));
            cairo_line_to(cr, x, y);
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        if (layer == 0) {
            cairo_pattern_t* g = canvas::vertical(base - amp, h, c.hillFar.mix(c.glow, 0.15), c.hillFar.scaled(0.6));
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        } else {
            canvas::setColor(cr, c.hillNear);
            cairo_fill(cr);
        }
    }
    // Lanterns in the valley.
    for (int i = 0; i < 9; ++i) {
        double x = rng.range(40, w - 40), y = h * rng.range(0.83, 0.95);
        cairo_pattern_t* l =
            canvas::radial(x, y, 16, Palette::get("amber").withAlpha(0.9), Palette::get("amber").withAlpha(0));
        cairo_set_source(cr, l);
        cairo_arc(cr, x, y, 16, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(l);
    }
    cairo_destroy(cr);
    return s;
}

// Turns the surface grey in place, raising black to `lift`. Pixels are handled as 32-bit words
// whose top byte, the alpha, is kept. The picture must be opaque: cairo stores colour
// premultiplied, so a lifted transparent pixel would hold more colour than its alpha allows.
void desaturate(cairo_surface_t* s, double lift) {
    // Cairo needs a flush before its pixels are touched directly and a mark_dirty afterwards, or
    // pending drawing and cached copies could disagree with the memory.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s),
        stride = cairo_image_surface_get_stride(s);
    unsigned char* d = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(d + y * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            double r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            double l = 0.3 * r + 0.59 * g + 0.11 * b;
            // With lift 70, a luma of 0 becomes 70 and 100 becomes 160. From about 204 up the
            // result reaches 255, and min() keeps it from spilling into the next channel.
            l = std::min(255.0, lift + l * (255.0 - lift) / 255.0 * 1.25);
            uint32_t v = static_cast<uint32_t>(l);
            row[x] = (p & 0xff000000u) | (v << 16) | (v << 8) | v;
        }
    }
    cairo_surface_mark_dirty(s);
}

// Lettering in the display face: gradient fill, thick dark outline, drop shadow; `glowing`
// adds the teal halo of a highlighted menu entry.
void letter(cairo_t* cr, const std::string& text, double size, double x, double y, const Rgba& top, const Rgba& bottom,
            double outline, uint64_t seed, bool glowing = false, double wobble = 1.2) {
    // Halo, shadow and face each build the text path again with the same seed and wobble, so that
    // the shapes line up. y is the baseline.
    const FontFile& font = DrawFonts::get("display");
    if (glowing) {
        canvas::textPath(cr, font, size, text, x, y);
        canvas::wobblePath(cr, wobble, seed);
        canvas::glow(cr, Palette::get("teal"), outline * 3.2, 0.9);
        cairo_new_path(cr);
    }
    // The shadow falls down and slightly right in proportion to the outline: for outline 8, by 6.4
    // and 2.4 px.
    canvas::textPath(cr, font, size, text, x + outline * 0.3, y + outline * 0.8);
    canvas::wobblePath(cr, wobble, seed);
    canvas::setColor(cr, Palette::get("ink"), 0.6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, outline * 2);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    canvas::textPath(cr, font, size, text, x, y);
    canvas::wobblePath(cr, wobble, seed);
    // The gradient runs from 0.75 of the size above the baseline down to it: size 170 at y 230
    // spans 102.5 to 230.
    cairo_pattern_t* fill = canvas::vertical(y - size * 0.75, y, top, bottom);
    canvas::fillAndOutline(cr, fill, Palette::get("ink"), outline * 2);
    cairo_pattern_destroy(fill);
}

cairo_surface_t* logoFrame(double scale) {
    const int w = 820, h = 440;
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    // Moving the centre to the origin and back scales the picture about its centre, so everything
    // below uses unscaled coordinates. At 1.07 the moon's centre goes from (560, 168) to about
    // (570.5, 164.4).
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -w / 2.0, -h / 2.0);
    // A crescent moon behind the name.
    double mx = 560, my = 168, mr = 120;
    cairo_pattern_t* halo =
        canvas::radial(mx, my, mr * 1.38, Palette::get("amber").withAlpha(0.45), Palette::get("amber").withAlpha(0));
    cairo_set_source(cr, halo);
    cairo_arc(cr, mx, my, mr * 1.38, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);
    // The crescent: a disc with a bite cleared out of it, the bite's edge outlined too.
    cairo_push_group(cr);
    cairo_arc(cr, mx, my, mr, 0, 2 * M_PI);
    cairo_pattern_t* moon = canvas::vertical(my - mr, my + mr, Palette::get("moon_warm"), Palette::get("amber"));
    canvas::fillAndOutline(cr, moon, Palette::get("ink"), 10);
    cairo_pattern_destroy(moon);
    // CLEAR erases whatever lies beneath it, which is why the moon is built in a group of its own;
    // drawn straight on the surface, the bite would cut through the halo as well.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_arc(cr, mx + 48, my - 30, mr * 0.88, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // The clip is the disc plus 5 px, the outer half of its 10 px outline, so the bite's edge line
    // ends where the moon's own outline does.
    cairo_arc(cr, mx, my, mr + 5, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_arc(cr, mx + 48, my - 30, mr * 0.88, 0, 2 * M_PI);
    canvas::setColor(cr, Palette::get("ink"));
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
    cairo_reset_clip(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    letter(cr, "GRIM", 170, 70, 230, Palette::get("moon"), Palette::get("mist"), 8, 11, false, 0);
    letter(cr, "TUNE", 170, 190, 380, Palette::get("teal").mix(Palette::get("moon"), 0.4), Palette::get("teal_dk"), 8,
           12, false, 0);
    // Three notes drifting off the crescent.
    for (int i = 0; i < 3; ++i) {
        double nx = 650 + i * 42, ny = 300 - i * 50;
        cairo_new_path(cr);
        cairo_arc(cr, nx, ny, 13, 0, 2 * M_PI);
        cairo_move_to(cr, nx + 11, ny);
        cairo_line_to(cr, nx + 11, ny - 46);
        cairo_line_to(cr, nx + 28, ny - 34);
        canvas::setColor(cr, Palette::get("ink"));
        cairo_set_line_width(cr, 9);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The kept path is stroked twice, 9 wide in ink and then 4 wide in amber, which leaves a
        // 2.5 px dark rim on each side.
        cairo_stroke_preserve(cr);
        canvas::setColor(cr, Palette::get("amber"));
        cairo_set_line_width(cr, 4);
        cairo_stroke_preserve(cr);
        // The head is filled from a new path, because filling the old one would also fill the
        // corner between stem and flag.
        cairo_new_path(cr);
        cairo_arc(cr, nx, ny, 11, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return s;
}

// The title's dancer: a lantern-bearing moth spirit swaying on a crescent.
cairo_surface_t* dancerFrame(double sway, double bob) {
    // sway is a rotation in radians and bob a lift in pixels; 0 for both is the rest pose. The
    // transforms are nested: wings, head and lantern move with the body, while the seat is drawn
    // before them and stays put.
    const int w = 480, h = 600;
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    const Rgba ink = Palette::get("ink");
    cairo_translate(cr, 0, -10);
    // The crescent seat.
    cairo_new_path(cr);
    // The inner arc is centred 40 px higher and runs back the other way, so the closed path is a
    // crescent, 40 px thick in the middle (y 530 to 570).
    cairo_arc(cr, 240, 420, 150, 0.15 * M_PI, 0.85 * M_PI);
    cairo_arc_negative(cr, 240, 380, 150, 0.78 * M_PI, 0.22 * M_PI);
    cairo_close_path(cr);
    cairo_pattern_t* seat = canvas::vertical(420, 570, Palette::get("moon_warm"), Palette::get("amber_dk"));
    canvas::fillAndOutline(cr, seat, ink, 10);
    cairo_pattern_destroy(seat);
    cairo_save(cr);
    // The origin becomes the middle of the cloak's hem, so the body tilts about its seat. y grows
    // downwards, so subtracting bob raises it.
    cairo_translate(cr, 240, 450 - bob);
    cairo_rotate(cr, sway);
    // Wings.
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        // Scaling x by -1 draws the other wing from the same numbers; the save and restore in each
        // turn keep the flip from carrying over.
        cairo_scale(cr, side, 1);
        cairo_new_path(cr);
        cairo_move_to(cr, 20, -200);
        cairo_curve_to(cr, 150, -330 - bob * 2, 230, -220, 150, -140);
        cairo_curve_to(cr, 200, -90, 140, -20, 40, -110);
        cairo_close_path(cr);
        cairo_pattern_t* wing = canvas::vertical(-330, -40, Palette::get("teal").withAlpha(0.85), Palette::get("dusk"));
        canvas::fillAndOutline(cr, wing, ink, 9);
        cairo_pattern_destroy(wing);
        cairo_arc(cr, 120, -200, 20, 0, 2 * M_PI);
        canvas::setColor(cr, Palette::get("amber"), 0.9);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // Cloaked body.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -250);
    cairo_curve_to(cr, 90, -240, 110, -60, 95, 0);
    cairo_curve_to(cr, 40, 12, -40, 12, -95, 0);
    cairo_curve_to(cr, -110, -60, -90, -240, 0, -250);
    cairo_close_path(cr);
    cairo_pattern_t* cloak = canvas::vertical(-250, 0, Palette::get("plum"), Palette::get("violet"));
    canvas::fillAndOutline(cr, cloak, ink, 10);
    cairo_pattern_destroy(cloak);
    // Face in the hood, with glowing eyes and antennae.
    cairo_save(cr);
    cairo_translate(cr, 0, -185);
    // The head tilts a further 0.6 of the sway on top of the body's, so 0.224 radians in all at a
    // sway of 0.14.
    cairo_rotate(cr, sway * 0.6);
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        cairo_move_to(cr, side * 18, -50);
        // Adding bob at the tip takes back the body's lift along the body's own axis, so the
        // antennae bend as it rises. The ball below uses the same end point and must change with
        // it.
        cairo_curve_to(cr, side * 30, -100, side * 70, -110, side * 80, -90 + bob);
        canvas::setColor(cr, ink);
        cairo_set_line_width(cr, 7);
        cairo_stroke(cr);
        cairo_arc(cr, side * 80, -90 + bob, 10, 0, 2 * M_PI);
        canvas::setColor(cr, Palette::get("amber"));
        cairo_fill_preserve(cr);
        canvas::setColor(cr, ink);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_save(cr);
    // The squash is undone before outlining. The path keeps its shape, but a pen used under the
    // scale would draw a line of uneven width.
    cairo_scale(cr, 1.0, 0.85);
    cairo_arc(cr, 0, 0, 56, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_pattern_t* face = canvas::vertical(-50, 50, Palette::get("night"), Palette::get("ink"));
    canvas::fillAndOutline(cr, face, ink, 8);
    cairo_pattern_destroy(face);
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, side * 22, -4);
        cairo_scale(cr, 1.0, 1.4);
        cairo_arc(cr, 0, 0, 9, 0, 2 * M_PI);
        cairo_restore(cr);
        canvas::glow(cr, Palette::get("teal"), 10, 0.8);
        canvas::setColor(cr, Palette::get("teal").mix(Palette::get("moon"), 0.5));
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // The swinging lantern.
    cairo_save(cr);
    cairo_translate(cr, 80, -90);
    // The lantern turns against the body: -2.2 times the sway inside a frame already turned by 1
    // makes -1.2 on screen, or -0.168 radians at 0.14.
    cairo_rotate(cr, -sway * 2.2);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 0, 60);
    canvas::setColor(cr, ink);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_pattern_t* lamp =
        canvas::radial(0, 85, 70, Palette::get("amber").withAlpha(0.55), Palette::get("amber").withAlpha(0));
    cairo_set_source(cr, lamp);
    cairo_arc(cr, 0, 85, 70, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(lamp);
    canvas::roundedRect(cr, -22, 60, 44, 52, 10);
    cairo_pattern_t* glass = canvas::vertical(60, 112, Palette::get("moon_warm"), Palette::get("amber"));
    canvas::fillAndOutline(cr, glass, ink, 7);
    cairo_pattern_destroy(glass);
    cairo_restore(cr);
    cairo_restore(cr);
    cairo_destroy(cr);
    return s;
}

// One frame of the prompt, centred by its measured width. The seed picks the wobble of the
// letters, so frames with different seeds shimmer when played in turn.
cairo_surface_t* enterFrame(const Rgba& top, const Rgba& bottom, bool glowing, uint64_t seed) {
    const int w = 1040, h = 120;
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    const std::string text = "PRESS ENTER TO BEGIN";
    auto box = canvas::measure(DrawFonts::get("display"), 72, text);
    letter(cr, text, 72, (w - box.advance) / 2, 88, top, bottom, 6, seed, glowing, 0.8);
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* portalLogo() {
    const int w = 360, h = 300;
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    const Rgba ink = Palette::get("ink");
    cairo_arc(cr, w / 2.0, 120, 105, 0, 2 * M_PI);
    cairo_pattern_t* bg = canvas::vertical(15, 225, Palette::get("teal"), Palette::get("teal_dk"));
    canvas::fillAndOutline(cr, bg, ink, 12);
    cairo_pattern_destroy(bg);
    // A valley under the play sign.
    cairo_save(cr);
    // Radius 99 is the disc's 105 less the inner half of its 12 px outline, so the valley does not
    // paint over the rim. The restore below lifts the clip again for the play sign.
    cairo_arc(cr, w / 2.0, 120, 99, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_move_to(cr, 60, 230);
    cairo_line_to(cr, 130, 150);
    cairo_line_to(cr, 180, 190);
    cairo_line_to(cr, 240, 140);
    cairo_line_to(cr, 310, 230);
    cairo_close_path(cr);
    canvas::setColor(cr, Palette::get("slate"));
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_move_to(cr, 150, 60);
    cairo_line_to(cr, 230, 110);
    cairo_line_to(cr, 150, 160);
    cairo_close_path(cr);
    cairo_pattern_t* play = canvas::vertical(60, 160, Palette::get("moon"), Palette::get("amber"));
    canvas::fillAndOutline(cr, play, ink, 10);
    cairo_pattern_destroy(play);
    letter(cr, "playvale", 64, 42, 285, Palette::get("moon"), Palette::get("mist"), 5, 3, false, 0);
    cairo_destroy(cr);
    return s;
}

}  // namespace

// Writes the title's pictures, atlases and layout file, then, when a sheets folder is set, two
// previews. The frame vectors are still read for the previews after the atlases are written.
void generateTitle(GenContext& ctx) {
    SheetWriter preview(1300, Palette::get("night"), 0.5);
    cairo_surface_t* bg = scene("title", 1280, 720, 0.33);
    savePng(ctx, "default", "images/titleBG", bg);

    AtlasBuilder logo;
    std::vector<cairo_surface_t*> bump;
    for (int i = 0; i < 12; ++i) {
        double t = i / 11.0;
        // The scale eases from 1.07 to exactly 1: the sixth frame has about 1.021 and the last
        // 1.0, so the bump shrinks fast at first and then settles.
        bump.push_back(logoFrame(1.0 + 0.07 * (1 - t) * (1 - t)));
    }
    logo.addSequence("logo bumpin", bump);
    logo.write(ctx.tree, "default", "images/logoBumpin");

    AtlasBuilder dancer;
    std::vector<cairo_surface_t*> dance;
    const double maxSway = 0.14;
    for (int i = 0; i < 31; ++i) {
        double sway = 0, bob = 0;
        // Frames 0 to 14 sway one way, 15 to 29 the other, and frame 30 keeps the rest pose.
        // Dividing by 14 makes each half start and end upright, with its peak in the middle: frame
        // 7 has sway -0.14 and bob 14. The halves therefore join without a jump.
        if (i < 15) {
            double p = std::sin(M_PI * i / 14.0);
            sway = -maxSway * p;
            bob = 14 * p;
        } else if (i < 30) {
            double p = std::sin(M_PI * (i - 15) / 14.0);
            sway = maxSway * p;
            bob = 14 * p;
        }
        dance.push_back(dancerFrame(sway, bob));
    }
    dancer.addSequence("gfDance", dance);
    dancer.write(ctx.tree, "default", "images/gfDanceTitle");

    AtlasBuilder enter;
    const Rgba moon = Palette::get("moon"), mist = Palette::get("mist"), teal = Palette::get("teal");
    // Three seeds of one look, so just the wobble changes while idle. The pressed sequence also
    // alternates glowing moon and plain teal lettering, which makes it flash.
    enter.addSequence("ENTER IDLE", {enterFrame(moon, mist, false, 1), enterFrame(moon, mist, false, 2),
                                     enterFrame(moon, mist, false, 3)});
    enter.addSequence("ENTER PRESSED", {enterFrame(moon, moon, true, 4), enterFrame(teal, teal, false, 5),
                                        enterFrame(moon, moon, true, 6), enterFrame(teal, teal, false, 7)});
    enter.addSequence("ENTER FREEZE", {enterFrame(moon, moon, false, 8)});
    enter.write(ctx.tree, "default", "images/titleEnter");

    cairo_surface_t* portal = portalLogo();
    savePng(ctx, "default", "images/playvale_logo", portal);

    // The layout file, timed from the same tempo as the menu music.
    Score menu = Score::parse(ctx.content / "music" / "freakyMenu.txt");
    nlohmann::ordered_json layout;
    // These positions are repeated as plain numbers in the composed preview below: logo (20, 30),
    // dancer (760, 30), prompt (120, 584). Change both together, or the preview stops matching the
    // layout.
    layout["titlex"] = 20;
    layout["titley"] = 30;
    layout["startx"] = 120;
    layout["starty"] = 584;
    layout["gfx"] = 760;
    layout["gfy"] = 30;
    layout["backgroundSprite"] = "titleBG";
    layout["bpm"] = menu.bpm;
    ctx.tree.writeText("default", "images/gfDanceTitle.json", layout.dump(1, '\t') + "\n");

    if (!ctx.sheets.empty()) {
        // The title as the screen composes it: background, dancer, logo, press-enter line.
        cairo_surface_t* shot = canvas::surface(1280, 720);
        cairo_t* cr = cairo_create(shot);
        cairo_set_source_surface(cr, bg, 0, 0);
        cairo_paint(cr);
        cairo_set_source_surface(cr, dancer.placed().empty() ? bg : dance[0], 760, 30);
        cairo_paint(cr);
        cairo_set_source_surface(cr, bump.back(), 20, 30);
        cairo_paint(cr);
        cairo_surface_t* idle = enterFrame(moon, mist, false, 1);
        cairo_set_source_surface(cr, idle, 120, 584);
        cairo_paint(cr);
        cairo_surface_destroy(idle);
        cairo_destroy(cr);
        auto png = canvas::encodePng(shot);
        std::FILE* f = std::fopen((ctx.sheets / "title-screen.png").c_str(), "wb");
        if (f) {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
        cairo_surface_destroy(shot);
        for (int i : {0, 4, 7, 14, 20, 30}) preview.add(dance[static_cast<size_t>(i)], "gfDance" + std::to_string(i));
        preview.newRow();
        preview.add(bump[0], "logo bumpin0000");
        preview.add(portal, "playvale_logo");
        preview.save(ctx.sheets / "title-pieces.png");
    }
    // The preview holds its own reference to the portal picture, so releasing it here does not
    // pull it away.
    cairo_surface_destroy(bg);
    cairo_surface_destroy(portal);
}

// Writes the backgrounds, then one atlas for each menu entry with a plain and a highlighted
// sequence. The preview sheet is filled on each run but saved just when a sheets folder is set.
void generateMenus(GenContext& ctx) {
    for (auto [name, variant] : std::array<std::pair<const char*, const char*>, 3>{
             {{"menuBG", "night"}, {"menuBGBlue", "blue"}, {"menuBGMagenta", "magenta"}}}) {
        cairo_surface_t* s = scene(variant);
        savePng(ctx, "default", std::string("images/") + name, s);
        cairo_surface_destroy(s);
    }
    // Drawn again from the same variant as menuBG; the fixed seed inside scene() makes the grey
    // picture match it shape for shape.
    cairo_surface_t* desat = scene("night");
    desaturate(desat, 70);
    savePng(ctx, "default", "images/menuDesat", desat);
    cairo_surface_destroy(desat);

    // The first string goes into the atlas file name and its sequence names; the second is the
    // lettering.
    const std::array<std::pair<const char*, const char*>, 7> entries = {{{"story_mode", "STORY MODE"},
                                                                         {"freeplay", "FREEPLAY"},
                                                                         {"credits", "CREDITS"},
                                                                         {"options", "OPTIONS"},
                                                                         {"mods", "MODS"},
                                                                         {"awards", "AWARDS"},
                                                                         {"donate", "DONATE"}}};
    SheetWriter preview(1300, Palette::get("violet"), 0.6);
    for (const auto& entry : entries) {
        // Named copies rather than a structured binding, which not every compiler lets a lambda capture.
        const char* id = entry.first;
        const char* label = entry.second;
        AtlasBuilder atlas;
        auto box = canvas::measure(DrawFonts::get("display"), 104, label);
        // The text starts at x 45, so the extra 90 leaves 45 px on both sides for the outline and
        // halo.
        int w = static_cast<int>(box.advance) + 90, h = 150;
        // k changes just the seed, 20 to 22 for plain and 40 to 42 for selected, so each sequence
        // gets three wobbling frames of one size. The lambda captures this turn's variables by
        // reference and must not outlive the turn.
        auto frame = [&](bool selected, int k) {
            cairo_surface_t* s = canvas::surface(w, h);
            cairo_t* cr = cairo_create(s);
            if (selected)
                letter(cr, label, 104, 45, 112, Palette::get("moon"),
                       Palette::get("teal").mix(Palette::get("moon"), 0.5), 8, 40 + k, true, 1.4);
            else
                letter(cr, label, 104, 45, 112, Palette::get("amber").mix(Palette::get("moon_warm"), 0.5),
                       Palette::get("amber_dk"), 8, 20 + k, false, 1.0);
            cairo_destroy(cr);
            return s;
        };
        std::vector<cairo_surface_t*> basic, white;
        for (int k = 0; k < 3; ++k) {
            basic.push_back(frame(false, k));
            white.push_back(frame(true, k));
        }
        preview.add(basic[0], std::string(id) + " basic");
        preview.add(white[0], std::string(id) + " white");
        atlas.addSequence(std::string(id) + " basic", basic);
        atlas.addSequence(std::string(id) + " white", white);
        atlas.write(ctx.tree, "default", std::string("images/mainmenu/menu_") + id);
    }
    if (!ctx.sheets.empty()) preview.save(ctx.sheets / "main-menu.png");
}
