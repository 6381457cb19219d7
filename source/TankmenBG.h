#pragma once

#include "core/Dynamic.h"
#include "flixel/FlxSprite.h"

#include <memory>

// One of the tank stage's running soldiers: it runs in from its side so that it reaches its end
// point exactly at `strumTime`, is shot there and disappears once the shot has played.
class TankmenBG : public FlxSprite {
public:
    // The speaker character's animation notes (chart rows: time first, column second); the
    // speaker's loading puts its own list here, so both see the same sorted rows.
    static std::shared_ptr<DynArray> animationNotes;

    TankmenBG(double x = 0, double y = 0, bool facingRight = false);

    // Re-arms the soldier for a new run from (x, y).
    void resetShit(double x, double y, bool goingRight);
    void update(double elapsed) override;

    double strumTime = 0;
    bool goingRight = false;
    double tankSpeed = 0.7;
    double endingOffset = 0;
};
