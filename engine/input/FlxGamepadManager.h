#pragma once

#include "sys/EventLoop.h"

#include "input/FlxGamepad.h"
#include "input/FlxInputState.h"

#include <cstdint>
#include <memory>
#include <vector>

union SDL_Event;

// The gamepads: opened and closed as SDL reports controllers added and removed, each at the
// first free place of the list (its id), so a pad that reconnects may take a place another left.
class FlxGamepadManager : public EventListener {
public:
    FlxGamepadManager();
    ~FlxGamepadManager();
    FlxGamepadManager(const FlxGamepadManager&) = delete;
    FlxGamepadManager& operator=(const FlxGamepadManager&) = delete;

    void onEvent(const SDL_Event& event) override;
    // Once per frame, before the state update.
    void update();
    // Every input of every pad released, without events.
    void reset();

    int numActiveGamepads() const { return static_cast<int>(active_.size()); }
    // The pad at a place of the list, or null when the list is shorter or the place is empty.
    FlxGamepad* getByID(int id) const;
    // The connected pads in id order.
    const std::vector<FlxGamepad*>& getActiveGamepads() const { return active_; }
    std::vector<int> getActiveGamepadIDs() const;
    // The pad that gave input first, and the one that gave input last; null until one did.
    FlxGamepad* firstActive() const { return firstActive_; }
    FlxGamepad* lastActive() const { return lastActive_; }

    bool anyPressed(int inputID) const { return anyCheck(inputID, FlxInputState::PRESSED); }
    bool anyJustPressed(int inputID) const { return anyCheck(inputID, FlxInputState::JUST_PRESSED); }
    bool anyJustReleased(int inputID) const { return anyCheck(inputID, FlxInputState::JUST_RELEASED); }
    // Some connected pad has the input in the state (ANY and NONE as the pad answers them).
    bool anyCheck(int inputID, FlxInputState state) const;
    bool anyButton(FlxInputState state = FlxInputState::PRESSED) const;
    bool anyInput() const;

    // Applies to every pad, and to pads connected later.
    float deadZone() const { return deadZone_; }
    void setDeadZone(float deadZone);

    // Takes over an opened SDL controller; the manager closes it when the pad goes. Returns the
    // pad already held for that instance when there is one.
    FlxGamepad* connect(int32_t instanceId, SDL_GameController* controller);
    void disconnect(int32_t instanceId);
    FlxGamepad* findByInstance(int32_t instanceId) const;

private:
    void rebuildActive();
    void noteInput(FlxGamepad* pad);

    std::vector<std::unique_ptr<FlxGamepad>> gamepads_;
    std::vector<std::unique_ptr<FlxGamepad>> retired_;
    std::vector<FlxGamepad*> active_;
    FlxGamepad* firstActive_ = nullptr;
    FlxGamepad* lastActive_ = nullptr;
    float deadZone_ = FlxGamepad::DEFAULT_DEAD_ZONE;
};
