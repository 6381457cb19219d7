/*
 * Holds the state of one game controller: SDL button and axis values come in through handleButton
 * and handleAxis, and the queries read what these stored. Buttons go straight to per-input
 * trackers, while axes are kept raw and also drive trackers for stick directions and triggers. The
 * dead zone is applied when an axis is read, so changing it affects values already stored.
 * update() steps the trackers and leaves the axes alone. The registrations at the end expose the
 * pad and its button lists by name.
 */
#include "input/FlxGamepad.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using ID = FlxGamepadInputID;

namespace {

// Buttons without a counterpart give NONE, which handleButton ignores. The paddles map to EXTRA_0
// to EXTRA_3 in order, and hasInput relies on that same order.
int fromSdlButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return ID::A;
        case SDL_CONTROLLER_BUTTON_B:
            return ID::B;
        case SDL_CONTROLLER_BUTTON_X:
            return ID::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return ID::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return ID::BACK;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return ID::GUIDE;
        case SDL_CONTROLLER_BUTTON_START:
            return ID::START;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return ID::LEFT_STICK_CLICK;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return ID::RIGHT_STICK_CLICK;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return ID::LEFT_SHOULDER;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return ID::RIGHT_SHOULDER;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return ID::DPAD_UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return ID::DPAD_DOWN;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return ID::DPAD_LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return ID::DPAD_RIGHT;
        case SDL_CONTROLLER_BUTTON_PADDLE1:
            return ID::EXTRA_0;
        case SDL_CONTROLLER_BUTTON_PADDLE2:
            return ID::EXTRA_1;
        case SDL_CONTROLLER_BUTTON_PADDLE3:
            return ID::EXTRA_2;
        case SDL_CONTROLLER_BUTTON_PADDLE4:
            return ID::EXTRA_3;
        default:
            return ID::NONE;
    }
}

// Tells which ids have a tracker. The queries use it as the guard before they index inputs_, so
// both ranges depend on the order of the id constants and must stay within that array.
bool isDigitalInput(int id) {
    return (id >= ID::A && id <= ID::RIGHT_TRIGGER) || (id >= ID::EXTRA_0 && id <= ID::RIGHT_STICK_DIGITAL_LEFT);
}

}  // namespace

FlxGamepad::FlxGamepad(int id, int32_t instanceId, SDL_GameController* controller)
    : id_(id), instanceId_(instanceId), controller_(controller) {}

void FlxGamepad::setDeadZone(float deadZone) {
    // A NaN would pass through the clamp and make every later comparison with the dead zone false.
    if (!std::isfinite(deadZone)) return;
    deadZone_ = std::clamp(deadZone, 0.0f, 1.0f);
    // The threshold has moved, so held sticks are judged again at once: a stick at 0.3 goes down
    // when the zone drops from 0.5 to 0.2, without a new axis event.
    deriveDigital();
}

void FlxGamepad::update() {
    for (FlxInputTracker& t : inputs_) t.update();
}

void FlxGamepad::reset() {
    for (FlxInputTracker& t : inputs_) t.reset();
    // deriveDigital reads all axes on any axis event, so an old value left here would press its
    // direction again when another axis moves. Until its next event, a stick still held over reads
    // as centred.
    axes_.fill(0.0f);
}

bool FlxGamepad::hasInput(int inputID) const {
    if (!isDigitalInput(inputID)) return false;
    // Only the paddles are looked up on the device, by offset: EXTRA_2 asks for PADDLE1 + 2, which
    // is PADDLE3. The other digital inputs are taken as present, and so are the paddles when there
    // is no controller.
    if (inputID >= ID::EXTRA_0 && inputID <= ID::EXTRA_3 && controller_ != nullptr)
        return SDL_GameControllerHasButton(controller_, static_cast<SDL_GameControllerButton>(
                                                            SDL_CONTROLLER_BUTTON_PADDLE1 + (inputID - ID::EXTRA_0))) ==
               SDL_TRUE;
    return true;
}

bool FlxGamepad::checkStatus(int inputID, FlxInputState state) const {
    // ANY and NONE are questions about the whole pad and have no tracker, so they are handled
    // before the range test. NONE with PRESSED is true while nothing is pressed.
    if (inputID == ID::ANY) return anyButton(state);
    if (inputID == ID::NONE) return !anyButton(state);
    if (!isDigitalInput(inputID)) return false;
    return inputs_[inputID].hasState(state);
}

// An empty result means the name is unknown, which differs from a known input that is not in the
// state.
std::optional<bool> FlxGamepad::checkByName(std::string_view name, FlxInputState state) const {
    std::optional<int> id = ID::lookup(name);
    if (!id) return std::nullopt;
    return checkStatus(*id, state);
}

bool FlxGamepad::anyCheck(std::span<const int> ids, FlxInputState state) const {
    for (int id : ids)
        if (checkStatus(id, state)) return true;
    return false;
}

