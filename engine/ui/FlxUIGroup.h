#pragma once

#include <string>

#include "flixel/group/FlxSpriteGroup.h"

// The kit's sprite group: members hold world coordinates (shifted by the group's position when
// added) and draw in the order they were added. Widgets built of several sprites derive from it.
class FlxUIGroup : public FlxSpriteGroup {
public:
    explicit FlxUIGroup(double x = 0, double y = 0) : FlxSpriteGroup(x, y) {}

    // The widget's name, by which screens tell their widgets apart in getEvent.
    std::string name;
    // Whether the widget's changes reach the screen's getEvent.
    bool broadcastToFlxUI = true;
};
