// The cast's figures: a small puppet rig (hips, legs, torso, two-jointed arms, head) drawn in
// the title screen's manner (flat gradient fills under a thick ink outline), and the poses of
// every animation the game plays. Pixel looks draw the same puppet on a grid six times
// smaller without antialiasing.
#include "CharacterRig.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Canvas.h"

namespace {

constexpr double PI = M_PI;

// Smoothstep: runs from 0 to 1 with no slope at either end, so motion starts and stops softly. For
// example 0.25 gives 0.0625 * 2.5 = 0.156, while 0.5 stays 0.5. Callers keep t within 0 to 1,
// since the curve turns back outside that range.
double ease(double t) { return t * t * (3 - 2 * t); }

// A value starting with 0x is read as a hex number, and anything else is looked up as a palette
// name. std::stoul throws when no digits follow the prefix, and Look::parse turns that into an
// error with the file and line.
Rgba parseColour(const std::string& v) {
    if (v.rfind("0x", 0) == 0) return Palette::hex(static_cast<unsigned>(std::stoul(v.substr(2), nullptr, 16)));
    return Palette::get(v);
}

// Everything a draw call needs besides the pose.
struct Ctx {
    // The context and the two references are borrowed, so whatever they refer to must outlive the
    // Ctx. The places that need a changed look therefore keep the copy in a local variable for as
    // long as the new Ctx is in use.
    cairo_t* cr;
    const Look& look;
    const std::map<std::string, Look>& cast;
    double H;   // figure height in canvas pixels
    // Measured in the units of the current transform, because cairo scales pen widths too. Code
    // that scales the context before drawing builds a second Ctx with this value divided by the
    // same factor.
    double ow;  // outline width
};

// Set on the thread drawing a health icon: its shapes are filled flat, each with one colour, so
// that its largest shape (the face) is also its most frequent colour.
thread_local bool flatFills = false;

// Paints the current path with a vertical gradient from y0 to y1 and an ink outline. With
// flatFills set, both ends of the gradient get the midpoint of the two colours, so the same
// drawing route yields one even colour. The pattern is created and released here.
void outlineFill(const Ctx& c, const Rgba& top, const Rgba& bottom, double y0, double y1) {
    const Rgba flat = top.mix(bottom, 0.5);
    cairo_pattern_t* p = flatFills ? canvas::vertical(y0, y1, flat, flat) : canvas::vertical(y0, y1, top, bottom);
    canvas::fillAndOutline(c.cr, p, Palette::get("ink"), c.ow * 2);
    cairo_pattern_destroy(p);
}

// Single-colour variant. No pattern is handed over, so the fill colour has to be set on the
// context before the call.
void outlineFill(const Ctx& c, const Rgba& fill) {
    canvas::setColor(c.cr, fill);
    canvas::fillAndOutline(c.cr, nullptr, Palette::get("ink"), c.ow * 2);
}

// A limb as a polyline: stroked wide in ink, then narrower in its colour, so the joints stay round.
void limb(const Ctx& c, const std::vector<std::array<double, 2>>& pts, double width, const Rgba& colour) {
    // Expects at least one point, since the path starts from pts[0] without a check. The ink
    // stroke is wider by the outline on both sides: a width of 10 with an outline of 2 is stroked
    // at 14 and then covered at 10, which leaves a rim of 2 all round, caps included.
    cairo_t* cr = c.cr;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    auto path = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, pts[0][0], pts[0][1]);
        for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i][0], pts[i][1]);
    };
    path();
    canvas::setColor(cr, Palette::get("ink"));
    cairo_set_line_width(cr, width + c.ow * 2);
    cairo_stroke(cr);
    // cairo_stroke consumes the path, so it has to be built again for the coloured pass.
    path();
    canvas::setColor(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Adds an ellipse to the current path without clearing it, so several calls can build one shape,
// as the pumpkin head does. The new sub-path keeps cairo from drawing a line from the previous
// point to the start of the arc.
void ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // A scale of zero would leave the matrix without an inverse and put the cairo context into an
    // error state. The floor keeps fully flattened shapes drawable.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    // Restoring undoes the scale but keeps the path, which is not part of the saved state. The
    // outline stroked later therefore has an even width instead of being stretched with the
    // ellipse.
    cairo_restore(cr);
}

// --- heads ------------------------------------------------------------------------------------

void drawEyes(const Ctx& c, const Pose& p, double r, int f, bool glowEyes) {
    // The value of p.eyes picks the shape: 3 draws crosses, 1 closed arches, 2 open eyes enlarged
    // by 1.3, and other values normal open eyes. The colour comes from the look inside the Ctx, so
    // a caller drawing a changed look passes a Ctx that refers to it.
    cairo_t* cr = c.cr;
    const Rgba ink = Palette::get("ink");
    Rgba eyeColour = c.look.colour("eye");
    for (int k = -1; k <= 1; k += 2) {
        // Both eyes slide towards the facing side. With f = 1 they sit at -0.12r and 0.52r, and
        // with f = 0 they are centred at -0.32r and 0.32r.
        double ex = f * r * 0.2 + k * r * 0.32, ey = -r * 0.04;
        cairo_new_path(cr);
        if (p.eyes == 3) {
            double s = r * 0.14;
            cairo_move_to(cr, ex - s, ey - s);
            cairo_line_to(cr, ex + s, ey + s);
            cairo_move_to(cr, ex + s, ey - s);
            cairo_line_to(cr, ex - s, ey + s);
            canvas::setColor(cr, glowEyes ? eyeColour : ink);
            // The floor of one unit keeps the line visible on small heads, where r * 0.09 would
            // fall below a pixel.
            cairo_set_line_width(cr, std::max(1.0, r * 0.09));
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            continue;
        }
        if (p.eyes == 1) {
            // Squeezed shut: a small arch.
            cairo_move_to(cr, ex - r * 0.15, ey + r * 0.04);
            cairo_curve_to(cr, ex - r * 0.07, ey - r * 0.12, ex + r * 0.07, ey - r * 0.12, ex + r * 0.15,
                           ey + r * 0.04);
            canvas::setColor(cr, glowEyes ? eyeColour : ink);
            cairo_set_line_width(cr, std::max(1.0, r * 0.08));
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            continue;
        }
        double big = p.eyes == 2 ? 1.3 : 1.0;
        ellipse(cr, ex, ey, r * 0.14 * big, r * 0.2 * big);
        // Glowing eyes have no white and no pupil. The glow goes down first so that the bright
        // ellipse lies on top of it, and the loop then moves on to the next eye.
        if (glowEyes) {
            canvas::glow(cr, eyeColour, r * 0.18, 0.8);
            canvas::setColor(cr, eyeColour.mix(Palette::get("moon"), 0.45));
            cairo_fill(cr);
            continue;
        }
        canvas::setColor(cr, Palette::get("moon"));
        canvas::fillAndOutline(cr, nullptr, ink, std::max(1.0, c.ow * 0.6));
        ellipse(cr, ex + f * r * 0.05, ey + r * 0.02, r * 0.075 * big, r * 0.11 * big);
        canvas::setColor(cr, eyeColour);
        cairo_fill(cr);
    }
}

