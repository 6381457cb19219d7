// Note heads, sustain trails, receptors and hit splashes, in the normal and the hurt skins.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "AssetTree.h"
#include "AtlasBuilder.h"
#include "Canvas.h"
#include "Generators.h"
#include "Palette.h"
#include "Rng.h"
#include "SheetWriter.h"

namespace {

// These four tables are read with the same column index, so their order must agree: column 0 is
// "purple", "left", "col_left" and a quarter turn to the left. Colour names and directions end up
// in the sequence names of the atlas.
const std::array<std::string, 4> COLOUR_NAMES = {"purple", "blue", "green", "red"};
const std::array<std::string, 4> DIRECTIONS = {"left", "down", "up", "right"};
const std::array<std::string, 4> PALETTE_KEYS = {"col_left", "col_down", "col_up", "col_right"};
// Rotation from the upward arrow for each column.
const std::array<double, 4> ROTATION = {-M_PI / 2, M_PI, 0, M_PI / 2};

// The arrow reaches at most 64 from its centre, so this square leaves about 16 pixels round it for
// outline and shadow.
constexpr int NOTE_FRAME = 160;

// Grimtune's arrow: a broad head over a short stem whose foot is bitten by a crescent.
void arrowPath(cairo_t* cr, double cx, double cy, double scale, double rotation) {
    // Only the path is built under this transform. Cairo keeps the path through the restore, so
    // the caller's strokes and gradients are not turned or scaled with the arrow, and callers
    // multiply line widths by the scale themselves.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rotation);
    cairo_scale(cr, scale, scale);
    // Drops whatever path was left over, so two arrows never join into one shape.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -64);
    cairo_line_to(cr, 62, 2);
    cairo_line_to(cr, 30, 2);
    cairo_line_to(cr, 30, 58);
    cairo_curve_to(cr, 14, 40, -14, 40, -30, 58);
    cairo_line_to(cr, -30, 2);
    cairo_line_to(cr, -62, 2);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// Selects between the normal and the hurt look. The hurt skin uses the same colour in all four
// columns, so only the direction tells its notes apart.
struct Skin {
    bool hurt;
};

Rgba columnColour(int col, const Skin& skin) {
    return skin.hurt ? Palette::get("hurt") : Palette::get(PALETTE_KEYS[static_cast<size_t>(col)]);
}

// A glossy filled arrow with a dark outline and a moon-white rim light.
void drawArrow(cairo_t* cr, double cx, double cy, double scale, int col, const Rgba& body, const Skin& skin,
               double brightness = 0) {
    const Rgba ink = Palette::get("ink");
    const Rgba white = Palette::get("moon");
    double rot = ROTATION[static_cast<size_t>(col)];
    // Soft shadow under the arrow.
    arrowPath(cr, cx + 3, cy + 6, scale, rot);
    // The stroke widens the shadow by 7 times the scale. Its inner half lies under the fill as
    // well, so the opacity there rises from 0.45 to about 0.70.
    canvas::setColor(cr, ink, 0.45);
    cairo_set_line_width(cr, 14 * scale);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // Body.
    arrowPath(cr, cx, cy, scale, rot);
    // Brightness moves the top colour toward white and may be negative. Pressed receptors pass
    // -0.3, giving 0.18 - 0.15 = 0.03; the clamp takes over below -0.36, where the mix would turn
    // negative.
    Rgba top = body.mix(white, std::max(0.0, 0.18 + brightness * 0.5)), bottom = body.scaled(0.6).mix(ink, 0.1);
    // The gradient runs down the canvas and does not turn with the arrow, so all four directions
    // look lit from above.
    cairo_pattern_t* fill = canvas::vertical(cy - 64 * scale, cy + 64 * scale, top, bottom);
    canvas::fillAndOutline(cr, fill, ink, 11 * scale);
    cairo_pattern_destroy(fill);
    // Rim light just inside the outline, brighter toward the top-left.
    cairo_save(cr);
    // Clipping to the arrow keeps the rim light and the glint from spilling outside it. The clip
    // lasts until the restore below.
    arrowPath(cr, cx, cy, scale, rot);
    cairo_clip(cr);
    // A slightly smaller arrow, shifted up and left, puts the light stroke nearer the edge on that
    // side.
    arrowPath(cr, cx - 2 * scale, cy - 3 * scale, scale * 0.9, rot);
    cairo_pattern_t* rim =
        canvas::vertical(cy - 64 * scale, cy + 64 * scale, white.withAlpha(0.7), white.withAlpha(0.05));
    cairo_set_source(cr, rim);
    cairo_set_line_width(cr, 5 * scale);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
    // A crescent glint near the head: a small moon, lit from the upper left.
    cairo_new_path(cr);
    // This clip is cut with the arrow clip already in place, so the paint below reaches only the
    // part of the disc inside the arrow.
    cairo_arc(cr, cx - 12 * scale, cy - 12 * scale, 11 * scale, 0, 2 * M_PI);
    cairo_clip(cr);
    // The big rectangle covers the whole frame, and the even-odd rule punches the second disc out
    // of it. That disc lies 6 right of and 5 below the first, so what remains inside the clip is a
    // crescent on the upper left. The rectangle starts at the origin, so the arrow's centre must
    // have positive coordinates.
    cairo_rectangle(cr, 0, 0, cx * 4, cy * 4);
    cairo_arc(cr, cx - 6 * scale, cy - 7 * scale, 11 * scale, 0, 2 * M_PI);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    canvas::setColor(cr, white, 0.6);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_restore(cr);
    if (skin.hurt) {
        // Thorns and a crimson seam mark the notes that hurt.
        const Rgba glow = Palette::get("hurt_glow");
        // From here on the coordinates are the arrow's own, so thorns and seam turn and scale with
        // it.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, rot);
        cairo_scale(cr, scale, scale);
        for (int i = 0; i < 5; ++i) {
            // Five thorns at x -40, -20, 0, 20 and 40 follow the slopes of the head, which drop
            // about 1.06 per unit sideways. The middle one has y -60 and the outer ones -17.6; the
            // extra 4 sinks their feet into the arrow.
            double px = -40 + 20 * i, py = -64 + std::abs(px) * 1.06 + 4;
            cairo_move_to(cr, px - 7, py + 3);
            // Tips lean away from the middle: 2.8 to the right for positive x, otherwise 6.8 to
            // the left. The centre thorn counts as a left one.
            cairo_line_to(cr, px - 2 - (px > 0 ? -12 : 12) * 0.4, py - 14);
            cairo_line_to(cr, px + 7, py + 3);
            cairo_close_path(cr);
        }
        canvas::fillAndOutline(cr, nullptr, ink, 4);
        cairo_move_to(cr, 0, -40);
        cairo_line_to(cr, 8, -18);
        cairo_line_to(cr, -6, 0);
        cairo_line_to(cr, 6, 22);
        cairo_line_to(cr, 0, 40);
        canvas::setColor(cr, glow, 0.9);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

cairo_surface_t* noteHead(int col, const Skin& skin) {
    cairo_surface_t* s = canvas::surface(NOTE_FRAME, NOTE_FRAME);
    cairo_t* cr = cairo_create(s);
    // Uses the same centre and scale as receptorStatic, so a head placed on its receptor covers it
    // exactly. Both must change together.
    drawArrow(cr, NOTE_FRAME / 2.0, NOTE_FRAME / 2.0 - 2, 1.0, col, columnColour(col, skin), skin);
    cairo_destroy(cr);
    return s;
}

// The sustain trail: a bar that can be stretched vertically, and its rounded end.
cairo_surface_t* holdPiece(int col, const Skin& skin, bool end) {
    // The bar spans x 6 to 46 in both pieces, so they meet flush. In the end piece the straight
    // sides stop at y 38 and the round end reaches 58, which leaves room for the outline.
    const int w = 52, h = end ? 64 : 44;
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    Rgba c = skin.hurt ? Palette::get("hurt").mix(Palette::get("hurt_glow"), 0.25) : columnColour(col, skin);
    Rgba ink = Palette::get("ink");
    double x0 = 6, x1 = w - 6, r = (x1 - x0) / 2;
    // Shading runs only across the bar, so stretching the piece vertically does not change it.
    cairo_pattern_t* across = cairo_pattern_create_linear(x0, 0, x1, 0);
    Rgba mid = c.mix(Palette::get("moon"), 0.4);
    cairo_pattern_add_color_stop_rgb(across, 0, c.r * 0.6, c.g * 0.6, c.b * 0.6);
    cairo_pattern_add_color_stop_rgb(across, 0.4, mid.r, mid.g, mid.b);
    cairo_pattern_add_color_stop_rgb(across, 1, c.r * 0.7, c.g * 0.7, c.b * 0.7);
    cairo_new_path(cr);
    if (end) {
        cairo_move_to(cr, x0, 0);
        cairo_line_to(cr, x0, h - r - 6);
        // Angles grow clockwise on a canvas whose y points down, so going backwards from pi to 0
        // passes through the bottom. A plain cairo_arc would go over the top and cut into the bar.
        cairo_arc_negative(cr, x0 + r, h - r - 6, r, M_PI, 0);
        cairo_line_to(cr, x1, 0);
        cairo_close_path(cr);
    } else {
        // Overshoots the canvas by 2 pixels at top and bottom, so no edge shows in the outermost
        // rows.
        cairo_rectangle(cr, x0, -2, x1 - x0, h + 4);
    }
    cairo_set_source(cr, across);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(across);
    // Outline on the sides only (and round the end), so stretched pieces join without seams.
    cairo_new_path(cr);
    cairo_move_to(cr, x0, -2);
    if (end) {
        cairo_line_to(cr, x0, h - r - 6);
        cairo_arc_negative(cr, x0 + r, h - r - 6, r, M_PI, 0);
        cairo_line_to(cr, x1, -2);
    } else {
        cairo_line_to(cr, x0, h + 2);
        // Starting a new line here keeps the two sides apart; a line across the bottom would show
        // as a bar at each joint.
        cairo_move_to(cr, x1, -2);
        cairo_line_to(cr, x1, h + 2);
    }
    canvas::setColor(cr, ink);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* receptorStatic(int col) {
    cairo_surface_t* s = canvas::surface(NOTE_FRAME, NOTE_FRAME);
    cairo_t* cr = cairo_create(s);
    double c = NOTE_FRAME / 2.0;
    double rot = ROTATION[static_cast<size_t>(col)];
    arrowPath(cr, c, c - 2, 1.0, rot);
    cairo_pattern_t* fill = canvas::vertical(c - 64, c + 64, Palette::get("slate_lt"), Palette::get("slate"));
    canvas::fillAndOutline(cr, fill, Palette::get("ink"), 11);
    cairo_pattern_destroy(fill);
    // An inner groove where the note will land.
    arrowPath(cr, c, c - 2, 0.68, rot);
    // The fill is translucent, so the plate's gradient still shows through the groove.
    canvas::setColor(cr, Palette::get("night"), 0.55);
    cairo_fill_preserve(cr);
    canvas::setColor(cr, Palette::get("mist"), 0.6);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* receptorPressed(int col, double t) {
    cairo_surface_t* s = canvas::surface(NOTE_FRAME, NOTE_FRAME);
    cairo_t* cr = cairo_create(s);
    double c = NOTE_FRAME / 2.0;
    Rgba body = Palette::get(PALETTE_KEYS[static_cast<size_t>(col)]).mix(Palette::get("slate"), 0.45);
    // As t goes from 0 to 1 the arrow grows from 0.86 to 0.90, staying below the resting size of
    // 1, so the key looks pushed in. The body is mixed with slate to dull it.
    drawArrow(cr, c, c - 2, 0.86 + 0.04 * t, col, body, Skin{false}, -0.3);
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* receptorConfirm(int col, double t) {
    // Larger than a note frame because the halo's radius grows to 106, which needs at least 212
    // pixels.
    const int size = 240;
    cairo_surface_t* s = canvas::surface(size, size);
    cairo_t* cr = cairo_create(s);
    double c = size / 2.0;
    Rgba colour = Palette::get(PALETTE_KEYS[static_cast<size_t>(col)]);
    // Halo that blooms and fades.
    double haloR = 92 + 14 * t;
    // Opacity at the centre falls from 0.75 to 0.30 as t goes to 1. The outer colour is fully
    // transparent, so painting the whole canvas leaves nothing beyond the radius.
    cairo_pattern_t* halo = canvas::radial(
        c, c, haloR, colour.mix(Palette::get("moon"), 0.3).withAlpha(0.75 * (1 - 0.6 * t)), colour.withAlpha(0));
    cairo_set_source(cr, halo);
    cairo_paint(cr);
    cairo_pattern_destroy(halo);
    // The arrow shrinks from 1.1 to 1.02 and loses its extra brightness, so the flash settles
    // toward the resting size.
    drawArrow(cr, c, c - 2, 1.1 - 0.08 * t, col, colour, Skin{false}, 0.6 * (1 - t));
    cairo_destroy(cr);
    return s;
}

// A burst of crescent shards (variant 1) or a ring with sparks (variant 2).
cairo_surface_t* splashFrame(int col, int variant, int frame, int frames, const Skin& skin) {
    const int w = 344, h = 356;
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    double cx = w / 2.0, cy = h / 2.0;
    // Starts above zero and ends at 1: five frames give 0.2, 0.4, 0.6, 0.8 and 1.
    double t = (frame + 1.0) / frames;
    Rgba colour = skin.hurt ? Palette::get("hurt_glow") : Palette::get(PALETTE_KEYS[static_cast<size_t>(col)]);
    Rgba bright = colour.mix(Palette::get("moon"), 0.45);
    Rgba ink = Palette::get("ink");
    // The seed leaves out the frame number, so each frame of a sequence draws the same random
    // values and a shard keeps its direction. The number and order of the draws in the loop must
    // therefore not depend on the frame.
    Rng rng(static_cast<uint64_t>(col * 10 + variant + (skin.hurt ? 100 : 0)));
    // Slow at first, then fast: over five frames 0.96, 0.84, 0.64, 0.36 and 0, so the burst ends
    // on an empty frame.
    double fade = 1 - t * t;
    if (variant == 2) {
        cairo_arc(cr, cx, cy, 50 + 85 * t, 0, 2 * M_PI);
        canvas::setColor(cr, ink, 0.6 * fade);
        // The ink stroke is wider than the bright one drawn over it, which leaves a dark edge on
        // both sides of the ring.
        cairo_set_line_width(cr, 18 * (1 - t) + 4);
        cairo_stroke_preserve(cr);
        canvas::setColor(cr, bright, fade);
        cairo_set_line_width(cr, 10 * (1 - t) + 2);
        cairo_stroke(cr);
    }
    const int shards = variant == 1 ? 8 : 12;
    for (int i = 0; i < shards; ++i) {
        // Shards are spread evenly and then shifted by up to a fifth of their slot: with 8 shards
        // a slot is 45 degrees and the shift at most 9, so neighbours keep their order.
        double a = (i + rng.range(-0.2, 0.2)) * 2 * M_PI / shards + (variant == 1 ? 0.2 : 0);
        // Before the random factor, the crescents fly from 62 to 150 and the sparks from 86 to
        // 150. The largest factor, 1.1, takes a crescent's centre to 161, still inside the half
        // width of 172.
        double dist = (variant == 1 ? 40 : 70) + (variant == 1 ? 110 : 80) * t * rng.range(0.8, 1.1);
        double len = (variant == 1 ? 46 : 22) * (1 - 0.6 * t), wid = (variant == 1 ? 16 : 9) * (1 - 0.4 * t);
        cairo_save(cr);
        cairo_translate(cr, cx + std::cos(a) * dist, cy + std::sin(a) * dist);
        // The long axis points outward; crescents also turn by up to half a radian on the way.
        cairo_rotate(cr, a + (variant == 1 ? 0.5 * t : 0));
        cairo_new_path(cr);
        if (variant == 1) {
            // A crescent, pointing outward.
            cairo_move_to(cr, len / 2, 0);
            // Both curves bulge to the same side, the first one further, so the area between them
            // is a crescent.
            cairo_curve_to(cr, 0, -wid * 1.2, -len / 2, -wid * 0.4, -len / 2, 0);
            cairo_curve_to(cr, -len / 4, -wid * 0.2, len / 6, -wid * 0.4, len / 2, 0);
        } else {
            cairo_move_to(cr, len / 2, 0);
            cairo_line_to(cr, 0, -wid / 2);
            cairo_line_to(cr, -len / 2, 0);
            cairo_line_to(cr, 0, wid / 2);
        }
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        canvas::setColor(cr, ink, 0.8 * fade);
        // The fill then covers the inner half of this stroke, leaving about 3 pixels as an
        // outline.
        cairo_set_line_width(cr, 6);
        cairo_stroke_preserve(cr);
        canvas::setColor(cr, i % 2 ? bright : colour, fade);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // A flash at the centre, on the first frame only.
    if (frame == 0) {
        cairo_pattern_t* core = canvas::radial(cx, cy, 70, bright.withAlpha(0.9), colour.withAlpha(0));
        cairo_set_source(cr, core);
        cairo_paint(cr);
        cairo_pattern_destroy(core);
    }
    cairo_destroy(cr);
    return s;
}

// Builds one atlas holding the heads and trails, plus the receptors for the normal skin. `preview`
// may be null, so each use of it is guarded.
void writeNoteSheet(GenContext& ctx, const Skin& skin, const std::string& key, SheetWriter* preview) {
    AtlasBuilder atlas;
    for (int col = 0; col < 4; ++col) {
        const std::string& c = COLOUR_NAMES[static_cast<size_t>(col)];
        cairo_surface_t* head = noteHead(col, skin);
        if (preview) preview->add(head, c + "0");
        // The "0" sets the head apart: plain "purple" would also be the beginning of "purple hold
        // piece".
        atlas.addSequence(c + "0", {head});
        cairo_surface_t* piece = holdPiece(col, skin, false);
        cairo_surface_t* end = holdPiece(col, skin, true);
        if (preview) {
            preview->add(piece, c + " hold piece");
            preview->add(end, c + " hold end");
        }
        atlas.addSequence(c + " hold piece", {piece});
        // For column 0 the same surface goes in a second time below, with a reference of its own,
        // so that each of the two entries can be released separately.
        atlas.addSequence(c + " hold end", {end});
        // The older name of the purple end piece is looked up first; it shows the same drawing.
        if (col == 0) atlas.addSequence("pruple end hold", {cairo_surface_reference(end)});
    }
    if (!skin.hurt) {
        for (int col = 0; col < 4; ++col) {
            std::string dir = DIRECTIONS[static_cast<size_t>(col)];
            std::string upper = dir;
            // Gives names such as "arrowLEFT", while the press and confirm names keep the lower
            // case.
            for (auto& ch : upper) ch = static_cast<char>(std::toupper(ch));
            cairo_surface_t* st = receptorStatic(col);
            if (preview) preview->add(st, "arrow" + upper);
            atlas.addSequence("arrow" + upper, {st});
            std::vector<cairo_surface_t*> pressed, confirm;
            // Dividing by 3 makes t cover both ends, 0 and 1, over four frames.
            for (int i = 0; i < 4; ++i) pressed.push_back(receptorPressed(col, i / 3.0));
            for (int i = 0; i < 4; ++i) confirm.push_back(receptorConfirm(col, i / 3.0));
            if (preview) {
                for (size_t i = 0; i < pressed.size(); ++i)
                    preview->add(pressed[i], dir + " press " + std::to_string(i));
                for (size_t i = 0; i < confirm.size(); ++i)
                    preview->add(confirm[i], dir + " confirm " + std::to_string(i));
            }
            atlas.addSequence(dir + " press", pressed);
            atlas.addSequence(dir + " confirm", confirm);
        }
    }
    atlas.write(ctx.tree, "shared", key);
}

void writeSplashSheet(GenContext& ctx, const Skin& skin, const std::string& key, SheetWriter* preview) {
    AtlasBuilder atlas;
    const int frames = 5;
    for (int variant = 1; variant <= 2; ++variant)
        for (int col = 0; col < 4; ++col) {
            std::vector<cairo_surface_t*> seq;
            for (int f = 0; f < frames; ++f) seq.push_back(splashFrame(col, variant, f, frames, skin));
            std::string prefix =
                "note splash " + COLOUR_NAMES[static_cast<size_t>(col)] + " " + std::to_string(variant);
            // The preview shows only frames 0, 2 and 4 of each sequence, while the atlas gets all
            // five.
            if (preview)
                for (int f = 0; f < frames; f += 2)
                    preview->add(seq[static_cast<size_t>(f)], prefix + " #" + std::to_string(f));
            atlas.addSequence(prefix, seq);
        }
    atlas.write(ctx.tree, "shared", key);
}

}  // namespace

void generateNotes(GenContext& ctx) {
    SheetWriter preview(1700, Palette::get("night"), 0.75);
    // Without a sheets folder the writers get a null pointer and skip their preview work; the
    // atlases are written either way.
    SheetWriter* p = ctx.sheets.empty() ? nullptr : &preview;
    writeNoteSheet(ctx, Skin{false}, "images/NOTE_assets", p);
    preview.newRow();
    writeNoteSheet(ctx, Skin{true}, "images/HURTNOTE_assets", p);
    Rgba dark = Palette::get("violet");
    preview.newRow(&dark);
    writeSplashSheet(ctx, Skin{false}, "images/noteSplashes", p);
    preview.newRow(&dark);
    writeSplashSheet(ctx, Skin{true}, "images/HURTnoteSplashes", p);
    if (p) preview.save(ctx.sheets / "notes.png");
}
