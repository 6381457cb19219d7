// Dialogue pictures: the speech bubbles and the default portrait of the portrait dialogue box,
// and the pixel week's text boxes, portraits, pointing hand and spirit face.
#include <cmath>
#include <string>
#include <vector>

#include "AssetTree.h"
#include "AtlasBuilder.h"
#include "Canvas.h"
#include "Generators.h"
#include "Palette.h"
#include "SheetWriter.h"

namespace {

// All bubble frames share this canvas, so the opening frames and the still one line up. The body
// lies between y 80 and 336, and the space above it holds the tail.
constexpr int BUBBLE_W = 1180, BUBBLE_H = 360;

enum class Tail { SIDE, MIDDLE };

// The bubble's outline: a rounded body, or a burst of spikes for the loud kind, and a tail up
// toward the speaker. `grow` (0..1) scales it about the tail's foot for the opening frames.
cairo_surface_t* bubble(Tail tail, bool loud, double grow) {
    cairo_surface_t* s = canvas::surface(BUBBLE_W, BUBBLE_H);
    cairo_t* cr = cairo_create(s);
    const double footX = tail == Tail::SIDE ? 900 : BUBBLE_W / 2.0;
    // Moving to the foot, scaling and moving back keeps the point (footX, 80) fixed while the rest
    // grows away from it. The scale starts from 0.3, so grow 0.25 gives 0.475 and grow 1 gives
    // exactly 1.
    cairo_translate(cr, footX, 80);
    cairo_scale(cr, 0.3 + 0.7 * grow, 0.3 + 0.7 * grow);
    cairo_translate(cr, -footX, -80);
    const double x0 = 30, y0 = 80, x1 = BUBBLE_W - 30, y1 = BUBBLE_H - 24;
    if (loud) {
        // Spikes around an ellipse.
        const int spikes = 34;
        const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
        // Walks 68 points round the ellipse. Even points are the spike tips at full radius, odd
        // ones the valleys at 0.9 of the width and 0.8 of the height.
        for (int i = 0; i < spikes * 2; ++i) {
            const double a = i * M_PI / spikes;
            const double k = i % 2 ? 0.9 : 1.0;
            const double px = cx + std::cos(a) * rx * k, py = cy + std::sin(a) * ry * (i % 2 ? 0.8 : 1.0);
            // The first point has to start the path, and the others extend it.
            i ? cairo_line_to(cr, px, py) : cairo_move_to(cr, px, py);
        }
        cairo_close_path(cr);
    } else {
        canvas::roundedRect(cr, x0, y0, x1 - x0, y1 - y0, 70);
    }
    // The tail's base starts 24 below the body's top edge, so that the two shapes overlap and
    // leave no gap. The side tail leans 70 to the right, while the middle one points straight up.
    cairo_move_to(cr, footX - 46, y0 + 24);
    cairo_line_to(cr, footX + (tail == Tail::SIDE ? 70 : 0), 6);
    cairo_line_to(cr, footX + 46, y0 + 24);
    cairo_close_path(cr);
    // With the even-odd rule, the part of the tail that overlaps the body would become a hole.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_pattern_t* fill = canvas::vertical(y0, y1, Palette::get("moon"), Palette::get("mist"));
    canvas::fillAndOutline(cr, fill, Palette::get("ink"), loud ? 12 : 10);
    cairo_pattern_destroy(fill);
    cairo_destroy(cr);
    return s;
}

// The default speaker: a round hooded face; `mouth` 0..1 opens the mouth, `cross` frowns.
cairo_surface_t* portraitFace(double mouth, bool cross, bool blink) {
    const int size = 560;
    cairo_surface_t* s = canvas::surface(size, size);
    cairo_t* cr = cairo_create(s);
    const Rgba ink = Palette::get("ink");
    cairo_arc(cr, 280, 300, 230, 0, 2 * M_PI);
    cairo_pattern_t* hood = canvas::vertical(70, 530, Palette::get("teal"), Palette::get("teal_dk"));
    canvas::fillAndOutline(cr, hood, ink, 12);
    cairo_pattern_destroy(hood);
    cairo_arc(cr, 280, 320, 170, 0, 2 * M_PI);
    cairo_pattern_t* face = canvas::radial(250, 280, 220, Palette::get("moon_warm"), Palette::get("amber"));
    canvas::fillAndOutline(cr, face, ink, 9);
    cairo_pattern_destroy(face);
    for (int side = -1; side <= 1; side += 2) {
        // Mirrors the eyes about x 280, which puts them at 218 and 342.
        const double ex = 280 + side * 62;
        if (blink) {
            cairo_move_to(cr, ex - 22, 290);
            cairo_line_to(cr, ex + 22, 290);
            canvas::setColor(cr, ink);
            cairo_set_line_width(cr, 9);
            cairo_stroke(cr);
        } else {
            cairo_arc(cr, ex, 290, 20, 0, 2 * M_PI);
            canvas::setColor(cr, ink);
            cairo_fill(cr);
        }
        // No colour is set for the brow: both eye branches above leave ink as the source, and the
        // stroke relies on that.
        if (cross) {
            cairo_move_to(cr, ex - side * 40, 232);
            cairo_line_to(cr, ex + side * 28, 256);
            cairo_set_line_width(cr, 12);
            cairo_stroke(cr);
        }
    }
    // Cairo fixes path points as they are added, and the restore does not discard the path.
    // Squashing the circle and restoring before the outline therefore gives an oval mouth with a
    // line of even width.
    cairo_save(cr);
    cairo_translate(cr, 280, 390);
    // The 0.15 floor keeps a closed mouth visible as a slit, 6.6 either side of its centre, and
    // keeps the scale from reaching zero, which Cairo rejects as an invalid matrix.
    cairo_scale(cr, 1, 0.15 + 0.85 * mouth);
    cairo_arc(cr, 0, 0, 44, 0, 2 * M_PI);
    cairo_restore(cr);
    canvas::setColor(cr, Palette::get("ember"));
    canvas::fillAndOutline(cr, nullptr, ink, 8);
    cairo_destroy(cr);
    return s;
}

// Pixel art: hard-edged rectangles on a small grid.
void px(cairo_t* cr, double x, double y, double w, double h, const Rgba& c) {
    cairo_rectangle(cr, x, y, w, h);
    canvas::setColor(cr, c);
    cairo_fill(cr);
}

// Returns the surface and hands its context back through `cr`. The caller destroys the context
// when drawing is done, and the surface separately. With antialiasing off, a pixel is either
// painted or left alone, with no soft edges.
cairo_surface_t* pixelSurface(int w, int h, cairo_t** cr) {
    cairo_surface_t* s = canvas::surface(w, h);
    *cr = cairo_create(s);
    cairo_set_antialias(*cr, CAIRO_ANTIALIAS_NONE);
    return s;
}

// One frame of a pixel text box: the box grows sideways from the middle as `grow` goes to 1.
cairo_surface_t* pixelBox(double grow, const Rgba& fill, const Rgba& rim, bool jagged) {
    const int w = 236, h = 120;
    cairo_t* cr;
    cairo_surface_t* s = pixelSurface(w, h, &cr);
    // Half the box's width in whole pixels, so both sides move by the same amount about x 118.
    // Grow 0.2 gives 22 and a box from 96 to 140; grow 1 gives 110 and a box from 8 to 228.
    const int half = static_cast<int>(std::round(110 * grow));
    const int x0 = 118 - half, x1 = 118 + half, y0 = 62, y1 = 112;
    // The rim is a full rectangle and the fill covers all but its outer 3 pixels, so the rim must
    // be drawn first.
    px(cr, x0, y0, x1 - x0, y1 - y0, rim);
    px(cr, x0 + 3, y0 + 3, x1 - x0 - 6, y1 - y0 - 6, fill);
    // Teeth repeat every 12 pixels, with the lower row shifted by 6 so that it falls between the
    // upper ones. They stick out 4 pixels beyond the box, within the canvas height of 120.
    if (jagged)
        for (int x = x0 + 4; x < x1 - 4; x += 12) {
            px(cr, x, y0 - 4, 4, 4, rim);
            px(cr, x + 6, y1, 4, 4, rim);
        }
    // The speaker's notch on the top edge.
    if (grow >= 1) px(cr, 40, y0 - 6, 10, 6, rim);
    cairo_destroy(cr);
    return s;
}

// A pixel portrait: a square face that rises into place over the enter frames.
cairo_surface_t* pixelPortrait(double rise, const Rgba& skin, const Rgba& hair, const Rgba& eyes) {
    const int size = 60;
    cairo_t* cr;
    cairo_surface_t* s = pixelSurface(size, size, &cr);
    // Rounding keeps the face on whole pixels as it moves: rises of 0, 1/3, 2/3 and 1 shift it
    // down by 12, 8, 4 and 0. At 12 the lowest four rows of the ink block fall off the canvas.
    const double dy = std::round((1 - rise) * 12);
    const Rgba ink = Palette::get("ink");
    // Later blocks cover earlier ones: the skin leaves a 2 pixel ink border, and the hair then
    // hides the top of both.
    px(cr, 12, 12 + dy, 36, 40, ink);
    px(cr, 14, 14 + dy, 32, 36, skin);
    px(cr, 12, 8 + dy, 36, 10, hair);
    px(cr, 20, 28 + dy, 5, 6, eyes);
    px(cr, 35, 28 + dy, 5, 6, eyes);
    px(cr, 25, 42 + dy, 10, 3, ink);
    cairo_destroy(cr);
    return s;
}

// Only encodes and writes; the surface remains the caller's to destroy.
void savePng(GenContext& ctx, const std::string& library, const std::string& key, cairo_surface_t* s) {
    auto png = canvas::encodePng(s);
    ctx.tree.writeBytes(library, key + ".png", png.data(), png.size());
}

}  // namespace

