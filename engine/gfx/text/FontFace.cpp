/*
 * Opens font files through FreeType and turns code points into coverage bitmaps and pixel
 * measures. A loaded face maps its file into memory and holds a share of the FreeType library, and
 * both must outlast the FreeType handle. Glyph requests go through a cache keyed by size and
 * style; a miss is rasterised by this face or by a fallback that has the code point. Sizes are
 * kept in 26.6 fixed point, so 64 units make one pixel.
 */
#include "gfx/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <sys/mman.h>
#include <sys/stat.h>

#include "core/Log.h"
#include "sys/FileLimits.h"
#include "sys/FileSystem.h"
#include "sys/RegularFile.h"

// The FreeType library handle is shared by every face and lives as long as the last of them.
class FreeTypeLibrary {
public:
    FreeTypeLibrary() {
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    ~FreeTypeLibrary() {
        if (library_) FT_Done_FreeType(library_);
    }
    FT_Library get() const { return library_; }

    // The static weak pointer keeps nothing alive by itself: each face holds a strong share, so
    // the library closes with its last holder and the next load starts a new one.
    static std::shared_ptr<FreeTypeLibrary> shared() {
        static std::weak_ptr<FreeTypeLibrary> current;
        auto lib = current.lock();
        if (!lib) {
            lib = std::make_shared<FreeTypeLibrary>();
            current = lib;
        }
        return lib;
    }

private:
    FT_Library library_ = nullptr;
};

namespace {

// The slant of synthesised italics: a horizontal shear of about 12 degrees.
constexpr double ITALIC_SHEAR = 0.21;

// Sizes become whole 64ths of a pixel, so 12.5 gives 800, and 12.0 and 12.005 both give 768 and
// share glyphs. The floor of 64 keeps zero and negative sizes at one pixel.
int64_t toSize26_6(float size) { return std::max<int64_t>(64, std::llround(static_cast<double>(size) * 64.0)); }

}  // namespace

std::shared_ptr<FontFace> FontFace::load(const std::string& path) {
    auto library = FreeTypeLibrary::shared();
    if (!library->get()) return nullptr;
    // FreeType opens the file itself; where it really is is asked of the file system first, as for
    // every content read, so that a mod's link out of the game's folders is no font.
    const std::optional<std::filesystem::path> real = FileSystem::resolve(path);
    if (!real) return nullptr;
    // Mapped from a descriptor known to be a regular file, as FreeType would map it itself: a named
    // pipe among a mod's fonts would keep FreeType's own open waiting for good.
    const RegularFile file = RegularFile::forReading(*real);
    struct stat info {};
    if (!file || ::fstat(file.fd(), &info) != 0 || info.st_size <= 0) return nullptr;
    if (uint64_t(info.st_size) > FileLimits::of(FileKind::FONT)) {
        trace("FontFace: " + FileLimits::refusal(path, uint64_t(info.st_size), FileKind::FONT));
        return nullptr;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    // The mapping stays valid after the descriptor is closed, so the file need not stay open for
    // the face's life.
    void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd(), 0);
    if (bytes == MAP_FAILED) return nullptr;
    FT_Face face = nullptr;
    // FreeType reads from these bytes without copying them, so they may be unmapped here only
    // because no face was made. Index 0 takes the first face of a collection.
    if (FT_New_Memory_Face(library->get(), static_cast<const FT_Byte*>(bytes), static_cast<FT_Long>(size), 0, &face) !=
            0 ||
        !face) {
        ::munmap(bytes, size);
        return nullptr;
    }
    if (!face->charmap) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // The constructor is private, which rules out make_shared. From here the face owns the mapping
    // and its destructor unmaps it.
    std::shared_ptr<FontFace> loaded(new FontFace(std::move(library), face, path));
    loaded->mapped_ = bytes;
    loaded->mappedSize_ = size;
    return loaded;
}

FontFace::FontFace(std::shared_ptr<FreeTypeLibrary> library, FT_FaceRec_* face, std::string path)
    : library_(std::move(library)), face_(face), path_(std::move(path)) {
    if (face_->family_name) familyName_ = face_->family_name;
    if (face_->style_name) styleName_ = face_->style_name;
}

// The order matters: the FreeType face still refers to the mapped bytes, so it goes first. The
// library share is a member and is dropped after this body, once the face is closed.
FontFace::~FontFace() {
    FT_Done_Face(face_);
    if (mapped_) ::munmap(mapped_, mappedSize_);
}

// Scales font units to pixels: with 1000 units per em, an ascender of 800 and a descender of -200,
// size 20 gives 16 and 4. The descender is negated because fonts store it as negative below the
// baseline.
FontMetrics FontFace::metrics(float size) const {
    FontMetrics m;
    if (FT_IS_SCALABLE(face_) && face_->units_per_EM > 0) {
        const float scale = size / static_cast<float>(face_->units_per_EM);
        m.ascent = static_cast<float>(face_->ascender) * scale;
        m.descent = static_cast<float>(-face_->descender) * scale;
    } else {
        // Bitmap-only fonts carry no outline metrics; use the usual 4:1 split of the em.
        m.ascent = size * 0.8f;
        m.descent = size * 0.2f;
    }
    return m;
}

// Works in unscaled font units, so the result doesn't depend on the size last set on the face. It
// is rounded to whole pixels: -100 units of 1000 at size 24 is -2.4, returned as -2. Pairs with a
// glyph this face lacks get 0, even if a fallback draws it.
float FontFace::kerning(char32_t left, char32_t right, float size) const {
    if (!FT_HAS_KERNING(face_) || face_->units_per_EM == 0) return 0.0f;
    const FT_UInt a = FT_Get_Char_Index(face_, left);
    const FT_UInt b = FT_Get_Char_Index(face_, right);
    if (a == 0 || b == 0) return 0.0f;
    FT_Vector delta{};
    if (FT_Get_Kerning(face_, a, b, FT_KERNING_UNSCALED, &delta) != 0) return 0.0f;
    return std::round(static_cast<float>(delta.x) * size / static_cast<float>(face_->units_per_EM));
}

const Glyph& FontFace::glyph(char32_t codepoint, float size, bool bold, bool italic) {
    const SizeKey key{toSize26_6(size), bold, italic};
    // The remembered pointer survives later insertions, since unordered_map never moves its
    // elements when it rehashes. The same holds for the Glyph references handed out.
    if (!lastMap_ || !(key == lastKey_)) {
        lastMap_ = &glyphs_[key];
        lastKey_ = key;
    }
    auto it = lastMap_->find(codepoint);
    if (it == lastMap_->end())
        it = lastMap_->emplace(codepoint, rasterise(codepoint, key.size26_6, bold, italic)).first;
    return it->second;
}

bool FontFace::hasGlyph(char32_t codepoint) const { return FT_Get_Char_Index(face_, codepoint) != 0; }

Glyph FontFace::rasterise(char32_t codepoint, int64_t size26_6, bool bold, bool italic) {
    // Control characters below 0x20 are not looked for in fallbacks. The fallback's rasterise is
    // called rather than its glyph, so the result is stored once, in the asking face's cache.
    if (codepoint >= 0x20 && !hasGlyph(codepoint)) {
        for (const auto& fallback : fallbacks_)
            if (fallback && fallback.get() != this && fallback->hasGlyph(codepoint))
                return fallback->rasterise(codepoint, size26_6, bold, italic);
    }
    Glyph g;
    // Each face remembers the size it was last set to, so a run of glyphs of one size sets it
    // once. At 72 dpi a point equals a pixel. Bitmap-only fonts take their first strike whatever
    // size was asked.
    if (size26_6 != currentSize26_6_) {
        if (FT_IS_SCALABLE(face_)) FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(size26_6), 72, 72);
        else if (face_->num_fixed_sizes > 0) FT_Select_Size(face_, 0);
        currentSize26_6_ = size26_6;
    }

