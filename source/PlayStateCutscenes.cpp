// The gameplay state: the built-in stages' opening cutscenes.

#include "PlayState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BGSprite.h"
#include "Boyfriend.h"
#include "Character.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "CutsceneHandler.h"
#include "DialogueBox.h"
#include "Paths.h"
#include "PlayStateInternal.h"
#include "animateatlas/AtlasFrameMaker.h"
#include "flixel/FlxObject.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/util/FlxTimer.h"

using namespace PlayStateInternal;

namespace {

// Acts on whatever FlxG::camera is at the moment of the call. `startDelay` lets a caller queue
// several zooms at once, each set to begin as the one before it ends.
std::shared_ptr<FlxTween> tweenZoom(double to, double duration, TweenEase ease, double startDelay = 0) {
    TweenOptions options;
    options.ease = std::move(ease);
    options.startDelay = startDelay;
    return FlxTween::tween(dynamicOf(FlxG::camera), numbers({{"zoom", to}}), duration, options);
}

// Loads the sound without starting it, so a cue can start it later with no loading at that moment.
// Adding it to the front end's list has it updated, paused and resumed with the game's other
// sounds.
std::shared_ptr<FlxSound> cutsceneSound(const std::string& name) {
    auto sound = std::make_shared<FlxSound>();
    sound->loadEmbedded(Paths::sound(name));
    FlxG::sound->list.add(sound);
    return sound;
}

// Jumps to the end pose of the current animation, so a character stands still in it. A sprite with
// no current animation is left as it is.
void lastFrame(FlxSprite& sprite) {
    if (FlxAnimation* current = sprite.animation->curAnim()) current->finish();
}

}  // namespace

// The black cover fades out in steps, then one of three things follows: the dialogue box, the
// explosion scene that ends in the dialogue box, or, without a box, the countdown. When there is a
// box, nothing in this method starts the countdown.
void PlayState::schoolIntro(const std::shared_ptr<DialogueBox>& dialogueBox) {
    inCutscene = true;
    // Twice the screen's size and starting at -100, with no scrolling, so it still covers the view
    // when the camera moves or is zoomed out somewhat.
    auto black = std::make_shared<FlxSprite>(-100, -100);
    black->makeGraphic(FlxG::width * 2, FlxG::height * 2, FlxColor::BLACK);
    black->scrollFactor.set(0, 0);
    add(black);

    auto red = std::make_shared<FlxSprite>(-100, -100);
    red->makeGraphic(FlxG::width * 2, FlxG::height * 2, FlxColor(0xFFFF1B31));
    red->scrollFactor.set(0, 0);

    auto senpaiEvil = std::make_shared<FlxSprite>();
    senpaiEvil->setFrames(Paths::getSparrowAtlas("weeb/senpaiCrazy"));
    senpaiEvil->animation->addByPrefix("idle", "Senpai Pre Explosion", 24, false);
    senpaiEvil->setGraphicSize(std::trunc(senpaiEvil->width * 6));
    senpaiEvil->scrollFactor.set(0, 0);
    // The order matters: the hitbox has to take the enlarged size before screenCenter uses it, and
    // the shift of 300 to the right is counted from that centre.
    senpaiEvil->updateHitbox();
    senpaiEvil->screenCenter();
    senpaiEvil->x += 300;

    const std::string songName = Paths::formatToSongPath(chartText("song"));
    if (songName == "roses" || songName == "thorns") {
        // The cover leaves the screen here, but the timer below goes on lowering its alpha. It
        // then serves purely as a counter, so these two songs wait as long as the others.
        remove(black);
        if (songName == "thorns") {
            add(red);
            // Both ways on from thorns show the HUD again: the explosion when its dialogue box
            // appears, or the branch without a box just before the countdown.
            if (camHUD) camHUD->visible = false;
        }
    }

    // The timers and sound callbacks can outlive the screen, so they hold it weakly and do nothing
    // once it is gone.
    const std::weak_ptr<PlayState> weak = weakScreen(*this);
    FlxTimer::create()->start(0.3, [weak, black, red, senpaiEvil, dialogueBox, songName](FlxTimer& fade) {
        const auto state = liveScreen(weak);
        if (!state) return;
        // From 1 in steps of 0.15, the sixth tick leaves 0.1 and the seventh reaches zero, so the
        // way on opens after 7 x 0.3 = 2.1 seconds. Each earlier tick restarts this same timer.
        black->alpha -= 0.15;
        if (black->alpha > 0) {
            fade.reset(0.3);
            return;
        }
        if (dialogueBox) {
            if (songName == "thorns") state->senpaiExplosion(senpaiEvil, red, dialogueBox);
            else state->add(dialogueBox);
        } else {
            if (songName == "thorns") {
                state->remove(red);
                if (state->camHUD) state->camHUD->visible = true;
            }
            state->startCountdown();
        }
        state->remove(black);
    });
}

