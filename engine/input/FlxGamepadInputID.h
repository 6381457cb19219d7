#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// Gamepad input identifiers, independent of the pad's make. Buttons, the analog sticks and
// triggers, and the four directions of each stick read as digital buttons.
struct FlxGamepadInputID {
    static constexpr int ANY = -2;
    static constexpr int NONE = -1;

    static constexpr int A = 0;
    static constexpr int B = 1;
    static constexpr int X = 2;
    static constexpr int Y = 3;
    static constexpr int LEFT_SHOULDER = 4;
    static constexpr int RIGHT_SHOULDER = 5;
    static constexpr int BACK = 6;
    static constexpr int START = 7;
    static constexpr int LEFT_STICK_CLICK = 8;
    static constexpr int RIGHT_STICK_CLICK = 9;
    static constexpr int GUIDE = 10;
    static constexpr int DPAD_UP = 11;
    static constexpr int DPAD_DOWN = 12;
    static constexpr int DPAD_LEFT = 13;
    static constexpr int DPAD_RIGHT = 14;
    static constexpr int LEFT_TRIGGER_BUTTON = 15;
    static constexpr int RIGHT_TRIGGER_BUTTON = 16;
    static constexpr int LEFT_TRIGGER = 17;
    static constexpr int RIGHT_TRIGGER = 18;
    static constexpr int LEFT_ANALOG_STICK = 19;
    static constexpr int RIGHT_ANALOG_STICK = 20;
    static constexpr int DPAD = 21;
    static constexpr int TILT_PITCH = 22;
    static constexpr int TILT_ROLL = 23;
    static constexpr int POINTER_X = 24;
    static constexpr int POINTER_Y = 25;
    static constexpr int EXTRA_0 = 30;
    static constexpr int EXTRA_1 = 31;
    static constexpr int EXTRA_2 = 32;
    static constexpr int EXTRA_3 = 33;
    static constexpr int LEFT_STICK_DIGITAL_UP = 34;
    static constexpr int LEFT_STICK_DIGITAL_RIGHT = 35;
    static constexpr int LEFT_STICK_DIGITAL_DOWN = 36;
    static constexpr int LEFT_STICK_DIGITAL_LEFT = 37;
    static constexpr int RIGHT_STICK_DIGITAL_UP = 38;
    static constexpr int RIGHT_STICK_DIGITAL_RIGHT = 39;
    static constexpr int RIGHT_STICK_DIGITAL_DOWN = 40;
    static constexpr int RIGHT_STICK_DIGITAL_LEFT = 41;

    // Input states are kept in an array indexed by id: every id is below this.
    static constexpr int ID_LIMIT = 42;

    // Id to name for every named input, ANY included; NONE has no name.
    static const std::map<int, std::string>& toStringMap();
    static const std::map<std::string, int, std::less<>>& fromStringMap();

    static std::optional<std::string_view> toString(int id);
    // The id of a name in any letter case; NONE for a name that is no input.
    static int fromString(std::string_view name);
    // The id of an exactly written (upper-case) name, or nothing.
    static std::optional<int> lookup(std::string_view exactName);
};
