/*
 * Turns key and gamepad codes into named actions that the game and its scripts can ask about. A
 * direction has three actions (held, just pressed, just released) and the other controls have one;
 * boundActions is the table that ties a Control to them. Binding calls go from a scheme or button
 * map through bindKeys or bindButtons to the static add functions, which register inputs on the
 * actions. The constructor has to create the actions before a scheme can be bound to them.
 * keyboardScheme and gamepadsAdded record what has been bound, while the inputs themselves live in
 * the actions.
 */
#include "Controls.h"

#include "ClientPrefs.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/EnumInfo.h"
#include "core/Log.h"
#include "input/FlxGamepadInputID.h"
#include "input/FlxKey.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {
// Built in place: GCC 12 misreads `"[" + name + "]"` as an overlapping copy in optimised builds.
std::string bracketed(char open, std::string name, char close) {
    name.insert(name.begin(), open);
    name.push_back(close);
    return name;
}

using ID = FlxGamepadInputID;

// The order of these constructors has to match KeyboardScheme::Kind, because the conversions below
// cast straight between an enum index and a kind. The one argument of Duo is the flag that picks
// the first or the second player's keys.
const EnumInfo& schemeEnum() {
    static const EnumInfo* info = &EnumInfo::create("KeyboardScheme")
                                       ->constructor("Solo")
                                       .constructor("Duo", 1)
                                       .constructor("None")
                                       .constructor("Custom");
    return *info;
}

// The conversions below use these positions as plain numbers: 0 is Keys and 1 is Gamepad, whose
// one argument is the pad's id.
const EnumInfo& deviceEnum() {
    static const EnumInfo* info = &EnumInfo::create("Device")->constructor("Keys").constructor("Gamepad", 1);
    return *info;
}

// Both enumerations are reachable by name from program start, not only after first use.
[[maybe_unused]] const EnumInfo* const registeredEnums[] = {&schemeEnum(), &deviceEnum()};

bool contains(std::span<const int> codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A list of codes from a script value: elements as Int, anything that is not a list as empty.
std::vector<int> toCodes(const Dynamic& value) { return DynamicConvert<std::vector<int>>::fromDynamic(value); }

Control toControl(const Dynamic& value) { return DynamicConvert<Control>::fromDynamic(value); }

// Null has to stay apart from a real code, since replaceBinding takes a missing code as nothing to
// add or nothing to remove.
std::optional<int> optionalCode(const Dynamic& value) {
    if (value.isNull()) return std::nullopt;
    return value.toInt();
}

// The order in which every scheme binds the controls, with the binding name of each.
struct SchemeRow {
    Control control;
    // The key under which bindAll looks this control up in the saved bindings, so it has to be
    // spelled as it is there.
    const char* bindingName;
    // Used by the Duo scheme when its flag is true; duoSecond is used when it is false.
    std::array<int, 2> duoFirst;
    std::array<int, 2> duoSecond;
};

// Fills the unused second place of the fixed two-key arrays; addKeys skips it, so {W, NO_KEY}
// binds one key.
constexpr int NO_KEY = FlxKey::NONE;
// Both the Solo and the Duo scheme walk this table, so a control without a row here would get no
// keys from either. Menu and note directions share keys on purpose of the layout: W is both ui_up
// and note_up for the first player.
const SchemeRow SCHEME_ROWS[] = {
    {Control::UI_UP, "ui_up", {FlxKey::W, NO_KEY}, {FlxKey::UP, NO_KEY}},
    {Control::UI_DOWN, "ui_down", {FlxKey::S, NO_KEY}, {FlxKey::DOWN, NO_KEY}},
    {Control::UI_LEFT, "ui_left", {FlxKey::A, NO_KEY}, {FlxKey::LEFT, NO_KEY}},
    {Control::UI_RIGHT, "ui_right", {FlxKey::D, NO_KEY}, {FlxKey::RIGHT, NO_KEY}},
    {Control::NOTE_UP, "note_up", {FlxKey::W, NO_KEY}, {FlxKey::UP, NO_KEY}},
    {Control::NOTE_DOWN, "note_down", {FlxKey::S, NO_KEY}, {FlxKey::DOWN, NO_KEY}},
    {Control::NOTE_LEFT, "note_left", {FlxKey::A, NO_KEY}, {FlxKey::LEFT, NO_KEY}},
    {Control::NOTE_RIGHT, "note_right", {FlxKey::D, NO_KEY}, {FlxKey::RIGHT, NO_KEY}},
    {Control::ACCEPT, "accept", {FlxKey::G, FlxKey::Z}, {FlxKey::O, NO_KEY}},
    {Control::BACK, "back", {FlxKey::H, FlxKey::X}, {FlxKey::P, NO_KEY}},
    {Control::PAUSE, "pause", {FlxKey::ONE, NO_KEY}, {FlxKey::ENTER, NO_KEY}},
    {Control::RESET, "reset", {FlxKey::R, NO_KEY}, {FlxKey::BACKSPACE, NO_KEY}},
};

}  // namespace

// Only Duo carries an argument, matching the constructor declared in schemeEnum; the other kinds
// are created with an empty list.
Dynamic DynamicConvert<KeyboardScheme>::toDynamic(const KeyboardScheme& scheme) {
    std::vector<Dynamic> args;
    if (scheme.kind == KeyboardScheme::Kind::Duo) args.push_back(Dynamic(scheme.first));
    return schemeEnum().createByIndex(static_cast<int>(scheme.kind), args);
}

