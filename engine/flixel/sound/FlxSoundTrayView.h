#pragma once

#include "flixel/FlxBasic.h"

#include <memory>
#include <vector>

class FlxSprite;
class FlxText;

// Draws the sound front end's volume display: a dark panel at the top centre of the screen
// with ten bars, the lit ones bright. It reads the display's state each frame, so it only has
// to sit among the game's overlays.
class FlxSoundTrayView : public FlxBasic {
public:
    FlxSoundTrayView();
    ~FlxSoundTrayView() override;

    void draw() override;
    void destroy() override;

private:
    void build();

    std::shared_ptr<FlxSprite> panel_;
    std::vector<std::shared_ptr<FlxSprite>> bars_;
    std::shared_ptr<FlxText> label_;
};
