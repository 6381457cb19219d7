/*
 * Builds the action sets that turn keys and gamepads into input, one holder per player, kept in
 * shared statics. init fills those statics and may run again, since it makes only what is absent,
 * until reset empties them. ownControls stands apart: it reads and changes none of them, and its
 * caller owns the result.
 */
#include "PlayerSettings.h"

#include "PlayerValues.h"

#include "core/ClassBuilder.h"
#include "core/Log.h"
#include "flixel/system/FlxG.h"
#include "input/FlxGamepadManager.h"

#include <string>

namespace {

// The engine's pad at that id gets the default mapping; a place the engine counts but cannot
// fill is skipped, so a flaky controller cannot stop the title screen from opening.
void addPad(Controls& controls, int id) {
    if (!FlxG::gamepads || !FlxG::gamepads->getByID(id)) {
        trace("Unexpected null gamepad. id:" + std::to_string(id));
        return;
    }
    controls.addDefaultGamepad(id);
}

int activePads() { return FlxG::gamepads ? FlxG::gamepads->numActiveGamepads() : 0; }

}  // namespace

REFLECT_CLASS(PlayerSettings, "PlayerSettings")
    .field(REFLECTED(PlayerSettings::id))
    .field(REFLECTED(PlayerSettings::controls))
    .method(REFLECTED(PlayerSettings::setKeyboardScheme))
    .staticField(REFLECTED(PlayerSettings::player1))
    .staticField(REFLECTED(PlayerSettings::player2))
    .staticField(REFLECTED(PlayerSettings::numPlayers))
    .staticMethod(REFLECTED(PlayerSettings::init))
    .staticMethod(REFLECTED(PlayerSettings::reset))
    .constructor<int, KeyboardScheme>();

// The ids start at 0, so player1 gets the action set "player0" and player2 gets "player1".
PlayerSettings::PlayerSettings(int id, KeyboardScheme scheme)
    : id(id), controls(std::make_shared<Controls>("player" + std::to_string(id), scheme)) {}

void PlayerSettings::setKeyboardScheme(const KeyboardScheme& scheme) { controls->setKeyboardScheme(scheme, true); }

void PlayerSettings::init() {
    if (!player1) {
        player1 = std::make_shared<PlayerSettings>(0, KeyboardScheme::Solo());
        ++numPlayers;
    }

    const int numGamepads = activePads();
    if (numGamepads >= 1) addPad(*player1->controls, 0);

    // The count decides whether player 2 exists, but the pad is looked up by id. With two active
    // pads and none under id 1, addPad only traces, while player2 is still made and numPlayers
    // becomes 2.
    if (numGamepads >= 2) {
        if (!player2) {
            player2 = std::make_shared<PlayerSettings>(1, KeyboardScheme::None());
            ++numPlayers;
        }
        addPad(*player2->controls, 1);
    }
}

std::shared_ptr<Controls> PlayerSettings::ownControls() {
    auto controls = std::make_shared<Controls>("player");
    // While a PlayerValues is keeping, these are its kept bindings; otherwise they are
    // ClientPrefs::keyBinds.
    controls->bindAll(PlayerValues::keyBinds());
    if (activePads() >= 1) addPad(*controls, 0);
    for (const auto& [name, action] : controls->byName) action->asPressed = true;
    return controls;
}

// Drops only the static references, so a holder still shared elsewhere lives on.
void PlayerSettings::reset() {
    player1 = nullptr;
    player2 = nullptr;
    numPlayers = 0;
}
