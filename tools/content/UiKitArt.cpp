// The editors' widget kit: panel boxes, buttons, tabs, the check box and its mark, the stepper's
// signs, the drop-down arrow and the list's highlight. Small pictures, drawn once, in the
// palette's colours; the kit reads them from flixel/flixel-ui/img/ in the default library.
#include <cmath>
#include <functional>
#include <string>

#include "AssetTree.h"
#include "Canvas.h"
#include "Generators.h"
#include "Palette.h"

namespace {

const std::string FOLDER = "flixel/flixel-ui/img/";

void write(GenContext& ctx, const std::string& name, cairo_surface_t* s) {
    cairo_surface_flush(s);
    auto png = canvas::encodePng(s);
    ctx.tree.writeBytes("default", FOLDER + name, png.data(), png.size());
    cairo_surface_destroy(s);
}

void picture(GenContext& ctx, const std::string& name, int w, int h, const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* s = canvas::surface(w, h);
    cairo_t* cr = cairo_create(s);
    draw(cr);
    cairo_destroy(cr);
    write(ctx, name, s);
}

// A square box with a crisp one-pixel rim, for nine-slice stretching.
void rimmedBox(cairo_t* cr, double x, double y, double size, const Rgba& rim, const Rgba& face) {
    canvas::setColor(cr, rim);
    cairo_rectangle(cr, x, y, size, size);
    cairo_fill(cr);
    canvas::setColor(cr, face);
    cairo_rectangle(cr, x + 1, y + 1, size - 2, size - 2);
    cairo_fill(cr);
}

// Three looks of 18 x 18 stacked top to bottom (normal, under the pointer, pressed): a rounded
// face with a rim and a light top edge, so the middle stretches cleanly.
void buttonSheet(GenContext& ctx, const std::string& name, const Rgba faces[3], double rimWidth) {
    picture(ctx, name, 18, 54, [&](cairo_t* cr) {
        for (int look = 0; look < 3; ++look) {
            const double top = look * 18.0;
            canvas::roundedRect(cr, 0.5 + rimWidth / 2, top + 0.5 + rimWidth / 2, 17 - rimWidth, 17 - rimWidth, 4);
            canvas::setColor(cr, faces[look]);
            cairo_fill_preserve(cr);
            canvas::setColor(cr, Palette::get("ink"));
            cairo_set_line_width(cr, rimWidth);
            cairo_stroke(cr);
            canvas::setColor(cr, Palette::get("moon"), look == 2 ? 0.15 : 0.6);
            cairo_set_line_width(cr, 1);
            cairo_move_to(cr, 4, top + rimWidth + 1.5);
            cairo_line_to(cr, 14, top + rimWidth + 1.5);
            cairo_stroke(cr);
        }
    });
}

}  // namespace

void generateUiKit(GenContext& ctx) {
    const Rgba ink = Palette::get("ink"), moon = Palette::get("moon"), mist = Palette::get("mist");
    const Rgba slateLt = Palette::get("slate_lt"), dusk = Palette::get("dusk"), tealDk = Palette::get("teal_dk");

    picture(ctx, "box.png", 16, 16, [&](cairo_t* cr) { rimmedBox(cr, 0, 0, 16, ink, moon); });
    picture(ctx, "invis.png", 4, 4, [](cairo_t*) {});
    picture(ctx, "hilight.png", 4, 4, [&](cairo_t* cr) { rimmedBox(cr, 0, 0, 4, ink, dusk); });

    const Rgba buttonFaces[3] = {mist, moon, slateLt};
    buttonSheet(ctx, "button.png", buttonFaces, 2);
    buttonSheet(ctx, "button_thin.png", buttonFaces, 1);
    const Rgba tabFaces[3] = {slateLt, mist, Palette::get("slate")};
    buttonSheet(ctx, "tab.png", tabFaces, 1);
    const Rgba selectedFaces[3] = {moon, moon, moon};
    buttonSheet(ctx, "tab_back.png", selectedFaces, 1);

    picture(ctx, "dropdown_mark.png", 10, 10, [&](cairo_t* cr) {
        cairo_move_to(cr, 1, 3);
        cairo_line_to(cr, 9, 3);
        cairo_line_to(cr, 5, 8);
        cairo_close_path(cr);
        canvas::setColor(cr, ink);
        cairo_fill(cr);
    });
    picture(ctx, "check_box.png", 16, 16, [&](cairo_t* cr) {
        canvas::roundedRect(cr, 1, 1, 14, 14, 3);
        canvas::setColor(cr, moon);
        cairo_fill_preserve(cr);
        canvas::setColor(cr, ink);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
    picture(ctx, "check_mark.png", 16, 16, [&](cairo_t* cr) {
        cairo_move_to(cr, 3.5, 8.5);
        cairo_line_to(cr, 6.5, 12);
        cairo_line_to(cr, 12.5, 3.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        canvas::setColor(cr, ink);
        cairo_set_line_width(cr, 4);
        cairo_stroke_preserve(cr);
        canvas::setColor(cr, tealDk);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
    for (int sign = 0; sign < 2; ++sign) {
        picture(ctx, sign == 0 ? "plus_mark.png" : "minus_mark.png", 10, 10, [&](cairo_t* cr) {
            canvas::setColor(cr, ink);
            cairo_rectangle(cr, 1, 4, 8, 2);
            if (sign == 0) cairo_rectangle(cr, 4, 1, 2, 8);
            cairo_fill(cr);
        });
    }
}
