#include "input/FlxInputContext.h"

namespace {
FlxKeyboard* currentKeys = nullptr;
FlxMouse* currentMouse = nullptr;
FlxGamepadManager* currentGamepads = nullptr;
// Starts at 1 so that an action that never checked differs from every frame.
uint64_t currentFrame = 1;
}  // namespace

void FlxInputContext::set(FlxKeyboard* keys, FlxMouse* mouse, FlxGamepadManager* gamepads) {
    currentKeys = keys;
    currentMouse = mouse;
    currentGamepads = gamepads;
    ++currentFrame;
}

FlxKeyboard* FlxInputContext::keys() { return currentKeys; }
FlxMouse* FlxInputContext::mouse() { return currentMouse; }
FlxGamepadManager* FlxInputContext::gamepads() { return currentGamepads; }
uint64_t FlxInputContext::frame() { return currentFrame; }
void FlxInputContext::advanceFrame() { ++currentFrame; }
