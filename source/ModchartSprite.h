#pragma once

#include <map>
#include <string>
#include <vector>

#include "flixel/FlxSprite.h"

// A sprite a script made under a tag; the gameplay state keeps it in its tag map until the script
// removes it or the song ends.
class ModchartSprite : public FlxSprite {
public:
    explicit ModchartSprite(double x = 0, double y = 0);

    // In the running screen's member list because a script added it there.
    bool wasAdded = false;
    // Per animation name, the drawing offset [x, y] applied when a script plays that animation.
    std::map<std::string, std::vector<double>> animOffsets;
};
