// The gameplay state: the frame update, song clock, countdown, camera, pause and sub-states,
// and the openings (dialogue, video).

#include "PlayState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "BGSprite.h"
#include "Boyfriend.h"
#include "Character.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "Controls.h"
#include "CustomFadeTransition.h"
#include "DialogueBox.h"
#include "DialogueBoxVexel.h"
#include "DiscordClient.h"
#include "GameOverSubstate.h"
#include "HealthIcon.h"
#include "LoadingState.h"
#include "Note.h"
#include "Paths.h"
#include "PauseSubState.h"
#include "PlayStateInternal.h"
#include "RhymbaLua.h"
#include "Song.h"
#include "StrumNote.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "core/StringTools.h"
#include "core/Type.h"
#include "flixel/FlxObject.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxSubState.h"
#include "flixel/system/FlxTransitionableState.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/ui/FlxBar.h"
#include "flixel/util/FlxTimer.h"
#include "gfx/BlendMode.h"
#include "sys/Clock.h"
#include "sys/FileSystem.h"
#include "video/VideoHandler.h"

using namespace PlayStateInternal;

namespace {

constexpr double PI = 3.14159265358979323846;

// The chart's tempo; a chart without a usable one plays at the clock's current tempo.
double chartBpm() {
    Dynamic bpm = PlayState::SONG.isNull() ? Dynamic() : Reflect::field(PlayState::SONG, "bpm");
    const double v = bpm.isNumber() ? bpm.toFloat() : 0;
    return Conductor::isUsableTempo(v) ? v : Conductor::bpm;
}

}  // namespace

// Chooses what comes before the countdown. Openings belong to story mode and play once; each path
// has to end in startCountdown, or the song would never begin.
void PlayState::openSong(const std::shared_ptr<DialogueBox>& doof) {
    if (!isStoryMode || seenCutscene) {
        startCountdown();
        return;
    }
    const std::string name = Paths::formatToSongPath(curSong);
    if (name == "monster") lightningOpening();
    else if (name == "winter-horrorland") lightsOpening();
    else if (name == "senpai" || name == "roses" || name == "thorns") {
        if (name == "roses") FlxG::sound->play(Paths::sound("ANGRY"));
        schoolIntro(doof);
    } else if (name == "ugh" || name == "guns" || name == "stress") {
        tankIntro();
    } else {
        startCountdown();
    }
    // Set for songs without an opening too, so the next start of the song goes straight to the
    // countdown.
    seenCutscene = true;
}

// Covers the view with an additive white sheet that fades out over one second, after a delay of
// 0.1, and starts the countdown when the fade ends.
void PlayState::lightningOpening() {
    auto white = std::make_shared<FlxSprite>(0, 0);
    white->makeGraphic(static_cast<int>(FlxG::width * 2), static_cast<int>(FlxG::height * 2), FlxColor::WHITE);
    add(white);
    white->scrollFactor.set(0, 0);
    white->blend = BlendMode::ADD;
    camHUD->visible = false;
    const FlxPoint mid = dad->getMidpoint();
    snapCamFollowToPos(mid.x + 150, mid.y - 100);
    // While this is set, update neither eases the camera nor handles the note keys. That is why
    // the camera was put in place with a snap and not by setting its target alone.
    inCutscene = true;

    TweenOptions options;
    options.startDelay = 0.1;
    options.ease = FlxEase::linear;
    // The tween may finish after the state has been left, so the weak pointer is checked before
    // any member is touched.
    options.onComplete = [weakSelf = weak_from_this(), this, white](FlxTween&) {
        if (!weakSelf.lock()) return;
        camHUD->visible = true;
        remove(white);
        startCountdown();
    };
    FlxTween::tween(dynamicOf(white), Json::parse(R"({"alpha": 0})").value, 1, options);
    FlxG::sound->play(Paths::soundRandom("thunder_", 1, 2));
    if (gf) gf->playAnim("scared", true);
    boyfriend->playAnim("scared", true);
}

// Runs two clocks side by side: the black sheet fades for 0.7 seconds, and a timer starts the
// camera zoom at 0.8. The zoom lasts 2.5 seconds, so the countdown comes about 3.3 seconds in.
void PlayState::lightsOpening() {
    auto black = std::make_shared<FlxSprite>(0, 0);
    black->makeGraphic(static_cast<int>(FlxG::width * 2), static_cast<int>(FlxG::height * 2), FlxColor::BLACK);
    add(black);
    black->scrollFactor.set(0, 0);
    camHUD->visible = false;
    inCutscene = true;

    const std::weak_ptr<Object> weakSelf = weak_from_this();
    TweenOptions fade;
    fade.ease = FlxEase::linear;
    fade.onComplete = [weakSelf, this, black](FlxTween&) {
        if (weakSelf.lock()) remove(black);
    };
    FlxTween::tween(dynamicOf(black), Json::parse(R"({"alpha": 0})").value, 0.7, fade);
    FlxG::sound->play(Paths::sound("Lights_Turn_On"));
    // The snap comes before focusOn, which reads the position just stored in camFollow.
    snapCamFollowToPos(400, -2050);
    camGame->focusOn(*camFollow);
    camGame->zoom = 1.5;

    FlxTimer::create()->start(0.8, [weakSelf, this, black](FlxTimer&) {
        if (!weakSelf.lock()) return;
        camHUD->visible = true;
        // The fade has normally removed the sheet by now. Removing it again makes sure that it is
        // gone before the zoom, even if the fade ran late.
        remove(black);
        TweenOptions zoomIn;
        zoomIn.ease = FlxEase::quadInOut;
        zoomIn.onComplete = [weakSelf, this](FlxTween&) {
            if (weakSelf.lock()) startCountdown();
        };
        FlxTween::tween(dynamicOf(camGame), Json::parse("{\"zoom\": " + std::to_string(defaultCamZoom) + "}").value,
                        2.5, zoomIn);
    });
}

