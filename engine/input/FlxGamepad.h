#pragma once

#include "input/FlxGamepadInputID.h"
#include "input/FlxInputState.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

typedef struct _SDL_GameController SDL_GameController;

class FlxGamepad;

// One input state of a pad read by input name (pad.justPressed.A), for access by name.
struct FlxGamepadButtonList {
    const FlxGamepad* gamepad = nullptr;
    FlxInputState state = FlxInputState::PRESSED;
    bool check(int inputID) const;
};

// One gamepad as SDL's game-controller map presents it: buttons, sticks and triggers under
// FlxGamepadInputID ids. The manager feeds it SDL's events and updates it once per frame.
class FlxGamepad {
public:
    static constexpr float DEFAULT_DEAD_ZONE = 0.15f;

    // `controller` may be null for a pad fed by hand; the gamepad closes nothing itself.
    FlxGamepad(int id, int32_t instanceId, SDL_GameController* controller);

    // The place in the manager's list; stays while the pad is connected.
    int id() const { return id_; }
    int32_t instanceId() const { return instanceId_; }
    SDL_GameController* controller() const { return controller_; }
    bool connected() const { return connected_; }
    // A disconnected pad lets go of its SDL controller, which the manager has closed.
    void setConnected(bool connected) {
        connected_ = connected;
        if (!connected) controller_ = nullptr;
    }

    // Stick and trigger values closer to rest than this read as 0, and the digital stick
    // directions and trigger buttons go down beyond it.
    float deadZone() const { return deadZone_; }
    void setDeadZone(float deadZone);

    void update();
    void reset();

    // ANY: some input is in the state; NONE: no input is.
    bool checkStatus(int inputID, FlxInputState state) const;
    bool pressed(int inputID) const { return checkStatus(inputID, FlxInputState::PRESSED); }
    bool justPressed(int inputID) const { return checkStatus(inputID, FlxInputState::JUST_PRESSED); }
    bool justReleased(int inputID) const { return checkStatus(inputID, FlxInputState::JUST_RELEASED); }
    bool released(int inputID) const { return checkStatus(inputID, FlxInputState::RELEASED); }
    // By exact (upper-case) input name; nothing for a text that names no input.
    std::optional<bool> checkByName(std::string_view name, FlxInputState state) const;

    bool anyPressed(std::span<const int> ids) const { return anyCheck(ids, FlxInputState::PRESSED); }
    bool anyJustPressed(std::span<const int> ids) const { return anyCheck(ids, FlxInputState::JUST_PRESSED); }
    bool anyJustReleased(std::span<const int> ids) const { return anyCheck(ids, FlxInputState::JUST_RELEASED); }
    bool anyPressed(std::initializer_list<int> ids) const { return anyPressed(std::span(ids.begin(), ids.size())); }
    bool anyJustPressed(std::initializer_list<int> ids) const {
        return anyJustPressed(std::span(ids.begin(), ids.size()));
    }
    bool anyJustReleased(std::initializer_list<int> ids) const {
        return anyJustReleased(std::span(ids.begin(), ids.size()));
    }
    bool anyCheck(std::span<const int> ids, FlxInputState state) const;
    bool anyButton(FlxInputState state = FlxInputState::PRESSED) const;
    // Some button held or some stick or trigger off rest.
    bool anyInput() const;

    int firstPressedID() const { return firstWith(FlxInputState::PRESSED); }
    int firstJustPressedID() const { return firstWith(FlxInputState::JUST_PRESSED); }
    int firstJustReleasedID() const { return firstWith(FlxInputState::JUST_RELEASED); }

    // Whether this pad has the input as a digital button at all (TILT_*, POINTER_*, DPAD and
    // the stick ids are not buttons).
    bool hasInput(int inputID) const;

    // Stick axes from -1 to 1 after the dead zone; stickID is LEFT_ANALOG_STICK or RIGHT_ANALOG_STICK.
    float getXAxis(int stickID) const;
    float getYAxis(int stickID) const;
    // LEFT_TRIGGER or RIGHT_TRIGGER from 0 to 1 after the dead zone; a stick id gives its x axis.
    float getAxis(int inputID) const;

    // SDL game-controller button and axis numbers. Answer whether the event was input at all.
    bool handleButton(int sdlButton, bool down);
    bool handleAxis(int sdlAxis, int16_t value);

private:
    enum Axis { LEFT_X, LEFT_Y, RIGHT_X, RIGHT_Y, TRIGGER_LEFT, TRIGGER_RIGHT, AXIS_COUNT };

    float applyDeadZone(float value) const;
    void setDigital(int inputID, bool down);
    void deriveDigital();
    int firstWith(FlxInputState state) const;

    int id_;
    int32_t instanceId_;
    SDL_GameController* controller_;
    bool connected_ = true;
    float deadZone_ = DEFAULT_DEAD_ZONE;
    std::array<float, AXIS_COUNT> axes_{};
    std::array<FlxInputTracker, FlxGamepadInputID::ID_LIMIT> inputs_{};
};
