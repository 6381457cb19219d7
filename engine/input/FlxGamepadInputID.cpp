/*
 * Translates between gamepad input ids and their names. One table fills two maps, id to name and
 * name to id, each built on first use and then kept. The lookups search these maps; fromString
 * upper-cases its text and goes on through lookup, so loose and exact matching share one path.
 */
#include "input/FlxGamepadInputID.h"

#include <cctype>

namespace {

struct InputName {
    int id;
    const char* name;
};

using ID = FlxGamepadInputID;

// Each row feeds both maps, so a new id needs just one row here. NONE has no row, so toString(-1)
// and lookup("NONE") both give nothing.
constexpr InputName INPUT_NAMES[] = {
    {ID::ANY, "ANY"},
    {ID::A, "A"},
    {ID::B, "B"},
    {ID::X, "X"},
    {ID::Y, "Y"},
    {ID::LEFT_SHOULDER, "LEFT_SHOULDER"},
    {ID::RIGHT_SHOULDER, "RIGHT_SHOULDER"},
    {ID::BACK, "BACK"},
    {ID::START, "START"},
    {ID::LEFT_STICK_CLICK, "LEFT_STICK_CLICK"},
    {ID::RIGHT_STICK_CLICK, "RIGHT_STICK_CLICK"},
    {ID::GUIDE, "GUIDE"},
    {ID::DPAD_UP, "DPAD_UP"},
    {ID::DPAD_DOWN, "DPAD_DOWN"},
    {ID::DPAD_LEFT, "DPAD_LEFT"},
    {ID::DPAD_RIGHT, "DPAD_RIGHT"},
    {ID::LEFT_TRIGGER_BUTTON, "LEFT_TRIGGER_BUTTON"},
    {ID::RIGHT_TRIGGER_BUTTON, "RIGHT_TRIGGER_BUTTON"},
    {ID::LEFT_TRIGGER, "LEFT_TRIGGER"},
    {ID::RIGHT_TRIGGER, "RIGHT_TRIGGER"},
    {ID::LEFT_ANALOG_STICK, "LEFT_ANALOG_STICK"},
    {ID::RIGHT_ANALOG_STICK, "RIGHT_ANALOG_STICK"},
    {ID::DPAD, "DPAD"},
    {ID::TILT_PITCH, "TILT_PITCH"},
    {ID::TILT_ROLL, "TILT_ROLL"},
    {ID::POINTER_X, "POINTER_X"},
    {ID::POINTER_Y, "POINTER_Y"},
    {ID::EXTRA_0, "EXTRA_0"},
    {ID::EXTRA_1, "EXTRA_1"},
    {ID::EXTRA_2, "EXTRA_2"},
    {ID::EXTRA_3, "EXTRA_3"},
    {ID::LEFT_STICK_DIGITAL_UP, "LEFT_STICK_DIGITAL_UP"},
    {ID::LEFT_STICK_DIGITAL_RIGHT, "LEFT_STICK_DIGITAL_RIGHT"},
    {ID::LEFT_STICK_DIGITAL_DOWN, "LEFT_STICK_DIGITAL_DOWN"},
    {ID::LEFT_STICK_DIGITAL_LEFT, "LEFT_STICK_DIGITAL_LEFT"},
    {ID::RIGHT_STICK_DIGITAL_UP, "RIGHT_STICK_DIGITAL_UP"},
    {ID::RIGHT_STICK_DIGITAL_RIGHT, "RIGHT_STICK_DIGITAL_RIGHT"},
    {ID::RIGHT_STICK_DIGITAL_DOWN, "RIGHT_STICK_DIGITAL_DOWN"},
    {ID::RIGHT_STICK_DIGITAL_LEFT, "RIGHT_STICK_DIGITAL_LEFT"},
};

}  // namespace

const std::map<int, std::string>& FlxGamepadInputID::toStringMap() {
    static const std::map<int, std::string> map = [] {
        std::map<int, std::string> m;
        for (const InputName& n : INPUT_NAMES) m.emplace(n.id, n.name);
        return m;
    }();
    return map;
}

const std::map<std::string, int, std::less<>>& FlxGamepadInputID::fromStringMap() {
    // std::less<> lets find compare a string_view with the stored strings directly, without
    // building a std::string per lookup.
    static const std::map<std::string, int, std::less<>> map = [] {
        std::map<std::string, int, std::less<>> m;
        for (const InputName& n : INPUT_NAMES) m.emplace(n.name, n.id);
        return m;
    }();
    return map;
}

// The view points into the static map's own string, so it stays valid until statics are destroyed
// at exit.
std::optional<std::string_view> FlxGamepadInputID::toString(int id) {
    const auto& map = toStringMap();
    auto it = map.find(id);
    if (it == map.end()) return std::nullopt;
    return std::string_view(it->second);
}

std::optional<int> FlxGamepadInputID::lookup(std::string_view exactName) {
    const auto& map = fromStringMap();
    auto it = map.find(exactName);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

// "dpad_up" becomes "DPAD_UP" and gives 11; a text that matches no name gives -1.
int FlxGamepadInputID::fromString(std::string_view name) {
    std::string upper(name);
    // toupper is undefined for negative values other than EOF, so a signed char must pass through
    // unsigned char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return lookup(upper).value_or(NONE);
}
