/*
 * Checks a Controls set from its bindings to its answers. Tests build a set from a keyboard
 * scheme, default gamepads or single bindings, then either read its input lists back or feed SDL
 * events to the fixture's devices and ask the actions. Events must reach a device before its
 * update, and actions are read after it, which is the order frame() keeps. The devices belong to
 * the fixture, so a key left down stays down for sets built later in the same test. Expected lists
 * are ordered, so they also fix binding order and duplicates.
 */
#include "SettingsFixture.h"

#include "engine/input/InputEvents.h"

#include "core/Type.h"

#include <algorithm>

using namespace input_events;
using ID = FlxGamepadInputID;

namespace {

// SDL instance ids, carried by the button events. Bindings name a pad by its index instead: the
// tests send events for 701 and bind pad 0.
constexpr SDL_JoystickID PAD0 = 701;
constexpr SDL_JoystickID PAD1 = 702;

// A plain copy of the three values that identify an input, so lists can be compared by value
// rather than by pointer. Anything else an input holds is not compared.
struct InputView {
    FlxInputDevice device;
    int deviceID;
    int code;
    bool operator==(const InputView&) const = default;
};

// Keeps the action's own order and its duplicates, so comparing two results is stricter than
// comparing sets.
std::vector<InputView> inputsOf(const FlxActionDigital& action) {
    std::vector<InputView> out;
    for (const auto& input : action.inputs) out.push_back({input->device, input->deviceID, input->inputID});
    return out;
}

// Expected value for a keyboard binding; these carry FIRST_ACTIVE as their device id, where pad()
// takes the index of one pad.
InputView key(int code) { return {FlxInputDevice::KEYBOARD, FlxInputDeviceID::FIRST_ACTIVE, code}; }

InputView pad(int id, int code) { return {FlxInputDevice::GAMEPAD, id, code}; }

// Sums over every action, so a direction key counts once each for the held, press and release
// actions it is bound to. Use it for zero, non-zero or before-and-after checks rather than as a
// number of distinct keys.
size_t countDevice(const Controls& c, FlxInputDevice device) {
    size_t n = 0;
    for (const auto& action : c.digitalActions)
        n += static_cast<size_t>(std::count_if(action->inputs.begin(), action->inputs.end(),
                                               [&](const auto& input) { return input->device == device; }));
    return n;
}

}  // namespace

class ControlsTest : public SettingsTest {};

TEST_F(ControlsTest, AFreshSetHasItsActionsAndNoInputs) {
    Controls c("player0");
    // Four directions times held, press and release make 12 menu actions at 0 to 11 and 12 note
    // actions at 12 to 23; the four single actions fill 24 to 27, with reset last.
    ASSERT_EQ(c.digitalActions.size(), 28u);
    EXPECT_EQ(c.digitalActions[0]->name, "ui_up");
    EXPECT_EQ(c.digitalActions[4]->name, "ui_up-press");
    EXPECT_EQ(c.digitalActions[8]->name, "ui_up-release");
    EXPECT_EQ(c.digitalActions[12]->name, "note_up");
    EXPECT_EQ(c.digitalActions[27]->name, "reset");
    EXPECT_EQ(c.byName.size(), 28u);
    EXPECT_TRUE(c.gamepadsAdded.empty());
    EXPECT_EQ(c.keyboardScheme, KeyboardScheme::None());
    EXPECT_EQ(countDevice(c, FlxInputDevice::KEYBOARD) + countDevice(c, FlxInputDevice::GAMEPAD), 0u);
    // W would drive ui_up under Solo, so this shows that a set without a scheme stays silent even
    // when a key really goes down.
    frame({keyDown(SDLK_w, SDL_SCANCODE_W)});
    for (const auto& action : c.digitalActions) EXPECT_FALSE(action->check()) << action->name;
}

