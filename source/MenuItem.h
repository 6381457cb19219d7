#pragma once

#include "flixel/FlxSprite.h"

#include <string>

// A week's title image in the story menu: glides to its row and, once chosen, blinks between
// cyan and white.
class MenuItem : public FlxSprite {
public:
    MenuItem(double x, double y, const std::string& weekName = "");

    double targetY = 0;
    int flashingInt = 0;
    bool isFlashing = false;
    // Frames per blink cycle, from the frame rate at creation.
    int fakeFramerate = 0;

    void startFlashing();
    void update(double elapsed) override;
};
