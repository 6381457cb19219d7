#pragma once

#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Palette.h"

// Contact sheets for a person to look at: pictures laid out left to right in rows, each with a
// small caption, on a plain background.
class SheetWriter {
public:
    SheetWriter(int width, const Rgba& background, double scale = 1.0);
    ~SheetWriter();
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    void add(cairo_surface_t* picture, const std::string& caption);  // keeps a reference
    void newRow(const Rgba* background = nullptr);
    void save(const std::filesystem::path& file);

private:
    struct Item {
        cairo_surface_t* picture;
        std::string caption;
    };
    struct Row {
        std::vector<Item> items;
        Rgba background;
    };
    int width_;
    double scale_;
    Rgba background_;
    std::vector<Row> rows_;
};
