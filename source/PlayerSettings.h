#pragma once

#include "Controls.h"

#include <memory>

// The input of one player: the number and the action set. Player 1 always exists once the
// title screen has run init; player 2 only when a second gamepad was active then.
class PlayerSettings {
public:
    PlayerSettings(int id, KeyboardScheme scheme);

    int id = 0;
    std::shared_ptr<Controls> controls;

    static inline std::shared_ptr<PlayerSettings> player1;
    static inline std::shared_ptr<PlayerSettings> player2;
    static inline int numPlayers = 0;

    // Applies the scheme to this player's action set, clearing its keyboard keys first.
    void setKeyboardScheme(const KeyboardScheme& scheme);

    // Makes the holders that do not exist yet and gives them the active gamepads 0 and 1.
    static void init();
    // A new action set of the first player's own: the key bindings as the player left them
    // (PlayerValues::keyBinds), the pad init gives the first player, and keys heard as pressed
    // whatever a script switched off or reset. The screens of the way out of a song hold one,
    // so that no script's bindings, reload or switch keeps the player in; no script reaches it.
    static std::shared_ptr<Controls> ownControls();
    static void reset();
};
