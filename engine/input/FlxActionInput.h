#pragma once

#include "input/FlxInputState.h"

#include <string_view>

enum class FlxInputDevice { NONE, KEYBOARD, MOUSE, GAMEPAD, OTHER };

std::string_view toString(FlxInputDevice device);

// Device ids an input can name besides a gamepad's own id.
struct FlxInputDeviceID {
    static constexpr int ALL = -1;
    static constexpr int FIRST_ACTIVE = -2;
    static constexpr int NONE = -3;
};

// One binding of an action: a key, a gamepad input or a mouse button (its FlxMouseButtonID
// number) that fires the action while it is in the trigger state. It reads the devices of
// FlxInputContext and keeps no state of its own.
class FlxActionInput {
public:
    FlxActionInput(FlxInputDevice device, int inputID, FlxInputState trigger,
                   int deviceID = FlxInputDeviceID::FIRST_ACTIVE);

    FlxInputDevice device;
    // For gamepads: the pad's id, ALL for any pad, FIRST_ACTIVE for the manager's firstActive.
    int deviceID;
    int inputID;
    FlxInputState trigger;

    // The input is in its trigger state this frame; with `asPressed`, a key or mouse button as
    // pressed, whatever its device's `enabled` switch or a reset hides.
    bool check(bool asPressed = false) const;
    void update() {}
    void destroy() {}
};