TEST_F(ControlsTest, HeldJustPressedAndJustReleasedOverThreeFrames) {
    Controls c("player0", KeyboardScheme::Solo());
    struct Frame {
        std::vector<SDL_Event> events;
        bool held, pressed, released, accept;
    };
    // SPACE goes down in the first frame and is never released, yet accept is expected true only
    // there: it answers the press, not the hold. W is held through the empty second frame, and its
    // release is seen only in the third.
    const Frame frames[] = {
        {{keyDown(SDLK_w, SDL_SCANCODE_W), keyDown(SDLK_SPACE, SDL_SCANCODE_SPACE)}, true, true, false, true},
        {{}, true, false, false, false},
        {{keyUp(SDLK_w, SDL_SCANCODE_W)}, false, false, true, false},
    };
    int n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE("frame " + std::to_string(++n));
        // frame() takes an initializer_list, which a vector cannot become, so the events are
        // queued by hand and frame() then only runs the updates.
        for (const SDL_Event& e : f.events) keys.onEvent(e);
        frame();
        EXPECT_EQ(c.UI_UP(), f.held);
        EXPECT_EQ(c.UI_UP_P(), f.pressed);
        EXPECT_EQ(c.UI_UP_R(), f.released);
        // One key drives the menu and the note direction of the same name.
        EXPECT_EQ(c.NOTE_UP(), f.held);
        EXPECT_EQ(c.NOTE_UP_P(), f.pressed);
        EXPECT_EQ(c.NOTE_UP_R(), f.released);
        EXPECT_EQ(c.checkByName("ui_up-release"), f.released);
        EXPECT_EQ(c.ACCEPT(), f.accept);
        EXPECT_FALSE(c.UI_DOWN());
    }
    // An unknown action name answers false, whereas getDialogueNameFromToken throws for an unknown
    // token.
    EXPECT_FALSE(c.checkByName("ui_upward"));
    EXPECT_FALSE(c.checkByName(""));
}

TEST_F(ControlsTest, GamepadButtonsDriveActionsThroughTheControllerMap) {
    // The first pad connected answers to index 0, which is what addDefaultGamepad(0) binds.
    pads.connect(PAD0, nullptr);
    Controls c("player0", KeyboardScheme::Solo());
    c.addDefaultGamepad(0);
    frame({padButton(PAD0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), padButton(PAD0, SDL_CONTROLLER_BUTTON_START, true)});
    EXPECT_TRUE(c.UI_LEFT_P());
    EXPECT_TRUE(c.NOTE_LEFT());
    // START alone makes both ACCEPT and PAUSE true, as it is bound to each of them.
    EXPECT_TRUE(c.ACCEPT());
    EXPECT_TRUE(c.PAUSE());
    EXPECT_FALSE(c.BACK());
    // START is still down here, so ACCEPT being false shows that it is a just-pressed action on a
    // pad as well.
    frame({padButton(PAD0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false)});
    EXPECT_TRUE(c.NOTE_LEFT_R());
    EXPECT_FALSE(c.ACCEPT());
}

TEST_F(ControlsTest, InputsAndDisplayNamesAfterAddingTheDefaultGamepad) {
    Controls c("player0", KeyboardScheme::Solo());
    // The name shown is that of the first input bound, so SPACE wins over ENTER.
    EXPECT_EQ(c.getDialogueNameFromToken("accept"), "[SPACE]");
    EXPECT_EQ(c.getInputsFor(Control::ACCEPT, Device::Keys()), (std::vector<int>{FlxKey::SPACE, FlxKey::ENTER}));

    c.addDefaultGamepad(0);
    EXPECT_EQ(c.getInputsFor(Control::ACCEPT, Device::Gamepad(0)), (std::vector<int>{ID::A, ID::START}));
    EXPECT_EQ(c.getInputsFor(Control::ACCEPT, Device::Gamepad(1)), std::vector<int>{});
    // Tokens match in any of these letter cases. The pad's inputs were appended after the keys, so
    // the first input, and with it the name, has not changed.
    EXPECT_EQ(c.getDialogueNameFromToken("Accept"), "[SPACE]");
    EXPECT_EQ(c.getDialogueNameFromToken("ACCEPT"), "[SPACE]");
    EXPECT_EQ(inputsOf(*c._note_down), (std::vector<InputView>{key(FlxKey::S), key(FlxKey::DOWN), pad(0, ID::DPAD_DOWN),
                                                               pad(0, ID::LEFT_STICK_DIGITAL_DOWN),
                                                               pad(0, ID::RIGHT_STICK_DIGITAL_DOWN), pad(0, ID::A)}));
    // A control with three actions is represented by its held one.
    EXPECT_EQ(c.getActionFromControl(Control::NOTE_DOWN), c._note_down);

    // This overload appends to the caller's list and returns that same list: 99 stays in front of
    // W and UP.
    std::vector<int> list{99};
    EXPECT_EQ(&c.getInputsFor(Control::UI_UP, Device::Keys(), list), &list);
    EXPECT_EQ(list, (std::vector<int>{99, FlxKey::W, FlxKey::UP}));

    Controls padOnly("player1");
    padOnly.addDefaultGamepad(1);
    // With no key bound, the pad's input comes first, and a pad name is put in round brackets
    // instead of square ones.
    EXPECT_EQ(padOnly.getDialogueNameFromToken("ui_up"), "(DPAD_UP)");
    EXPECT_THROW(padOnly.getDialogueNameFromToken("jump"), DynamicError);
    // Nothing bound: a text to show rather than a failure.
    Controls empty("empty");
    EXPECT_EQ(empty.getDialogueNameFromToken("back"), "---");
    EXPECT_EQ(empty.getDialogueName(*empty._back), "---");
}

