/*
 * Registers the transition base class for reflection, with a no-argument constructor and its two
 * static skip flags.
 */
#include "flixel/system/FlxTransitionableState.h"

#include "core/ClassBuilder.h"

REFLECT_CLASS(FlxTransitionableState, "flixel.addons.transition.FlxTransitionableState", FlxState)
    .constructor<>()
    .staticField(REFLECTED(FlxTransitionableState::skipNextTransIn), MOVED_BY_GAME)
    .staticField(REFLECTED(FlxTransitionableState::skipNextTransOut), MOVED_BY_GAME);
