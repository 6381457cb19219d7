#pragma once

#include "flixel/FlxSprite.h"

#include <memory>
#include <string>

// The animated tick box beside a yes/no row: it follows the row's label at a fixed distance,
// copies its opacity, and plays a short ticking or unticking animation when its state changes.
class CheckboxThingie : public FlxSprite {
public:
    CheckboxThingie(double x = 0, double y = 0, bool checked = false);

    // Followed, not owned.
    std::weak_ptr<FlxSprite> sprTracker;
    bool daValue = false;
    bool copyAlpha = true;
    double offsetX = 0;
    double offsetY = 0;

    // Starts the transition to `check` unless the box is already there or on its way.
    bool set_daValue(bool check);
    // Moves a finished transition to its resting animation.
    void animationFinished(const std::string& name);

    void update(double elapsed) override;
};
