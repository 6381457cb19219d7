#pragma once

#include "flixel/FlxSprite.h"

// The school stage's crowd: a dance in two halves, in a calm or an upset look.
class BackgroundGirls : public FlxSprite {
public:
    BackgroundGirls(double x, double y);

    // Flips the look and shows it on the next half of the dance.
    void swapDanceType();
    void dance();

    // Upset crowd; the constructor's first swap makes it calm.
    bool isPissed = true;
    // True after "danceRight", false after "danceLeft".
    bool danceDir = false;
};
