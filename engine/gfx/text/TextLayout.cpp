/*
 * Turns UTF-8 text into positioned glyphs grouped in lines, along with the box and image sizes
 * needed to draw them. A layout settles the style, face and line metrics first, then runs four
 * passes that communicate through member vectors. Decoding yields code points with byte offsets,
 * line breaking places glyphs at natural pen positions, measuring derives the box from the line
 * widths, and alignment shifts the glyphs inside that box. The passes depend on this order, since
 * each reads what the earlier ones left behind.
 */
#include "gfx/text/TextLayout.h"

#include "gfx/text/FontRegistry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int TAB_STOP_SPACES = 4;

bool isSpace(char32_t c) { return c == U' ' || c == U'\t'; }

bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// Needed before clamping, because std::clamp returns NaN unchanged. Infinity also takes the
// fallback rather than the nearest bound, so an infinite font size becomes 8, not MAX_FONT_SIZE.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

TextStyle TextLayout::sanitized(const TextStyle& style) {
    TextStyle s = style;
    s.size = std::clamp(finiteOr(s.size, 8.0f), 1.0f, MAX_FONT_SIZE);
    s.borderSize = std::clamp(finiteOr(s.borderSize, 0.0f), 0.0f, MAX_BORDER_SIZE);
    s.borderQuality = std::clamp(finiteOr(s.borderQuality, 1.0f), 0.0f, 1.0f);
    s.fieldWidth = std::min(finiteOr(s.fieldWidth, 0.0f), static_cast<float>(MAX_IMAGE_SIDE));
    // The size must already be clamped here, as its negative is the lower bound for both leading
    // and letter spacing.
    s.leading = std::clamp(finiteOr(s.leading, 0.0f), -s.size, MAX_FONT_SIZE);
    s.letterSpacing = std::clamp(finiteOr(s.letterSpacing, 0.0f), -s.size, MAX_FONT_SIZE);
    return s;
}

void TextLayout::layout(std::string_view utf8, const TextStyle& style) {
    style_ = sanitized(style);
    face_ = FontRegistry::instance().resolve(style_.font);
    glyphs_.clear();
    lines_.clear();

    if (face_) {
        const FontMetrics m = face_->metrics(style_.size);
        ascent_ = m.ascent;
        lineHeight_ = m.ascent + m.descent + style_.leading;
    } else {
        // Without a face the metrics are estimated from the size and every advance is zero, so
        // lines still get a height.
        ascent_ = style_.size * 0.8f;
        lineHeight_ = style_.size + style_.leading;
    }

    decode(utf8);
    breakLines();
    measure();
    align();
}

// UTF-8 to code points, with every kind of line end turned into '\n'. Malformed bytes become
// U+FFFD one by one, so broken content still shows where it is broken.
void TextLayout::decode(std::string_view utf8) {
    chars_.clear();
    offsets_.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
        } else {
            // A stray continuation byte, or a lead byte of 0xF8 and above, cannot start a
            // sequence; zero length makes the check below reject it.
            len = 0;
        }
        // The length test comes first so that the loop never reads past the end when a sequence is
        // cut short. For E2 82 AC, cp goes 0x2, 0x82, 0x20AC.
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (ok && len > 1) {
            // Smallest code point allowed for each sequence length. C0 80 decodes to 0, below
            // 0x80, so it is refused and its two bytes become two U+FFFD.
            static constexpr char32_t MIN_FOR_LENGTH[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < MIN_FOR_LENGTH[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
        }
        if (!ok) {
            cp = 0xFFFD;
            len = 1;
        }
        // Stored before i moves on, so a CR LF pair counts as one character at the CR's offset:
        // "a\r\nb" gives offsets 0, 1 and 3.
        offsets_.push_back(static_cast<uint32_t>(i));
        i += len;
        if (cp == U'\r') {
            if (i < n && p[i] == '\n') ++i;
            cp = U'\n';
        }
        chars_.push_back(cp);
    }
}

float TextLayout::advanceOf(char32_t cp) {
    if (!face_) return 0.0f;
    return face_->glyph(cp, style_.size, style_.bold, style_.italic).advance;
}

