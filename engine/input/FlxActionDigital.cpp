/*
 * Answers whether an action fires by asking its inputs in turn, and keeps that answer under the
 * current FlxInputContext frame number. update() is a plain check(), so a per-frame pass and a
 * direct question share the stored answer. Changing the list through the methods here clears the
 * stored frame, and the next question walks the inputs again. The block at the end registers the
 * class for use by name.
 */
#include "input/FlxActionDigital.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "input/FlxInputContext.h"
#include "input/FlxKey.h"

#include <algorithm>

FlxActionDigital::FlxActionDigital(std::string name, Callback callback)
    : name(std::move(name)), callback(std::move(callback)) {}

FlxActionDigital& FlxActionDigital::add(std::shared_ptr<FlxActionInput> input) {
    if (input && std::find(inputs.begin(), inputs.end(), input) == inputs.end()) {
        inputs.push_back(std::move(input));
        // Drops the stored answer, so an input added after this frame's check still counts in the
        // same frame.
        checkedFrame_ = 0;
    }
    return *this;
}

FlxActionDigital& FlxActionDigital::addKey(int key, FlxInputState trigger) {
    return add(std::make_shared<FlxActionInput>(FlxInputDevice::KEYBOARD, key, trigger));
}

FlxActionDigital& FlxActionDigital::addGamepad(int inputID, FlxInputState trigger, int gamepadID) {
    return add(std::make_shared<FlxActionInput>(FlxInputDevice::GAMEPAD, inputID, trigger, gamepadID));
}

void FlxActionDigital::remove(const std::shared_ptr<FlxActionInput>& input, bool destroy) {
    auto it = std::find(inputs.begin(), inputs.end(), input);
    if (it == inputs.end()) return;
    // Keeps the input alive past the erase: the parameter may refer to the very list element being
    // erased, and destroy() still needs the object.
    std::shared_ptr<FlxActionInput> held = *it;
    inputs.erase(it);
    checkedFrame_ = 0;
    if (destroy) held->destroy();
}

void FlxActionDigital::removeAll(bool destroy) {
    std::vector<std::shared_ptr<FlxActionInput>> old;
    // Emptied before the inputs are destroyed, so the action no longer lists them while that runs.
    old.swap(inputs);
    checkedFrame_ = 0;
    if (destroy)
        for (auto& input : old) input->destroy();
}

bool FlxActionDigital::check() {
    const uint64_t frame = FlxInputContext::frame();
    if (checkedFrame_ == frame) return triggered;
    // Marked before the callback runs: a callback that asks this same action again gets the stored
    // true instead of calling itself without end.
    checkedFrame_ = frame;
    triggered = false;
    for (const auto& input : inputs) {
        if (input->check(asPressed)) {
            triggered = true;
            break;
        }
    }
    // The walk over the inputs has ended here, so the callback may change the list without
    // upsetting the loop.
    if (triggered && callback) callback(*this);
    return triggered;
}

void FlxActionDigital::update() { check(); }

void FlxActionDigital::destroy() {
    removeAll(true);
    callback = nullptr;
    triggered = false;
}

// The callback, asPressed and remove() are not registered, so they stay out of reach by name.
REFLECT_CLASS(FlxActionDigital, "flixel.input.actions.FlxActionDigital")
    .factory([](std::vector<Dynamic>& a) { return std::make_shared<FlxActionDigital>(textOr(a, 0)); })
    .field(REFLECTED(FlxActionDigital::name))
    .field(REFLECTED(FlxActionDigital::inputs))
    .field(REFLECTED(FlxActionDigital::triggered))
    .methodFn("addKey", 2,
              [](FlxActionDigital& d, std::vector<Dynamic>& a) {
                  // The trigger comes in as a number, with 1 as its fallback. The chaining
                  // reference that addKey returns is dropped for an empty Dynamic.
                  d.addKey(intOr(a, 0, FlxKey::NONE), static_cast<FlxInputState>(intOr(a, 1, 1)));
                  return Dynamic();
              })
    .methodFn("addGamepad", -1,
              [](FlxActionDigital& d, std::vector<Dynamic>& a) {
                  int pad = intOr(a, 2, FlxInputDeviceID::FIRST_ACTIVE);
                  d.addGamepad(intOr(a, 0, -1), static_cast<FlxInputState>(intOr(a, 1, 1)), pad);
                  return Dynamic();
              })
    .methodFn("removeAll", -1,
              [](FlxActionDigital& d, std::vector<Dynamic>& a) {
                  d.removeAll(boolOr(a, 0, true));
                  return Dynamic();
              })
    .method(REFLECTED(FlxActionDigital::check))
    .method(REFLECTED(FlxActionDigital::update))
    .method(REFLECTED(FlxActionDigital::destroy));
