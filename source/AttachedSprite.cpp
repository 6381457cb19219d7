/*
 * Makes a sprite that copies its tracker's position and scroll factor on each update, plus
 * whichever of angle, alpha and visibility are switched on. The constructor picks the graphic from
 * the arguments that are present and leaves the tracker unset, so the creator assigns sprTracker
 * afterwards.
 */
#include "AttachedSprite.h"

#include "ClientPrefs.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/FlxAtlasFrames.h"

REFLECT_CLASS(AttachedSprite, "AttachedSprite", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<AttachedSprite>(optionalAt<std::string>(a, 0), optionalAt<std::string>(a, 1),
                                                optionalAt<std::string>(a, 2), boolOr(a, 3, false));
    })
    .propertyFn(
        "sprTracker", [](AttachedSprite& s) { return dynamicOf(s.sprTracker.lock()); },
        [](AttachedSprite& s, const Dynamic& v) { s.sprTracker = dynamicShared<FlxSprite>(v); })
    .field(REFLECTED(AttachedSprite::xAdd))
    .field(REFLECTED(AttachedSprite::yAdd))
    .field(REFLECTED(AttachedSprite::angleAdd))
    .field(REFLECTED(AttachedSprite::alphaMult))
    .field(REFLECTED(AttachedSprite::copyAngle))
    .field(REFLECTED(AttachedSprite::copyAlpha))
    .field(REFLECTED(AttachedSprite::copyVisible))
    .method(REFLECTED(AttachedSprite::update));

AttachedSprite::AttachedSprite(const std::optional<std::string>& file, const std::optional<std::string>& anim,
                               const std::optional<std::string>& library, bool loop)
    : FlxSprite(0, 0) {
    // The prefix is tested first: with both anim and file given, the file names a sheet and not a
    // still image.
    if (anim) {
        setFrames(Paths::getSparrowAtlas(file.value_or(""), library.value_or("")));
        animation->addByPrefix("idle", *anim, 24, loop);
        animation->play("idle");
    } else if (file) {
        // The library is not passed for a still image.
        if (auto picture = Paths::image(*file)) loadGraphic(picture);
    }
    antialiasing = ClientPrefs::globalAntialiasing;
    // Fixed to the screen until a tracker is set; update then takes over the tracker's scroll
    // factor.
    scrollFactor.set(0, 0);
}

void AttachedSprite::update(double elapsed) {
    // Runs before the copying, so a position changed by the base update is overwritten while a
    // tracker exists.
    FlxSprite::update(elapsed);
    const std::shared_ptr<FlxSprite> tracker = sprTracker.lock();
    // An unset or destroyed tracker locks to null, and the sprite stays as it last was.
    if (!tracker) return;
    setPosition(tracker->x + xAdd, tracker->y + yAdd);
    scrollFactor.set(tracker->scrollFactor.x, tracker->scrollFactor.y);
    if (copyAngle) angle = tracker->angle + angleAdd;
    // A tracker at alpha 0.5 with alphaMult 0.6 gives 0.3.
    if (copyAlpha) alpha = tracker->alpha * alphaMult;
    if (copyVisible) visible = tracker->visible;
}
