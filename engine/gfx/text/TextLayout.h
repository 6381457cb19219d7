#pragma once

#include "gfx/text/FontFace.h"
#include "gfx/text/TextStyle.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

struct LaidGlyph {
    char32_t codepoint = 0;
    float x = 0.0f;  // pen position within the text area (inside the gutter)
    int line = 0;
    uint32_t byteOffset = 0;  // where the character starts in the laid-out UTF-8 text
};

struct TextLine {
    float width = 0.0f;     // from the line's start to the end of its last visible glyph
    float top = 0.0f;       // within the text area
    float baseline = 0.0f;  // within the text area
    size_t firstGlyph = 0;
    size_t glyphCount = 0;
    bool endsParagraph = true;  // false when the line ends because the next word did not fit
};

// Lays a text out in lines: line breaks, tabs, word wrapping at the field width and alignment.
// The text area sits inside a gutter of GUTTER pixels on every side, and the border (outline or
// shadow) adds its own padding around that, so the image is
//   (ceil(boxWidth) + padLeft + padRight) x (ceil(boxHeight) + padTop + padBottom).
// Storage is kept between calls, so laying out the same text again allocates nothing.
class TextLayout {
public:
    static constexpr float GUTTER = 2.0f;
    // Largest image side produced; longer texts are clipped rather than making a huge texture.
    static constexpr int MAX_IMAGE_SIDE = 8192;
    // Bounds on what content may ask for.
    static constexpr float MAX_FONT_SIZE = 1024.0f;
    static constexpr float MAX_BORDER_SIZE = 256.0f;
    static constexpr int MAX_BORDER_PASSES = 64;

    // Clamps out-of-range or non-finite numbers of a style to sound values.
    static TextStyle sanitized(const TextStyle& style);

    void layout(std::string_view utf8, const TextStyle& style);

    // Colours do not move anything: they can change without laying the text out again.
    void setColors(uint32_t text, uint32_t border) {
        style_.color = text;
        style_.borderColor = border;
    }

    const std::shared_ptr<FontFace>& face() const { return face_; }
    const TextStyle& style() const { return style_; }
    std::span<const LaidGlyph> glyphs() const { return glyphs_; }
    std::span<const TextLine> lines() const { return lines_; }

    float textWidth() const { return textWidth_; }    // widest line
    float textHeight() const { return textHeight_; }  // all lines
    float lineHeight() const { return lineHeight_; }
    float ascent() const { return ascent_; }
    float boxWidth() const { return boxWidth_; }  // text area plus gutters
    float boxHeight() const { return boxHeight_; }
    int padLeft() const { return padLeft_; }
    int padTop() const { return padTop_; }
    int padRight() const { return padRight_; }
    int padBottom() const { return padBottom_; }
    int imageWidth() const { return imageWidth_; }
    int imageHeight() const { return imageHeight_; }

private:
    void decode(std::string_view utf8);
    void breakLines();
    void align();
    void measure();
    float advanceOf(char32_t cp);

    std::shared_ptr<FontFace> face_;
    TextStyle style_;
    std::vector<char32_t> chars_;
    std::vector<uint32_t> offsets_;  // byte offset of each of chars_
    std::vector<LaidGlyph> glyphs_;
    std::vector<TextLine> lines_;
    float textWidth_ = 0.0f;
    float textHeight_ = 0.0f;
    float lineHeight_ = 0.0f;
    float ascent_ = 0.0f;
    float boxWidth_ = 0.0f;
    float boxHeight_ = 0.0f;
    int padLeft_ = 0, padTop_ = 0, padRight_ = 0, padBottom_ = 0;
    int imageWidth_ = 0, imageHeight_ = 0;
};
