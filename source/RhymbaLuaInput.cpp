/*
 * Answers a script's questions about the mouse, keyboard, gamepads and the game's own actions.
 * Most functions in RhymbaLuaInput only fix the input state, axis or action suffix and pass the
 * call to a shared helper, which reads the script's arguments by position and asks FlxG or the
 * game. No answer is stored, so each holds for the moment of the call. A missing device gives
 * false, zero or nil.
 */
#include <string>

#include "PlayState.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "input/FlxGamepad.h"
#include "input/FlxGamepadInputID.h"
#include "input/FlxGamepadManager.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"

namespace {

// Only the exact words pick the other buttons; anything else is the left one.
FlxMouseButtonID mouseButton(const std::string& word) {
    if (word == "middle") return FlxMouseButtonID::MIDDLE;
    if (word == "right") return FlxMouseButtonID::RIGHT;
    return FlxMouseButtonID::LEFT;
}

Dynamic mouseQuery(HostCall& call, FlxInputState state) {
    return Dynamic(FlxG::mouse && FlxG::mouse->checkStatus(mouseButton(call.args.text(0, "")), state));
}

// A key name gives its state; any other text nil.
Dynamic keyboardQuery(HostCall& call, FlxInputState state) {
    // No keyboard gives nil, the same as an unknown key name, while the mouse and gamepad queries
    // give false.
    if (!FlxG::keys) return {};
    const auto answer = FlxG::keys->checkByName(call.args.text(0, ""), state);
    return answer ? Dynamic(*answer) : Dynamic();
}

Dynamic anyGamepadQuery(HostCall& call, FlxInputState state) {
    if (!FlxG::gamepads) return Dynamic(false);
    return Dynamic(FlxG::gamepads->anyCheck(FlxGamepadInputID::fromString(call.args.text(0, "")), state));
}

// Entry id of the active gamepads, or none.
const FlxGamepad* gamepad(int id) {
    // The id is a position in the list: with two active pads 0 and 1 are valid, and -1 or 2 gives
    // null. Callers take null as not pressed or a stick at rest.
    if (!FlxG::gamepads || id < 0) return nullptr;
    const auto& pads = FlxG::gamepads->getActiveGamepads();
    return size_t(id) < pads.size() ? pads[size_t(id)] : nullptr;
}

Dynamic gamepadQuery(HostCall& call, FlxInputState state) {
    const FlxGamepad* pad = gamepad(call.args.integer(0));
    // Argument 0 is the pad, so the button name is argument 1. A name without an answer counts as
    // not pressed.
    return Dynamic(pad && pad->checkByName(call.args.text(1, ""), state).value_or(false));
}

// Argument 1 picks the stick: true or left out is the left one, false the right one.
int stickOf(HostCall& call) {
    return call.args.boolean(1, true) ? FlxGamepadInputID::LEFT_ANALOG_STICK : FlxGamepadInputID::RIGHT_ANALOG_STICK;
}

// The game's own actions, by the player's bindings; "space" is the space bar whatever they are.
Dynamic actionQuery(HostCall& call, const char* suffix, FlxInputState state, bool noteOnly) {
    const std::string word = call.args.text(0, "");
    if (word == "space") return Dynamic(FlxG::keys && FlxG::keys->checkStatus(FlxKey::SPACE, state));
    static const char* const NOTES[][2] = {
        {"left", "NOTE_LEFT"}, {"down", "NOTE_DOWN"}, {"up", "NOTE_UP"}, {"right", "NOTE_RIGHT"}};
    // The suffix carries the moment here, not state: "left" becomes NOTE_LEFT_P from
    // keyJustPressed, NOTE_LEFT from keyPressed and NOTE_LEFT_R from keyReleased.
    for (const auto& [name, action] : NOTES)
        if (word == name) return Dynamic(HostLookup::game().getControl(std::string(action) + suffix));
    // Menu words count only for keyJustPressed, the one caller that passes false; their actions
    // are asked for without the suffix.
    if (noteOnly) return Dynamic(false);
    static const char* const MENUS[][2] = {
        {"accept", "ACCEPT"}, {"back", "BACK"}, {"pause", "PAUSE"}, {"reset", "RESET"}};
    for (const auto& [name, action] : MENUS)
        if (word == name) return Dynamic(HostLookup::game().getControl(action));
    return Dynamic(false);
}

// Turns the pointer into a position in the camera's view with the zoom undone. Zoom spreads from
// the camera's middle, so half of the growth is added before dividing. With origin 0, width 1280,
// zoom 2 and initial zoom 1, pointer 0 gives (0 + 640) / 2 = 320, and pointer 640 stays 640.
double mouseIn(HostCall& call, bool vertical) {
    if (!FlxG::mouse) return 0;
    const auto cam = RhymbaLua::cameraFromString(call.args.text(0, ""));
    const double pointer = vertical ? FlxG::mouse->gameY() : FlxG::mouse->gameX();
    const double origin = vertical ? cam->y : cam->x;
    const double size = vertical ? cam->height : cam->width;
    return (pointer - origin + 0.5 * size * (cam->zoom - cam->initialZoom)) / cam->zoom;
}

}  // namespace