// Greedy line breaking: a word that would cross the wrap width starts a new line, and a word
// wider than the whole field is broken between characters. Blanks before a break stay at the
// end of the line they follow and do not count towards its width.
void TextLayout::breakLines() {
    const bool wrapping = style_.wordWrap && !style_.autoWidth();
    const float wrapWidth = style_.fieldWidth - 2.0f * GUTTER;
    const float spacing = style_.letterSpacing;

    float x = 0.0f;
    float inkEnd = 0.0f;
    char32_t prev = 0;
    // Breaks are allowed only once a line holds a visible glyph. Otherwise a character wider than
    // the field would leave an empty line before it.
    bool lineHasInk = false;

    auto startLine = [&] {
        TextLine line;
        line.firstGlyph = glyphs_.size();
        lines_.push_back(line);
        x = 0.0f;
        inkEnd = 0.0f;
        prev = 0;
        lineHasInk = false;
    };
    auto finishLine = [&](bool paragraphEnd) {
        TextLine& line = lines_.back();
        line.glyphCount = glyphs_.size() - line.firstGlyph;
        line.width = inkEnd;
        line.endsParagraph = paragraphEnd;
    };
    auto kern = [&](char32_t a, char32_t b) { return (a != 0 && face_) ? face_->kerning(a, b, style_.size) : 0.0f; };
    auto place = [&](size_t index, float advance) {
        const char32_t c = chars_[index];
        LaidGlyph g;
        g.codepoint = c;
        g.byteOffset = offsets_[index];
        g.x = x;
        g.line = static_cast<int>(lines_.size()) - 1;
        glyphs_.push_back(g);
        x += advance;
        prev = c;
    };

    // There is at least one line even for empty text, which therefore measures one line high. A
    // trailing newline likewise adds an empty last line.
    startLine();
    const size_t n = chars_.size();
    size_t i = 0;
    while (i < n) {
        const char32_t c = chars_[i];
        if (c == U'\n') {
            finishLine(true);
            startLine();
            ++i;
            continue;
        }
        // Newline and tab must be handled before the control test below, since both codes are
        // under 0x20 and would be dropped.
        if (isSpace(c)) {
            float advance;
            if (c == U'\t') {
                float stop = TAB_STOP_SPACES * advanceOf(U' ');
                if (stop <= 0.0f) stop = style_.size * 2.0f;
                // Moves to the next stop strictly after x: with stops every 20, x = 13 advances by
                // 7 and x = 20 by a full 20. The fallback above keeps the divisor positive when a
                // space has no width.
                advance = (std::floor(x / stop) + 1.0f) * stop - x;
            } else {
                advance = advanceOf(U' ') + spacing;
            }
            place(i, advance);
            ++i;
            continue;
        }
        if (isControl(c)) {
            ++i;
            continue;
        }

        size_t end = i;
        while (end < n && !isSpace(chars_[end]) && chars_[end] != U'\n') ++end;

        if (wrapping && lineHasInk) {
            float w = 0.0f;
            char32_t p = prev;
            for (size_t k = i; k < end; ++k) {
                if (isControl(chars_[k])) continue;
                w += kern(p, chars_[k]) + advanceOf(chars_[k]) + spacing;
                p = chars_[k];
            }
            // The spacing after the word's last character does not count. With a wrap width of
            // 100, x = 60, w = 41 and spacing 2 end at 99, so the word stays.
            if (x + w - spacing > wrapWidth) {
                finishLine(false);
                startLine();
            }
        }
        for (size_t k = i; k < end; ++k) {
            const char32_t ch = chars_[k];
            if (isControl(ch)) continue;
            float k0 = kern(prev, ch);
            const float advance = advanceOf(ch);
            if (wrapping && lineHasInk && x + k0 + advance > wrapWidth) {
                finishLine(false);
                startLine();
                // The pair is now split across two lines, so its kerning no longer applies;
                // startLine has already reset x and prev.
                k0 = 0.0f;
            }
            x += k0;
            place(k, advance + spacing);
            inkEnd = x - spacing;
            lineHasInk = true;
        }
        i = end;
    }
    finishLine(true);
}

