/*
 * Shows the notice about a newer release and waits for one answer. create resets the shared
 * leftState flag and puts the text on a black backdrop. update reads the keys until the flag is
 * set, then starts a fade whose end switches to the main menu, and destroy stops a fade still
 * under way.
 */
#include "OutdatedState.h"

#include "Controls.h"
#include "CoolUtil.h"
#include "MainMenuState.h"
#include "Paths.h"
#include "TitleState.h"

#include "core/ClassBuilder.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxTween.h"

OutdatedState::OutdatedState() {}

std::string OutdatedState::message() {
    return "Sup bro, looks like you're running an   \n\n\t\t\toutdated version of Vexel Engine (" +
           MainMenuState::vexelEngineVersion + "),\n\n\t\t\tplease update to " + TitleState::updateVersion +
           "!\n\n\t\t\tPress ESCAPE to proceed anyway.\n\n\t\t\t\n\n\t\t\tThank you for using the Engine!";
}

void OutdatedState::create() {
    // Each visit answers its own keys, however often the notice is shown in a run.
    leftState = false;
    MusicBeatState::create();

    auto bg = std::make_shared<FlxSprite>();
    bg->makeGraphic(FlxG::width, FlxG::height, 0xFF000000);
    add(bg);

    warnText = std::make_shared<FlxText>(0, 0, FlxG::width, message(), 32);
    warnText->setFormat("VCR OSD Mono", 32, 0xFFFFFFFF, FlxTextAlign::CENTER);
    warnText->screenCenter(FlxAxes::Y);
    add(warnText);
}

void OutdatedState::update(double elapsed) {
    // The fade lasts a second, during which further presses must not start a second tween or open
    // the page again.
    if (!leftState) {
        if (controls().ACCEPT()) {
            leftState = true;
            // With no page set, ACCEPT simply continues to the menu as BACK does.
            if (!releasePage.empty()) CoolUtil::browserLoad(releasePage);
        } else if (controls().BACK()) {
            leftState = true;
        }
        if (leftState) {
            FlxG::sound->play(Paths::sound("cancelMenu"));
            TweenOptions options;
            options.onComplete = [](FlxTween&) { MusicBeatState::switchState(std::make_shared<MainMenuState>()); };
            fadeTween_ = FlxTween::tween(warnText.get(), {TweenField::alphaOf(warnText, 0)}, 1, options);
        }
    }
    MusicBeatState::update(elapsed);
}

void OutdatedState::destroy() {
    // A fade left running would still call onComplete and switch screens after this one is gone.
    if (fadeTween_) fadeTween_->cancel();
    fadeTween_.reset();
    MusicBeatState::destroy();
}

REFLECT_CLASS(OutdatedState, "OutdatedState", MusicBeatState)
    .constructor<>()
    .staticField(REFLECTED(OutdatedState::leftState))
    .staticField(REFLECTED(OutdatedState::releasePage))
    .field(REFLECTED(OutdatedState::warnText));
