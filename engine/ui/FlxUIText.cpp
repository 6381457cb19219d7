/*
 * Registers the text under its kit name and builds it from a list of dynamic values, falling back
 * to zeros and size 8.
 */
#include "ui/FlxUIText.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"

REFLECT_CLASS(FlxUIText, "flixel.addons.ui.FlxUIText", FlxText)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<FlxUIText>(numberOr(a, 0, 0), numberOr(a, 1, 0), numberOr(a, 2, 0), textOr(a, 3),
                                           intOr(a, 4, 8));
    })
    .field(REFLECTED(FlxUIText::name))
    .field(REFLECTED(FlxUIText::broadcastToFlxUI));
