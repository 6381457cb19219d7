/*
 * Draws a strip of light that loses height every frame until it is parked out of view, and that
 * `bop` restores to full size. Both go through `resizeTo`, and the sprite's own `height` carries
 * the state from one frame to the next.
 */
#include "PhillyGlowGradient.h"

#include "ClientPrefs.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"

#include <cmath>

namespace {

constexpr double STRIP_WIDTH = 2000;
// Where a strip without height waits out of view.
constexpr double PARKED_Y = -5000;

}  // namespace

REFLECT_CLASS(PhillyGlowGradient, "PhillyGlowGradient", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<PhillyGlowGradient>(numberOr(a, 0, 0), numberOr(a, 1, 0));
    })
    .field(REFLECTED(PhillyGlowGradient::originalY))
    .field(REFLECTED(PhillyGlowGradient::originalHeight))
    .field(REFLECTED(PhillyGlowGradient::intendedAlpha))
    .method(REFLECTED(PhillyGlowGradient::bop))
    .method(REFLECTED(PhillyGlowGradient::update));

PhillyGlowGradient::PhillyGlowGradient(double xIn, double yIn) : FlxSprite(xIn, yIn) {
    intendedAlpha = 1;
    originalHeight = 400;
    originalY = yIn;
    if (std::shared_ptr<FlxGraphic> picture = Paths::image("philly/gradient")) loadGraphic(picture);
    antialiasing = ClientPrefs::globalAntialiasing;
    scrollFactor.set(0, 0.75);
    resizeTo(originalHeight);
}

// The hitbox update makes `height` equal the drawn height, which `update` relies on for its next
// step.
void PhillyGlowGradient::resizeTo(double h) {
    setGraphicSize(STRIP_WIDTH, h);
    updateHitbox();
}

void PhillyGlowGradient::update(double elapsed) {
    // Halves round up, as the strip's height steps are whole pixels.
    const double newHeight = std::floor(height - 1000 * elapsed + 0.5);
    if (newHeight > 0) {
        alpha = intendedAlpha;
        resizeTo(newHeight);
        // Keeps the bottom edge still: at 16 ms, 400 shrinks to 384 and y moves down by 16.
        y = originalY + (originalHeight - height);
    } else {
        // `height` keeps its last positive value here.
        alpha = 0;
        y = PARKED_Y;
    }
    FlxSprite::update(elapsed);
}

void PhillyGlowGradient::bop() {
    resizeTo(originalHeight);
    y = originalY;
    alpha = intendedAlpha;
}