TEST_F(ControlsTest, AddingAGamepadTwiceThenRemovingIt) {
    Controls c("player0", KeyboardScheme::Solo());
    c.addDefaultGamepad(0);
    c.addDefaultGamepad(0);
    // Nothing is merged on a second add: the id is listed twice and each button is bound twice,
    // hence B, B for back.
    EXPECT_EQ(c.gamepadsAdded, (std::vector<int>{0, 0}));
    EXPECT_EQ(c.getInputsFor(Control::BACK, Device::Gamepad(0)), (std::vector<int>{ID::B, ID::B}));
    const size_t keyInputs = countDevice(c, FlxInputDevice::KEYBOARD);

    // Removing a pad that was never added changes neither the ids nor the inputs.
    c.removeGamepad(1);
    EXPECT_EQ(c.gamepadsAdded, (std::vector<int>{0, 0}));
    EXPECT_EQ(c.getInputsFor(Control::BACK, Device::Gamepad(0)).size(), 2u);

    // One call takes away every input of pad 0, both copies included, but only one of its two
    // entries in gamepadsAdded.
    c.removeGamepad(0);
    EXPECT_EQ(countDevice(c, FlxInputDevice::GAMEPAD), 0u);
    EXPECT_EQ(c.gamepadsAdded, std::vector<int>{0});
    EXPECT_EQ(countDevice(c, FlxInputDevice::KEYBOARD), keyInputs);

    c.addDefaultGamepad(2);
    // Removing the keys also puts the scheme back to None; the inputs of pad 2 stay.
    c.removeDevice(Device::Keys());
    EXPECT_EQ(countDevice(c, FlxInputDevice::KEYBOARD), 0u);
    EXPECT_EQ(c.keyboardScheme, KeyboardScheme::None());
    EXPECT_GT(countDevice(c, FlxInputDevice::GAMEPAD), 0u);
}

TEST_F(ControlsTest, DuoSchemesBindFixedHalvesOfTheKeyboard) {
    Controls c("player0", KeyboardScheme::Duo(true));
    EXPECT_EQ(c.keyboardScheme, KeyboardScheme::Duo(true));
    EXPECT_EQ(inputsOf(*c._accept), (std::vector<InputView>{key(FlxKey::G), key(FlxKey::Z)}));
    EXPECT_EQ(c.getInputsFor(Control::PAUSE, Device::Keys()), std::vector<int>{FlxKey::ONE});
    frame({keyDown(SDLK_w, SDL_SCANCODE_W)});
    EXPECT_TRUE(c.UI_UP());
    EXPECT_TRUE(c.UI_UP_P());
    EXPECT_TRUE(c.NOTE_UP());
    EXPECT_TRUE(c.NOTE_UP_P());
    // Releases W before the next set is tried, so the following W is a fresh press on the shared
    // keyboard.
    frame({keyUp(SDLK_w, SDL_SCANCODE_W)});

    // The other half shares no key with it.
    Controls other("player1", KeyboardScheme::Duo(false));
    frame({keyDown(SDLK_w, SDL_SCANCODE_W)});
    EXPECT_FALSE(other.UI_UP());
    frame({keyDown(SDLK_UP, SDL_SCANCODE_UP)});
    EXPECT_TRUE(other.UI_UP_P());

    // Added on top of Solo without a reset.
    Controls both("both", KeyboardScheme::Solo());
    // False means no reset, so the keys of Duo(false) land behind Solo's: accept goes from SPACE,
    // ENTER to SPACE, ENTER, O.
    both.setKeyboardScheme(KeyboardScheme::Duo(false), false);
    EXPECT_EQ(both.getInputsFor(Control::ACCEPT, Device::Keys()),
              (std::vector<int>{FlxKey::SPACE, FlxKey::ENTER, FlxKey::O}));
    EXPECT_EQ(both.getInputsFor(Control::RESET, Device::Keys()), (std::vector<int>{FlxKey::R, FlxKey::BACKSPACE}));
}

