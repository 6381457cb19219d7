#pragma once

#include <cstdint>

class FlxKeyboard;
class FlxMouse;
class FlxGamepadManager;

// The devices that action inputs read, and the input frame number by which actions cache
// their answer. The game object installs its devices; any device update starts a new frame.
class FlxInputContext {
public:
    static void set(FlxKeyboard* keys, FlxMouse* mouse, FlxGamepadManager* gamepads);
    static FlxKeyboard* keys();
    static FlxMouse* mouse();
    static FlxGamepadManager* gamepads();

    static uint64_t frame();
    static void advanceFrame();
};
