#pragma once

#include <cairo.h>

#include <string>
#include <vector>

class AssetTree;

// Collects animation frames (each a full, untrimmed surface), trims their transparent margins,
// packs them onto one sheet and writes it as PNG + Sparrow XML. Frame names are the animation
// prefix followed by a four-digit number, as animation tools export them.
class AtlasBuilder {
public:
    AtlasBuilder() = default;
    ~AtlasBuilder();
    AtlasBuilder(const AtlasBuilder&) = delete;
    AtlasBuilder& operator=(const AtlasBuilder&) = delete;

    // Takes ownership of the surface.
    void add(const std::string& name, cairo_surface_t* frame);
    // Adds frames prefix0000, prefix0001, ... in order.
    void addSequence(const std::string& prefix, const std::vector<cairo_surface_t*>& frames);

    // Writes <key>.png and <key>.xml into the library (key like "images/NOTE_assets").
    void write(AssetTree& tree, const std::string& library, const std::string& key);

    struct Placed {
        std::string name;
        int x, y, w, h;      // rectangle on the sheet
        int trimX, trimY;    // where that rectangle sits in the full frame
        int frameW, frameH;  // full frame size
    };
    const std::vector<Placed>& placed() const { return placed_; }
    // The packed sheet (valid after write), owned by the builder.
    cairo_surface_t* sheet() const { return sheet_; }

private:
    struct Frame {
        std::string name;
        cairo_surface_t* surface;
    };
    std::vector<Frame> frames_;
    std::vector<Placed> placed_;
    cairo_surface_t* sheet_ = nullptr;
};
