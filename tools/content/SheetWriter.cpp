/*
 * Collects captioned pictures into rows and, on save, lays them out, paints them on one surface
 * and writes it as a PNG. The constructor opens the first row, so pictures can be added at once,
 * and each goes to the newest row. The sheet holds a reference to each picture until its
 * destructor runs, and saving works from those.
 */
#include "SheetWriter.h"

#include <algorithm>
#include <fstream>

#include "Canvas.h"
#include "DrawFonts.h"

SheetWriter::SheetWriter(int width, const Rgba& background, double scale)
    : width_(width), scale_(scale), background_(background) {
    rows_.push_back({{}, background});
}

SheetWriter::~SheetWriter() {
    for (auto& r : rows_)
        for (auto& it : r.items) cairo_surface_destroy(it.picture);
}

void SheetWriter::add(cairo_surface_t* picture, const std::string& caption) {
    rows_.back().items.push_back({cairo_surface_reference(picture), caption});
}

void SheetWriter::newRow(const Rgba* background) { rows_.push_back({{}, background ? *background : background_}); }

void SheetWriter::save(const std::filesystem::path& file) {
    const int gap = 10, captionH = 14;
    // First pass: wrap items into lines and measure.
    struct Line {
        int y, h;
        size_t row;
        std::vector<std::pair<const Item*, int>> items;
    };
    std::vector<Line> lines;
    int y = gap;
    for (size_t r = 0; r < rows_.size(); ++r) {
        // An empty row takes no height, so a row opened but never filled leaves no band.
        if (rows_[r].items.empty()) continue;
        Line cur{y, 0, r, {}};
        int x = gap;
        for (auto& it : rows_[r].items) {
            int w = static_cast<int>(cairo_image_surface_get_width(it.picture) * scale_);
            int h = static_cast<int>(cairo_image_surface_get_height(it.picture) * scale_);
            // At scale 0.5 on a 1300 px sheet, pictures 480 wide start at 10, 260, 510, 760 and
            // 1010; a sixth at 1260 would end past 1290 and wraps. A picture wider than the sheet
            // still gets a line, because an empty line never wraps.
            if (x + w > width_ - gap && !cur.items.empty()) {
                lines.push_back(cur);
                y += cur.h + captionH + gap;
                cur = {y, 0, r, {}};
                x = gap;
            }
            cur.items.push_back({&it, x});
            cur.h = std::max(cur.h, h);
            x += std::max(w, 40) + gap;
        }
        lines.push_back(cur);
        y += cur.h + captionH + gap * 2;
    }
    cairo_surface_t* out = canvas::surface(width_, y);
    cairo_t* cr = cairo_create(out);
    for (auto& l : lines) {
        // Bands of wrapped lines in one row overlap by 10 px; those of different rows just meet.
        canvas::setColor(cr, rows_[l.row].background);
        cairo_rectangle(cr, 0, l.y - gap / 2, width_, l.h + captionH + gap * 2);
        cairo_fill(cr);
    }
    for (auto& l : lines) {
        for (auto& [it, x] : l.items) {
            cairo_save(cr);
            cairo_translate(cr, x, l.y);
            cairo_scale(cr, scale_, scale_);
            cairo_set_source_surface(cr, it->picture, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            canvas::setColor(cr, Palette::get("mist"));
            cairo_set_font_face(cr, DrawFonts::get("text").face());
            cairo_set_font_size(cr, 11);
            cairo_move_to(cr, x, l.y + l.h + 11);
            cairo_show_text(cr, it->caption.c_str());
        }
    }
    cairo_destroy(cr);
    auto png = canvas::encodePng(out);
    cairo_surface_destroy(out);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}