TEST_F(ControlsTest, SoloFollowsTheBindingsAsTheyAreWhenApplied) {
    // NONE marks an empty slot and binds nothing, so back ends with no key and pause, below, with
    // P alone.
    ClientPrefs::keyBinds["back"] = {FlxKey::NONE, FlxKey::NONE};
    ClientPrefs::keyBinds["pause"] = {FlxKey::P, FlxKey::NONE};
    ClientPrefs::keyBinds.erase("reset");
    Controls c("player0", KeyboardScheme::Solo());
    c.addDefaultGamepad(0);
    EXPECT_EQ(c.getInputsFor(Control::BACK, Device::Keys()), std::vector<int>{});
    EXPECT_EQ(c.getInputsFor(Control::PAUSE, Device::Keys()), std::vector<int>{FlxKey::P});
    // A binding name the map lacks binds nothing.
    EXPECT_EQ(c.getInputsFor(Control::RESET, Device::Keys()), std::vector<int>{});

    // Solo reads the bindings when it is applied, so this change is not seen until
    // setKeyboardScheme runs again. That call resets the keys first, leaving K alone, and does not
    // touch the pad's inputs.
    ClientPrefs::keyBinds["accept"] = {FlxKey::K, FlxKey::NONE};
    EXPECT_EQ(c.getInputsFor(Control::ACCEPT, Device::Keys()), (std::vector<int>{FlxKey::SPACE, FlxKey::ENTER}));
    c.setKeyboardScheme(KeyboardScheme::Solo());
    EXPECT_EQ(c.getInputsFor(Control::ACCEPT, Device::Keys()), std::vector<int>{FlxKey::K});
    EXPECT_EQ(c.getInputsFor(Control::ACCEPT, Device::Gamepad(0)), (std::vector<int>{ID::A, ID::START}));

    // None without a reset adds nothing and removes nothing, so K survives.
    c.setKeyboardScheme(KeyboardScheme::None(), false);
    EXPECT_EQ(c.getInputsFor(Control::ACCEPT, Device::Keys()), std::vector<int>{FlxKey::K});
    // Custom binds no keys of its own: with a reset the keyboard ends empty, though the scheme is
    // still recorded as Custom.
    c.setKeyboardScheme(KeyboardScheme::Custom(), true);
    EXPECT_EQ(countDevice(c, FlxInputDevice::KEYBOARD), 0u);
    EXPECT_EQ(c.keyboardScheme, KeyboardScheme::Custom());
    EXPECT_GT(countDevice(c, FlxInputDevice::GAMEPAD), 0u);
}

