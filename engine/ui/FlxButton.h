#pragma once

#include "core/FlxPoint.h"
#include "flixel/FlxSprite.h"
#include "flixel/text/FlxText.h"
#include "input/FlxInputState.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

// A clickable sprite with a text label: three looks (normal, highlighted under the pointer,
// pressed), a label offset and alpha per look, and a callback when the left button is released
// over it after being pressed on it. Without a graphic of its own it uses the engine's default
// button picture (80 x 20 per look).
class FlxButton : public FlxSprite {
public:
    static constexpr int NORMAL = 0;
    static constexpr int HIGHLIGHT = 1;
    static constexpr int PRESSED = 2;

    FlxButton(double x = 0, double y = 0, const std::string& text = "", std::function<void()> onClick = nullptr);
    ~FlxButton() override;

    std::shared_ptr<FlxText> label;
    std::array<FlxPoint, 3> labelOffsets{FlxPoint(0, 3), FlxPoint(0, 3), FlxPoint(0, 4)};
    std::array<double, 3> labelAlphas{0.8, 1.0, 0.5};
    int status = NORMAL;
    // Runs on release over the button.
    std::function<void()> onUp;

    const std::string& text() const;
    void setText(const std::string& value);

    void update(double elapsed) override;
    void draw() override;
    void destroy() override;

protected:
    // Runs after a release over the button; the kit's buttons add their event.
    virtual void onClicked();
    // Shows the look of `status` and puts the label where it belongs.
    virtual void showStatus();
    // Whether the pointer may act on the button this frame.
    virtual bool takesPointer() const;
    // The mouse's left button in that state.
    virtual bool leftButton(FlxInputState state) const;
    bool pressedHere_ = false;
    int shownStatus_ = -1;
};