// Undoes what openSubState froze, and does so just when the state was paused. A timer or tween
// added to one of the two methods needs its counterpart in the other, or it would stay stopped
// after a pause.
void PlayState::closeSubState() {
    if (paused) {
        // Before the song has started there is nothing to bring back in step, and resyncing would
        // start the music during the count-in.
        if (FlxG::sound->music && !startingSong) resyncVocals();
        if (startTimer && !startTimer->finished) startTimer->active = true;
        if (finishTimer && !finishTimer->finished) finishTimer->active = true;
        if (songSpeedTween) songSpeedTween->active = true;
        if (carTimer) carTimer->active = true;
        for (const std::shared_ptr<Character>& who :
             std::initializer_list<std::shared_ptr<Character>>{boyfriend, gf, dad})
            if (who && who->colorTween) who->colorTween->active = true;
        for (const auto& [tag, tween] : modchartTweens)
            if (tween) tween->active = true;
        for (const auto& [tag, timer] : modchartTimers)
            if (timer) timer->active = true;
        // Cleared before the scripts hear onResume, so that they find the state already running.
        paused = false;
        callOnLuas("onResume", {});

        const std::string state = presenceState();
        const std::string icon = iconP2 ? iconP2->getCharacter() : std::string();
        if (startTimer && startTimer->finished)
            DiscordClient::changePresence(detailsText, state, icon, true,
                                          songLength - Conductor::songPosition - ClientPrefs::noteOffset);
        else DiscordClient::changePresence(detailsText, state, icon);
    }
    MusicBeatState::closeSubState();
}

// Called five times with counter 0 to 4. Sounds belong to 0 to 3 and pictures to 1 to 3; the last
// tick has neither and just lets characters dance, refreshes the notes and informs the scripts.
void PlayState::countdownTick(int counter, int loopsLeft) {
    // With an interval of 2 a character dances when 4, 2 and 0 loops are left. An interval of 0 or
    // less is turned away before the modulo, which would otherwise divide by zero, and a singing
    // character isn't interrupted.
    auto danceOnTick = [loopsLeft](const std::shared_ptr<Character>& who, int interval) {
        if (!who || interval <= 0 || loopsLeft % interval != 0 || who->stunned) return;
        const FlxAnimation* anim = who->animation->curAnim();
        if (anim && !StringTools::startsWith(anim->name, "sing")) who->dance();
    };
    if (gf) danceOnTick(gf, static_cast<int>(std::floor(gfSpeed * gf->danceEveryNumBeats + 0.5)));
    if (boyfriend) danceOnTick(boyfriend, boyfriend->danceEveryNumBeats);
    if (dad) danceOnTick(dad, dad->danceEveryNumBeats);

    const bool antialias = isPixelStage ? false : ClientPrefs::globalAntialiasing;
    if (curStage == "mall") {
        if (!ClientPrefs::lowQuality && upperBoppers) upperBoppers->dance(true);
        if (bottomBoppers) bottomBoppers->dance(true);
        if (santa) santa->dance(true);
    }

    static const char* const normalImages[] = {"ready", "set", "go"};
    static const char* const pixelImages[] = {"pixelUI/ready-pixel", "pixelUI/set-pixel", "pixelUI/date-pixel"};
    static const char* const sounds[] = {"intro3", "intro2", "intro1", "introGo"};

    if (counter >= 1 && counter <= 3) {
        auto sprite = std::make_shared<FlxSprite>();
        sprite->loadGraphic(Paths::image((isPixelStage ? pixelImages : normalImages)[counter - 1]));
        sprite->cameras = {camHUD};
        sprite->scrollFactor.set(0, 0);
        auto pixelResize = [&] {
            if (isPixelStage) sprite->setGraphicSize(static_cast<int>(sprite->width * daPixelZoom));
        };
        // The three pictures differ in whether the hitbox is refreshed before the resize, after it
        // or not at all. screenCenter below works from that size, so merging the branches would
        // move the pictures on pixel stages.
        if (counter == 1) {
            sprite->updateHitbox();
            pixelResize();
        } else if (counter == 2) {
            pixelResize();
        } else {
            pixelResize();
            sprite->updateHitbox();
        }
        sprite->screenCenter();
        sprite->antialiasing = antialias;
        // Inserted at the index of the notes, the picture is drawn beneath them. If the notes
        // aren't in the display list it goes on top.
        const int below = notes ? indexOfBasic(notes) : -1;
        if (below >= 0) insert(below, sprite);
        else add(sprite);
        TweenOptions options;
        options.ease = FlxEase::cubeInOut;
        options.onComplete = [weakSelf = weak_from_this(), this, sprite](FlxTween&) {
            if (weakSelf.lock()) remove(sprite);
            sprite->destroy();
        };
        // The picture fades over one beat: a crochet of 500 milliseconds gives 0.5 seconds.
        FlxTween::tween(dynamicOf(sprite), Json::parse(R"({"alpha": 0})").value, Conductor::crochet / 1000, options);
        (counter == 1 ? countdownReady : counter == 2 ? countdownSet : countdownGo) = sprite;
    }
    if (counter >= 0 && counter <= 3) FlxG::sound->play(Paths::sound(sounds[counter] + introSoundsSuffix), 0.6);

    if (notes)
        notes->forEachAlive([](const std::shared_ptr<Note>& note) {
            // Note opacity is set on every tick. With middle scroll the opponent's notes are
            // dimmed: a multiplier of 0.6 ends up as 0.21.
            if (ClientPrefs::opponentStrums || note->mustPress) {
                note->copyAlpha = false;
                note->alpha = note->multAlpha;
                if (ClientPrefs::middleScroll && !note->mustPress) note->alpha *= 0.35;
            }
        });
    callOnLuas("onCountdownTick", {Dynamic(counter)});
}