void TextLayout::measure() {
    textWidth_ = 0.0f;
    for (size_t i = 0; i < lines_.size(); ++i) {
        TextLine& line = lines_[i];
        line.top = static_cast<float>(i) * lineHeight_;
        line.baseline = line.top + ascent_;
        textWidth_ = std::max(textWidth_, line.width);
    }
    // Leading lies between lines, not below the last: three lines of 10 with leading 2 give 3 * 12
    // - 2 = 34.
    textHeight_ = std::max(0.0f, static_cast<float>(lines_.size()) * lineHeight_ - style_.leading);

    boxWidth_ = style_.autoWidth() ? textWidth_ + 2.0f * GUTTER : style_.fieldWidth;
    boxHeight_ = textHeight_ + 2.0f * GUTTER;

    const int border = static_cast<int>(std::ceil(style_.borderSize));
    padLeft_ = padTop_ = padRight_ = padBottom_ = 0;
    switch (style_.borderStyle) {
        case FlxTextBorderStyle::OUTLINE:
        case FlxTextBorderStyle::OUTLINE_FAST:
            padLeft_ = padTop_ = padRight_ = padBottom_ = border;
            break;
        case FlxTextBorderStyle::SHADOW:
            padRight_ = padBottom_ = border;
            break;
        case FlxTextBorderStyle::NONE:
            break;
    }
    auto side = [](float box, int pads) {
        // Computed and clamped as double, so a huge box is limited before the conversion to int,
        // and a negative one still gives a side of 1.
        const double v = std::ceil(static_cast<double>(box)) + pads;
        return static_cast<int>(std::clamp(v, 1.0, static_cast<double>(MAX_IMAGE_SIDE)));
    };
    imageWidth_ = side(boxWidth_, padLeft_ + padRight_);
    imageHeight_ = side(boxHeight_, padTop_ + padBottom_);
}

void TextLayout::align() {
    const float available = boxWidth_ - 2.0f * GUTTER;
    for (size_t li = 0; li < lines_.size(); ++li) {
        const TextLine& line = lines_[li];
        float offset = 0.0f;
        switch (style_.align) {
            case FlxTextAlign::CENTER:
                // A line wider than the available space gets a negative offset and sticks out on
                // both sides.
                offset = std::round((available - line.width) * 0.5f);
                break;
            case FlxTextAlign::RIGHT:
                offset = std::round(available - line.width);
                break;
            case FlxTextAlign::LEFT:
            case FlxTextAlign::JUSTIFY:
                break;
        }
        auto* g = glyphs_.data() + line.firstGlyph;
        const size_t count = line.glyphCount;

        float gap = 0.0f;
        // These starting values leave the loops over the inked range empty when a line has only
        // blanks.
        size_t firstInk = count, lastInk = 0;
        if (style_.align == FlxTextAlign::JUSTIFY && !line.endsParagraph) {
            for (size_t k = 0; k < count; ++k) {
                if (!isSpace(g[k].codepoint)) {
                    firstInk = std::min(firstInk, k);
                    lastInk = k;
                }
            }
            size_t gaps = 0;
            // Only blanks between the first and last visible glyph stretch, so indents and
            // trailing blanks keep their width. With 12 pixels spare and 3 blanks, each grows by
            // 4.
            for (size_t k = firstInk; k < lastInk; ++k) gaps += isSpace(g[k].codepoint) ? 1 : 0;
            if (gaps > 0 && available > line.width) gap = (available - line.width) / static_cast<float>(gaps);
        }

        float extra = offset;
        for (size_t k = 0; k < count; ++k) {
            // The running sum stays unrounded and only each shift is rounded, so errors do not
            // pile up: a gap of 2.5 gives shifts of 3, 5 and 8. A blank moves before its own gap
            // is added, which widens the space after it.
            g[k].x += std::round(extra);
            if (gap > 0.0f && k >= firstInk && k < lastInk && isSpace(g[k].codepoint)) extra += gap;
        }
    }
}