TEST_F(ControlsTest, UnbindingLeavesOtherActionsAndTheSettingsAlone) {
    // A copy, not a reference, so the later comparisons would notice an unbind that wrote through
    // to the settings.
    const auto bindingsBefore = ClientPrefs::keyBinds;
    Controls c("player0", KeyboardScheme::Solo());
    c.addDefaultGamepad(0);
    // Puts the same button on a second pad, so the unbinding below can show that it goes by pad id
    // as well as by button.
    c.bindButtons(Control::UI_LEFT, 1, std::vector<int>{ID::DPAD_LEFT});

    c.unbindKeys(Control::UI_LEFT, std::vector<int>{FlxKey::A});
    for (const auto& action : {c._ui_left, c._ui_leftP, c._ui_leftR})
        EXPECT_EQ(Controls::isDevice(*action->inputs.front(), Device::Keys()), true) << action->name;
    EXPECT_EQ(c.getInputsFor(Control::UI_LEFT, Device::Keys()), std::vector<int>{FlxKey::LEFT});
    // getInputsFor reports the held action, so the release action is looked at directly: it must
    // have lost A too and keep just LEFT.
    EXPECT_EQ(std::count_if(c._ui_leftR->inputs.begin(), c._ui_leftR->inputs.end(),
                            [](const auto& i) { return i->device == FlxInputDevice::KEYBOARD; }),
              1);
    // Another control with the same key still answers to it.
    frame({keyDown(SDLK_a, SDL_SCANCODE_A)});
    EXPECT_FALSE(c.UI_LEFT());
    EXPECT_FALSE(c.UI_LEFT_P());
    EXPECT_TRUE(c.NOTE_LEFT_P());
    frame({keyUp(SDLK_a, SDL_SCANCODE_A)});
    EXPECT_FALSE(c.UI_LEFT_R());
    EXPECT_TRUE(c.NOTE_LEFT_R());
    EXPECT_EQ(ClientPrefs::keyBinds, bindingsBefore);

    // Keys never take gamepad inputs away, buttons never keys; -1 reaches every pad.
    c.unbindKeys(Control::UI_LEFT, std::vector<int>{ID::DPAD_LEFT});
    EXPECT_EQ(c.getInputsFor(Control::UI_LEFT, Device::Gamepad(0)).size(), 2u);
    // The key LEFT and the stick's left share the number 37; only the pad's input goes.
    c.unbindButtons(Control::UI_LEFT, 0, std::vector<int>{ID::DPAD_LEFT, FlxKey::LEFT});
    EXPECT_EQ(c.getInputsFor(Control::UI_LEFT, Device::Gamepad(0)), std::vector<int>{});
    EXPECT_EQ(c.getInputsFor(Control::UI_LEFT, Device::Gamepad(1)), std::vector<int>{ID::DPAD_LEFT});
    EXPECT_EQ(c.getInputsFor(Control::UI_LEFT, Device::Keys()), std::vector<int>{FlxKey::LEFT});
    // Pad 0 gets its button back so that ALL has two pads to clear, not only pad 1.
    c.bindButtons(Control::UI_LEFT, 0, std::vector<int>{ID::DPAD_LEFT});
    c.unbindButtons(Control::UI_LEFT, FlxInputDeviceID::ALL, std::vector<int>{ID::DPAD_LEFT});
    EXPECT_EQ(c.getInputsFor(Control::UI_LEFT, Device::Gamepad(0)), std::vector<int>{});
    EXPECT_EQ(c.getInputsFor(Control::UI_LEFT, Device::Gamepad(1)), std::vector<int>{});
    EXPECT_EQ(c.getInputsFor(Control::NOTE_LEFT, Device::Gamepad(0)).front(), ID::DPAD_LEFT);

    // Only accept's one action; a key bound twice goes twice; nothing given removes nothing.
    c.bindKeys(Control::ACCEPT, std::vector<int>{FlxKey::SPACE});
    EXPECT_EQ(c.getInputsFor(Control::ACCEPT, Device::Keys()),
              (std::vector<int>{FlxKey::SPACE, FlxKey::ENTER, FlxKey::SPACE}));
    c.unbindKeys(Control::ACCEPT, std::vector<int>{FlxKey::SPACE});
    EXPECT_EQ(c.getInputsFor(Control::ACCEPT, Device::Keys()), std::vector<int>{FlxKey::ENTER});
    const size_t before = countDevice(c, FlxInputDevice::KEYBOARD);
    // Neither an empty list nor a key that pause does not hold changes the count.
    c.unbindKeys(Control::PAUSE, {});
    c.unbindKeys(Control::PAUSE, std::vector<int>{FlxKey::Q});
    EXPECT_EQ(countDevice(c, FlxInputDevice::KEYBOARD), before);
    EXPECT_EQ(ClientPrefs::keyBinds, bindingsBefore);
}

