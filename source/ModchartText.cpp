/*
 * Styles a script's text as white, centred and outlined, and fixes it against camera scrolling.
 */
#include "ModchartText.h"

#include "Paths.h"
#include "PlayState.h"
#include "core/ClassBuilder.h"

ModchartText::ModchartText(double x, double y, const std::string& text, double width) : FlxText(x, y, width, text, 16) {
    setFormat(Paths::font("vcr.ttf"), 16, FlxColor::WHITE, FlxTextAlign::CENTER, FlxTextBorderStyle::OUTLINE,
              FlxColor::BLACK);
    // Without a gameplay state or its HUD camera, the text keeps its default cameras.
    if (PlayState::instance && PlayState::instance->camHUD) cameras = {PlayState::instance->camHUD};
    scrollFactor.set(0, 0);
    setBorderSize(2);
}

REFLECT_CLASS(ModchartText, "ModchartText", FlxText).field(REFLECTED(ModchartText::wasAdded));