void drawMouth(const Ctx& c, const Pose& p, double r, int f) {
    cairo_t* cr = c.cr;
    // The mouth shifts with the facing by the same 0.2r as the eyes, so the whole face turns
    // together.
    double mx = f * r * 0.2, my = r * 0.45;
    cairo_new_path(cr);
    // Above 0.05 the mouth is open and frown has no effect. At p.mouth = 1 the hole has half axes
    // of 0.18r and 0.21r, and the tongue sits 0.09r lower inside it.
    if (p.mouth > 0.05) {
        ellipse(cr, mx, my, r * (0.13 + 0.05 * p.mouth), r * (0.04 + 0.17 * p.mouth));
        canvas::setColor(cr, Palette::get("ink"));
        cairo_fill(cr);
        ellipse(cr, mx, my + r * 0.09 * p.mouth, r * 0.08, r * 0.05 * p.mouth);
        canvas::setColor(cr, Palette::get("ember"));
        cairo_fill(cr);
        return;
    }
    // frown bends the closed line: 0 puts the middle 0.12r control offset below the corners for a
    // smile, 0.5 gives a straight line, and 1 puts it above them for a frown. Y grows downwards,
    // so a positive bend hangs down.
    double bend = (0.5 - p.frown) * r * 0.24;
    cairo_move_to(cr, mx - r * 0.16, my);
    cairo_curve_to(cr, mx - r * 0.06, my + bend, mx + r * 0.06, my + bend, mx + r * 0.16, my);
    canvas::setColor(cr, Palette::get("ink"));
    cairo_set_line_width(cr, std::max(1.0, r * 0.08));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void drawHairBack(const Ctx& c, const Look& L, const Pose& p, double r) {
    cairo_t* cr = c.cr;
    Rgba hair = L.colour("hair");
    // A look with wind set never drops below 0.7, and the pose can raise the value further. The
    // hat, the front hair and the walker's scarf use the same rule, so these parts blow with equal
    // strength.
    double wind = std::max(p.windy, L.wind ? 0.7 : 0.0);
    if (L.hair == "long") {
        cairo_new_path(cr);
        // Wind is subtracted from x, so long hair streams to the left of the picture whichever way
        // the figure faces. At a wind of 0.7 the lower right control point moves from x = 0.3r to
        // -1.52r, and the ends lift from 2.1r to 1.54r.
        cairo_move_to(cr, -r * 1.05, -r * 0.2);
        cairo_curve_to(cr, -r * 1.1, -r * 1.3, r * 1.1, -r * 1.3, r * 1.05, -r * 0.2);
        cairo_curve_to(cr, r * 1.2 - wind * r * 1.2, r * 1.2, r * 0.9 - wind * r * 2.2, r * 2.0,
                       r * 0.3 - wind * r * 2.6, r * 2.1 - wind * r * 0.8);
        cairo_curve_to(cr, -r * 0.6 - wind * r * 2.6, r * 2.0 - wind * r * 0.6, -r * 1.3 - wind * r * 1.6, r * 1.4,
                       -r * 1.05, -r * 0.2);
        cairo_close_path(cr);
        outlineFill(c, hair.mix(Palette::get("moon"), 0.12), hair.scaled(0.7), -r, r * 2);
    }
}

// Drawn around the head's centre with r as its radius, so the crown of the head is near -r. A name
// that matches no branch, "none" among them, draws nothing.
void drawHat(const Ctx& c, const Look& L, const Pose& p, double r, int f) {
    cairo_t* cr = c.cr;
    Rgba hat = L.colour("hat");
    const Rgba moon = Palette::get("moon");
    double wind = std::max(p.windy, L.wind ? 0.7 : 0.0);
    cairo_new_path(cr);
    if (L.hat == "cap") {
        cairo_move_to(cr, -r * 0.98, -r * 0.25);
        cairo_curve_to(cr, -r * 1.0, -r * 1.35, r * 1.0, -r * 1.35, r * 0.98, -r * 0.25);
        cairo_close_path(cr);
        outlineFill(c, hat.mix(moon, 0.25), hat.scaled(0.75), -r * 1.2, -r * 0.2);
        cairo_new_path(cr);
        // The visor is the one part of the cap multiplied by f, which makes it point the way the
        // figure faces.
        cairo_move_to(cr, f * r * 0.3, -r * 0.42);
        cairo_curve_to(cr, f * r * 1.1, -r * 0.55, f * r * 1.6, -r * 0.42, f * r * 1.55, -r * 0.2);
        cairo_curve_to(cr, f * r * 1.1, -r * 0.1, f * r * 0.6, -r * 0.12, f * r * 0.3, -r * 0.16);
        cairo_close_path(cr);
        outlineFill(c, hat.mix(moon, 0.1), hat.scaled(0.7), -r * 0.5, -r * 0.1);
        ellipse(cr, -f * r * 0.1, -r * 0.85, r * 0.22, r * 0.12);
        canvas::setColor(cr, Palette::get("amber"));
        cairo_fill(cr);
    } else if (L.hat == "tophat") {
        cairo_save(cr);
        // Tilts the hat backwards, away from the facing side. The band and the brim are drawn
        // inside the same rotation so that they stay attached, and the brim goes last to cover the
        // lower edge of the crown.
        cairo_rotate(cr, -f * 0.08);
        canvas::roundedRect(cr, -r * 0.62, -r * 2.25, r * 1.24, r * 1.45, r * 0.12);
        outlineFill(c, hat.mix(moon, 0.15), hat.scaled(0.6), -r * 2.2, -r * 0.8);
        cairo_new_path(cr);
        cairo_rectangle(cr, -r * 0.62, -r * 1.12, r * 1.24, r * 0.22);
        canvas::setColor(cr, L.colour("accent"));
        cairo_fill(cr);
        ellipse(cr, 0, -r * 0.8, r * 1.15, r * 0.18);
        outlineFill(c, hat.scaled(0.8));
        cairo_restore(cr);
    } else if (L.hat == "beret") {
        ellipse(cr, -f * r * 0.15, -r * 0.82, r * 1.05, r * 0.36);
        outlineFill(c, hat.mix(moon, 0.15), hat.scaled(0.7), -r * 1.2, -r * 0.5);
        ellipse(cr, f * r * 0.35, -r * 0.78, r * 0.16, r * 0.12);
        canvas::setColor(cr, Palette::get("amber"));
        cairo_fill(cr);
    } else if (L.hat == "santa" || L.hat == "beanie") {
        bool santa = L.hat == "santa";
        cairo_move_to(cr, -r * 0.95, -r * 0.45);
        if (santa) {
            // The tip trails behind the facing direction and wind lengthens it: 1.3r at rest,
            // 1.72r at a wind of 0.7. The bobble below repeats these two expressions, so they have
            // to change together or it comes loose from the tip.
            double tipX = -f * r * (1.3 + wind * 0.6), tipY = -r * 1.35;
            cairo_curve_to(cr, -r * 0.8, -r * 1.6, r * 0.4, -r * 1.9, tipX * 0.2, -r * 1.5);
            cairo_line_to(cr, tipX, tipY);
            cairo_curve_to(cr, -f * r * 0.2, -r * 1.2, r * 0.9, -r * 1.2, r * 0.95, -r * 0.45);
        } else {
            cairo_curve_to(cr, -r * 1.0, -r * 1.55, r * 1.0, -r * 1.55, r * 0.95, -r * 0.45);
        }
        cairo_close_path(cr);
        outlineFill(c, hat.mix(moon, 0.2), hat.scaled(0.75), -r * 1.5, -r * 0.4);
        canvas::roundedRect(cr, -r * 1.02, -r * 0.62, r * 2.04, r * 0.3, r * 0.15);
        outlineFill(c, santa ? moon : L.colour("accent"));
        double px = santa ? -f * r * (1.3 + wind * 0.6) : 0, py = santa ? -r * 1.35 : -r * 1.45;
        cairo_new_path(cr);
        cairo_arc(cr, px, py, r * 0.2, 0, 2 * PI);
        outlineFill(c, santa ? moon : L.colour("accent"));
    } else if (L.hat == "horns") {
        for (int k = -1; k <= 1; k += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, k * r * 0.45, -r * 0.75);
            cairo_curve_to(cr, k * r * 0.7, -r * 1.4, k * r * 1.2, -r * 1.5, k * r * 1.35, -r * 1.85);
            cairo_curve_to(cr, k * r * 1.0, -r * 1.3, k * r * 0.9, -r * 1.0, k * r * 0.8, -r * 0.6);
            cairo_close_path(cr);
            outlineFill(c, hat.mix(moon, 0.3), hat, -r * 1.8, -r * 0.6);
        }
    } else if (L.hat == "helmet") {
        cairo_move_to(cr, -r * 1.1, -r * 0.3);
        cairo_curve_to(cr, -r * 1.05, -r * 1.45, r * 1.05, -r * 1.45, r * 1.1, -r * 0.3);
        cairo_close_path(cr);
        outlineFill(c, hat.mix(moon, 0.2), hat.scaled(0.7), -r * 1.3, -r * 0.3);
        canvas::roundedRect(cr, -r * 1.25, -r * 0.42, r * 2.5, r * 0.2, r * 0.1);
        outlineFill(c, hat.scaled(0.8));
    } else if (L.hat == "bow") {
        for (int k = -1; k <= 1; k += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, -f * r * 0.55, -r * 0.9);
            cairo_line_to(cr, -f * r * 0.55 + k * r * 0.45, -r * 1.2);
            cairo_line_to(cr, -f * r * 0.55 + k * r * 0.45, -r * 0.6);
            cairo_close_path(cr);
            outlineFill(c, hat);
        }
    }
}

void drawHairFront(const Ctx& c, const Look& L, const Pose& p, double r, int f) {
    cairo_t* cr = c.cr;
    Rgba hair = L.colour("hair");
    const Rgba moon = Palette::get("moon");
    double wind = std::max(p.windy, L.wind ? 0.7 : 0.0);
    cairo_new_path(cr);
    if (L.hair == "spiky") {
        cairo_move_to(cr, -r * 1.0, -r * 0.1);
        const double spikes[][2] = {{-1.35, -0.6}, {-0.75, -0.75}, {-1.1, -1.25}, {-0.3, -1.05}, {-0.35, -1.6},
                                    {0.25, -1.1},  {0.55, -1.45},  {0.75, -0.85}, {1.2, -0.95},  {1.0, -0.35}};
        // Wind pushes the tips higher than 0.8r to the left and leaves the lower ones, near the
        // scalp, in place. At full wind the shift is 0.35r.
        for (auto& s : spikes) cairo_line_to(cr, (f * s[0] - wind * (s[1] < -0.8 ? 0.35 : 0.0)) * r, s[1] * r);
        cairo_line_to(cr, r * 1.0, -r * 0.1);
        cairo_curve_to(cr, r * 0.6, -r * 0.7, -r * 0.6, -r * 0.7, -r * 1.0, -r * 0.1);
        cairo_close_path(cr);
        outlineFill(c, hair.mix(moon, 0.2), hair.scaled(0.75), -r * 1.5, -r * 0.1);
    } else if (L.hair == "long" || L.hair == "bob") {
        // Both styles share one outline with an open arch for the face. Only the side ends differ:
        // a bob hangs to 0.35r, while long hair stops at 0.1r because drawHairBack has already
        // drawn the rest behind the head.
        cairo_move_to(cr, -r * 1.04, r * (L.hair == "bob" ? 0.35 : 0.1));
        cairo_curve_to(cr, -r * 1.15, -r * 1.3, r * 1.15, -r * 1.3, r * 1.04, r * (L.hair == "bob" ? 0.35 : 0.1));
        cairo_curve_to(cr, r * 0.9, -r * 0.2, f * r * 0.2, -r * 0.55, -f * r * 0.1, -r * 0.45);
        cairo_curve_to(cr, -r * 0.5, -r * 0.3, -r * 0.85, -r * 0.3, -r * 1.04, r * (L.hair == "bob" ? 0.35 : 0.1));
        cairo_close_path(cr);
        outlineFill(c, hair.mix(moon, 0.18), hair.scaled(0.8), -r * 1.1, r * 0.3);
    } else if (L.hair == "slick") {
        // The hair is swept away from the facing side, with f on every x value of the outline.
        // Here wind stretches the back tip further in that same direction instead of to the left
        // of the picture.
        cairo_move_to(cr, f * r * 0.9, -r * 0.5);
        cairo_curve_to(cr, f * r * 0.5, -r * 1.3, -f * r * 1.2, -r * 1.25, -f * r * 1.5 - f * wind * r, -r * 0.55);
        cairo_curve_to(cr, -f * r * 1.1, -r * 0.5, -f * r * 1.0, -r * 0.2, -f * r * 1.0, r * 0.1);
        cairo_curve_to(cr, -f * r * 0.6, -r * 0.6, f * r * 0.3, -r * 0.8, f * r * 0.9, -r * 0.5);
        cairo_close_path(cr);
        outlineFill(c, hair.mix(moon, 0.15), hair.scaled(0.7), -r * 1.2, 0);
    } else if (L.hair == "tuft") {
        cairo_move_to(cr, -r * 0.2, -r * 0.95);
        cairo_curve_to(cr, -r * 0.3, -r * 1.5, r * 0.4, -r * 1.6, r * 0.45 - wind * r, -r * 1.25);
        cairo_curve_to(cr, r * 0.1, -r * 1.3, r * 0.1, -r * 1.0, r * 0.2, -r * 0.95);
        cairo_close_path(cr);
        outlineFill(c, hair);
    }
}

