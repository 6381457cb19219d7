/*
 * Assembles the header group from a background, an arrow button and a text line, building each
 * piece the caller leaves null. Sizes flow from the background: the button takes its height and a
 * default text its width, so the background must exist first. The reflection block at the end lets
 * scripts create the header and reach its parts.
 */
#include "FlxUIDropDownHeader.h"

#include <cmath>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "ui/FlxUI9SliceSprite.h"
#include "ui/FlxUIAssets.h"

FlxUIDropDownHeader::FlxUIDropDownHeader(int width, std::shared_ptr<FlxSprite> background_,
                                         std::shared_ptr<FlxUIText> text_, std::shared_ptr<FlxUISpriteButton> button_)
    : FlxUIGroup(0, 0), background(std::move(background_)), text(std::move(text_)), button(std::move(button_)) {
    if (!background)
        background = std::make_shared<FlxUI9SliceSprite>(0, 0, FlxUIAssets::IMG_BOX, FlxRect(0, 0, width, 20),
                                                         FlxSlice9{1, 1, 14, 14});
    if (!button) {
        auto arrow = std::make_shared<FlxSprite>();
        arrow->loadGraphic(FlxUIAssets::graphic(FlxUIAssets::IMG_DROPDOWN));
        button = std::make_shared<FlxUISpriteButton>(0, 0, arrow);
        button->loadGraphicSlice9({FlxUIAssets::IMG_BUTTON_THIN}, 80, 20, {FlxUI9SliceSprite::parseSlice9("6,6,11,11")},
                                  FlxUI9SliceSprite::TILE_NONE, -1, false, 18, 18);
    }
    // The header's button is a part of the list, which reports for it.
    button->broadcastToFlxUI = false;
    // The arrow is drawn at the box's right end while the button's hit area covers the whole
    // header from its left edge: the hit box is widened and the picture pushed right by offset.
    button->resize(background->height, background->height);
    button->x = background->x + background->width - button->width;
    button->width = width;
    // For a width of 120 and a 20-pixel frame, offset.x drops by 100. An offset is subtracted when
    // drawing, so the arrow appears 100 pixels right of the button's x.
    button->offset.x -= width - button->frameWidth;
    // This is the header's own offset, not the button's, which was just changed.
    button->x = offset.x;
    if (button->spriteLabel) button->spriteLabel->offset.x += button->offset.x;
    if (!text) text = std::make_shared<FlxUIText>(0, 0, std::floor(background->width), "", 8);
    text->x = 2;
    text->y = 4;
    text->setColor(0xFF000000);
    // Members draw in the order they are added, so the text must come last to stay readable over
    // the box.
    add(background);
    add(button);
    add(text);
}

// The parts are null afterwards, so header->background must not be read once this has run.
void FlxUIDropDownHeader::destroy() {
    FlxUIGroup::destroy();
    if (background) background->destroy();
    if (text) text->destroy();
    if (button) button->destroy();
    background = nullptr;
    text = nullptr;
    button = nullptr;
}

REFLECT_CLASS(FlxUIDropDownHeader, "FlxUIDropDownHeader", FlxUIGroup)
    .factory([](std::vector<Dynamic>& a) {
        // A missing width becomes 120, and a part that arrives as null is built by the
        // constructor.
        return std::make_shared<FlxUIDropDownHeader>(intOr(a, 0, 120), dynamicShared<FlxSprite>(argAt(a, 1)),
                                                     dynamicShared<FlxUIText>(argAt(a, 2)),
                                                     dynamicShared<FlxUISpriteButton>(argAt(a, 3)));
    })
    .field(REFLECTED(FlxUIDropDownHeader::background))
    .field(REFLECTED(FlxUIDropDownHeader::text))
    .field(REFLECTED(FlxUIDropDownHeader::button))
    .methodFn("destroy", 0, [](FlxUIDropDownHeader& self, std::vector<Dynamic>&) {
        self.destroy();
        return Dynamic();
    });