    // The matrix is in 16.16 fixed point, where 0x10000 is 1.0. The xy term moves a point right by
    // 0.21 of its height, so one 10 pixels above the baseline shifts by 2.1.
    FT_Matrix shear{0x10000, 0, 0, 0x10000};
    if (italic) shear.xy = static_cast<FT_Fixed>(ITALIC_SHEAR * 0x10000);
    FT_Set_Transform(face_, italic ? &shear : nullptr, nullptr);

    const FT_UInt index = FT_Get_Char_Index(face_, codepoint);
    FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;
    // Glyph 0 is the font's missing-glyph shape. If that fails too, the empty glyph with no
    // advance is returned, and glyph() caches it like any other.
    if (FT_Load_Glyph(face_, index, flags) != 0 && FT_Load_Glyph(face_, 0, flags) != 0) {
        FT_Set_Transform(face_, nullptr, nullptr);
        return g;
    }
    FT_GlyphSlot slot = face_->glyph;
    // Emboldening comes before the advance is read because it can widen the advance as well as the
    // outline.
    if (bold) FT_GlyphSlot_Embolden(slot);
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    // A glyph that fails to render keeps its advance and an empty bitmap, so the pen still moves.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bm = slot->bitmap;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
        for (int y = 0; y < g.height; ++y) {
            // Rows are stepped by pitch, which may exceed the width through padding, while
            // coverage is packed tightly.
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            uint8_t* out = g.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(g.width);
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                std::memcpy(out, row, static_cast<size_t>(g.width));
            } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                // One bit per pixel, highest bit first: x = 10 tests mask 0x20 in byte 1. Other
                // pixel modes leave the zeros that resize put there.
                for (int x = 0; x < g.width; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            }
        }
    }
    FT_Set_Transform(face_, nullptr, nullptr);
    return g;
}
