#pragma once

#include "flixel/FlxSprite.h"

// One of the limo stage's dancers: two halves of a dance, one per call of dance.
class BackgroundDancer : public FlxSprite {
public:
    BackgroundDancer(double x, double y);

    void dance();

    // True after "danceRight", false after "danceLeft".
    bool danceDir = false;
};