// Fades the sprite in, plays its animation with the death sound, and brings in the dialogue box
// once that sound has ended. The sound's completion drives the ending, so a different sound file
// changes the scene's length.
void PlayState::senpaiExplosion(const std::shared_ptr<FlxSprite>& senpaiEvil, const std::shared_ptr<FlxSprite>& red,
                                const std::shared_ptr<DialogueBox>& dialogueBox) {
    add(senpaiEvil);
    senpaiEvil->alpha = 0;
    const std::weak_ptr<PlayState> weak = weakScreen(*this);
    FlxTimer::create()->start(0.3, [weak, senpaiEvil, red, dialogueBox](FlxTimer& swagTimer) {
        const auto state = liveScreen(weak);
        if (!state) return;
        // Seven steps of 0.15 take the alpha from 0 past 1, again 2.1 seconds; the animation and
        // the sound wait for that.
        senpaiEvil->alpha += 0.15;
        if (senpaiEvil->alpha < 1) {
            swagTimer.reset(0.3);
            return;
        }
        senpaiEvil->animation->play("idle");
        FlxG::sound->play(Paths::sound("Senpai_Dies"), 1, false, true, [weak, senpaiEvil, red, dialogueBox] {
            const auto state = liveScreen(weak);
            if (!state) return;
            state->remove(senpaiEvil);
            state->remove(red);
            // A fade in from white, so short that it simply clears the whiteout begun by the timer
            // below. It is forced because a camera ignores a new fade while another is running.
            FlxG::camera->fade(
                FlxColor::WHITE, 0.01, true,
                [weak, dialogueBox] {
                    const auto state = liveScreen(weak);
                    if (!state) return;
                    state->add(dialogueBox);
                    if (state->camHUD) state->camHUD->visible = true;
                },
                true);
        });
        // Counted from the start of the animation: the screen begins to whiten at 3.2 seconds and
        // is fully white at 4.8.
        FlxTimer::create()->start(3.2, [weak](FlxTimer&) {
            if (liveScreen(weak)) FlxG::camera->fade(FlxColor::WHITE, 1.6, false);
        });
    });
}