// Loads the pictures and sounds that countdownTick asks for, so the first use doesn't hold up a
// tick. The keys here must match the ones there, or the wrong files are prepared.
void PlayState::cacheCountdown() {
    if (isPixelStage)
        for (const char* key : {"pixelUI/ready-pixel", "pixelUI/set-pixel", "pixelUI/date-pixel"})
            uploadAhead(Paths::image(key));
    else
        for (const char* key : {"ready", "set", "go"}) uploadAhead(Paths::image(key));
    for (const char* key : {"intro3", "intro2", "intro1", "introGo"}) Paths::sound(key + introSoundsSuffix);
}

// The handle is dropped first, since startDialogue refuses to open a box while one is set.
void PlayState::dialogueFinished() {
    vexelDialogue = nullptr;
    if (endingSong) endSong();
    else startCountdown();
}

// Advances one frame in a fixed order: scripts and stage, camera, base update, input, song clock,
// notes, then chart events. The clock moves before the notes and events because checkEventNote,
// for one, compares against its position. onUpdatePost comes last, so scripts see the finished
// frame.
void PlayState::update(double elapsed) {
    callOnLuas("onUpdate", {Dynamic(elapsed)});
    stageUpdate(elapsed);

    if (!inCutscene) {
        // The share of the remaining distance covered this frame. At 60 frames a second with speed
        // and rate 1 it is 0.04. The upper limit of 1 makes a very long frame land on the target
        // instead of overshooting.
        const double f = std::clamp(elapsed * 2.4 * cameraSpeed * playbackRate, 0.0, 1.0);
        if (camFollowPos && camFollow)
            camFollowPos->setPosition(camFollowPos->x + f * (camFollow->x - camFollowPos->x),
                                      camFollowPos->y + f * (camFollow->y - camFollowPos->y));
        if (!startingSong && !endingSong && boyfriend && StringTools::startsWith(animName(boyfriend.get()), "idle")) {
            // The idle animation has to run for 0.15 seconds without a break; any other animation
            // starts the count again. Once boyfriendIdled is set, nothing here takes it back.
            boyfriendIdleTime += elapsed;
            if (boyfriendIdleTime >= 0.15) boyfriendIdled = true;
        } else {
            boyfriendIdleTime = 0;
        }
    }

    MusicBeatState::update(elapsed);
    setOnLuas("curDecStep", Dynamic(curDecStep));
    setOnLuas("curDecBeat", Dynamic(curDecBeat));

    if (botplayTxt && botplayTxt->visible) {
        // The sine advances 180 degrees a second, so the text pulses once every two seconds: fully
        // faded at 90 degrees and back to full at 180.
        botplaySine += 180 * elapsed;
        botplayTxt->alpha = 1 - std::sin(PI * botplaySine / 180);
    }

    if (controls().PAUSE() && startedCountdown && canPause) {
        // The scripts are asked first, and one that answers with Function_Stop keeps the menu
        // closed.
        Dynamic ret = callOnLuas("onPause", {}, false);
        if (!(ret == Dynamic(RhymbaLua::Function_Stop))) openPauseMenu();
    }

    if (FlxG::keys && FlxG::keys->anyJustPressed(debugKeysChart) && !endingSong && !inCutscene) openChartEditor();

    easeIcons(elapsed);
    if (health > 2) health = 2;
    placeIcons();

    if (FlxG::keys && FlxG::keys->anyJustPressed(debugKeysCharacter) && !endingSong && !inCutscene)
        openCharacterEditor();

    advanceSongClock();

    if (camZooming) {
        // The share of the extra zoom that survives the frame, about 0.948 at 60 frames a second.
        // With a default of 0.9, a zoom of 1.05 drops to about 1.042. The HUD falls back to 1 in
        // the same way.
        const double h = std::clamp(1 - elapsed * 3.125 * camZoomingDecay * playbackRate, 0.0, 1.0);
        if (camGame) camGame->zoom = defaultCamZoom + h * (camGame->zoom - defaultCamZoom);
        if (camHUD) camHUD->zoom = 1 + h * (camHUD->zoom - 1);
    }

    if (!ClientPrefs::noReset && controls().RESET() && canReset && !inCutscene && startedCountdown && !endingSong) {
        // Set just ahead of doDeathCheck, so the reset is dealt with in this same frame.
        health = 0;
        trace("RESET = True");
    }
    doDeathCheck();

    spawnNotes();

    if (generatedMusic && !inCutscene) {
        if (!cpuControlled) {
            keyShit();
        } else if (doneSinging(boyfriend.get(), musicPitch())) {
            boyfriend->dance();
        }
        if (startedCountdown) {
            // Milliseconds per beat from the chart's own tempo, 500 at 120. Tempo changes during
            // the song don't alter it unless the chart has no usable tempo.
            const double fakeCrochet = 60 / chartBpm() * 1000;
            walkNotes([&](const std::shared_ptr<Note>& note) { updateLiveNote(note, fakeCrochet); });
        } else {
            walkNotes([&](const std::shared_ptr<Note>& note) { resetLiveNote(note); });
        }
    }

    checkEventNote();

    // Published after the camera has moved and before onUpdatePost, so that hook reads this
    // frame's values.
    setOnLuas("cameraX", Dynamic(camFollowPos ? camFollowPos->x : 0.0));
    setOnLuas("cameraY", Dynamic(camFollowPos ? camFollowPos->y : 0.0));
    setOnLuas("botPlay", Dynamic(cpuControlled));
    callOnLuas("onUpdatePost", {Dynamic(elapsed)});
}

