/*
 * Drives digital actions with hand-made SDL events sent to a keyboard, a mouse and two gamepads,
 * which the actions reach through FlxInputContext. A frame delivers its events, updates the
 * devices, and only then are the actions read. An action keeps its answer until the next frame or
 * until its bindings change, so a test has to run a frame before it can see new input. The later
 * tests group actions into sets and sets into a manager, whose update calls reach the actions'
 * callbacks.
 */
#include "InputEvents.h"

#include "input/FlxActionDigital.h"
#include "input/FlxActionManager.h"
#include "input/FlxActionSet.h"
#include "input/FlxGamepadManager.h"
#include "input/FlxInputContext.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace input_events;
using ID = FlxGamepadInputID;

namespace {

// Connected in this order, so PAD0 becomes gamepad 0 and PAD1 gamepad 1. Events carry these ids,
// while bindings use the 0 and 1.
constexpr SDL_JoystickID PAD0 = 501;
constexpr SDL_JoystickID PAD1 = 502;

// Gives each test new devices and registers them by address. The context must be cleared in
// TearDown, since the devices are destroyed with the fixture and the context would otherwise keep
// pointers to them.
class ActionTest : public ::testing::Test {
protected:
    FlxKeyboard keys;
    FlxMouse mouse;
    FlxGamepadManager pads;

    void SetUp() override {
        FlxInputContext::set(&keys, &mouse, &pads);
        // Pads fed by hand: SDL instance ids that no device has, no SDL controller behind them.
        pads.connect(PAD0, nullptr);
        pads.connect(PAD1, nullptr);
    }
    void TearDown() override { FlxInputContext::set(nullptr, nullptr, nullptr); }

    // The game loop's order: every event, then each device's update, then the state reads.
    void frame(std::initializer_list<SDL_Event> events = {}) {
        for (const SDL_Event& e : events) {
            keys.onEvent(e);
            mouse.onEvent(e);
            pads.onEvent(e);
        }
        // The updates move the "just" states on, so they must follow the events and run once per
        // frame: a second round would turn JUST_PRESSED into PRESSED before an action was read.
        keys.update();
        mouse.update();
        pads.update();
    }
};

}  // namespace

TEST_F(ActionTest, KeyInputInEachTriggerState) {
    FlxActionDigital held("held"), pressed("press"), released("release"), up("up");
    held.addKey(FlxKey::A, FlxInputState::PRESSED);
    pressed.addKey(FlxKey::A, FlxInputState::JUST_PRESSED);
    released.addKey(FlxKey::A, FlxInputState::JUST_RELEASED);
    up.addKey(FlxKey::A, FlxInputState::RELEASED);

    const SDL_Event down = keyDown(SDLK_a, SDL_SCANCODE_A);
    const SDL_Event upEvent = keyUp(SDLK_a, SDL_SCANCODE_A);
    struct Frame {
        std::vector<SDL_Event> events;
        bool held, pressed, released, up;
    };
    // One row per frame. The press frame answers both PRESSED and JUST_PRESSED, and the release
    // frame both RELEASED and JUST_RELEASED. The fourth row is a key repeat, which must not count
    // as a new press.
    const Frame frames[] = {
        {{}, false, false, false, true},       {{down}, true, true, false, false},
        {{}, true, false, false, false},       {{keyDown(SDLK_a, SDL_SCANCODE_A, true)}, true, false, false, false},
        {{upEvent}, false, false, true, true}, {{}, false, false, false, true},
    };
    int n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(n++);
        // The row holds a vector, which frame() can't take, so its events go to the keyboard
        // directly and frame() then does the updates alone.
        for (const SDL_Event& e : f.events) keys.onEvent(e);
        frame();
        EXPECT_EQ(held.check(), f.held);
        EXPECT_EQ(pressed.check(), f.pressed);
        EXPECT_EQ(released.check(), f.released);
        EXPECT_EQ(up.check(), f.up);
        EXPECT_EQ(held.triggered, f.held);
    }
}

