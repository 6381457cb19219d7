#pragma once

#include "Character.h"

#include <string>

// The player's character: it leaves a miss animation for its idle once the miss has played, and
// on the game-over screen goes from its first death animation into the death loop once the screen
// has started its sequence.
class Boyfriend : public Character {
public:
    bool startedDeath = false;

    Boyfriend(double x, double y, const std::string& character = "bf");

    void update(double elapsed) override;
};
