// The nine built-in stages: their stage files, every prop picture and atlas they name, and a
// preview of each stage as the play screen frames it, for a person to look at.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "AssetTree.h"
#include "AtlasBuilder.h"
#include "Canvas.h"
#include "CharacterRig.h"
#include "DrawFonts.h"
#include "Generators.h"
#include "OggEncoder.h"
#include "Palette.h"
#include "Rng.h"
#include "Score.h"
#include "Synth.h"

namespace fs = std::filesystem;

namespace {

Rgba P(const char* name) { return Palette::get(name); }
Rgba H(unsigned rgb) { return Palette::hex(rgb); }

// A picture being drawn: the surface and its context, released together.
struct Pic {
    // The context is created from the surface, so s must stay declared before cr: members are
    // initialised in declaration order, whatever order the constructor lists them in.
    cairo_surface_t* s;
    cairo_t* cr;
    Pic(int w, int h) : s(canvas::surface(w, h)), cr(cairo_create(s)) {}
    // Both pointers are null after take(), and the checks let a picture that has handed its
    // surface over be destroyed without releasing it a second time.
    ~Pic() {
        if (cr) cairo_destroy(cr);
        if (s) cairo_surface_destroy(s);
    }
    // A copy would hold the same two pointers and release them twice, so a picture can be lent by
    // reference or given away through take(), but not copied.
    Pic(const Pic&) = delete;
    Pic& operator=(const Pic&) = delete;
    // Hands the surface over (to an atlas or the preview list).
    cairo_surface_t* take() {
        // The context goes first, dropping its own hold on the surface, so the caller receives the
        // one reference this object had and must release it or pass it on. Nothing can be drawn
        // through this Pic afterwards, as cr is null.
        cairo_destroy(cr);
        cr = nullptr;
        cairo_surface_t* out = s;
        s = nullptr;
        return out;
    }
};

using Frame = std::function<void(cairo_t*, double t)>;

// One prop of a stage as the stage build places it, kept for the preview.
struct Placed {
    // An entry in StageBuild::placed owns one reference to its picture, which ~StageBuild
    // releases. The struct has no destructor of its own, so preview() can also build a temporary
    // Placed around a frame that a Standing owns.
    cairo_surface_t* picture;  // first frame, untrimmed
    // x and y are world coordinates of the top left corner. sx and sy say how much of the camera's
    // movement the prop follows: preview() draws it at x - scrollX * sx, so with the camera
    // scrolled by 200 a prop at 0.1 moves 20 pixels and one at 1 moves the full 200. A factor of 0
    // pins it to the screen.
    double x, y, sx, sy, scale;
    bool additive = false;
    double alpha = 1;
    bool flip = false;
    bool centreScale = false;  // scaled about its centre (a sprite's scale) instead of resized from its corner
};

// One stage under construction. The stage functions call still() and sheet(), which write files
// into `library` and append to `placed`; preview() then paints `placed` from first to last, so the
// order of calls is the order from back to front. Pass it by reference: a copy would release the
// same pictures again.
struct StageBuild {
    GenContext& ctx;
    std::string library;
    std::vector<Placed> placed;

    ~StageBuild() {
        // One release per entry, so an entry that shares a picture with another must have taken
        // its own reference before it was added.
        for (auto& p : placed) cairo_surface_destroy(p.picture);
    }

    // `key` is the path below images/ without its extension and may contain folders, as in
    // "philly/sky". The surface is only read here and stays with the caller.
    void png(const std::string& key, cairo_surface_t* s) {
        auto bytes = canvas::encodePng(s);
        ctx.tree.writeBytes(library, "images/" + key + ".png", bytes.data(), bytes.size());
    }

    // A still picture; `scale` is the stage build's sizing (w x k) for the preview.
    void still(const std::string& key, int w, int h, const std::function<void(cairo_t*)>& draw, double x, double y,
               double sx = 1, double sy = 1, double scale = 1, bool place = true) {
        // The picture is written whether or not it is placed; `place` only decides if the preview
        // shows it. Callers pass false for things absent from the stage's opening view, and for a
        // low-detail variant whose full version already stands there.
        Pic p(w, h);
        draw(p.cr);
        // Drawing has to be finished in the surface's memory before its pixels are read for the
        // PNG, since the context is still open at this point.
        cairo_surface_flush(p.s);
        png(key, p.s);
        // The list takes an additional reference because p releases its own when this function
        // returns. Callers that adjust placed.back() must do so straight after a call that placed
        // something, or they change another prop.
        if (place) placed.push_back({cairo_surface_reference(p.s), x, y, sx, sy, scale});
    }

