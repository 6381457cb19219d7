#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How a text's border is drawn. SHADOW smears copies of the text down and to the right;
// OUTLINE stamps eight copies around it per pass; OUTLINE_FAST only the four diagonals.
enum class FlxTextBorderStyle { NONE, SHADOW, OUTLINE, OUTLINE_FAST };

enum class FlxTextAlign { LEFT, CENTER, RIGHT, JUSTIFY };

// Reads an alignment word the way content writes it ("left", "center", "right", "justify",
// any case, surrounding blanks ignored); anything else is LEFT.
FlxTextAlign flxTextAlignFromString(std::string_view word);
std::string_view flxTextAlignToString(FlxTextAlign align);

// Everything that decides how a block of text looks, apart from the characters themselves.
struct TextStyle {
    std::string font;             // family name or file path; empty means the default font
    float size = 8.0f;            // em size in pixels
    uint32_t color = 0xFFFFFFFF;  // ARGB; only the RGB part is used, as text is always opaque
    FlxTextAlign align = FlxTextAlign::LEFT;
    bool bold = false;
    bool italic = false;
    FlxTextBorderStyle borderStyle = FlxTextBorderStyle::NONE;
    uint32_t borderColor = 0x00000000;  // ARGB; its alpha applies to the border as a whole
    float borderSize = 1.0f;
    float borderQuality = 1.0f;  // passes per pixel of border size
    float fieldWidth = 0.0f;     // 0 or less: the block is as wide as its longest line
    bool wordWrap = true;        // only when fieldWidth > 0
    float leading = 0.0f;        // extra pixels between lines
    float letterSpacing = 0.0f;

    bool autoWidth() const { return fieldWidth <= 0.0f; }
};
