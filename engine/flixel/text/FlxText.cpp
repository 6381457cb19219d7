/*
 * Lays out a text, keeps a picture of it and draws it as a sprite. Setters store into text_ or
 * style_, and relayout() measures at once and sizes the picture, while regenGraphic() fills its
 * pixels only when they are needed. Drawing enters at drawOn(), which first tries drawGlyphs(),
 * one quad per glyph from an atlas, and falls back to the picture for what quads cannot reproduce.
 * The text colour needs no layout, so a change of it is found by comparing it with the colour last
 * rasterized.
 */
#include "flixel/text/FlxText.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/EnumInfo.h"
#include "core/Log.h"
#include "core/ScriptCalling.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxCamera.h"
#include "gfx/BitmapData.h"
#include "gfx/DrawList.h"
#include "gfx/FlxGraphic.h"
#include "gfx/Texture.h"
#include "gfx/text/FontRegistry.h"
#include "gfx/text/GlyphAtlas.h"
#include "sys/Window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

FlxText::FlxText(double x, double y, double fieldWidth, const std::string& text, int size, bool embeddedFont)
    : FlxSprite(x, y) {
    (void)embeddedFont;  // every font is a file here; there is no separate system-font path
    // The fields are written directly, without the setters, so that setFieldWidth() at the end
    // does the only layout.
    text_ = bounded(text);
    style_.size = static_cast<float>(size);
    style_.color = FlxColor::WHITE;
    color = FlxColor::WHITE;
    setFieldWidth(fieldWidth);
}

FlxText::~FlxText() = default;

// Unchanged text returns before the layout, so setting the same string every frame stays cheap. An
// overlong value is compared in its cut form, since that is what text_ holds; the raw value would
// never match and would force a layout each time.
void FlxText::setText(const std::string& value) {
    if (value.size() > TEXT_LIMIT) {
        std::string cut = bounded(value);
        if (cut == text_) return;
        text_ = std::move(cut);
    } else {
        if (value == text_) return;
        text_ = value;
    }
    relayout();
}

// The byte at `end` is the first one dropped. While it is a UTF-8 continuation byte (10xxxxxx) the
// cut moves back, so a three-byte character starting at TEXT_LIMIT - 1 moves the cut to TEXT_LIMIT
// - 1 and is dropped whole.
std::string FlxText::bounded(const std::string& text) {
    if (text.size() <= TEXT_LIMIT) return text;
    // Not in the middle of a character's bytes.
    size_t end = TEXT_LIMIT;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    trace("FlxText: a text of " + std::to_string(text.size()) + " bytes is cut to its first " + std::to_string(end) +
          ", more than a screen shows");
    return text.substr(0, end);
}

void FlxText::setSize(int value) {
    style_.size = static_cast<float>(value);
    relayout();
}

std::string FlxText::font() const {
    // An empty name stands for the registry's default face, so its family name is reported; the
    // result is empty only when there is no default face.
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

// Writes the style fields directly, so four changes cost one layout.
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
    // With a measured width of 120, switching automatic width off gives a fixed field of 120. Word
    // wrap is left as it was, unlike in setFieldWidth().
    autoSize_ = value;
    relayout();
}

double FlxText::fieldWidth() const { return autoSize_ ? layout_.boxWidth() : fieldWidth_; }