TEST_F(ActionTest, KeyAndGamepadButtonDriveOneAction) {
    FlxActionDigital accept("accept");
    accept.addKey(FlxKey::SPACE, FlxInputState::JUST_PRESSED);
    accept.addGamepad(ID::A, FlxInputState::JUST_PRESSED, 0);
    accept.addGamepad(ID::START, FlxInputState::JUST_PRESSED, 0);

    frame({keyDown(SDLK_SPACE, SDL_SCANCODE_SPACE)});
    EXPECT_TRUE(accept.check());
    // The release comes first so that the pad's press below is the only thing that can trigger the
    // action.
    frame({keyUp(SDLK_SPACE, SDL_SCANCODE_SPACE)});
    EXPECT_FALSE(accept.check());

    frame({padButton(PAD0, SDL_CONTROLLER_BUTTON_A, true)});
    EXPECT_TRUE(accept.check());
    frame();
    EXPECT_FALSE(accept.check());
    // A is still held here but no longer just pressed, so this answer comes from START's binding.
    frame({padButton(PAD0, SDL_CONTROLLER_BUTTON_START, true)});
    EXPECT_TRUE(accept.check());
    // Another pad's button is not gamepad 0's.
    frame({padButton(PAD1, SDL_CONTROLLER_BUTTON_B, true), padButton(PAD1, SDL_CONTROLLER_BUTTON_A, true)});
    EXPECT_FALSE(accept.check());
}

TEST_F(ActionTest, GamepadDeviceIds) {
    FlxActionDigital pad1("pad1"), any("any"), first("first"), missing("missing");
    pad1.addGamepad(ID::DPAD_UP, FlxInputState::PRESSED, 1);
    any.addGamepad(ID::DPAD_UP, FlxInputState::PRESSED, FlxInputDeviceID::ALL);
    // With no device id given, the binding uses FIRST_ACTIVE.
    first.addGamepad(ID::DPAD_UP, FlxInputState::PRESSED);
    // No pad has place 7; such a binding is quiet and not an error.
    missing.addGamepad(ID::DPAD_UP, FlxInputState::PRESSED, 7);

    frame();
    // No pad has given input yet, so there is no first active one to ask.
    EXPECT_FALSE(first.check());
    frame({padButton(PAD1, SDL_CONTROLLER_BUTTON_DPAD_UP, true)});
    EXPECT_TRUE(pad1.check());
    EXPECT_TRUE(any.check());
    // The first pad to give input is the "first active" one.
    EXPECT_TRUE(first.check());
    EXPECT_FALSE(missing.check());

    frame(
        {padButton(PAD1, SDL_CONTROLLER_BUTTON_DPAD_UP, false), padButton(PAD0, SDL_CONTROLLER_BUTTON_DPAD_UP, true)});
    EXPECT_FALSE(pad1.check());
    EXPECT_TRUE(any.check());
    // The first-active binding doesn't move over to the newer press on pad 0, while ALL accepts
    // either pad.
    EXPECT_FALSE(first.check());

    // Unplugged, pad 1's bindings go quiet; its place stays empty.
    frame({padButton(PAD1, SDL_CONTROLLER_BUTTON_DPAD_UP, true)});
    // The button is still down and no release event will follow, so disconnecting must itself end
    // the press.
    pads.disconnect(PAD1);
    frame();
    EXPECT_FALSE(pad1.check());
    EXPECT_FALSE(first.check());
}

TEST_F(ActionTest, DigitalStickDirectionAsBinding) {
    FlxActionDigital left("ui_left-press");
    left.addGamepad(ID::LEFT_STICK_DIGITAL_LEFT, FlxInputState::JUST_PRESSED, 0);
    frame({padAxis(PAD0, SDL_CONTROLLER_AXIS_LEFTX, -30000)});
    EXPECT_TRUE(left.check());
    // The stick moves further the same way. It is already past the threshold, so the digital
    // direction stays held and isn't pressed anew.
    frame({padAxis(PAD0, SDL_CONTROLLER_AXIS_LEFTX, -31000)});
    EXPECT_FALSE(left.check());
}

TEST_F(ActionTest, MouseButtonInput) {
    FlxActionDigital click("click");
    click.add(std::make_shared<FlxActionInput>(FlxInputDevice::MOUSE, static_cast<int>(FlxMouseButtonID::RIGHT),
                                               FlxInputState::JUST_PRESSED));
    frame({mouseButton(true, SDL_BUTTON_LEFT, 0, 0)});
    EXPECT_FALSE(click.check());
    frame({mouseButton(true, SDL_BUTTON_RIGHT, 0, 0)});
    EXPECT_TRUE(click.check());
}

