/*
 * Draws a button's three looks into one sheet and hands that sheet to the base button as its
 * frames. The pictures, slice grids and source frame size are remembered, so resize() can paint
 * the faces again from the sources instead of scaling an already stretched result. The base button
 * tracks the pointer and the status; the overrides here add the label colour for each status and a
 * screen event after the click callback. Resizing leaves the label's vertical offsets alone, so
 * call autoCenterLabel() after a change of height.
 */
#include "ui/FlxUIButton.h"

#include <algorithm>
#include <cmath>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxGraphic.h"
#include "gfx/FlxTileFrames.h"
#include "ui/FlxUI.h"
#include "ui/FlxUIAssets.h"

FlxUIButton::FlxUIButton(double x, double y, const std::string& label, std::function<void()> onClick,
                         bool loadDefaultGraphics)
    : FlxButton(x, y, label, std::move(onClick)) {
    if (this->label) this->label->setColor(up_color);
    if (loadDefaultGraphics) {
        // The default picture is cut into 18 x 18 frames. The grid keeps a rim of 6 pixels, and
        // the middle stretches to fill 80 x 20.
        loadGraphicSlice9({FlxUIAssets::IMG_BUTTON}, 80, 20, {FlxSlice9{6, 6, 11, 11}}, FlxUI9SliceSprite::TILE_NONE,
                          -1, false, 18, 18);
        autoCenterLabel();
    }
}

void FlxUIButton::loadGraphicSlice9(const std::vector<std::string>& images, int w, int h,
                                    const std::vector<std::optional<FlxSlice9>>& slice9, int tile, int resizeRatio,
                                    bool isToggle, int srcWidth, int srcHeight) {
    (void)tile;
    (void)resizeRatio;
    (void)isToggle;
    // An empty list falls back to the kit's button, so resize() has a picture to paint.
    images_ = images.empty() ? std::vector<std::string>{FlxUIAssets::IMG_BUTTON} : images;
    slices_ = slice9;
    srcWidth_ = srcWidth;
    srcHeight_ = srcHeight;
    resize(w > 0 ? w : width, h > 0 ? h : height);
}

void FlxUIButton::resize(double w, double h) {
    // Fractions are cut off and sizes below 1 become 1: 80.9 x 0 gives a face of 80 x 1.
    const int fw = std::max(1, int(w)), fh = std::max(1, int(h));
    // The looks lie side by side, each fw wide, so the frame index equals the look: 0 normal, 1
    // highlight, 2 pressed.
    auto sheet = std::make_shared<BitmapData>(fw * 3, fh, true, 0);
    for (int look = 0; look < 3; ++look) {
        // With fewer pictures than looks, the last one serves the rest: two pictures give 0, 1, 1.
        const std::string& image =
            images_.empty() ? FlxUIAssets::IMG_BUTTON : images_[std::min(size_t(look), images_.size() - 1)];
        auto source = FlxUIAssets::graphic(image);
        FlxRect area(0, 0, source->width(), source->height());
        if (images_.size() <= 1 && srcWidth_ > 0 && srcHeight_ > 0) {
            // One picture holding the looks one under the other; a short sheet repeats its last.
            const int frames = std::max(1, source->height() / srcHeight_);
            // A sheet 54 high with frames of 18 has 3 frames, so look 2 starts at row 36. A sheet
            // 36 high has 2, so looks 1 and 2 both start at row 18.
            area = FlxRect(0, std::min(look, frames - 1) * srcHeight_, srcWidth_, srcHeight_);
        }
        std::optional<FlxSlice9> grid;
        // Grids are shared out like the pictures; a single grid covers all three looks.
        if (!slices_.empty()) grid = slices_[std::min(size_t(look), slices_.size() - 1)];
        auto face = FlxUI9SliceSprite::paint(*source->bitmap(), area, fw, fh, grid);
        sheet->copyPixels(*face, FlxRect(0, 0, fw, fh), FlxPoint(look * fw, 0));
    }
    setFrames(FlxTileFrames::fromGraphic(FlxGraphic::fromBitmapData(sheet, true, "", false), FlxPoint(fw, fh)));
    width = fw;
    height = fh;
    // No status equals -1, so the base button cannot take the new frames for already shown.
    shownStatus_ = -1;
    if (label) label->setFieldWidth(fw);
    showStatus();
}

void FlxUIButton::autoCenterLabel() {
    if (!label) return;
    // Copied before the loop, because the loop overwrites the NORMAL entry too.
    const FlxPoint base = labelOffsets[NORMAL];
    const double top = std::floor((height - label->height) / 2);
    // With a face 20 high and a label 14 high, top is 3: offsets of (0, 0) and (0, 1) become (0,
    // 3) and (0, 4). Calling it again gives the same result.
    for (auto& o : labelOffsets) o = FlxPoint(o.x - base.x, top + (o.y - base.y));
    showStatus();
}

bool FlxUIButton::takesPointer() const { return !skipButtonUpdate && FlxButton::takesPointer(); }

void FlxUIButton::update(double elapsed) { FlxButton::update(elapsed); }

// The button must be owned by a shared_ptr, or shared_from_this() throws.
void FlxUIButton::onClicked() {
    // Held: the callback may let the last owner go.
    auto self = shared_from_this();
    FlxButton::onClicked();
    if (broadcastToFlxUI)
        FlxUI::event(CLICK_EVENT, dynamicOf(std::static_pointer_cast<FlxUIButton>(self)), Dynamic(), params);
}

void FlxUIButton::showStatus() {
    FlxButton::showStatus();
    if (!label) return;
    label->setColor(status == PRESSED ? down_color : status == HIGHLIGHT ? over_color : up_color);
}

REFLECT_CLASS(FlxUIButton, "flixel.addons.ui.FlxUIButton", FlxButton)
    .factory([](std::vector<Dynamic>& a) {
        Dynamic fn = argAt(a, 3);
        std::function<void()> onClick;
        // Anything but a function leaves the callback empty; the captured copy keeps the function
        // alive as long as the button holds it.
        if (fn.isFunction()) onClick = [fn]() { fn.call(); };
        return std::make_shared<FlxUIButton>(numberOr(a, 0, 0), numberOr(a, 1, 0), textOr(a, 2), onClick);
    })
    .field(REFLECTED(FlxUIButton::name))
    .field(REFLECTED(FlxUIButton::broadcastToFlxUI))
    .field(REFLECTED(FlxUIButton::params))
    .field(REFLECTED(FlxUIButton::skipButtonUpdate))
    .field(REFLECTED(FlxUIButton::up_color))
    .field(REFLECTED(FlxUIButton::over_color))
    .field(REFLECTED(FlxUIButton::down_color))
    .methodFn("resize", 2,
              [](FlxUIButton& self, std::vector<Dynamic>& a) {
                  // A missing argument keeps the current size on that axis.
                  self.resize(numberOr(a, 0, self.width), numberOr(a, 1, self.height));
                  return Dynamic();
              })
    .methodFn("autoCenterLabel", 0, [](FlxUIButton& self, std::vector<Dynamic>&) {
        self.autoCenterLabel();
        return Dynamic();
    });
