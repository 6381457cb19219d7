#pragma once

#include <memory>
#include <string>

#include "core/FlxColor.h"
#include "flixel/group/FlxTypedGroup.h"
#include "flixel/text/FlxText.h"

// One on-screen line of script messages: fully shown for five seconds, fading out during the
// sixth, then left invisible in its group.
class DebugLuaText : public FlxText {
public:
    DebugLuaText(const std::string& text, const std::shared_ptr<FlxTypedGroup<DebugLuaText>>& parentGroup,
                 FlxColor color);

    double disableTime = 6;
    // The line as it was asked for, and how many times it came in a row (the text shows the
    // count from the second on).
    std::string message;
    int times = 1;
    std::weak_ptr<FlxTypedGroup<DebugLuaText>> parentGroup;

    void update(double elapsed) override;
};
