#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;
class FreeTypeLibrary;

// One rasterised glyph: an 8-bit coverage bitmap placed relative to the pen on the baseline.
struct Glyph {
    int width = 0;
    int height = 0;
    int left = 0;                   // bitmap's left edge, right of the pen
    int top = 0;                    // bitmap's top edge, above the baseline
    float advance = 0.0f;           // pen movement in pixels
    std::vector<uint8_t> coverage;  // width * height, row-major, top row first
};

struct FontMetrics {
    float ascent = 0.0f;   // above the baseline, positive
    float descent = 0.0f;  // below the baseline, positive
};

// A font file opened with FreeType. Glyphs are rasterised once per (size, bold, italic) and
// kept for the life of the face, so re-laying out a text costs map look-ups only.
class FontFace {
public:
    // Null when the file is missing or not a font FreeType understands.
    static std::shared_ptr<FontFace> load(const std::string& path);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const { return path_; }
    const std::string& familyName() const { return familyName_; }
    const std::string& styleName() const { return styleName_; }

    FontMetrics metrics(float size) const;
    // A code point the face lacks is drawn from the first fallback face that has it (else as the
    // face's own missing-glyph shape); the glyph is kept with this face's glyphs.
    const Glyph& glyph(char32_t codepoint, float size, bool bold, bool italic);
    bool hasGlyph(char32_t codepoint) const;
    // Fallback faces should have none of their own, so that no chain loops back.
    void setFallbacks(std::vector<std::shared_ptr<FontFace>> fallbacks) { fallbacks_ = std::move(fallbacks); }
    const std::vector<std::shared_ptr<FontFace>>& fallbacks() const { return fallbacks_; }
    float kerning(char32_t left, char32_t right, float size) const;

private:
    FontFace(std::shared_ptr<FreeTypeLibrary> library, FT_FaceRec_* face, std::string path);

    struct SizeKey {
        int64_t size26_6;
        bool bold;
        bool italic;
        bool operator==(const SizeKey&) const = default;
    };
    struct SizeKeyHash {
        size_t operator()(const SizeKey& k) const {
            return std::hash<int64_t>()(k.size26_6 * 4 + (k.bold ? 2 : 0) + (k.italic ? 1 : 0));
        }
    };
    using GlyphMap = std::unordered_map<char32_t, Glyph>;

    Glyph rasterise(char32_t codepoint, int64_t size26_6, bool bold, bool italic);

    std::shared_ptr<FreeTypeLibrary> library_;
    FT_FaceRec_* face_;
    // The file's bytes, mapped for the face's life.
    void* mapped_ = nullptr;
    size_t mappedSize_ = 0;
    std::string path_;
    std::string familyName_;
    std::string styleName_;
    int64_t currentSize26_6_ = -1;
    std::unordered_map<SizeKey, GlyphMap, SizeKeyHash> glyphs_;
    // The last map used: a text asks for many glyphs of one size in a row.
    SizeKey lastKey_{-1, false, false};
    GlyphMap* lastMap_ = nullptr;
    std::vector<std::shared_ptr<FontFace>> fallbacks_;
};