TEST_F(ActionTest, AnswerWorkedOutOncePerFrame) {
    // Counts how often the callback runs. Asking twice and then updating within one frame must
    // still report the trigger once.
    int calls = 0;
    FlxActionDigital action("held", [&](FlxActionDigital& a) {
        EXPECT_EQ(a.name, "held");
        ++calls;
    });
    action.addKey(FlxKey::W, FlxInputState::PRESSED);
    frame({keyDown(SDLK_w, SDL_SCANCODE_W)});
    EXPECT_TRUE(action.check());
    EXPECT_TRUE(action.check());
    action.update();
    EXPECT_EQ(calls, 1);
    // Within the frame the answer stands even when the key goes up between two reads.
    keys.onEvent(keyUp(SDLK_w, SDL_SCANCODE_W));
    EXPECT_TRUE(action.check());
    frame();
    EXPECT_FALSE(action.check());
    // The frame that answers false leaves the count alone: the callback runs for a triggered
    // action only.
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, InputsAreNeverMergedButTheSameObjectOnlyOnce) {
    FlxActionDigital a("a"), b("b");
    a.addKey(FlxKey::SPACE, FlxInputState::JUST_PRESSED);
    // addKey makes a new input object each time, so equal bindings are both kept. add(), by
    // contrast, takes an object and skips one it already holds; what counts is the object, not its
    // fields.
    a.addKey(FlxKey::SPACE, FlxInputState::JUST_PRESSED);
    ASSERT_EQ(a.inputs.size(), 2u);
    EXPECT_NE(a.inputs[0], a.inputs[1]);
    EXPECT_EQ(a.inputs[0]->device, FlxInputDevice::KEYBOARD);
    EXPECT_EQ(a.inputs[0]->deviceID, FlxInputDeviceID::FIRST_ACTIVE);
    EXPECT_EQ(a.inputs[0]->inputID, FlxKey::SPACE);
    EXPECT_EQ(a.inputs[0]->trigger, FlxInputState::JUST_PRESSED);

    // This copy of the pointer keeps the input alive after it is removed from the first action.
    std::shared_ptr<FlxActionInput> shared = a.inputs[0];
    a.add(shared);
    EXPECT_EQ(a.inputs.size(), 2u);
    b.add(shared);
    b.add(shared);
    ASSERT_EQ(b.inputs.size(), 1u);

    // Taken out of one action, a shared input keeps working in the other.
    a.remove(shared);
    ASSERT_EQ(a.inputs.size(), 1u);
    EXPECT_NE(a.inputs[0], shared);
    frame({keyDown(SDLK_SPACE, SDL_SCANCODE_SPACE)});
    EXPECT_TRUE(b.check());
    // Still true through the second, equal input, which was not removed.
    EXPECT_TRUE(a.check());
    // Removing an input the action does not hold changes nothing.
    b.remove(std::make_shared<FlxActionInput>(FlxInputDevice::KEYBOARD, FlxKey::SPACE, FlxInputState::JUST_PRESSED));
    // The input passed in has the same fields but is another object, so it matches nothing.
    EXPECT_EQ(b.inputs.size(), 1u);
}

TEST_F(ActionTest, BindingsChangedWithinAFrameAnswerAtOnce) {
    FlxActionDigital action("reset");
    frame({keyDown(SDLK_r, SDL_SCANCODE_R)});
    // This read settles the answer as false for the frame. Adding a binding has to discard that
    // answer, or the next check would still be false although R was just pressed.
    EXPECT_FALSE(action.check());
    action.addKey(FlxKey::R, FlxInputState::JUST_PRESSED);
    EXPECT_TRUE(action.check());
    action.removeAll();
    EXPECT_TRUE(action.inputs.empty());
    EXPECT_FALSE(action.check());
}

