#include "gfx/text/GlyphAtlas.h"

#include "gfx/BitmapData.h"
#include "gfx/text/FontFace.h"
#include "gfx/text/TextRasterizer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

namespace {

// Transparent texels around every patch, so that smooth sampling at a patch's edge reads what
// it would read in a picture of the whole text.
constexpr int PAD = 1;
constexpr int MAX_PAGE_SIDE = 2048;

using Key = std::tuple<const FontFace*, float, bool, bool, int, float, float, bool>;

bool wholePages = false;

std::map<Key, std::unique_ptr<GlyphAtlas>>& atlases() {
    static std::map<Key, std::unique_ptr<GlyphAtlas>> all;
    return all;
}

bool hasBorder(const TextStyle& style) {
    return style.borderStyle != FlxTextBorderStyle::NONE && style.borderSize > 0.0f;
}

}  // namespace

GlyphAtlas& GlyphAtlas::of(const std::shared_ptr<FontFace>& face, const TextStyle& style) {
    const bool border = hasBorder(style);
    // Texts that differ only in colour, alignment or field share their glyphs.
    const Key key{face.get(),
                  style.size,
                  style.bold,
                  style.italic,
                  border ? static_cast<int>(style.borderStyle) : 0,
                  border ? style.borderSize : 0.0f,
                  border ? style.borderQuality : 0.0f,
                  wholePages};
    auto& slot = atlases()[key];
    if (!slot) slot.reset(new GlyphAtlas(face, style, !wholePages));
    return *slot;
}

void GlyphAtlas::keepWholePages(bool keep) { wholePages = keep; }

GlyphAtlas::GlyphAtlas(std::shared_ptr<FontFace> face, const TextStyle& style, bool cutFirstPage)
    : face_(std::move(face)), style_(style), border_(hasBorder(style)) {
    // A border of fractional size, sampled between texels, reaches one texel past its size.
    borderPad_ = border_ ? static_cast<int>(std::ceil(style.borderSize)) + 1 : 0;
    // About the printable ASCII glyphs, with their borders, on one page.
    const double cell = style.size * 1.25 + 2.0 * (borderPad_ + PAD);
    const double area = cell * cell * 96.0 * (border_ ? 2.0 : 1.0);
    const int side = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::sqrt(area) * 1.1) + 1));
    pageSide_ = std::clamp(side, 128, MAX_PAGE_SIDE);
    // Digits and letters of a changing text (a clock, a score) are there before it first
    // changes, so the page goes up once rather than at each new character.
    if (style.size <= 64.0f) {
        for (char32_t c = 0x21; c < 0x7F; ++c) entry(c);
        if (cutFirstPage) fitFirstPage();
    }
}

void GlyphAtlas::fitFirstPage() {
    // The page side is a guess made before any glyph was drawn; most looks fill a fraction of it,
    // and the empty part would be held twice (here and in the texture) for the program's life.
    if (pages_.size() != 1) return;
    BitmapData& page = *pages_.front();
    // The glyphs made so far: the ASCII ones.
    const auto eachPatch = [&](auto&& visit) {
        for (size_t c = 0; c < ascii_.size(); ++c)
            if (asciiMade_[c])
                for (Patch* patch : {&ascii_[c].ink, &ascii_[c].border})
                    if (patch->page == &page) visit(*patch);
    };
    int used = 0;
    eachPatch([&](const Patch& patch) {
        used = std::max(used, static_cast<int>(std::lround(patch.u1 * static_cast<float>(pageSide_))));
    });
    // Both sides powers of two, as the whole page's. Where a text sits on a fraction of a pixel,
    // screen pixels' centres fall on the edges between texels and the least error in a texture
    // coordinate picks the texel beside: a coordinate scaled by a power of two loses no bit, nor
    // does the GPU's interpolation of it, so the cut page is sampled at the very texels the whole
    // one was. A side of another length rounds them, and moved a stem or a row of some glyphs.
    // (These are also sides the renderer has its drawing programs ready for.)
    const int width = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(used, 1))));
    const int height = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(shelfY_ + shelfHeight_, 1))));
    if (used <= 0 || int64_t(width) * height >= int64_t(pageSide_) * pageSide_) return;
    page.crop(width, height);
    const float uScale = static_cast<float>(pageSide_ / width);
    const float vScale = static_cast<float>(pageSide_ / height);
    eachPatch([&](Patch& patch) {
        patch.u0 *= uScale;
        patch.u1 *= uScale;
        patch.v0 *= vScale;
        patch.v1 *= vScale;
    });
    // A later glyph starts a page of its own rather than one of the parts that went.
    shelfX_ = 0;
    shelfY_ = pageSide_;
    shelfHeight_ = 0;
}

