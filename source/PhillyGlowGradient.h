#pragma once

#include "flixel/FlxSprite.h"

// The train stage's light strip: anchored at its bottom edge, back at full height on each `bop`
// and shrinking away downwards between pulses.
class PhillyGlowGradient : public FlxSprite {
public:
    PhillyGlowGradient(double x, double y);

    void bop();
    void update(double elapsed) override;

    double originalY = 0;
    int originalHeight = 400;
    double intendedAlpha = 1;

private:
    void resizeTo(double height);
};
