#pragma once

#include "core/DynamicConvert.h"
#include "input/FlxActionDigital.h"
#include "input/FlxActionInput.h"
#include "input/FlxActionManager.h"
#include "input/FlxActionSet.h"
#include "input/FlxInputState.h"

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The twelve things a player can bind. A direction feeds a held, a just-pressed and a
// just-released action together; the other four feed one just-pressed action each.
enum class Control {
    UI_UP,
    UI_LEFT,
    UI_RIGHT,
    UI_DOWN,
    NOTE_UP,
    NOTE_LEFT,
    NOTE_RIGHT,
    NOTE_DOWN,
    RESET,
    ACCEPT,
    BACK,
    PAUSE,
};

// How an action set gets its keyboard keys: the player's bindings (Solo), one of two fixed
// halves of the keyboard that never share a key (Duo), nothing (None), or nothing because two
// schemes were merged (Custom).
struct KeyboardScheme {
    enum class Kind {
        Solo,
        Duo,
        None,
        Custom,
    };
    Kind kind = Kind::None;
    // Duo only: the letter half when true, the arrow half when false.
    bool first = false;

    static KeyboardScheme Solo() { return {Kind::Solo, false}; }
    static KeyboardScheme Duo(bool first) { return {Kind::Duo, first}; }
    static KeyboardScheme None() { return {Kind::None, false}; }
    static KeyboardScheme Custom() { return {Kind::Custom, false}; }

    bool operator==(const KeyboardScheme& other) const {
        return kind == other.kind && (kind != Kind::Duo || first == other.first);
    }
};

// One input device of an action set: the keyboard or one gamepad by its engine id.
struct Device {
    enum class Kind {
        Keys,
        Gamepad,
    };
    Kind kind = Kind::Keys;
    int id = 0;

    static Device Keys() { return {Kind::Keys, 0}; }
    static Device Gamepad(int id) { return {Kind::Gamepad, id}; }

    bool operator==(const Device& other) const {
        return kind == other.kind && (kind != Kind::Gamepad || id == other.id);
    }
};

// Scripts hand these over as values of the reflected enumerations "KeyboardScheme" and "Device".
template <> struct DynamicConvert<KeyboardScheme> {
    static Dynamic toDynamic(const KeyboardScheme& scheme);
    // A value that is no KeyboardScheme counts as None.
    static KeyboardScheme fromDynamic(const Dynamic& value);
};

template <> struct DynamicConvert<Device> {
    static Dynamic toDynamic(const Device& device);
    // A value that is no Device counts as the keyboard.
    static Device fromDynamic(const Dynamic& value);
};

template <> struct DynamicConvert<std::optional<Device>> {
    static Dynamic toDynamic(const std::optional<Device>& device);
    // Null, or a value that is no Device, is no device.
    static std::optional<Device> fromDynamic(const Dynamic& value);
};

// One player's named input actions over keyboard and gamepad. Screens poll the 28 checks
// below once per frame or on demand; bindings come from a keyboard scheme and from the
// binding operations, never from the actions themselves.
class Controls : public FlxActionSet {
public:
    using ActionPtr = std::shared_ptr<FlxActionDigital>;
    // Gamepad input codes per control, visited in the list's order.
    using ButtonMap = std::vector<std::pair<Control, std::vector<int>>>;

    explicit Controls(std::string name, KeyboardScheme scheme = KeyboardScheme::None());

    ActionPtr _ui_up;
    ActionPtr _ui_left;
    ActionPtr _ui_right;
    ActionPtr _ui_down;
    ActionPtr _ui_upP;
    ActionPtr _ui_leftP;
    ActionPtr _ui_rightP;
    ActionPtr _ui_downP;
    ActionPtr _ui_upR;
    ActionPtr _ui_leftR;
    ActionPtr _ui_rightR;
    ActionPtr _ui_downR;
    ActionPtr _note_up;
    ActionPtr _note_left;
    ActionPtr _note_right;
    ActionPtr _note_down;
    ActionPtr _note_upP;
    ActionPtr _note_leftP;
    ActionPtr _note_rightP;
    ActionPtr _note_downP;
    ActionPtr _note_upR;
    ActionPtr _note_leftR;
    ActionPtr _note_rightR;
    ActionPtr _note_downR;
    ActionPtr _accept;
    ActionPtr _back;
    ActionPtr _pause;
    ActionPtr _reset;

    // The 28 actions by action name; filled once by the constructor.
    std::map<std::string, ActionPtr> byName;
    // Gamepad ids in the order they were added, repeats kept.
    std::vector<int> gamepadsAdded;
    KeyboardScheme keyboardScheme = KeyboardScheme::None();

