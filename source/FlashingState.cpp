/*
 * Shows a full-screen warning about flashing lights and moves on to TitleState once the player
 * answers. create builds the black background and the text, and update waits for one key press.
 * Accepting turns flashing off and saves it, then flickers the text; going back leaves the setting
 * alone and fades the text. Both paths end in a delayed state switch, which destroy cancels if the
 * state goes first.
 */
#include "FlashingState.h"

#include "ClientPrefs.h"
#include "Controls.h"
#include "Paths.h"
#include "TitleState.h"
#include "core/ClassBuilder.h"
#include "flixel/effects/FlxFlicker.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxTransitionableState.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/util/FlxTimer.h"

const char* const FlashingState::MESSAGE = "Hey, watch out!\n\n\t\t\t"
                                           "This Mod contains some flashing lights!\n\n\t\t\t"
                                           "Press ENTER to disable them now or go to Options Menu.\n\n\t\t\t"
                                           "Press ESCAPE to ignore this message.\n\n\t\t\t"
                                           "You've been warned!";

FlashingState::FlashingState() {}

void FlashingState::create() {
    MusicBeatState::create();

    auto bg = std::make_shared<FlxSprite>();
    bg->makeGraphic(FlxG::width, FlxG::height, 0xFF000000);
    add(bg);

    warnText = std::make_shared<FlxText>(0, 0, FlxG::width, MESSAGE, 32);
    warnText->setFormat("VCR OSD Mono", 32, 0xFFFFFFFF, FlxTextAlign::CENTER);
    warnText->screenCenter(FlxAxes::Y);
    add(warnText);
}

void FlashingState::update(double elapsed) {
    // leftState is static and set on the first answer, so later presses cannot start a second exit
    // while the effect runs.
    if (!leftState) {
        const bool back = controls().BACK();
        const bool accept = controls().ACCEPT();
        if (accept || back) {
            leftState = true;
            FlxTransitionableState::skipNextTransIn = true;
            FlxTransitionableState::skipNextTransOut = true;
            // Back wins when both keys arrive in the same frame, so the preference stays
            // untouched.
            if (!back) {
                ClientPrefs::flashing = false;
                ClientPrefs::saveSettings();
                FlxG::sound->play(Paths::sound("confirmMenu"));
                // The flicker lasts 1 s and leaves the text hidden, then the timer adds 0.5 s, so
                // the title appears about 1.5 s after the press.
                FlxFlicker::flicker(warnText, 1, 0.1, false, true, [this](FlxFlicker&) {
                    leaveTimer_ = FlxTimer::create();
                    leaveTimer_->start(0.5,
                                       [](FlxTimer&) { MusicBeatState::switchState(std::make_shared<TitleState>()); });
                });
            } else {
                FlxG::sound->play(Paths::sound("cancelMenu"));
                TweenOptions options;
                options.onComplete = [](FlxTween&) { MusicBeatState::switchState(std::make_shared<TitleState>()); };
                fadeTween_ = FlxTween::tween(warnText.get(), {TweenField::alphaOf(warnText, 0)}, 1, options);
            }
        }
    }
    // Runs after an answer too, since only the key handling is guarded.
    MusicBeatState::update(elapsed);
}

// Each handle is checked because only the chosen path creates its own, and the timer exists only
// once the flicker has ended. The flicker callback captures this, so it must not fire after
// destruction; a leftover timer or fade would switch to the title from whatever state is then
// active.
void FlashingState::destroy() {
    if (leaveTimer_) leaveTimer_->cancel();
    if (fadeTween_) fadeTween_->cancel();
    if (warnText) FlxFlicker::stopFlickering(warnText.get());
    MusicBeatState::destroy();
}

REFLECT_CLASS(FlashingState, "FlashingState", MusicBeatState)
    .constructor<>()
    .staticField(REFLECTED(FlashingState::leftState))
    .field(REFLECTED(FlashingState::warnText));
