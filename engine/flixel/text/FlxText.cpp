#include "flixel/text/FlxText.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/EnumInfo.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxGraphic.h"
#include "gfx/text/FontRegistry.h"

#include <cmath>

FlxText::FlxText(double x, double y, double fieldWidth, const std::string& text, int size, bool embeddedFont)
    : FlxSprite(x, y) {
    (void)embeddedFont;  // every font is a file here; there is no separate system-font path
    text_ = text;
    style_.size = static_cast<float>(size);
    style_.color = FlxColor::WHITE;
    color = FlxColor::WHITE;
    setFieldWidth(fieldWidth);
}

FlxText::~FlxText() = default;

void FlxText::setText(const std::string& value) {
    if (value == text_) return;
    text_ = value;
    relayout();
}

void FlxText::setSize(int value) {
    style_.size = static_cast<float>(value);
    relayout();
}

std::string FlxText::font() const {
    if (!style_.font.empty()) return style_.font;
    auto face = FontRegistry::instance().defaultFace();
    return face ? face->familyName() : std::string();
}

void FlxText::setFont(const std::string& nameOrPath) {
    style_.font = nameOrPath;
    relayout();
}

void FlxText::setAlignment(FlxTextAlign value) {
    style_.align = value;
    relayout();
}

void FlxText::setBorderColor(FlxColor value) {
    style_.borderColor = value;
    pixelsDirty_ = true;
}

void FlxText::setBorderSize(double value) {
    style_.borderSize = static_cast<float>(value);
    relayout();
}

void FlxText::setBorderQuality(double value) {
    style_.borderQuality = static_cast<float>(value);
    pixelsDirty_ = true;
}

FlxText& FlxText::setBorderStyle(FlxTextBorderStyle style, FlxColor color, double size, double quality) {
    style_.borderStyle = style;
    style_.borderColor = color;
    style_.borderSize = static_cast<float>(size);
    style_.borderQuality = static_cast<float>(quality);
    relayout();
    return *this;
}

void FlxText::setItalic(bool value) {
    style_.italic = value;
    relayout();
}

void FlxText::setBold(bool value) {
    style_.bold = value;
    relayout();
}

void FlxText::setWordWrap(bool value) {
    style_.wordWrap = value;
    relayout();
}

void FlxText::setAutoSize(bool value) {
    if (value == autoSize_) return;
    // Leaving automatic width keeps the width the text had, as a fixed field.
    if (!value) fieldWidth_ = layout_.boxWidth();
    autoSize_ = value;
    relayout();
}

double FlxText::fieldWidth() const { return autoSize_ ? layout_.boxWidth() : fieldWidth_; }

void FlxText::setFieldWidth(double value) {
    if (!std::isfinite(value) || value <= 0) {
        autoSize_ = true;
        style_.wordWrap = false;
        fieldWidth_ = 0;
    } else {
        autoSize_ = false;
        style_.wordWrap = true;
        fieldWidth_ = value;
    }
    relayout();
}

FlxText& FlxText::setFormat(const std::string& font, int size, FlxColor color, FlxTextAlign alignment,
                            FlxTextBorderStyle borderStyle, FlxColor borderColor, bool embeddedFont) {
    (void)embeddedFont;
    holdLayout_ = true;
    setFont(font);
    setSize(size);
    setColor(color);
    setAlignment(alignment);
    setBorderStyle(borderStyle, borderColor, style_.borderSize, style_.borderQuality);
    holdLayout_ = false;
    relayout();
    return *this;
}

FlxText& FlxText::setFormat(const std::string& font, int size, FlxColor color, const std::string& alignment,
                            FlxTextBorderStyle borderStyle, FlxColor borderColor, bool embeddedFont) {
    return setFormat(font, size, color, flxTextAlignFromString(alignment), borderStyle, borderColor, embeddedFont);
}

void FlxText::relayout() {
    if (holdLayout_ || destroyed()) return;
    style_.fieldWidth = autoSize_ ? 0.0f : static_cast<float>(fieldWidth_);
    layout_.layout(text_, style_);
    pixelsDirty_ = true;

    const int w = layout_.imageWidth();
    const int h = layout_.imageHeight();
    if (!graphic || !graphic->bitmap() || graphic->width() != w || graphic->height() != h) {
        // A new size needs a new image; the frame, frame size and hit box follow it at once so
        // that the text can be measured and placed before it is ever drawn.
        auto bitmap = std::make_shared<BitmapData>(w, h, true, FlxColor::TRANSPARENT);
        loadGraphic(FlxGraphic::fromBitmapData(bitmap, true, "", false));
    }
}

void FlxText::regenGraphic() {
    if (destroyed() || !graphic || !graphic->bitmap()) return;
    if (!pixelsDirty_ && drawnColor_ == color.value) return;
    BitmapData& bitmap = *graphic->bitmap();
    if (bitmap.width() != layout_.imageWidth() || bitmap.height() != layout_.imageHeight()) return;
    layout_.setColors(color.value, style_.borderColor);
    rasterizer_.rasterize(layout_, bitmap.data());
    bitmap.markDirty();
    pixelsDirty_ = false;
    drawnColor_ = color.value;
}