// Stick directions and triggers count as buttons here, so a stick pushed past the dead zone is
// enough.
bool FlxGamepad::anyButton(FlxInputState state) const {
    for (int id = 0; id < ID::ID_LIMIT; ++id)
        if (isDigitalInput(id) && inputs_[id].hasState(state)) return true;
    return false;
}

bool FlxGamepad::anyInput() const {
    if (anyButton(FlxInputState::PRESSED)) return true;
    return std::any_of(axes_.begin(), axes_.end(), [this](float v) { return applyDeadZone(v) != 0.0f; });
}

// The lowest id wins, not the input that was pressed first.
int FlxGamepad::firstWith(FlxInputState state) const {
    for (int id = 0; id < ID::ID_LIMIT; ++id)
        if (isDigitalInput(id) && inputs_[id].hasState(state)) return id;
    return ID::NONE;
}

// Cuts off without rescaling: with a zone of 0.25, 0.24 gives 0 and 0.25 stays 0.25. A value
// exactly on the edge counts as outside, in line with the comparisons in deriveDigital.
float FlxGamepad::applyDeadZone(float value) const { return std::fabs(value) < deadZone_ ? 0.0f : value; }

float FlxGamepad::getXAxis(int stickID) const {
    if (stickID == ID::LEFT_ANALOG_STICK) return applyDeadZone(axes_[LEFT_X]);
    if (stickID == ID::RIGHT_ANALOG_STICK) return applyDeadZone(axes_[RIGHT_X]);
    return 0.0f;
}

// The sign is SDL's, with up negative; deriveDigital reads it the same way.
float FlxGamepad::getYAxis(int stickID) const {
    if (stickID == ID::LEFT_ANALOG_STICK) return applyDeadZone(axes_[LEFT_Y]);
    if (stickID == ID::RIGHT_ANALOG_STICK) return applyDeadZone(axes_[RIGHT_Y]);
    return 0.0f;
}

float FlxGamepad::getAxis(int inputID) const {
    if (inputID == ID::LEFT_TRIGGER || inputID == ID::LEFT_TRIGGER_BUTTON) return applyDeadZone(axes_[TRIGGER_LEFT]);
    if (inputID == ID::RIGHT_TRIGGER || inputID == ID::RIGHT_TRIGGER_BUTTON) return applyDeadZone(axes_[TRIGGER_RIGHT]);
    // For a stick id this gives the horizontal axis only; the vertical one needs getYAxis. Ids
    // that are neither stick nor trigger end up as 0.
    return getXAxis(inputID);
}

// Does no range check, so callers must pass an id that has a tracker. deriveDigital repeats the
// call for unchanged inputs on each axis event, so press and release have to tolerate repeats.
void FlxGamepad::setDigital(int inputID, bool down) {
    if (down) inputs_[inputID].press();
    else inputs_[inputID].release();
}

// Stick directions and trigger buttons follow the axes: down beyond the dead zone.
void FlxGamepad::deriveDigital() {
    // With a zone of 0, a centred stick would satisfy both <= 0 and >= 0 and hold all directions
    // down. The floor prevents that and still lies below the smallest axis step, 1/32767 or about
    // 0.00003.
    const float dz = std::max(deadZone_, 1e-6f);
    setDigital(ID::LEFT_STICK_DIGITAL_UP, axes_[LEFT_Y] <= -dz);
    setDigital(ID::LEFT_STICK_DIGITAL_DOWN, axes_[LEFT_Y] >= dz);
    setDigital(ID::LEFT_STICK_DIGITAL_LEFT, axes_[LEFT_X] <= -dz);
    setDigital(ID::LEFT_STICK_DIGITAL_RIGHT, axes_[LEFT_X] >= dz);
    setDigital(ID::RIGHT_STICK_DIGITAL_UP, axes_[RIGHT_Y] <= -dz);
    setDigital(ID::RIGHT_STICK_DIGITAL_DOWN, axes_[RIGHT_Y] >= dz);
    setDigital(ID::RIGHT_STICK_DIGITAL_LEFT, axes_[RIGHT_X] <= -dz);
    setDigital(ID::RIGHT_STICK_DIGITAL_RIGHT, axes_[RIGHT_X] >= dz);
    // Triggers are tested on the positive side only, and each result feeds two ids, so asking for
    // either one gives the same answer.
    const bool left = axes_[TRIGGER_LEFT] >= dz;
    const bool right = axes_[TRIGGER_RIGHT] >= dz;
    setDigital(ID::LEFT_TRIGGER, left);
    setDigital(ID::LEFT_TRIGGER_BUTTON, left);
    setDigital(ID::RIGHT_TRIGGER, right);
    setDigital(ID::RIGHT_TRIGGER_BUTTON, right);
}

