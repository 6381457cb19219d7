/*
 * Drives a gamepad manager through virtual SDL controllers and checks what the manager and its
 * pads report. The fixture holds one manager; its helpers write raw button or axis state to a
 * device, move SDL's queued events into the manager, and then advance it by one update. A test
 * therefore sets device state, runs a frame, and only then queries the pad it got from the manager
 * by id. Connecting and disconnecting go through the same event queue but need no update to show.
 * Two tests do without a device: one checks the name table, the other feeds invented events to a
 * bare manager.
 */
#include "InputEvents.h"

#include "input/FlxGamepadManager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace input_events;
using ID = FlxGamepadInputID;

namespace {

// Real SDL game controllers: SDL's virtual joysticks carry a full controller map, so pads go
// through the same open, event and close path as plugged-in ones.
class GamepadTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so pad ids start from 0 again every
    // time.
    FlxGamepadManager pads;

    void SetUp() override {
        // A fatal failure here keeps the test body from running without a controller subsystem.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Starting the subsystem queues notices for controllers already plugged into the machine.
        // Left in the queue, they would reach the manager and take the ids the tests expect for
        // their own pads.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void TearDown() override {
        // Pads are closed by their manager first, as in the game, then the devices go.
        for (int index : attached) SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    }

    // Returns SDL's device index, which is not the pad id, and does not record it: the caller adds
    // it to the attached list for TearDown. The pump before returning delivers the connect notice,
    // so the pad can be fetched from the manager at once.
    int attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // With the full count of axes and buttons declared, SDL's controller enum values serve
        // directly as raw indices in setButton and setAxis.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        // The ASSERT macros return without a value, so they cannot be used in a function that
        // returns an int.
        EXPECT_GE(index, 0) << SDL_GetError();
        pump();
        return index;
    }

    // Delivers events without advancing the manager, which is enough for connects and disconnects.
    void pump() {
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads.onEvent(e);
    }

    // Events go in before the update, so a button set just before this call reads as just pressed
    // right after it.
    void frame() {
        pump();
        pads.update();
    }

    // Works only while the pad's controller is open. The joystick belongs to the controller, so
    // the caller must not close it.
    static SDL_Joystick* joystick(FlxGamepad* pad) { return SDL_GameControllerGetJoystick(pad->controller()); }

    // This only stores the value on the virtual device. SDL turns it into an event at its next
    // pump, so nothing changes in the pad until frame() runs.
    void setButton(FlxGamepad* pad, SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick(pad), button, down ? 1 : 0);
    }
    void setAxis(FlxGamepad* pad, SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick(pad), axis, value);
    }

    std::vector<int> attached;
};

}  // namespace

TEST(FlxGamepadInputIDTable, NamesAndIds) {
    struct Case {
        const char* name;
        int id;
    };
    // The ids are written as plain numbers, so renumbering a constant fails here even if names and
    // constants still agree.
    const Case cases[] = {
        {"ANY", -2},
        {"A", 0},
        {"B", 1},
        {"X", 2},
        {"Y", 3},
        {"START", 7},
        {"LEFT_STICK_CLICK", 8},
        {"DPAD_UP", 11},
        {"DPAD_DOWN", 12},
        {"DPAD_LEFT", 13},
        {"DPAD_RIGHT", 14},
        {"LEFT_STICK_DIGITAL_UP", 34},
        {"LEFT_STICK_DIGITAL_RIGHT", 35},
        {"LEFT_STICK_DIGITAL_DOWN", 36},
        {"LEFT_STICK_DIGITAL_LEFT", 37},
        {"RIGHT_STICK_DIGITAL_UP", 38},
        {"RIGHT_STICK_DIGITAL_RIGHT", 39},
        {"RIGHT_STICK_DIGITAL_DOWN", 40},
        {"RIGHT_STICK_DIGITAL_LEFT", 41},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ID::fromString(c.name), c.id) << c.name;
        EXPECT_EQ(ID::toString(c.id).value_or("?"), c.name);
    }
    // The 38 input names and ANY; NONE is the answer for what is no input.
    EXPECT_EQ(ID::fromStringMap().size(), 39u);
    // fromString accepts any case and answers NONE for an unknown name, while lookup wants the
    // exact spelling and answers empty.
    EXPECT_EQ(ID::fromString("dpad_up"), ID::DPAD_UP);
    EXPECT_EQ(ID::fromString("TRIANGLE"), ID::NONE);
    EXPECT_FALSE(ID::lookup("a").has_value());
    EXPECT_FALSE(ID::toString(ID::NONE).has_value());
    EXPECT_FALSE(ID::toString(27).has_value());
}