// Lets the icons shrink back to normal size. At 60 frames a second 0.85 of the excess is left, so
// a scale of 1.2 becomes 1.17. The hitbox is refreshed each time to follow the new scale.
void PlayState::easeIcons(double elapsed) {
    const double g = std::clamp(1 - elapsed * 9 * playbackRate, 0.0, 1.0);
    for (const auto& icon : {iconP1, iconP2}) {
        if (!icon) continue;
        const double s = 1 + g * (icon->scale.x - 1);
        icon->scale.set(s, s);
        icon->updateHitbox();
    }
}

void PlayState::placeIcons() {
    if (!healthBar) return;
    // The icons meet where the two colours do, measured from the right. On a bar 600 wide at 50
    // percent, that point is 300 from its left edge; at scale 1 the player's icon is placed at 274
    // and the opponent's at 173.
    const double p = healthBar->percent();
    const double r = (100 - p) * 0.01;
    if (iconP1) iconP1->x = healthBar->x + healthBar->width * r + (150 * iconP1->scale.x - 150) / 2 - 26;
    if (iconP2) iconP2->x = healthBar->x + healthBar->width * r - (150 * iconP2->scale.x) / 2 - 52;
    // The second icon frame is shown when its side is losing: the player's below 20 percent, the
    // opponent's above 80. Exactly 20 or 80 still shows the first frame.
    if (iconP1 && iconP1->animation) iconP1->animation->setFrameIndex(p < 20 ? 1 : 0);
    if (iconP2 && iconP2->animation) iconP2->animation->setFrameIndex(p > 80 ? 1 : 0);
}

void PlayState::openCharacterEditor() {
    std::shared_ptr<FlxState> editor =
        makeEditor("editors.CharacterEditorState",
                   {Dynamic(Note::chartText("player2").value_or(Character::DEFAULT_CHARACTER)), Dynamic(true)});
    if (!editor) return;
    persistentUpdate = false;
    paused = true;
    cancelMusicFadeTween();
    MusicBeatState::switchState(editor);
}

void PlayState::advanceSongClock() {
    if (startedCountdown) {
        // While the music plays the song position is the music's own clock, which follows the
        // audio device; frame time only carries it where no music runs (the count-in, after the
        // end), so it never drifts from what is heard.
        if (!startingSong && musicPlaying()) Conductor::songPosition = FlxG::sound->music->time();
        else Conductor::songPosition += FlxG::elapsed * 1000 * playbackRate;
    }
    // During the count-in the clock climbs from five beats below zero, and the song starts when it
    // reaches 0. Until the countdown has begun it is held at that starting point, and the return
    // keeps the time display untouched.
    if (startingSong) {
        if (startedCountdown && Conductor::songPosition >= 0) startSong();
        else if (!startedCountdown) Conductor::songPosition = -Conductor::crochet * 5;
        return;
    }
    if (paused) return;
    // songTime runs on real time between changes of the song position and is pulled halfway
    // towards it at each change: 1000 against a position of 1010 becomes 1005.
    songTime += double(Clock::ticks() - previousFrameTime);
    previousFrameTime = int(Clock::ticks());
    if (Conductor::lastSongPos != Conductor::songPosition) {
        songTime = (songTime + Conductor::songPosition) / 2;
        Conductor::lastSongPos = Conductor::songPosition;
    }
    if (!updateTime) return;
    // The note offset is taken out, and times before the start count as 0. The length is tested
    // before dividing, so an unknown length shows no progress.
    const double t = std::max(0.0, Conductor::songPosition - ClientPrefs::noteOffset);
    songPercent = songLength > 0 ? t / songLength : 0;
    const double remaining = ClientPrefs::timeBarType == "Time Elapsed" ? t : songLength - t;
    // Whole seconds, never negative: 83500 milliseconds gives 83, shown as 1:23.
    const int seconds = std::max(0, int(std::floor(remaining / 1000)));
    if (timeTxt && ClientPrefs::timeBarType != "Song Name") {
        char text[32];
        std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
        timeTxt->setText(text);
    }
}