void drawHeadShape(const Ctx& c, const Look& L, double r, int f) {
    cairo_t* cr = c.cr;
    Rgba skin = L.colour("skin");
    const Rgba moon = Palette::get("moon");
    cairo_new_path(cr);
    // The head shape is chosen by the look's eyes setting: "pumpkin" and "sheet" replace the whole
    // head, and the rest share the round head with an ear. drawFace tests the same two names, so a
    // new carved head needs a branch in both.
    if (L.eyes == "pumpkin") {
        // Five ellipses in one path fill as a single body, since they all wind the same way under
        // cairo's default fill rule. They reach 0.72r + 0.6r = 1.32r to each side, which is wider
        // than the round head.
        for (int k = -2; k <= 2; ++k) ellipse(cr, k * r * 0.36, 0, r * 0.6, r * 0.95);
        outlineFill(c, skin.mix(moon, 0.2), skin.scaled(0.7), -r, r);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, -r * 0.9);
        cairo_curve_to(cr, r * 0.05, -r * 1.3, f * r * 0.3, -r * 1.4, f * r * 0.45, -r * 1.35);
        canvas::setColor(cr, Palette::get("teal_dk"));
        cairo_set_line_width(cr, r * 0.18);
        cairo_stroke(cr);
        return;
    }
    if (L.eyes == "sheet") {
        cairo_move_to(cr, -r * 1.05, r * 0.6);
        cairo_curve_to(cr, -r * 1.2, -r * 1.4, r * 1.2, -r * 1.4, r * 1.05, r * 0.6);
        cairo_close_path(cr);
        outlineFill(c, skin.mix(moon, 0.4), skin.scaled(0.85), -r, r);
        return;
    }
    // Ear on the far side of the face, half hidden behind the head.
    ellipse(cr, -f * r * 0.9, r * 0.08, r * 0.22, r * 0.28);
    canvas::setColor(cr, skin.scaled(0.9));
    canvas::fillAndOutline(cr, nullptr, Palette::get("ink"), c.ow);
    cairo_new_path(cr);
    ellipse(cr, 0, 0, r, r * 1.03);
    outlineFill(c, skin.mix(moon, 0.25), skin.scaled(0.85), -r, r);
}

void drawFace(const Ctx& c, const Look& L, const Pose& p, double r, int f) {
    if (L.eyes == "pumpkin" || L.eyes == "sheet") {
        // Carved or cut-out features: dark holes with a glow.
        cairo_t* cr = c.cr;
        for (int k = -1; k <= 1; k += 2) {
            cairo_new_path(cr);
            double ex = f * r * 0.15 + k * r * 0.33, ey = -r * 0.1;
            // Pumpkin eyes are triangles that flatten when p.eyes is 1. Crossed-out eyes, value 3,
            // fall through to the round hole, and the wide value 2 enlarges that hole but not the
            // triangle.
            if (L.eyes == "pumpkin" && p.eyes != 3) {
                cairo_move_to(cr, ex - r * 0.17, ey + r * 0.1);
                cairo_line_to(cr, ex, ey - r * (p.eyes == 1 ? 0.05 : 0.2));
                cairo_line_to(cr, ex + r * 0.17, ey + r * 0.1);
                cairo_close_path(cr);
            } else {
                ellipse(cr, ex, ey, r * 0.13, r * (p.eyes == 1 ? 0.05 : p.eyes == 2 ? 0.24 : 0.18));
            }
            canvas::setColor(cr, Palette::get("ink"));
            // The path is kept after the fill because the coloured rim below strokes the same
            // shape.
            cairo_fill_preserve(cr);
            canvas::setColor(cr, L.colour("eye"), 0.7);
            cairo_set_line_width(cr, std::max(1.0, r * 0.05));
            cairo_stroke(cr);
        }
        Pose q = p;
        drawMouth(c, q, r, f);
        return;
    }
    drawEyes(c, p, r, f, L.eyes == "glow");
    drawMouth(c, p, r, f);
}

// The whole head with its centre at the origin.
void drawHead(const Ctx& c, const Look& L, const Pose& p, double r) {
    // Layers go from back to front: loose hair, skull, face, fringe, hat. The fringe has to cover
    // the forehead without being hidden by it, and the hat has to cover the hair.
    int f = L.facing;
    drawHairBack(c, L, p, r);
    drawHeadShape(c, L, r, f);
    drawFace(c, L, p, r, f);
    drawHairFront(c, L, p, r, f);
    drawHat(c, L, p, r, f);
}

// --- bodies -----------------------------------------------------------------------------------

void drawWisp(const Ctx& c, double x, double y, double r, double glowAmount) {
    cairo_t* cr = c.cr;
    Rgba teal = Palette::get("teal");
    // glowAmount widens and strengthens the halo. At 0.4 its radius is 3.3r and its centre alpha
    // 0.55 * 0.8 = 0.44. The alpha stops growing from 0.6 upwards while the radius goes on.
    cairo_pattern_t* halo = canvas::radial(x, y, r * (2.5 + glowAmount * 2),
                                           teal.withAlpha(0.55 * std::min(1.0, 0.4 + glowAmount)), teal.withAlpha(0));
    cairo_set_source(cr, halo);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r * (2.5 + glowAmount * 2), 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y + r * 2.2);
    cairo_curve_to(cr, x - r * 0.3, y + r * 1.2, x - r * 1.1, y + r * 0.6, x - r, y);
    // With y pointing down, the arc from PI to 2 PI runs over the top. The flame is thus a round
    // head with its point hanging 2.2r below the centre.
    cairo_arc(cr, x, y, r, PI, 2 * PI);
    cairo_curve_to(cr, x + r * 1.1, y + r * 0.6, x + r * 0.3, y + r * 1.2, x, y + r * 2.2);
    cairo_close_path(cr);
    cairo_pattern_t* body = canvas::vertical(y - r, y + r * 2, Palette::get("moon"), teal);
    canvas::fillAndOutline(cr, body, Palette::get("teal_dk"), std::max(1.0, c.ow));
    cairo_pattern_destroy(body);
}

// angle is the forearm's direction as armOf returns it, zero being straight down, and w is the arm
// width to which the prop is scaled. Hold values other than the two below draw nothing.
void drawHeld(const Ctx& c, const Look& L, double hx, double hy, double angle, double w) {
    cairo_t* cr = c.cr;
    if (L.hold == "mic") {
        double dx = std::sin(angle), dy = std::cos(angle);
        // The mic points out of the fist, away from the forearm.
        double tx = hx + dx * w * 1.3, ty = hy + dy * w * 1.3;
        limb(c, {{hx - dx * w * 0.4, hy - dy * w * 0.4}, {tx, ty}}, w * 0.45, Palette::get("slate"));
        cairo_new_path(cr);
        cairo_arc(cr, tx + dx * w * 0.35, ty + dy * w * 0.35, w * 0.55, 0, 2 * PI);
        outlineFill(c, Palette::get("mist"), Palette::get("slate_lt"), ty - w, ty + w);
    } else if (L.hold == "blaster") {
        cairo_save(cr);
        cairo_translate(cr, hx, hy);
        // Maps the prop's own x axis onto the direction (sin angle, cos angle), so the barrel
        // continues the line of the forearm. At angle 0 it is a quarter turn and the barrel points
        // to the floor.
        cairo_rotate(cr, -angle + PI / 2);
        canvas::roundedRect(cr, -w * 0.3, -w * 0.45, w * 2.4, w * 0.9, w * 0.25);
        outlineFill(c, L.colour("accent").mix(Palette::get("moon"), 0.3), L.colour("accent"), -w, w);
        canvas::roundedRect(cr, -w * 0.2, 0, w * 0.6, w * 1.0, w * 0.2);
        outlineFill(c, Palette::get("slate"));
        cairo_restore(cr);
    }
}

struct Arm {
    // Shoulder, elbow and hand positions, followed by the forearm's absolute angle. drawHeld and
    // the muzzle flash need that angle to carry on past the hand.
    double sx, sy, ex, ey, hx, hy, fore;
};

// Angles start at straight down and grow towards the right of the picture, so PI / 2 is level to
// the right and values near PI point up. bend is added to the upper arm's angle. With lengths 19
// and 17, an angle of 0 and a bend of PI / 2, the elbow lands at (0, 19) and the hand at (17, 19).
Arm armOf(double sx, double sy, double a, double bend, double upper, double lower) {
    Arm r{sx, sy, 0, 0, 0, 0, a + bend};
    r.ex = sx + upper * std::sin(a);
    r.ey = sy + upper * std::cos(a);
    r.hx = r.ex + lower * std::sin(a + bend);
    r.hy = r.ey + lower * std::cos(a + bend);
    return r;
}

// Declared ahead because a walker can carry a moth in its arms.
void drawMoth(const Ctx& c, const Look& L, const Pose& p, double H);