TEST_F(ControlsTest, ReplacingABinding) {
    Controls c("player0", KeyboardScheme::Solo());
    // The new input comes third and the old one fourth. W is replaced by UP in all three note_up
    // actions, and as UP was already there it is now bound twice; ui_up, which has the same keys,
    // is left alone.
    c.replaceBinding(Control::NOTE_UP, Device::Keys(), FlxKey::UP, FlxKey::W);
    for (const auto& action : {c._note_up, c._note_upP, c._note_upR})
        EXPECT_EQ(inputsOf(*action), (std::vector<InputView>{key(FlxKey::UP), key(FlxKey::UP)})) << action->name;
    EXPECT_EQ(c.getInputsFor(Control::UI_UP, Device::Keys()), (std::vector<int>{FlxKey::W, FlxKey::UP}));

    // Replacing an input with itself is a no-op, as is giving neither input, so R stays bound
    // exactly once.
    c.replaceBinding(Control::RESET, Device::Keys(), FlxKey::R, FlxKey::R);
    c.replaceBinding(Control::RESET, Device::Keys(), std::nullopt, std::nullopt);
    EXPECT_EQ(c.getInputsFor(Control::RESET, Device::Keys()), std::vector<int>{FlxKey::R});

    // With no old input the call only adds, and with no new one it only removes. Pad 3 need not
    // have been added as a default gamepad first.
    c.replaceBinding(Control::BACK, Device::Gamepad(3), ID::Y, std::nullopt);
    EXPECT_EQ(c.getInputsFor(Control::BACK, Device::Gamepad(3)), std::vector<int>{ID::Y});
    c.replaceBinding(Control::BACK, Device::Gamepad(3), std::nullopt, ID::Y);
    EXPECT_EQ(c.getInputsFor(Control::BACK, Device::Gamepad(3)), std::vector<int>{});
}

TEST_F(ControlsTest, MergingSchemesAndCopyingBetweenSets) {
    Controls c("a");
    // Merging None changes nothing, and the first real scheme merged into None is taken as it is.
    // Any further one gives Custom, even Solo onto Solo, since equal schemes are not recognised as
    // the same.
    c.mergeKeyboardScheme(KeyboardScheme::None());
    EXPECT_EQ(c.keyboardScheme, KeyboardScheme::None());
    c.mergeKeyboardScheme(KeyboardScheme::Solo());
    EXPECT_EQ(c.keyboardScheme, KeyboardScheme::Solo());
    c.mergeKeyboardScheme(KeyboardScheme::Solo());
    EXPECT_EQ(c.keyboardScheme, KeyboardScheme::Custom());

    Controls source("source", KeyboardScheme::Solo());
    source.addDefaultGamepad(0);
    source.addDefaultGamepad(1);

    Controls padOne("padOne");
    // Copying for one device leaves the rest out: pad 1's inputs and id arrive, while pad 0, the
    // keys and the scheme do not.
    padOne.copyFrom(source, Device::Gamepad(1));
    EXPECT_EQ(padOne.gamepadsAdded, std::vector<int>{1});
    EXPECT_EQ(padOne.keyboardScheme, KeyboardScheme::None());
    EXPECT_EQ(countDevice(padOne, FlxInputDevice::KEYBOARD), 0u);
    EXPECT_EQ(padOne.getInputsFor(Control::ACCEPT, Device::Gamepad(1)), (std::vector<int>{ID::A, ID::START}));
    EXPECT_EQ(padOne.getInputsFor(Control::ACCEPT, Device::Gamepad(0)), std::vector<int>{});

    Controls all("all");
    // Pad 1 is listed beforehand, so copying the source's 0 and 1 appends only 0 and gives 1, 0.
    all.gamepadsAdded = {1};
    all.copyFrom(source);
    EXPECT_EQ(all.keyboardScheme, KeyboardScheme::Solo());
    // A second copy adds no input and no id, but it is a second scheme merged in.
    all.copyFrom(source);
    EXPECT_EQ(all.keyboardScheme, KeyboardScheme::Custom());
    EXPECT_EQ(all.gamepadsAdded, (std::vector<int>{1, 0}));
    EXPECT_EQ(inputsOf(*all._note_down), inputsOf(*source._note_down));
    // Shared inputs: taking them off one set leaves the other working.
    all.removeKeyboard();
    frame({keyDown(SDLK_s, SDL_SCANCODE_S)});
    EXPECT_TRUE(source.NOTE_DOWN());
    EXPECT_FALSE(all.NOTE_DOWN());
}

