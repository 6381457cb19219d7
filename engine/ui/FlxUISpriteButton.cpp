/*
 * Lays a picture over a button's face and keeps the two aligned. showStatus() copies the button's
 * place, look and cameras to the picture, and draw() paints it after the button so that it lies on
 * top.
 */
#include "ui/FlxUISpriteButton.h"

#include <cmath>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"

FlxUISpriteButton::FlxUISpriteButton(double x, double y, std::shared_ptr<FlxSprite> asset,
                                     std::function<void()> onClick)
    : FlxUIButton(x, y, "", std::move(onClick)), spriteLabel(std::move(asset)) {
    // showStatus() indexes this list by status; the third entry moves the picture one pixel down.
    labelOffsets = {FlxPoint(0, 0), FlxPoint(0, 0), FlxPoint(0, 1)};
    // A virtual call made in the base constructor would not reach this class, so the first
    // placement happens here, once the picture and offsets are set.
    showStatus();
}

void FlxUISpriteButton::showStatus() {
    FlxUIButton::showStatus();
    if (!spriteLabel) return;
    // Centred on the picture's frame, not the hit box: a hit box wider than the face keeps the
    // picture where the face is drawn.
    const FlxPoint& o = labelOffsets[size_t(status)];
    // Rounded down to whole pixels before the offset: a picture 9 wide on a frame of 20 starts at
    // 5.
    spriteLabel->x = x + std::floor((frameWidth - spriteLabel->width) / 2) + o.x;
    spriteLabel->y = y + std::floor((frameHeight - spriteLabel->height) / 2) + o.y;
    spriteLabel->alpha = alpha;
    spriteLabel->scrollFactor = scrollFactor;
    spriteLabel->cameras = cameras;
    spriteLabel->visible = visible;
}

void FlxUISpriteButton::draw() {
    FlxUIButton::draw();
    if (spriteLabel && spriteLabel->visible) spriteLabel->draw();
}

void FlxUISpriteButton::destroy() {
    if (spriteLabel) spriteLabel->destroy();
    FlxUIButton::destroy();
}

REFLECT_CLASS(FlxUISpriteButton, "flixel.addons.ui.FlxUISpriteButton", FlxUIButton)
    .factory([](std::vector<Dynamic>& a) {
        Dynamic fn = argAt(a, 3);
        std::function<void()> onClick;
        // Without a function as the fourth argument, onClick stays empty.
        if (fn.isFunction()) onClick = [fn]() { fn.call(); };
        return std::make_shared<FlxUISpriteButton>(numberOr(a, 0, 0), numberOr(a, 1, 0),
                                                   dynamicShared<FlxSprite>(argAt(a, 2)), onClick);
    })
    .field(REFLECTED(FlxUISpriteButton::spriteLabel));