void FlxText::drawFrame(bool force) {
    if (force) pixelsDirty_ = true;
    regenGraphic();
}

void FlxText::draw() {
    regenGraphic();
    FlxSprite::draw();
}

void FlxText::drawOn(FlxCamera& camera) {
    // The colour is already in the pixels; drawing must not tint them a second time.
    const FlxColor textColor = color;
    color = FlxColor::WHITE;
    FlxSprite::drawOn(camera);
    color = textColor;
}

REFLECT_ENUM(FlxTextBorderStyle, "flixel.text.FlxTextBorderStyle")
    .value("NONE", FlxTextBorderStyle::NONE)
    .value("SHADOW", FlxTextBorderStyle::SHADOW)
    .value("OUTLINE", FlxTextBorderStyle::OUTLINE)
    .value("OUTLINE_FAST", FlxTextBorderStyle::OUTLINE_FAST);

namespace {

// Alignment travels as its word ("left", "center", ...), as content writes it.
FlxTextAlign alignFromDynamic(const Dynamic& v) {
    if (v.isString()) return flxTextAlignFromString(v.toString());
    return DynamicConvert<FlxTextAlign>::fromDynamic(v);
}

}  // namespace

REFLECT_ENUM(FlxTextAlign, "flixel.text.FlxTextAlign")
    .value("LEFT", FlxTextAlign::LEFT)
    .value("CENTER", FlxTextAlign::CENTER)
    .value("RIGHT", FlxTextAlign::RIGHT)
    .value("JUSTIFY", FlxTextAlign::JUSTIFY);

REFLECT_CLASS(FlxText, "flixel.text.FlxText", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<FlxText>(numberOr(a, 0, 0), numberOr(a, 1, 0), numberOr(a, 2, 0), textOr(a, 3),
                                         static_cast<int>(numberOr(a, 4, 8)), boolOr(a, 5, true));
    })
    .propertyFn(
        "text", [](FlxText& t) { return Dynamic(t.text()); },
        [](FlxText& t, const Dynamic& v) { t.setText(v.isNull() ? std::string() : v.toString()); })
    .property(REFLECTED(FlxText::size), &FlxText::setSize)
    .propertyFn(
        "font", [](FlxText& t) { return Dynamic(t.font()); },
        [](FlxText& t, const Dynamic& v) { t.setFont(v.isNull() ? std::string() : v.toString()); })
    .propertyFn(
        "alignment", [](FlxText& t) { return Dynamic(std::string(flxTextAlignToString(t.alignment()))); },
        [](FlxText& t, const Dynamic& v) { t.setAlignment(alignFromDynamic(v)); })
    .propertyFn(
        "borderStyle", [](FlxText& t) { return DynamicConvert<FlxTextBorderStyle>::toDynamic(t.borderStyle()); },
        [](FlxText& t, const Dynamic& v) {
            t.setBorderStyle(DynamicConvert<FlxTextBorderStyle>::fromDynamic(v), t.borderColor(), t.borderSize(),
                             t.borderQuality());
        })
    .propertyFn(
        "borderColor", [](FlxText& t) { return Dynamic(static_cast<int32_t>(t.borderColor().value)); },
        [](FlxText& t, const Dynamic& v) { t.setBorderColor(DynamicConvert<FlxColor>::fromDynamic(v)); })
    .property(REFLECTED(FlxText::borderSize), &FlxText::setBorderSize)
    .property(REFLECTED(FlxText::borderQuality), &FlxText::setBorderQuality)
    .property(REFLECTED(FlxText::italic), &FlxText::setItalic)
    .property(REFLECTED(FlxText::bold), &FlxText::setBold)
    .property(REFLECTED(FlxText::wordWrap), &FlxText::setWordWrap)
    .property(REFLECTED(FlxText::autoSize), &FlxText::setAutoSize)
    .property(REFLECTED(FlxText::fieldWidth), &FlxText::setFieldWidth)
    .property(REFLECTED(FlxText::textWidth), nullptr)
    .property(REFLECTED(FlxText::textHeight), nullptr)
    .methodFn("setFormat", -1,
              [](FlxText& t, std::vector<Dynamic>& a) {
                  t.setFormat(textOr(a, 0), intOr(a, 1, 8), colorOr(a, 2, FlxColor::WHITE),
                              argAt(a, 3).isNull() ? FlxTextAlign::LEFT : alignFromDynamic(argAt(a, 3)),
                              valueOr(a, 4, FlxTextBorderStyle::NONE), colorOr(a, 5, FlxColor::TRANSPARENT),
                              boolOr(a, 6, true));
                  return Dynamic();
              })
    .methodFn("setBorderStyle", -1,
              [](FlxText& t, std::vector<Dynamic>& a) {
                  t.setBorderStyle(DynamicConvert<FlxTextBorderStyle>::fromDynamic(argAt(a, 0)),
                                   colorOr(a, 1, FlxColor::TRANSPARENT), numberOr(a, 2, 1.0), numberOr(a, 3, 1.0));
                  return Dynamic();
              })
    .methodFn("drawFrame", -1, [](FlxText& t, std::vector<Dynamic>& a) {
        t.drawFrame(boolOr(a, 0, false));
        return Dynamic();
    });