    // An animated sheet: each animation is `frames` pictures of its prefix drawn at t = i / frames.
    struct Anim {
        // t stays below 1: four frames are drawn at 0, 0.25, 0.5 and 0.75. A motion built on
        // wave(t) therefore closes its loop without drawing the starting pose twice.
        std::string prefix;
        int frames;
        Frame draw;
    };
    void sheet(const std::string& key, int w, int h, const std::vector<Anim>& anims, double x, double y, double sx = 1,
               double sy = 1, double scale = 1, bool place = true) {
        // The atlas gathers the sequences of every animation and is written once after the last,
        // under a single key. The surfaces made here are handed to it through take().
        AtlasBuilder atlas;
        cairo_surface_t* first = nullptr;
        for (auto& a : anims) {
            std::vector<cairo_surface_t*> frames;
            for (int i = 0; i < a.frames; ++i) {
                // A new picture for each frame gives the draw function a clean context, so it may
                // translate, rotate, or switch off antialiasing without restoring anything. It
                // also means that no drawing carries over from the frame before.
                Pic p(w, h);
                a.draw(p.cr, static_cast<double>(i) / a.frames);
                cairo_surface_t* s = p.take();
                // The preview needs one picture per prop, and the very first frame of the first
                // animation stands for the whole sheet. The extra reference keeps it alive
                // independently of the atlas.
                if (!first) first = cairo_surface_reference(s);
                frames.push_back(s);
            }
            atlas.addSequence(a.prefix, frames);
        }
        atlas.write(ctx.tree, library, "images/" + key);
        // The reference taken for the preview ends up in one of two places: in the list, which
        // releases it later, or dropped at once when the sheet is not placed.
        if (place && first) placed.push_back({first, x, y, sx, sy, scale});
        else if (first) cairo_surface_destroy(first);
    }
};

// --- shared motifs ---------------------------------------------------------------------------

void fillRect(cairo_t* cr, double x, double y, double w, double h, const Rgba& c) {
    canvas::setColor(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// Fills the current path and strokes it with the dark outline; the path is consumed.
void fillOutline(cairo_t* cr, const Rgba& fill, double width) {
    canvas::setColor(cr, fill);
    // Filling with preserve keeps the path for the stroke, which then consumes it. The stroke is
    // centred on the path, so half of `width` falls outside the shape and half covers its fill.
    // The line width and round joins stay set on the context afterwards.
    cairo_fill_preserve(cr);
    canvas::setColor(cr, P("ink"));
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Blends from `top` at y to `bottom` at y + h. The pattern can be destroyed right after use
// because the context holds its own reference while it is the source; the other gradient drawings
// here rely on the same rule.
void gradientRect(cairo_t* cr, double x, double y, double w, double h, const Rgba& top, const Rgba& bottom) {
    cairo_pattern_t* g = canvas::vertical(y, y + h, top, bottom);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void stars(cairo_t* cr, double w, double h, int count, uint64_t seed, double alpha = 0.8) {
    // The fixed seed puts the stars in the same places on every run. Four numbers are drawn per
    // star, in the order x, y, radius, opacity; one more or one fewer draw would move every star
    // after the first.
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        double x = rng.range(0, w), y = rng.range(0, h), r = rng.range(0.8, 2.4);
        canvas::setColor(cr, P("moon"), rng.range(0.2, alpha));
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// A glow that fades out at 3.5 radii, then the disc over it; a radius of 120 gives a glow reaching
// 420 pixels. The path must be empty on entry, since cairo_arc joins its start to any point left
// over from earlier drawing.
void moon(cairo_t* cr, double x, double y, double r, const Rgba& face, const Rgba& glow) {
    cairo_pattern_t* halo = canvas::radial(x, y, r * 3.5, glow.withAlpha(0.35), glow.withAlpha(0));
    cairo_set_source(cr, halo);
    cairo_paint(cr);
    cairo_pattern_destroy(halo);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    // The centre of the shading sits 0.3 radii up and to the left of the disc's centre, so the
    // face is brightest there and turns towards the glow colour at the opposite rim.
    cairo_pattern_t* f = canvas::radial(x - r * 0.3, y - r * 0.3, r * 1.4, face, face.mix(glow, 0.4));
    cairo_set_source(cr, f);
    cairo_fill(cr);
    cairo_pattern_destroy(f);
}

// Rolling hills or mountains along a base line.
void ridge(cairo_t* cr, double w, double h, double base, double amp, double freq, double phase, const Rgba& c,
           bool sharp = false) {
    // The shape starts at the bottom left, follows the crest in steps of 8 pixels and closes along
    // the bottom edge, so everything beneath the crest is filled. The crest runs slightly past w,
    // which leaves no gap at the right edge when w is not a multiple of 8.
    cairo_move_to(cr, 0, h);
    for (double x = 0; x <= w + 8; x += 8) {
        // The sharp form folds the sine upwards and rescales it to the range -0.4 to 1, leaving
        // kinks at the low points where the sine crosses zero. The smooth form keeps the range -1
        // to 1.
        double s = sharp ? std::abs(std::sin(x * freq + phase)) * 1.4 - 0.4 : std::sin(x * freq + phase);
        // A second sine at 2.7 times the frequency breaks up the regular rhythm. The weights add
        // up to 1, so the crest stays within amp of base: base 820 with amp 90 keeps it between
        // 730 and 910.
        double y = base - amp * (0.65 * s + 0.35 * std::sin(x * freq * 2.7 + phase * 1.3));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    canvas::setColor(cr, c);
    cairo_fill(cr);
}

// A row of buildings; lit windows are drawn only when `windows` is set (in that colour).
void skyline(cairo_t* cr, double w, double base, double minH, double maxH, uint64_t seed, const Rgba& body,
             const Rgba* windows, double windowChance = 0.5, bool windowsOnly = false) {
    // Buildings are laid from left to right until one starts beyond w. The first begins up to 40
    // pixels outside the picture, so the row does not visibly start at the edge, and the gaps
    // between buildings are 4 to 24 pixels wide.
    Rng rng(seed);
    double x = rng.range(-40, 0);
    while (x < w) {
        double bw = rng.range(70, 190), bh = rng.range(minH, maxH);
        // The body reaches 4 pixels below the base line, so it has no visible seam with ground
        // drawn at that height.
        if (!windowsOnly) fillRect(cr, x, base - bh, bw, bh + 4, body);
        if (windows) {
            // Windows are 12 by 16 on a grid of 24 by 30, starting 18 below the roof and stopping
            // 20 short of the base and of the right wall. A building 100 wide at x = 0 gets
            // columns at 12, 36 and 60; the next, at 84, would be past the limit of 80.
            for (double wy = base - bh + 18; wy < base - 20; wy += 30)
                for (double wx = x + 12; wx < x + bw - 20; wx += 24)
                    if (rng.uniform() < windowChance) fillRect(cr, wx, wy, 12, 16, *windows);
        }
        x += bw + rng.range(4, 24);
    }
}

// A person in simple shapes: `feetY` is the floor, `h` the height; the arms hang at angles from
// straight down (radians, positive outwards) and `bob` lowers the body for a dance step.
struct Figure {
    // `hair` also colours the helmet when there is one. `lean` slides the upper body sideways by a
    // tenth of the height per unit, while the feet stay where they are.
    Rgba body, skin, hair, legs;
    double armL = 0.3, armR = 0.3, bob = 0, lean = 0, headTilt = 0;
    bool helmet = false, flipped = false;
};

// All measures are fractions of h, so one pose works at any size. The parts are painted from back
// to front: legs, arms, torso, head, eyes; the torso hides the upper ends of the limbs. With no
// bob the head's top lies about 0.986 h above the floor.
void figure(cairo_t* cr, double x, double feetY, double h, const Figure& f) {
    Rgba ink = P("ink");
    double lw = std::max(2.0, h * 0.025);
    // y grows downwards, so a positive bob moves hips and shoulders towards the floor by the same
    // amount; the torso keeps its length and a negative bob lifts the body.
    double headR = h * 0.12, hipY = feetY - h * 0.42 + f.bob, shoulderY = feetY - h * 0.74 + f.bob;
    double cx = x + f.lean * h * 0.1;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // legs
    for (int s = -1; s <= 1; s += 2) {
        // The hip end follows lean and bob while the foot end uses the unshifted x and feetY, so a
        // dancing figure bends over planted feet instead of sliding.
        cairo_move_to(cr, cx + s * h * 0.06, hipY);
        cairo_line_to(cr, x + s * h * 0.1, feetY);
        canvas::setColor(cr, ink);
        // Each limb is one path stroked twice: a wide ink line, then a narrower coloured one on
        // top, which leaves lw / 2 of ink on either side. At h = 360 a leg is 32.4 wide inside a
        // 41.4 stroke, a rim of 4.5.
        cairo_set_line_width(cr, h * 0.09 + lw);
        cairo_stroke_preserve(cr);
        canvas::setColor(cr, f.legs);
        cairo_set_line_width(cr, h * 0.09);
        cairo_stroke(cr);
    }
    // arms
    for (int s = -1; s <= 1; s += 2) {
        double a = s < 0 ? f.armL : f.armR;
        double len = h * 0.34;
        double ax = cx + s * h * 0.13, ay = shoulderY + h * 0.03;
        cairo_move_to(cr, ax, ay);
        // At angle 0 the hand hangs straight below the shoulder, at about 1.57 the arm is level,
        // and towards 3.14 it points up. Multiplying by s makes a positive angle swing outwards on
        // both sides.
        cairo_line_to(cr, ax + s * std::sin(a) * len, ay + std::cos(a) * len);
        canvas::setColor(cr, ink);
        cairo_set_line_width(cr, h * 0.07 + lw);
        cairo_stroke_preserve(cr);
        canvas::setColor(cr, f.body.scaled(0.85));
        cairo_set_line_width(cr, h * 0.07);
        cairo_stroke(cr);
    }
    // torso
    canvas::roundedRect(cr, cx - h * 0.15, shoulderY, h * 0.3, hipY - shoulderY + h * 0.04, h * 0.06);
    fillOutline(cr, f.body, lw);
    // head
    double hx = cx + std::sin(f.headTilt) * headR, hy = shoulderY - headR * 1.05;
    cairo_arc(cr, hx, hy, headR, 0, 2 * M_PI);
    fillOutline(cr, f.skin, lw);
    if (f.helmet) {
        // In a picture whose y grows downwards, the arc from pi to two pi passes over the top, so
        // this closes into a dome. It is a little wider than the head, at 1.12 radii, and sits
        // over it like a helmet or hat.
        cairo_arc(cr, hx, hy - headR * 0.15, headR * 1.12, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        fillOutline(cr, f.hair, lw);
    } else {
        cairo_arc(cr, hx, hy - headR * 0.2, headR * 0.95, M_PI * 1.05, M_PI * 1.95);
        cairo_close_path(cr);
        canvas::setColor(cr, f.hair);
        cairo_fill(cr);
    }
    // eyes
    double dir = f.flipped ? -1 : 1;
    for (int s = 0; s < 2; ++s) {
        cairo_arc(cr, hx + dir * (headR * 0.15 + s * headR * 0.35), hy + headR * 0.1, headR * 0.1, 0, 2 * M_PI);
        canvas::setColor(cr, ink);
        cairo_fill(cr);
    }
}

// One full cycle as t goes from 0 to 1: wave(0) is 0, wave(0.25) is 1 and wave(0.75) is -1. A
// phase of 0.25 thus starts a motion at its peak.
double wave(double t, double phase = 0) { return std::sin(2 * M_PI * (t + phase)); }

// --- "stage" ---------------------------------------------------------------------------------

void stageStage(StageBuild& b) {
    // Built from back to front, as the preview paints in this order. The wall scrolls at 0.9 and
    // so do floor and lamps, while the curtains at 1.3 move faster than the camera and read as the
    // nearest layer.
    b.still(
        "stageback", 2400, 1300,
        [](cairo_t* cr) {
            gradientRect(cr, 0, 0, 2400, 1300, P("night"), P("violet"));
            stars(cr, 2400, 700, 260, 11);
            moon(cr, 1650, 260, 120, P("moon_warm"), P("amber"));
            ridge(cr, 2400, 1300, 820, 90, 0.004, 0.5, P("dusk"));
            ridge(cr, 2400, 1300, 900, 60, 0.007, 2.0, P("violet"));
            // the back wall of the open-air stage: wooden panels under a lintel
            fillRect(cr, 120, 520, 2160, 780, H(0x2a1a3f));
            for (int i = 0; i < 18; ++i) fillRect(cr, 120 + i * 120, 540, 6, 760, H(0x1d122d));
            fillRect(cr, 80, 470, 2240, 60, H(0x3d2858));
            fillRect(cr, 80, 470, 2240, 8, P("plum"));
        },
        -600, -200, 0.9, 0.9);
    b.still(
        "stagefront", 2400, 420,
        [](cairo_t* cr) {
            gradientRect(cr, 0, 0, 2400, 420, H(0x6b4a3a), H(0x2a1a22));
            for (int i = 0; i < 14; ++i) fillRect(cr, 0, 20 + i * 30, 2400, 3, H(0x3a2530).withAlpha(0.6));
            fillRect(cr, 0, 0, 2400, 20, H(0x8a6450));
            fillRect(cr, 0, 18, 2400, 4, P("ink"));
        },
        -650, 600, 0.9, 0.9, 1.1);
    auto lamp = [](cairo_t* cr) {
        // a theatre lamp hanging from a bar, throwing a soft cone downwards
        cairo_pattern_t* cone = canvas::vertical(120, 700, P("moon_warm").withAlpha(0.35), P("moon_warm").withAlpha(0));
        cairo_move_to(cr, 140, 150);
        cairo_line_to(cr, 180, 150);
        cairo_line_to(cr, 300, 700);
        cairo_line_to(cr, 20, 700);
        cairo_close_path(cr);
        cairo_set_source(cr, cone);
        cairo_fill(cr);
        cairo_pattern_destroy(cone);
        fillRect(cr, 156, 0, 8, 80, P("ink"));
        canvas::roundedRect(cr, 110, 70, 100, 90, 18);
        fillOutline(cr, H(0x3b3550), 5);
        cairo_arc(cr, 160, 160, 34, 0, M_PI);
        canvas::setColor(cr, P("moon_warm"));
        cairo_fill(cr);
    };
    b.still("stage_light", 320, 700, lamp, -125, -100, 0.9, 0.9, 1.1);
    // The second lamp is the same picture at another position, mirrored in the preview. It needs
    // its own reference because the list releases one per entry. Nothing is written to the tree
    // here, as the file already exists.
    b.placed.push_back({cairo_surface_reference(b.placed.back().picture), 1225, -100, 0.9, 0.9, 1.1});
    b.placed.back().flip = true;
    b.still(
        "stagecurtains", 2800, 1400,
        [](cairo_t* cr) {
            auto drape = [&](double x0, double x1, bool left) {
                cairo_move_to(cr, x0, 0);
                cairo_line_to(cr, x1, 0);
                // The outer edge of a drape is straight and its inner edge is curved. The left one
                // runs in from 520 at the top to 400 at the bottom, the right one from 2280 to
                // 2400, so the opening widens downwards.
                double inner = left ? x1 : x0;
                cairo_curve_to(cr, inner + (left ? -60 : 60), 500, inner + (left ? 40 : -40), 900,
                               inner + (left ? -120 : 120), 1400);
                cairo_line_to(cr, left ? x0 : x1, 1400);
                cairo_close_path(cr);
                cairo_pattern_t* g = cairo_pattern_create_linear(x0, 0, x1, 0);
                // Eleven stops of alternating light and dark red across the width give the look of
                // folds without drawing any.
                for (int i = 0; i <= 10; ++i) {
                    Rgba c = (i % 2 ? H(0x7a1f3d) : H(0xa12c4f));
                    cairo_pattern_add_color_stop_rgba(g, i / 10.0, c.r, c.g, c.b, 1);
                }
                cairo_set_source(cr, g);
                cairo_fill_preserve(cr);
                canvas::setColor(cr, P("ink"));
                cairo_set_line_width(cr, 8);
                cairo_stroke(cr);
                cairo_pattern_destroy(g);
            };
            drape(0, 520, true);
            drape(2280, 2800, false);
            // the valance across the top
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, 2800, 0);
            cairo_line_to(cr, 2800, 170);
            // The lower edge is traced from right to left in scallops 200 wide; i = 13 runs from
            // 2800 to 2600. The control points lie at y 260, but a curve of this form reaches only
            // three quarters of the way to them, so each scallop hangs down to 237.5.
            for (int i = 14; i >= 0; --i) cairo_curve_to(cr, i * 200 + 150, 260, i * 200 + 50, 260, i * 200, 170);
            cairo_close_path(cr);
            fillOutline(cr, H(0x8e2546), 8);
            fillRect(cr, 0, 150, 2800, 10, P("amber_dk"));
        },
        -500, -300, 1.3, 1.3, 0.9);
    // Dadbattle spotlight and its smoke.
    b.still(
        "spotlight", 600, 1200,
        [](cairo_t* cr) {
            cairo_move_to(cr, 250, 0);
            cairo_line_to(cr, 350, 0);
            cairo_line_to(cr, 600, 1100);
            cairo_line_to(cr, 0, 1100);
            cairo_close_path(cr);
            cairo_pattern_t* g =
                canvas::vertical(0, 1100, P("moon_warm").withAlpha(0.2), P("moon_warm").withAlpha(0.9));
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            // The pool of light is a circle squashed to 0.22 of its height. The centre is divided
            // by the same factor so that it still lands at y 1100, and the radius of 300 becomes
            // 66, spanning y 1034 to 1166. The path keeps its shape after the restore, so the fill
            // can follow it.
            cairo_save(cr);
            cairo_scale(cr, 1, 0.22);
            cairo_arc(cr, 300, 1100 / 0.22, 300, 0, 2 * M_PI);
            cairo_restore(cr);
            canvas::setColor(cr, P("moon_warm"), 0.9);
            cairo_fill(cr);
        },
        0, 0, 1, 1, 1, false);
    b.still(
        "smoke", 1600, 420,
        [](cairo_t* cr) {
            Rng rng(5);
            for (int i = 0; i < 60; ++i) {
                double x = rng.range(100, 1500), y = rng.range(150, 330), r = rng.range(60, 150);
                cairo_pattern_t* g = canvas::radial(x, y, r, P("mist").withAlpha(0.22), P("mist").withAlpha(0));
                cairo_set_source(cr, g);
                cairo_arc(cr, x, y, r, 0, 2 * M_PI);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
            }
        },
        0, 0, 1, 1, 1, false);
}

// --- "spooky" --------------------------------------------------------------------------------

void spookyScene(cairo_t* cr, double flash, bool low) {
    // `flash` runs from 0, plain night, to 1, full lightning, and mixes most colours towards a
    // pale version. `low` leaves out the stars and nothing else, so both variants share one layout
    // and can stand in the same place.
    const double W = 2000, Hh = 1100;
    Rgba top = H(0x10162b).mix(H(0xc9d6ff), flash), bottom = H(0x2b2446).mix(H(0xf3f0ff), flash);
    gradientRect(cr, 0, 0, W, Hh, top, bottom);
    if (!low) stars(cr, W, 500, 160, 21, 0.7 * (1 - flash));
    moon(cr, 1500, 200, 80, P("moon").mix(H(0xffffff), flash), P("mist"));
    // The bolt is drawn above a flash of 0.3 only. With the levels used by stageSpooky that is
    // frames 0, 2 and 3, while the weak flicker of 0.2 brightens the sky without a bolt.
    if (flash > 0.3) {
        // the bolt
        cairo_move_to(cr, 700, 0);
        double pts[][2] = {{660, 140}, {720, 150}, {640, 320}, {700, 330}, {600, 520}};
        for (auto& p : pts) cairo_line_to(cr, p[0], p[1]);
        canvas::setColor(cr, H(0xffffff), flash);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
    }
    Rgba hill = H(0x1a1430).mix(H(0x8a84b8), flash * 0.6);
    ridge(cr, W, Hh, 700, 80, 0.003, 1.0, hill);
    // the crooked house, up the hill behind the yard
    cairo_save(cr);
    // The house is designed in its own coordinates and then shrunk. Its base at y 820 lands at 170
    // + 820 * 0.62, about 678, above the yard that starts at 740. The restore further down is
    // needed, as the trees and yard use picture coordinates.
    cairo_translate(cr, 330, 170);
    cairo_scale(cr, 0.62, 0.62);
    Rgba wall = H(0x2c2140).mix(H(0x9c92c8), flash * 0.7), roof = H(0x181026).mix(H(0x6c6496), flash * 0.7);
    cairo_move_to(cr, 420, 820);
    cairo_line_to(cr, 440, 380);
    cairo_line_to(cr, 1180, 360);
    cairo_line_to(cr, 1220, 820);
    cairo_close_path(cr);
    fillOutline(cr, wall, 8);
    cairo_move_to(cr, 380, 400);
    cairo_line_to(cr, 800, 140);
    cairo_line_to(cr, 1270, 380);
    cairo_close_path(cr);
    fillOutline(cr, roof, 8);
    Rgba glass = P("amber").mix(H(0xffffff), flash);
    for (auto [x, y] : std::array<std::array<double, 2>, 4>{{{540, 470}, {960, 460}, {540, 630}, {960, 620}}}) {
        canvas::roundedRect(cr, x, y, 130, 110, 8);
        fillOutline(cr, glass, 6);
        fillRect(cr, x + 62, y, 6, 110, P("ink"));
    }
    canvas::roundedRect(cr, 755, 600, 110, 220, 50);
    fillOutline(cr, H(0x140c20), 6);
    cairo_restore(cr);
    // bare trees at both sides
    for (int side = 0; side < 2; ++side) {
        double tx = side ? 1700 : 150;
        cairo_move_to(cr, tx - 30, 900);
        cairo_line_to(cr, tx - 10, 300);
        cairo_line_to(cr, tx + 10, 300);
        cairo_line_to(cr, tx + 30, 900);
        cairo_close_path(cr);
        canvas::setColor(cr, H(0x120b1c));
        cairo_fill(cr);
        cairo_set_line_width(cr, 12);
        for (int k = 0; k < 5; ++k) {
            // Branches alternate between left and right and grow longer as they go down: -120,
            // +130, -140, +150, -160 pixels from the trunk.
            double y = 340 + k * 90, d = (k % 2 ? 1 : -1) * (120 + k * 10);
            cairo_move_to(cr, tx, y);
            cairo_curve_to(cr, tx + d * 0.4, y - 40, tx + d * 0.8, y - 50, tx + d, y - 110);
            cairo_stroke(cr);
        }
    }
    // the yard
    gradientRect(cr, 0, 740, W, Hh - 740, H(0x2f2a3c).mix(H(0xa8a2c4), flash * 0.6), H(0x151120));
}

void stageSpooky(StageBuild& b) {
    b.sheet("halloween_bg", 2000, 1100,
            {{"halloweem bg0", 1, [](cairo_t* cr, double) { spookyScene(cr, 0, false); }},
             {"halloweem bg lightning strike", 6,
              [](cairo_t* cr, double t) {
                  // Turns t back into the frame number. Rounding, unlike a plain cast, cannot pick
                  // the previous level if i / 6 * 6 comes out slightly low. The array needs as
                  // many levels as the animation has frames.
                  int i = static_cast<int>(std::lround(t * 6));
                  static const double levels[6] = {1.0, 0.2, 1.0, 0.55, 0.2, 0.0};
                  spookyScene(cr, levels[i], false);
              }}},
            -200, -100);
    // The same scene without lightning or stars, written for the stage's use but not placed, since
    // the animated background already fills that position in the preview.
    b.still(
        "halloween_bg_low", 2000, 1100, [](cairo_t* cr) { spookyScene(cr, 0, true); }, -200, -100, 1, 1, 1, false);
}

// --- "philly" --------------------------------------------------------------------------------

void stagePhilly(StageBuild& b) {
    // The scroll factors rise from 0.1 for the sky through 0.3 for the city to 1 at the tracks and
    // street, so distant layers move less with the camera. The near pictures leave their upper
    // part transparent to let the city show.
    b.still(
        "philly/sky", 1600, 900,
        [](cairo_t* cr) {
            gradientRect(cr, 0, 0, 1600, 900, H(0x0d0b24), H(0x3b2562));
            stars(cr, 1600, 500, 140, 31);
            moon(cr, 1250, 180, 70, P("moon"), P("teal"));
        },
        -100, 0, 0.1, 0.1);
    Rgba tower = H(0x1c1838);
    b.still(
        "philly/city", 1800, 900,
        [tower](cairo_t* cr) {
            skyline(cr, 1800, 900, 250, 620, 41, tower.mix(P("dusk"), 0.3), nullptr);
            skyline(cr, 1800, 900, 120, 400, 42, tower, nullptr);
        },
        -10, 0, 0.3, 0.3, 0.85);
    // Only the windows, in white, so that the stage can tint them with the light's colour.
    b.still(
        "philly/window", 1800, 900,
        [](cairo_t* cr) {
            Rgba white = H(0xffffff);
            skyline(cr, 1800, 900, 120, 400, 42, H(0), &white, 0.45, true);
        },
        -10, 0, 0.3, 0.3, 0.85);
    // Changes the entry that the window picture has just added; it affects the preview alone, not
    // the file.
    b.placed.back().alpha = 0.7;
    b.still(
        "philly/behindTrain", 2000, 1000,
        [](cairo_t* cr) {
            // the platform wall and its lamp posts behind the tracks
            gradientRect(cr, 0, 400, 2000, 200, H(0x3a2f52), H(0x241c38));
            for (int i = 0; i < 40; ++i) fillRect(cr, i * 50, 400, 4, 200, H(0x1b1429));
            for (int i = 0; i < 5; ++i) {
                double x = 150 + i * 420;
                fillRect(cr, x, 140, 14, 280, P("ink"));
                cairo_arc(cr, x + 7, 140, 22, 0, 2 * M_PI);
                canvas::setColor(cr, P("moon_warm"));
                cairo_fill(cr);
                cairo_pattern_t* g =
                    canvas::radial(x + 7, 140, 140, P("moon_warm").withAlpha(0.3), P("moon_warm").withAlpha(0));
                cairo_set_source(cr, g);
                cairo_arc(cr, x + 7, 140, 140, 0, 2 * M_PI);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
            }
            // the rails
            fillRect(cr, 0, 600, 2000, 40, H(0x2a2433));
            fillRect(cr, 0, 612, 2000, 6, P("slate_lt"));
        },
        -40, 50);
    b.still(
        "philly/train", 2400, 330,
        [](cairo_t* cr) {
            for (int car = 0; car < 3; ++car) {
                double x = 20 + car * 800;
                canvas::roundedRect(cr, x, 20, 770, 260, 24);
                fillOutline(cr, car == 0 ? H(0x5a6f9e) : H(0x48597f), 8);
                fillRect(cr, x, 200, 770, 18, P("amber_dk"));
                for (int w = 0; w < 5; ++w) {
                    canvas::roundedRect(cr, x + 40 + w * 145, 60, 110, 90, 10);
                    fillOutline(cr, P("moon_warm"), 5);
                }
                for (int wh = 0; wh < 4; ++wh) {
                    cairo_arc(cr, x + 90 + wh * 190, 290, 34, 0, 2 * M_PI);
                    fillOutline(cr, H(0x22202c), 5);
                }
            }
        },
        2000, 360, 1, 1, 1, true);
    // The call above gives the position 2000, and this replaces it in the preview list before
    // anything is drawn. It must directly follow the train's own call, because it edits the latest
    // entry.
    b.placed.back().x = 600;  // shown mid-pass in the preview
    b.still(
        "philly/street", 2000, 1000,
        [](cairo_t* cr) {
            gradientRect(cr, 0, 650, 2000, 350, H(0x4a4458), H(0x262130));
            fillRect(cr, 0, 650, 2000, 10, P("slate_lt"));
            for (int i = 0; i < 20; ++i) fillRect(cr, i * 110 + 20, 800, 60, 8, P("mist").withAlpha(0.5));
        },
        -40, 50);
    b.still(
        "philly/gradient", 64, 256,
        [](cairo_t* cr) { gradientRect(cr, 0, 0, 64, 256, H(0xffffff).withAlpha(0), H(0xffffff)); }, 0, 0, 1, 1, 1,
        false);
    b.still(
        "philly/particle", 64, 64,
        [](cairo_t* cr) {
            cairo_pattern_t* g = canvas::radial(32, 32, 30, H(0xffffff), H(0xffffff).withAlpha(0));
            cairo_set_source(cr, g);
            cairo_paint(cr);
            cairo_pattern_destroy(g);
        },
        0, 0, 1, 1, 1, false);
}

// --- "limo" ----------------------------------------------------------------------------------

Figure hench(double t, bool mirrored) {
    Figure f{H(0xe45ca8), H(0xf2c6a0), H(0x2a1a30), H(0x2a2236)};
    // One arm is raised at a time, as max() cuts off the half of the wave with the wrong sign. At
    // t = 0.25 the plain pose has armL 2.2, armR 0.6, a bob of 10 and a lean of 0.3; the mirrored
    // one swaps the arms and leans by -0.3.
    double s = wave(t);
    f.armL = 0.6 + 1.6 * std::max(0.0, mirrored ? -s : s);
    f.armR = 0.6 + 1.6 * std::max(0.0, mirrored ? s : -s);
    f.bob = 10 * std::abs(s);
    f.lean = mirrored ? -0.3 * s : 0.3 * s;
    return f;
}

// A limousine whose hull begins a quarter of `h` below `y`; `cabin` adds the raised cabin with
// its windows above the hull (a flat roof otherwise, for dancers to stand on).
void limoBody(cairo_t* cr, double x, double y, double w, double h, const Rgba& paint, double bounce,
              bool cabin = true) {
    // The whole body moves by `bounce`, and the wheels subtract it again further down, so the car
    // rocks on wheels that stay on the road.
    y += bounce;
    canvas::roundedRect(cr, x, y + h * 0.25, w, h * 0.55, h * 0.2);
    fillOutline(cr, paint, 8);
    if (cabin) {
        canvas::roundedRect(cr, x + w * 0.18, y, w * 0.5, h * 0.32, h * 0.12);
        fillOutline(cr, paint.scaled(0.8), 8);
    }
    for (int i = 0; i < 4; ++i) {
        // The four windows sit in the cabin at 0.05 h when there is one. On the flat version they
        // move down to 0.32 h, which is inside the hull.
        canvas::roundedRect(cr, x + w * 0.21 + i * w * 0.115, y + h * (cabin ? 0.05 : 0.32), w * 0.1, h * 0.14, 8);
        canvas::setColor(cr, P("teal_dk"));
        cairo_fill(cr);
    }
    fillRect(cr, x + 20, y + h * 0.5, w - 40, 8, P("moon_warm").withAlpha(0.8));
    for (double wx : {x + w * 0.15, x + w * 0.82}) {
        cairo_arc(cr, wx, y + h * 0.82 - bounce, h * 0.16, 0, 2 * M_PI);
        fillOutline(cr, H(0x1c1a24), 6);
    }
}

void stageLimo(StageBuild& b) {
    b.still(
        "limo/limoSunset", 1700, 1000,
        [](cairo_t* cr) {
            gradientRect(cr, 0, 0, 1700, 1000, H(0x2a1648), H(0xff8a5c));
            stars(cr, 1700, 300, 80, 51, 0.5);
            moon(cr, 850, 700, 160, P("moon_warm"), P("ember"));
            ridge(cr, 1700, 1000, 800, 60, 0.004, 0.3, H(0x5a2a52));
            skyline(cr, 1700, 1000, 120, 320, 52, H(0x3a1c40), nullptr);
        },
        -120, -50, 0.1, 0.1);
    b.still(
        "gore/metalPole", 80, 900,
        [](cairo_t* cr) {
            gradientRect(cr, 25, 0, 30, 900, P("slate_lt"), P("slate"));
            cairo_rectangle(cr, 25, 0, 30, 900);
            canvas::setColor(cr, P("ink"));
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
            for (int i = 0; i < 9; ++i) fillRect(cr, 25, 60 + i * 100, 30, 12, P("amber").withAlpha(0.8));
        },
        -500, 220, 0.4, 0.4, 1, false);
    // The car's y argument is chosen so that the hull top, a quarter of the height lower, lands at
    // row 12. Dancers placed at y 80 with feet at row 412 stand at 492, the same as 480 + 12. Both
    // use scroll 0.4; with different factors they would drift apart as the camera moves.
    b.sheet("limo/bgLimo", 2100, 330,
            {{"background limo pink", 4,
              // a flat roof 12 pixels down: the dancers, 400 above the picture, stand on it
              [](cairo_t* cr, double t) {
                  limoBody(cr, 20, 12 - 290 * 0.25, 2060, 290, H(0xd95aa5), 4 * std::max(0.0, wave(t)), false);
              }}},
            -150, 480, 0.4, 0.4);
    // Henchmen: hanging from the rail, dead on the pole, and the parts that spin away.
    auto partFrame = [](int part, bool second) {
        // Returns a drawing function for one spinning part. The captures are by value because this
        // call has ended by the time the sheet is drawn. A full turn is spread over the ten
        // frames, 36 degrees each, and the second set turns the other way.
        return [part, second](cairo_t* cr, double t) {
            cairo_translate(cr, 150, 150);
            cairo_rotate(cr, t * 2 * M_PI * (second ? -1 : 1));
            // The numbers 0, 1 and 2 for leg, arm and head must match the order of the `parts`
            // names below, or a sequence would show the wrong piece.
            Rgba colour = part == 0 ? H(0x2a2236) : part == 1 ? H(0xe45ca8) : H(0xf2c6a0);
            if (part == 0) canvas::roundedRect(cr, -18, -70, 36, 140, 16);       // leg
            else if (part == 1) canvas::roundedRect(cr, -14, -60, 28, 120, 14);  // arm
            else cairo_arc(cr, 0, 0, 48, 0, 2 * M_PI);                           // head
            fillOutline(cr, colour, 5);
        };
    };
    std::vector<StageBuild::Anim> gore = {{"Henchmen on rail", 4,
                                           [](cairo_t* cr, double t) {
                                               fillRect(cr, 0, 40, 400, 10, P("slate_lt"));
                                               // The pose is frozen at its peak, with both arms
                                               // then set to 2.9, almost straight up. At this size
                                               // the hands end near y 56, and their rounded ends
                                               // reach the rail at 40 to 50. The swing comes from
                                               // shifting the figure by 10 pixels, while the rail
                                               // stays still.
                                               Figure f = hench(0.25, false);
                                               f.armL = f.armR = 2.9;
                                               cairo_translate(cr, 200 + 10 * wave(t), 0);
                                               figure(cr, 0, 420, 360, f);
                                           }},
                                          {"henchmen death", 4, [](cairo_t* cr, double t) {
                                               Figure f = hench(0, false);
                                               f.armL = 2.5 + 0.2 * wave(t);
                                               f.armR = 1.2;
                                               f.headTilt = 0.6;
                                               figure(cr, 200, 420, 360, f);
                                           }}};
    const char* parts[3] = {"leg", "arm", "head"};
    // Builds names such as "hench leg spin PINK" and, for the second set, "hench leg spin 2 PINK".
    // The spaces around the 2 belong to the names.
    for (int second = 0; second < 2; ++second)
        for (int p = 0; p < 3; ++p)
            gore.push_back({std::string("hench ") + parts[p] + " spin" + (second ? " 2 " : " ") + "PINK", 10,
                            partFrame(p, second)});
    b.sheet("gore/noooooo", 400, 440, gore, 0, 0, 1, 1, 1, false);
    b.sheet("limo/limoDancer", 300, 420,
            {{"bg dancer sketch PINK", 30,
              [](cairo_t* cr, double t) {
                  // frames 0-14 are the left half of the dance, 15-29 the right half
                  bool right = t >= 0.5;
                  // Either half runs from 0 to 1 and is halved again, so hench() sees the rising
                  // half of the wave, where the sine is not negative. The dancer goes from rest to
                  // the peak and back: to one side in frames 0 to 14, and mirrored to the other in
                  // 15 to 29.
                  double local = std::fmod(t * 2, 1.0);
                  Figure f = hench(local * 0.5, right);
                  f.flipped = right;
                  figure(cr, 150, 412, 260, f);
              }}},
            0, 0, 1, 1, 1, false);
    // The sheet above is not placed, as one entry could not show five dancers. They are added here
    // by hand, after the rear limousine and before the front one, so the preview paints them
    // between the two. take() gives each surface to the list.
    for (int i = 0; i < 5; ++i) {
        // the preview shows the five dancers where the stage places them
        Pic p(300, 420);
        figure(p.cr, 150, 412, 260, hench(0, false));
        b.placed.push_back({p.take(), 170.0 + 370 * i, 80, 0.4, 0.4, 1});
    }
    b.still(
        "gore/coldHeartKiller", 220, 220,
        [](cairo_t* cr) {
            cairo_pattern_t* g = canvas::radial(110, 110, 105, P("ember").withAlpha(0.9), P("ember").withAlpha(0));
            cairo_set_source(cr, g);
            cairo_paint(cr);
            cairo_pattern_destroy(g);
            cairo_arc(cr, 110, 110, 30, 0, 2 * M_PI);
            canvas::setColor(cr, H(0xffe0d0));
            cairo_fill(cr);
        },
        0, 0, 1, 1, 1, false);
    b.sheet("gore/stupidBlood", 320, 320,
            {{"blood", 8,
              [](cairo_t* cr, double t) {
                  // Reseeding in every frame gives a drop the same direction, speed and size
                  // throughout; only t moves it. Over the eight frames the drops fly outwards,
                  // shrink and fade, to an opacity of 0.475 in the last.
                  Rng rng(77);
                  for (int i = 0; i < 14; ++i) {
                      double a = rng.range(-0.8, 0.8), d = 30 + t * rng.range(120, 160),
                             r = rng.range(10, 26) * (1 - t * 0.7);
                      cairo_arc(cr, 60 + std::cos(a) * d, 160 + std::sin(a) * d, r, 0, 2 * M_PI);
                      canvas::setColor(cr, H(0xb0173a), 1 - t * 0.6);
                      cairo_fill(cr);
                  }
              }}},
            0, 0, 1, 1, 1, false);
    b.sheet("limo/limoDrive", 2200, 480,
            {{"Limo stage", 4,
              [](cairo_t* cr, double t) {
                  // streaks of speed behind the car
                  for (int i = 0; i < 8; ++i)
                      fillRect(cr, 0, 120 + i * 35, 300 + 80 * ((i + static_cast<int>(t * 4)) % 3), 6,
                               P("moon_warm").withAlpha(0.35));
                  limoBody(cr, 100, 40, 2060, 420, H(0xf06fb8), 5 * wave(t));
              }}},
            -120, 550);
    b.still(
        "limo/fastCarLol", 560, 470,
        [](cairo_t* cr) {
            // The car sits at the bottom of its picture: the stage parks it 140 to 250 pixels down,
            // which puts its wheels in the lane just behind the limousine.
            cairo_translate(cr, 0, 240);
            canvas::roundedRect(cr, 10, 70, 540, 110, 40);
            fillOutline(cr, H(0x3fa6ff), 7);
            canvas::roundedRect(cr, 140, 20, 240, 80, 30);
            fillOutline(cr, H(0x2d7ccc), 7);
            for (double x : {110.0, 450.0}) {
                cairo_arc(cr, x, 185, 38, 0, 2 * M_PI);
                fillOutline(cr, H(0x1c1a24), 6);
            }
        },
        -300, 160, 1, 1, 1, false);
}

// --- "mall" and "mallEvil" -------------------------------------------------------------------

Figure shopper(int i, double t) {
    static const unsigned coats[6] = {0xd94a4a, 0x4a8ad9, 0x4ad98a, 0xd9b44a, 0x9a4ad9, 0xe0e0f0};
    Figure f{H(coats[i % 6]), H(i % 3 ? 0xf2c6a0 : 0x8a5a3c), H(i % 2 ? 0x2a1a10 : 0x6a3a1a), H(0x2a2a3a)};
    // Neighbours are 0.13 of a cycle apart, so the crowd does not move as one. Coat, skin and hair
    // repeat at different intervals, 6, 3 and 2, to vary the look; i must not be negative.
    double s = wave(t, i * 0.13);
    f.bob = 8 * std::abs(s);
    f.armL = 0.3 + 0.3 * s;
    f.armR = 0.3 - 0.3 * s;
    return f;
}

void crowd(cairo_t* cr, double w, double feetY, double h, int count, double t, uint64_t seed, bool cheer) {
    // Called once per frame with the same seed, so everyone keeps their position and size while t
    // moves the poses. The seed also picks the looks: seed 7 starts with coat 1.
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        // Each person gets an equal slot, 1900 / 14 or about 136 pixels in the upper crowd, and
        // stands up to 20 pixels off its middle. Every second one is 20 higher, which reads as two
        // loose rows.
        double x = (i + 0.5) * w / count + rng.range(-20, 20);
        Figure f = shopper(static_cast<int>(seed) + i, t);
        if (cheer) f.armL = f.armR = 2.7 + 0.2 * wave(t, i * 0.2);
        figure(cr, x, feetY - (i % 2) * 20, h * rng.range(0.9, 1.05), f);
    }
}

void snowfall(cairo_t* cr, double w, double h, uint64_t seed, int count) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        cairo_arc(cr, rng.range(0, w), rng.range(0, h), rng.range(2, 6), 0, 2 * M_PI);
        canvas::setColor(cr, H(0xffffff), rng.range(0.4, 0.9));
        cairo_fill(cr);
    }
}

void tree(cairo_t* cr, double cx, double baseY, double w, double h, const Rgba& green, bool evil) {
    fillRect(cr, cx - w * 0.06, baseY - h * 0.12, w * 0.12, h * 0.12, H(0x4a2a1a));
    for (int tier = 0; tier < 4; ++tier) {
        // Tiers are stacked from the ground up, each 0.22 h higher but 0.32 h tall, so it overlaps
        // the one below by 0.1 h and is painted over it. The widths go down from 1 to 0.4 of w,
        // and the top tier's tip lies exactly h above the base.
        double tw = w * (1 - tier * 0.2), top = baseY - h * 0.12 - (tier + 1) * h * 0.22, bottom = top + h * 0.32;
        cairo_move_to(cr, cx, top);
        cairo_line_to(cr, cx + tw / 2, bottom);
        cairo_line_to(cr, cx - tw / 2, bottom);
        cairo_close_path(cr);
        fillOutline(cr, green.scaled(1 - tier * 0.08), 6);
    }
    Rng rng(evil ? 99 : 98);
    for (int i = 0; i < 26; ++i) {
        double y = baseY - h * rng.range(0.2, 0.9), spread = (baseY - y) / h * w * 0.4;
        cairo_arc(cr, cx + rng.range(-spread, spread) * (1 - (baseY - y) / h * 0.6), y, w * 0.03, 0, 2 * M_PI);
        canvas::setColor(cr, evil ? H(0xff2e55) : (i % 3 == 0 ? P("amber") : i % 3 == 1 ? P("ember") : P("teal")));
        cairo_fill(cr);
    }
    // the star, or an eye
    cairo_arc(cr, cx, baseY - h * 0.98, w * 0.06, 0, 2 * M_PI);
    fillOutline(cr, evil ? H(0xff2e55) : P("amber"), 5);
}

void stageMall(StageBuild& b) {
    b.still(
        "christmas/bgWalls", 3600, 1600,
        [](cairo_t* cr) {
            gradientRect(cr, 0, 0, 3600, 1600, H(0x3a2450), H(0x6a3f6f));
            for (int i = 0; i < 14; ++i) {  // tall windows onto the snowy night
                double x = 100 + i * 250;
                canvas::roundedRect(cr, x, 200, 150, 600, 70);
                fillOutline(cr, H(0x1a1838), 8);
            }
            snowfall(cr, 3600, 800, 61, 360);
            fillRect(cr, 0, 900, 3600, 40, H(0x2a1a3a));
            for (int i = 0; i < 36; ++i) {
                cairo_arc(cr, 50 + i * 100, 880, 14, 0, 2 * M_PI);
                canvas::setColor(cr, i % 2 ? P("amber") : P("ember"));
                cairo_fill(cr);
            }
        },
        -1000, -500, 0.2, 0.2, 0.8);
    b.sheet("christmas/upperBop", 1900, 560,
            {{"Upper Crowd Bob", 3,
              [](cairo_t* cr, double t) {
                  fillRect(cr, 0, 470, 1900, 90, H(0x4a3058));
                  // t * 0.5 covers half a wave over the frames. The bob uses the absolute value of
                  // the sine, which repeats every half wave, so this is one complete bob.
                  crowd(cr, 1900, 480, 200, 14, t * 0.5, 3, false);
              }}},
            -240, -90, 0.33, 0.33, 0.85);
    b.still(
        "christmas/bgEscalator", 3000, 1700,
        [](cairo_t* cr) {
            for (int side = 0; side < 2; ++side) {
                // The two escalators mirror each other through dir: the left one climbs from x 400
                // to 900, the right one from 2100 to 1600.
                double x0 = side ? 2100 : 400, dir = side ? -1 : 1;
                cairo_move_to(cr, x0, 1400);
                cairo_line_to(cr, x0 + dir * 500, 700);
                cairo_line_to(cr, x0 + dir * 620, 700);
                cairo_line_to(cr, x0 + dir * 120, 1400);
                cairo_close_path(cr);
                fillOutline(cr, H(0x8a8aa8), 8);
            }
            fillRect(cr, 0, 680, 3000, 30, H(0x5a4a70));
        },
        -1100, -600, 0.3, 0.3, 0.9);
    b.still(
        "christmas/christmasTree", 620, 1150, [](cairo_t* cr) { tree(cr, 310, 1140, 600, 1120, H(0x2f8a4a), false); },
        370, -250, 0.4, 0.4);
    auto bottom = [](bool hey) {
        // For the cheer the crowd's time is fixed at 0.25, so its frames hold one pose with arms
        // up; the idle version moves with t. Both use seed 7, which keeps the same people in the
        // same places when the stage switches between them.
        return [hey](cairo_t* cr, double t) {
            fillRect(cr, 0, 540, 2100, 80, H(0x3a2848));
            crowd(cr, 2100, 560, 280, 12, hey ? 0.25 : t * 0.5, 7, hey);
        };
    };
    b.sheet("christmas/bottomBop", 2100, 620,
            {{"Bottom Level Boppers Idle", 3, bottom(false)}, {"Bottom Level Boppers HEY", 3, bottom(true)}}, -300, 140,
            0.9, 0.9);
    b.still(
        "christmas/fgSnow", 3000, 700,
        [](cairo_t* cr) {
            cairo_move_to(cr, 0, 60);
            for (int x = 0; x <= 3000; x += 50) cairo_line_to(cr, x, 40 + 20 * std::sin(x * 0.01));
            cairo_line_to(cr, 3000, 700);
            cairo_line_to(cr, 0, 700);
            cairo_close_path(cr);
            cairo_pattern_t* g = canvas::vertical(40, 700, H(0xf4f6ff), H(0xb8c0e0));
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        },
        -600, 700);
    b.sheet("christmas/santa", 760, 900,
            {{"santa idle in fear", 3,
              [](cairo_t* cr, double t) {
                  Figure f{H(0xd93a3a), H(0xf2c6a0), H(0xffffff), H(0x3a1a1a)};
                  f.armL = f.armR = 2.4 + 0.2 * wave(t);
                  f.bob = 6 * wave(t);
                  // The helmet shape takes the hair colour, here white, and serves as the hat.
                  f.helmet = true;
                  cairo_translate(cr, 380 + 6 * wave(t * 3), 0);
                  figure(cr, 0, 880, 760, f);
                  // the beard
                  cairo_arc(cr, 0, 880 - 760 * 0.74 + 40, 90, 0, M_PI);
                  fillOutline(cr, H(0xffffff), 6);
              }}},
            -840, 150);
}

void stageMallEvil(StageBuild& b) {
    b.still(
        "christmas/evilBG", 2600, 1500,
        [](cairo_t* cr) {
            gradientRect(cr, 0, 0, 2600, 1500, H(0x05030c), H(0x3a0a1e));
            stars(cr, 2600, 800, 120, 71, 0.4);
            moon(cr, 1900, 300, 130, H(0xff6a6a), H(0xff2e55));
            ridge(cr, 2600, 1500, 1100, 120, 0.003, 0.2, H(0x1a0610), true);
        },
        -400, -500, 0.2, 0.2, 0.8);
    b.still(
        "christmas/evilTree", 720, 1150, [](cairo_t* cr) { tree(cr, 360, 1140, 700, 1120, H(0x1a3a2a), true); }, 300,
        -300, 0.2, 0.2);
    b.still(
        "christmas/evilSnow", 2600, 700,
        [](cairo_t* cr) {
            gradientRect(cr, 0, 40, 2600, 660, H(0xc8c0d8), H(0x6a5a7a));
            for (int i = 0; i < 12; ++i) {
                cairo_arc(cr, 100 + i * 220, 120 + 40 * (i % 3), 30, 0, 2 * M_PI);
                canvas::setColor(cr, H(0xb0173a), 0.5);
                cairo_fill(cr);
            }
        },
        -200, 700);
}

// --- "school" and "schoolEvil": pixel art, drawn small and magnified by the stage ------------

void pixelRect(cairo_t* cr, int x, int y, int w, int h, const Rgba& c) { fillRect(cr, x, y, w, h, c); }

// The crowd of the school yards, enlarged six times from 190 below its picture's top: their feet
// come down on the yard in front of the school (world y 612 to 720 at the school's scroll).
constexpr int CROWD_H = 90, CROWD_FEET = 84;

void pixelPerson(cairo_t* cr, int x, int feet, int h, const Rgba& top, const Rgba& hair, double t, bool upset) {
    // The bob is one whole pixel down for half of the cycle. The legs are shortened by the same
    // pixel, so the feet remain on their line while the rest of the body dips.
    int bob = wave(t) > 0 ? 1 : 0;
    // Sizes come from integer division; at h = 40 the head is 10 pixels, the blouse starts 30
    // above the feet and the legs are 20 long. Heights divisible by 4 keep the parts aligned.
    int head = h / 4;
    pixelRect(cr, x - 3, feet - h / 2 + bob, 6, h / 2 - bob, H(0x3a3050));          // skirt and legs
    pixelRect(cr, x - 4, feet - h * 3 / 4 + bob, 8, h / 4 + 1, top);                // blouse
    pixelRect(cr, x - head / 2, feet - h + bob, head, head, H(0xf8d0b0));           // face
    pixelRect(cr, x - head / 2 - 1, feet - h - 1 + bob, head + 2, head / 2, hair);  // hair
    pixelRect(cr, x - head / 2 - 1, feet - h + bob, 2, head + 2, hair);
    pixelRect(cr, x + head / 2 - 1, feet - h + bob, 2, head + 2, hair);
    // An upset figure holds both arms up at a fixed height, while a happy one swings them in
    // opposite directions by 2 pixels as the wave changes sign.
    int armY = feet - h * 3 / 4 + bob + (upset ? 0 : 2);
    int swing = wave(t) > 0 ? -2 : 2;
    pixelRect(cr, x - 6, armY + (upset ? -3 : swing), 2, 5, top.scaled(0.8));
    pixelRect(cr, x + 4, armY + (upset ? -3 : -swing), 2, 5, top.scaled(0.8));
    pixelRect(cr, x - 1, feet - h + head / 2 + bob, 1, 1, H(0x201020));
    pixelRect(cr, x + 1, feet - h + head / 2 + bob, 1, 1, H(0x201020));
}

void stageSchool(StageBuild& b) {
    const int W = 512, Hp = 240;
    // Wraps a drawing so that antialiasing is off before it starts. The wrapped function is stored
    // by value; the drawings themselves may refer to local variables, because still() runs them
    // before it returns.
    auto px = [](std::function<void(cairo_t*)> draw) {
        return [draw](cairo_t* cr) {
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            draw(cr);
        };
    };
    const double Z = 6.0;  // the stage sizes everything to W = sky width x 6
    b.still("weeb/weebSky", W, Hp, px([&](cairo_t* cr) {
                // Eight bands of 20 rows step from blue towards pink instead of a smooth gradient,
                // which keeps the pixel look. The solid area from row 160 completes the picture.
                for (int i = 0; i < 8; ++i) pixelRect(cr, 0, i * 20, W, 20, H(0x6ab8ff).mix(H(0xffc8e8), i / 8.0));
                pixelRect(cr, 0, 160, W, 80, H(0xffd8ec));
                Rng rng(81);
                for (int c = 0; c < 6; ++c) {
                    int x = static_cast<int>(rng.range(0, W)), y = static_cast<int>(rng.range(10, 90));
                    pixelRect(cr, x, y, 40, 8, H(0xffffff));
                    pixelRect(cr, x + 8, y - 6, 22, 6, H(0xffffff));
                }
            }),
            0, 0, 0.1, 0.1, Z);
    // World y is six times the picture's y here: the school stands from 180 to 600, the yard and
    // the road meet the characters' feet.
    b.still("weeb/weebSchool", W, Hp, px([&](cairo_t* cr) {
                pixelRect(cr, 40, 40, 260, 62, H(0xf0e0d0));
                pixelRect(cr, 36, 36, 268, 5, H(0xc84a5a));
                pixelRect(cr, 145, 18, 50, 22, H(0xf0e0d0));
                pixelRect(cr, 141, 15, 58, 4, H(0xc84a5a));
                pixelRect(cr, 162, 22, 16, 14, H(0xffffff));
                pixelRect(cr, 169, 24, 2, 7, H(0x202030));
                for (int row = 0; row < 2; ++row)
                    for (int c = 0; c < 9; ++c) pixelRect(cr, 50 + c * 28, 48 + row * 24, 16, 14, H(0x7ab8e0));
                pixelRect(cr, 155, 80, 30, 22, H(0x8a5a4a));
                pixelRect(cr, 0, 102, W, 18, H(0xc8c0a8));
                pixelRect(cr, 0, 102, W, 2, H(0xe8e0c8));
            }),
            -200, 0, 0.6, 0.9, Z);
    b.still("weeb/weebStreet", W, Hp, px([&](cairo_t* cr) {
                pixelRect(cr, 0, 118, W, Hp - 118, H(0xb0a0b8));
                pixelRect(cr, 0, 118, W, 3, H(0xe0d0e8));
                for (int i = 0; i < 16; ++i) pixelRect(cr, i * 34, 150, 18, 3, H(0xf0f0f0));
            }),
            -200, 0, 0.95, 0.95, Z);
    b.still("weeb/weebTreesBack", W, Hp, px([&](cairo_t* cr) {
                for (int i = 0; i < 12; ++i) {
                    int x = 4 + i * 44;
                    pixelRect(cr, x, 72, 26, 18, H(0xff9ac8));
                    pixelRect(cr, x + 4, 68, 18, 5, H(0xffb8d8));
                    pixelRect(cr, x + 11, 90, 4, 9, H(0x8a5a4a));
                }
            }),
            -30, 130, 0.9, 0.9, Z * 0.8);
    // The big cherry trees framing the scene: a packer atlas of 19 frames swaying in the wind,
    // drawn on the stage's grid (the stage sizes them to 1.4 W, six times their frame). The
    // camera sees about x 100 to 330 and y 160 to 290 of a frame: a tree stands at each side,
    // its crown reaching in at the top and its trunk down to the yard.
    {
        // 512 * 1.4 is 716.8, rounded to a frame width of 717. Nineteen frames in rows of five
        // need four rows, so the sheet is 3585 by 1200 and its last cell stays empty.
        const int tw = static_cast<int>(std::lround(W * 1.4)), th = 300, cols = 5;
        Pic sheet(tw * cols, th * 4);
        std::string desc;
        for (int i = 0; i < 19; ++i) {
            int fx = (i % cols) * tw, fy = (i / cols) * th;
            cairo_save(sheet.cr);
            // Clipping to the cell keeps a frame's drawing out of its neighbours, and the
            // translation lets every frame use the same coordinates. The restore at the end of the
            // loop removes both before the next cell.
            cairo_rectangle(sheet.cr, fx, fy, tw, th);
            cairo_clip(sheet.cr);
            cairo_translate(sheet.cr, fx, fy);
            cairo_set_antialias(sheet.cr, CAIRO_ANTIALIAS_NONE);
            // The crown moves by whole pixels and the trunk not at all. The largest value, at i =
            // 5, is about 1.49 and rounds to 1, so the sway is one pixel to either side, about six
            // once enlarged.
            int sway = static_cast<int>(std::lround(1.5 * wave(i / 19.0)));
            for (int k = 0; k < 2; ++k) {
                int x = k ? 318 : 110;
                pixelRect(sheet.cr, x - 4, 150, 8, 102, H(0x7a4a3a));
                pixelRect(sheet.cr, x - 4, 150, 3, 102, H(0x5a3428));
                pixelRect(sheet.cr, x - 44 + sway, 162, 88, 34, H(0xff8ac0));
                pixelRect(sheet.cr, x - 30 + sway, 154, 60, 10, H(0xffaad4));
                pixelRect(sheet.cr, x - 52 + sway, 184, 26, 14, H(0xf07ab0));
                pixelRect(sheet.cr, x + 24 + sway, 186, 24, 12, H(0xf07ab0));
            }
            cairo_restore(sheet.cr);
            char line[96];
            // One line per frame: its name, then x, y, width and height in the sheet. Frame 14,
            // for example, is at 2868, 600. The longest line is far shorter than the buffer.
            std::snprintf(line, sizeof line, "trees_%d = %d %d %d %d\n", i, fx, fy, tw, th);
            desc += line;
        }
        b.png("weeb/weebTrees", sheet.s);
        b.ctx.tree.writeText(b.library, "images/weeb/weebTrees.txt", desc);
        // Frame 0 lies at the sheet's origin, so painting the sheet onto a surface of one frame's
        // size cuts it out for the preview.
        Pic first(tw, th);
        cairo_set_source_surface(first.cr, sheet.s, 0, 0);
        cairo_paint(first.cr);
        // The scale restores the intended world width of 4300.8 from the rounded 717, which makes
        // it just under 6.
        b.placed.push_back({first.take(), -580, -800, 0.85, 0.85, W * Z * 1.4 / tw});
    }
    b.sheet("weeb/petals", W, Hp,
            {{"PETALS ALL", 8,
              [](cairo_t* cr, double t) {
                  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                  Rng rng(83);
                  for (int i = 0; i < 40; ++i) {
                      // The same seed in every frame fixes the starting points, and t carries the
                      // petals 64 pixels right and 40 down over a full cycle. fmod brings those
                      // that leave at one edge back in at the opposite one.
                      double x = std::fmod(rng.range(0, 512) + t * 64, 512),
                             y = std::fmod(rng.range(0, 240) + t * 40, 240);
                      pixelRect(cr, static_cast<int>(x), static_cast<int>(y), 3, 2, H(0xffb0d8));
                  }
              }}},
            -200, -40, 0.85, 0.85, Z);
    auto girls = [](bool upset) {
        return [upset](cairo_t* cr, double t) {
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            static const unsigned tops[4] = {0xff6a9a, 0x6a9aff, 0xffd06a, 0x9aff8a};
            // frames 0-13 are the left half of the dance and 15-29 the right half
            double local = t < 0.5 ? t * 2 : (t - 0.5) * 2;
            for (int g = 0; g < 4; ++g)
                pixelPerson(cr, 20 + g * 40, CROWD_FEET, 40, H(tops[g]), upset ? H(0x402040) : H(0x804020),
                            local + g * 0.1 + (t < 0.5 ? 0 : 0.5), upset);
        };
    };
    b.sheet("weeb/bgFreaks", 180, CROWD_H,
            {{"BG girls group", 30, girls(false)}, {"BG fangirls dissuaded", 30, girls(true)}}, -100, 190, 0.9, 0.9, Z);
    b.sheet("weeb/senpaiCrazy", 180, 180,
            {{"Senpai Pre Explosion", 14,
              [](cairo_t* cr, double t) {
                  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                  // The face grows by up to 27 pixels and moves back by half of that, so it swells
                  // around its middle. In the last frame t is 13 / 14, giving 27 after the cut to
                  // a whole number.
                  int grow = static_cast<int>(t * 30);
                  pixelRect(cr, 50 - grow / 2, 40 - grow / 2, 80 + grow, 90 + grow, H(0xf8d0b0));
                  pixelRect(cr, 46 - grow / 2, 30 - grow / 2, 88 + grow, 30, H(0xf0a040));
                  pixelRect(cr, 66, 80, 12, 6 + grow / 3, H(0x201020));
                  pixelRect(cr, 102, 80, 12, 6 + grow / 3, H(0x201020));
                  // With 14 frames this holds from frame 9 on, so the red blots cover the last
                  // five.
                  if (t > 0.6) {
                      Rng rng(85);
                      for (int i = 0; i < 30; ++i)
                          pixelRect(cr, static_cast<int>(rng.range(0, 170)), static_cast<int>(rng.range(0, 170)), 6, 6,
                                    H(0xff2e55));
                  }
              }}},
            0, 0, 1, 1, 1, false);
}

void evilSchoolFrame(cairo_t* cr, double t, bool low) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const int w = 360, h = 230;
    for (int i = 0; i < 12; ++i) pixelRect(cr, 0, i * 20, w, 20, H(0x1a0010).mix(H(0x5a0a2a), i / 12.0));
    // The main block and the tower use the shift with opposite signs and slide against each other
    // by up to 2 pixels each, which makes the building appear to warp. The low version stays at 0.
    int shift = low ? 0 : static_cast<int>(std::lround(2 * wave(t)));
    pixelRect(cr, 70 + shift, 60, 220, 110, H(0x2a1020));
    pixelRect(cr, 150 - shift, 30, 60, 34, H(0x2a1020));
    // Windows alternate between 0.6 and full brightness like a chessboard. The time term flips the
    // pattern when t * 4 passes a whole number.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 7; ++c)
            pixelRect(cr, 82 + c * 30 + shift, 72 + row * 30, 14, 14,
                      H(0xff2e55).scaled(0.6 + 0.4 * ((c + row + static_cast<int>(t * 4)) % 2)));
    pixelRect(cr, 0, 170, w, h - 170, H(0x3a1a2a));
    for (int i = 0; i < 12; ++i) pixelRect(cr, i * 32 + shift, 175, 16, 2, H(0x6a2a3a));
}

void stageSchoolEvil(StageBuild& b) {
    b.sheet("weeb/animatedEvilSchool", 360, 230,
            {{"background 2", 6, [](cairo_t* cr, double t) { evilSchoolFrame(cr, t, false); }}}, 400, 200, 0.8, 0.9, 6);
    // Enlarging about the centre moves the edges outwards: the 360 by 230 picture at 400, 200
    // covers x from -500 to 1660 and y from -375 to 1005. Scaled from its corner, it would start
    // at 400 and leave the left of the view empty.
    b.placed.back().centreScale = true;
    b.still(
        "weeb/animatedEvilSchool_low", 360, 230, [](cairo_t* cr) { evilSchoolFrame(cr, 0, true); }, 400, 200, 0.8, 0.9,
        6, false);
    b.sheet("weeb/bgGhouls", 180, CROWD_H,
            {{"BG freaks glitch instance", 12,
              [](cairo_t* cr, double t) {
                  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                  // Here the seed changes with the frame, unlike in the other animations, so the
                  // figures jump to new offsets each time. That is the glitch effect.
                  Rng rng(static_cast<uint64_t>(t * 12) + 90);
                  for (int g = 0; g < 4; ++g) {
                      int jitter = static_cast<int>(rng.range(-3, 3));
                      pixelPerson(cr, 20 + g * 40 + jitter, CROWD_FEET, 40, H(0x402030), H(0x100008), t, true);
                      pixelRect(cr, 14 + g * 40 + jitter, CROWD_FEET - 36, 12, 2, H(0xff2e55));
                  }
              }}},
            -100, 190, 0.9, 0.9, 6, false);
}

// --- "tank" ----------------------------------------------------------------------------------

Figure soldier(double t) {
    Figure f{H(0x4a5a3a), H(0xe8c0a0), H(0x2a3a2a), H(0x3a3a2a)};
    f.helmet = true;
    double s = wave(t);
    // The arms swing against each other between 0 and 1, and the constant lean tips the body
    // forwards. Callers that need another pose overwrite the fields afterwards.
    f.armL = 0.5 + 0.5 * s;
    f.armR = 0.5 - 0.5 * s;
    f.lean = 0.3;
    return f;
}

void tankShape(cairo_t* cr, double x, double y, double w, double h, double t, const Rgba& hull) {
    // Painted from the ground up: track, wheels, hull, turret, gun. The hull covers the upper edge
    // of the track and the turret overlaps the hull. All sizes are fractions of w and h.
    canvas::roundedRect(cr, x, y + h * 0.55, w, h * 0.4, h * 0.2);
    fillOutline(cr, H(0x2a2a22), 6);
    for (int i = 0; i < 6; ++i) {
        // The wheels creep sideways by up to 8 pixels within a loop and then snap back, which
        // gives the impression of a running track.
        double wx = x + w * (0.1 + i * 0.16) + std::fmod(t, 1.0) * 8;
        cairo_arc(cr, wx, y + h * 0.75, h * 0.11, 0, 2 * M_PI);
        canvas::setColor(cr, H(0x5a5a4a));
        cairo_fill(cr);
    }
    canvas::roundedRect(cr, x + w * 0.08, y + h * 0.32, w * 0.84, h * 0.3, h * 0.08);
    fillOutline(cr, hull, 6);
    canvas::roundedRect(cr, x + w * 0.3, y + h * 0.1, w * 0.36, h * 0.26, h * 0.1);
    fillOutline(cr, hull.scaled(0.85), 6);
    fillRect(cr, x + w * 0.64, y + h * 0.18, w * 0.34, h * 0.07, P("ink"));
}

// The last tank song's rescue: Pico springs in with his guns drawn. An Adobe Animate texture
// atlas (images/cutscenes/stressPico/ with "Animation.json", "spritemap.json" and its sheet), as
// the cutscene reads it: one labelled run "Pico Badass" of keyframes, each a piece of the sheet.
void stressPico(StageBuild& b) {
    constexpr int FRAMES = 16, FW = 620, FH = 700, COLUMNS = 4;
    // Division rounded up, so an incomplete last row still gets its space. Sixteen frames in four
    // columns give four rows and a sheet of 2480 by 2800; frame 5 starts at 620, 700.
    const int rows = (FRAMES + COLUMNS - 1) / COLUMNS;
    Pic sheet(FW * COLUMNS, FH * rows);
    nlohmann::ordered_json sprites = nlohmann::ordered_json::array();
    nlohmann::ordered_json keyframes = nlohmann::ordered_json::array();
    for (int i = 0; i < FRAMES; ++i) {
        const double t = static_cast<double>(i) / FRAMES;
        const int px = (i % COLUMNS) * FW, py = (i / COLUMNS) * FH;
        cairo_save(sheet.cr);
        cairo_rectangle(sheet.cr, px, py, FW, FH);
        cairo_clip(sheet.cr);
        cairo_translate(sheet.cr, px, py);
        Figure f{H(0x5a8a3a), H(0xf0c8a0), H(0xc2602a), H(0x2a2a3a)};
        f.armL = 1.6 + 0.3 * wave(t * 2);
        f.armR = 1.6 - 0.3 * wave(t * 2);
        f.lean = -0.4 + 0.8 * t;
        // Starts 30 pixels low, is upright from a quarter to three quarters of the run and sinks
        // again towards the end. The guns below add the same bob, so they stay level with the
        // body.
        f.bob = 30 * std::max(0.0, wave(t + 0.25));
        figure(sheet.cr, 310, 690, 640, f);
        // the two guns, held out level
        for (int side = -1; side <= 1; side += 2) {
            // The hand points come out at about x 100 and 520. Each gun extends 90 pixels outwards
            // from there, which keeps both within the frame's width of 620.
            const double gx = 310 + side * (150 + 60 * std::sin(1.6)), gy = 300 + f.bob;
            fillRect(sheet.cr, side < 0 ? gx - 90 : gx, gy, 90, 22, P("ink"));
        }
        cairo_restore(sheet.cr);
        // This name ties the two files together: the sprite list says where the piece lies in the
        // sheet, and the keyframe with the same index refers to it by name. The two must be built
        // alike.
        const std::string piece = "pico" + std::to_string(i);
        sprites.push_back(
            {{"SPRITE", {{"name", piece}, {"x", px}, {"y", py}, {"w", FW}, {"h", FH}, {"rotated", false}}}});
        nlohmann::ordered_json frame = {{"index", i}, {"duration", 1}};
        // The label stands on the first keyframe alone, and the remaining frames follow it without
        // one.
        if (i == 0) frame["name"] = "Pico Badass";
        frame["elements"] = {{{"ATLAS_SPRITE_instance", {{"name", piece}, {"Position", {{"x", 0}, {"y", 0}}}}}}};
        keyframes.push_back(frame);
    }
    // The context is still open, so the drawing has to be flushed before the sheet is encoded.
    cairo_surface_flush(sheet.s);
    b.png("cutscenes/stressPico/spritemap", sheet.s);
    nlohmann::ordered_json animation = {
        {"ANIMATION",
         {{"SYMBOL_name", "Pico Badass"},
          {"TIMELINE", {{"LAYERS", {{{"Layer_name", "pico"}, {"Frames", keyframes}}}}}}}},
        {"SYMBOL_DICTIONARY", {{"Symbols", nlohmann::ordered_json::array()}}}};
    nlohmann::ordered_json spritemap = {{"ATLAS", {{"SPRITES", sprites}}},
                                        {"meta", {{"app", "grimtune content"}, {"image", "spritemap.png"}}}};
    b.ctx.tree.writeText(b.library, "images/cutscenes/stressPico/Animation.json", animation.dump());
    b.ctx.tree.writeText(b.library, "images/cutscenes/stressPico/spritemap.json", spritemap.dump());
}

void stageTank(StageBuild& b) {
    // The sky has scroll factor 0 and stays fixed on the screen. The layers after it go from 0.1
    // up to 1 for the ground, and the foreground figures at the end mostly exceed 1.
    b.still(
        "tankSky", 2400, 1400,
        [](cairo_t* cr) {
            gradientRect(cr, 0, 0, 2400, 1400, H(0x1a1030), H(0xd07a4a));
            stars(cr, 2400, 500, 100, 91, 0.5);
            moon(cr, 1700, 350, 110, P("moon_warm"), P("amber"));
        },
        -400, -400, 0, 0);
    b.still(
        "tankClouds", 2600, 500,
        [](cairo_t* cr) {
            Rng rng(93);
            for (int i = 0; i < 26; ++i) {
                double x = rng.range(0, 2600), y = rng.range(100, 420), r = rng.range(60, 140);
                cairo_pattern_t* g = canvas::radial(x, y, r, H(0xf0c0a0).withAlpha(0.55), H(0xf0c0a0).withAlpha(0));
                cairo_set_source(cr, g);
                cairo_arc(cr, x, y, r, 0, 2 * M_PI);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
            }
        },
        -400, 0, 0.1, 0.1);
    b.still(
        "tankMountains", 1800, 800,
        [](cairo_t* cr) {
            ridge(cr, 1800, 800, 560, 220, 0.005, 0.8, H(0x5a3a4a), true);
            ridge(cr, 1800, 800, 640, 120, 0.008, 2.2, H(0x6a4050), true);
        },
        -300, -20, 0.2, 0.2, 1.2);
    b.still(
        "tankBuildings", 1800, 800,
        [](cairo_t* cr) {
            skyline(cr, 1800, 800, 120, 360, 95, H(0x4a2e3a), nullptr);
            Rng rng(96);
            for (int i = 0; i < 20; ++i) {  // broken tops
                double x = rng.range(0, 1800);
                cairo_move_to(cr, x, 800 - rng.range(200, 380));
                cairo_rel_line_to(cr, 40, -30);
                cairo_rel_line_to(cr, 30, 40);
                cairo_close_path(cr);
                canvas::setColor(cr, H(0x4a2e3a));
                cairo_fill(cr);
            }
        },
        -200, 0, 0.3, 0.3, 1.1);
    b.still(
        "tankRuins", 1800, 900,
        [](cairo_t* cr) {
            skyline(cr, 1800, 900, 60, 220, 97, H(0x3a2430), nullptr);
            fillRect(cr, 0, 880, 1800, 20, H(0x3a2430));
        },
        -200, 0, 0.35, 0.35, 1.1);
    auto smoke = [](bool left) {
        return [left](cairo_t* cr, double t) {
            Rng rng(left ? 101 : 102);
            for (int i = 0; i < 18; ++i) {
                // Puffs are stacked from y 850 upwards, 45 apart, and widen from radius 60 to 162,
                // forming a plume. The seed fixes each puff's place, so between frames it merely
                // sways by 30 pixels and rises a little.
                double x = rng.range(100, 600) + 30 * wave(t, i * 0.1), y = 850 - i * 45 - t * 20, r = 60 + i * 6;
                cairo_pattern_t* g = canvas::radial(x, y, r, H(0x8a7a7a).withAlpha(0.28), H(0x8a7a7a).withAlpha(0));
                cairo_set_source(cr, g);
                cairo_arc(cr, x, y, r, 0, 2 * M_PI);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
            }
        };
    };
    b.sheet("smokeLeft", 700, 900, {{"SmokeBlurLeft", 4, smoke(true)}}, -200, -100, 0.4, 0.4);
    b.sheet("smokeRight", 700, 900, {{"SmokeRight", 4, smoke(false)}}, 1100, -100, 0.4, 0.4);
    b.sheet("tankWatchtower", 420, 700,
            {{"watchtower gradient color", 4,
              [](cairo_t* cr, double t) {
                  // The two legs and the crossed braces are separate segments of a single path,
                  // stroked together. They come first, so that the cabin covers their upper ends.
                  cairo_set_line_width(cr, 14);
                  canvas::setColor(cr, H(0x3a2a22));
                  cairo_move_to(cr, 80, 700);
                  cairo_line_to(cr, 150, 240);
                  cairo_move_to(cr, 340, 700);
                  cairo_line_to(cr, 270, 240);
                  cairo_move_to(cr, 100, 560);
                  cairo_line_to(cr, 320, 420);
                  cairo_move_to(cr, 320, 560);
                  cairo_line_to(cr, 100, 420);
                  cairo_stroke(cr);
                  canvas::roundedRect(cr, 90, 110, 240, 140, 10);
                  fillOutline(cr, H(0x5a4030), 6);
                  // The soldier stands on the cabin's lower edge at y 250 and sways by 6 pixels.
                  // The roof is drawn after him and covers the top of his helmet, which reaches
                  // about y 97.
                  figure(cr, 210 + 6 * wave(t), 250, 150, soldier(t));
                  fillRect(cr, 70, 80, 280, 36, H(0x4a3020));
              }}},
            100, 50, 0.5, 0.5);
    b.sheet("tankRolling", 640, 320,
            {{"BG tank w lighting", 4, [](cairo_t* cr, double t) { tankShape(cr, 20, 20, 600, 290, t, H(0x6a7a4a)); }}},
            300, 300, 0.5, 0.5);
    // the preview shows the tank where it rolls at the top of its path
    b.placed.back().x = -660;
    b.placed.back().y = 520;
    b.still(
        "tankGround", 2400, 1400,
        [](cairo_t* cr) {
            cairo_move_to(cr, 0, 820);
            for (int x = 0; x <= 2400; x += 40) cairo_line_to(cr, x, 800 + 30 * std::sin(x * 0.004));
            cairo_line_to(cr, 2400, 1400);
            cairo_line_to(cr, 0, 1400);
            cairo_close_path(cr);
            cairo_pattern_t* g = canvas::vertical(780, 1400, H(0xb08a5a), H(0x5a3a2a));
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            Rng rng(103);
            for (int i = 0; i < 60; ++i) {
                cairo_arc(cr, rng.range(0, 2400), rng.range(860, 1380), rng.range(4, 14), 0, 2 * M_PI);
                canvas::setColor(cr, H(0x4a3020), 0.6);
                cairo_fill(cr);
            }
        },
        -420, -150, 1, 1, 1.15);
    // The soldiers of the speaker's song: running in, then shot.
    std::vector<StageBuild::Anim> runner = {{"tankman running", 12, [](cairo_t* cr, double t) {
                                                 Figure f = soldier(t);
                                                 f.armL = 1.2 * wave(t);
                                                 f.armR = -1.2 * wave(t);
                                                 figure(cr, 200, 380, 340, f);
                                             }}};
    // n is captured by value, as the stored function runs after the loop has moved on. Capturing
    // it by reference would leave it pointing at a variable that no longer exists.
    for (int n = 1; n <= 2; ++n)
        runner.push_back({"John Shot " + std::to_string(n), 10, [n](cairo_t* cr, double t) {
                              Figure f = soldier(0);
                              f.armL = f.armR = 2.2 + t;
                              f.lean = -0.6 * t * n;
                              // Moving the origin to the feet makes the soldier topple about them
                              // instead of about the picture's corner. The first variant falls to
                              // the left, the second to the right; by the last frame, at t = 0.9,
                              // he has turned by 1.08 radians, about 62 degrees.
                              cairo_translate(cr, 200, 380);
                              cairo_rotate(cr, -t * 1.2 * (n == 1 ? 1 : -1));
                              figure(cr, 0, 0, 340, f);
                              cairo_arc(cr, 0, -200, 40 + t * 30, 0, 2 * M_PI);
                              canvas::setColor(cr, H(0xb0173a), 0.8 * (1 - t));
                              cairo_fill(cr);
                          }});
    b.sheet("tankmanKilled1", 400, 400, runner, 0, 0, 1, 1, 1, false);
    // The openings of the three war songs: the captain who then sings, drawn from his own look,
    // talking; and the girlfriend turning round at gunpoint.
    std::map<std::string, Look> captainCast;
    captainCast["tankman"] = Look::parse(b.ctx.content / "characters" / "tankman.txt");
    const Look& captain = captainCast.at("tankman");
    auto talker = [&captain, &captainCast](double mouthRate, double lean) {
        return [&captain, &captainCast, mouthRate, lean](cairo_t* cr, double t) {
            // Works on a copy, as the height is changed for this picture and the shared look must
            // stay as it was parsed for the next frame.
            Look L = captain;
            L.height = 560;
            // Takes the idle pose as a starting point and then overrides arms, lean and mouth, so
            // anything else about the stance still comes from the rig.
            Pose pose = rig::pose(L, "idle", 0, 1);
            pose.armL = -0.5 - 0.6 * std::max(0.0, wave(t * mouthRate));
            pose.armR = 0.9 + 0.5 * wave(t * mouthRate * 0.5);
            pose.lean = 0.12 * lean * wave(t);
            // The mouth opens twice per wave because of the absolute value: a rate of 3 gives six
            // openings over the animation. The left arm gestures at the same rate and the right
            // arm at half of it, so speech and gesture stay related.
            pose.mouth = std::abs(wave(t * mouthRate));
            cairo_save(cr);
            cairo_translate(cr, 260, 590);
            rig::drawFigure(cr, L, pose, captainCast, 1.0);
            cairo_restore(cr);
        };
    };
    b.sheet("cutscenes/ugh", 520, 600, {{"TANK TALK 1 P1", 24, talker(3, 0.2)}, {"TANK TALK 1 P2", 16, talker(4, 0.5)}},
            0, 0, 1, 1, 1, false);
    b.sheet("cutscenes/guns", 520, 600, {{"TANK TALK 2", 30, talker(5, 0.3)}}, 0, 0, 1, 1, 1, false);
    b.sheet("cutscenes/stress", 520, 600, {{"TANK TALK 3", 30, talker(3, 0.4)}}, 0, 0, 1, 1, 1, false);
    b.sheet("cutscenes/stress2", 520, 600, {{"TANK TALK 3", 30, talker(6, 0.6)}}, 0, 0, 1, 1, 1, false);
    auto turning = [](bool second) {
        return [second](cairo_t* cr, double t) {
            Figure f{H(0xd94a6a), H(0xf2d0b0), H(0x9a2a3a), H(0x2a2236)};
            // k is the progress of the turn. In part 1 it follows t, raising the left arm from 0.3
            // and switching the face to the other side once past the middle; in part 2 it is held
            // at 1, so the turned state continues while the right arm sinks from 2.7 towards 1.2.
            double k = second ? 1.0 : t;
            f.armL = 0.3 + 2.4 * k;
            f.armR = second ? 2.7 - 1.5 * t : 0.3 + 0.4 * t;
            f.flipped = k > 0.5;
            f.headTilt = second ? 0.4 * wave(t) : -0.3 * t;
            f.bob = second ? 10 * wave(t * 2) : 0;
            figure(cr, 260, 580, 520, f);
        };
    };
    b.sheet("cutscenes/stressGF", 520, 600,
            {{"GF STARTS TO TURN PART 1", 20, turning(false)}, {"GF STARTS TO TURN PART 2", 24, turning(true)}}, 0, 0,
            1, 1, 1, false);
    stressPico(b);
    // The foreground: wrecks, crates and watching soldiers that bob on the beat.
    struct Fg {
        const char* key;
        const char* anim;
        double x, y, sx, sy;
        // The kind selects the content: 0 is two soldiers, 1 is two soldiers with a box behind
        // them, and 2 is three soldiers.
        int kind;
    };
    // Painted in table order, so later rows cover earlier ones. Most scroll factors are above 1,
    // which makes these props move faster than the stage and appear close to the viewer.
    const Fg fgs[6] = {{"tank0", "fg", -500, 650, 1.7, 1.5, 0},        {"tank1", "fg", -300, 750, 2, 0.2, 1},
                       {"tank2", "foreground", 450, 940, 1.5, 1.5, 2}, {"tank4", "fg", 1300, 900, 1.5, 1.5, 1},
                       {"tank5", "fg", 1620, 700, 1.5, 1.5, 0},        {"tank3", "fg", 1300, 1200, 3.5, 2.5, 2}};
    for (auto& fg : fgs) {
        int kind = fg.kind;
        b.sheet(fg.key, 520, 420,
                {{fg.anim, 4,
                  [kind](cairo_t* cr, double t) {
                      // The lift is 10 in the first frame and practically 0 in the other three: a
                      // quick hop that settles. It is applied as a negative bob, which raises the
                      // body; the box does not move.
                      double bob = 10 * std::max(0.0, wave(t + 0.25));
                      if (kind == 1) {
                          canvas::roundedRect(cr, 40, 200, 440, 200, 20);
                          fillOutline(cr, H(0x5a4a30), 8);
                      }
                      for (int i = 0; i < (kind == 2 ? 3 : 2); ++i) {
                          Figure f = soldier(0);
                          f.armL = f.armR = 0.4 + 2.0 * std::max(0.0, wave(t + 0.25 + i * 0.1));
                          f.bob = -bob;
                          figure(cr, 130 + i * 140, 410, 300, f);
                      }
                  }}},
                fg.x, fg.y, fg.sx, fg.sy);
    }
}

// --- preview ---------------------------------------------------------------------------------

std::string xmlAttribute(const std::string& tag, const std::string& key) {
    // The leading space and the =" after the key make sure that a whole attribute name is matched
    // and not the end of a longer one.
    auto at = tag.find(" " + key + "=\"");
    if (at == std::string::npos) return "";
    // Skips the space, the key, the equals sign and the opening quote: the key's length plus 3.
    // The value then runs up to the next quote.
    at += key.size() + 3;
    return tag.substr(at, tag.find('"', at) - at);
}

// A character as the play screen first shows it: the first frame of its idle (or left dance)
// animation, cut from the cast's sheet and placed by its file, or nothing when the cast has none.
struct Standing {
    // Owned by this object and null until standing() has succeeded. As the destructor releases it,
    // a Standing is filled through a reference and should not be copied.
    cairo_surface_t* frame = nullptr;  // the untrimmed frame
    double x = 0, y = 0, scale = 1, camX = 0, camY = 0;
    bool flip = false;
    ~Standing() {
        if (frame) cairo_surface_destroy(frame);
    }
};

bool standing(GenContext& ctx, const std::string& name, double groupX, double groupY, bool player, Standing& out) {
    // Reads what has already been written to the tree, so the characters must have been generated
    // before the stages for the preview to show them. A missing file is not an error: the function
    // returns false and preview() draws a marker.
    std::ifstream in(ctx.tree.pathOf("default", "characters/" + name + ".json"));
    if (!in) return false;
    // With exceptions turned off, bad JSON yields a discarded value, which is not an object and is
    // therefore caught by the next check.
    nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
    if (!file.is_object() || !file.contains("animations")) return false;
    std::string prefix;
    // The outer loop sets the priority: "idle" is looked for in the whole list first, and
    // "danceLeft" counts only when there is no idle. Once a prefix is found, the remaining passes
    // change nothing.
    for (const char* wanted : {"idle", "danceLeft"})
        for (auto& a : file["animations"])
            if (prefix.empty() && a.value("anim", "") == wanted) prefix = a.value("name", "");
    std::string image = file.value("image", "");
    std::ifstream xml(ctx.tree.pathOf("shared", "images/" + image + ".xml"));
    if (prefix.empty() || !xml) return false;
    std::string text((std::istreambuf_iterator<char>(xml)), std::istreambuf_iterator<char>());
    std::string best, bestName;
    for (size_t at = text.find("<SubTexture"); at != std::string::npos; at = text.find("<SubTexture", at + 1)) {
        std::string tag = text.substr(at, text.find("/>", at) - at);
        std::string n = xmlAttribute(tag, "name");
        // Picks the smallest name that begins with the prefix, so the order of entries in the
        // sheet does not matter. It is the first frame as long as the frame numbers have leading
        // zeros, since names are compared as text.
        if (n.compare(0, prefix.size(), prefix) == 0 && (bestName.empty() || n < bestName)) {
            best = tag;
            bestName = n;
        }
    }
    if (best.empty()) return false;
    cairo_surface_t* sheet =
        cairo_image_surface_create_from_png(ctx.tree.pathOf("shared", "images/" + image + ".png").c_str());
    if (cairo_surface_status(sheet) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(sheet);
        return false;
    }
    auto num = [&](const char* k) {
        std::string v = xmlAttribute(best, k);
        // A missing attribute counts as 0, which suits frames that were stored without trimming
        // and carry no offsets.
        return v.empty() ? 0 : std::stoi(v);
    };
    int fw = num("frameWidth"), fh = num("frameHeight");
    // Without a full frame size the picture was not trimmed, and its own width and height are
    // used.
    if (fw <= 0) fw = num("width"), fh = num("height");
    out.frame = canvas::surface(fw, fh);
    cairo_t* cr = cairo_create(out.frame);
    // Restores the margins that were trimmed away. The offsets are negative or zero: with x = 100
    // and frameX = -12 the sheet is shifted by -88, so its column 100 lands at 12. The clip keeps
    // neighbouring frames of the sheet out of the margins.
    cairo_rectangle(cr, -num("frameX"), -num("frameY"), num("width"), num("height"));
    cairo_clip(cr);
    cairo_set_source_surface(cr, sheet, -num("x") - num("frameX"), -num("y") - num("frameY"));
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(sheet);
    out.scale = file.value("scale", 1.0);
    // The character's own offset is added to the place the stage gives it. Both pairs of numbers
    // have to be present in the file, whereas scale and flip_x have defaults.
    out.x = groupX + file["position"][0].get<double>();
    out.y = groupY + file["position"][1].get<double>();
    out.camX = file["camera_position"][0].get<double>();
    out.camY = file["camera_position"][1].get<double>();
    // The player faces the other way, so the flag is inverted for him: a character with flip_x set
    // is drawn unmirrored as the player and mirrored in any other role.
    out.flip = file.value("flip_x", false) != player;
    return true;
}

// Frames the stage as the play screen does at its first beat: the game camera on its starting
// point by the girlfriend, at the stage's zoom, props placed by their scroll factors, and the
// cast of the stage's songs standing where the stage file puts them (a marked place where the
// cast has no such character).
void preview(StageBuild& b, const nlohmann::json& file, const std::array<std::string, 3>& cast, const fs::path& out) {
    const double W = 1280, Hh = 720;
    double zoom = file.value("defaultZoom", 0.9);
    // The three places are required entries of the stage file and are read without a fallback.
    auto pos = [&](const char* k) { return std::array<double, 2>{file[k][0].get<double>(), file[k][1].get<double>()}; };
    auto bf = pos("boyfriend"), gf = pos("girlfriend"), dad = pos("opponent");
    // Indices follow the cast array: 0 is the player, 1 the opponent, 2 the girlfriend. The array
    // lives until the picture is finished, because the drawing below borrows its frames.
    Standing people[3];
    bool found[3] = {standing(b.ctx, cast[0], bf[0], bf[1], true, people[0]),
                     standing(b.ctx, cast[1], dad[0], dad[1], false, people[1]),
                     standing(b.ctx, cast[2], gf[0], gf[1], false, people[2])};
    // Without her picture the camera uses a fixed point 150 right of and 350 below her place. With
    // it, the camera aims at the middle of her scaled frame plus her own camera offset. Either way
    // the stage's offset is added afterwards.
    double cx = gf[0] + 150, cy = gf[1] + 350;
    if (found[2]) {
        Standing& g = people[2];
        cx = g.x + cairo_image_surface_get_width(g.frame) * g.scale / 2 + g.camX;
        cy = g.y + cairo_image_surface_get_height(g.frame) * g.scale / 2 + g.camY;
    }
    if (file.contains("camera_girlfriend"))
        cx += file["camera_girlfriend"][0].get<double>(), cy += file["camera_girlfriend"][1].get<double>();
    // The camera point becomes the top left corner of the view before zooming, which is the form
    // the scroll factors are applied to.
    double scrollX = cx - W / 2, scrollY = cy - Hh / 2;
    Pic shot(static_cast<int>(W), static_cast<int>(Hh));
    cairo_t* cr = shot.cr;
    fillRect(cr, 0, 0, W, Hh, H(0x000000));
    // Zooms about the middle of the screen, so the camera point stays centred. At a zoom of 0.9
    // the picture shows about 1422 world units across instead of 1280.
    cairo_translate(cr, W / 2, Hh / 2);
    cairo_scale(cr, zoom, zoom);
    cairo_translate(cr, -W / 2, -Hh / 2);
    auto draw = [&](const Placed& p) {
        int w = cairo_image_surface_get_width(p.picture), h = cairo_image_surface_get_height(p.picture);
        // The scroll factor acts on the camera's movement and not on the prop's own position, so
        // at scroll 0 every prop is exactly at its x and y.
        double x = p.x - scrollX * p.sx, y = p.y - scrollY * p.sy;
        cairo_save(cr);
        if (p.centreScale) {
            cairo_translate(cr, x + w / 2.0, y + h / 2.0);
            cairo_scale(cr, p.scale, p.scale);
            cairo_translate(cr, -w / 2.0, -h / 2.0);
        } else {
            cairo_translate(cr, x, y);
            cairo_scale(cr, p.scale, p.scale);
        }
        if (p.flip) {
            // Mirrors within the picture's own box: the origin moves to the right edge and x runs
            // backwards. This happens after scaling, so w is the unscaled width.
            cairo_translate(cr, w, 0);
            cairo_scale(cr, -1, 1);
        }
        cairo_set_source_surface(cr, p.picture, 0, 0);
        // The filter belongs to the source pattern and has to be set again after each new source.
        // Nearest keeps the enlarged pixel art in hard blocks.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        if (p.additive) cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        cairo_paint_with_alpha(cr, p.alpha);
        cairo_restore(cr);
    };
    for (auto& p : b.placed) draw(p);
    auto mark = [&](std::array<double, 2> at, const std::string& who, const Rgba& c) {
        double x = at[0] - scrollX, y = at[1] - scrollY;
        canvas::roundedRect(cr, x, y, 300, 620, 30);
        canvas::setColor(cr, c, 0.12);
        cairo_fill_preserve(cr);
        canvas::setColor(cr, c);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        canvas::setColor(cr, H(0xffffff));
        cairo_set_font_face(cr, DrawFonts::get("text").face());
        cairo_set_font_size(cr, 40);
        cairo_move_to(cr, x + 20, y + 60);
        cairo_show_text(cr, who.c_str());
    };
    // Drawn in the play screen's order: girlfriend, opponent, player (the girlfriend scrolls at 0.95).
    const int order[3] = {2, 1, 0};
    const std::array<double, 2> places[3] = {bf, dad, gf};
    const Rgba colours[3] = {P("col_down"), P("col_right"), P("col_left")};
    for (int i : order) {
        // Hides her figure or marker only; the camera has already been aimed using her position.
        if (i == 2 && file.value("hide_girlfriend", false)) continue;
        if (!found[i]) {
            mark(places[i], cast[static_cast<size_t>(i)], colours[i]);
            continue;
        }
        Standing& s = people[i];
        // Borrows the frame from the Standing, which releases it. This entry must not go into
        // b.placed, whose destructor would release it again.
        Placed p{s.frame, s.x, s.y, i == 2 ? 0.95 : 1.0, i == 2 ? 0.95 : 1.0, s.scale};
        p.flip = s.flip;
        draw(p);
    }
    auto png = canvas::encodePng(shot.s);
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// The sounds the stages and their openings play, listed in content/stages/sounds.txt.
void stageSounds(GenContext& ctx) {
    std::ifstream in(ctx.content / "stages" / "sounds.txt");
    if (!in) throw std::runtime_error("missing content/stages/sounds.txt");
    struct Job {
        std::string library, folder, name;
        Score score;
        std::vector<uint8_t> ogg;
    };
    std::vector<Job> jobs;
    std::string line;
    while (std::getline(in, line)) {
        // Everything from a # to the end of the line is a comment. A line left with fewer than
        // four words, including an empty one, is skipped without a message.
        if (auto h = line.find('#'); h != std::string::npos) line = line.substr(0, h);
        std::istringstream ls(line);
        Job j;
        std::string scoreFile;
        if (!(ls >> j.library >> j.folder >> j.name >> scoreFile)) continue;
        j.score = Score::parse(ctx.content / scoreFile);
        j.score.name = j.name;
        jobs.push_back(std::move(j));
    }
    std::vector<std::thread> workers;
    // hardware_concurrency() may report 0 when it cannot tell, hence the lower bound of one
    // thread; the upper bound is eight.
    unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned t = 0; t < n; ++t)
        workers.emplace_back([&, t] {
            // Thread t takes jobs t, t + n, t + 2n and so on. No job is handled twice and the
            // vector no longer grows, so each thread writes to its own entries without a lock. The
            // last encoder argument comes from the job's index, so it does not depend on the
            // number of threads.
            for (size_t i = t; i < jobs.size(); i += n)
                jobs[i].ogg = OggEncoder::encode(Synth::render(jobs[i].score), jobs[i].score.channels, Synth::RATE,
                                                 0.3f, 0x53540000 + static_cast<int>(i));
        });
    for (auto& w : workers) w.join();
    // Writing waits until all threads have finished and happens on this one alone, in the order of
    // the list, so the tree needs no protection against simultaneous use.
    for (auto& j : jobs) ctx.tree.writeBytes(j.library, j.folder + "/" + j.name + ".ogg", j.ogg.data(), j.ogg.size());
}

}  // namespace

void generateStages(GenContext& ctx) {
    // The sounds come first and throw if their list is missing, in which case no stage is built.
    stageSounds(ctx);
    // Each stage with the cast of its songs (player, opponent, girlfriend) for the preview.
    struct Entry {
        const char* name;
        void (*build)(StageBuild&);
        // Order: player, opponent, girlfriend, as preview() expects. The names affect the preview
        // picture and not the files of the stage.
        std::array<std::string, 3> cast;
    };
    const Entry stages[] = {{"stage", stageStage, {"bf", "dad", "gf"}},
                            {"spooky", stageSpooky, {"bf", "spooky", "gf"}},
                            {"philly", stagePhilly, {"bf", "pico", "gf"}},
                            {"limo", stageLimo, {"bf-car", "mom-car", "gf-car"}},
                            {"mall", stageMall, {"bf-christmas", "parents-christmas", "gf-christmas"}},
                            {"mallEvil", stageMallEvil, {"bf-christmas", "monster-christmas", "gf-christmas"}},
                            {"school", stageSchool, {"bf-pixel", "senpai", "gf-pixel"}},
                            {"schoolEvil", stageSchoolEvil, {"bf-pixel", "spirit", "gf-pixel"}},
                            {"tank", stageTank, {"bf", "tankman", "gf-tankmen"}}};
    for (auto& s : stages) {
        fs::path file = ctx.content / "stages" / (std::string(s.name) + ".json");
        std::ifstream in(file);
        if (!in) throw std::runtime_error("missing stage file " + file.string());
        // Parsed to read the directory and the preview's positions; the tree receives an unchanged
        // copy of the original file. Malformed JSON throws here, before anything of this stage is
        // written.
        nlohmann::json doc = nlohmann::json::parse(in);
        ctx.tree.copyFile("default", std::string("stages/") + s.name + ".json", file);
        std::string dir = doc.value("directory", "");
        // The stage file's directory names the library its pictures go to, with "shared" when it
        // is empty or absent. The build lives for one pass of the loop, so one stage's pictures
        // are released before the next stage starts.
        StageBuild b{ctx, dir.empty() ? "shared" : dir, {}};
        s.build(b);
        // Previews are made only when a folder for them is set. This has to follow the build,
        // which fills the list of placed props.
        if (!ctx.sheets.empty()) preview(b, doc, s.cast, ctx.sheets / (std::string("stage-") + s.name + ".png"));
    }
}
