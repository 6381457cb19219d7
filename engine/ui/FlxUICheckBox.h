#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Dynamic.h"
#include "flixel/FlxSprite.h"
#include "ui/FlxUIGroup.h"
#include "ui/FlxUIText.h"

// A box with a label that a click (on the box or the label) ticks or clears. After a click the
// box has flipped, then its callback runs, then "click_check_box" reaches the screen with the
// new state as data. Setting `checked` from code only changes what the box shows.
class FlxUICheckBox : public FlxUIGroup {
public:
    static constexpr const char* CLICK_EVENT = "click_check_box";

    // `box` and `check` are picture names (the kit's own when empty); the label is `labelWidth`
    // wide and wraps within it.
    FlxUICheckBox(double x = 0, double y = 0, const std::string& box = "", const std::string& check = "",
                  const std::string& label = "", int labelWidth = 100, std::vector<Dynamic> params = {},
                  std::function<void()> callback = nullptr);

    std::shared_ptr<FlxSprite> box;
    std::shared_ptr<FlxSprite> mark;
    std::shared_ptr<FlxUIText> button_label;
    std::vector<Dynamic> params;
    std::function<void()> callback;

    bool checked() const { return checked_; }
    void setChecked(bool value);
    std::shared_ptr<FlxUIText> getLabel() const { return button_label; }
    const std::string& text() const { return button_label->text(); }
    void setText(const std::string& value) { button_label->setText(value); }

    void update(double elapsed) override;
    void draw() override;
    void destroy() override;

private:
    bool checked_ = false;
    bool pressedHere_ = false;
};
