/*
 * Fills a settings page with three switches and a frame rate, then has the base menu build it.
 * Anti-aliasing and the frame rate have callbacks that apply the stored preference at once. The
 * other two rows have no callback here, so changing them triggers no extra work on this page.
 */
#include "options/GraphicsSettingsSubState.h"

#include "ClientPrefs.h"
#include "options/Option.h"

#include "core/ClassBuilder.h"
#include "flixel/FlxSprite.h"
#include "flixel/text/FlxText.h"

GraphicsSettingsSubState::GraphicsSettingsSubState() {
    title = "Graphics";
    rpcTitle = "Graphics Settings Menu";

    addOption(std::make_shared<Option>(
        "Low Quality",
        "If checked, disables some background details,\ndecreases loading times and improves performance.",
        "lowQuality", "bool", Dynamic(false)));
    auto antialiasing = std::make_shared<Option>(
        "Anti-Aliasing", "If unchecked, disables anti-aliasing, increases performance\nat the cost of sharper visuals.",
        "globalAntialiasing", "bool", Dynamic(true));
    antialiasing->showBoyfriend = true;
    // Both callbacks on this page capture a raw this, so they are valid only while the page
    // exists.
    antialiasing->onChange = [this] { onChangeAntiAliasing(); };
    addOption(antialiasing);
    addOption(std::make_shared<Option>(
        "Shaders",
        "If unchecked, disables shaders.\nIt's used for some visual effects, and also CPU intensive for weaker PCs.",
        "shaders", "bool", Dynamic(true)));
    auto framerate =
        std::make_shared<Option>("Framerate", "Pretty self explanatory, isn't it?", "framerate", "int", Dynamic(60));
    // The limits are 60 and 240, and the default equals the lower one, so the rate can only be
    // raised from it.
    framerate->minValue = Dynamic(60);
    framerate->maxValue = Dynamic(240);
    framerate->displayFormat = "%v FPS";
    framerate->onChange = [this] { onChangeFramerate(); };
    addOption(framerate);

    build();
}

void GraphicsSettingsSubState::onChangeAntiAliasing() {
    // Only the page's own sprites: texts and the parts of sprite groups keep their smoothing.
    for (const auto& member : members) {
        auto sprite = std::dynamic_pointer_cast<FlxSprite>(member);
        // A null member or one that is no sprite fails the first cast. FlxText is itself a sprite
        // and would pass it, hence the second cast.
        if (!sprite || std::dynamic_pointer_cast<FlxText>(member)) continue;
        sprite->antialiasing = ClientPrefs::globalAntialiasing;
    }
}

void GraphicsSettingsSubState::onChangeFramerate() { ClientPrefs::applyFramerate(); }

REFLECT_CLASS(GraphicsSettingsSubState, "options.GraphicsSettingsSubState", BaseOptionsMenu)
    .constructor<>()
    .method(REFLECTED(GraphicsSettingsSubState::onChangeAntiAliasing))
    .method(REFLECTED(GraphicsSettingsSubState::onChangeFramerate));