TEST_F(ControlsTest, ReachableByName) {
    const ClassInfo* cls = Type::resolveClass("Controls");
    ASSERT_NE(cls, nullptr);
    // The constructor is called with dynamic arguments, the scheme itself being an enum value
    // built by name with its own argument.
    std::vector<Dynamic> args{Dynamic("scripted"),
                              Type::createEnum(Type::resolveEnum("KeyboardScheme"), "Duo", {Dynamic(true)})};
    const Dynamic set = cls->create(args);
    // Points at the very object that set holds, so what the calls by name change below can be
    // checked through c.
    auto* c = dynamicPtr<Controls>(set);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, "scripted");
    EXPECT_EQ(c->keyboardScheme, KeyboardScheme::Duo(true));

    const std::vector<std::string> fields = Reflect::fields(set);
    // The accessors start at index 31, one for each of the 28 actions: 31 + 28 = 59. Adding a
    // field or an action shifts these numbers.
    ASSERT_EQ(fields.size(), 59u);
    EXPECT_EQ(fields[30], "keyboardScheme");
    EXPECT_EQ(fields[31], "UI_UP");
    EXPECT_EQ(fields.back(), "RESET");

    frame({keyDown(SDLK_a, SDL_SCANCODE_A)});
    // Reading an accessor by name gives the action's answer for the current frame; Duo(true) binds
    // A to the left note.
    EXPECT_EQ(Reflect::field(set, "NOTE_LEFT_P"), true);
    EXPECT_EQ(Reflect::field(set, "NOTE_LEFT_R"), false);
    EXPECT_EQ(Reflect::field(set, "keyboardScheme").toString(), "KeyboardScheme.Duo(true)");

    const Dynamic control = Type::createEnum(Type::resolveEnum("Control"), "BACK");
    EXPECT_EQ(control.toString(), "Control.BACK");
    // The -1 is dropped like an empty slot: back had H and X from Duo(true) and gains only Q.
    Reflect::callMethod(set, "bindKeys", {control, list({Dynamic(FlxKey::Q), Dynamic(-1)})});
    EXPECT_EQ(c->getInputsFor(Control::BACK, Device::Keys()), (std::vector<int>{FlxKey::H, FlxKey::X, FlxKey::Q}));
    // No list: nothing bound, nothing raised.
    Reflect::callMethod(set, "unbindKeys", {control});
    EXPECT_EQ(c->getInputsFor(Control::BACK, Device::Keys()).size(), 3u);
    const Dynamic gamepad1 = Type::createEnum(Type::resolveEnum("Device"), "Gamepad", {Dynamic(1)});
    Reflect::callMethod(set, "addDefaultGamepad", {Dynamic(1)});
    // The 1 in the result is the code of the button B, back's default, and not the index of the
    // pad, which happens to be 1 too.
    EXPECT_EQ(Reflect::callMethod(set, "getInputsFor", {control, gamepad1}).toString(), "[1]");
    EXPECT_EQ(Reflect::callMethod(set, "checkByName", {Dynamic("nothing")}), false);

    const EnumInfo* scheme = Type::resolveEnum("KeyboardScheme");
    // An enum value is refused for an unknown constructor name, for a missing argument and for one
    // too many.
    EXPECT_THROW(Type::createEnum(scheme, "Trio"), DynamicError);
    EXPECT_THROW(Type::createEnum(scheme, "Duo"), DynamicError);
    EXPECT_THROW(Type::createEnum(scheme, "Solo", {Dynamic(1)}), DynamicError);
    EXPECT_THROW(Type::createEnum(Type::resolveEnum("Device"), "Mouse"), DynamicError);
}