namespace RhymbaLuaInput {

Dynamic mouseClicked(HostCall& call) { return mouseQuery(call, FlxInputState::JUST_PRESSED); }
Dynamic mousePressed(HostCall& call) { return mouseQuery(call, FlxInputState::PRESSED); }
Dynamic mouseReleased(HostCall& call) { return mouseQuery(call, FlxInputState::JUST_RELEASED); }

Dynamic keyboardJustPressed(HostCall& call) { return keyboardQuery(call, FlxInputState::JUST_PRESSED); }
Dynamic keyboardPressed(HostCall& call) { return keyboardQuery(call, FlxInputState::PRESSED); }
Dynamic keyboardReleased(HostCall& call) { return keyboardQuery(call, FlxInputState::JUST_RELEASED); }

Dynamic anyGamepadJustPressed(HostCall& call) { return anyGamepadQuery(call, FlxInputState::JUST_PRESSED); }
Dynamic anyGamepadPressed(HostCall& call) { return anyGamepadQuery(call, FlxInputState::PRESSED); }
Dynamic anyGamepadReleased(HostCall& call) { return anyGamepadQuery(call, FlxInputState::JUST_RELEASED); }

Dynamic gamepadAnalogX(HostCall& call) {
    const FlxGamepad* pad = gamepad(call.args.integer(0));
    return Dynamic(pad ? double(pad->getXAxis(stickOf(call))) : 0.0);
}

Dynamic gamepadAnalogY(HostCall& call) {
    const FlxGamepad* pad = gamepad(call.args.integer(0));
    return Dynamic(pad ? double(pad->getYAxis(stickOf(call))) : 0.0);
}

Dynamic gamepadJustPressed(HostCall& call) { return gamepadQuery(call, FlxInputState::JUST_PRESSED); }
Dynamic gamepadPressed(HostCall& call) { return gamepadQuery(call, FlxInputState::PRESSED); }
Dynamic gamepadReleased(HostCall& call) { return gamepadQuery(call, FlxInputState::JUST_RELEASED); }

Dynamic keyJustPressed(HostCall& call) { return actionQuery(call, "_P", FlxInputState::JUST_PRESSED, false); }
Dynamic keyPressed(HostCall& call) { return actionQuery(call, "", FlxInputState::PRESSED, true); }
Dynamic keyReleased(HostCall& call) { return actionQuery(call, "_R", FlxInputState::JUST_RELEASED, true); }

Dynamic getMouseX(HostCall& call) { return Dynamic(mouseIn(call, false)); }
Dynamic getMouseY(HostCall& call) { return Dynamic(mouseIn(call, true)); }

}  // namespace RhymbaLuaInput
