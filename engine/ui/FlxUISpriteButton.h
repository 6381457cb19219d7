#pragma once

#include <memory>

#include "ui/FlxUIButton.h"

// A kit button whose label is a picture (the drop-down's arrow) instead of a text.
class FlxUISpriteButton : public FlxUIButton {
public:
    FlxUISpriteButton(double x = 0, double y = 0, std::shared_ptr<FlxSprite> asset = nullptr,
                      std::function<void()> onClick = nullptr);

    // The picture shown on the face, centred on the button's frame.
    std::shared_ptr<FlxSprite> spriteLabel;

    void draw() override;
    void destroy() override;

protected:
    void showStatus() override;
};
