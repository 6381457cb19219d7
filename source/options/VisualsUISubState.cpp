/*
 * Fills an options page with rows for display settings and reacts at once to two of them. The
 * constructor declares the rows through a small helper and calls build() last. The callbacks read
 * the new value from ClientPrefs, so it must be stored before they run. Changing the pause song
 * replaces or mutes the current music, and changedMusic tells destroy() to bring the menu track
 * back.
 */
#include "options/VisualsUISubState.h"

#include "ClientPrefs.h"
#include "Main.h"
#include "Paths.h"
#include "options/Option.h"

#include "core/ClassBuilder.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxFPS.h"
#include "flixel/system/FlxG.h"

VisualsUISubState::VisualsUISubState() {
    title = "Visuals and UI";
    rpcTitle = "Visuals & UI Settings Menu";

    // Adds the row to the page and returns it, so the caller can adjust bounds or attach a
    // callback. The variable text must match a ClientPrefs setting exactly, as Option finds it by
    // name.
    auto row = [this](const char* name, const char* description, const char* variable, const char* type,
                      const Dynamic& defaultValue,
                      const std::optional<std::vector<std::string>>& choices = std::nullopt) {
        auto option = std::make_shared<Option>(name, description, variable, type, defaultValue, choices);
        addOption(option);
        return option;
    };

    row("Note Splashes", "If unchecked, hitting \"Sick!\" notes won't show particles.", "noteSplashes", "bool",
        Dynamic(true));
    row("Hide HUD", "If checked, hides most HUD elements.", "hideHud", "bool", Dynamic(false));
    row("Time Bar:", "What should the Time Bar display?", "timeBarType", "string", Dynamic("Time Left"),
        std::vector<std::string>{"Time Left", "Time Elapsed", "Song Name", "Disabled"});
    row("Flashing Lights", "Uncheck this if you're sensitive to flashing lights!", "flashing", "bool", Dynamic(true));
    row("Camera Zooms", "If unchecked, the camera won't zoom in on a beat hit.", "camZooms", "bool", Dynamic(true));
    row("Score Text Zoom on Hit", "If unchecked, disables the Score text zooming\neverytime you hit a note.",
        "scoreZoom", "bool", Dynamic(true));
    auto healthBar = row("Health Bar Transparency", "How much transparent should the health bar and icons be.",
                         "healthBarAlpha", "percent", Dynamic(1));
    // Option's constructor has already applied its percent presets, so these lines must follow it.
    // They replace the 0.01 step with 0.1, which moves the shown value by ten points.
    healthBar->scrollSpeed = 1.6;
    healthBar->minValue = Dynamic(0.0);
    healthBar->maxValue = Dynamic(1);
    healthBar->changeValue = Dynamic(0.1);
    healthBar->decimals = 1;
    auto fps = row("FPS Counter", "If unchecked, hides FPS Counter.", "showFPS", "bool", Dynamic(true));
    // The callback holds a plain this pointer, so it must not be run after the page is gone. The
    // same goes for the pause song's.
    fps->onChange = [this] { onChangeFPSCounter(); };
    auto pause = row("Pause Screen Song:", "What song do you prefer for the Pause Screen?", "pauseMusic", "string",
                     Dynamic("Tea Time"), std::vector<std::string>{"None", "Breakfast", "Tea Time"});
    pause->onChange = [this] { onChangePauseMusic(); };
    row("Combo Stacking",
        "If unchecked, Ratings and Combo won't stack, saving on System Memory and making them easier to read",
        "comboStacking", "bool", Dynamic(true));

    // Stays after the last row, so that bounds and callbacks are in place when it runs.
    build();
}

void VisualsUISubState::onChangeFPSCounter() {
    if (Main::fpsVar) Main::fpsVar->visible = ClientPrefs::showFPS;
}

void VisualsUISubState::onChangePauseMusic() {
    if (ClientPrefs::pauseMusic == "None") {
        // "None" turns the volume down without stopping the track, and there may be no music
        // object to turn down.
        if (FlxG::sound->music) FlxG::sound->music->setVolume(0);
    } else {
        FlxG::sound->playMusic(Paths::music(Paths::formatToSongPath(ClientPrefs::pauseMusic)));
    }
    // Set for "None" as well, because the muted menu track also has to be restored.
    changedMusic = true;
}

void VisualsUISubState::destroy() {
    if (changedMusic) {
        // Clearing the flag first means a second destroy() does not restart the music.
        changedMusic = false;
        FlxG::sound->playMusic(Paths::music("freakyMenu"));
    }
    BaseOptionsMenu::destroy();
}

REFLECT_CLASS(VisualsUISubState, "options.VisualsUISubState", BaseOptionsMenu)
    .constructor<>()
    .field(REFLECTED(VisualsUISubState::changedMusic))
    .method(REFLECTED(VisualsUISubState::onChangeFPSCounter))
    .method(REFLECTED(VisualsUISubState::onChangePauseMusic))
    .method(REFLECTED(VisualsUISubState::destroy));
