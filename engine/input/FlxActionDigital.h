#pragma once

#include "core/Object.h"
#include "input/FlxActionInput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A named yes/no action: triggered in a frame when at least one of its inputs is in its
// trigger state. The answer is worked out once per input frame, however often it is asked.
class FlxActionDigital : public Object {
public:
    using Callback = std::function<void(FlxActionDigital&)>;

    explicit FlxActionDigital(std::string name = "", Callback callback = {});

    std::string name;
    // Called by the check that finds the action triggered, once per frame.
    Callback callback;
    // In the order they were added; the same input object may sit in several actions.
    std::vector<std::shared_ptr<FlxActionInput>> inputs;
    // The answer of the last check.
    bool triggered = false;
    // Reads its keys and mouse buttons as pressed, whatever their devices' switches or a reset
    // hide: for the game's own actions that no script reaches (not reachable by name).
    bool asPressed = false;

    // Appends the input unless this very object is already in the list.
    FlxActionDigital& add(std::shared_ptr<FlxActionInput> input);
    // Each call appends a new input, even when an equal one is there.
    FlxActionDigital& addKey(int key, FlxInputState trigger);
    FlxActionDigital& addGamepad(int inputID, FlxInputState trigger, int gamepadID = FlxInputDeviceID::FIRST_ACTIVE);
    // Takes this object out of the list; `destroy` also destroys it, which an action that
    // shares it would notice.
    void remove(const std::shared_ptr<FlxActionInput>& input, bool destroy = false);
    void removeAll(bool destroy = true);

    bool check();
    void update();
    void destroy();

private:
    uint64_t checkedFrame_ = 0;
};