void drawWalker(const Ctx& c, const Look& L, const Pose& p, double H) {
    cairo_t* cr = c.cr;
    const int f = L.facing;
    const Rgba moon = Palette::get("moon");
    double headR = 0.15 * H * L.head;
    double legLen = 0.3 * H * L.legs;
    // The torso takes what the legs and head leave of the height. With head and legs at 1 that is
    // H - 0.3H - 0.2775H = 0.4225H. The floor of 0.16H keeps a body on figures with a large head
    // or long legs, which then stand taller than H.
    double torsoLen = std::max(0.16 * H, H - legLen - headR * 1.85);
    double shoulderW = 0.13 * H * L.build, hipW = 0.085 * H * L.build;
    // Limbs grow with the square root of the build, slower than the shoulders and hips. A build of
    // 1.44 widens the trunk by 1.44 but the arms and legs by 1.2.
    double armW = 0.062 * H * std::sqrt(L.build), legW = 0.075 * H * std::sqrt(L.build);
    double upper = 0.19 * H, lower = 0.17 * H;
    // The feet stay at y = 0 and crouching lowers the hip towards them. A full crouch leaves 0.55
    // of the leg length, so the distance from hip to foot stays above zero for the divisions
    // below.
    double hipY = -legLen * (1 - 0.45 * p.crouch);
    Rgba top = L.colour("top"), bottom = L.colour("bottom"), skin = L.colour("skin");

    cairo_save(cr);
    // Pose offsets are in pixels of the look's own height, because rig::pose computes them from
    // look.height. Multiplying by H / L.height converts them to the size drawn here: an offset of
    // 6 for a height of 300 becomes 1 when H is 50.
    cairo_translate(cr, p.dx * H / L.height, p.dy * H / L.height);

    // Legs, the far one first. A deep crouch kneels: the far foot slides back.
    for (int s : {-f, f}) {
        double hx = s * hipW, hy = hipY;
        double fx = s * hipW * 1.2 - (s == -f ? f * legLen * 0.5 * std::max(0.0, p.crouch - 0.6) : 0), fy = 0;
        double d = std::hypot(fx - hx, fy - hy);
        // The leg is two equal halves, so the knee lies off the midpoint by the height of an
        // isosceles triangle. With a hip-to-foot distance of 0.55 leg lengths the offset is about
        // 0.418 leg lengths. When the foot is at full reach or beyond, the leg is drawn straight.
        double k = d < legLen ? std::sqrt(std::max(0.0, legLen * legLen / 4 - d * d / 4)) : 0;
        double nx = -(fy - hy) / d, ny = (fx - hx) / d;
        // Of the two possible knee positions this picks the one on the facing side, so both knees
        // bend forwards.
        if (nx * f < 0) {
            nx = -nx;
            ny = -ny;
        }
        double kx = (hx + fx) / 2 + nx * k, ky = (hy + fy) / 2 + ny * k;
        // A cloak reaches almost to the floor and hides the legs, so they are left out until a
        // crouch deeper than 0.5. The shoes are drawn in either case.
        if (L.outfit != "cloak" || p.crouch > 0.5) limb(c, {{hx, hy}, {kx, ky}, {fx, fy}}, legW, bottom);
        ellipse(cr, fx + f * legW * 0.35, -legW * 0.35, legW * 0.85, legW * 0.5);
        outlineFill(c, L.colour("shoe").mix(moon, 0.2), L.colour("shoe"), -legW, 0);
    }

    cairo_save(cr);
    // Lean and stretch pivot on the hip. Everything drawn up to the matching restore turns with
    // the trunk, while the legs drawn above stay planted on the floor.
    cairo_translate(cr, 0, hipY);
    cairo_rotate(cr, p.lean);
    cairo_scale(cr, 1, p.stretch);
    cairo_translate(cr, 0, -hipY);
    double topY = hipY - torsoLen;
    double shY = topY + armW * 0.6;
    Arm armL = armOf(-shoulderW * 0.92, shY, p.armL, p.bendL, upper, lower);
    Arm armR = armOf(shoulderW * 0.92, shY, p.armR, p.bendR, upper, lower);
    // The arms are named by their side of the picture, so the near one depends on the facing: a
    // figure facing right has its right arm in front. The far arm is drawn before the body and the
    // near one after it.
    const Arm& back = f > 0 ? armL : armR;
    const Arm& front = f > 0 ? armR : armL;
    auto drawArm = [&](const Arm& a, bool holding) {
        limb(c, {{a.sx, a.sy}, {a.ex, a.ey}, {a.hx, a.hy}}, armW, top.scaled(0.92));
        cairo_new_path(cr);
        cairo_arc(cr, a.hx, a.hy, armW * 0.62, 0, 2 * PI);
        outlineFill(c, skin);
        if (holding) drawHeld(c, L, a.hx, a.hy, a.fore, armW);
    };
    // The prop sits in the hand drawn up to the body: the bent arm.
    bool backBent = std::abs(f > 0 ? p.bendL : p.bendR) > 1.2, frontBent = std::abs(f > 0 ? p.bendR : p.bendL) > 1.2;
    // rig::pose moves the mic to the other hand when the usual one points, so the holding hand is
    // read from the elbows. If both arms are bent past 1.2 or neither is, the prop goes to the
    // near hand.
    bool heldBack = backBent && !frontBent;
    // A far arm raised over the head is seen in front of it.
    bool backRaised = std::abs(f > 0 ? p.armL : p.armR) > 2.2;
    // Normally the far arm goes under the body. A raised one is put off until the head is done,
    // and the test is repeated there so that the arm is drawn exactly once.
    if (!backRaised) drawArm(back, heldBack && L.hold != "none");

    // The body.
    cairo_new_path(cr);
    // Each outfit sets how far down the trunk shape reaches and how wide it ends. A coat or dress
    // covers part of the legs because they have already been painted.
    double hemY = hipY + 0.03 * H, hemW = hipW * 1.3;
    if (L.outfit == "coat") {
        hemY = hipY + legLen * 0.62;
        hemW = hipW * 1.9;
    } else if (L.outfit == "dress") {
        hemY = hipY + legLen * 0.5;
        hemW = hipW * 2.3;
    } else if (L.outfit == "cloak") {
        hemY = -0.015 * H;
        hemW = shoulderW * 1.35;
    }
    // Wind pulls the hem to the left by 0.03H. The left corner moves for every outfit, the right
    // one for coats only, so a coat swings as a whole while other clothes just widen.
    double sway = L.wind ? -0.15 * H * 0.2 : 0;
    cairo_move_to(cr, -shoulderW, topY + armW * 0.3);
    cairo_curve_to(cr, -shoulderW * 0.9, topY - armW * 0.5, shoulderW * 0.9, topY - armW * 0.5, shoulderW,
                   topY + armW * 0.3);
    cairo_curve_to(cr, shoulderW * 1.1, (topY + hemY) / 2, hemW * 0.95, hemY - armW,
                   hemW + (L.outfit == "coat" ? sway : 0), hemY);
    cairo_curve_to(cr, hemW * 0.4, hemY + armW * 0.3, -hemW * 0.4, hemY + armW * 0.3, -hemW + sway, hemY);
    cairo_curve_to(cr, -hemW * 0.95, hemY - armW, -shoulderW * 1.1, (topY + hemY) / 2, -shoulderW, topY + armW * 0.3);
    cairo_close_path(cr);
    outlineFill(c, top.mix(moon, 0.22), top.scaled(0.72), topY, hemY);
    // Details: a front seam or belt in the accent colour, lapels on coats.
    Rgba accent = L.colour("accent");
    if (L.outfit == "hoodie" || L.outfit == "sweater") {
        cairo_new_path(cr);
        canvas::roundedRect(cr, f * shoulderW * 0.05 - shoulderW * 0.45, hipY - torsoLen * 0.38, shoulderW * 0.9,
                            torsoLen * 0.22, armW * 0.3);
        canvas::setColor(cr, accent, 0.85);
        cairo_fill(cr);
        if (L.outfit == "sweater")
            for (int k = 0; k < 3; ++k) {
                cairo_new_path(cr);
                cairo_rectangle(cr, -shoulderW, topY + torsoLen * (0.2 + 0.12 * k), shoulderW * 2, torsoLen * 0.04);
                canvas::setColor(cr, moon, 0.5);
                cairo_fill(cr);
            }
    } else if (L.outfit == "coat" || L.outfit == "uniform") {
        cairo_new_path(cr);
        cairo_move_to(cr, -shoulderW * 0.35, topY);
        cairo_line_to(cr, f * shoulderW * 0.1, topY + torsoLen * 0.55);
        cairo_line_to(cr, shoulderW * 0.35, topY);
        canvas::setColor(cr, accent);
        cairo_set_line_width(cr, armW * 0.35);
        cairo_stroke(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, -hipW * 1.3, hipY - torsoLen * 0.1, hipW * 2.6, torsoLen * 0.09);
        canvas::setColor(cr, Palette::get("ink"), 0.75);
        cairo_fill(cr);
    } else if (L.outfit == "dress") {
        cairo_new_path(cr);
        cairo_rectangle(cr, -hipW * 1.2, hipY - torsoLen * 0.15, hipW * 2.4, torsoLen * 0.08);
        canvas::setColor(cr, accent);
        cairo_fill(cr);
    }
    if (L.scarf) {
        double wind = std::max(p.windy, L.wind ? 0.7 : 0.0);
        // A band across the neck and one loose end behind the facing side. Wind carries the end
        // outwards and lifts it: at 0.7 it sits 1.62 shoulder widths out and 0.24 torso lengths
        // down, against 0.5 and 0.45 in still air.
        limb(c, {{-shoulderW * 0.55, topY + armW * 0.1}, {shoulderW * 0.55, topY + armW * 0.1}}, armW * 0.7,
             L.colour("scarf"));
        limb(c,
             {{-f * shoulderW * 0.3, topY + armW * 0.2},
              {-f * shoulderW * (0.5 + wind * 1.6), topY + torsoLen * (0.45 - wind * 0.3)}},
             armW * 0.55, L.colour("scarf").scaled(0.85));
    }
    // The carried girlfriend sits in the arms, over the chest.
    if (L.carry) {
        // When the cast has no "gf" look the figure is drawn with empty arms, whereas drawMembers
        // throws for an unknown name. The carried figure gets a fresh pose and takes over just the
        // crossed-out eyes, so she does not sing or bob along.
        auto it = c.cast.find("gf");
        if (it != c.cast.end()) {
            cairo_save(cr);
            cairo_translate(cr, f * shoulderW * 0.7, hipY + 0.02 * H);
            Pose mp;
            mp.lean = -f * 0.2;
            mp.eyes = p.eyes == 3 ? 3 : 0;
            drawMoth(c, it->second, mp, H * 0.55);
            cairo_restore(cr);
        }
    }

    // The head turns at the neck.
    cairo_save(cr);
    // Rotating at the top of the torso before moving up to the head's centre makes the head swing
    // about the neck. The 0.88 is less than the head's radius, so the chin overlaps the collar and
    // no gap opens when it tilts.
    cairo_translate(cr, 0, topY);
    cairo_rotate(cr, p.headTilt);
    cairo_translate(cr, 0, -headR * 0.88);
    drawHead(c, L, p, headR);
    cairo_restore(cr);

    if (backRaised) drawArm(back, heldBack && L.hold != "none");
    drawArm(front, !heldBack && L.hold != "none");
    if (p.flash > 0) {
        // The flash follows the arm on the side of p.aim, not the arm that holds the prop. It sits
        // 2.6 arm widths past the hand, just beyond the blaster's box, which ends at 2.1.
        const Arm& gun = p.aim < 0 ? armL : armR;
        double gx = gun.hx + std::sin(gun.fore) * armW * 2.6, gy = gun.hy + std::cos(gun.fore) * armW * 2.6;
        cairo_new_path(cr);
        for (int k = 0; k < 16; ++k) {
            // Sixteen points with alternating radii make an eight-pointed star, which p.flash
            // shrinks as the shot fades.
            double ang = k * PI / 8, rr = (k % 2 ? 0.45 : 1.0) * armW * 2.2 * p.flash;
            if (k == 0) cairo_move_to(cr, gx + rr * std::cos(ang), gy + rr * std::sin(ang));
            else cairo_line_to(cr, gx + rr * std::cos(ang), gy + rr * std::sin(ang));
        }
        cairo_close_path(cr);
        canvas::setColor(cr, Palette::get("amber").mix(moon, 0.4));
        canvas::fillAndOutline(cr, nullptr, Palette::get("amber_dk"), std::max(1.0, c.ow));
    }
    cairo_restore(cr);  // lean

    // Drawn once the lean is undone, so the wisp rises straight up from the chest even when the
    // body has slumped. A negative p.wisp means there is none. render does the same job for the
    // other rigs.
    if (p.wisp >= 0) drawWisp(c, -f * 0.02 * H, hipY - torsoLen * 0.7 - p.wisp * 0.45 * H, 0.045 * H, p.wispGlow);
    cairo_restore(cr);  // dx, dy
}