// A value that is not of this very enumeration, null included, reads as None, which binds no keys.
// A Duo without its argument reads as the second player's layout, because the flag then becomes
// false.
KeyboardScheme DynamicConvert<KeyboardScheme>::fromDynamic(const Dynamic& value) {
    if (!value.isEnumValue() || value.asEnumValue().enumInfo != &schemeEnum()) return KeyboardScheme::None();
    const EnumValueData& e = value.asEnumValue();
    KeyboardScheme scheme;
    scheme.kind = static_cast<KeyboardScheme::Kind>(e.index);
    if (scheme.kind == KeyboardScheme::Kind::Duo) scheme.first = !e.args.empty() && e.args[0].toBool();
    return scheme;
}

Dynamic DynamicConvert<Device>::toDynamic(const Device& device) {
    if (device.kind == Device::Kind::Gamepad) return deviceEnum().createByIndex(1, {Dynamic(device.id)});
    return deviceEnum().createByIndex(0, {});
}

// There is no empty result here, so a null or foreign value means the keyboard. Callers that must
// tell "no device given" apart use the optional conversion instead.
Device DynamicConvert<Device>::fromDynamic(const Dynamic& value) {
    return DynamicConvert<std::optional<Device>>::fromDynamic(value).value_or(Device::Keys());
}

Dynamic DynamicConvert<std::optional<Device>>::toDynamic(const std::optional<Device>& device) {
    return device ? DynamicConvert<Device>::toDynamic(*device) : Dynamic();
}

// An empty result is meaningful to copyFrom, where it stands for copying from every device. A
// Gamepad value without an argument reads as pad 0.
std::optional<Device> DynamicConvert<std::optional<Device>>::fromDynamic(const Dynamic& value) {
    if (!value.isEnumValue() || value.asEnumValue().enumInfo != &deviceEnum()) return std::nullopt;
    const EnumValueData& e = value.asEnumValue();
    if (e.index == 1) return Device::Gamepad(e.args.empty() ? 0 : e.args[0].toInt());
    return Device::Keys();
}

// getDialogueNameFromToken upper-cases its token before looking it up among these names, so a name
// with lower-case letters could not be found that way.
REFLECT_ENUM(Control, "Control")
    .value("UI_UP", Control::UI_UP)
    .value("UI_LEFT", Control::UI_LEFT)
    .value("UI_RIGHT", Control::UI_RIGHT)
    .value("UI_DOWN", Control::UI_DOWN)
    .value("NOTE_UP", Control::NOTE_UP)
    .value("NOTE_LEFT", Control::NOTE_LEFT)
    .value("NOTE_RIGHT", Control::NOTE_RIGHT)
    .value("NOTE_DOWN", Control::NOTE_DOWN)
    .value("RESET", Control::RESET)
    .value("ACCEPT", Control::ACCEPT)
    .value("BACK", Control::BACK)
    .value("PAUSE", Control::PAUSE);