void FlxText::setFieldWidth(double value) {
    // Zero, negative, infinite and NaN widths all select automatic width without wrapping. A
    // usable width turns wrapping on, so setWordWrap(false) has to come after setFieldWidth(300)
    // to get a fixed field that does not wrap; in the other order it is overridden.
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
    // While this is set relayout() returns at once. Otherwise the font, size, alignment and border
    // setters would each lay out the text, and could each allocate a picture for a size that is
    // about to change.
    holdLayout_ = true;
    setFont(font);
    setSize(size);
    setColor(color);
    setAlignment(alignment);
    // Border size and quality have no parameter here, so the current values are passed back in.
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
    // A field width of 0 tells the layout to use the text's own width.
    style_.fieldWidth = autoSize_ ? 0.0f : static_cast<float>(fieldWidth_);
    layout_.layout(text_, style_);
    pixelsDirty_ = true;

    const int w = layout_.imageWidth();
    const int h = layout_.imageHeight();
    // When the size is unchanged the existing picture is kept, and the next regenGraphic()
    // overwrites its pixels.
    if (!graphic || !graphic->bitmap() || graphic->width() != w || graphic->height() != h) {
        // A new size needs a new image; the frame, frame size and hit box follow it at once so
        // that the text can be measured and placed before it is ever drawn.
        auto bitmap = std::make_shared<BitmapData>(w, h, true, FlxColor::TRANSPARENT);
        loadGraphic(FlxGraphic::fromBitmapData(bitmap, true, "", false));
    }
}

void FlxText::regenGraphic() {
    if (destroyed() || !graphic || !graphic->bitmap()) return;
    // The colour is compared as well as the flag, because assigning `color` directly does not set
    // pixelsDirty_.
    if (!pixelsDirty_ && drawnColor_ == color.value) return;
    BitmapData& bitmap = *graphic->bitmap();
    // The rasterizer is handed the bitmap's raw memory and works from the layout, so the two sizes
    // must agree. On a mismatch, such as a graphic loaded from elsewhere, nothing is written and
    // the pixels stay marked dirty.
    if (bitmap.width() != layout_.imageWidth() || bitmap.height() != layout_.imageHeight()) return;
    // The rasterizer takes its colours from the layout, so they have to be set before it runs.
    layout_.setColors(color.value, style_.borderColor);
    rasterizer_.rasterize(layout_, bitmap.data());
    bitmap.markDirty();
    pixelsDirty_ = false;
    drawnColor_ = color.value;
}

void FlxText::drawFrame(bool force) {
    // Forces a redraw even when neither the layout nor the colour has changed.
    if (force) pixelsDirty_ = true;
    regenGraphic();
}

// Does the work of a first draw ahead of time, for both ways of drawing: the picture is rasterized
// and each glyph is requested from the atlas.
void FlxText::prepareGlyphs() {
    if (destroyed()) return;
    regenGraphic();
    const auto& face = layout_.face();
    if (!face) return;
    GlyphAtlas& atlas = GlyphAtlas::of(face, layout_.style());
    // The returned entry is ignored; the call is made for its effect on the atlas, and comes
    // before the upload so that the upload covers it.
    for (const LaidGlyph& lg : layout_.glyphs()) atlas.entry(lg.codepoint);
    // Without a window the memory side is still prepared and just the uploads are skipped.
    if (Window::current() == nullptr) return;
    atlas.upload();
    if (graphic) graphic->upload();
}

void FlxText::draw() { FlxSprite::draw(); }

std::shared_ptr<BitmapData> FlxText::pixels() const {
    // Pixels are filled lazily, so even a const reader has to bring them up to date first.
    const_cast<FlxText*>(this)->regenGraphic();
    return FlxSprite::pixels();
}