// Each block builds one atlas or picture, writes it and adds it to the shared preview. Surfaces
// passed to addSequence are not destroyed here, unlike the hand and the spirit face, which go
// through savePng.
void generateDialogue(GenContext& ctx) {
    SheetWriter preview(1400, Palette::get("violet"));
    {
        AtlasBuilder atlas;
        // Pairs the sequence names of one bubble with the shape they show. The names go to the
        // atlas exactly as spelled, uneven capitals included.
        struct Kind {
            const char* still;
            const char* open;
            Tail tail;
            bool loud;
        };
        const Kind kinds[] = {
            {"speech bubble normal", "Speech Bubble Normal Open", Tail::SIDE, false},
            {"AHH speech bubble", "speech bubble loud open", Tail::SIDE, true},
            {"speech bubble middle", "Speech Bubble Middle Open", Tail::MIDDLE, false},
            {"AHH Speech Bubble middle", "speech bubble Middle loud open", Tail::MIDDLE, true},
        };
        for (const Kind& k : kinds) {
            std::vector<cairo_surface_t*> opening;
            // Grow runs 0.25, 0.5, 0.75, 1, so the last opening frame is the same drawing as the
            // still one and the change between them does not jump.
            for (int i = 0; i < 4; ++i) opening.push_back(bubble(k.tail, k.loud, (i + 1) / 4.0));
            atlas.addSequence(k.open, opening);
            atlas.addSequence(k.still, {bubble(k.tail, k.loud, 1)});
        }
        atlas.write(ctx.tree, "default", "images/speech_bubble");
        preview.add(atlas.sheet(), "speech_bubble");
    }
    {
        AtlasBuilder atlas;
        std::vector<cairo_surface_t*> talk, cross;
        for (int i = 0; i < 4; ++i) {
            // Odd frames open the mouth fully and even ones nearly close it, so the four frames
            // make two flaps of the mouth.
            talk.push_back(portraitFace(i % 2 ? 1.0 : 0.3, false, false));
            cross.push_back(portraitFace(i % 2 ? 1.0 : 0.4, true, false));
        }
        atlas.addSequence("bf talk", talk);
        atlas.addSequence("bf shout", cross);
        // The second idle frame differs only in its closed eyes, which makes the blink.
        atlas.addSequence("bf idle", {portraitFace(0, false, false), portraitFace(0, false, true)});
        atlas.addSequence("bf glare", {portraitFace(0, true, false)});
        atlas.write(ctx.tree, "default", "images/dialogue/bf_portrait");
        preview.add(atlas.sheet(), "dialogue/bf_portrait");
        // The loop and idle names in this text must match the four sequences added above, and
        // "image" the last part of the atlas path. Renaming one means changing the other: "angry"
        // loops "bf shout" and rests on "bf glare".
        ctx.tree.writeText("default", "images/dialogue/bf.json",
                           "{\n\t\"animations\": [\n"
                           "\t\t{\n\t\t\t\"loop_name\": \"bf talk\",\n\t\t\t\"idle_offsets\": [0, "
                           "0],\n\t\t\t\"idle_name\": \"bf idle\",\n"
                           "\t\t\t\"anim\": \"talk\",\n\t\t\t\"loop_offsets\": [0, 0]\n\t\t},\n"
                           "\t\t{\n\t\t\t\"loop_name\": \"bf shout\",\n\t\t\t\"idle_offsets\": [0, "
                           "0],\n\t\t\t\"idle_name\": \"bf glare\",\n"
                           "\t\t\t\"anim\": \"angry\",\n\t\t\t\"loop_offsets\": [0, 0]\n\t\t}\n\t],\n"
                           "\t\"no_antialiasing\": false,\n\t\"image\": \"bf_portrait\",\n\t\"position\": [0, 0],\n"
                           "\t\"dialogue_pos\": \"right\",\n\t\"scale\": 1\n}\n");
    }

    // The pixel week (library week6).
    struct PixelBox {
        const char* key;
        const char* prefix;
        int frames;
        const char* fill;
        const char* rim;
        bool jagged;
    };
    // Fill and rim are palette keys, looked up when the frames are drawn. The key names the output
    // file, the prefix the sequence inside it.
    const PixelBox boxes[] = {
        {"dialogueBox-pixel", "Text Box Appear instance 1", 5, "moon", "dusk", false},
        {"dialogueBox-senpaiMad", "SENPAI ANGRY IMPACT SPEECH instance 1", 5, "moon_warm", "ember", true},
        {"dialogueBox-evil", "Spirit Textbox spawn instance 1", 12, "night", "hurt", true},
    };
    for (const PixelBox& b : boxes) {
        AtlasBuilder atlas;
        std::vector<cairo_surface_t*> frames;
        // The box opens over at most five frames and then holds. With 12 frames, i = 4 gives 5/5 =
        // 1, and the seven frames after it would give 1.2 and more without the clamp, pushing the
        // box past the canvas edges.
        for (int i = 0; i < b.frames; ++i)
            frames.push_back(pixelBox(std::min(1.0, (i + 1.0) / std::min(b.frames, 5)), Palette::get(b.fill),
                                      Palette::get(b.rim), b.jagged));
        atlas.addSequence(b.prefix, frames);
        atlas.write(ctx.tree, "week6", std::string("images/weeb/pixelUI/") + b.key);
        preview.add(atlas.sheet(), b.key);
    }
    struct PixelFace {
        const char* key;
        const char* prefix;
        const char* skin;
        const char* hair;
        const char* eyes;
    };
    const PixelFace faces[] = {
        {"senpaiPortrait", "Senpai Portrait Enter", "moon_warm", "amber", "col_left"},
        {"bfPortrait", "Boyfriend portrait enter", "moon_warm", "teal", "night"},
    };
    for (const PixelFace& f : faces) {
        AtlasBuilder atlas;
        std::vector<cairo_surface_t*> frames;
        // Dividing by 3 makes the four frames run from rise 0 to exactly 1, so the last one rests
        // in its final place.
        for (int i = 0; i < 4; ++i)
            frames.push_back(pixelPortrait(i / 3.0, Palette::get(f.skin), Palette::get(f.hair), Palette::get(f.eyes)));
        atlas.addSequence(f.prefix, frames);
        atlas.write(ctx.tree, "week6", std::string("images/weeb/") + f.key);
        preview.add(atlas.sheet(), f.key);
    }
    {
        cairo_t* cr;
        cairo_surface_t* hand = pixelSurface(12, 10, &cr);
        // Both ink blocks come before both light ones. The second ink block overlaps the first
        // light one at x 6, and drawn later it would cut a dark line through the hand.
        px(cr, 0, 3, 8, 4, Palette::get("ink"));
        px(cr, 6, 1, 4, 8, Palette::get("ink"));
        px(cr, 1, 4, 6, 2, Palette::get("moon"));
        px(cr, 7, 2, 2, 6, Palette::get("moon"));
        cairo_destroy(cr);
        savePng(ctx, "week6", "images/weeb/pixelUI/hand_textbox", hand);
        preview.add(hand, "hand_textbox");
        cairo_surface_destroy(hand);
    }
    {
        cairo_t* cr;
        cairo_surface_t* face = pixelSurface(40, 40, &cr);
        // The lower block shows as a 2 pixel border round the darker one; eyes and mouth go on
        // last.
        px(cr, 6, 4, 28, 32, Palette::get("hurt"));
        px(cr, 8, 6, 24, 28, Palette::get("night"));
        px(cr, 12, 14, 5, 4, Palette::get("hurt_glow"));
        px(cr, 23, 14, 5, 4, Palette::get("hurt_glow"));
        px(cr, 14, 26, 12, 3, Palette::get("hurt_glow"));
        cairo_destroy(cr);
        savePng(ctx, "week6", "images/weeb/spiritFaceForward", face);
        preview.add(face, "spiritFaceForward");
        cairo_surface_destroy(face);
    }
    if (!ctx.sheets.empty()) preview.save(ctx.sheets / "dialogue.png");
}
