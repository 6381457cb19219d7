/*
 * Lays out one outlined message pinned to the screen and, each frame, runs down the countdown that
 * becomes its opacity in the last second.
 */
#include "DebugLuaText.h"

#include "Paths.h"
#include "core/ClassBuilder.h"

DebugLuaText::DebugLuaText(const std::string& text, const std::shared_ptr<FlxTypedGroup<DebugLuaText>>& group,
                           FlxColor color)
    : FlxText(10, 10, 0, text, 16), message(text), parentGroup(group) {
    setFormat(Paths::font("vcr.ttf"), 20, color, FlxTextAlign::LEFT, FlxTextBorderStyle::OUTLINE, FlxColor::BLACK);
    scrollFactor.set(0, 0);
    setBorderSize(1);
}

void DebugLuaText::update(double elapsed) {
    FlxText::update(elapsed);
    disableTime -= elapsed;
    // Clamped before it is used as the opacity: 0.25 seconds left gives alpha 0.25, and an expired
    // line stays at 0.
    if (disableTime < 0) disableTime = 0;
    if (disableTime < 1) alpha = disableTime;
}

REFLECT_CLASS(DebugLuaText, "DebugLuaText", FlxText)
    .field(REFLECTED(DebugLuaText::disableTime))
    .reader("parentGroup",
            [](const std::shared_ptr<void>&, DebugLuaText& t) { return dynamicOf(t.parentGroup.lock()); });
