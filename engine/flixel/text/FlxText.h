#pragma once

#include <string>

#include "core/FlxColor.h"
#include "flixel/FlxSprite.h"
#include "gfx/text/TextLayout.h"
#include "gfx/text/TextRasterizer.h"
#include "gfx/text/TextStyle.h"

// A sprite showing a block of text. Every change lays the text out again at once, so width,
// height, frameWidth and frameHeight always describe the current text. A text is drawn as quads
// of glyphs kept per font and size (GlyphAtlas), batched with the sprites around it, so a
// changing text costs no rasterising and no upload. Only what quads cannot draw as one picture
// would (a shader, a blend mode, a clip, flips, colour offsets, a faded border) draws the text's
// own picture, which is rasterised lazily, just before it is drawn or its pixels are read, and
// only when something changed. The image is reused while its size stays the same.
//
// The inherited `color` is the text colour, as the framework's text treats it: it is not a
// tint on top of the drawn text. Its alpha is ignored; use `alpha` to fade a text.
class FlxText : public FlxSprite {
public:
    FlxText(double x = 0, double y = 0, double fieldWidth = 0, const std::string& text = "", int size = 8,
            bool embeddedFont = true);
    ~FlxText() override;

    // A text longer than this is cut to it, with a line in the log: far more than a screen shows,
    // and a script's text of megabytes would otherwise be laid out glyph by glyph.
    static constexpr size_t TEXT_LIMIT = size_t(1) << 16;

    const std::string& text() const { return text_; }
    void setText(const std::string& value);

    int size() const { return static_cast<int>(style_.size); }
    void setSize(int value);

    // The font as it was given (family name or file path); the default font's family name when
    // none was given.
    std::string font() const;
    void setFont(const std::string& nameOrPath);

    void setColor(FlxColor value) { color = value; }

    FlxTextAlign alignment() const { return style_.align; }
    void setAlignment(FlxTextAlign value);
    void setAlignment(const std::string& value) { setAlignment(flxTextAlignFromString(value)); }

    FlxTextBorderStyle borderStyle() const { return style_.borderStyle; }
    FlxColor borderColor() const { return style_.borderColor; }
    double borderSize() const { return style_.borderSize; }
    double borderQuality() const { return style_.borderQuality; }
    void setBorderColor(FlxColor value);
    void setBorderSize(double value);
    void setBorderQuality(double value);
    // Style, colour, size and quality in one go.
    FlxText& setBorderStyle(FlxTextBorderStyle style, FlxColor color = FlxColor::TRANSPARENT, double size = 1,
                            double quality = 1);

    bool italic() const { return style_.italic; }
    void setItalic(bool value);
    bool bold() const { return style_.bold; }
    void setBold(bool value);
    bool wordWrap() const { return style_.wordWrap; }
    void setWordWrap(bool value);
    // When on, the field is as wide as the longest line and nothing wraps.
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool value);
    // The field's width; 0 or less switches to automatic width. While the width is automatic
    // this reads the width the text needs.
    double fieldWidth() const;
    void setFieldWidth(double value);

    FlxText& setFormat(const std::string& font = "", int size = 8, FlxColor color = FlxColor::WHITE,
                       FlxTextAlign alignment = FlxTextAlign::LEFT,
                       FlxTextBorderStyle borderStyle = FlxTextBorderStyle::NONE,
                       FlxColor borderColor = FlxColor::TRANSPARENT, bool embeddedFont = true);
    FlxText& setFormat(const std::string& font, int size, FlxColor color, const std::string& alignment,
                       FlxTextBorderStyle borderStyle = FlxTextBorderStyle::NONE,
                       FlxColor borderColor = FlxColor::TRANSPARENT, bool embeddedFont = true);

    // Width and height of the text itself, without the gutter and the border.
    double textWidth() const { return layout_.textWidth(); }
    double textHeight() const { return layout_.textHeight(); }
    const TextLayout& layout() const { return layout_; }

    // Brings the pixels up to date now (drawing does this by itself); force redraws them even
    // when nothing changed.
    void drawFrame(bool force = false);

    // Makes the glyphs this text draws with and, with a window, uploads them and the text's own
    // picture: a screen calls it while it loads for a text that first shows later (faded in,
    // shown on a cue), so that first frame does no rasterising or uploading.
    void prepareGlyphs();

    void draw() override;
    std::shared_ptr<BitmapData> pixels() const override;

protected:
    void drawOn(FlxCamera& camera) override;
    // Called after every change that can move or resize the text.
    void relayout();

    TextStyle style_;

private:
    static std::string bounded(const std::string& text);
    void regenGraphic();
    // Draws the text as glyph quads; false when it has to be drawn as its picture.
    bool drawGlyphs(FlxCamera& camera);

    std::string text_;
    bool autoSize_ = true;
    double fieldWidth_ = 0;
    TextLayout layout_;
    TextRasterizer rasterizer_;
    bool pixelsDirty_ = true;
    // The text colour the pixels were last drawn with.
    uint32_t drawnColor_ = 0;
    // setFormat changes many things at once and lays out once.
    bool holdLayout_ = false;
};