TEST_F(GamepadTest, PadsTakeTheFirstFreePlace) {
    attached.push_back(attach());
    attached.push_back(attach());
    ASSERT_EQ(pads.numActiveGamepads(), 2);
    FlxGamepad* first = pads.getByID(0);
    FlxGamepad* second = pads.getByID(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->id(), 0);
    EXPECT_EQ(second->id(), 1);
    EXPECT_TRUE(first->connected());
    EXPECT_EQ(pads.getByID(2), nullptr);
    EXPECT_EQ(pads.getByID(-1), nullptr);
    EXPECT_EQ(pads.getActiveGamepadIDs(), (std::vector<int>{0, 1}));

    // The first pad goes: its place empties, the second keeps its id.
    SDL_JoystickDetachVirtual(attached[0]);
    attached.erase(attached.begin());
    pump();
    EXPECT_EQ(pads.numActiveGamepads(), 1);
    EXPECT_EQ(pads.getByID(0), nullptr);
    EXPECT_EQ(pads.getByID(1), second);
    // The old pointer is used after the disconnect, so the manager has to keep the pad object
    // alive once its place is empty. Such a pad must still answer queries, with nothing pressed.
    EXPECT_FALSE(first->connected());
    EXPECT_FALSE(first->pressed(ID::A));

    attached.push_back(attach());
    EXPECT_EQ(pads.numActiveGamepads(), 2);
    // The third device gets id 0, the lowest gap, not a new id 2.
    ASSERT_NE(pads.getByID(0), nullptr);
    EXPECT_TRUE(pads.getByID(0)->connected());
    // The list runs in id order, not in order of connection: the pad attached last comes first.
    EXPECT_EQ(pads.getActiveGamepads().front()->id(), 0);
}

TEST_F(GamepadTest, ButtonsJustPressedOnTheFirstFrameOnly) {
    attached.push_back(attach());
    attached.push_back(attach());
    FlxGamepad* pad0 = pads.getByID(0);
    FlxGamepad* pad1 = pads.getByID(1);
    // Being connected is not enough here. Two pads are attached, but neither has given any input
    // yet.
    EXPECT_EQ(pads.firstActive(), nullptr);
    EXPECT_EQ(pads.lastActive(), nullptr);

    struct Mapping {
        SDL_GameControllerButton sdl;
        int id;
    };
    const Mapping mappings[] = {
        {SDL_CONTROLLER_BUTTON_A, ID::A},
        {SDL_CONTROLLER_BUTTON_B, ID::B},
        {SDL_CONTROLLER_BUTTON_X, ID::X},
        {SDL_CONTROLLER_BUTTON_Y, ID::Y},
        // GUIDE is left out: SDL holds back its release for a quarter of a second.
        {SDL_CONTROLLER_BUTTON_BACK, ID::BACK},
        {SDL_CONTROLLER_BUTTON_START, ID::START},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, ID::LEFT_STICK_CLICK},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, ID::RIGHT_STICK_CLICK},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, ID::LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, ID::RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, ID::DPAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, ID::DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, ID::DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, ID::DPAD_RIGHT},
    };
    // Each button runs through four frames: just pressed and pressed, then only pressed, then just
    // released, then nothing. The idle fourth frame leaves the pad clear for the next row.
    for (const Mapping& m : mappings) {
        SCOPED_TRACE(ID::toString(m.id).value_or("?"));
        // Using the second pad shows that input is routed by device and does not land on the pad
        // with the lowest id.
        setButton(pad1, m.sdl, true);
        frame();
        EXPECT_TRUE(pad1->justPressed(m.id));
        EXPECT_TRUE(pad1->pressed(m.id));
        EXPECT_EQ(pad1->firstJustPressedID(), m.id);
        EXPECT_FALSE(pad0->pressed(m.id));
        EXPECT_TRUE(pads.anyJustPressed(m.id));
        frame();
        EXPECT_FALSE(pad1->justPressed(m.id));
        EXPECT_TRUE(pad1->pressed(m.id));
        setButton(pad1, m.sdl, false);
        frame();
        EXPECT_TRUE(pad1->justReleased(m.id));
        EXPECT_FALSE(pad1->pressed(m.id));
        frame();
        EXPECT_FALSE(pad1->justReleased(m.id));
    }
    EXPECT_EQ(pads.firstActive(), pad1);
    EXPECT_EQ(pads.lastActive(), pad1);

    setButton(pad0, SDL_CONTROLLER_BUTTON_START, true);
    frame();
    // The order follows use, not id: pad1 gave input before pad0 did, so it stays first although
    // its id is higher.
    EXPECT_EQ(pads.firstActive(), pad1);
    EXPECT_EQ(pads.lastActive(), pad0);
    // ANY is true while some input on that pad is held. pad1 is idle, so ANY is false for it and
    // NONE is true.
    EXPECT_TRUE(pad0->checkStatus(ID::ANY, FlxInputState::PRESSED));
    EXPECT_FALSE(pad1->checkStatus(ID::ANY, FlxInputState::PRESSED));
    EXPECT_TRUE(pad1->checkStatus(ID::NONE, FlxInputState::PRESSED));
    EXPECT_EQ(pad0->checkByName("START", FlxInputState::JUST_PRESSED), std::optional<bool>(true));
    // An unknown name gives an empty answer, not false, so a misspelt name can be told from a
    // button that is up.
    EXPECT_FALSE(pad0->checkByName("start", FlxInputState::JUST_PRESSED).has_value());
}