// The girlfriend: a lantern-bearing moth spirit on a crescent seat, as on the title screen.
// Drawn on a design grid 600 high whose origin is the bottom of the seat.
void drawMoth(const Ctx& c, const Look& L, const Pose& p, double H) {
    cairo_t* cr = c.cr;
    const Rgba ink = Palette::get("ink");
    double k = H / 600.0;
    // The context is scaled by k below, pen widths included, so the outline is divided by k
    // beforehand. At H = 300, k is 0.5 and an outline of 4 becomes 8 grid units, which comes out
    // as 4 again.
    Ctx cc{cr, L, c.cast, c.H, c.ow / k};
    cairo_save(cr);
    cairo_translate(cr, p.dx * H / L.height, p.dy * H / L.height);
    cairo_scale(cr, k, k);
    // This figure has no legs to bend, so a crouch lowers the body by up to 40 units on a seat
    // that stays where it is.
    double bob = 40 * p.crouch;
    double wind = std::max(p.windy, L.wind ? 0.6 : 0.0);
    // The crescent seat.
    cairo_new_path(cr);
    // The lower arc runs one way and the arc of a circle 40 units higher runs back, which leaves a
    // crescent between them. Its lowest point is at y = 0, the figure's floor.
    cairo_arc(cr, 0, -150, 150, 0.15 * PI, 0.85 * PI);
    cairo_arc_negative(cr, 0, -190, 150, 0.78 * PI, 0.22 * PI);
    cairo_close_path(cr);
    outlineFill(cc, L.colour("seat"), L.colour("seat").scaled(0.6), -150, 0);
    cairo_save(cr);
    cairo_translate(cr, 0, -120 + bob);
    cairo_rotate(cr, p.lean);
    // Wings, lifted by `wing` and swept left by the wind.
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        // The left wing is the right one mirrored. In the mirrored frame a turn or shift comes out
        // reversed on the picture, so the terms that should go the same way for both wings, the
        // wind ones, change sign with side. The lift does not, so both wings rise together.
        cairo_scale(cr, side, 1);
        // Lift turns the wing about its root; the wind presses both wings back.
        cairo_translate(cr, 20, -200);
        cairo_rotate(cr, -0.45 * p.wing + side * 0.2 * wind);
        cairo_translate(cr, -20, 200);
        double sweep = side > 0 ? -wind * 60 : wind * 60;
        cairo_new_path(cr);
        cairo_move_to(cr, 20, -200);
        cairo_curve_to(cr, 150 + sweep * 0.3, -330 - 30 * p.wing, 230 + sweep, -220, 150 + sweep, -140);
        cairo_curve_to(cr, 200 + sweep, -90, 140, -20, 40, -110);
        cairo_close_path(cr);
        outlineFill(cc, L.colour("wing").withAlpha(0.9), L.colour("wing2"), -330, -40);
        cairo_new_path(cr);
        cairo_arc(cr, 120 + sweep * 0.5, -200, 20, 0, 2 * PI);
        canvas::setColor(cr, L.colour("accent"), 0.9);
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
    outlineFill(cc, L.colour("top"), L.colour("bottom"), -250, 0);
    if (L.scarf) {
        // Wound under the hood's face, one end hanging (or streaming in the wind).
        limb(cc, {{-62, -128}, {62, -128}}, 26, L.colour("scarf"));
        limb(cc, {{34, -124}, {62 - wind * 150, -50 + wind * 40}}, 20, L.colour("scarf").scaled(0.85));
    }
    // Face in the hood, with glowing eyes and antennae.
    cairo_save(cr);
    cairo_translate(cr, 0, -185);
    cairo_rotate(cr, p.headTilt + p.lean * 0.6);
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        double ax = side * 80 - wind * 70, ay = -90 + bob * 0.5 + wind * 25;
        cairo_move_to(cr, side * 18, -50);
        cairo_curve_to(cr, side * 30, -100, side * 70 - wind * 40, -110, ax, ay);
        canvas::setColor(cr, ink);
        cairo_set_line_width(cr, 7);
        cairo_stroke(cr);
        cairo_new_path(cr);
        cairo_arc(cr, ax, ay, 10, 0, 2 * PI);
        outlineFill(cc, L.colour("accent"));
    }
    cairo_new_path(cr);
    ellipse(cr, 0, 0, 56, 48);
    outlineFill(cc, L.colour("skin"), ink, -50, 50);
    // A facing of 0 centres the features in the hood. drawEyes reads its colour through the Ctx,
    // so the copied look needs a Ctx of its own.
    Pose fp = p;
    Look faceLook = L;
    faceLook.facing = 0;
    Ctx fc{cr, faceLook, c.cast, c.H, cc.ow};
    cairo_save(cr);
    cairo_scale(cr, 1, 0.9);
    drawEyes(fc, fp, 56, 0, true);
    // At rest the face has no mouth. It appears when singing or for a clear frown, so the closed
    // smile that drawMouth could draw is not used here.
    if (p.mouth > 0.05 || p.frown > 0.5) drawMouth(fc, fp, 56, 0);
    cairo_restore(cr);
    if (L.hat != "none") {
        cairo_save(cr);
        cairo_translate(cr, 0, -8);
        drawHat(fc, L, p, 58, 1);
        cairo_restore(cr);
    }
    cairo_restore(cr);
    // The lantern, held out the way of the song.
    cairo_save(cr);
    // The lantern hangs on the right unless the swing goes clearly left, below -0.3. The small
    // swings of idling thus do not make it jump across.
    cairo_translate(cr, p.lantern < -0.3 ? -80 : 80, -90);
    // A positive lantern value swings the lamp to the right and a value near PI or -PI holds it
    // overhead. For singUP, at -0.9 PI, the handle points up and a little to the left. The lean
    // term makes the lamp swing as the body tilts.
    cairo_rotate(cr, -p.lean * 2.2 - p.lantern);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 0, 60);
    canvas::setColor(cr, ink);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_pattern_t* lamp =
        canvas::radial(0, 85, 70, Palette::get("amber").withAlpha(0.55), Palette::get("amber").withAlpha(0));
    cairo_set_source(cr, lamp);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 85, 70, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(lamp);
    canvas::roundedRect(cr, -22, 60, 44, 52, 10);
    outlineFill(cc, Palette::get("moon_warm"), Palette::get("amber"), 60, 112);
    cairo_restore(cr);
    cairo_restore(cr);
    cairo_restore(cr);
}

// A floating flame spirit: a teardrop body with a flickering tail and glowing eyes.
void drawGhost(const Ctx& c, const Look& L, const Pose& p, double H) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    // Lifts the spirit 0.08H so that it floats above the floor. With the head's centre at -0.66H
    // before the lift, it ends up at -0.74H, a figure that iconFace relies on to frame the face.
    cairo_translate(cr, p.dx * H / L.height, p.dy * H / L.height - 0.08 * H);
    cairo_rotate(cr, p.lean);
    cairo_scale(cr, 1, p.stretch);
    double r = 0.26 * H;
    double cy = -H * 0.92 + r;
    // Flame arms reach the way of the song.
    for (auto [a, side] : {std::pair{p.armL, -1}, std::pair{p.armR, 1}}) {
        double sx = side * r * 0.8, sy = cy + r * 0.4;
        double ex = sx + std::sin(a) * r * 1.1, ey = sy + std::cos(a) * r * 1.1;
        limb(c, {{sx, sy}, {(sx + ex) / 2 + side * r * 0.1, (sy + ey) / 2}, {ex, ey}}, r * 0.28,
             L.colour("top").mix(Palette::get("moon"), 0.2));
    }
    cairo_new_path(cr);
    cairo_move_to(cr, -r, cy);
    cairo_arc(cr, 0, cy, r, PI, 2 * PI);
    double tail = -0.05 * H;
    cairo_curve_to(cr, r * 1.1, cy + r * 1.4, r * 0.5, tail - r * 0.5, r * 0.25, tail);
    cairo_curve_to(cr, r * 0.1, tail - r * 0.3, -r * 0.05, tail - r * 0.1, -r * 0.2, tail + r * 0.1);
    cairo_curve_to(cr, -r * 0.4, tail - r * 0.4, -r * 0.8, tail - r * 0.2, -r * 0.6, tail - r * 0.6);
    cairo_curve_to(cr, -r * 1.2, cy + r * 1.2, -r * 1.05, cy + r * 0.3, -r, cy);
    cairo_close_path(cr);
    outlineFill(c, L.colour("top").mix(Palette::get("moon"), 0.35), L.colour("bottom"), cy - r, tail);
    cairo_save(cr);
    cairo_translate(cr, 0, cy + r * 0.1);
    drawEyes(c, p, r * 0.8, L.facing, true);
    drawMouth(c, p, r * 0.8, L.facing);
    cairo_restore(cr);
    cairo_restore(cr);
}

void drawSpeakerBox(const Ctx& c, double H) {
    cairo_t* cr = c.cr;
    double w = 0.62 * H, h = 0.4 * H;
    canvas::roundedRect(cr, -w / 2, -h, w, h, 0.03 * H);
    outlineFill(c, Palette::get("slate_lt"), Palette::get("slate"), -h, 0);
    for (auto [cy, rr] : {std::pair{-h * 0.68, 0.11}, std::pair{-h * 0.28, 0.085}}) {
        cairo_new_path(cr);
        cairo_arc(cr, 0, cy, rr * H, 0, 2 * PI);
        outlineFill(c, Palette::get("night"));
        cairo_new_path(cr);
        cairo_arc(cr, 0, cy, rr * H * 0.4, 0, 2 * PI);
        canvas::setColor(c.cr, Palette::get("amber"), 0.8);
        cairo_fill(cr);
    }
}

void drawAny(const Ctx& c, const Look& L, const Pose& p, double H);

// Used by the group rigs. m.dx is a fraction of the group's height and m.scale sizes each member
// against it. The order of the list is the order of painting, so the last member ends up in front.
void drawMembers(const Ctx& c, const Look& L, const Pose& p, double H) {
    // Far members first so the nearest stands in front.
    for (size_t i = 0; i < L.members.size(); ++i) {
        const auto& m = L.members[i];
        auto it = c.cast.find(m.look);
        if (it == c.cast.end()) throw std::runtime_error(L.name + ": no look " + m.look);
        // Works on a copy, so what the group passes on does not leak into the shared cast. Wind
        // and scarf are added to the member's own settings, while a group hat goes to bare heads
        // only.
        Look member = it->second;
        member.wind = member.wind || L.wind;
        member.scarf = member.scarf || L.scarf;
        if (L.hat != "none" && member.hat == "none") member.hat = L.hat;
        Pose q = p;
        // The pair moves a beat apart so it does not read as one cut-out.
        if (i % 2) {
            q.crouch = p.crouch * 0.8;
            q.headTilt = p.headTilt * 0.7;
        }
        cairo_save(c.cr);
        cairo_translate(c.cr, m.dx * H, 0);
        drawAny(c, member, q, H * m.scale);
        cairo_restore(c.cr);
    }
}