namespace {

// Clamping comes first because a value above 1 would wrap in the byte: 2.0 would become 510 and
// then 254 instead of 255. 0.5 gives 127.5, rounded to 128.
uint8_t unitByte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

// Returns true when the text is dealt with, including when it lies outside the view, and false
// when the caller must draw the picture. Every false return has to stay ahead of the first quad,
// or the picture would be drawn over glyphs already queued.
bool FlxText::drawGlyphs(FlxCamera& camera) {
    // These settings act on the picture as a whole, or mean that the current frame is not cut from
    // this text's graphic, so the picture is used.
    if (shader || hsvShift || clipRect || blend != BlendMode::NORMAL || flipX || flipY || colorTransform.hasOffsets() ||
        !frame_ || frame_->parent != graphic)
        return false;
    if (animation && (animation->flipX() || animation->flipY())) return false;
    const auto& face = layout_.face();
    const TextStyle& style = layout_.style();
    const int imageW = layout_.imageWidth(), imageH = layout_.imageHeight();
    // Quads are placed in the picture's coordinates, which match the sprite's only when its frame
    // is the full picture.
    if (!face || frameWidth != imageW || frameHeight != imageH) return false;
    const bool border =
        style.borderStyle != FlxTextBorderStyle::NONE && style.borderSize > 0.0f && (style.borderColor >> 24) != 0;
    const double fade = double(alpha) * colorTransform.alphaMultiplier;
    // A translucent border is translucent as a whole in a picture, and under a fade the border
    // shows only where no glyph covers it; quads drawn over one another would darken where the
    // borders of neighbours overlap and let the border through the glyphs.
    if (border && (fade < 1.0 || (style.borderColor >> 24) != 0xFF)) return false;

    GlyphAtlas& atlas = GlyphAtlas::of(face, style);
    const auto glyphs = layout_.glyphs();
    // All glyphs are looked up before any is drawn, so one that does not fit sends the whole text
    // to the picture. Spaces and tabs have no ink and are not checked.
    for (const LaidGlyph& lg : glyphs)
        if (lg.codepoint != U' ' && lg.codepoint != U'\t' && !atlas.entry(lg.codepoint).fits) return false;

    FlxPoint p = getScreenPosition(&camera);
    // This is where the sprite's origin lands on screen, the point that rotation and scaling leave
    // in place.
    const double tx = p.x - offset.x + origin.x, ty = p.y - offset.y + origin.y;
    double c = 1, s = 0;
    if (angle != 0) {
        const double rad = angle * std::numbers::pi / 180.0;
        c = std::cos(rad);
        s = std::sin(rad);
    }
    const double ax = scale.x * c, bx = -scale.y * s, ay = scale.x * s, by = scale.y * c;
    // Moves the picture's top left corner so that the origin stays put. With tx = 120, origin.x =
    // 20, scale 2 and no angle, ox is 120 - 40 = 80, and the local point 20 maps to 80 + 40 = 120
    // again.
    const double ox = tx - origin.x * ax - origin.y * bx, oy = ty - origin.x * ay - origin.y * by;
    // The whole picture's box, culled against the camera's view as a sprite is.
    {
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        // All four corners are transformed because a rotated box can have any of them outermost;
        // the first one seeds the bounds.
        const double cx[4] = {0, double(imageW), double(imageW), 0}, cy[4] = {0, 0, double(imageH), double(imageH)};
        for (int i = 0; i < 4; ++i) {
            const double X = ox + cx[i] * ax + cy[i] * bx, Y = oy + cx[i] * ay + cy[i] * by;
            if (i == 0 || X < minX) minX = X;
            if (i == 0 || X > maxX) maxX = X;
            if (i == 0 || Y < minY) minY = Y;
            if (i == 0 || Y > maxY) maxY = Y;
        }
        const double vx = camera.viewOffsetX(), vy = camera.viewOffsetY();
        // A box that only touches the edge of the view counts as outside. True is returned, since
        // falling back would only cull the picture again.
        if (maxX <= vx || minX >= vx + camera.viewWidth() || maxY <= vy || minY >= vy + camera.viewHeight())
            return true;
    }

    const auto lines = layout_.lines();
    // Moves layout positions into picture coordinates, past the padding and the gutter.
    const float penX0 = static_cast<float>(layout_.padLeft()) + TextLayout::GUTTER;
    const float penY0 = static_cast<float>(layout_.padTop()) + TextLayout::GUTTER;
    DrawList& list = camera.drawList();
    const auto emit = [&](const GlyphAtlas::Patch& patch, long penX, long penY, uint8_t r, uint8_t g, uint8_t b,
                          float a) {
        // Clipped to the picture, as the picture's own pixels are.
        double x0 = double(penX + patch.left), y0 = double(penY - patch.top);
        double x1 = x0 + patch.width, y1 = y0 + patch.height;
        float u0 = patch.u0, v0 = patch.v0, u1 = patch.u1, v1 = patch.v1;
        if (x0 < 0 || y0 < 0 || x1 > imageW || y1 > imageH) {
            // Texture distance per pixel, used to cut the texture area along with the quad. A
            // patch 10 wide at x0 = -2 with u from 0.5 to 0.6 has du = 0.01, so its left edge
            // moves to 0 and u0 to 0.52.
            const double du = (u1 - u0) / patch.width, dv = (v1 - v0) / patch.height;
            const double cx0 = std::max(x0, 0.0), cy0 = std::max(y0, 0.0);
            const double cx1 = std::min(x1, double(imageW)), cy1 = std::min(y1, double(imageH));
            if (cx0 >= cx1 || cy0 >= cy1) return;
            u0 = float(patch.u0 + (cx0 - x0) * du);
            v0 = float(patch.v0 + (cy0 - y0) * dv);
            u1 = float(patch.u0 + (cx1 - x0) * du);
            v1 = float(patch.v0 + (cy1 - y0) * dv);
            // Replaced last, because the texture coordinates above are measured from the unclipped
            // corner.
            x0 = cx0, y0 = cy0, x1 = cx1, y1 = cy1;
        }
        const bool tint = r != 255 || g != 255 || b != 255;
        DrawVertex* v = list.addQuad(&patch.page->texture(), antialiasing, blend, nullptr, tint);
        setQuadColor(v, r, g, b, a);
        // Corners run top left, top right, bottom right, bottom left. The position and texture
        // arrays must keep the same order, or the glyph is drawn twisted.
        const double lx[4] = {x0, x1, x1, x0}, ly[4] = {y0, y0, y1, y1};
        const float u[4] = {u0, u1, u1, u0}, vv[4] = {v0, v0, v1, v1};
        for (int i = 0; i < 4; ++i) {
            v[i].x = float(ox + lx[i] * ax + ly[i] * bx);
            v[i].y = float(oy + lx[i] * ay + ly[i] * by);
            v[i].u = u[i];
            v[i].v = vv[i];
        }
    };
    // Takes one byte of the colour and scales it: for 0xFF804000, shift 16 picks 0x80 = 128, and a
    // multiplier of 0.5 gives 64. Multipliers above 1 saturate at 255.
    const auto channel = [&](uint32_t argb, int shift, double multiplier) {
        return unitByte(double((argb >> shift) & 0xFF) / 255.0 * multiplier);
    };
    // Every border first, then every glyph over them, as the picture puts the glyphs on top.
    for (int pass = border ? 0 : 1; pass < 2; ++pass) {
        const uint32_t argb = pass == 0 ? style.borderColor : color.value;
        const uint8_t r = channel(argb, 16, colorTransform.redMultiplier);
        const uint8_t g = channel(argb, 8, colorTransform.greenMultiplier);
        const uint8_t b = channel(argb, 0, colorTransform.blueMultiplier);
        // One alpha serves both passes, because a border gets this far only when it is opaque and
        // the text is not faded.
        const float a = float(fade);
        for (const LaidGlyph& lg : glyphs) {
            if (lg.codepoint == U' ' || lg.codepoint == U'\t') continue;
            const GlyphAtlas::Entry& e = atlas.entry(lg.codepoint);
            const GlyphAtlas::Patch& patch = pass == 0 ? e.border : e.ink;
            // Without a page there is no image to draw for this glyph in this pass.
            if (patch.page == nullptr) continue;
            // The pen is rounded to whole picture pixels before the transform, so 14.6 becomes 15.
            // Both passes compute it alike, which keeps each border lined up under its glyph.
            const long penX = std::lround(penX0 + lg.x);
            const long penY = std::lround(penY0 + lines[static_cast<size_t>(lg.line)].baseline);
            emit(patch, penX, penY, r, g, b, a);
        }
    }
    return true;
}

void FlxText::drawOn(FlxCamera& camera) {
    if (drawGlyphs(camera)) return;
    // Rasterizing waits until the quads have been refused, so a text that can use them is not
    // rasterized here. It must also precede the swap to white below, or the pixels would be drawn
    // white.
    regenGraphic();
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
    // A word is parsed by name; any other value goes through the enum's own conversion.
    if (v.isString()) return flxTextAlignFromString(v.toString());
    return DynamicConvert<FlxTextAlign>::fromDynamic(v);
}

}  // namespace

