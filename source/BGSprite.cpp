/*
 * Builds a stage prop in one of two forms, chosen by whether an animation list is given. With a
 * list, the first name becomes idleAnim, which dance replays; without one, the sprite is a still
 * picture.
 */
#include "BGSprite.h"

#include "ClientPrefs.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/FlxAtlasFrames.h"

namespace {

std::optional<std::string> optionalText(const Dynamic& value) {
    // Null stays absent, so the constructor can tell a missing image from a named one.
    if (value.isNull()) return std::nullopt;
    return value.toString();
}

std::optional<std::vector<std::string>> optionalNames(const Dynamic& value) {
    // A script value that is not a list selects the still picture.
    if (!value.isArray()) return std::nullopt;
    return DynamicConvert<std::vector<std::string>>::fromDynamic(value);
}

}  // namespace

REFLECT_CLASS(BGSprite, "BGSprite", FlxSprite)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<BGSprite>(optionalText(argAt(a, 0)), numberOr(a, 1, 0), numberOr(a, 2, 0),
                                          numberOr(a, 3, 1), numberOr(a, 4, 1), optionalNames(argAt(a, 5)),
                                          boolOr(a, 6, false));
    })
    .field(REFLECTED(BGSprite::idleAnim))
    .methodFn("dance", 1, [](BGSprite& s, std::vector<Dynamic>& a) {
        s.dance(boolOr(a, 0, false));
        return Dynamic();
    });

BGSprite::BGSprite(const std::optional<std::string>& image, double xIn, double yIn, double scrollX, double scrollY,
                   const std::optional<std::vector<std::string>>& animArray, bool loop)
    : FlxSprite(xIn, yIn) {
    if (animArray) {
        setFrames(Paths::getSparrowAtlas(image.value_or("")));
        for (const std::string& anim : *animArray) {
            animation->addByPrefix(anim, anim, 24, loop);
            // True just for the first name. An empty list leaves idleAnim unset, and dance then
            // does nothing.
            if (!idleAnim) {
                idleAnim = anim;
                animation->play(anim);
            }
        }
    } else {
        if (image)
            if (std::shared_ptr<FlxGraphic> picture = Paths::image(*image)) loadGraphic(picture);
        // A still picture has no frames to advance, so its updates are switched off; it is drawn
        // all the same.
        active = false;
    }
    scrollFactor.set(scrollX, scrollY);
    antialiasing = ClientPrefs::globalAntialiasing;
}

void BGSprite::dance(bool forceplay) {
    // Without forceplay, an idle that is still running is left to finish.
    if (idleAnim) animation->play(*idleAnim, forceplay);
}
