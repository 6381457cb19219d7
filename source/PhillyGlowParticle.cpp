/*
 * Moves a tinted particle that rises, holds its look for a random lifetime, then fades and
 * shrinks. The constructor draws all the random values, and `update` only counts down and applies
 * the fade before the base class update.
 */
#include "PhillyGlowParticle.h"

#include "ClientPrefs.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/system/FlxG.h"

REFLECT_CLASS(PhillyGlowParticle, "PhillyGlowParticle", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<PhillyGlowParticle>(numberOr(a, 0, 0), numberOr(a, 1, 0),
                                                    colorOr(a, 2, FlxColor::WHITE));
    })
    .field(REFLECTED(PhillyGlowParticle::lifeTime))
    .field(REFLECTED(PhillyGlowParticle::decay))
    .field(REFLECTED(PhillyGlowParticle::originalScale))
    .method(REFLECTED(PhillyGlowParticle::update));

PhillyGlowParticle::PhillyGlowParticle(double xIn, double yIn, FlxColor tint) : FlxSprite(xIn, yIn) {
    originalScale = 1;
    decay = 0;
    lifeTime = 0;

    color = tint;
    if (std::shared_ptr<FlxGraphic> picture = Paths::image("philly/particle")) loadGraphic(picture);
    antialiasing = ClientPrefs::globalAntialiasing;

    // The order of the draws below decides how a seeded run looks; keep it.
    lifeTime = FlxG::random.float_(0.6, 0.9);
    decay = FlxG::random.float_(0.8, 1);
    // With flashing off, start alpha and decay are both halved, so the fade still takes 1 to 1.25
    // seconds.
    if (!ClientPrefs::flashing) {
        decay *= 0.5;
        alpha = 0.5;
    }

    originalScale = FlxG::random.float_(0.75, 1);
    scale.set(originalScale, originalScale);

    const double scrollX = FlxG::random.float_(0.3, 0.75);
    const double scrollY = FlxG::random.float_(0.65, 0.75);
    scrollFactor.set(scrollX, scrollY);
    const double speedX = FlxG::random.float_(-40, 40);
    // Negative y is upwards; the positive acceleration set below gradually slows the climb.
    const double speedY = FlxG::random.float_(-175, -250);
    velocity.set(speedX, speedY);
    const double pullX = FlxG::random.float_(-10, 10);
    acceleration.set(pullX, 25);
}

void PhillyGlowParticle::update(double elapsed) {
    lifeTime -= elapsed;
    if (lifeTime < 0) {
        // Held at zero so that the next positive `elapsed` takes it below zero again and the fade
        // goes on each frame.
        lifeTime = 0;
        alpha -= decay * elapsed;
        // Size follows alpha, and the check keeps the scale from reaching zero or turning
        // negative.
        if (alpha > 0) scale.set(originalScale * alpha, originalScale * alpha);
    }
    FlxSprite::update(elapsed);
}