const GlyphAtlas::Entry& GlyphAtlas::entry(char32_t codepoint) {
    if (codepoint < 128) {
        if (!asciiMade_[codepoint]) {
            ascii_[codepoint] = make(codepoint);
            asciiMade_[codepoint] = true;
        }
        return ascii_[codepoint];
    }
    auto it = others_.find(codepoint);
    if (it == others_.end()) it = others_.emplace(codepoint, make(codepoint)).first;
    return it->second;
}

void GlyphAtlas::upload() {
    for (const std::unique_ptr<BitmapData>& page : pages_) page->texture();
}

bool GlyphAtlas::uploaded() const {
    return std::all_of(pages_.begin(), pages_.end(),
                       [](const std::unique_ptr<BitmapData>& page) { return page->uploaded(); });
}

GlyphAtlas::Entry GlyphAtlas::make(char32_t codepoint) {
    Entry e;
    if (!face_) return e;
    const Glyph& g = face_->glyph(codepoint, style_.size, style_.bold, style_.italic);
    if (g.width == 0 || g.height == 0) return e;
    if (!place(nullptr, g.coverage.data(), g.width, g.height, e.ink)) {
        e.fits = false;
        return e;
    }
    e.ink.left = g.left - PAD;
    e.ink.top = g.top + PAD;
    if (!border_) return e;

    const int w = g.width + 2 * borderPad_, h = g.height + 2 * borderPad_;
    mask_.assign(size_t(w) * size_t(h), 0.0f);
    borderMask_.assign(mask_.size(), 0.0f);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            mask_[size_t(y + borderPad_) * size_t(w) + size_t(x + borderPad_)] =
                static_cast<float>(g.coverage[size_t(y) * size_t(g.width) + size_t(x)]) * (1.0f / 255.0f);
    TextRasterizer::stampBorder(style_, mask_.data(), borderMask_.data(), w, h);
    if (!place(borderMask_.data(), nullptr, w, h, e.border)) {
        e.fits = false;
        return e;
    }
    e.border.left = g.left - borderPad_ - PAD;
    e.border.top = g.top + borderPad_ + PAD;
    return e;
}

bool GlyphAtlas::place(const float* coverage, const uint8_t* bytes, int width, int height, Patch& out) {
    const int w = width + 2 * PAD, h = height + 2 * PAD;
    if (w > pageSide_ || h > pageSide_) return false;
    if (pages_.empty() || shelfX_ + w > pageSide_) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_;
        shelfHeight_ = 0;
    }
    if (pages_.empty() || shelfY_ + h > pageSide_) {
        pages_.push_back(std::make_unique<BitmapData>(pageSide_, pageSide_, true, 0x00000000));
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    BitmapData& page = *pages_.back();
    uint32_t* px = page.data();
    for (int y = 0; y < height; ++y) {
        uint32_t* row = px + size_t(shelfY_ + PAD + y) * size_t(pageSide_) + size_t(shelfX_ + PAD);
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            const uint32_t a = bytes != nullptr
                                   ? bytes[i]
                                   : static_cast<uint32_t>(std::lround(std::clamp(coverage[i], 0.0f, 1.0f) * 255.0f));
            row[x] = (a << 24) | 0xFFFFFFu;
        }
    }
    page.markDirty();
    const float inv = 1.0f / static_cast<float>(pageSide_);
    out.page = &page;
    out.width = w;
    out.height = h;
    out.u0 = static_cast<float>(shelfX_) * inv;
    out.v0 = static_cast<float>(shelfY_) * inv;
    out.u1 = static_cast<float>(shelfX_ + w) * inv;
    out.v1 = static_cast<float>(shelfY_ + h) * inv;
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}
