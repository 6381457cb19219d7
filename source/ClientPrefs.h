#pragma once

#include "core/Dynamic.h"

#include <map>
#include <span>
#include <string>
#include <vector>

// The player's settings: plain statics read at the moment of use, written by the option pages
// and by scripts (by name, through the class's reflection), saved only by saveSettings.
class ClientPrefs {
public:
    static inline bool downScroll = false;
    static inline bool middleScroll = false;
    static inline bool opponentStrums = true;
    static inline bool showFPS = true;
    static inline bool flashing = true;
    static inline bool globalAntialiasing = true;
    static inline bool noteSplashes = true;
    static inline bool lowQuality = false;
    static inline bool shaders = true;
    static inline int framerate = 60;
    static inline bool cursing = true;
    static inline bool violence = true;
    static inline bool camZooms = true;
    static inline bool hideHud = false;
    static inline int noteOffset = 0;
    // Per note column (left, down, up, right): hue, saturation and brightness shift.
    static inline std::vector<std::vector<int>> arrowHSV = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    static inline bool ghostTapping = true;
    static inline std::string timeBarType = "Time Left";
    static inline bool scoreZoom = true;
    static inline bool noReset = false;
    static inline double healthBarAlpha = 1.0;
    static inline bool controllerMode = false;
    static inline double hitsoundVolume = 0.0;
    static inline std::string pauseMusic = "Tea Time";
    static inline bool checkForUpdates = true;
    static inline bool comboStacking = true;
    // The gameplay modifiers: a string-keyed map of variant values (read through getGameplaySetting).
    static Dynamic gameplaySettings;
    // Rating sprite x, y and combo numbers x, y, in pixels.
    static inline std::vector<int> comboOffset = {0, 0, 0, 0};
    static inline int ratingOffset = 0;
    static inline int sickWindow = 45;
    static inline int goodWindow = 90;
    static inline int badWindow = 135;
    static inline double safeFrames = 10.0;
    // Action name to key codes (-1 is an empty slot); saved in the "controls_v2" slot.
    static std::map<std::string, std::vector<int>> keyBinds;
    // The built-in bindings, kept by loadDefaultKeys with lists of their own.
    static inline std::map<std::string, std::vector<int>> defaultKeys;

    // The game's own save slots: the main slot (settings, scores, awards) and the key bindings'
    // slot, both under one path.
    static constexpr const char* SAVE_PATH = "tunesmith42";
    static constexpr const char* MAIN_SLOT = "rhymba";
    static constexpr const char* CONTROLS_SLOT = "controls_v2";

    // The frame rates the options page offers; loaded and script-written rates are held to them.
    static constexpr int MIN_FRAMERATE = 60;
    static constexpr int MAX_FRAMERATE = 240;

    static void loadDefaultKeys();
    static void saveSettings();
    static void loadPrefs();
    // The modifier under `name` when the map has that key (even when its value is null), else `defaultValue`.
    static Dynamic getGameplaySetting(const std::string& name, const Dynamic& defaultValue);
    static void reloadControls();
    // The codes without the empty slots (-1), in their order.
    static std::vector<int> copyKey(std::span<const int> arrayToCopy);

    static int clampFramerate(int value);
    // Makes the engine run at `framerate`: raising sets the update rate first, lowering the draw
    // rate first.
    static void applyFramerate();

    // The built-in modifier map (a new map each call).
    static Dynamic defaultGameplaySettings();
};