REFLECT_ENUM(FlxTextAlign, "flixel.text.FlxTextAlign")
    .value("LEFT", FlxTextAlign::LEFT)
    .value("CENTER", FlxTextAlign::CENTER)
    .value("RIGHT", FlxTextAlign::RIGHT)
    .value("JUSTIFY", FlxTextAlign::JUSTIFY);

namespace {

// A font named by content (what reaches a text by name: scripts, inline code, a chart's events) is
// one of the game's family names or a file inside the game's folders. Any other path is a missing
// font, so that no file elsewhere is opened as one: the text's width would tell that it is there.
std::string fontByName(const std::string& name) {
    // An empty name passes because it selects the default face.
    if (name.empty() || FontRegistry::instance().isFamily(name) || ScriptCalling::permits(name, true)) return name;
    // A refused name becomes the empty one and so also ends at the default face. The reflected
    // `font` and `setFormat` both come through here, and another entry that takes a font name from
    // content must do so too.
    return {};
}

}  // namespace

// Properties name their setters so that a write from a script also updates the layout or pixels.
// textWidth and textHeight have none, being results of the layout.
REFLECT_CLASS(FlxText, "flixel.text.FlxText", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        // Missing arguments give position 0, 0, size 8 and a field width of 0, which means
        // automatic width.
        return std::make_shared<FlxText>(numberOr(a, 0, 0), numberOr(a, 1, 0), numberOr(a, 2, 0), textOr(a, 3),
                                         static_cast<int>(numberOr(a, 4, 8)), boolOr(a, 5, true));
    })
    .propertyFn(
        "text", [](FlxText& t) { return Dynamic(t.text()); },
        [](FlxText& t, const Dynamic& v) { t.setText(v.isNull() ? std::string() : v.toString()); })
    .property(REFLECTED(FlxText::size), &FlxText::setSize)
    .propertyFn(
        "font", [](FlxText& t) { return Dynamic(t.font()); },
        [](FlxText& t, const Dynamic& v) { t.setFont(v.isNull() ? std::string() : fontByName(v.toString())); })
    .propertyFn(
        "alignment", [](FlxText& t) { return Dynamic(std::string(flxTextAlignToString(t.alignment()))); },
        [](FlxText& t, const Dynamic& v) { t.setAlignment(alignFromDynamic(v)); })
    .propertyFn(
        "borderStyle", [](FlxText& t) { return DynamicConvert<FlxTextBorderStyle>::toDynamic(t.borderStyle()); },
        [](FlxText& t, const Dynamic& v) {
            // Only the style changes; the other three border values are handed back as they are.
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
                  // Omitted arguments fall back to defaults rather than keeping current values, so
                  // a call without a border style removes an existing border.
                  t.setFormat(fontByName(textOr(a, 0)), intOr(a, 1, 8), colorOr(a, 2, FlxColor::WHITE),
                              argAt(a, 3).isNull() ? FlxTextAlign::LEFT : alignFromDynamic(argAt(a, 3)),
                              valueOr(a, 4, FlxTextBorderStyle::NONE), colorOr(a, 5, FlxColor::TRANSPARENT),
                              boolOr(a, 6, true));
                  return Dynamic();
              })
    .methodFn("setBorderStyle", -1,
              [](FlxText& t, std::vector<Dynamic>& a) {
                  // Size and quality return to 1 when left out, whatever they were before.
                  t.setBorderStyle(DynamicConvert<FlxTextBorderStyle>::fromDynamic(argAt(a, 0)),
                                   colorOr(a, 1, FlxColor::TRANSPARENT), numberOr(a, 2, 1.0), numberOr(a, 3, 1.0));
                  return Dynamic();
              })
    .methodFn("drawFrame", -1, [](FlxText& t, std::vector<Dynamic>& a) {
        // Without an argument only stale pixels are redrawn.
        t.drawFrame(boolOr(a, 0, false));
        return Dynamic();
    });