// Picks the drawing routine by rig. Group rigs come back here through drawMembers for each member,
// so a member may use any of the rigs. An unknown name throws instead of leaving an empty frame.
void drawAny(const Ctx& c, const Look& L, const Pose& p, double H) {
    if (L.rig == "walker") drawWalker(c, L, p, H);
    else if (L.rig == "moth") drawMoth(c, L, p, H);
    else if (L.rig == "ghost") drawGhost(c, L, p, H);
    else if (L.rig == "twins" || L.rig == "duo") drawMembers(c, L, p, H);
    else if (L.rig == "speaker") {
        drawSpeakerBox(c, H);
        cairo_save(c.cr);
        // Seats the members at -0.22H, which is 0.18H below the top of the box, so that they
        // overlap it and look seated instead of balanced on its edge.
        cairo_translate(c.cr, 0, -0.4 * H + 0.18 * H);
        drawMembers(c, L, p, H);
        cairo_restore(c.cr);
    } else throw std::runtime_error(L.name + ": unknown rig " + L.rig);
}

// Colour passes over the finished figure: the miss bruise, the drain of death, a flash.
void overlay(cairo_t* cr, const Rgba& colour, double alpha) {
    if (alpha <= 0) return;
    // ATOP keeps the alpha already on the surface, so the colour lands on painted pixels and the
    // background stays clear. The operator is put back afterwards because later drawing on this
    // context expects OVER.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    canvas::setColor(cr, colour, std::min(1.0, alpha));
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// Snaps a small drawing to the pixel look: hard alpha, and a one-pixel ink rim where the
// figure meets the empty background.
void pixelate(cairo_surface_t* s) {
    // Cairo has to finish pending drawing before the pixels are read directly, and must be told
    // afterwards that they changed. Pixels are taken as 32-bit premultiplied values with alpha in
    // the top byte, and the stride is converted from bytes to pixels.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s) / 4;
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    // Decisions are made on this untouched copy. Reading the buffer being written would count
    // fresh rim pixels as figure, and the ink would creep on to the right and down.
    std::vector<uint32_t> src(px, px + static_cast<size_t>(stride) * h);
    auto solid = [&](int x, int y) {
        // From an alpha of 110 out of 255 a pixel belongs to the figure. Positions outside the
        // picture count as empty, which lets the rim loop look at neighbours without separate edge
        // tests.
        return x >= 0 && y >= 0 && x < w && y < h && (src[static_cast<size_t>(y * stride + x)] >> 24) >= 110;
    };
    Rgba ink = Palette::get("ink");
    uint32_t inkPx = 0xff000000u | (static_cast<uint32_t>(ink.r * 255) << 16) |
                     (static_cast<uint32_t>(ink.g * 255) << 8) | static_cast<uint32_t>(ink.b * 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& o = px[y * stride + x];
            uint32_t v = src[static_cast<size_t>(y * stride + x)];
            unsigned a = v >> 24;
            if (solid(x, y)) {
                // Un-premultiply into an opaque pixel.
                unsigned r = ((v >> 16) & 255) * 255 / std::max(1u, a), g = ((v >> 8) & 255) * 255 / std::max(1u, a),
                         b = (v & 255) * 255 / std::max(1u, a);
                o = 0xff000000u | (std::min(255u, r) << 16) | (std::min(255u, g) << 8) | std::min(255u, b);
            } else if (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)) {
                o = inkPx;
            } else {
                o = 0;
            }
        }
    cairo_surface_mark_dirty(s);
}

// Draws one finished picture: the rig on a new surface, then colour passes, wisp and pixel step in
// that order. feetX and feetY say where the figure stands, and unit converts look pixels to canvas
// pixels. The returned surface belongs to the caller.
cairo_surface_t* render(const Look& look, const Pose& p, const std::map<std::string, Look>& cast, int w, int h,
                        double feetX, double feetY, double unit) {
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    if (look.pixel) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    double H = look.height * unit;
    // The outline is 1.35 percent of the height, with a minimum so that it survives on small
    // figures. A height of 400 gives 5.4. The pixel grid has a lower minimum because pixelate adds
    // a rim of its own.
    Ctx c{cr, look, cast, H, std::max(look.pixel ? 0.5 : 1.0, 0.0135 * H)};
    // The colour passes must touch the figure only, so it is drawn alone in a group first;
    // most frames need none and draw straight onto the canvas.
    bool passes = p.tint > 0 || p.drain > 0 || p.glow > 0 || p.alpha < 1;
    if (passes) cairo_push_group(cr);
    cairo_translate(cr, feetX, feetY);
    drawAny(c, look, p, H);
    // The passes have to cover the whole surface, and the wisp below sets its own position, so the
    // move to the feet is dropped first.
    cairo_identity_matrix(cr);
    if (passes) {
        overlay(cr, Palette::get("plum").mix(Palette::get("slate"), 0.3), p.tint * 0.55);
        overlay(cr, Palette::get("mist").mix(Palette::get("teal_dk"), 0.4), p.drain * 0.5);
        overlay(cr, Palette::get("moon"), p.glow * 0.75);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, p.alpha);
    }
    // Painted after the colour passes, so on these rigs the wisp keeps its own colours while the
    // body drains or fades. Walkers draw theirs inside drawWalker, so they are skipped to avoid a
    // second one.
    if (p.wisp >= 0 && look.rig != "walker") {
        cairo_translate(cr, feetX, feetY);
        drawWisp(c, 0, -H * (0.6 + 0.4 * p.wisp), 0.045 * H, p.wispGlow);
    }
    cairo_destroy(cr);
    if (look.pixel) pixelate(s);
    return s;
}

// side is -1 for the arm on the left of the picture and 1 for the right, whichever way the figure
// faces. The angles are those of armOf, so callers multiply by side to reach outwards.
void setArm(Pose& p, int side, double a, double bend) {
    if (side < 0) {
        p.armL = a;
        p.bendL = bend;
    } else {
        p.armR = a;
        p.bendR = bend;
    }
}

// The hand that holds the mic up to the mouth.
void micToMouth(Pose& p, int side) { setArm(p, side, side * 0.45, side * 2.55); }

}  // namespace

Rgba Look::colour(const std::string& part) const {
    // A colour given by the look wins, then the part's default palette name, then "mist" for parts
    // without a default. Callers therefore never have to check whether a part was set.
    auto it = colours.find(part);
    if (it != colours.end()) return it->second;
    static const std::map<std::string, std::string> fallback = {
        {"skin", "moon_warm"}, {"hair", "ink"},       {"top", "slate_lt"}, {"bottom", "slate"},
        {"shoe", "night"},     {"accent", "amber"},   {"hat", "slate"},    {"eye", "ink"},
        {"scarf", "ember"},    {"seat", "moon_warm"}, {"wing", "teal"},    {"wing2", "dusk"}};
    auto f = fallback.find(part);
    return Palette::get(f == fallback.end() ? "mist" : f->second);
}

// Reads one setting per line: a key, then its value. A later line replaces an earlier one for
// single values, while anims, extra, member and icon aliases add up. The look is named after the
// file without its extension.
Look Look::parse(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("missing " + file.string());
    Look L;
    L.name = file.stem().string();
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines and comments are skipped, so that the number in an error
        // matches the line in the file.
        ++n;
        // Everything from the first # is dropped, wherever it stands. A colour therefore has to be
        // written with 0x.
        if (auto h = line.find('#'); h != std::string::npos) line = line.substr(0, h);
        std::istringstream ls(line);
        std::string key;
        if (!(ls >> key)) continue;
        std::string rest;
        std::getline(ls, rest);
        auto trim = [](std::string s) {
            auto a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
            return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        };
        rest = trim(rest);
        std::istringstream rs(rest);
        auto where = [&] { return file.string() + ":" + std::to_string(n); };
        try {
            if (key == "sheet") L.sheet = rest;
            else if (key == "prefix") L.prefix = rest;
            else if (key == "rig") L.rig = rest;
            else if (key == "facing") L.facing = rest == "left" ? -1 : 1;
            else if (key == "flip") L.flipX = rest == "yes";
            else if (key == "pixel") L.pixel = rest == "yes";
            else if (key == "height") L.height = std::stod(rest);
            else if (key == "build") L.build = std::stod(rest);
            else if (key == "head") L.head = std::stod(rest);
            else if (key == "legs") L.legs = std::stod(rest);
            else if (key == "colour") {
                std::string part, v;
                rs >> part >> v;
                L.colours[part] = parseColour(v);
            } else if (key == "hat") L.hat = rest;
            else if (key == "hair") L.hair = rest;
            else if (key == "outfit") L.outfit = rest;
            else if (key == "hold") L.hold = rest;
            else if (key == "eyes") L.eyes = rest;
            else if (key == "wind") L.wind = rest == "yes";
            else if (key == "scarf") L.scarf = rest == "yes";
            else if (key == "carry") L.carry = rest == "yes";
            else if (key == "anims") {
                std::string g;
                while (rs >> g) L.groups.push_back(g);
            } else if (key == "name") {
                std::string anim;
                rs >> anim;
                std::string p;
                std::getline(rs, p);
                // The first word is the animation and the remainder of the line its prefix, which
                // may therefore contain spaces.
                L.prefixes[anim] = trim(p);
            } else if (key == "extra") {
                std::string pose;
                rs >> pose;
                std::string p;
                std::getline(rs, p);
                L.extras.push_back({pose, trim(p)});
            } else if (key == "member") {
                Member m;
                rs >> m.look >> m.dx >> m.scale;
                L.members.push_back(m);
            } else if (key == "icon") {
                rs >> L.icon;
                std::string a;
                while (rs >> a) L.iconAliases.push_back(a);
            } else if (key == "bar") rs >> L.bar[0] >> L.bar[1] >> L.bar[2];
            else if (key == "camera") rs >> L.camera[0] >> L.camera[1];
            else if (key == "sing") L.singDuration = std::stod(rest);
            else if (key == "feet") L.feet = std::stod(rest);
            else if (key == "headroom") L.headroom = std::stod(rest);
            else if (key == "centre") L.centre = std::stod(rest);
            else if (key == "menu") {
                std::string c;
                rs >> L.menuFile >> L.menuTag >> c;
                L.menuConfirm = c == "confirm";
            } else throw std::runtime_error("unknown key " + key);
        } catch (const std::exception& e) {
            // Every failure on a line, from an unknown key to a bad number or colour, is thrown
            // again with file and line in front. An unknown key stops the load, so a misspelt
            // setting is not silently ignored.
            throw std::runtime_error(where() + ": " + e.what());
        }
    }
    return L;
}

