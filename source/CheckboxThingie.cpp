/*
 * Drives a tick box through four animations, two resting and two transitional, from a Boolean
 * state. set_daValue starts a transition, and the animation controller's finish callback hands its
 * name to animationFinished, which settles the box into the matching rest. Each switch also sets
 * the draw offset belonging to that animation.
 */
#include "CheckboxThingie.h"

#include "ClientPrefs.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/FlxAtlasFrames.h"

#include <cmath>

CheckboxThingie::CheckboxThingie(double x, double y, bool checked) : FlxSprite(x, y) {
    setFrames(Paths::getSparrowAtlas("checkboxanim"));
    animation->addByPrefix("unchecked", "checkbox0", 24, false);
    animation->addByPrefix("unchecking", "checkbox anim reverse", 24, false);
    // The trailing 0 keeps this prefix from also matching the "checkbox anim reverse" frames.
    animation->addByPrefix("checking", "checkbox anim0", 24, false);
    animation->addByPrefix("checked", "checkbox finish", 24, false);

    antialiasing = ClientPrefs::globalAntialiasing;
    setGraphicSize(std::floor(0.9 * frameWidth));
    updateHitbox();

    // Passing a transition's name as if it had just ended puts the new box straight at rest, with
    // no ticking shown.
    animationFinished(checked ? "checking" : "unchecking");
    animation->finishCallback = [this](const std::string& name) { animationFinished(name); };
    daValue = checked;
}

// Compares with the animation playing, not with daValue, so repeating a value restarts nothing,
// while false during "checking" switches to "unchecking" at once.
bool CheckboxThingie::set_daValue(bool check) {
    const std::string current = animation->name();
    if (check) {
        if (current != "checked" && current != "checking") {
            animation->play("checking", true);
            offset.set(34, 25);
        }
    } else if (current != "unchecked" && current != "unchecking") {
        animation->play("unchecking", true);
        offset.set(25, 28);
    }
    daValue = check;
    return check;
}

// Resting names match neither branch, so the chain ends there.
void CheckboxThingie::animationFinished(const std::string& name) {
    if (name == "checking") {
        animation->play("checked", true);
        offset.set(3, 12);
    } else if (name == "unchecking") {
        animation->play("unchecked", true);
        offset.set(0, 2);
    }
}

void CheckboxThingie::update(double elapsed) {
    if (auto tracker = sprTracker.lock()) {
        // With zero offsets, a label at (300, 200) puts the box at (170, 230); once the label is
        // gone, the box stays put.
        setPosition(tracker->x - 130 + offsetX, tracker->y + 30 + offsetY);
        if (copyAlpha) alpha = tracker->alpha;
    }
    FlxSprite::update(elapsed);
}

// Reflected writes to daValue go through set_daValue and so animate; assigning the C++ field
// directly does not.
REFLECT_CLASS(CheckboxThingie, "CheckboxThingie", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<CheckboxThingie>(numberOr(a, 0, 0), numberOr(a, 1, 0), boolOr(a, 2, false));
    })
    .propertyFn(
        "sprTracker", [](CheckboxThingie& s) { return dynamicOf(s.sprTracker.lock()); },
        [](CheckboxThingie& s, const Dynamic& v) { s.sprTracker = dynamicShared<FlxSprite>(v); })
    .property(REFLECTED(CheckboxThingie::daValue), &CheckboxThingie::set_daValue)
    .field(REFLECTED(CheckboxThingie::copyAlpha))
    .field(REFLECTED(CheckboxThingie::offsetX))
    .field(REFLECTED(CheckboxThingie::offsetY))
    .method(REFLECTED(CheckboxThingie::set_daValue))
    .method(REFLECTED(CheckboxThingie::animationFinished))
    .method(REFLECTED(CheckboxThingie::update));
