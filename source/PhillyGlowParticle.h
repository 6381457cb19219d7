#pragma once

#include "core/FlxColor.h"
#include "flixel/FlxSprite.h"

// One glowing particle of the train stage's light show: it rises, stays bright for its
// lifetime, then fades and shrinks. Its owner removes it once it is invisible.
class PhillyGlowParticle : public FlxSprite {
public:
    PhillyGlowParticle(double x, double y, FlxColor color);

    void update(double elapsed) override;

    double lifeTime = 0;
    double decay = 0;
    double originalScale = 1;
};
