#include "CustomFadeTransition.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/FlxSprite.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/tweens/FlxTweenManager.h"
#include "flixel/util/FlxGradient.h"

#include <algorithm>

namespace {
// The tween holds the sprite: an outgoing wipe replaced by a later request before it opened (a
// screen asked to leave while it is being set up, whose own incoming wipe then takes its place) is
// gone, but its tween still ends in the switch it was made for.
TweenField yOf(const std::shared_ptr<FlxSprite>& sprite, double to) {
    return TweenField{"y", [sprite] { return sprite->y; }, [sprite](double v) { sprite->y = v; }, to};
}
}  // namespace

CustomFadeTransition::CustomFadeTransition(double duration, bool isTransIn) : isTransIn(isTransIn) {
    double zoom = std::clamp(FlxG::camera ? FlxG::camera->zoom : 1.0, 0.05, 1.0);
    const int width = static_cast<int>(FlxG::width / zoom);
    const int height = static_cast<int>(FlxG::height / zoom);

    std::vector<FlxColor> colors =
        isTransIn ? std::vector<FlxColor>{0x00000000, 0xFF000000} : std::vector<FlxColor>{0xFF000000, 0x00000000};
    // Both pieces are uniform across their width, and a zoomed-out camera makes them huge (25600
    // pixels wide at the smallest zoom): one column of pixels stretched to the size draws the same.
    transGradient = FlxGradient::createGradientFlxSprite(1, height, colors, 1, 90, true);
    transGradient->setGraphicSize(width, height);
    transGradient->updateHitbox();
    transGradient->scrollFactor.set(0, 0);
    add(transGradient);

    transBlack = std::make_shared<FlxSprite>(0, 0);
    transBlack->makeGraphic(1, 1, 0xFF000000);
    transBlack->setGraphicSize(width, height + 400);
    transBlack->updateHitbox();
    transBlack->scrollFactor.set(0, 0);
    add(transBlack);

    transGradient->x -= (width - FlxG::width) * 0.5;
    transBlack->x = transGradient->x;

    TweenOptions options;
    options.ease = FlxEase::linear;
    if (isTransIn) {
        transGradient->y = transBlack->y - transBlack->height;
        options.onComplete = [this](FlxTween&) { close(); };
        FlxTween::tween(transGradient.get(), {yOf(transGradient, transGradient->height + 50)}, duration, options);
    } else {
        transGradient->y = -transGradient->height;
        transBlack->y = transGradient->y - transBlack->height + 50;
        options.onComplete = [covered = covered_](FlxTween&) {
            *covered = true;
            if (finishCallback) finishCallback();
        };
        leTween =
            FlxTween::tween(transGradient.get(), {yOf(transGradient, transGradient->height + 50)}, duration, options);
    }

    if (nextCamera) {
        transBlack->cameras = {nextCamera};
        transGradient->cameras = {nextCamera};
    }
    nextCamera = nullptr;
}

// An incoming wipe replaced by a later request before it opened is never destroyed: the tween
// that would close it must not outlive it.
CustomFadeTransition::~CustomFadeTransition() {
    if (isTransIn && transGradient && FlxTween::globalManager)
        FlxTween::globalManager->cancelTweensOf(transGradient.get());
}

void CustomFadeTransition::glue() {
    if (isTransIn) transBlack->y = transGradient->y + transGradient->height;
    else transBlack->y = transGradient->y - transBlack->height;
}

void CustomFadeTransition::update(double elapsed) {
    glue();
    MusicBeatSubstate::update(elapsed);
    glue();
}

void CustomFadeTransition::destroy() {
    if (leTween) {
        if (finishCallback) finishCallback();
        leTween->cancel();
        leTween.reset();
    }
    // The incoming wipe's tween closes this overlay; it must not outlive it.
    if (transGradient && FlxTween::globalManager) FlxTween::globalManager->cancelTweensOf(transGradient.get());
    MusicBeatSubstate::destroy();
}

REFLECT_CLASS(CustomFadeTransition, "CustomFadeTransition", MusicBeatSubstate)
    .factory([](std::vector<Dynamic>& args) {
        return std::make_shared<CustomFadeTransition>(numberOr(args, 0, 0), boolOr(args, 1, false));
    })
    .field(REFLECTED(CustomFadeTransition::leTween))
    .field(REFLECTED(CustomFadeTransition::isTransIn))
    .field(REFLECTED(CustomFadeTransition::transBlack))
    .field(REFLECTED(CustomFadeTransition::transGradient))
    .method(REFLECTED(CustomFadeTransition::update))
    .method(REFLECTED(CustomFadeTransition::destroy))
    .staticField(REFLECTED(CustomFadeTransition::nextCamera))
    .staticField(REFLECTED(CustomFadeTransition::finishCallback));
