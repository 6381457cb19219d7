#pragma once

#include <string>

#include "flixel/text/FlxText.h"

// A line of text a script made under a tag, drawn on the HUD camera once the script adds it.
class ModchartText : public FlxText {
public:
    ModchartText(double x, double y, const std::string& text, double width);

    // In the running screen's member list because a script added it there.
    bool wasAdded = false;
};
