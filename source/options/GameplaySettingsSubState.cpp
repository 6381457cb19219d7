/*
 * Builds a settings page by registering one Option per row, each tied by name to a preference,
 * with its type and default value. Two local helpers create the rows, and numeric rows then
 * receive their range and step. Once the list is complete, build() of the base menu is called. The
 * hit sound row alone carries a callback, which plays a sample at the new volume.
 */
#include "options/GameplaySettingsSubState.h"

#include "ClientPrefs.h"
#include "Paths.h"
#include "options/Option.h"

#include "core/ClassBuilder.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"

GameplaySettingsSubState::GameplaySettingsSubState() {
    title = "Gameplay Settings";
    rpcTitle = "Gameplay Settings Menu";

    // The option is handed to addOption at once and also returned, so callers go on setting limits
    // on the same shared object. That has to happen before build() at the end of the constructor.
    auto row = [this](const char* name, const char* description, const char* variable, const char* type,
                      const Dynamic& defaultValue) {
        auto option = std::make_shared<Option>(name, description, variable, type, defaultValue);
        addOption(option);
        return option;
    };
    // Shared setup for the millisecond rows. The step is not set here, so it stays at the Option's
    // own default; speed goes to scrollSpeed.
    auto window = [&](const char* name, const char* description, const char* variable, int defaultValue, double speed,
                      int min, int max) {
        auto option = row(name, description, variable, "int", Dynamic(defaultValue));
        option->displayFormat = "%vms";
        option->scrollSpeed = speed;
        option->minValue = Dynamic(min);
        option->maxValue = Dynamic(max);
    };

    row("Controller Mode", "Check this if you want to play with\na controller instead of using your Keyboard.",
        "controllerMode", "bool", Dynamic(false));
    row("Downscroll", "If checked, notes go Down instead of Up, simple enough.", "downScroll", "bool", Dynamic(false));
    row("Middlescroll", "If checked, your notes get centered.", "middleScroll", "bool", Dynamic(false));
    row("Opponent Notes", "If unchecked, opponent notes get hidden.", "opponentStrums", "bool", Dynamic(true));
    row("Ghost Tapping",
        "If checked, you won't get misses from pressing keys\nwhile there are no notes able to be hit.", "ghostTapping",
        "bool", Dynamic(true));
    row("Disable Reset Button", "If checked, pressing Reset won't do anything.", "noReset", "bool", Dynamic(false));
    auto hitsound = row("Hitsound Volume", "Funny notes does \"Tick!\" when you hit them.\"", "hitsoundVolume",
                        "percent", Dynamic(0));
    // The range 0 to 1 in steps of 0.1 gives eleven settings.
    hitsound->scrollSpeed = 1.6;
    hitsound->minValue = Dynamic(0.0);
    hitsound->maxValue = Dynamic(1);
    hitsound->changeValue = Dynamic(0.1);
    hitsound->decimals = 1;
    // The lambda holds a raw this, so the option must not fire it after the page is destroyed.
    hitsound->onChange = [this] { onChangeHitsoundVolume(); };
    window("Rating Offset",
           "Changes how late/early you have to hit for a \"Sick!\"\nHigher values mean you have to hit later.",
           "ratingOffset", 0, 20, -30, 30);
    // For the three hit windows the default is also the maximum, so a player can tighten them down
    // to 15 ms but not widen them.
    window("Sick! Hit Window", "Changes the amount of time you have\nfor hitting a \"Sick!\" in milliseconds.",
           "sickWindow", 45, 15, 15, 45);
    window("Good Hit Window", "Changes the amount of time you have\nfor hitting a \"Good\" in milliseconds.",
           "goodWindow", 90, 30, 15, 90);
    window("Bad Hit Window", "Changes the amount of time you have\nfor hitting a \"Bad\" in milliseconds.", "badWindow",
           135, 60, 15, 135);
    auto safeFrames = row("Safe Frames", "Changes how many frames you have for\nhitting a note earlier or late.",
                          "safeFrames", "float", Dynamic(10));
    // From 2 to 10 in steps of 0.1 there are 80 steps, which is why this row is a float.
    safeFrames->scrollSpeed = 5;
    safeFrames->minValue = Dynamic(2);
    safeFrames->maxValue = Dynamic(10);
    safeFrames->changeValue = Dynamic(0.1);

    build();
}

void GameplaySettingsSubState::onChangeHitsoundVolume() {
    // The volume is read from ClientPrefs, not from the option, so the new value must be stored
    // before onChange runs.
    FlxG::sound->play(Paths::sound("hitsound"), ClientPrefs::hitsoundVolume);
}

REFLECT_CLASS(GameplaySettingsSubState, "options.GameplaySettingsSubState", BaseOptionsMenu)
    .constructor<>()
    .method(REFLECTED(GameplaySettingsSubState::onChangeHitsoundVolume));