// Returns true when this call started the countdown. Later calls just inform the scripts. A script
// that answers Function_Stop leaves startedCountdown false, so the countdown can be asked for
// again, for instance after its own cutscene.
bool PlayState::startCountdown() {
    if (startedCountdown) {
        callOnLuas("onStartCountdown", {});
        return false;
    }
    inCutscene = false;
    Dynamic ret = callOnLuas("onStartCountdown", {}, false);
    if (ret == Dynamic(RhymbaLua::Function_Stop)) return false;
    if (skipCountdown || startOnTime > 0) skipArrowStartTween = true;
    // The arrows have to exist before their positions are published below, and the positions
    // before onCountdownStarted, where scripts may read them.
    generateStaticArrows(0);
    generateStaticArrows(1);
    for (int i = 0; playerStrums && i < playerStrums->length(); ++i) {
        auto strum = playerStrums->members[size_t(i)];
        setOnLuas("defaultPlayerStrumX" + std::to_string(i), Dynamic(strum ? strum->x : 0.0));
        setOnLuas("defaultPlayerStrumY" + std::to_string(i), Dynamic(strum ? strum->y : 0.0));
    }
    for (int i = 0; opponentStrums && i < opponentStrums->length(); ++i) {
        auto strum = opponentStrums->members[size_t(i)];
        setOnLuas("defaultOpponentStrumX" + std::to_string(i), Dynamic(strum ? strum->x : 0.0));
        setOnLuas("defaultOpponentStrumY" + std::to_string(i), Dynamic(strum ? strum->y : 0.0));
    }
    startedCountdown = true;
    // Five beats of lead match the five ticks of the timer below. With a crochet of 500 the clock
    // starts at -2500 and the ticks fall at -2000, -1500, -1000, -500 and 0. The timer is divided
    // by the playback rate to keep step with the clock.
    Conductor::songPosition = -Conductor::crochet * 5;
    setOnLuas("startedCountdown", Dynamic(true));
    callOnLuas("onCountdownStarted", {});

    if (startOnTime < 0) startOnTime = 0;
    // Starting in the middle drops the notes already past and moves the clock a little before the
    // chosen time. No timer is needed: once the position is 0 or more, advanceSongClock starts the
    // song.
    if (startOnTime > 0) {
        clearNotesBefore(startOnTime);
        setSongTime(startOnTime - 350);
        return true;
    }
    if (skipCountdown) {
        setSongTime(0);
        return true;
    }
    // Held by a shared pointer because the count must outlive this call and keep its value from
    // one tick to the next.
    auto counter = std::make_shared<int>(0);
    startTimer = FlxTimer::create();
    startTimer->start(
        Conductor::crochet / 1000 / playbackRate,
        [this, counter, life = alive()](FlxTimer& timer) {
            if (life.expired()) return;
            countdownTick(*counter, timer.loopsLeft());
            ++*counter;
        },
        5);
    return true;
}

// Called from advanceSongClock when the clock reaches 0. startingSong is cleared first, so it
// isn't called again on the next frame.
void PlayState::startSong() {
    startingSong = false;
    previousFrameTime = int(Clock::ticks());
    lastReportedPlayheadPosition = 0;

    // Played without looping, so that the music comes to an end and its callback can finish the
    // song.
    FlxG::sound->playMusic(Paths::inst(chartText("song")), 1, false);
    FlxG::sound->music->setPitch(playbackRate);
    // The music outlives the screen (it persists across screens): its end reaches a live one only.
    FlxG::sound->music->onComplete = [this, life = alive()] {
        if (!life.expired()) finishSong();
    };
    if (vocals) vocals->play();

    // The start time is used up here. Reset to 0, it can't move the song a second time.
    if (startOnTime > 0) setSongTime(startOnTime - 500);
    startOnTime = 0;

    // If the song comes due while paused, it is held at once. closeSubState sets it going again
    // through resyncVocals.
    if (paused) {
        FlxG::sound->music->pause();
        if (vocals) vocals->pause();
    }
    songLength = FlxG::sound->music->length();
    for (const std::shared_ptr<FlxSprite>& item :
         {std::shared_ptr<FlxSprite>(timeBar), std::shared_ptr<FlxSprite>(timeTxt)})
        if (item) fadeTo(item, 1, 0.5, 0, FlxEase::circOut, nullptr);

    if (curStage == "tank") {
        if (!ClientPrefs::lowQuality && tankWatchtower) tankWatchtower->dance();
        if (foregroundSprites) foregroundSprites->forEach([](const std::shared_ptr<BGSprite>& s) { s->dance(); });
    }
    DiscordClient::changePresence(detailsText, presenceState(), iconP2 ? iconP2->getCharacter() : "", true, songLength);
    setOnLuas("songLength", Dynamic(songLength));
    callOnLuas("onSongStart", {});
}

// The way on when a video or dialogue is over or can't be shown: the end of the song if it is
// ending, the countdown otherwise.
void PlayState::startAndEnd() {
    if (endingSong) endSong();
    else startCountdown();
}

// Moves music, vocals and both clocks to one time, in milliseconds. Both tracks are paused before
// either is moved, so neither runs ahead while the other seeks. Negative times become 0, which
// lets callers subtract a lead without checking.
void PlayState::setSongTime(double time) {
    if (time < 0) time = 0;
    auto music = FlxG::sound ? FlxG::sound->music : nullptr;
    if (music) music->pause();
    if (vocals) vocals->pause();
    if (music) {
        music->setTime(time);
        music->setPitch(playbackRate);
        music->play();
    }
    // The vocals can be shorter than the music: they are moved only to a time they have.
    if (vocals) {
        if (time <= vocals->length()) {
            vocals->setTime(time);
            vocals->setPitch(playbackRate);
        }
        vocals->play();
    }
    Conductor::songPosition = time;
    songTime = time;
}

// Brings the vocals back in line with the music, whose own time is the reference. With a finish
// timer set the song is over, and nothing may be started again.
void PlayState::resyncVocals() {
    if (finishTimer) return;
    auto music = FlxG::sound ? FlxG::sound->music : nullptr;
    if (vocals) vocals->pause();
    if (music) {
        music->play();
        music->setPitch(playbackRate);
        Conductor::songPosition = music->time();
    }
    if (vocals) {
        if (Conductor::songPosition <= vocals->length()) {
            vocals->setTime(Conductor::songPosition);
            vocals->setPitch(playbackRate);
        }
        vocals->play();
    }
}