// Sets up what the three songs share, then adds each song's own cues to the handler. The handler's
// finish callback leads to tankIntroEnd, which undoes the shared changes and starts the countdown.
void PlayState::tankIntro() {
    std::shared_ptr<CutsceneHandler> cutscene = CutsceneHandler::create();
    const std::string songName = Paths::formatToSongPath(chartText("song"));
    const std::weak_ptr<PlayState> weak = weakScreen(*this);
    // Without a girlfriend her cutscene sprites stand where she would have stood.
    const double gfX = gf ? gf->x : GF_X;
    const double gfY = gf ? gf->y : GF_Y;

    // Nearly zero instead of zero: Flixel skips drawing a sprite at alpha 0, while this keeps the
    // opponent drawn though unseen. tankIntroEnd sets it back to 1.
    dadGroup->alpha = 0.00001;
    camHUD->visible = false;

    auto tankman = std::make_shared<FlxSprite>(-20, 320);
    // The atlas is picked by the song's name, "cutscenes/ugh" for ugh, so each song played through
    // here needs one under its own name.
    tankman->setFrames(Paths::getSparrowAtlas("cutscenes/" + songName));
    tankman->antialiasing = ClientPrefs::globalAntialiasing;
    addBehindDad(tankman);
    cutscene->push(tankman);

    // This sprite and the four after it are just placed here; tankIntroStress gives them their
    // frames and layers. Offsets count from the character's position: with GF_X at 400 and GF_Y at
    // 130, `gfDance` stands at 293, 270.
    auto tankman2 = std::make_shared<FlxSprite>(16, 312);
    tankman2->antialiasing = ClientPrefs::globalAntialiasing;
    tankman2->alpha = 0.000001;
    cutscene->push(tankman2);
    auto gfDance = std::make_shared<FlxSprite>(gfX - 107, gfY + 140);
    gfDance->antialiasing = ClientPrefs::globalAntialiasing;
    cutscene->push(gfDance);
    auto gfCutscene = std::make_shared<FlxSprite>(gfX - 104, gfY + 122);
    gfCutscene->antialiasing = ClientPrefs::globalAntialiasing;
    cutscene->push(gfCutscene);
    auto picoCutscene = std::make_shared<FlxSprite>(gfX - 849, gfY - 264);
    picoCutscene->antialiasing = ClientPrefs::globalAntialiasing;
    cutscene->push(picoCutscene);
    auto boyfriendCutscene = std::make_shared<FlxSprite>(boyfriend->x + 5, boyfriend->y + 20);
    boyfriendCutscene->antialiasing = ClientPrefs::globalAntialiasing;
    cutscene->push(boyfriendCutscene);

    cutscene->finishCallback = [weak] {
        if (auto state = liveScreen(weak)) state->tankIntroEnd();
    };
    camFollow->set(dad->x + 280, dad->y + 170);

    if (songName == "guns") {
        cutscene->endTime = 11.5;
        cutscene->music = "DISTORTO";
        tankman->x += 40;
        tankman->y += 10;
        precacheList["tankSong2"] = "sound";
        auto tightBars = cutsceneSound("tankSong2");
        tankman->animation->addByPrefix("tightBars", "TANK TALK 2", 24, false);
        tankman->animation->play("tightBars", true);
        // Boyfriend holds the end of his current pose while the opponent talks.
        lastFrame(*boyfriend);
        cutscene->onStart = [weak, tightBars] {
            const auto state = liveScreen(weak);
            if (!state) return;
            tightBars->play(true);
            // The three zooms are queued together and meet end to end: 0 to 4, 4 to 4.5 and 4.5 to
            // 5.5 seconds. From a default zoom of 1.05 they reach 1.26, then 1.512, then 1.26
            // again. A changed duration needs the later delays changed too, or two tweens pull at
            // the zoom together.
            const double zoom = state->defaultCamZoom;
            tweenZoom(zoom * 1.2, 4, FlxEase::quadInOut);
            tweenZoom(zoom * 1.2 * 1.2, 0.5, FlxEase::quadInOut, 4);
            tweenZoom(zoom * 1.2, 1, FlxEase::quadInOut, 4.5);
        };
        cutscene->timer(4, [weak] {
            const auto state = liveScreen(weak);
            if (!state || !state->gf) return;
            Character* girlfriend = state->gf.get();
            girlfriend->playAnim("sad", true);
            // Each end of "sad" starts it again, so she keeps crying until tankIntroEnd clears the
            // callback. The plain pointer avoids a cycle: a shared one, stored in her own
            // animation controller, would keep her alive.
            girlfriend->animation->finishCallback = [girlfriend](const std::string&) {
                girlfriend->playAnim("sad", true);
            };
        });
    } else if (songName == "stress") {
        tankIntroStress(*cutscene, tankman, tankman2, gfDance, gfCutscene, picoCutscene, boyfriendCutscene);
    } else if (songName == "ugh") {
        cutscene->endTime = 12;
        cutscene->music = "DISTORTO";
        precacheList["wellWellWell"] = "sound";
        precacheList["killYou"] = "sound";
        precacheList["bfBeep"] = "sound";
        auto wellWellWell = cutsceneSound("wellWellWell");
        tankman->animation->addByPrefix("wellWell", "TANK TALK 1 P1", 24, false);
        tankman->animation->addByPrefix("killYou", "TANK TALK 1 P2", 24, false);
        tankman->animation->play("wellWell", true);
        // Applied at once, without a tween; tankIntroEnd eases the zoom back to the stage's
        // default.
        FlxG::camera->zoom *= 1.2;
        cutscene->timer(0.1, [wellWellWell] { wellWellWell->play(true); });
        cutscene->timer(3, [weak] {
            // A relative move towards boyfriend, taken back by the equal negative move at 6
            // seconds. The two have to stay matched for the camera to return to the opponent.
            if (auto state = liveScreen(weak)) state->camFollow->add(750, 100);
        });
        cutscene->timer(4.5, [weak] {
            const auto state = liveScreen(weak);
            if (!state) return;
            state->boyfriend->playAnim("singUP", true);
            state->boyfriend->specialAnim = true;
            FlxG::sound->play(Paths::sound("bfBeep"));
        });
        std::weak_ptr<FlxSprite> talker = tankman;
        cutscene->timer(6, [weak, talker] {
            const auto state = liveScreen(weak);
            if (!state) return;
            state->camFollow->add(-750, -100);
            if (auto sprite = talker.lock()) sprite->animation->play("killYou", true);
            FlxG::sound->play(Paths::sound("killYou"));
        });
    }
}

