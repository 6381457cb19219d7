#include "flixel/system/FlxTransitionableState.h"

#include "core/ClassBuilder.h"

REFLECT_CLASS(FlxTransitionableState, "flixel.addons.transition.FlxTransitionableState", FlxState)
    .constructor<>()
    .staticField(REFLECTED(FlxTransitionableState::skipNextTransIn))
    .movedByGame()
    .staticField(REFLECTED(FlxTransitionableState::skipNextTransOut))
    .movedByGame();
