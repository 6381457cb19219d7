/*
 * Plays the player's death, then waits for a retry or a return to the menu. The constructor builds
 * the character and the camera targets, create registers the screen and tells the scripts, and
 * update starts the camera move and the loop music as the first animation advances. endBullshit
 * and leave are the two ways out; isEnding and leaving_ block the other once one is taken. Script
 * hooks travel through PlayState::instance.
 */
#include "GameOverSubstate.h"

#include "Boyfriend.h"
#include "Conductor.h"
#include "Controls.h"
#include "FreeplayState.h"
#include "MusicBeatState.h"
#include "Note.h"
#include "Paths.h"
#include "PlayState.h"
#include "PlayerSettings.h"
#include "StoryMenuState.h"
#include "WeekData.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/FlxPoint.h"
#include "flixel/FlxObject.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/util/FlxTimer.h"

#include <algorithm>

namespace {
// Without a running PlayState the hook is dropped silently.
void toScripts(HookName hook, const std::vector<Dynamic>& args) {
    if (PlayState::instance) PlayState::instance->callOnLuas(hook, args);
}

Dynamic instanceByName() {
    if (!GameOverSubstate::instance) return Dynamic();
    // Gives scripts a shared owner instead of the raw pointer. This needs an object already held
    // by a shared_ptr, which is not yet so inside the constructor; instance is therefore set in
    // create.
    return dynamicOf(std::static_pointer_cast<GameOverSubstate>(GameOverSubstate::instance->shared_from_this()));
}
}  // namespace

// The names are static and keep a change from one song to the next until this is called. The
// values match the initialisers in the header and have to be kept equal to them.
void GameOverSubstate::resetVariables() {
    characterName = "bf-dead";
    deathSoundName = "zvk_loss_sfx";
    loopSoundName = "gameOver";
    endSoundName = "gameOverEnd";
}

GameOverSubstate::GameOverSubstate(double x, double y, double, double) {
    if (PlayState::instance) PlayState::instance->setOnLuas("inGameOver", Dynamic(true));
    Conductor::songPosition = 0;

    boyfriend = std::make_shared<Boyfriend>(x, y, characterName);
    // The character's own offset is applied when both coordinates are there, and before the
    // midpoint below is taken, so the camera aims at the final place.
    if (boyfriend->positionArray.size() > 1) {
        boyfriend->x += boyfriend->positionArray[0];
        boyfriend->y += boyfriend->positionArray[1];
    }
    add(boyfriend);

    const FlxPoint mid = boyfriend->getGraphicMidpoint();
    camFollow = std::make_shared<FlxPoint>(mid.x, mid.y);

    FlxG::sound->play(Paths::sound(deathSoundName));
    Conductor::changeBPM(100);
    // Puts the view at the origin and releases the song's camera target, so the picture stands
    // still until update starts the follow.
    FlxG::camera->scroll.set(0, 0);
    FlxG::camera->unfollow();

    boyfriend->playAnim("firstDeath");

    playerKeys_ = PlayerSettings::ownControls();

    camFollowPos = std::make_shared<FlxObject>(0, 0, 1, 1);
    // Starts at the centre of the current view, (640, 360) on a 1280 by 720 camera, so locking on
    // to it later causes no jump.
    camFollowPos->setPosition(FlxG::camera->scroll.x + FlxG::camera->width / 2.0,
                              FlxG::camera->scroll.y + FlxG::camera->height / 2.0);
    add(camFollowPos);
}

GameOverSubstate::~GameOverSubstate() {
    // Cleared just by its owner: a newer screen may have registered itself before this one is
    // destroyed.
    if (instance == this) instance = nullptr;
}

void GameOverSubstate::create() {
    // Set before the hook, so a script can already reach the screen in onGameOverStart.
    instance = this;
    toScripts("onGameOverStart", {});
    MusicBeatSubstate::create();
}

void GameOverSubstate::update(double elapsed) {
    MusicBeatSubstate::update(elapsed);
    toScripts("onUpdate", {Dynamic(elapsed)});

    if (updateCamera) {
        // Moves the target by a share of the remaining distance, 0.01 per frame at 60 frames a
        // second. The clamp stops a very long frame from overshooting.
        const double f = std::clamp(elapsed * 0.6, 0.0, 1.0);
        camFollowPos->setPosition(camFollowPos->x + (camFollow->x - camFollowPos->x) * f,
                                  camFollowPos->y + (camFollow->y - camFollowPos->y) * f);
    }

    Controls& c = *playerKeys_;
    // With both keys in one frame the retry wins, since it sets isEnding before leave checks it.
    if (c.ACCEPT()) endBullshit();
    if (c.BACK()) leave();

    // Read after the keys: a retry has by then switched to deathConfirm, so the block below no
    // longer starts the loop music.
    FlxAnimation* current = boyfriend->animation->curAnim();
    if (current && current->name == "firstDeath") {
        // The camera begins to move at frame 12, and the flag keeps the follow from being started
        // again.
        if (current->curFrame() >= 12 && !isFollowingAlready) {
            FlxG::camera->follow(camFollowPos, FlxCameraFollowStyle::LOCKON, 1);
            updateCamera = true;
            isFollowingAlready = true;
        }
        if (current->finished && !playingDeathSound) {
            if (Note::chartText("stage") == "tank") tankVoiceLine();
            else coolStartDeath();
            boyfriend->startedDeath = true;
        }
    }

    // Follows the music's own clock; while nothing plays, the last position stays.
    if (FlxG::sound->music && FlxG::sound->music->playing()) Conductor::songPosition = FlxG::sound->music->time();
    toScripts("onUpdatePost", {Dynamic(elapsed)});
}