TEST_F(GamepadTest, SticksThroughTheDeadZoneAndAsDigitalDirections) {
    attached.push_back(attach());
    FlxGamepad* pad = pads.getByID(0);
    // digital is the id the pad must report as first just pressed, and alsoDigital a second id set
    // by the same move, as triggers do. Values past the dead zone are not rescaled: 16384 / 32767
    // is about 0.5 and stays so, while 3000 / 32767 is about 0.09 and reads as 0. A raw trigger
    // value of -26000 arrives as about 3384, or 0.10, and is also cut to 0. Negative Y is up.
    struct Case {
        SDL_GameControllerAxis axis;
        Sint16 value;
        float analog;
        int digital;
        int alsoDigital;
    };
    // The virtual device's raw trigger range -32768..32767 reaches the controller as 0..32767.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 3000, 0.0f, ID::NONE, ID::NONE},
        {SDL_CONTROLLER_AXIS_LEFTX, 16384, 16384 / 32767.0f, ID::LEFT_STICK_DIGITAL_RIGHT, ID::NONE},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, -1.0f, ID::LEFT_STICK_DIGITAL_LEFT, ID::NONE},
        {SDL_CONTROLLER_AXIS_LEFTY, -20000, -20000 / 32767.0f, ID::LEFT_STICK_DIGITAL_UP, ID::NONE},
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, 1.0f, ID::LEFT_STICK_DIGITAL_DOWN, ID::NONE},
        {SDL_CONTROLLER_AXIS_RIGHTX, 30000, 30000 / 32767.0f, ID::RIGHT_STICK_DIGITAL_RIGHT, ID::NONE},
        {SDL_CONTROLLER_AXIS_RIGHTX, -30000, -30000 / 32767.0f, ID::RIGHT_STICK_DIGITAL_LEFT, ID::NONE},
        {SDL_CONTROLLER_AXIS_RIGHTY, -30000, -30000 / 32767.0f, ID::RIGHT_STICK_DIGITAL_UP, ID::NONE},
        {SDL_CONTROLLER_AXIS_RIGHTY, 30000, 30000 / 32767.0f, ID::RIGHT_STICK_DIGITAL_DOWN, ID::NONE},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 1.0f, ID::LEFT_TRIGGER_BUTTON, ID::LEFT_TRIGGER},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0, 0.5f, ID::RIGHT_TRIGGER_BUTTON, ID::RIGHT_TRIGGER},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -26000, 0.0f, ID::NONE, ID::NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const bool trigger = c.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || c.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        // A raw 0 would leave a trigger half pulled, so its rest position is the lowest raw value.
        const Sint16 rest = trigger ? -32768 : 0;
        setAxis(pad, c.axis, rest);
        // The first frame takes in the return to rest, the second lets a release it may have
        // caused expire.
        frame();
        frame();
        setAxis(pad, c.axis, c.value);
        frame();
        float analog = 0.0f;
        switch (c.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX:
                analog = pad->getXAxis(ID::LEFT_ANALOG_STICK);
                break;
            case SDL_CONTROLLER_AXIS_LEFTY:
                analog = pad->getYAxis(ID::LEFT_ANALOG_STICK);
                break;
            case SDL_CONTROLLER_AXIS_RIGHTX:
                analog = pad->getXAxis(ID::RIGHT_ANALOG_STICK);
                break;
            case SDL_CONTROLLER_AXIS_RIGHTY:
                analog = pad->getYAxis(ID::RIGHT_ANALOG_STICK);
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                analog = pad->getAxis(ID::LEFT_TRIGGER);
                break;
            default:
                analog = pad->getAxis(ID::RIGHT_TRIGGER);
                break;
        }
        EXPECT_NEAR(analog, c.analog, 1e-3);
        // For the rows inside the dead zone this is NONE, which proves that no direction fired.
        EXPECT_EQ(pad->firstJustPressedID(), c.digital);
        if (c.alsoDigital != ID::NONE) {
            EXPECT_TRUE(pad->justPressed(c.alsoDigital));
        }
        setAxis(pad, c.axis, rest);
        frame();
        if (c.digital != ID::NONE) {
            EXPECT_TRUE(pad->justReleased(c.digital));
        }
        // Nothing may stay held, or it would leak into the next row.
        EXPECT_FALSE(pad->anyButton(FlxInputState::PRESSED));
    }
}