    bool UI_UP() { return _ui_up->check(); }
    bool UI_LEFT() { return _ui_left->check(); }
    bool UI_RIGHT() { return _ui_right->check(); }
    bool UI_DOWN() { return _ui_down->check(); }
    bool UI_UP_P() { return _ui_upP->check(); }
    bool UI_LEFT_P() { return _ui_leftP->check(); }
    bool UI_RIGHT_P() { return _ui_rightP->check(); }
    bool UI_DOWN_P() { return _ui_downP->check(); }
    bool UI_UP_R() { return _ui_upR->check(); }
    bool UI_LEFT_R() { return _ui_leftR->check(); }
    bool UI_RIGHT_R() { return _ui_rightR->check(); }
    bool UI_DOWN_R() { return _ui_downR->check(); }
    bool NOTE_UP() { return _note_up->check(); }
    bool NOTE_LEFT() { return _note_left->check(); }
    bool NOTE_RIGHT() { return _note_right->check(); }
    bool NOTE_DOWN() { return _note_down->check(); }
    bool NOTE_UP_P() { return _note_upP->check(); }
    bool NOTE_LEFT_P() { return _note_leftP->check(); }
    bool NOTE_RIGHT_P() { return _note_rightP->check(); }
    bool NOTE_DOWN_P() { return _note_downP->check(); }
    bool NOTE_UP_R() { return _note_upR->check(); }
    bool NOTE_LEFT_R() { return _note_leftR->check(); }
    bool NOTE_RIGHT_R() { return _note_rightR->check(); }
    bool NOTE_DOWN_R() { return _note_downR->check(); }
    bool ACCEPT() { return _accept->check(); }
    bool BACK() { return _back->check(); }
    bool PAUSE() { return _pause->check(); }
    bool RESET() { return _reset->check(); }

    // The check of the action with that action name ("ui_up-press"); false for any other name.
    bool checkByName(const std::string& name);
    // The held action of a direction, the one action of the others.
    const ActionPtr& getActionFromControl(Control control) const;

    // Calls func(action, triggerState) for each action the control feeds, in binding order.
    template <class F> void forEachBound(Control control, F&& func) {
        for (const BoundAction& bound : boundActions(control)) func(*(this->*bound.action), bound.state);
    }

    // "[SPACE]" for a key, "(DPAD_UP)" for a gamepad input: the action's first input only;
    // "---" for an action without inputs.
    std::string getDialogueName(const FlxActionDigital& action) const;
    // The display text of a control named in any letter case; an unknown name raises the
    // enumeration's error.
    std::string getDialogueNameFromToken(const std::string& token) const;
    // The codes bound to a control's (held) action on one device, appended to `list`.
    std::vector<int>& getInputsFor(Control control, const Device& device, std::vector<int>& list) const;
    std::vector<int> getInputsFor(Control control, const Device& device) const;

    // Optionally clears the keyboard, records the scheme and binds its keys.
    void setKeyboardScheme(const KeyboardScheme& scheme, bool reset = true);

    // Binds each control to its keys in the bindings by name, as the Solo scheme does from the
    // live ones; a name they lack leaves its control as it is.
    void bindAll(const std::map<std::string, std::vector<int>>& keyBinds);
    void bindKeys(Control control, std::span<const int> keys);
    void unbindKeys(Control control, std::span<const int> keys);
    void bindButtons(Control control, int id, std::span<const int> buttons);
    void unbindButtons(Control control, int id, std::span<const int> buttons);
    // Takes toRemove off the control on that device, then binds toAdd; nothing when equal.
    void replaceBinding(Control control, const Device& device, std::optional<int> toAdd, std::optional<int> toRemove);

    // Shares the other set's inputs (of one device, or all) with this set.
    void copyFrom(const Controls& other, std::optional<Device> device = std::nullopt);
    void copyTo(Controls& other, std::optional<Device> device = std::nullopt) const;
    // None changes nothing; a first scheme is taken; any further one makes the set Custom.
    void mergeKeyboardScheme(const KeyboardScheme& scheme);

    void addGamepad(int id, const ButtonMap& map);
    void addGamepadLiteral(int id, const ButtonMap& map) { addGamepad(id, map); }
    void addDefaultGamepad(int id);
    // Every input of that gamepad (of every gamepad with -1), then one entry of gamepadsAdded.
    void removeGamepad(int id = FlxInputDeviceID::ALL);
    void removeKeyboard();
    void removeDevice(const Device& device);

    static const ButtonMap& defaultGamepadMap();

    // A manager for action sets that want the engine to update them; the game's sets do not use it.
    static void init();
    static inline std::shared_ptr<FlxActionManager> actionManager;

    static void addKeys(FlxActionDigital& action, std::span<const int> keys, FlxInputState state);
    static void addButtons(FlxActionDigital& action, std::span<const int> buttons, FlxInputState state, int id);
    static void removeKeys(FlxActionDigital& action, std::span<const int> keys);
    static void removeButtons(FlxActionDigital& action, int id, std::span<const int> buttons);
    static bool isDevice(const FlxActionInput& input, const Device& device);
    static bool isGamepad(const FlxActionInput& input, int id);

private:
    struct BoundAction {
        ActionPtr Controls::*action;
        FlxInputState state;
    };
    static std::span<const BoundAction> boundActions(Control control);
};
