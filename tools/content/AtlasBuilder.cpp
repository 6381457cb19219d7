/*
 * Turns a list of full-size frames into one packed sheet and the XML that maps each frame name to
 * its rectangle. The work runs in fixed stages: find pixel-identical frames, measure the ink,
 * place the distinct frames on shelves, copy those places to the duplicates, paint, then emit both
 * files. The working vectors run parallel to frames_, so one index means the same frame
 * throughout. Frames stay owned until the destructor, which releases each entry once.
 */
#include "AtlasBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "AssetTree.h"
#include "Canvas.h"

namespace {

// Inclusive pixel bounds: a width is x1 - x0 + 1, so a single pixel has x0 == x1.
struct Box {
    int x0, y0, x1, y1;
};

Box inkBox(cairo_surface_t* s) {
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    // Starts inverted, so the first inked pixel sets all four sides, and an x1 still at -1 means
    // no ink was found.
    Box b{w, h, -1, -1};
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            // Alpha is the top byte of a 32-bit ARGB pixel; any value above zero counts as ink,
            // even a faint edge.
            if ((row[x] >> 24) == 0) continue;
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x);
            b.y1 = std::max(b.y1, y);
        }
    }
    if (b.x1 < 0) return {0, 0, 0, 0};  // empty frame: keep one transparent pixel
    return b;
}

// Compares row by row, four bytes per pixel, because the stride may include padding beyond the
// width that is not part of the picture.
bool identical(cairo_surface_t* a, cairo_surface_t* b) {
    int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return false;
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    const unsigned char *da = cairo_image_surface_get_data(a), *db = cairo_image_surface_get_data(b);
    for (int y = 0; y < h; ++y)
        if (std::memcmp(da + y * sa, db + y * sb, static_cast<size_t>(w) * 4) != 0) return false;
    return true;
}

// Works one character at a time, so an ampersand it has added is not escaped again. Quotes matter
// because names go into quoted attributes; UTF-8 bytes pass unchanged.
std::string escapeXml(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '&':
                o += "&amp;";
                break;
            case '<':
                o += "&lt;";
                break;
            case '>':
                o += "&gt;";
                break;
            case '"':
                o += "&quot;";
                break;
            default:
                o += c;
        }
    }
    return o;
}

}  // namespace

AtlasBuilder::~AtlasBuilder() {
    // A surface entered more than once needs one reference per entry, as the alphabet's held
    // frames take.
    for (auto& f : frames_) cairo_surface_destroy(f.surface);
    if (sheet_) cairo_surface_destroy(sheet_);
}

void AtlasBuilder::add(const std::string& name, cairo_surface_t* frame) { frames_.push_back({name, frame}); }

void AtlasBuilder::addSequence(const std::string& prefix, const std::vector<cairo_surface_t*>& frames) {
    for (size_t i = 0; i < frames.size(); ++i) {
        char num[32];
        std::snprintf(num, sizeof num, "%04zu", i);
        add(prefix + num, frames[i]);
    }
}

void AtlasBuilder::write(AssetTree& tree, const std::string& library, const std::string& key) {
    const int pad = 2;
    std::vector<Box> boxes;
    // -1 marks a frame that gets its own place; otherwise this is the index of the earlier frame
    // it repeats. Only originals are compared against, so an entry never leads to another
    // duplicate.
    std::vector<long> sameAs(frames_.size(), -1);
    for (size_t i = 0; i < frames_.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (sameAs[j] < 0 && identical(frames_[i].surface, frames_[j].surface)) {
                sameAs[i] = static_cast<long>(j);
                break;
            }
    long area = 0;
    int widest = 0;
    for (auto& f : frames_) {
        Box b = inkBox(f.surface);
        boxes.push_back(b);
        if (sameAs[boxes.size() - 1] >= 0) continue;
        int w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
        area += static_cast<long>(w + pad) * (h + pad);
        widest = std::max(widest, w + pad);
    }
    // Shelf packing, tallest first; the sheet width aims at a roughly square page.
    int sheetW = std::max(widest + pad, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area)) * 1.08)));
    // Example: a lone frame with 100 x 50 ink has area 102 * 52 = 5304, whose root times 1.08
    // rounds up to 79, so the widest frame decides: 102 + 2 = 104.
    sheetW = std::min(std::max(sheetW, 16), 8192);
    std::vector<size_t> order(frames_.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so frames of equal height keep the order in which they were added.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return (boxes[a].y1 - boxes[a].y0) > (boxes[b].y1 - boxes[b].y0); });
    placed_.assign(frames_.size(), {});
    int penX = pad, penY = pad, shelfH = 0, usedW = 0;
    for (size_t i : order) {
        if (sameAs[i] >= 0) continue;
        const Box& b = boxes[i];
        int w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
        // In the example 2 + 100 + 2 does not exceed 104, so the frame stays on the shelf.
        if (penX + w + pad > sheetW) {
            penX = pad;
            penY += shelfH + pad;
            shelfH = 0;
        }
        placed_[i] = {frames_[i].name,
                      penX,
                      penY,
                      w,
                      h,
                      b.x0,
                      b.y0,
                      cairo_image_surface_get_width(frames_[i].surface),
                      cairo_image_surface_get_height(frames_[i].surface)};
        penX += w + pad;
        usedW = std::max(usedW, penX);
        shelfH = std::max(shelfH, h);
    }
    for (size_t i = 0; i < frames_.size(); ++i)
        if (sameAs[i] >= 0) {
            // Equal pixels mean equal trim and frame size, so only the name differs.
            placed_[i] = placed_[static_cast<size_t>(sameAs[i])];
            placed_[i].name = frames_[i].name;
        }
    int sheetH = penY + shelfH + pad;
    if (sheet_) cairo_surface_destroy(sheet_);
    sheet_ = canvas::surface(usedW, sheetH);
    cairo_t* cr = cairo_create(sheet_);
    for (size_t i = 0; i < frames_.size(); ++i) {
        if (sameAs[i] >= 0) continue;
        const Placed& p = placed_[i];
        // Shifts the whole frame so its ink corner lands on the placed corner: trimX 5 with x 2
        // puts the surface at -3.
        cairo_set_source_surface(cr, frames_[i].surface, p.x - p.trimX, p.y - p.trimY);
        cairo_rectangle(cr, p.x, p.y, p.w, p.h);
        cairo_fill(cr);
    }
    cairo_destroy(cr);

    // Without a slash, npos + 1 wraps to 0 and the whole key is kept.
    std::string file = key.substr(key.rfind('/') + 1);
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TextureAtlas imagePath=\"" + file + ".png\">\n";
    char line[512];
    for (auto& p : placed_) {
        // The trim is written negated: ink starting 7 pixels into the frame gives frameX -7.
        std::snprintf(line, sizeof line,
                      "\t<SubTexture name=\"%s\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" frameX=\"%d\" "
                      "frameY=\"%d\" frameWidth=\"%d\" frameHeight=\"%d\"/>\n",
                      escapeXml(p.name).c_str(), p.x, p.y, p.w, p.h, -p.trimX, -p.trimY, p.frameW, p.frameH);
        xml += line;
    }
    xml += "</TextureAtlas>\n";
    auto png = canvas::encodePng(sheet_);
    tree.writeBytes(library, key + ".png", png.data(), png.size());
    tree.writeText(library, key + ".xml", xml);
}
