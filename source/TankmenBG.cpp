/*
 * Places a soldier from the song clock instead of adding up movement: each update works out x from
 * the time left to strumTime, and past that time switches from the run to the shot. The
 * constructor prepares both animations; resetShit gives a new start, direction, pace and end
 * offset but leaves strumTime alone, so that has to be set separately. The sprite kills itself
 * when the shot is over.
 */
#include "TankmenBG.h"

#include "ClientPrefs.h"
#include "Conductor.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxG.h"
#include "gfx/FlxAtlasFrames.h"

#include <cmath>
#include <string>

std::shared_ptr<DynArray> TankmenBG::animationNotes = std::make_shared<DynArray>();

REFLECT_CLASS(TankmenBG, "TankmenBG", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<TankmenBG>(numberOr(a, 0, 0), numberOr(a, 1, 0), boolOr(a, 2, false));
    })
    .staticField(REFLECTED(TankmenBG::animationNotes))
    .field(REFLECTED(TankmenBG::strumTime))
    .field(REFLECTED(TankmenBG::goingRight))
    .field(REFLECTED(TankmenBG::tankSpeed))
    .field(REFLECTED(TankmenBG::endingOffset))
    .method(REFLECTED(TankmenBG::resetShit))
    .method(REFLECTED(TankmenBG::update));

TankmenBG::TankmenBG(double xIn, double yIn, bool facingRight) : FlxSprite(xIn, yIn) {
    tankSpeed = 0.7;
    strumTime = 0;
    goingRight = facingRight;

    setFrames(Paths::getSparrowAtlas("tankmanKilled1"));
    animation->addByPrefix("run", "tankman running", 24, true);
    animation->addByPrefix("shot", "John Shot " + std::to_string(FlxG::random.int_(1, 2)), 24, false);

    animation->play("run");
    // Soldiers made in the same frame must not run in step.
    if (FlxAnimation* run = animation->curAnim())
        if (run->numFrames() > 0) run->setCurFrame(FlxG::random.int_(0, run->numFrames() - 1));

    antialiasing = ClientPrefs::globalAntialiasing;

    updateHitbox();
    setGraphicSize(std::trunc(width * 0.8));
    updateHitbox();
}

void TankmenBG::resetShit(double xIn, double yIn, bool goingRightIn) {
    x = xIn;
    y = yIn;
    goingRight = goingRightIn;
    endingOffset = FlxG::random.float_(50, 200);
    tankSpeed = FlxG::random.float_(0.6, 1);
    flipX = goingRight;
}

void TankmenBG::update(double elapsed) {
    FlxSprite::update(elapsed);

    const double w = FlxG::width;
    visible = x > -0.5 * w && x < 1.2 * w;

    FlxAnimation* current = animation->curAnim();
    const double songTime = Conductor::songPosition;
    if (current && current->name == "run") {
        const double distance = (songTime - strumTime) * tankSpeed;
        // The distance is negative before strumTime and 0 at it. At 1000 early and speed 0.7 it is
        // -700, so a soldier going right stands 700 pixels left of its end point, one going left
        // 700 pixels right of it.
        x = goingRight ? 0.02 * w - endingOffset + distance : 0.74 * w + endingOffset - distance;
    } else if (animation->finished()) {
        // A soldier whose sheet lacks its frames has no "run" either and goes at once.
        kill();
    }

    if (songTime > strumTime) {
        // Not forced, so the calls in later frames let a running shot play on. From the next
        // update the name is no longer "run", and x stays put.
        animation->play("shot");
        if (goingRight) offset.set(300, 200);
    }
}
