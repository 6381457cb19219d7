#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Dynamic.h"
#include "core/FlxColor.h"
#include "ui/FlxButton.h"
#include "ui/FlxUI9SliceSprite.h"

// The kit's button: a nine-slice face of any size in three looks, a label coloured per look,
// a widget name, and the event "click_button" after its callback.
class FlxUIButton : public FlxButton {
public:
    static constexpr const char* CLICK_EVENT = "click_button";

    FlxUIButton(double x = 0, double y = 0, const std::string& label = "", std::function<void()> onClick = nullptr,
                bool loadDefaultGraphics = true);

    std::string name;
    bool broadcastToFlxUI = true;
    std::vector<Dynamic> params;
    // Set: the pointer does nothing to the button (its owner decides).
    bool skipButtonUpdate = false;

    // The label's colour in each look.
    FlxColor up_color = 0xFF000000;
    FlxColor over_color = 0xFF000000;
    FlxColor down_color = 0xFF000000;

    // The three looks from pictures: one per look, or one picture cut into frames of
    // srcWidth x srcHeight stacked top to bottom (normal, highlight, pressed); each stretched by
    // its slice grid to w x h (the button's size when 0).
    void loadGraphicSlice9(const std::vector<std::string>& images, int w = 0, int h = 0,
                           const std::vector<std::optional<FlxSlice9>>& slice9 = {},
                           int tile = FlxUI9SliceSprite::TILE_NONE, int resizeRatio = -1, bool isToggle = false,
                           int srcWidth = 0, int srcHeight = 0);
    // Redraws the looks at the new size; the label spans the new width.
    void resize(double w, double h);
    // Centres the label on the face, keeping the differences between the looks' offsets.
    void autoCenterLabel();

    void update(double elapsed) override;

protected:
    void onClicked() override;
    void showStatus() override;
    bool takesPointer() const override;

    std::vector<std::string> images_;
    std::vector<std::optional<FlxSlice9>> slices_;
    int srcWidth_ = 0;
    int srcHeight_ = 0;
};
