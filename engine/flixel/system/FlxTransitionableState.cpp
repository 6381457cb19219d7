#include "flixel/system/FlxTransitionableState.h"

#include "core/ClassBuilder.h"

REFLECT_CLASS(FlxTransitionableState, "flixel.addons.transition.FlxTransitionableState", FlxState)
    .constructor<>()
    .staticField("skipNextTransIn", &FlxTransitionableState::skipNextTransIn)
    .staticField("skipNextTransOut", &FlxTransitionableState::skipNextTransOut);