void PlayState::tankIntroStress(CutsceneHandler& cutscene, const std::shared_ptr<FlxSprite>& tankman,
                                const std::shared_ptr<FlxSprite>& tankman2, const std::shared_ptr<FlxSprite>& gfDance,
                                const std::shared_ptr<FlxSprite>& gfCutscene,
                                const std::shared_ptr<FlxSprite>& picoCutscene,
                                const std::shared_ptr<FlxSprite>& boyfriendCutscene) {
    const std::weak_ptr<PlayState> weak = weakScreen(*this);
    cutscene.endTime = 35.5;
    tankman->x -= 54;
    tankman->y -= 14;
    // The callback chain below restores both groups: boyfriend's when the girlfriend sprite's turn
    // has ended, hers when `picoCutscene` has finished its animation. A change to that chain must
    // keep both steps.
    gfGroup->alpha = 0.00001;
    boyfriendGroup->alpha = 0.00001;
    camFollow->set(dad->x + 400, dad->y + 170);
    tweenZoom(1.08, 1, FlxEase::quadInOut);
    // Lowers the foreground crowd out of the way; the second camera reset raises it by the same
    // 100.
    moveForeground(100);

    precacheList["stressCutscene"] = "sound";
    tankman2->setFrames(Paths::getSparrowAtlas("cutscenes/stress2"));
    addBehindDad(tankman2);

    // In low quality the dancing sprite gets no frames, so `gfCutscene` stays visible from the
    // start, paused on its first frame. Otherwise it is kept unseen until it replaces the dancer
    // at 15.2 seconds.
    if (!ClientPrefs::lowQuality) {
        gfDance->setFrames(Paths::getSparrowAtlas("characters/gfTankmen"));
        gfDance->animation->addByPrefix("dance", "GF Dancing at Gunpoint", 24, true);
        gfDance->animation->play("dance", true);
        addBehindGF(gfDance);
    }

    gfCutscene->setFrames(Paths::getSparrowAtlas("cutscenes/stressGF"));
    gfCutscene->animation->addByPrefix("dieBitch", "GF STARTS TO TURN PART 1", 24, false);
    gfCutscene->animation->addByPrefix("getRektLmao", "GF STARTS TO TURN PART 2", 24, false);
    gfCutscene->animation->play("dieBitch", true);
    if (FlxAnimation* turn = gfCutscene->animation->curAnim()) turn->pause();
    addBehindGF(gfCutscene);
    if (!ClientPrefs::lowQuality) gfCutscene->alpha = 0.00001;

    picoCutscene->setFrames(AtlasFrameMaker::construct("cutscenes/stressPico"));
    picoCutscene->animation->addByPrefix("anim", "Pico Badass", 24, false);
    addBehindGF(picoCutscene);
    picoCutscene->alpha = 0.00001;

    boyfriendCutscene->setFrames(Paths::getSparrowAtlas("characters/BOYFRIEND"));
    boyfriendCutscene->animation->addByPrefix("idle", "BF idle dance", 24, false);
    boyfriendCutscene->animation->play("idle", true);
    lastFrame(*boyfriendCutscene);
    addBehindBF(boyfriendCutscene);

    auto cutsceneSnd = cutsceneSound("stressCutscene");
    tankman->animation->addByPrefix("godEffingDamnIt", "TANK TALK 3", 24, false);
    tankman->animation->play("godEffingDamnIt", true);
    cutscene.onStart = [cutsceneSnd] { cutsceneSnd->play(true); };

    // The two camera resets share one count: the second puts the foreground back.
    auto calledTimes = std::make_shared<int>(0);
    // Each timer gets its own copy of this lambda, hence a count held through a shared pointer: 1
    // at 17.5 seconds, where the foreground stays put, and 2 at 32.2, where it moves back.
    auto zoomBack = [weak, calledTimes] {
        const auto state = liveScreen(weak);
        if (!state) return;
        state->camFollow->set(630, 425);
        // Setting the followed position together with its target makes the camera cut to the spot
        // instead of gliding there.
        state->camFollowPos->setPosition(630, 425);
        FlxG::camera->zoom = 0.8;
        state->cameraSpeed = 1;
        if (++*calledTimes > 1) state->moveForeground(-100);
    };

    // The cues hold the sprites weakly, so a waiting timer or a sprite's own callback does not
    // keep them alive.
    const std::weak_ptr<FlxSprite> danceRef = gfDance, turnRef = gfCutscene, picoRef = picoCutscene,
                                   idleRef = boyfriendCutscene, talkRef = tankman, talk2Ref = tankman2;
    cutscene.timer(15.2, [weak, danceRef, turnRef, picoRef, idleRef] {
        const auto state = liveScreen(weak);
        const auto turn = turnRef.lock();
        if (!state || !turn) return;
        TweenOptions pan;
        pan.ease = FlxEase::sineOut;
        FlxTween::tween(dynamicOf(state->camFollow), numbers({{"x", 650}, {"y", 300}}), 1, pan);
        // Ends at 15.2 + 2.25 = 17.45 seconds, just before the reset at 17.5 sets the zoom
        // directly. A longer tween would overwrite that reset.
        tweenZoom(1.296, 2.25, FlxEase::quadInOut);
        if (auto dance = danceRef.lock()) dance->visible = false;
        turn->alpha = 1;
        turn->animation->play("dieBitch", true);
        FlxSprite* turning = turn.get();
        // Runs twice. The end of the first part starts the second, with an offset that lines up
        // its differently sized frames; the end of the second hides this sprite and brings in
        // `picoCutscene` and the real boyfriend.
        turn->animation->finishCallback = [weak, turning, picoRef, idleRef](const std::string& name) {
            if (name == "dieBitch") {
                turning->animation->play("getRektLmao", true);
                turning->offset.set(224, 445);
                return;
            }
            turning->visible = false;
            const auto state = liveScreen(weak);
            if (auto pico = picoRef.lock()) {
                pico->alpha = 1;
                pico->animation->play("anim", true);
                FlxSprite* rescuer = pico.get();
                pico->animation->finishCallback = [weak, rescuer](const std::string&) {
                    rescuer->visible = false;
                    if (auto state = liveScreen(weak)) state->gfGroup->alpha = 1;
                    // Kept last because clearing the callback can destroy the lambda that is
                    // running, and its captures with it. The same holds for the clearing at the
                    // end of the outer callback.
                    rescuer->animation->finishCallback = nullptr;
                };
            }
            if (state) {
                state->boyfriendGroup->alpha = 1;
                Boyfriend* bf = state->boyfriend.get();
                bf->playAnim("bfCatch", true);
                bf->animation->finishCallback = [bf](const std::string& finished) {
                    // The callback stays in place after "bfCatch", so the end of "idle" must be
                    // let through, or it would start "idle" over again.
                    if (finished == "idle") return;
                    bf->playAnim("idle", true);
                    lastFrame(*bf);
                };
            }
            if (auto idle = idleRef.lock()) idle->visible = false;
            turning->animation->finishCallback = nullptr;
        };
    });
    cutscene.timer(17.5, zoomBack);
    // The speech goes on in a second atlas. The new sprite is shown and the old one hidden in the
    // same cue, so the opponent neither vanishes nor appears twice.
    cutscene.timer(19.5, [talkRef, talk2Ref] {
        if (auto talk2 = talk2Ref.lock()) {
            talk2->animation->addByPrefix("lookWhoItIs", "TANK TALK 3", 24, false);
            talk2->animation->play("lookWhoItIs", true);
            talk2->alpha = 1;
        }
        if (auto talk = talkRef.lock()) talk->visible = false;
    });
    cutscene.timer(20, [weak] {
        if (auto state = liveScreen(weak)) state->camFollow->set(state->dad->x + 500, state->dad->y + 170);
    });
    cutscene.timer(31.2, [weak] {
        const auto state = liveScreen(weak);
        if (!state) return;
        Boyfriend* bf = state->boyfriend.get();
        bf->playAnim("singUPmiss", true);
        bf->animation->finishCallback = [bf](const std::string& name) {
            if (name != "singUPmiss") return;
            bf->playAnim("idle", true);
            lastFrame(*bf);
        };
        state->camFollow->set(bf->x + 280, bf->y + 200);
        // Makes the camera rush to boyfriend for his reaction; the reset one second later puts the
        // speed back to 1.
        state->cameraSpeed = 12;
        tweenZoom(1.296, 0.25, FlxEase::elasticOut);
    });
    cutscene.timer(32.2, zoomBack);
}

// A positive `dy` moves the crowd down. Stages without a foreground group are passed over, as are
// empty places in the group's member list.
void PlayState::moveForeground(double dy) {
    if (!foregroundSprites) return;
    for (const auto& spectator : foregroundSprites->members)
        if (spectator) spectator->y += dy;
}

void PlayState::tankIntroEnd() {
    // Four and a half beats in seconds: at 100 beats per minute a beat is 600 ms, which gives 2.7.
    // The music's fade and the zoom share this time and run on while the countdown starts.
    const double time = Conductor::crochet / 1000 * 4.5;
    if (FlxG::sound->music) FlxG::sound->music->fadeOut(time);
    tweenZoom(defaultCamZoom, time, FlxEase::quadInOut);
    moveCamera(true);
    startCountdown();
    dadGroup->alpha = 1;
    camHUD->visible = true;
    // Drops the callbacks the cutscene left on the characters; a leftover one would force "sad" or
    // "idle" over the animations of the song.
    boyfriend->animation->finishCallback = nullptr;
    if (gf) {
        gf->animation->finishCallback = nullptr;
        gf->dance();
    }
}