// Aims the camera at whoever the current chart section belongs to. A girlfriend section takes
// precedence over the player or opponent flag, and a missing section leaves the camera where it
// was.
void PlayState::moveCameraSection() {
    Dynamic section = chartSection(curSection);
    if (section.isNull()) return;
    if (gf && sectionFlag(section, "gfSection")) {
        FlxPoint mid = gf->getMidpoint();
        camFollow->set(mid.x + at(gf->cameraPosition, 0) + at(girlfriendCameraOffset, 0),
                       mid.y + at(gf->cameraPosition, 1) + at(girlfriendCameraOffset, 1));
        tweenCamIn();
        callOnLuas("onMoveCamera", {Dynamic("gf")});
        return;
    }
    if (sectionFlag(section, "mustHitSection")) {
        moveCamera(false);
        callOnLuas("onMoveCamera", {Dynamic("boyfriend")});
    } else {
        moveCamera(true);
        callOnLuas("onMoveCamera", {Dynamic("dad")});
    }
}

// Sets just the target; update then eases the view towards it, so the camera glides. An opponent
// with its midpoint at (400, 300) and no offsets gives a target of (550, 200).
void PlayState::moveCamera(bool isDad) {
    if (!camFollow) return;
    if (isDad) {
        if (!dad) return;
        FlxPoint mid = dad->getMidpoint();
        camFollow->set(mid.x + 150 + at(dad->cameraPosition, 0) + at(opponentCameraOffset, 0),
                       mid.y - 100 + at(dad->cameraPosition, 1) + at(opponentCameraOffset, 1));
        tweenCamIn();
        return;
    }
    if (!boyfriend) return;
    // With a midpoint x of 800, a character offset of 20 and a stage offset of 10, the target x is
    // 690.
    FlxPoint mid = boyfriend->getMidpoint();
    // The player's own camera offset is mirrored (it faces the other way); the stage's is not.
    camFollow->set(mid.x - 100 - (at(boyfriend->cameraPosition, 0) - at(boyfriendCameraOffset, 0)),
                   mid.y - 100 + at(boyfriend->cameraPosition, 1) + at(boyfriendCameraOffset, 1));
    if (songFolderName() == "tutorial" && !cameraTwn && camGame && camGame->zoom != 1) zoomCameraTo(1);
}

// Zooms in during the tutorial song and has no effect in others. A zoom still running blocks a new
// one, as two tweens would pull the camera in different directions.
void PlayState::tweenCamIn() {
    if (songFolderName() == "tutorial" && !cameraTwn && camGame && camGame->zoom != 1.3) zoomCameraTo(1.3);
}

// Runs for four steps, which is 0.5 seconds at a stepCrochet of 125. The tween reaches the camera
// through a weak pointer, so it neither keeps the camera alive nor writes to one that is gone.
void PlayState::zoomCameraTo(double zoom) {
    std::weak_ptr<FlxCamera> cam = camGame;
    TweenOptions options;
    options.ease = FlxEase::elasticInOut;
    // Clearing the handle is what allows the next zoom, since both callers wait for it to be null.
    options.onComplete = [this, life = alive()](FlxTween&) {
        if (!life.expired()) cameraTwn = nullptr;
    };
    cameraTwn = FlxTween::tween(camGame.get(),
                                {TweenField{"zoom",
                                            [cam] {
                                                auto c = cam.lock();
                                                return c ? c->zoom : 1.0;
                                            },
                                            [cam](double v) {
                                                if (auto c = cam.lock()) c->zoom = v;
                                            },
                                            zoom}},
                                Conductor::stepCrochet * 4 / 1000, options);
}

// Moves the target and the eased position together, so there is no distance left to glide over.
void PlayState::snapCamFollowToPos(double x, double y) {
    if (camFollow) camFollow->set(x, y);
    if (camFollowPos) camFollowPos->setPosition(x, y);
}

std::string PlayState::presenceState() const { return chartText("song") + " (" + storyDifficultyText + ")"; }

// Freezes sound, timers and tweens, but just when paused is already set. A caller that wants the
// song to stand still has to set the flag before opening; any other sub-state opens over a running
// song.
void PlayState::openSubState(std::shared_ptr<FlxSubState> subState) {
    if (paused) {
        if (FlxG::sound && FlxG::sound->music) {
            FlxG::sound->music->pause();
            if (vocals) vocals->pause();
        }
        if (startTimer && !startTimer->finished) startTimer->active = false;
        if (finishTimer && !finishTimer->finished) finishTimer->active = false;
        if (songSpeedTween) songSpeedTween->active = false;
        if (carTimer) carTimer->active = false;
        for (Character* c : {static_cast<Character*>(boyfriend.get()), gf.get(), dad.get()})
            if (c && c->colorTween) c->colorTween->active = false;
        for (auto& [tag, tween] : modchartTweens)
            if (tween) tween->active = false;
        for (auto& [tag, timer] : modchartTimers)
            if (timer) timer->active = false;
    }
    MusicBeatState::openSubState(std::move(subState));
}

// Sets the flags and silences the sound. Timers and tweens are left to openSubState, which has to
// follow. The song is still drawn beneath the overlay.
void PlayState::pauseForOverlay() {
    persistentUpdate = false;
    persistentDraw = true;
    paused = true;
    if (FlxG::sound && FlxG::sound->music) {
        FlxG::sound->music->pause();
        if (vocals) vocals->pause();
    }
}