// True only for a press of a known button; a release is recorded but returns false.
bool FlxGamepad::handleButton(int sdlButton, bool down) {
    const int id = fromSdlButton(sdlButton);
    if (id == ID::NONE) return false;
    setDigital(id, down);
    return down;
}

// The SDL axis number is used directly as the index, so the axis constants must keep SDL's order.
// As an example, 16384 is stored as about 0.5, and -32768 comes to slightly below -1 before the
// clamp. The result tells whether this axis now lies outside the dead zone.
bool FlxGamepad::handleAxis(int sdlAxis, int16_t value) {
    if (sdlAxis < 0 || sdlAxis >= AXIS_COUNT) return false;
    // SDL's axes run from -32768 to 32767; both ends read as full deflection.
    axes_[sdlAxis] = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
    deriveDigital();
    return applyDeadZone(axes_[sdlAxis]) != 0.0f;
}

bool FlxGamepadButtonList::check(int inputID) const {
    return gamepad != nullptr && gamepad->checkStatus(inputID, state);
}

namespace {

// Makes a new list on each access. It holds a plain pointer to the pad and does not keep the pad
// alive.
Dynamic buttonList(const FlxGamepad& pad, FlxInputState state) {
    return dynamicOf(std::make_shared<FlxGamepadButtonList>(FlxGamepadButtonList{&pad, state}));
}
// A missing argument gives an empty list, for which the any-checks answer false.
std::vector<int> inputIDs(const std::vector<Dynamic>& args) { return valueOr<std::vector<int>>(args, 0, {}); }

// Every input name is a field of the lists.
[[maybe_unused]] const bool buttonListRegistered = [] {
    // Runs during static initialisation; the bool exists only to trigger it. Each getter captures
    // its own id and asks the pad when read, so a list that is kept follows the pad's current
    // state.
    ClassBuilder<FlxGamepadButtonList> list("flixel.input.gamepad.lists.FlxGamepadButtonList");
    for (const auto& [name, id] : FlxGamepadInputID::fromStringMap())
        list.propertyFn(
            name, [id = id](FlxGamepadButtonList& l) { return Dynamic(l.check(id)); }, nullptr);
    return true;
}();

}  // namespace

// Reading pressed, justPressed or justReleased by name gives a list object, not a bool; the input
// is then a field of that list. Writes to deadZone go through setDeadZone and its clamp.
REFLECT_CLASS(FlxGamepad, "flixel.input.gamepad.FlxGamepad")
    .property(REFLECTED(FlxGamepad::id), nullptr)
    .property(REFLECTED(FlxGamepad::connected), nullptr)
    .property(REFLECTED(FlxGamepad::deadZone), &FlxGamepad::setDeadZone)
    .propertyFn(
        "pressed", [](FlxGamepad& p) { return buttonList(p, FlxInputState::PRESSED); }, nullptr)
    .propertyFn(
        "justPressed", [](FlxGamepad& p) { return buttonList(p, FlxInputState::JUST_PRESSED); }, nullptr)
    .propertyFn(
        "justReleased", [](FlxGamepad& p) { return buttonList(p, FlxInputState::JUST_RELEASED); }, nullptr)
    .methodFn("checkStatus", 2,
              [](FlxGamepad& p, std::vector<Dynamic>& a) {
                  // The size test comes first because both arguments are indexed directly; with
                  // fewer than two the answer is false.
                  return Dynamic(a.size() >= 2 &&
                                 p.checkStatus(a[0].toInt(), static_cast<FlxInputState>(a[1].toInt())));
              })
    .methodFn("anyPressed", 1,
              [](FlxGamepad& p, std::vector<Dynamic>& a) { return Dynamic(p.anyPressed(inputIDs(a))); })
    .methodFn("anyJustPressed", 1,
              [](FlxGamepad& p, std::vector<Dynamic>& a) { return Dynamic(p.anyJustPressed(inputIDs(a))); })
    .methodFn("anyJustReleased", 1,
              [](FlxGamepad& p, std::vector<Dynamic>& a) { return Dynamic(p.anyJustReleased(inputIDs(a))); })
    .methodFn("anyButton", -1,
              [](FlxGamepad& p, std::vector<Dynamic>& a) {
                  // Without an argument this asks for PRESSED.
                  return Dynamic(
                      p.anyButton(static_cast<FlxInputState>(intOr(a, 0, static_cast<int>(FlxInputState::PRESSED)))));
              })
    .method(REFLECTED(FlxGamepad::anyInput))
    .method(REFLECTED(FlxGamepad::firstPressedID))
    .method(REFLECTED(FlxGamepad::firstJustPressedID))
    .method(REFLECTED(FlxGamepad::firstJustReleasedID))
    .method(REFLECTED(FlxGamepad::getXAxis))
    .method(REFLECTED(FlxGamepad::getYAxis))
    .method(REFLECTED(FlxGamepad::getAxis))
    .method(REFLECTED(FlxGamepad::reset));
