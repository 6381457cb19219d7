#pragma once

#include <string>

#include "flixel/text/FlxText.h"

// A text of the kit: a plain text with a widget name.
class FlxUIText : public FlxText {
public:
    FlxUIText(double x = 0, double y = 0, double fieldWidth = 0, const std::string& text = "", int size = 8)
        : FlxText(x, y, fieldWidth, text, size) {}

    std::string name;
    bool broadcastToFlxUI = true;
};