TEST(FlxActionWithoutDevices, AnswersFalse) {
    // Runs without the fixture and clears the context itself. The bindings ask for RELEASED
    // because an idle device would answer true to that: a missing device must not pass for one
    // with nothing pressed.
    FlxInputContext::set(nullptr, nullptr, nullptr);
    FlxActionDigital action("accept");
    action.addKey(FlxKey::ANY, FlxInputState::RELEASED);
    action.addGamepad(ID::ANY, FlxInputState::RELEASED, FlxInputDeviceID::ALL);
    action.add(std::make_shared<FlxActionInput>(FlxInputDevice::MOUSE, 0, FlxInputState::RELEASED));
    action.add(std::make_shared<FlxActionInput>(FlxInputDevice::OTHER, 0, FlxInputState::RELEASED));
    EXPECT_FALSE(action.check());
    EXPECT_EQ(toString(FlxInputDevice::KEYBOARD), "KEYBOARD");
    EXPECT_EQ(toString(FlxInputDevice::GAMEPAD), "GAMEPAD");
}

TEST_F(ActionTest, SetUpdatesItsActionsInOrder) {
    std::vector<std::string> log;
    auto note = [&](FlxActionDigital& a) { log.push_back(a.name); };
    auto left = std::make_shared<FlxActionDigital>("note_left", note);
    auto leftP = std::make_shared<FlxActionDigital>("note_left-press", note);
    auto right = std::make_shared<FlxActionDigital>("note_right", note);
    left->addKey(FlxKey::LEFT, FlxInputState::PRESSED);
    leftP->addKey(FlxKey::LEFT, FlxInputState::JUST_PRESSED);
    right->addKey(FlxKey::RIGHT, FlxInputState::PRESSED);

    // The order of this list is the order of updates, which the log below records through the
    // callbacks.
    FlxActionSet set("player0", {left, leftP});
    EXPECT_TRUE(set.add(right));
    // An action already in the set is refused, so it can't be updated twice.
    EXPECT_FALSE(set.add(left));
    ASSERT_EQ(set.digitalActions.size(), 3u);

    frame({keyDown(SDLK_LEFT, SDL_SCANCODE_LEFT)});
    set.update();
    EXPECT_EQ(log, (std::vector<std::string>{"note_left", "note_left-press"}));
    log.clear();
    // LEFT is still held in the next frame, so an active set would log "note_left" again; the
    // empty log comes from the flag alone.
    set.active = false;
    frame();
    set.update();
    EXPECT_TRUE(log.empty());

    // Passing false takes the action out but leaves its inputs alone. The default, used for the
    // right action below, also empties its inputs.
    EXPECT_TRUE(set.remove(leftP, false));
    EXPECT_FALSE(set.remove(leftP));
    EXPECT_EQ(set.digitalActions.size(), 2u);
    EXPECT_EQ(leftP->inputs.size(), 1u);
    EXPECT_TRUE(set.remove(right));
    EXPECT_TRUE(right->inputs.empty());
}

TEST_F(ActionTest, ManagerHoldsAndUpdatesSets) {
    int calls = 0;
    auto action = std::make_shared<FlxActionDigital>("accept", [&](FlxActionDigital&) { ++calls; });
    action->addKey(FlxKey::ENTER, FlxInputState::PRESSED);
    auto a = std::make_shared<FlxActionSet>("menus", std::vector<std::shared_ptr<FlxActionDigital>>{action});
    auto b = std::make_shared<FlxActionSet>("play");

    FlxActionManager manager;
    EXPECT_EQ(manager.addSet(a), 0);
    EXPECT_EQ(manager.addSet(b), 1);
    // Adding a set again returns the place it already has.
    EXPECT_EQ(manager.addSet(a), 0);
    EXPECT_EQ(manager.getSetIndex("play"), 1);
    EXPECT_EQ(manager.getSetIndex("other"), -1);
    EXPECT_EQ(manager.getSet(1), b);
    EXPECT_EQ(manager.getSet(2), nullptr);

    frame({keyDown(SDLK_RETURN, SDL_SCANCODE_RETURN)});
    manager.update();
    // The second update falls in the same frame and adds no call. In the next frame ENTER is still
    // held, so a PRESSED binding reports once more and the count becomes 2.
    manager.update();
    EXPECT_EQ(calls, 1);
    frame();
    manager.update();
    EXPECT_EQ(calls, 2);

    EXPECT_TRUE(manager.removeSet(b));
    EXPECT_EQ(manager.sets().size(), 1u);
    // Reset drops the manager's sets without emptying them, so a set held elsewhere keeps its
    // actions.
    manager.reset();
    EXPECT_TRUE(manager.sets().empty());
    EXPECT_EQ(a->digitalActions.size(), 1u);
}