void GameOverSubstate::tankVoiceLine() {
    playingDeathSound = true;
    // The loop starts quietly beneath the voice line, and the callback below raises it when the
    // line ends.
    coolStartDeath(0.2);
    // Both ends are included, so sounds numbered 1 to 25 have to exist.
    const int line = FlxG::random.int_(1, 25);
    voiceLine_ =
        FlxG::sound->play(Paths::sound("vornGameover/vornGameover-" + std::to_string(line)), 1, false, true, [this] {
            // Forgotten first, so destroy does not touch a sound that has ended. A retry has
            // stopped the music, and the isEnding check keeps it stopped.
            voiceLine_ = nullptr;
            if (isEnding || !FlxG::sound->music) return;
            if (!FlxG::sound->music->playing()) FlxG::sound->music->play();
            FlxG::sound->music->fadeIn(0.2, 1, 4);
        });
}

void GameOverSubstate::beatHit() { MusicBeatSubstate::beatHit(); }

// The name is read at this moment, so a script can still change the loop while the first animation
// runs.
void GameOverSubstate::coolStartDeath(double volume) { FlxG::sound->playMusic(Paths::music(loopSoundName), volume); }

void GameOverSubstate::endBullshit() {
    // BACK came first: the way to the menu stands.
    if (isEnding || leaving_) return;
    isEnding = true;
    if (PlayState::instance) PlayState::instance->playerLeavesFor(nullptr);
    boyfriend->playAnim("deathConfirm", true);
    if (FlxG::sound->music) FlxG::sound->music->stop();
    FlxG::sound->play(Paths::music(endSoundName));
    // The reset comes about 2.7 seconds after the key: 0.7 of waiting and 2 of fading. The
    // callbacks capture nothing, so they do not depend on this screen's members.
    retryTimer_ = FlxTimer::create();
    retryTimer_->start(
        0.7, [](FlxTimer&) { FlxG::camera->fade(0xFF000000, 2, false, [] { MusicBeatState::resetState(); }); });
    // The hook's argument tells the ways out apart: true for a retry, false from leave.
    toScripts("onGameOverConfirm", {Dynamic(true)});
}

void GameOverSubstate::leave() {
    // A retry under way came first; only one screen change is asked for.
    if (isEnding || leaving_) return;
    leaving_ = true;
    if (FlxG::sound->music) FlxG::sound->music->stop();
    // These are static and would otherwise carry the abandoned attempt into the next song.
    PlayState::deathCounter = 0;
    PlayState::seenCutscene = false;
    PlayState::chartingMode = false;
    WeekData::loadTheFirstEnabledMod();
    std::shared_ptr<FlxState> menu;
    if (PlayState::isStoryMode) menu = std::make_shared<StoryMenuState>();
    else menu = std::make_shared<FreeplayState>();
    // Whatever the scripts do from here on, this is where the player goes.
    if (PlayState::instance) PlayState::instance->playerLeavesFor(menu);
    MusicBeatState::switchState(menu);
    FlxG::sound->playMusic(Paths::music("freakyMenu"));
    toScripts("onGameOverConfirm", {Dynamic(false)});
}

void GameOverSubstate::destroy() {
    if (instance == this) instance = nullptr;
    // Keeps a waiting retry from starting its fade after the screen is gone.
    if (retryTimer_) retryTimer_->cancel();
    // The voice line may still be playing; its end must not reach a screen that is gone.
    if (voiceLine_) voiceLine_->onComplete = nullptr;
    voiceLine_ = nullptr;
    MusicBeatSubstate::destroy();
}

// Scripts can read instance but not assign it, as the setter is null. The 1.0 repeats
// coolStartDeath's default volume from the header.
REFLECT_CLASS(GameOverSubstate, "GameOverSubstate", MusicBeatSubstate)
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<GameOverSubstate>(numberOr(a, 0, 0), numberOr(a, 1, 0), numberOr(a, 2, 0),
                                                  numberOr(a, 3, 0));
    })
    .staticField(REFLECTED(GameOverSubstate::characterName))
    .staticField(REFLECTED(GameOverSubstate::deathSoundName))
    .staticField(REFLECTED(GameOverSubstate::loopSoundName))
    .staticField(REFLECTED(GameOverSubstate::endSoundName))
    .staticProperty("instance", &instanceByName, nullptr, MOVED_BY_GAME)
    .field(REFLECTED(GameOverSubstate::boyfriend))
    .field(REFLECTED(GameOverSubstate::camFollow))
    .field(REFLECTED(GameOverSubstate::camFollowPos))
    .field(REFLECTED(GameOverSubstate::updateCamera))
    .field(REFLECTED(GameOverSubstate::playingDeathSound))
    .field(REFLECTED(GameOverSubstate::stageSuffix))
    .field(REFLECTED(GameOverSubstate::isFollowingAlready))
    .field(REFLECTED(GameOverSubstate::isEnding))
    .method(REFLECTED(GameOverSubstate::coolStartDeath), 1.0)
    .method(REFLECTED(GameOverSubstate::endBullshit))
    .staticMethod(REFLECTED(GameOverSubstate::resetVariables));
