#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gfx/text/TextStyle.h"

class BitmapData;
class FontFace;

// The glyphs of one font at one size, weight, slant and border, kept in pictures that every
// text of that look shares. A text is then drawn as one quad per glyph (and one per glyph's
// border), so changing its characters rasterises and uploads nothing: only a character that
// appears for the first time is drawn into a page, and the page goes up again once.
//
// Each glyph keeps its coverage and, apart, the coverage of its border, both as white with the
// coverage in alpha, for the text's colours to tint. The borders of glyphs apart add up to the
// border of the glyphs together, so drawing every border and then every glyph gives the
// picture the whole-text rasteriser makes.
class GlyphAtlas {
public:
    // A rectangle of a page and where it sits relative to the pen on the baseline.
    struct Patch {
        BitmapData* page = nullptr;  // null: nothing to draw
        int left = 0;                // from the pen to the patch's left edge
        int top = 0;                 // from the baseline up to the patch's top edge
        int width = 0;
        int height = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    struct Entry {
        Patch ink;
        Patch border;
        // False when the glyph is too large for a page: the text is drawn as one picture instead.
        bool fits = true;
    };

    // The atlas of a face at a style (as TextLayout keeps it: already within bounds).
    static GlyphAtlas& of(const std::shared_ptr<FontFace>& face, const TextStyle& style);

    const Entry& entry(char32_t codepoint);

    // Uploads the pages that changed since they last went up (needs a GL context), so that the
    // first draw of a text in this look, maybe in the middle of a song, uploads nothing.
    void upload();
    // Whether every page is on the GPU as it is now.
    bool uploaded() const;

    // While set, `of` gives atlases kept apart from the others, whose first page stays whole: what
    // a text draws from a cut page is held to what it draws from the whole one.
    static void keepWholePages(bool keep);

private:
    GlyphAtlas(std::shared_ptr<FontFace> face, const TextStyle& style, bool cutFirstPage);
    Entry make(char32_t codepoint);
    // Copies a coverage buffer (0..1 floats, or bytes) into a free place of a page.
    bool place(const float* coverage, const uint8_t* bytes, int width, int height, Patch& out);
    // Cuts the first page down to the part of it the first glyphs filled.
    void fitFirstPage();

    std::shared_ptr<FontFace> face_;
    TextStyle style_;
    bool border_ = false;
    int borderPad_ = 0;
    int pageSide_ = 256;
    std::vector<std::unique_ptr<BitmapData>> pages_;
    // Shelf packing in the last page.
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::array<Entry, 128> ascii_{};
    std::array<bool, 128> asciiMade_{};
    std::unordered_map<char32_t, Entry> others_;
    std::vector<float> mask_;
    std::vector<float> borderMask_;
};