void PlayState::openPauseMenu() {
    pauseForOverlay();
    FlxPoint at = boyfriend ? boyfriend->getScreenPosition(camGame.get()) : FlxPoint();
    openSubState(std::make_shared<PauseSubState>(at.x, at.y));
    DiscordClient::changePresence(detailsPausedText, presenceState(), iconP2 ? iconP2->getCharacter() : "");
}

// ---- The player's way out ----

void PlayState::tryUpdate(double elapsed) {
    // Measures by wall clock, from the first frame, whether a beat's worth of time has passed. At
    // a tempo of 100 that is 0.6 seconds, and the limits of 0.1 and 1 keep odd tempos from making
    // it tiny or endless. Once set, beatPlayed_ stays set.
    const double now = Clock::seconds();
    if (firstFrameAt_ < 0) {
        firstFrameAt_ = now;
        const double beat = 60 / chartBpm();
        beatSeconds_ = std::isfinite(beat) ? std::clamp(beat, 0.1, 1.0) : 1;
    }
    if (!beatPlayed_ && now - firstFrameAt_ >= beatSeconds_) beatPlayed_ = true;
    MusicBeatState::tryUpdate(elapsed);
    // After the frame, so that a pause the scripts let through is theirs as ever (with onPause).
    if (wayOutAsked_) takeWayOut();
    if (wayOut_ != WayOut::None) landWayOut();
}

namespace {
// The game's own screens over a song, each with its own way on (a wipe that covered the view and
// stays has lost its way on).
bool isOwnScreen(const FlxSubState* open) {
    // With no sub-state open every cast gives null, and the answer is false.
    if (const auto* wipe = dynamic_cast<const CustomFadeTransition*>(open)) return !wipe->covered();
    return dynamic_cast<const PauseSubState*>(open) || dynamic_cast<const GameOverSubstate*>(open);
}
}  // namespace

// A script's overlay opened in the wipe's place, the wipe closed, or its end taken from it, would
// leave the player in the song they chose to leave.
void PlayState::landWayOut() {
    // Called each frame once the player has chosen to leave. It waits while one of the game's own
    // screens is open, and the latch makes sure that the change is requested a single time.
    if (wayOutLanding_ || isOwnScreen(subState.get())) return;
    wayOutLanding_ = true;
    trace("PlayState: the screen the player chose is opened without its wipe");
    FlxTransitionableState::skipNextTransOut = true;
    if (wayOut_ == WayOut::To) FlxG::switchState(wayOutTo_);
    else FlxG::resetState();
}

// Two presses within WAY_OUT_SECONDS ask for the way out; repeats from a held key don't count.
// Just a flag is set here, and tryUpdate acts on it after the frame. A negative lastPausePress_
// means there was no press yet.
void PlayState::hearPauseKey(const FlxKeyEvent& event) {
    if (event.repeat || std::find(pauseKeys_.begin(), pauseKeys_.end(), event.keyCode) == pauseKeys_.end()) return;
    const double now = Clock::seconds();
    // (A clock started again since, as for a new game object, counts as long ago.)
    if (lastPausePress_ >= 0 && now >= lastPausePress_ && now - lastPausePress_ <= WAY_OUT_SECONDS) wayOutAsked_ = true;
    lastPausePress_ = now;
}

// Neither onPause nor any field a script can set is asked: the pause menu opens over whatever
// overlay a script holds the song under. The game's own screens that have their own way out stay.
void PlayState::takeWayOut() {
    // The request is used up even when it is turned down below, so it can't take effect later by
    // surprise.
    wayOutAsked_ = false;
    if (wayOut_ != WayOut::None) return;
    FlxSubState* open = subState.get();
    if (isOwnScreen(open)) return;
    trace("PlayState: the pause key pressed again opens the pause menu");
    if (open) {
        // closeSubState asks for the closing and resetSubState carries it out, so the old overlay
        // is gone before the menu is opened.
        closeSubState();
        resetSubState();
    }
    openPauseMenu();
    // At once, so that no script runs between the menu and the player.
    resetSubState();
}

void PlayState::playerLeavesFor(std::shared_ptr<FlxState> next) {
    // A null state means restarting this song. The pointer is tested before it is moved from, as
    // it would be empty afterwards.
    wayOut_ = next ? WayOut::To : WayOut::Restart;
    wayOutTo_ = std::move(next);
}

// Returns null when a change of song may go ahead, otherwise the reason why not. Once the player
// is leaving, just a matching restart passes. Apart from that, a song that replaced an unplayed
// one has to run for a beat first, which stops scripts from restarting songs in an endless chain.
const char* PlayState::scriptSongRefusal(bool restart) const {
    if (wayOut_ == WayOut::Restart && restart) return nullptr;
    if (wayOut_ != WayOut::None) return "the player is leaving the song";
    if (!beatPlayed_ && restartedUnplayed_)
        return "a script made this song before a beat of the one before was played; a beat of it is played before "
               "a script moves on from it";
    return nullptr;
}

namespace {
// The song a change of screen goes to, directly or through the loading screen.
template <class State> auto* songOf(State* state) {
    using Song = std::conditional_t<std::is_const_v<State>, const PlayState, PlayState>;
    // A song given directly is returned as it is, and a loading screen is looked through to its
    // target. Any other screen, or null, gives null.
    if (auto* song = dynamic_cast<Song*>(state)) return song;
    const auto* loading = dynamic_cast<const LoadingState*>(state);
    return static_cast<Song*>(loading ? dynamic_cast<PlayState*>(loading->target.get()) : nullptr);
}
}  // namespace

