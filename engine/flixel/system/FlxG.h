#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/FlxRandom.h"
#include "core/FlxRect.h"
#include "core/FlxSave.h"
#include "flixel/FlxBasic.h"
#include "flixel/system/FlxCameraFrontEnd.h"
#include "flixel/system/FlxState.h"
#include "flixel/util/FlxSignal.h"
#include "gfx/FlxGraphic.h"

class FlxGame;
class FlxCamera;
class FlxKeyboard;
class FlxMouse;
class FlxGamepadManager;
class FlxSoundFrontEnd;

// Managers updated by the loop after the state (tweens, timers). Members update in order.
class FlxPluginFrontEnd {
public:
    std::vector<std::shared_ptr<FlxBasic>> list;
    std::shared_ptr<FlxBasic> add(std::shared_ptr<FlxBasic> plugin);
    void remove(const std::shared_ptr<FlxBasic>& plugin);
    void update(double elapsed);
    void draw();
};

// The global services of the framework.
class FlxG {
public:
    // Game area size in game pixels.
    static int width;
    static int height;
    // Seconds the current frame covers (scaled by timeScale, at most maxElapsed).
    static double elapsed;
    static double timeScale;
    static double maxElapsed;
    // Frames per second of updates and draws; read by the loop each frame.
    static int updateFramerate;
    static int drawFramerate;
    // Pause the game (no updates) while the window is unfocused.
    static bool autoPause;
    static FlxRect worldBounds;

    static FlxGame* game;
    // The current state (nullptr before the first one).
    static std::shared_ptr<FlxState> state();

    static FlxCameraFrontEnd cameras;
    // The main camera (first added by cameras.reset()).
    static std::shared_ptr<FlxCamera> camera;
    static FlxGraphicCache& bitmap;
    static FlxRandom random;
    static FlxPluginFrontEnd plugins;
    static FlxGameSignals signals;
    // The game's main save slot (bound by the game at start-up; unbound until then).
    static FlxSave save;

    // Input and sound services; null until the game object exists.
    static FlxKeyboard* keys;
    static FlxMouse* mouse;
    static FlxGamepadManager* gamepads;
    static FlxSoundFrontEnd* sound;

    // Leaves the current state at the next frame boundary; the latest request in a frame wins.
    static void switchState(std::shared_ptr<FlxState> next);
    static void switchState(FlxStateFactory factory);
    template <class T, class... Args> static void switchTo(Args... args) {
        switchState(FlxStateFactory([=]() -> std::shared_ptr<FlxState> { return std::make_shared<T>(args...); }));
    }
    // A fresh instance of the current state (through its factory) at the next frame boundary.
    static void resetState();
    // Back to the game's initial state, as at start-up.
    static void resetGame();

    static bool fullscreen();
    static void setFullscreen(bool value);
    // Engine tick count, milliseconds since start.
    static int64_t getTicks();
};