// Makes a property that runs the check at the moment a script reads it; the null setter leaves it
// without a write. The macro is removed again after the class table.
#define CONTROLS_CHECK(NAME)                                                                                           \
    .propertyFn(                                                                                                       \
        #NAME, [](Controls& c) { return c.NAME(); }, nullptr)

// The underscored fields hand scripts the action objects themselves, while the upper-case
// properties give the result of checking them. Methods that take controls, devices, schemes or
// code lists go through small wrappers, which convert the arguments and fill in defaults for null
// ones.
REFLECT_CLASS(Controls, "Controls")
    .field(REFLECTED(Controls::_ui_up))
    .field(REFLECTED(Controls::_ui_left))
    .field(REFLECTED(Controls::_ui_right))
    .field(REFLECTED(Controls::_ui_down))
    .field(REFLECTED(Controls::_ui_upP))
    .field(REFLECTED(Controls::_ui_leftP))
    .field(REFLECTED(Controls::_ui_rightP))
    .field(REFLECTED(Controls::_ui_downP))
    .field(REFLECTED(Controls::_ui_upR))
    .field(REFLECTED(Controls::_ui_leftR))
    .field(REFLECTED(Controls::_ui_rightR))
    .field(REFLECTED(Controls::_ui_downR))
    .field(REFLECTED(Controls::_note_up))
    .field(REFLECTED(Controls::_note_left))
    .field(REFLECTED(Controls::_note_right))
    .field(REFLECTED(Controls::_note_down))
    .field(REFLECTED(Controls::_note_upP))
    .field(REFLECTED(Controls::_note_leftP))
    .field(REFLECTED(Controls::_note_rightP))
    .field(REFLECTED(Controls::_note_downP))
    .field(REFLECTED(Controls::_note_upR))
    .field(REFLECTED(Controls::_note_leftR))
    .field(REFLECTED(Controls::_note_rightR))
    .field(REFLECTED(Controls::_note_downR))
    .field(REFLECTED(Controls::_accept))
    .field(REFLECTED(Controls::_back))
    .field(REFLECTED(Controls::_pause))
    .field(REFLECTED(Controls::_reset))
    .field(REFLECTED(Controls::byName))
    .field(REFLECTED(Controls::gamepadsAdded))
    .field(REFLECTED(Controls::keyboardScheme)) CONTROLS_CHECK(UI_UP) CONTROLS_CHECK(UI_LEFT) CONTROLS_CHECK(UI_RIGHT)
        CONTROLS_CHECK(UI_DOWN) CONTROLS_CHECK(UI_UP_P) CONTROLS_CHECK(UI_LEFT_P) CONTROLS_CHECK(UI_RIGHT_P)
            CONTROLS_CHECK(UI_DOWN_P) CONTROLS_CHECK(UI_UP_R) CONTROLS_CHECK(UI_LEFT_R) CONTROLS_CHECK(UI_RIGHT_R)
                CONTROLS_CHECK(UI_DOWN_R) CONTROLS_CHECK(NOTE_UP) CONTROLS_CHECK(NOTE_LEFT) CONTROLS_CHECK(NOTE_RIGHT)
                    CONTROLS_CHECK(NOTE_DOWN) CONTROLS_CHECK(NOTE_UP_P) CONTROLS_CHECK(NOTE_LEFT_P)
                        CONTROLS_CHECK(NOTE_RIGHT_P) CONTROLS_CHECK(NOTE_DOWN_P) CONTROLS_CHECK(NOTE_UP_R)
                            CONTROLS_CHECK(NOTE_LEFT_R) CONTROLS_CHECK(NOTE_RIGHT_R) CONTROLS_CHECK(NOTE_DOWN_R)
                                CONTROLS_CHECK(ACCEPT) CONTROLS_CHECK(BACK) CONTROLS_CHECK(PAUSE) CONTROLS_CHECK(RESET)
    .method(REFLECTED(Controls::checkByName))
    .method(REFLECTED(Controls::getActionFromControl))
    .methodFn("forEachBound", 2,
              [](Controls& c, std::vector<Dynamic>& args) {
                  // The loop hands over a plain reference, but a script needs the shared action,
                  // so it is fetched again through byName by the action's name. The state is
                  // passed as its number.
                  const Dynamic func = argAt(args, 1);
                  c.forEachBound(toControl(argAt(args, 0)), [&](FlxActionDigital& action, FlxInputState state) {
                      if (func.isFunction())
                          func.call({DynamicConvert<Controls::ActionPtr>::toDynamic(c.byName[action.name]),
                                     Dynamic(static_cast<int>(state))});
                  });
                  return Dynamic();
              })
    .methodFn("getDialogueName", 1,
              [](Controls& c, std::vector<Dynamic>& args) {
                  // A value that is not an action reads the same as an action with nothing bound
                  // to it.
                  const FlxActionDigital* action = dynamicPtr<FlxActionDigital>(argAt(args, 0));
                  return Dynamic(action ? c.getDialogueName(*action) : std::string("---"));
              })
    .method(REFLECTED(Controls::getDialogueNameFromToken))
    .methodFn("getInputsFor", 3,
              [](Controls& c, std::vector<Dynamic>& args) {
                  // The codes go after whatever the script's list already holds. When the third
                  // argument is not a list, a new one is started, so the result is a list either
                  // way.
                  Dynamic list = argAt(args, 2);
                  if (!list.isArray()) list = Dynamic::array();
                  for (int code :
                       c.getInputsFor(toControl(argAt(args, 0)), DynamicConvert<Device>::fromDynamic(argAt(args, 1))))
                      list.asArray().push_back(Dynamic(code));
                  return list;
              })
    .methodFn("setKeyboardScheme", 2,
              [](Controls& c, std::vector<Dynamic>& args) {
                  // A null second argument counts as true: the old keys are removed first unless
                  // the script passes false.
                  const Dynamic reset = argAt(args, 1);
                  c.setKeyboardScheme(DynamicConvert<KeyboardScheme>::fromDynamic(argAt(args, 0)),
                                      reset.isNull() || reset.toBool());
                  return Dynamic();
              })
    .methodFn("bindKeys", 2,
              [](Controls& c, std::vector<Dynamic>& args) {
                  c.bindKeys(toControl(argAt(args, 0)), toCodes(argAt(args, 1)));
                  return Dynamic();
              })
    .methodFn("unbindKeys", 2,
              [](Controls& c, std::vector<Dynamic>& args) {
                  c.unbindKeys(toControl(argAt(args, 0)), toCodes(argAt(args, 1)));
                  return Dynamic();
              })
    .methodFn("bindButtons", 3,
              [](Controls& c, std::vector<Dynamic>& args) {
                  c.bindButtons(toControl(argAt(args, 0)), argAt(args, 1).toInt(), toCodes(argAt(args, 2)));
                  return Dynamic();
              })
    .methodFn("unbindButtons", 3,
              [](Controls& c, std::vector<Dynamic>& args) {
                  c.unbindButtons(toControl(argAt(args, 0)), argAt(args, 1).toInt(), toCodes(argAt(args, 2)));
                  return Dynamic();
              })
    .methodFn("replaceBinding", 4,
              [](Controls& c, std::vector<Dynamic>& args) {
                  // Null for the third argument only removes, and null for the fourth only adds.
                  c.replaceBinding(toControl(argAt(args, 0)), DynamicConvert<Device>::fromDynamic(argAt(args, 1)),
                                   optionalCode(argAt(args, 2)), optionalCode(argAt(args, 3)));
                  return Dynamic();
              })
    .methodFn("copyFrom", 2,
              [](Controls& c, std::vector<Dynamic>& args) {
                  // Nothing is copied when the first argument is not a Controls. A null device
                  // copies from every device, while a Keys or Gamepad value limits the copy to
                  // that one.
                  if (const Controls* other = dynamicPtr<Controls>(argAt(args, 0)))
                      c.copyFrom(*other, DynamicConvert<std::optional<Device>>::fromDynamic(argAt(args, 1)));
                  return Dynamic();
              })
    .methodFn("copyTo", 2,
              [](Controls& c, std::vector<Dynamic>& args) {
                  if (Controls* other = dynamicPtr<Controls>(argAt(args, 0)))
                      c.copyTo(*other, DynamicConvert<std::optional<Device>>::fromDynamic(argAt(args, 1)));
                  return Dynamic();
              })
    .method(REFLECTED(Controls::mergeKeyboardScheme))
    .methodFn("addGamepad", 2,
              [](Controls& c, std::vector<Dynamic>& args) {
                  Controls::ButtonMap map;
                  // When this is not a map, the button list stays empty, and the pad is still
                  // recorded by addGamepad but gets no buttons.
                  const Dynamic value = argAt(args, 1);
                  if (value.isMap())
                      for (const auto& [control, buttons] : value.asMap().entries())
                          map.emplace_back(toControl(control), toCodes(buttons));
                  c.addGamepad(argAt(args, 0).toInt(), map);
                  return Dynamic();
              })
    .methodFn("addGamepadLiteral", 2,
              [](Controls& c, std::vector<Dynamic>& args) {
                  Controls::ButtonMap map;
                  // Converted as for addGamepad above: keys become controls, values become code
                  // lists, and a value that is not a map gives an empty list.
                  const Dynamic value = argAt(args, 1);
                  if (value.isMap())
                      for (const auto& [control, buttons] : value.asMap().entries())
                          map.emplace_back(toControl(control), toCodes(buttons));
                  c.addGamepadLiteral(argAt(args, 0).toInt(), map);
                  return Dynamic();
              })
    .method(REFLECTED(Controls::addDefaultGamepad))
    .methodFn("removeGamepad", 1,
              [](Controls& c, std::vector<Dynamic>& args) {
                  // Leaving the id out means every gamepad, which is what the ALL id matches in
                  // isGamepad.
                  const Dynamic id = argAt(args, 0);
                  c.removeGamepad(id.isNull() ? FlxInputDeviceID::ALL : id.toInt());
                  return Dynamic();
              })
    .method(REFLECTED(Controls::removeKeyboard))
    .method(REFLECTED(Controls::removeDevice))
    .method(REFLECTED(Controls::update))
    .staticMethod(REFLECTED(Controls::init))
    .staticMethodFn("addKeys", 3,
                    [](std::vector<Dynamic>& args) {
                        // A first argument that is not an action makes this a call without effect.
                        // The third argument is the input state as a number, the same form that
                        // forEachBound passes to script callbacks.
                        if (FlxActionDigital* action = dynamicPtr<FlxActionDigital>(argAt(args, 0)))
                            Controls::addKeys(*action, toCodes(argAt(args, 1)),
                                              static_cast<FlxInputState>(argAt(args, 2).toInt()));
                        return Dynamic();
                    })
    .staticMethodFn("isDevice", 2,
                    [](std::vector<Dynamic>& args) {
                        // The null test comes first, so a value that is not an input gives false
                        // and is never dereferenced.
                        const FlxActionInput* input = dynamicPtr<FlxActionInput>(argAt(args, 0));
                        return Dynamic(input &&
                                       Controls::isDevice(*input, DynamicConvert<Device>::fromDynamic(argAt(args, 1))));
                    })
    .staticMethodFn("isGamepad", 2,
                    [](std::vector<Dynamic>& args) {
                        const FlxActionInput* input = dynamicPtr<FlxActionInput>(argAt(args, 0));
                        return Dynamic(input && Controls::isGamepad(*input, argAt(args, 1).toInt()));
                    })
    .staticMethodFn("removeKeys", 2,
                    [](std::vector<Dynamic>& args) {
                        if (FlxActionDigital* action = dynamicPtr<FlxActionDigital>(argAt(args, 0)))
                            Controls::removeKeys(*action, toCodes(argAt(args, 1)));
                        return Dynamic();
                    })
    .staticMethodFn("addButtons", 4,
                    [](std::vector<Dynamic>& args) {
                        // The pad id is the last argument here, but the second one in
                        // removeButtons below.
                        if (FlxActionDigital* action = dynamicPtr<FlxActionDigital>(argAt(args, 0)))
                            Controls::addButtons(*action, toCodes(argAt(args, 1)),
                                                 static_cast<FlxInputState>(argAt(args, 2).toInt()),
                                                 argAt(args, 3).toInt());
                        return Dynamic();
                    })
    .staticMethodFn("removeButtons", 3,
                    [](std::vector<Dynamic>& args) {
                        if (FlxActionDigital* action = dynamicPtr<FlxActionDigital>(argAt(args, 0)))
                            Controls::removeButtons(*action, argAt(args, 1).toInt(), toCodes(argAt(args, 2)));
                        return Dynamic();
                    })
    .factory([](std::vector<Dynamic>& args) {
        // A missing scheme converts to None, so a set created by a script without one starts with
        // no keys bound.
        return std::make_shared<Controls>(argAt(args, 0).toString(),
                                          DynamicConvert<KeyboardScheme>::fromDynamic(argAt(args, 1)));
    });

#undef CONTROLS_CHECK

// Gives the actions behind a control, each with the input state it listens for. The held action
// comes first for directions, and getActionFromControl relies on that order. The span points into
// a static table, so it stays valid after the call.
std::span<const Controls::BoundAction> Controls::boundActions(Control control) {
    using S = FlxInputState;
    // Rows are picked by the number of the Control, so they have to stand in the order of that
    // enumeration. A new control needs its row at the matching place, and directions have to stay
    // ahead of RESET.
    static const BoundAction table[][3] = {
        {{&Controls::_ui_up, S::PRESSED},
         {&Controls::_ui_upP, S::JUST_PRESSED},
         {&Controls::_ui_upR, S::JUST_RELEASED}},
        {{&Controls::_ui_left, S::PRESSED},
         {&Controls::_ui_leftP, S::JUST_PRESSED},
         {&Controls::_ui_leftR, S::JUST_RELEASED}},
        {{&Controls::_ui_right, S::PRESSED},
         {&Controls::_ui_rightP, S::JUST_PRESSED},
         {&Controls::_ui_rightR, S::JUST_RELEASED}},
        {{&Controls::_ui_down, S::PRESSED},
         {&Controls::_ui_downP, S::JUST_PRESSED},
         {&Controls::_ui_downR, S::JUST_RELEASED}},
        {{&Controls::_note_up, S::PRESSED},
         {&Controls::_note_upP, S::JUST_PRESSED},
         {&Controls::_note_upR, S::JUST_RELEASED}},
        {{&Controls::_note_left, S::PRESSED},
         {&Controls::_note_leftP, S::JUST_PRESSED},
         {&Controls::_note_leftR, S::JUST_RELEASED}},
        {{&Controls::_note_right, S::PRESSED},
         {&Controls::_note_rightP, S::JUST_PRESSED},
         {&Controls::_note_rightR, S::JUST_RELEASED}},
        {{&Controls::_note_down, S::PRESSED},
         {&Controls::_note_downP, S::JUST_PRESSED},
         {&Controls::_note_downR, S::JUST_RELEASED}},
        {{&Controls::_reset, S::JUST_PRESSED}, {}, {}},
        {{&Controls::_accept, S::JUST_PRESSED}, {}, {}},
        {{&Controls::_back, S::JUST_PRESSED}, {}, {}},
        {{&Controls::_pause, S::JUST_PRESSED}, {}, {}},
    };
    const auto index = static_cast<size_t>(control);
    // A number past the table, which a cast value could carry, gives an empty span instead of a
    // read beyond the rows.
    if (index >= std::size(table)) return {};
    // RESET is row 8, so rows 0 to 7 give three actions and rows 8 to 11 give one. The blank
    // entries that fill up the short rows are therefore never handed out.
    return {table[index], index < static_cast<size_t>(Control::RESET) ? size_t(3) : size_t(1)};
}

Controls::Controls(std::string name, KeyboardScheme scheme) : FlxActionSet(std::move(name)) {
    // Paired by position with the names below: the action at place 4, _ui_upP, is called
    // "ui_up-press". Adding an action means adding to both lists at the same place.
    ActionPtr Controls::*const order[] = {
        &Controls::_ui_up,    &Controls::_ui_left,    &Controls::_ui_right,    &Controls::_ui_down,
        &Controls::_ui_upP,   &Controls::_ui_leftP,   &Controls::_ui_rightP,   &Controls::_ui_downP,
        &Controls::_ui_upR,   &Controls::_ui_leftR,   &Controls::_ui_rightR,   &Controls::_ui_downR,
        &Controls::_note_up,  &Controls::_note_left,  &Controls::_note_right,  &Controls::_note_down,
        &Controls::_note_upP, &Controls::_note_leftP, &Controls::_note_rightP, &Controls::_note_downP,
        &Controls::_note_upR, &Controls::_note_leftR, &Controls::_note_rightR, &Controls::_note_downR,
        &Controls::_accept,   &Controls::_back,       &Controls::_pause,       &Controls::_reset,
    };
    const char* const names[] = {
        "ui_up",
        "ui_left",
        "ui_right",
        "ui_down",
        "ui_up-press",
        "ui_left-press",
        "ui_right-press",
        "ui_down-press",
        "ui_up-release",
        "ui_left-release",
        "ui_right-release",
        "ui_down-release",
        "note_up",
        "note_left",
        "note_right",
        "note_down",
        "note_up-press",
        "note_left-press",
        "note_right-press",
        "note_down-press",
        "note_up-release",
        "note_left-release",
        "note_right-release",
        "note_down-release",
        "accept",
        "back",
        "pause",
        "reset",
    };
    // Stops the build when the two lists differ in length; that each name stands beside its own
    // action has to be kept by hand.
    static_assert(std::size(order) == std::size(names));
    for (size_t i = 0; i < std::size(order); ++i) {
        this->*order[i] = std::make_shared<FlxActionDigital>(names[i]);
        add(this->*order[i]);
    }
    // These names are what checkByName looks up and what copyFrom uses to match the actions of two
    // sets.
    for (const ActionPtr& action : digitalActions) byName[action->name] = action;
    // This comes last because binding reaches the actions through the members filled above, which
    // are null until then. The actions are new and have no inputs, so there is nothing to reset.
    setKeyboardScheme(scheme, false);
}

// The name picks the state as well: "ui_up" asks whether the control is held, "ui_up-press"
// whether it was just pressed. An unknown name gives false.
bool Controls::checkByName(const std::string& name) {
    const auto it = byName.find(name);
    return it != byName.end() && it->second->check();
}

// Returns the first action of the control: the held one for directions and the press for RESET,
// ACCEPT, BACK and PAUSE.
const Controls::ActionPtr& Controls::getActionFromControl(Control control) const {
    const auto bound = boundActions(control);
    // The function returns a reference, so the null result for an unknown control needs an object
    // that outlives the call.
    static const ActionPtr none;
    return bound.empty() ? none : this->*bound.front().action;
}

// Names only the first input, so what was bound first is what the player is shown. Keys come in
// square brackets and pad buttons in round ones: a key named W reads [W].
std::string Controls::getDialogueName(const FlxActionDigital& action) const {
    if (action.inputs.empty()) return "---";
    const FlxActionInput& input = *action.inputs.front();
    switch (input.device) {
        case FlxInputDevice::KEYBOARD: {
            // A code without a known name shows as [null] rather than failing.
            const auto name = FlxKey::toString(input.inputID);
            return bracketed('[', name ? std::string(*name) : std::string("null"), ']');
        }
        case FlxInputDevice::GAMEPAD: {
            const auto name = FlxGamepadInputID::toString(input.inputID);
            return bracketed('(', name ? std::string(*name) : std::string("null"), ')');
        }
        default:
            // Only keys and gamepad buttons have a written form here; an input of another device
            // raises a script error.
            throw DynamicError("unhandled device: " + std::string(toString(input.device)));
    }
}

// Accepts a token in any letter case, so "ui_up" finds the control UI_UP. The name shown is that
// of the control's first action.
std::string Controls::getDialogueNameFromToken(const std::string& token) const {
    std::string upper = token;
    // toupper is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast to unsigned char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const Dynamic value = EnumInfo::of<Control>()->create(upper, {});
    const ActionPtr& action = getActionFromControl(DynamicConvert<Control>::fromDynamic(value));
    return action ? getDialogueName(*action) : std::string("---");
}

// Reads the inputs of the control's first action only. Codes are appended, so the caller's earlier
// entries stay and several controls can be gathered into one list; an unknown control adds
// nothing.
std::vector<int>& Controls::getInputsFor(Control control, const Device& device, std::vector<int>& list) const {
    const ActionPtr& action = getActionFromControl(control);
    if (!action) return list;
    for (const auto& input : action->inputs) {
        if (device.kind == Device::Kind::Keys) {
            if (input->device == FlxInputDevice::KEYBOARD) list.push_back(input->inputID);
        } else if (input->deviceID == device.id) list.push_back(input->inputID);
    }
    return list;
}

std::vector<int> Controls::getInputsFor(Control control, const Device& device) const {
    std::vector<int> list;
    getInputsFor(control, device, list);
    return list;
}

// With `reset`, the keyboard inputs of the whole set are removed first; without it the scheme's
// keys join those already bound. Gamepad inputs are untouched either way.
void Controls::setKeyboardScheme(const KeyboardScheme& scheme, bool reset) {
    if (reset) removeKeyboard();
    keyboardScheme = scheme;
    switch (scheme.kind) {
        case KeyboardScheme::Kind::Solo:
            // The saved bindings are read at this moment. When they change later, this function
            // has to run again before the actions follow.
            bindAll(ClientPrefs::keyBinds);
            break;
        case KeyboardScheme::Kind::Duo:
            // The two players' key lists do not overlap, so two sets with opposite flags can share
            // one keyboard.
            for (const SchemeRow& row : SCHEME_ROWS) bindKeys(row.control, scheme.first ? row.duoFirst : row.duoSecond);
            break;
        case KeyboardScheme::Kind::None:
        // Neither kind has keys of its own. None with `reset` leaves the set without a keyboard,
        // and Custom only marks a mixture, as mergeKeyboardScheme does.
        case KeyboardScheme::Kind::Custom:
            break;
    }
}

// A control whose name is missing from the map gets no keys, and names in the map that have no row
// are ignored. Empty slots in a list are dropped later by addKeys.
void Controls::bindAll(const std::map<std::string, std::vector<int>>& keyBinds) {
    for (const SchemeRow& row : SCHEME_ROWS)
        if (const auto it = keyBinds.find(row.bindingName); it != keyBinds.end()) bindKeys(row.control, it->second);
}

void Controls::bindKeys(Control control, std::span<const int> keys) {
    // The caller's list may be the very list a binding operation changes.
    const std::vector<int> copy(keys.begin(), keys.end());
    // The callback receives the state along with the action, so the same key is registered once
    // for being held, once for the press and once for the release, as the action requires.
    forEachBound(control, [&](FlxActionDigital& action, FlxInputState state) { addKeys(action, copy, state); });
}

// The state plays no part in removal: a key is taken off an action whatever state it was
// registered for.
void Controls::unbindKeys(Control control, std::span<const int> keys) {
    // Copied for the same reason as in bindKeys: the caller's list could be changed by the
    // removal.
    const std::vector<int> copy(keys.begin(), keys.end());
    forEachBound(control, [&](FlxActionDigital& action, FlxInputState) { removeKeys(action, copy); });
}

// The id says which pad the buttons are read from. As with keys, the state comes from the action
// being bound.
void Controls::bindButtons(Control control, int id, std::span<const int> buttons) {
    const std::vector<int> copy(buttons.begin(), buttons.end());
    forEachBound(control, [&](FlxActionDigital& action, FlxInputState state) { addButtons(action, copy, state, id); });
}

// Takes off only the listed buttons of the matching pad; keys and other pads' buttons stay bound.
// The ALL id matches any pad.
void Controls::unbindButtons(Control control, int id, std::span<const int> buttons) {
    const std::vector<int> copy(buttons.begin(), buttons.end());
    forEachBound(control, [&](FlxActionDigital& action, FlxInputState) { removeButtons(action, id, copy); });
}

void Controls::replaceBinding(Control control, const Device& device, std::optional<int> toAdd,
                              std::optional<int> toRemove) {
    // Two equal codes, or two missing ones, leave nothing to do. Going on with equal codes would
    // take the input out and add it again, which could change its place in the list and so the
    // name that getDialogueName shows.
    if (toAdd == toRemove) return;
    if (device.kind == Device::Kind::Keys) {
        // Each side is optional, so the call can also be a plain removal or a plain addition. The
        // span covers the single code inside the optional parameter, which lives until the
        // function returns.
        if (toRemove) unbindKeys(control, std::span<const int>(&*toRemove, 1));
        if (toAdd) bindKeys(control, std::span<const int>(&*toAdd, 1));
    } else {
        if (toRemove) unbindButtons(control, device.id, std::span<const int>(&*toRemove, 1));
        if (toAdd) bindButtons(control, device.id, std::span<const int>(&*toAdd, 1));
    }
}

// Adds the other set's inputs to the actions of the same name here. Inputs already bound in this
// set are kept, so the result is a union and not a replacement.
void Controls::copyFrom(const Controls& other, std::optional<Device> device) {
    for (const auto& [name, otherAction] : other.byName) {
        const auto mine = byName.find(name);
        // An action that only the other set has is skipped; none is created for it.
        if (mine == byName.end()) continue;
        // A copy of the list: copying from this very set must not walk a growing list.
        const auto inputs = otherAction->inputs;
        for (const auto& input : inputs)
            if (!device || isDevice(*input, *device)) mine->second->add(input);
    }
    // The records have to follow what was copied: without a device both the pads and the keyboard
    // scheme are taken over, for Keys only the scheme, and for a gamepad only its id.
    if (!device) {
        // Copied first, because the other set may be this one and appending would upset a loop
        // over the same list. Ids already recorded here are not added again.
        const std::vector<int> ids = other.gamepadsAdded;
        for (int id : ids)
            if (std::find(gamepadsAdded.begin(), gamepadsAdded.end(), id) == gamepadsAdded.end())
                gamepadsAdded.push_back(id);
        mergeKeyboardScheme(other.keyboardScheme);
    } else if (device->kind == Device::Kind::Keys) mergeKeyboardScheme(other.keyboardScheme);
    else gamepadsAdded.push_back(device->id);
}

void Controls::copyTo(Controls& other, std::optional<Device> device) const { other.copyFrom(*this, device); }

// Changes only the label, as the keys themselves are added by copyFrom. An incoming None changes
// nothing, and a set at None takes the incoming scheme. Otherwise the result is Custom: Solo
// merged with Duo gives Custom, and so does Solo merged with Solo.
void Controls::mergeKeyboardScheme(const KeyboardScheme& scheme) {
    if (scheme.kind == KeyboardScheme::Kind::None) return;
    keyboardScheme = keyboardScheme.kind == KeyboardScheme::Kind::None ? scheme : KeyboardScheme::Custom();
}

// The buttons are added to those already bound; nothing is removed first. An empty map records the
// pad without binding a button.
void Controls::addGamepad(int id, const ButtonMap& map) {
    gamepadsAdded.push_back(id);
    for (const auto& [control, buttons] : map) bindButtons(control, id, buttons);
}

// Built on first use and then shared. Buttons serve several controls at once: START is both ACCEPT
// and PAUSE, A is ACCEPT and NOTE_DOWN, and B is BACK and NOTE_RIGHT. Code that checks two such
// controls in the same frame will see both.
const Controls::ButtonMap& Controls::defaultGamepadMap() {
    static const ButtonMap map = {
        {Control::ACCEPT, {ID::A, ID::START}},
        {Control::BACK, {ID::B}},
        {Control::UI_UP, {ID::DPAD_UP, ID::LEFT_STICK_DIGITAL_UP}},
        {Control::UI_DOWN, {ID::DPAD_DOWN, ID::LEFT_STICK_DIGITAL_DOWN}},
        {Control::UI_LEFT, {ID::DPAD_LEFT, ID::LEFT_STICK_DIGITAL_LEFT}},
        {Control::UI_RIGHT, {ID::DPAD_RIGHT, ID::LEFT_STICK_DIGITAL_RIGHT}},
        {Control::NOTE_UP, {ID::DPAD_UP, ID::LEFT_STICK_DIGITAL_UP, ID::RIGHT_STICK_DIGITAL_UP, ID::Y}},
        {Control::NOTE_DOWN, {ID::DPAD_DOWN, ID::LEFT_STICK_DIGITAL_DOWN, ID::RIGHT_STICK_DIGITAL_DOWN, ID::A}},
        {Control::NOTE_LEFT, {ID::DPAD_LEFT, ID::LEFT_STICK_DIGITAL_LEFT, ID::RIGHT_STICK_DIGITAL_LEFT, ID::X}},
        {Control::NOTE_RIGHT, {ID::DPAD_RIGHT, ID::LEFT_STICK_DIGITAL_RIGHT, ID::RIGHT_STICK_DIGITAL_RIGHT, ID::B}},
        {Control::PAUSE, {ID::START}},
        {Control::RESET, {ID::LEFT_STICK_CLICK}},
    };
    return map;
}

void Controls::addDefaultGamepad(int id) { addGamepad(id, defaultGamepadMap()); }

// Goes through the actions of the whole set, not only those of one control, and takes off the
// inputs that isGamepad matches. Keyboard inputs stay.
void Controls::removeGamepad(int id) {
    for (const ActionPtr& action : digitalActions)
        for (size_t i = action->inputs.size(); i-- > 0;) {
            // Held in a variable of its own, since remove changes the list that the element stands
            // in.
            const auto input = action->inputs[i];
            if (isGamepad(*input, id)) action->remove(input);
        }
    const auto it = std::find(gamepadsAdded.begin(), gamepadsAdded.end(), id);
    // An id that was not recorded is no error; the list then stays as it is.
    if (it != gamepadsAdded.end()) gamepadsAdded.erase(it);
}

// Removes the inputs but leaves keyboardScheme as it was. Callers that want the label to follow
// use setKeyboardScheme or removeDevice.
void Controls::removeKeyboard() {
    for (const ActionPtr& action : digitalActions)
        for (size_t i = action->inputs.size(); i-- > 0;) {
            const auto input = action->inputs[i];
            if (input->device == FlxInputDevice::KEYBOARD) action->remove(input);
        }
}

void Controls::removeDevice(const Device& device) {
    // Going through the None scheme clears the keys and the label together, so a later
    // mergeKeyboardScheme takes the incoming scheme whole instead of calling it Custom.
    if (device.kind == Device::Kind::Keys) setKeyboardScheme(KeyboardScheme::None(), true);
    else removeGamepad(device.id);
}

// Each call puts a new manager in place of the current one instead of keeping one that exists.
void Controls::init() { actionManager = std::make_shared<FlxActionManager>(); }

// Empty slots are skipped here, at the last step, so callers can pass saved lists and the padded
// scheme arrays as they are.
void Controls::addKeys(FlxActionDigital& action, std::span<const int> keys, FlxInputState state) {
    for (int key : keys)
        if (key != FlxKey::NONE) action.addKey(key, state);
}

// Unlike addKeys, this has no empty-slot test: each code in the list is registered, so callers
// pass real buttons only.
void Controls::addButtons(FlxActionDigital& action, std::span<const int> buttons, FlxInputState state, int id) {
    for (int button : buttons) action.addGamepad(button, state, id);
}

void Controls::removeKeys(FlxActionDigital& action, std::span<const int> keys) {
    // Walks from the end because remove closes the gap: taking out index 2 of 4 moves index 3 down
    // to 2, a place already passed. The test runs before the decrement, so an unsigned index ends
    // at 0 and an empty list runs no step.
    for (size_t i = action.inputs.size(); i-- > 0;) {
        const auto input = action.inputs[i];
        if (input->device == FlxInputDevice::KEYBOARD && contains(keys, input->inputID)) action.remove(input);
    }
}

// An input has to match both the pad and one of the codes. Walking backwards keeps the remaining
// indexes right, as in removeKeys.
void Controls::removeButtons(FlxActionDigital& action, int id, std::span<const int> buttons) {
    for (size_t i = action.inputs.size(); i-- > 0;) {
        const auto input = action.inputs[i];
        if (isGamepad(*input, id) && contains(buttons, input->inputID)) action.remove(input);
    }
}

// The id counts only for gamepads; for Keys any keyboard input matches.
bool Controls::isDevice(const FlxActionInput& input, const Device& device) {
    if (device.kind == Device::Kind::Keys) return input.device == FlxInputDevice::KEYBOARD;
    return isGamepad(input, device.id);
}

// The device is tested first, so a keyboard input never matches, even with ALL. Otherwise ALL
// accepts any pad, while id 1 accepts only inputs registered for pad 1.
bool Controls::isGamepad(const FlxActionInput& input, int id) {
    return input.device == FlxInputDevice::GAMEPAD && (id == FlxInputDeviceID::ALL || input.deviceID == id);
}
