#pragma once

#include <memory>

#include "flixel/FlxSprite.h"
#include "ui/FlxUIGroup.h"
#include "ui/FlxUISpriteButton.h"
#include "ui/FlxUIText.h"

// The closed face of a drop-down list: a box showing the current choice, with the arrow button
// at its right end whose hit area spans the whole box.
class FlxUIDropDownHeader : public FlxUIGroup {
public:
    FlxUIDropDownHeader(int width = 120, std::shared_ptr<FlxSprite> background = nullptr,
                        std::shared_ptr<FlxUIText> text = nullptr, std::shared_ptr<FlxUISpriteButton> button = nullptr);

    std::shared_ptr<FlxSprite> background;
    std::shared_ptr<FlxUIText> text;
    std::shared_ptr<FlxUISpriteButton> button;

    void destroy() override;
};
