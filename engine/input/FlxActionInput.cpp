/*
 * Turns one binding into a yes or no by routing its id and trigger state to the keyboard, mouse or
 * gamepad manager that FlxInputContext currently offers. A device that is not there answers false,
 * so a binding can exist before its device does.
 */
#include "input/FlxActionInput.h"

#include "input/FlxGamepadManager.h"
#include "input/FlxInputContext.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"

std::string_view toString(FlxInputDevice device) {
    switch (device) {
        case FlxInputDevice::NONE:
            return "NONE";
        case FlxInputDevice::KEYBOARD:
            return "KEYBOARD";
        case FlxInputDevice::MOUSE:
            return "MOUSE";
        case FlxInputDevice::GAMEPAD:
            return "GAMEPAD";
        case FlxInputDevice::OTHER:
            return "OTHER";
    }
    // Reached only by a value outside the enum, such as one cast from a number.
    return "NONE";
}

FlxActionInput::FlxActionInput(FlxInputDevice device, int inputID, FlxInputState trigger, int deviceID)
    : device(device), deviceID(deviceID), inputID(inputID), trigger(trigger) {}

bool FlxActionInput::check(bool asPressed) const {
    switch (device) {
        case FlxInputDevice::KEYBOARD: {
            const FlxKeyboard* keys = FlxInputContext::keys();
            if (keys == nullptr) return false;
            return asPressed ? keys->checkAsPressed(inputID, trigger) : keys->checkStatus(inputID, trigger);
        }
        case FlxInputDevice::MOUSE: {
            const FlxMouse* mouse = FlxInputContext::mouse();
            // The range is tested before the cast, so the mouse is never asked about a number
            // beyond its named buttons.
            if (mouse == nullptr || inputID < 0 || inputID > static_cast<int>(FlxMouseButtonID::RIGHT)) return false;
            const auto button = static_cast<FlxMouseButtonID>(inputID);
            return asPressed ? mouse->checkAsPressed(button, trigger) : mouse->checkStatus(button, trigger);
        }
        case FlxInputDevice::GAMEPAD: {
            const FlxGamepadManager* pads = FlxInputContext::gamepads();
            if (pads == nullptr) return false;
            // ALL is negative like the other special ids, so it must be picked out before deviceID
            // is treated as a real pad id.
            if (deviceID == FlxInputDeviceID::ALL) return pads->anyCheck(inputID, trigger);
            const FlxGamepad* pad =
                deviceID == FlxInputDeviceID::FIRST_ACTIVE ? pads->firstActive() : pads->getByID(deviceID);
            // asPressed has no effect on gamepads.
            return pad != nullptr && pad->connected() && pad->checkStatus(inputID, trigger);
        }
        default:
            return false;
    }
}