// While the player is leaving, the chosen destination alone is let through. Otherwise just changes
// to a song are examined; menus and editors pass freely.
const char* PlayState::switchRefusal(const FlxState* next) const {
    switch (wayOut_) {
        case WayOut::To:
            return next == wayOutTo_.get() ? nullptr : scriptSongRefusal(false);
        case WayOut::Restart:
            return next == this ? nullptr : scriptSongRefusal(false);
        case WayOut::None:
            break;
    }
    return songOf(next) ? scriptSongRefusal(next == this) : nullptr;
}

// Told as the change is taken, not as it lands: a wipe before the switch lasts longer than a beat.
void PlayState::takeSwitch(FlxState* next) {
    // The player's own choice and a song played for at least a beat leave no mark. Otherwise the
    // mark goes to the song that follows, or stays on this state when it restarts itself.
    if (wayOut_ != WayOut::None || beatPlayed_) return;
    PlayState* song = songOf(next);
    if (!song) return;
    restartingUnplayed_ = true;
    if (song != this) song->restartedUnplayed_ = true;
}

void PlayState::openChartEditor() {
    std::shared_ptr<FlxState> editor = makeEditor("editors.ChartingState", {});
    if (!editor) return;
    persistentUpdate = false;
    paused = true;
    cancelMusicFadeTween();
    MusicBeatState::switchState(editor);
    chartingMode = true;
    DiscordClient::changePresence("Chart Editor", "", "", true);
}

std::shared_ptr<FlxState> PlayState::makeEditor(const std::string& className, std::vector<Dynamic> args) {
    // The editors are reached by name, so a build without one simply stays in the song: the key
    // that would open it pauses nothing and leaves the chart mode as it was, or the song would
    // freeze waiting for a screen that never comes.
    std::shared_ptr<FlxState> editor;
    // An unknown class name and a class that isn't a state both end as a null pointer, so callers
    // have a single case to check.
    if (const ClassInfo* cls = Type::resolveClass(className))
        editor = dynamicShared<FlxState>(Type::createInstance(cls, std::move(args)));
    if (!editor) trace("PlayState: " + className + " is not available");
    return editor;
}

// Restores the presence text after focus returns, with the time left once the song is past 0.
// While paused or at zero health the text belongs to another screen and isn't overwritten.
void PlayState::onFocus() {
    if (health > 0 && !paused) {
        const std::string icon = iconP2 ? iconP2->getCharacter() : "";
        if (Conductor::songPosition > 0)
            DiscordClient::changePresence(detailsText, presenceState(), icon, true,
                                          songLength - Conductor::songPosition - ClientPrefs::noteOffset);
        else DiscordClient::changePresence(detailsText, presenceState(), icon);
    }
    MusicBeatState::onFocus();
}

// Shows the paused text without pausing anything here; onFocus puts the normal text back.
void PlayState::onFocusLost() {
    if (health > 0 && !paused)
        DiscordClient::changePresence(detailsPausedText, presenceState(), iconP2 ? iconP2->getCharacter() : "");
    MusicBeatState::onFocusLost();
}

// Opens a dialogue box, one at a time. A file without lines doesn't hold up the game: it moves on
// as though the dialogue had just ended.
void PlayState::startDialogue(const Dynamic& dialogueFile, const std::optional<std::string>& song) {
    if (vexelDialogue) return;
    Dynamic lines = dialogueFile.isNull() ? Dynamic() : Reflect::field(dialogueFile, "dialogue");
    if (!lines.isArray() || lines.asArray().empty()) {
        startAndEnd();
        return;
    }
    inCutscene = true;
    precacheList["dialogue"] = "sound";
    precacheList["dialogueClose"] = "sound";
    vexelDialogue = std::make_shared<DialogueBoxVexel>(dialogueFile, song);
    vexelDialogue->scrollFactor.set(0, 0);
    // What follows the dialogue is decided now: a box opened before the song leads to the
    // countdown even when the song has begun to end by the time it closes.
    if (endingSong) {
        vexelDialogue->finishThing = [this] {
            vexelDialogue = nullptr;
            endSong();
        };
    } else {
        vexelDialogue->finishThing = [this] {
            vexelDialogue = nullptr;
            startCountdown();
        };
    }
    // These two hooks pass the box's progress to the scripts and have no part in what follows the
    // dialogue; finishThing decides that.
    vexelDialogue->nextDialogueThing = [this] { startNextDialogue(); };
    vexelDialogue->skipDialogueThing = [this] { skipDialogue(); };
    vexelDialogue->setCameras({camHUD});
    add(vexelDialogue);
}

void PlayState::startNextDialogue() {
    // Counted before the scripts are told, so onNextDialogue carries the number of the step just
    // reached and a later skip reports the same number.
    ++dialogueCount;
    callOnLuas("onNextDialogue", {Dynamic(dialogueCount)});
}

void PlayState::skipDialogue() { callOnLuas("onSkipDialogue", {Dynamic(dialogueCount)}); }

void PlayState::startVideo(const std::string& name) {
    inCutscene = true;
    const std::string path = Paths::video(name);
    // A missing video counts as one that has ended, so the song still starts or finishes.
    if (path.empty() || !FileSystem::exists(path)) {
        startAndEnd();
        return;
    }
    auto video = std::make_shared<VideoHandler>();
    // The video may end after the state is gone, so the life token is checked before moving on.
    video->finishCallback = [this, life = alive()] {
        if (!life.expired()) startAndEnd();
    };
    video->playVideo(path, false);
}