namespace rig {

// The frame count also sets the pace of a pose, since rig::pose spreads its motion over the
// frames. Names not listed, such as the sing poses and their miss versions, get 4.
int frameCount(const std::string& anim) {
    if (anim == "idle") return 6;
    if (anim == "danceLeft" || anim == "danceRight" || anim == "gunpoint") return 8;
    if (anim == "firstDeath") return 24;
    if (anim == "deathLoop") return 8;
    if (anim == "deathConfirm") return 12;
    if (anim.rfind("shoot", 0) == 0) return 6;
    if (anim == "cheer" || anim == "hairFall") return 5;
    return 4;
}

Pose pose(const Look& look, const std::string& anim, int i, int count) {
    Pose p;
    // A look facing straight ahead is posed as if it faced right, since a factor of 0 would wipe
    // out the angles below.
    const int f = look.facing == 0 ? 1 : look.facing;
    const double H = look.height;
    // Runs from 0 on the first frame to 1 on the last. A single-frame animation gets 1, the
    // settled end of the pose, which also avoids dividing by zero.
    const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 1.0;
    // Sing and cheer poses hit hard on their first frame and settle.
    const double k = 1.0 + 0.18 * (1 - t) * (1 - t) - 0.05 * t;
    const bool moth = look.rig == "moth";
    const bool holds = look.hold != "none" || look.carry;
    // Relaxed: the hands hang, the holding hand carries its prop at the chest.
    p.armL = -0.18;
    p.bendL = 0.25;
    p.armR = 0.18;
    p.bendR = -0.25;
    // Bends the near arm far enough for drawWalker to put the prop in it. When carrying, the far
    // arm then reaches across to the same side as well.
    if (holds) setArm(p, f, f * 0.25, f * 2.0);
    if (look.carry) setArm(p, -f, f * 0.9, f * 1.5);

    std::string a = anim;
    bool miss = a.size() > 4 && a.compare(a.size() - 4, 4, "miss") == 0;
    // A miss is built as its normal pose and altered at the end. The length test keeps the
    // subtraction in range and leaves a name that is just "miss" alone.
    if (miss) a = a.substr(0, a.size() - 4);
    if (a == "idle" || a == "confirmIdle") {
        // The sine is 0 at both ends, so the last frame leads back to the first. The crouch falls
        // from 0.32 to 0 over the run, which reads as a dip on the beat.
        double b = std::sin(PI * t);
        p.crouch = 0.32 * (1 - t) * (1 - t);
        p.dy = -0.012 * H * b;
        p.headTilt = 0.05 * f * (1 - t);
        p.wing = 0.15 * b;
    } else if (a == "danceLeft" || a == "danceRight" || a == "gunpoint") {
        int side = a == "danceLeft" ? -1 : 1;
        if (a == "gunpoint") side = i < count / 2 ? -1 : 1;
        double ph = a == "gunpoint" ? std::sin(2 * PI * t) : std::sin(PI * t);
        p.lean = side * 0.12 * ph;
        p.dx = side * 0.02 * H * ph;
        p.crouch = 0.25 * (1 - std::abs(ph));
        p.headTilt = side * 0.08 * ph;
        p.wing = 0.3 * std::abs(ph);
        setArm(p, side, side * (0.5 + 1.2 * std::abs(ph)), side * 0.6);
        setArm(p, -side, -side * 0.2, -side * 0.4);
        p.lantern = side * 0.5 * ph;
        if (a == "gunpoint") {
            p.eyes = 2;
            p.frown = 1;
            p.wing = -0.3;
            // The sign flips from frame to frame, which makes the figure tremble by 0.4 percent of
            // its height to each side. It is added to the sway, not put in its place.
            p.dx += (i % 2 ? 1 : -1) * 0.004 * H;
        }
    } else if (a == "singLEFT" || a == "singRIGHT") {
        int side = a == "singLEFT" ? -1 : 1;
        p.lean = side * 0.13 * k;
        p.dx = side * 0.03 * H * k;
        p.headTilt = side * 0.08 * k;
        // The arm's overshoot is capped at 1.08, so it goes no higher than 1.86 radians, a little
        // above level. The uncapped 1.18 would give 2.03, near the 2.2 where drawWalker treats a
        // far arm as raised.
        setArm(p, side, side * 1.72 * std::min(k, 1.08), side * 0.12);
        // The free arm points in the song's direction, so the mic goes to the opposite hand.
        // drawWalker follows because it looks for the bent elbow.
        if (holds && !look.carry) micToMouth(p, -side);
        if (look.carry) setArm(p, -side, -side * -0.9, -side * -1.5);
        p.mouth = i < 2 ? 1.0 : 0.75;
        p.lantern = side * 1.35 * k;
        p.wing = 0.25;
    } else if (a == "singUP") {
        int side = -f;
        p.stretch = 1 + 0.06 * k;
        p.dy = -0.03 * H * k;
        p.headTilt = -f * 0.14 * k;
        // The far arm goes up. At 2.75 it passes the 2.2 limit in drawWalker and is drawn in front
        // of the head.
        setArm(p, side, side * 2.75, side * 0.12);
        if (holds && !look.carry) micToMouth(p, f);
        p.mouth = i < 2 ? 1.0 : 0.8;
        p.lantern = -PI * 0.9;
        p.wing = 1.0 * k;
    } else if (a == "singDOWN") {
        int side = -f;
        // Starts at 0.77 and settles at 0.665. Both are above 0.6, so the far foot slides back
        // into a kneel for the whole pose.
        p.crouch = 0.7 * std::min(k, 1.1);
        p.lean = f * 0.06;
        p.headTilt = f * 0.16;
        p.dy = 0.01 * H * k;
        setArm(p, side, side * 0.32, side * 0.05);
        if (holds && !look.carry) micToMouth(p, f);
        p.mouth = i < 2 ? 0.9 : 0.6;
        p.lantern = 0.0;
        p.wing = -0.7;
    } else if (a == "hey" || a == "cheer") {
        setArm(p, -1, -2.55, -0.25);
        setArm(p, 1, 2.55, 0.25);
        // The hop ends at two thirds of the animation, because t * 1.5 is capped at 1 and the sine
        // is 0 there. The remaining frames stand on the floor with the arms up.
        p.dy = -0.035 * H * std::sin(PI * std::min(1.0, t * 1.5));
        p.mouth = 1;
        p.eyes = 1;
        p.wing = 1.0;
        p.lantern = -PI * 0.8;
    } else if (a == "scared") {
        p.crouch = 0.45;
        setArm(p, -1, -2.4, -1.6);
        setArm(p, 1, 2.4, 1.6);
        p.eyes = 2;
        p.mouth = 0.5;
        p.frown = 1;
        p.dx = (i % 2 ? 1 : -1) * 0.008 * H;
        p.wing = -0.8;
    } else if (a == "bfCatch") {
        setArm(p, f, f * (1.9 - 0.3 * t), f * 0.4);
        setArm(p, -f, f * (1.5 - 0.3 * t), f * 0.3);
        p.mouth = 0.5;
        p.eyes = 2;
        p.lean = f * 0.08;
    } else if (a == "sad") {
        p.crouch = 0.18;
        p.headTilt = f * 0.3;
        p.eyes = 1;
        p.frown = 1;
        p.wing = -0.9;
        p.dy = 0.005 * H * std::sin(PI * t);
    } else if (a == "hairBlow") {
        p.windy = 0.85 + 0.15 * (i % 2);
        p.lean = -0.05;
        p.eyes = 1;
    } else if (a == "hairFall") {
        p.windy = 1 - ease(t);
        p.crouch = 0.2 * std::sin(PI * t);
    } else if (a == "firstDeath" || a == "deathLoop" || a == "deathConfirm") {
        // The fall is over at two thirds of firstDeath. The other two death animations start from
        // the fallen pose, so the three play one after another without a jump.
        double fall = a == "firstDeath" ? ease(std::min(1.0, t * 1.5)) : 1.0;
        p.crouch = fall;
        p.lean = f * 0.3 * fall;
        p.headTilt = f * 0.45 * fall;
        setArm(p, f, f * 0.5 * fall, f * 0.3);
        setArm(p, -f, f * 0.3 * fall, f * 0.2);
        p.eyes = fall > 0.3 ? 3 : 2;
        // The colour drains during firstDeath, stays fully drained in deathLoop and returns to 0.2
        // during deathConfirm.
        p.drain = a == "deathConfirm" ? 1 - 0.8 * t : std::min(1.0, t * 1.3 + (a == "deathLoop" ? 1 : 0));
        if (a == "firstDeath") {
            // The wisp leaves once t passes 0.35 and reaches height 1 on the last frame. deathLoop
            // floats around 1 and starts there, and deathConfirm begins at 1 and sinks back to 0,
            // so the heights meet at each change.
            p.wisp = t > 0.35 ? ease((t - 0.35) / 0.65) : -1;
            p.wispGlow = 0.4;
        }
        if (a == "deathLoop") {
            p.wisp = 1 + 0.08 * std::sin(2 * PI * t);
            p.wispGlow = 0.45 + 0.25 * std::sin(2 * PI * t);
        }
        if (a == "deathConfirm") {
            p.wisp = 1 - ease(t);
            p.wispGlow = 1 + 1.5 * t;
            p.glow = std::sin(PI * std::min(1.0, t * 1.2)) * 0.9;
        }
        p.wing = -0.8 * fall;
    } else if (a.rfind("shoot", 0) == 0) {
        // The last character of the name is read as a digit. 1 and 2 aim left and higher numbers
        // right, and even numbers raise the arm by 0.3. So shoot4 aims right and high.
        int n = a.back() - '0';
        p.aim = n <= 2 ? -1 : 1;
        double lift = (n % 2 == 0) ? 0.3 : 0.0;
        double recoil = i == 0 ? 1.0 : i == 1 ? 0.5 : 0.1 * (i % 2);
        setArm(p, p.aim, p.aim * (1.6 + lift + 0.25 * recoil), p.aim * 0.05);
        setArm(p, -p.aim, p.aim * 1.3, p.aim * 0.6);
        p.flash = i == 0 ? 1.0 : i == 1 ? 0.55 : 0.0;
        p.lean = -p.aim * 0.07 * recoil;
        p.mouth = i < 2 ? 0.6 : 0;
        p.eyes = i < 2 ? 1 : 0;
    }
    // Applied last, because it tones down what the pose has set. The tremble is added after dx is
    // halved, so it keeps its full 1 percent of the height.
    if (miss) {
        p.lean *= 0.5;
        p.dx *= 0.5;
        p.armL *= 0.6;
        p.armR *= 0.6;
        p.crouch = std::min(1.0, p.crouch + 0.3);
        p.headTilt += f * 0.22;
        p.eyes = 1;
        p.frown = 1;
        p.mouth = 0.25;
        p.tint = 0.7;
        p.dx += (i % 2 ? 1 : -1) * 0.01 * H;
        p.stretch = 1;
        p.wing = -0.5;
    }
    // No wisp leaves this rig. Without the reset, render would draw one for it, as it does for
    // rigs other than the walker.
    if (moth && p.wisp >= 0) p.wisp = -1;
    return p;
}

// Sizes the frame from the look alone, so every animation of a look gets the same canvas and the
// same foot position. A plain walker 400 high gets 460 by 568 with its feet at (230, 556).
Canvas canvasOf(const Look& look) {
    // Room above the head for a raised arm, a tall hat and the hop of the up pose.
    double wf = 1.15, hf = 1.42;
    if (look.rig == "moth") {
        wf = 1.05;
        hf = 1.22;
    } else if (look.rig == "twins") wf = 1.45;
    else if (look.rig == "duo") wf = 1.7;
    else if (look.rig == "speaker") {
        wf = 1.35;
        hf = 1.25;
    }
    // A headroom set in the look replaces the height factor of any rig.
    if (look.headroom > 0) hf = look.headroom;
    double unit = look.pixel ? 1.0 / 6.0 : 1.0;
    double H = look.height * unit;
    Canvas c{static_cast<int>(std::ceil(H * wf)), static_cast<int>(std::ceil(H * hf)), 0, 0, unit};
    c.feetX = std::floor(c.w / 2.0);
    // Leaves 3 percent below the feet, plus one row on the pixel grid for the ink rim that
    // pixelate adds. A pixel walker of height 300 is 50 rows tall on a canvas 71 high, with its
    // feet at row 68.
    c.feetY = c.h - std::ceil(0.03 * H) - (look.pixel ? 1 : 0);
    return c;
}

// Draws onto the caller's context with the feet at its current origin. Tint, drain, glow, alpha
// and the pixel step belong to render and are not applied here.
void drawFigure(cairo_t* cr, const Look& look, const Pose& pose, const std::map<std::string, Look>& cast, double unit) {
    double H = look.height * unit;
    Ctx c{cr, look, cast, H, std::max(1.0, 0.0135 * H)};
    drawAny(c, look, pose, H);
}

cairo_surface_t* frame(const Look& look, const std::string& anim, int i, int count,
                       const std::map<std::string, Look>& cast) {
    Canvas cv = canvasOf(look);
    return render(look, pose(look, anim, i, count), cast, cv.w, cv.h, cv.feetX, cv.feetY, cv.unit);
}

cairo_surface_t* menuFrame(const Look& look, const std::string& anim, int i, int count,
                           const std::map<std::string, Look>& cast) {
    Canvas cv = canvasOf(look);
    // Fit the figure's canvas into the 300x370 slot of the story menu, feet on its floor.
    double fit = std::min(300.0 / (cv.w / cv.unit), 370.0 / (look.height * 1.2));
    Look small = look;
    // The menu picture is drawn smooth at full resolution even for pixel looks. The height is
    // changed in the look itself so that the pose offsets shrink with the figure.
    small.pixel = false;
    small.height = look.height * fit;
    Pose p = pose(small, anim, i, count);
    return render(small, p, cast, 300, 370, 150, 370 - 370 * 0.03, 1.0);
}

namespace {

bool sameColour(const Rgba& a, const Rgba& b) {
    // Channels are floating-point, so they are compared with a small tolerance. Alpha is left out,
    // and inkedBlack keeps it as it was.
    return std::fabs(a.r - b.r) < 1e-6 && std::fabs(a.g - b.g) < 1e-6 && std::fabs(a.b - b.b) < 1e-6;
}

// Turns flat fills on for a scope, so the flag is cleared on an exception too. The end sets it to
// false and not to its former value, so two of these should not be nested.
struct FlatFills {
    FlatFills() { flatFills = true; }
    ~FlatFills() { flatFills = false; }
};

// An icon's outline ink is pure black: the editors take an icon's most frequent colour, black
// left out, as its character's colour, and that must be the face, not the outline around it.
Look inkedBlack(Look look, const Rgba& ink) {
    for (auto& [part, colour] : look.colours)
        if (sameColour(colour, ink)) colour = Rgba{0, 0, 0, colour.a};
    return look;
}

}  // namespace

cairo_surface_t* iconFace(const Look& character, bool losing, const std::map<std::string, Look>& cast) {
    // Read before the override below is set up. inkedBlack has to compare the look's colours with
    // the usual ink, and after the override this would be the black they are to be changed to.
    const Rgba ink = Palette::get("ink");
    const Look look = inkedBlack(character, ink);
    const Palette::Override blackInk("ink", Rgba{0, 0, 0, 1});
    const FlatFills flat;
    const int size = 150;
    bool pixel = look.pixel;
    // A pixel icon is drawn on a 50 by 50 grid and enlarged three times at the end. The
    // coordinates below stay in units of 150, and the scale of one third maps them onto the grid.
    int grid = pixel ? 50 : size;
    cairo_surface_t* s = canvas::surface(grid, grid);
    cairo_t* cr = cairo_create(s);
    if (pixel) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    double scale = static_cast<double>(grid) / size;
    Pose p;
    if (losing) {
        p.eyes = 1;
        p.frown = 1;
        p.mouth = 0.3;
        p.tint = 0.35;
        p.headTilt = 0.18;
    }
    cairo_scale(cr, scale, scale);
    Ctx c{cr, look, cast, 150, pixel ? 4.5 : 3.2};
    auto faceOf = [&](const Look& drawn, double cx, double cy, double r) {
        // Every face looks right; the player's icon is mirrored by the game to look left.
        Look L = drawn;
        L.facing = 1;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, losing ? L.facing * 0.15 : 0);
        if (L.rig == "moth") {
            // The moth face is laid out for a radius of 56 and scaled to the wanted one. The
            // outline is multiplied by the inverse, so it stays as wide as on the other icons.
            cairo_scale(cr, r / 56.0, r / 56.0);
            Ctx mc{cr, L, cast, 150, c.ow * 56.0 / r};
            for (int side = -1; side <= 1; side += 2) {
                cairo_new_path(cr);
                cairo_move_to(cr, side * 18, -50);
                cairo_curve_to(cr, side * 30, -80, side * 60, -90, side * 70, -75);
                canvas::setColor(cr, Palette::get("ink"));
                cairo_set_line_width(cr, 7);
                cairo_stroke(cr);
                cairo_new_path(cr);
                cairo_arc(cr, side * 70, -75, 10, 0, 2 * PI);
                outlineFill(mc, L.colour("accent"));
            }
            cairo_new_path(cr);
            ellipse(cr, 0, 6, 70, 62);
            outlineFill(mc, L.colour("top"), L.colour("bottom"), -60, 60);
            ellipse(cr, 0, 6, 50, 42);
            outlineFill(mc, L.colour("skin"), Palette::get("ink"), -40, 40);
            Look fl = L;
            fl.facing = 0;
            Ctx fc{cr, fl, cast, 150, mc.ow};
            Pose q = p;
            drawEyes(fc, q, 50, 0, true);
            if (losing) drawMouth(fc, q, 50, 0);
            if (L.hat != "none") drawHat(fc, L, q, 52, 1);
        } else if (L.rig == "ghost") {
            // The spirit's round head fills the frame; its flame tail runs off the bottom.
            double GH = r / 0.26;
            Look big = L;
            big.pixel = false;
            big.height = GH;
            cairo_translate(cr, 0, 0.74 * GH);
            Ctx gc{cr, big, cast, GH, c.ow};
            Pose q = p;
            q.armL = -1.2;
            q.armR = 1.2;
            drawGhost(gc, big, q, GH);
        } else {
            drawHead(c, L, p, r);
        }
        cairo_restore(cr);
    };
    auto memberLook = [&](const Look::Member& m) {
        auto it = cast.find(m.look);
        if (it == cast.end()) throw std::runtime_error(look.name + ": no look " + m.look);
        // Members need the same treatment as the main look, or their own ink colours would differ
        // from the black outline. Hat and scarf pass on as in drawMembers, so the icon matches the
        // figure.
        Look member = inkedBlack(it->second, ink);
        if (look.hat != "none" && member.hat == "none") member.hat = look.hat;
        member.scarf = member.scarf || look.scarf;
        return member;
    };
    if (look.rig == "twins" || look.rig == "duo") {
        // at() throws when a pair has fewer than two members. The second face is drawn later and
        // so overlaps the first. The speaker rig shows its first member alone.
        const auto& a = look.members.at(0);
        const auto& b = look.members.at(1);
        faceOf(memberLook(a), 48, 86, 38);
        faceOf(memberLook(b), 102, 80, 38);
    } else if (look.rig == "speaker") {
        faceOf(memberLook(look.members.at(0)), 75, 82, 50);
    } else {
        faceOf(look, look.rig == "moth" ? 75 : 70, 82, look.rig == "moth" ? 52 : 47);
    }
    cairo_identity_matrix(cr);
    if (losing) {
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        // ATOP tints the face and leaves the background clear. The sweat drop comes after it and
        // keeps its own colours.
        canvas::setColor(cr, Palette::get("plum"), 0.3);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        // A bead of sweat on the brow.
        cairo_scale(cr, scale, scale);
        cairo_new_path(cr);
        cairo_move_to(cr, 118, 34);
        cairo_curve_to(cr, 126, 48, 130, 54, 124, 60);
        cairo_curve_to(cr, 116, 64, 110, 56, 118, 34);
        canvas::setColor(cr, Palette::get("teal").mix(Palette::get("moon"), 0.5));
        canvas::fillAndOutline(cr, nullptr, Palette::get("ink"), pixel ? 6 : 4);
    }
    cairo_destroy(cr);
    if (!pixel) return s;
    pixelate(s);
    cairo_surface_t* big = canvas::surface(size, size);
    cairo_t* bc = cairo_create(big);
    cairo_scale(bc, 3, 3);
    cairo_set_source_surface(bc, s, 0, 0);
    // Nearest-neighbour sampling keeps each grid pixel a crisp 3 by 3 block. The filter belongs to
    // the source pattern, so it can only be set once the source is in place.
    cairo_pattern_set_filter(cairo_get_source(bc), CAIRO_FILTER_NEAREST);
    cairo_paint(bc);
    cairo_destroy(bc);
    // The small surface is finished with and released here. The caller receives and must destroy
    // just one surface on either path.
    cairo_surface_destroy(s);
    return big;
}

}  // namespace rig
