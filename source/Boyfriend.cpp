/*
 * Adds the player's own timing to Character: the hold timer, the return from a miss and the step
 * into the death loop, all settled before the base update runs.
 */
#include "Boyfriend.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"

REFLECT_CLASS(Boyfriend, "Boyfriend", Character)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<Boyfriend>(numberOr(a, 0, 0), numberOr(a, 1, 0), textOr(a, 2, "bf"));
    })
    .field(REFLECTED(Boyfriend::startedDeath))
    .method(REFLECTED(Boyfriend::update));

// The true marks a player, for which Character::update skips its own hold timer; update below
// counts it instead.
Boyfriend::Boyfriend(double xIn, double yIn, const std::string& character) : Character(xIn, yIn, character, true) {}

void Boyfriend::update(double elapsed) {
    if (!debugMode && animation->curAnim()) {
        const FlxAnimation* current = animation->curAnim();
        if (current->name.starts_with("sing")) holdTimer += elapsed;
        else holdTimer = 0;

        if (current->name.ends_with("miss") && current->finished) playAnim("idle", true, false, 10);

        // Read again because playAnim above may have changed the current animation.
        current = animation->curAnim();
        if (current->name == "firstDeath" && current->finished && startedDeath) playAnim("deathLoop");
    }
    Character::update(elapsed);
}
