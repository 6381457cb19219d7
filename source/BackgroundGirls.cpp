/*
 * Plays a crowd's dance in two alternating halves, with both looks stored under the same two
 * animation names, so dance does not need to know which look is in force.
 */
#include "BackgroundGirls.h"

#include "CoolUtil.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/FlxAtlasFrames.h"

REFLECT_CLASS(BackgroundGirls, "BackgroundGirls", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<BackgroundGirls>(numberOr(a, 0, 0), numberOr(a, 1, 0));
    })
    .field(REFLECTED(BackgroundGirls::isPissed))
    .field(REFLECTED(BackgroundGirls::danceDir))
    .method(REFLECTED(BackgroundGirls::swapDanceType))
    .method(REFLECTED(BackgroundGirls::dance));

BackgroundGirls::BackgroundGirls(double xIn, double yIn) : FlxSprite(xIn, yIn) {
    isPissed = true;
    danceDir = false;
    setFrames(Paths::getSparrowAtlas("weeb/bgFreaks"));
    // Needed before any play: this call is what creates the two animations.
    swapDanceType();
    animation->play("danceLeft");
}

void BackgroundGirls::swapDanceType() {
    isPissed = !isPissed;
    // Picks the frames after the flip. Adding them under the existing names replaces the look used
    // so far.
    const char* prefix = isPissed ? "BG fangirls dissuaded" : "BG girls group";
    // Frame 14 of either look is left out of the left half.
    animation->addByIndices("danceLeft", prefix, CoolUtil::numberArray(14), "", 24, false);
    animation->addByIndices("danceRight", prefix, CoolUtil::numberArray(30, 15), "", 24, false);
    // Restarts the dance at once, since an animation already playing would still show the old
    // look.
    dance();
}

void BackgroundGirls::dance() {
    danceDir = !danceDir;
    animation->play(danceDir ? "danceRight" : "danceLeft", true);
}
