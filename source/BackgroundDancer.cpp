/*
 * Splits one 30-frame dance into a left and a right half and swaps between them on each call of
 * dance.
 */
#include "BackgroundDancer.h"

#include "ClientPrefs.h"
#include "CoolUtil.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/FlxAtlasFrames.h"

REFLECT_CLASS(BackgroundDancer, "BackgroundDancer", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<BackgroundDancer>(numberOr(a, 0, 0), numberOr(a, 1, 0));
    })
    .field(REFLECTED(BackgroundDancer::danceDir))
    .method(REFLECTED(BackgroundDancer::dance));

BackgroundDancer::BackgroundDancer(double xIn, double yIn) : FlxSprite(xIn, yIn) {
    danceDir = false;
    setFrames(Paths::getSparrowAtlas("limo/limoDancer"));
    // The upper bound is exclusive: numberArray(15) gives frames 0 to 14 and numberArray(30, 15)
    // gives 15 to 29, so no frame is shared.
    animation->addByIndices("danceLeft", "bg dancer sketch PINK", CoolUtil::numberArray(15), "", 24, false);
    animation->addByIndices("danceRight", "bg dancer sketch PINK", CoolUtil::numberArray(30, 15), "", 24, false);
    animation->play("danceLeft");
    antialiasing = ClientPrefs::globalAntialiasing;
}

void BackgroundDancer::dance() {
    // Flipped before playing: the constructor starts on the left, so the first call plays
    // "danceRight".
    danceDir = !danceDir;
    animation->play(danceDir ? "danceRight" : "danceLeft", true);
}
