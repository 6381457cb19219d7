/*
 * Eases a story menu title towards its row each frame and blinks it once startFlashing() has set
 * the flag that update() reads. The blink length is fixed at construction from the frame time of
 * that moment.
 */
#include "MenuItem.h"

#include "ClientPrefs.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/system/FlxG.h"

#include <algorithm>
#include <cmath>

MenuItem::MenuItem(double x, double y, const std::string& weekName) : FlxSprite(x, y) {
    // A tenth of the frame rate, rounded: a frame of 1/60 second gives 6, which is also the
    // fallback while no frame time is known.
    fakeFramerate = FlxG::elapsed > 0 ? static_cast<int>(std::floor(1.0 / FlxG::elapsed / 10.0 + 0.5)) : 6;
    if (auto picture = Paths::image("storymenu/" + weekName)) loadGraphic(picture);
    antialiasing = ClientPrefs::globalAntialiasing;
}

void MenuItem::startFlashing() { isFlashing = true; }

void MenuItem::update(double elapsed) {
    FlxSprite::update(elapsed);
    const double target = targetY * 120 + 480;
    // Capped at 1 so that a frame longer than about 0.098 seconds lands on the target instead of
    // overshooting it.
    const double ratio = std::clamp(elapsed * 10.2, 0.0, 1.0);
    y += (target - y) * ratio;
    if (isFlashing) ++flashingInt;
    // A cycle of 0 frames (a title made during a very long frame) would divide by zero; it
    // blinks like the shortest cycle instead.
    const int cycle = std::max(fakeFramerate, 1);
    // With a cycle of 6, remainders 0 to 2 give white and 3 to 5 cyan.
    color = flashingInt % cycle >= cycle / 2 ? 0xFF33FFFF : 0xFFFFFFFF;
}

REFLECT_CLASS(MenuItem, "MenuItem", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<MenuItem>(numberOr(a, 0, 0), numberOr(a, 1, 0), textOr(a, 2));
    })
    .field(REFLECTED(MenuItem::targetY))
    .field(REFLECTED(MenuItem::flashingInt))
    .field(REFLECTED(MenuItem::isFlashing))
    .field(REFLECTED(MenuItem::fakeFramerate))
    .method(REFLECTED(MenuItem::startFlashing))
    .method(REFLECTED(MenuItem::update));