TEST_F(GamepadTest, DeadZoneSetOnTheManagerReachesEveryPad) {
    attached.push_back(attach());
    FlxGamepad* pad = pads.getByID(0);
    setAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    frame();
    EXPECT_TRUE(pad->pressed(ID::LEFT_STICK_DIGITAL_RIGHT));
    // The stick rests at about 0.5, so the new limit of 0.6 now covers it. The analog value
    // follows at once, while the digital direction is released at the next update.
    pads.setDeadZone(0.6f);
    EXPECT_FLOAT_EQ(pad->deadZone(), 0.6f);
    EXPECT_FLOAT_EQ(pad->getXAxis(ID::LEFT_ANALOG_STICK), 0.0f);
    // The stick has not moved and sends no new event, so the update itself has to compare the held
    // value with the new limit.
    frame();
    EXPECT_TRUE(pad->justReleased(ID::LEFT_STICK_DIGITAL_RIGHT));
    // A pad connected later must take over the limit already set.
    attached.push_back(attach());
    EXPECT_FLOAT_EQ(pads.getByID(1)->deadZone(), 0.6f);
}

TEST_F(GamepadTest, InputsThatAreNoButtons) {
    attached.push_back(attach());
    FlxGamepad* pad = pads.getByID(0);
    // Covers analog and position ids, the unnamed 27, and numbers far above and below the table,
    // all of which must answer false.
    for (int id : {ID::DPAD, ID::TILT_PITCH, ID::TILT_ROLL, ID::POINTER_X, ID::POINTER_Y, ID::LEFT_ANALOG_STICK,
                   ID::RIGHT_ANALOG_STICK, 27, 99, -5}) {
        EXPECT_FALSE(pad->hasInput(id)) << id;
        EXPECT_FALSE(pad->pressed(id)) << id;
    }
    EXPECT_TRUE(pad->hasInput(ID::A));
    EXPECT_TRUE(pad->hasInput(ID::RIGHT_STICK_DIGITAL_LEFT));
    // The virtual pad has all four paddles.
    EXPECT_TRUE(pad->hasInput(ID::EXTRA_3));
}

TEST(FlxGamepadManagerTest, EventsForAPadItHoldsNotAreIgnored) {
    FlxGamepadManager pads;
    // No pad has the instance id 1234. Such events must neither create a pad nor mark one as
    // active.
    pads.onEvent(padButton(1234, SDL_CONTROLLER_BUTTON_A, true));
    pads.onEvent(padAxis(1234, SDL_CONTROLLER_AXIS_LEFTX, 32767));
    pads.update();
    EXPECT_EQ(pads.numActiveGamepads(), 0);
    EXPECT_FALSE(pads.anyJustPressed(ID::A));
    EXPECT_EQ(pads.firstActive(), nullptr);
}

TEST_F(GamepadTest, RepeatedAddNoticeKeepsOnePad) {
    const int index = attach();
    attached.push_back(index);
    SDL_Event again{};
    again.type = SDL_CONTROLLERDEVICEADDED;
    // For an added notice SDL puts the device index here, not the instance id that button and axis
    // events carry. attach() has already delivered the real notice, so this is the second for the
    // same device.
    again.cdevice.which = index;
    pads.onEvent(again);
    EXPECT_EQ(pads.numActiveGamepads(), 1);
    FlxGamepad* pad = pads.getByID(0);
    ASSERT_NE(pad, nullptr);
    // The pad's own handle is still open and working.
    setButton(pad, SDL_CONTROLLER_BUTTON_A, true);
    // Opening a device twice gives the same SDL controller with a raised reference count, so
    // closing it once too often would cut off the pad in use. A working button shows it is still
    // open.
    frame();
    EXPECT_TRUE(pad->justPressed(ID::A));
}
