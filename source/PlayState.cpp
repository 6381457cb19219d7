#include "PlayState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AchievementObject.h"
#include "AttachedSprite.h"
#include "BGSprite.h"
#include "BackgroundDancer.h"
#include "BackgroundGirls.h"
#include "Boyfriend.h"
#include "Character.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "Controls.h"
#include "CoolUtil.h"
#include "DebugLuaText.h"
#include "DialogueBox.h"
#include "DialogueBoxVexel.h"
#include "DiscordClient.h"
#include "HealthIcon.h"
#include "Highscore.h"
#include "Note.h"
#include "NoteSplash.h"
#include "Paths.h"
#include "PlayerSettings.h"
#include "Rating.h"
#include "RhymbaLua.h"
#include "StrumNote.h"
#include "core/ClassBuilder.h"
#include "core/FlxSave.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "core/Std.h"
#include "core/StringTools.h"
#include "core/Type.h"
#include "flixel/FlxObject.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/shaders/FlxRuntimeShader.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxSubState.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/ui/FlxBar.h"
#include "flixel/util/FlxTimer.h"
#include "input/FlxInputState.h"
#include "sys/Clock.h"
#include "sys/FileSystem.h"
#include "video/VideoHandler.h"

std::vector<std::vector<Dynamic>> PlayState::ratingStuff = {
    {Dynamic("You Suck!"), Dynamic(0.2)}, {Dynamic("Shit"), Dynamic(0.4)},  {Dynamic("Bad"), Dynamic(0.5)},
    {Dynamic("Bruh"), Dynamic(0.6)},      {Dynamic("Meh"), Dynamic(0.69)},  {Dynamic("Nice"), Dynamic(0.7)},
    {Dynamic("Good"), Dynamic(0.8)},      {Dynamic("Great"), Dynamic(0.9)}, {Dynamic("Sick!"), Dynamic(1)},
    {Dynamic("Perfect!!"), Dynamic(1)},
};

PlayState::PlayState() {
    tankSpeed = FlxG::random.float_(5, 7);
    tankAngle = FlxG::random.int_(-90, 45);
}

PlayState::~PlayState() {
    if (instance == this) instance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Set-up, notes, events, rating, end of song, beat hook, script bridge
// ---------------------------------------------------------------------------------------------

void PlayState::create() { MusicBeatState::create(); }

void PlayState::destroy() {
    if (instance == this) instance = nullptr;
    life_.reset();
    MusicBeatState::destroy();
}

void PlayState::beatHit() {}

void PlayState::closeSubState() { MusicBeatState::closeSubState(); }

double PlayState::set_songSpeed(double value) {
    songSpeed = value;
    noteKillOffset = 350 / value;
    return value;
}

double PlayState::set_playbackRate(double value) {
    playbackRate = value;
    return value;
}

void PlayState::generateSong(const std::string&) {}
void PlayState::generateStaticArrows(int) {}

int PlayState::sortByShit(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
    if (!a || !b) return 0;
    return FlxSort::byValues(FlxSort::ASCENDING, a->strumTime, b->strumTime);
}

int PlayState::sortByTime(const std::shared_ptr<EventNote>& a, const std::shared_ptr<EventNote>& b) {
    if (!a || !b) return 0;
    return FlxSort::byValues(FlxSort::ASCENDING, a->strumTime, b->strumTime);
}

double PlayState::eventNoteEarlyTrigger(const std::shared_ptr<EventNote>&) { return 0; }
void PlayState::eventPushed(const std::shared_ptr<EventNote>&) {}
void PlayState::checkEventNote() {}
void PlayState::clearNotesBefore(double) {}
void PlayState::KillNotes() {}

void PlayState::spawnNotes() {}
void PlayState::updateLiveNote(const std::shared_ptr<Note>&, double) {}
void PlayState::resetLiveNote(const std::shared_ptr<Note>&) {}
void PlayState::holdSustainNote(const std::shared_ptr<Note>&, const std::vector<bool>&) {}
void PlayState::collectHittableNote(const std::shared_ptr<Note>&, int, std::vector<std::shared_ptr<Note>>&, bool&) {}
void PlayState::dropDuplicateNote(const std::shared_ptr<Note>&, const std::shared_ptr<Note>&) {}
int PlayState::sortHitNotes(const std::shared_ptr<Note>&, const std::shared_ptr<Note>&) { return 0; }
void PlayState::StrumPlayAnim(bool, int, double) {}

void PlayState::countdownTick(int, int) {}
void PlayState::cacheCountdown() {}
void PlayState::cachePopUpScore() {}
void PlayState::dialogueFinished() {}

void PlayState::RecalculateRating(bool) {}
bool PlayState::doDeathCheck(bool) { return false; }
void PlayState::finishSong(bool) {}
bool PlayState::endSong() { return true; }
std::optional<std::string> PlayState::checkForAchievement(const std::vector<std::string>&) { return std::nullopt; }
void PlayState::achievementEnd() {}
void PlayState::cancelMusicFadeTween() {}

void PlayState::addCharacterToList(const std::string&, int) {}
void PlayState::addBehindGF(const std::shared_ptr<FlxBasic>&) {}
void PlayState::addBehindBF(const std::shared_ptr<FlxBasic>&) {}
void PlayState::addBehindDad(const std::shared_ptr<FlxBasic>&) {}

Dynamic PlayState::callOnLuas(const std::string&, const std::vector<Dynamic>&, bool, const std::vector<std::string>&) {
    return Dynamic(RhymbaLua::Function_Continue);
}

void PlayState::addTextToDebug(const std::string& text, FlxColor) { trace(text); }

std::shared_ptr<FlxRuntimeShader> PlayState::createRuntimeShader(const std::string&) {
    return std::make_shared<FlxRuntimeShader>();
}

// ---------------------------------------------------------------------------------------------
// Built-in stages' helpers
// ---------------------------------------------------------------------------------------------

void PlayState::resetFastCar() {}
void PlayState::fastCarDrive() {}
void PlayState::trainStart() {}
void PlayState::updateTrainPos() {}
void PlayState::trainReset() {}
void PlayState::lightningStrikeShit() {}
void PlayState::killHenchmen() {}
void PlayState::resetLimoKill() {}
void PlayState::moveTank(double) {}
void PlayState::schoolIntro(const std::shared_ptr<DialogueBox>&) {}
void PlayState::tankIntro() {}

// ---------------------------------------------------------------------------------------------
// Access by name
// ---------------------------------------------------------------------------------------------

namespace {

Dynamic instanceByName() {
    PlayState* state = PlayState::instance;
    if (!state) return Dynamic();
    if (auto owned = std::dynamic_pointer_cast<PlayState>(state->weak_from_this().lock())) return dynamicOf(owned);
    return dynamicRef<PlayState>(nullptr, state);
}

void setInstanceByName(const Dynamic& value) { PlayState::instance = dynamicPtr<PlayState>(value); }

// A key event from a script: the event itself, or its key code.
FlxKeyEvent keyEventOf(const std::vector<Dynamic>& args) {
    if (args.empty()) return {};
    if (const FlxKeyEvent* event = dynamicPtr<FlxKeyEvent>(args[0])) return *event;
    return FlxKeyEvent{args[0].isNull() ? FlxKey::NONE : args[0].toInt(), false};
}

}  // namespace

REFLECT_CLASS(EventNote, "EventNote")
    .field(REFLECTED(EventNote::strumTime))
    .field(REFLECTED(EventNote::event))
    .field(REFLECTED(EventNote::value1))
    .field(REFLECTED(EventNote::value2));

REFLECT_CLASS(PlayState, "PlayState", MusicBeatState)
    .constructor<>()
    .field(REFLECTED(PlayState::isCameraOnForcedPos))
    .field(REFLECTED(PlayState::boyfriendMap))
    .field(REFLECTED(PlayState::dadMap))
    .field(REFLECTED(PlayState::gfMap))
    .field(REFLECTED(PlayState::variables))
    .field(REFLECTED(PlayState::modchartTweens))
    .field(REFLECTED(PlayState::modchartSprites))
    .field(REFLECTED(PlayState::modchartTimers))
    .field(REFLECTED(PlayState::modchartSounds))
    .field(REFLECTED(PlayState::modchartTexts))
    .field(REFLECTED(PlayState::modchartSaves))
    .field(REFLECTED(PlayState::BF_X))
    .field(REFLECTED(PlayState::BF_Y))
    .field(REFLECTED(PlayState::DAD_X))
    .field(REFLECTED(PlayState::DAD_Y))
    .field(REFLECTED(PlayState::GF_X))
    .field(REFLECTED(PlayState::GF_Y))
    .field(REFLECTED(PlayState::songSpeedTween))
    .property("songSpeed", &PlayState::songSpeed, &PlayState::set_songSpeed)
    .field(REFLECTED(PlayState::songSpeedType))
    .field(REFLECTED(PlayState::noteKillOffset))
    .property("playbackRate", &PlayState::playbackRate, &PlayState::set_playbackRate)
    .field(REFLECTED(PlayState::boyfriendGroup))
    .field(REFLECTED(PlayState::dadGroup))
    .field(REFLECTED(PlayState::gfGroup))
    .field(REFLECTED(PlayState::spawnTime))
    .field(REFLECTED(PlayState::vocals))
    .field(REFLECTED(PlayState::dad))
    .field(REFLECTED(PlayState::gf))
    .field(REFLECTED(PlayState::boyfriend))
    .field(REFLECTED(PlayState::notes))
    .field(REFLECTED(PlayState::unspawnNotes))
    .field(REFLECTED(PlayState::eventNotes))
    .field(REFLECTED(PlayState::strumLine))
    .field(REFLECTED(PlayState::camFollow))
    .field(REFLECTED(PlayState::camFollowPos))
    .field(REFLECTED(PlayState::strumLineNotes))
    .field(REFLECTED(PlayState::opponentStrums))
    .field(REFLECTED(PlayState::playerStrums))
    .field(REFLECTED(PlayState::grpNoteSplashes))
    .field(REFLECTED(PlayState::camZooming))
    .field(REFLECTED(PlayState::camZoomingMult))
    .field(REFLECTED(PlayState::camZoomingDecay))
    .field(REFLECTED(PlayState::curSong))
    .field(REFLECTED(PlayState::gfSpeed))
    .field(REFLECTED(PlayState::health))
    .field(REFLECTED(PlayState::combo))
    .field(REFLECTED(PlayState::healthBarBG))
    .field(REFLECTED(PlayState::healthBar))
    .field(REFLECTED(PlayState::songPercent))
    .field(REFLECTED(PlayState::timeBarBG))
    .field(REFLECTED(PlayState::timeBar))
    .field(REFLECTED(PlayState::ratingsData))
    .field(REFLECTED(PlayState::sicks))
    .field(REFLECTED(PlayState::goods))
    .field(REFLECTED(PlayState::bads))
    .field(REFLECTED(PlayState::shits))
    .field(REFLECTED(PlayState::generatedMusic))
    .field(REFLECTED(PlayState::endingSong))
    .field(REFLECTED(PlayState::startingSong))
    .field(REFLECTED(PlayState::updateTime))
    .field(REFLECTED(PlayState::healthGain))
    .field(REFLECTED(PlayState::healthLoss))
    .field(REFLECTED(PlayState::instakillOnMiss))
    .field(REFLECTED(PlayState::cpuControlled))
    .field(REFLECTED(PlayState::practiceMode))
    .field(REFLECTED(PlayState::botplaySine))
    .field(REFLECTED(PlayState::botplayTxt))
    .field(REFLECTED(PlayState::iconP1))
    .field(REFLECTED(PlayState::iconP2))
    .field(REFLECTED(PlayState::camHUD))
    .field(REFLECTED(PlayState::camGame))
    .field(REFLECTED(PlayState::camOther))
    .field(REFLECTED(PlayState::cameraSpeed))
    .field(REFLECTED(PlayState::dialogue))
    .field(REFLECTED(PlayState::dialogueJson))
    .field(REFLECTED(PlayState::dadbattleBlack))
    .field(REFLECTED(PlayState::dadbattleLight))
    .field(REFLECTED(PlayState::dadbattleSmokes))
    .field(REFLECTED(PlayState::halloweenBG))
    .field(REFLECTED(PlayState::halloweenWhite))
    .field(REFLECTED(PlayState::phillyLightsColors))
    .field(REFLECTED(PlayState::phillyWindow))
    .field(REFLECTED(PlayState::phillyStreet))
    .field(REFLECTED(PlayState::phillyTrain))
    .field(REFLECTED(PlayState::blammedLightsBlack))
    .field(REFLECTED(PlayState::phillyWindowEvent))
    .field(REFLECTED(PlayState::trainSound))
    .field(REFLECTED(PlayState::phillyGlowGradient))
    .field(REFLECTED(PlayState::phillyGlowParticles))
    .field(REFLECTED(PlayState::limoKillingState))
    .field(REFLECTED(PlayState::limo))
    .field(REFLECTED(PlayState::limoMetalPole))
    .field(REFLECTED(PlayState::limoLight))
    .field(REFLECTED(PlayState::limoCorpse))
    .field(REFLECTED(PlayState::limoCorpseTwo))
    .field(REFLECTED(PlayState::bgLimo))
    .field(REFLECTED(PlayState::grpLimoParticles))
    .field(REFLECTED(PlayState::grpLimoDancers))
    .field(REFLECTED(PlayState::fastCar))
    .field(REFLECTED(PlayState::upperBoppers))
    .field(REFLECTED(PlayState::bottomBoppers))
    .field(REFLECTED(PlayState::santa))
    .field(REFLECTED(PlayState::heyTimer))
    .field(REFLECTED(PlayState::bgGirls))
    .field(REFLECTED(PlayState::wiggleShit))
    .field(REFLECTED(PlayState::bgGhouls))
    .field(REFLECTED(PlayState::tankWatchtower))
    .field(REFLECTED(PlayState::tankGround))
    .field(REFLECTED(PlayState::tankmanRun))
    .field(REFLECTED(PlayState::foregroundSprites))
    .field(REFLECTED(PlayState::songScore))
    .field(REFLECTED(PlayState::songHits))
    .field(REFLECTED(PlayState::songMisses))
    .field(REFLECTED(PlayState::scoreTxt))
    .field(REFLECTED(PlayState::timeTxt))
    .field(REFLECTED(PlayState::scoreTxtTween))
    .field(REFLECTED(PlayState::defaultCamZoom))
    .field(REFLECTED(PlayState::singAnimations))
    .field(REFLECTED(PlayState::inCutscene))
    .field(REFLECTED(PlayState::skipCountdown))
    .field(REFLECTED(PlayState::songLength))
    .field(REFLECTED(PlayState::boyfriendCameraOffset))
    .field(REFLECTED(PlayState::opponentCameraOffset))
    .field(REFLECTED(PlayState::girlfriendCameraOffset))
    .field(REFLECTED(PlayState::storyDifficultyText))
    .field(REFLECTED(PlayState::detailsText))
    .field(REFLECTED(PlayState::detailsPausedText))
    .field(REFLECTED(PlayState::keysPressed))
    .field(REFLECTED(PlayState::boyfriendIdleTime))
    .field(REFLECTED(PlayState::boyfriendIdled))
    .field(REFLECTED(PlayState::luaArray))
    .field(REFLECTED(PlayState::luaDebugGroup))
    .field(REFLECTED(PlayState::introSoundsSuffix))
    .field(REFLECTED(PlayState::debugKeysChart))
    .field(REFLECTED(PlayState::debugKeysCharacter))
    .field(REFLECTED(PlayState::keysArray))
    .field(REFLECTED(PlayState::controlArray))
    .field(REFLECTED(PlayState::precacheList))
    .field(REFLECTED(PlayState::runtimeShaders))
    .field(REFLECTED(PlayState::dialogueCount))
    .field(REFLECTED(PlayState::vexelDialogue))
    .field(REFLECTED(PlayState::startTimer))
    .field(REFLECTED(PlayState::finishTimer))
    .field(REFLECTED(PlayState::countdownReady))
    .field(REFLECTED(PlayState::countdownSet))
    .field(REFLECTED(PlayState::countdownGo))
    .field(REFLECTED(PlayState::previousFrameTime))
    .field(REFLECTED(PlayState::lastReportedPlayheadPosition))
    .field(REFLECTED(PlayState::songTime))
    .field(REFLECTED(PlayState::debugNum))
    .field(REFLECTED(PlayState::noteTypeMap))
    .field(REFLECTED(PlayState::eventPushedMap))
    .field(REFLECTED(PlayState::skipArrowStartTween))
    .field(REFLECTED(PlayState::paused))
    .field(REFLECTED(PlayState::canReset))
    .field(REFLECTED(PlayState::startedCountdown))
    .field(REFLECTED(PlayState::canPause))
    .field(REFLECTED(PlayState::limoSpeed))
    .field(REFLECTED(PlayState::isDead))
    .field(REFLECTED(PlayState::cameraTwn))
    .field(REFLECTED(PlayState::transitioning))
    .field(REFLECTED(PlayState::achievementObj))
    .field(REFLECTED(PlayState::totalPlayed))
    .field(REFLECTED(PlayState::totalNotesHit))
    .field(REFLECTED(PlayState::showCombo))
    .field(REFLECTED(PlayState::showComboNum))
    .field(REFLECTED(PlayState::showRating))
    .field(REFLECTED(PlayState::strumsBlocked))
    .field(REFLECTED(PlayState::fastCarCanDrive))
    .field(REFLECTED(PlayState::carTimer))
    .field(REFLECTED(PlayState::trainMoving))
    .field(REFLECTED(PlayState::trainFrameTiming))
    .field(REFLECTED(PlayState::trainCars))
    .field(REFLECTED(PlayState::trainFinishing))
    .field(REFLECTED(PlayState::trainCooldown))
    .field(REFLECTED(PlayState::startedMoving))
    .field(REFLECTED(PlayState::tankX))
    .field(REFLECTED(PlayState::tankSpeed))
    .field(REFLECTED(PlayState::tankAngle))
    .field(REFLECTED(PlayState::lastStepHit))
    .field(REFLECTED(PlayState::lightningStrikeBeat))
    .field(REFLECTED(PlayState::lightningOffset))
    .field(REFLECTED(PlayState::lastBeatHit))
    .field(REFLECTED(PlayState::ratingName))
    .field(REFLECTED(PlayState::ratingPercent))
    .field(REFLECTED(PlayState::ratingFC))
    .field(REFLECTED(PlayState::curLight))
    .field(REFLECTED(PlayState::curLightEvent))
    .method(REFLECTED(PlayState::achievementEnd))
    .method(REFLECTED(PlayState::cacheCountdown))
    .method(REFLECTED(PlayState::cachePopUpScore))
    .method(REFLECTED(PlayState::checkEventNote))
    .method(REFLECTED(PlayState::endSong))
    .method(REFLECTED(PlayState::fastCarDrive))
    .method(REFLECTED(PlayState::keyShit))
    .method(REFLECTED(PlayState::killHenchmen))
    .method(REFLECTED(PlayState::KillNotes))
    .method(REFLECTED(PlayState::lightningStrikeShit))
    .method(REFLECTED(PlayState::moveCameraSection))
    .method(REFLECTED(PlayState::openChartEditor))
    .method(REFLECTED(PlayState::openPauseMenu))
    .method(REFLECTED(PlayState::reloadHealthBarColors))
    .method(REFLECTED(PlayState::resetFastCar))
    .method(REFLECTED(PlayState::resetLimoKill))
    .method(REFLECTED(PlayState::resyncVocals))
    .method(REFLECTED(PlayState::skipDialogue))
    .method(REFLECTED(PlayState::startAndEnd))
    .method(REFLECTED(PlayState::startCountdown))
    .method(REFLECTED(PlayState::startNextDialogue))
    .method(REFLECTED(PlayState::startSong))
    .method(REFLECTED(PlayState::tankIntro))
    .method(REFLECTED(PlayState::trainReset))
    .method(REFLECTED(PlayState::trainStart))
    .method(REFLECTED(PlayState::tweenCamIn))
    .method(REFLECTED(PlayState::updateTrainPos))
    .method(REFLECTED(PlayState::create))
    .method(REFLECTED(PlayState::destroy))
    .method(REFLECTED(PlayState::stepHit))
    .method(REFLECTED(PlayState::beatHit))
    .method(REFLECTED(PlayState::sectionHit))
    .method(REFLECTED(PlayState::onFocus))
    .method(REFLECTED(PlayState::onFocusLost))
    .method(REFLECTED(PlayState::closeSubState))
    .method(REFLECTED(PlayState::addBehindBF))
    .method(REFLECTED(PlayState::addBehindDad))
    .method(REFLECTED(PlayState::addBehindGF))
    .method(REFLECTED(PlayState::checkForAchievement))
    .method(REFLECTED(PlayState::clearNotesBefore))
    .method(REFLECTED(PlayState::createRuntimeShader))
    .method(REFLECTED(PlayState::doDeathCheck))
    .method(REFLECTED(PlayState::eventNoteEarlyTrigger))
    .method(REFLECTED(PlayState::eventPushed))
    .method(REFLECTED(PlayState::finishSong))
    .method(REFLECTED(PlayState::generateSong))
    .method(REFLECTED(PlayState::generateStaticArrows))
    .method(REFLECTED(PlayState::getControl))
    .method(REFLECTED(PlayState::getKeyFromEvent))
    .method(REFLECTED(PlayState::goodNoteHit))
    .method(REFLECTED(PlayState::moveCamera))
    .method(REFLECTED(PlayState::moveTank))
    .method(REFLECTED(PlayState::noteMiss))
    .methodFn("noteMissPress", 1,
              [](PlayState& self, std::vector<Dynamic>& a) {
                  self.noteMissPress(a.empty() || a[0].isNull() ? 1 : a[0].toInt());
                  return Dynamic();
              })
    .methodFn("onKeyPress", 1,
              [](PlayState& self, std::vector<Dynamic>& a) {
                  self.onKeyPress(keyEventOf(a));
                  return Dynamic();
              })
    .methodFn("onKeyRelease", 1,
              [](PlayState& self, std::vector<Dynamic>& a) {
                  self.onKeyRelease(keyEventOf(a));
                  return Dynamic();
              })
    .method(REFLECTED(PlayState::opponentNoteHit))
    .method(REFLECTED(PlayState::parseKeys))
    .method(REFLECTED(PlayState::popUpScore))
    .method(REFLECTED(PlayState::RecalculateRating))
    .method(REFLECTED(PlayState::schoolIntro))
    .method(REFLECTED(PlayState::set_playbackRate))
    .method(REFLECTED(PlayState::set_songSpeed))
    .method(REFLECTED(PlayState::setSongTime))
    .method(REFLECTED(PlayState::spawnNoteSplashOnNote))
    .method(REFLECTED(PlayState::startAchievement))
    .method(REFLECTED(PlayState::startCharacterLua))
    .method(REFLECTED(PlayState::startVideo))
    .method(REFLECTED(PlayState::updateScore))
    .method(REFLECTED(PlayState::update))
    .method(REFLECTED(PlayState::openSubState))
    .method(REFLECTED(PlayState::addCharacterToList))
    .method(REFLECTED(PlayState::addTextToDebug))
    .methodFn("getLuaObject", 2,
              [](PlayState& self, std::vector<Dynamic>& a) {
                  a.resize(2);
                  return self.getLuaObject(a[0].toString(), a[1].isNull() ? true : a[1].toBool());
              })
    .method(REFLECTED(PlayState::initLuaShader))
    .method(REFLECTED(PlayState::setOnLuas))
    .method(REFLECTED(PlayState::snapCamFollowToPos))
    .methodFn("sortByShit", 2,
              [](PlayState&, std::vector<Dynamic>& a) {
                  a.resize(2);
                  return PlayState::sortByShit(dynamicShared<Note>(a[0]), dynamicShared<Note>(a[1]));
              })
    .methodFn("sortByTime", 2,
              [](PlayState&, std::vector<Dynamic>& a) {
                  a.resize(2);
                  return PlayState::sortByTime(dynamicShared<EventNote>(a[0]), dynamicShared<EventNote>(a[1]));
              })
    .method(REFLECTED(PlayState::sortHitNotes))
    .method(REFLECTED(PlayState::startCharacterPos))
    .method(REFLECTED(PlayState::startDialogue))
    .method(REFLECTED(PlayState::StrumPlayAnim))
    .method(REFLECTED(PlayState::triggerEventNote))
    .methodFn("callOnLuas", 4,
              [](PlayState& self, std::vector<Dynamic>& a) {
                  a.resize(4);
                  const bool ignoreStops = a[2].isNull() ? true : a[2].toBool();
                  return self.callOnLuas(a[0].toString(), DynamicConvert<std::vector<Dynamic>>::fromDynamic(a[1]),
                                         ignoreStops, DynamicConvert<std::vector<std::string>>::fromDynamic(a[3]));
              })
    .method(REFLECTED(PlayState::spawnNoteSplash))
    .staticField(REFLECTED(PlayState::STRUM_X))
    .staticField(REFLECTED(PlayState::STRUM_X_MIDDLESCROLL))
    .staticField(REFLECTED(PlayState::ratingStuff))
    .staticField(REFLECTED(PlayState::curStage))
    .staticField(REFLECTED(PlayState::isPixelStage))
    .staticField(REFLECTED(PlayState::SONG))
    .staticField(REFLECTED(PlayState::isStoryMode))
    .staticField(REFLECTED(PlayState::storyWeek))
    .staticField(REFLECTED(PlayState::storyPlaylist))
    .staticField(REFLECTED(PlayState::storyDifficulty))
    .staticField(REFLECTED(PlayState::prevCamFollow))
    .staticField(REFLECTED(PlayState::prevCamFollowPos))
    .staticField(REFLECTED(PlayState::changedDifficulty))
    .staticField(REFLECTED(PlayState::chartingMode))
    .staticField(REFLECTED(PlayState::campaignScore))
    .staticField(REFLECTED(PlayState::campaignMisses))
    .staticField(REFLECTED(PlayState::seenCutscene))
    .staticField(REFLECTED(PlayState::deathCounter))
    .staticField(REFLECTED(PlayState::daPixelZoom))
    .staticProperty("instance", &instanceByName, &setInstanceByName)
    .staticField(REFLECTED(PlayState::lastRating))
    .staticField(REFLECTED(PlayState::lastCombo))
    .staticField(REFLECTED(PlayState::lastScore))
    .staticField(REFLECTED(PlayState::startOnTime))
    .staticMethod(REFLECTED(PlayState::cancelMusicFadeTween));

// ---------------------------------------------------------------------------------------------
// Frame update, input, hits, judgement, events, camera, song start, sub-states, dialogue,
// video, shaders (the second half of the screen)
// ---------------------------------------------------------------------------------------------

namespace {

// A sprite's alpha tweened to `to`, without reflection.
std::shared_ptr<FlxTween> fadeTo(const std::shared_ptr<FlxSprite>& sprite, double to, double duration, double delay,
                                 TweenEase ease, TweenCallback onComplete) {
    std::weak_ptr<FlxSprite> weak = sprite;
    TweenOptions options;
    options.startDelay = delay;
    options.ease = std::move(ease);
    options.onComplete = std::move(onComplete);
    auto get = [weak]() -> double {
        auto s = weak.lock();
        return s ? double(s->alpha) : 0.0;
    };
    auto set = [weak](double v) {
        if (auto s = weak.lock()) s->alpha = v;
    };
    return FlxTween::tween(sprite.get(), std::vector<TweenField>{TweenField{"alpha", get, set, to}}, duration, options);
}

std::shared_ptr<FlxTween> fadeOut(const std::shared_ptr<FlxSprite>& sprite, double duration, double delay,
                                  TweenCallback onComplete) {
    return fadeTo(sprite, 0, duration, delay, nullptr, std::move(onComplete));
}

constexpr double PI = 3.14159265358979323846;

// The current animation's name, or "" when the sprite shows none.
std::string animName(const FlxSprite* sprite) {
    return sprite && sprite->animation && sprite->animation->curAnim() ? sprite->animation->curAnim()->name : "";
}

bool hasAnim(const Character* c, const std::string& name) { return c && c->animOffsets.count(name) > 0; }

// A character that has sung long enough goes back to its dance (not after a miss pose).
bool doneSinging(const Character* c, double musicPitch) {
    if (!c || !c->animation || !c->animation->curAnim()) return false;
    const std::string name = animName(c);
    const double pitch = musicPitch > 0 ? musicPitch : 1;
    return c->holdTimer > Conductor::stepCrochet * (0.0011 / pitch) * c->singDuration &&
           StringTools::startsWith(name, "sing") && !StringTools::endsWith(name, "miss");
}

// Chart event values read as the events expect them.
double numberOr(const std::string& text, double fallback) {
    const double v = Std::parseFloat(text);
    return std::isnan(v) ? fallback : v;
}
std::optional<int> wholeNumber(const std::string& text) { return Std::parseInt(text); }
std::string targetWord(const std::string& text) {
    std::string t = StringTools::trim(text);
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return t;
}

// One section of the chart by index, or null.
Dynamic chartSection(int index) {
    if (PlayState::SONG.isNull() || index < 0) return Dynamic();
    Dynamic sections = Reflect::field(PlayState::SONG, "notes");
    if (!sections.isArray() || index >= int(sections.asArray().size())) return Dynamic();
    return Reflect::index(sections, index);
}
bool sectionFlag(const Dynamic& section, const char* name) {
    Dynamic v = Reflect::field(section, name);
    return v.isBool() && v.toBool();
}

std::string songFolderName() {
    Dynamic song = PlayState::SONG.isNull() ? Dynamic() : Reflect::field(PlayState::SONG, "song");
    return Paths::formatToSongPath(song.isString() ? song.toString() : "");
}

template <class T> double at(const std::vector<T>& list, size_t i) { return i < list.size() ? double(list[i]) : 0; }

template <class G> auto strumAt(const std::shared_ptr<G>& group, int column) {
    return group && column >= 0 && column < group->length() ? group->members[size_t(column)] : nullptr;
}

// The chart's tempo; a chart without a usable one plays at the clock's current tempo.
double chartBpm() {
    Dynamic bpm = PlayState::SONG.isNull() ? Dynamic() : Reflect::field(PlayState::SONG, "bpm");
    const double v = bpm.isNumber() ? bpm.toFloat() : 0;
    return Conductor::isUsableTempo(v) ? v : Conductor::bpm;
}

}  // namespace

// ---- Frame update --------------------------------------------------------------------------

void PlayState::update(double elapsed) {
    callOnLuas("onUpdate", {Dynamic(elapsed)});

    if (!inCutscene) {
        const double f = std::clamp(elapsed * 2.4 * cameraSpeed * playbackRate, 0.0, 1.0);
        if (camFollowPos && camFollow)
            camFollowPos->setPosition(camFollowPos->x + f * (camFollow->x - camFollowPos->x),
                                      camFollowPos->y + f * (camFollow->y - camFollowPos->y));
        if (!startingSong && !endingSong && boyfriend && StringTools::startsWith(animName(boyfriend.get()), "idle")) {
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
        botplaySine += 180 * elapsed;
        botplayTxt->alpha = 1 - std::sin(PI * botplaySine / 180);
    }

    if (controls().PAUSE() && startedCountdown && canPause) {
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
        const double h = std::clamp(1 - elapsed * 3.125 * camZoomingDecay * playbackRate, 0.0, 1.0);
        if (camGame) camGame->zoom = defaultCamZoom + h * (camGame->zoom - defaultCamZoom);
        if (camHUD) camHUD->zoom = 1 + h * (camHUD->zoom - 1);
    }

    if (!ClientPrefs::noReset && controls().RESET() && canReset && !inCutscene && startedCountdown && !endingSong) {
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
            const double fakeCrochet = 60 / chartBpm() * 1000;
            walkNotes([&](const std::shared_ptr<Note>& note) { updateLiveNote(note, fakeCrochet); });
        } else {
            walkNotes([&](const std::shared_ptr<Note>& note) { resetLiveNote(note); });
        }
    }

    checkEventNote();

    setOnLuas("cameraX", Dynamic(camFollowPos ? camFollowPos->x : 0.0));
    setOnLuas("cameraY", Dynamic(camFollowPos ? camFollowPos->y : 0.0));
    setOnLuas("botPlay", Dynamic(cpuControlled));
    callOnLuas("onUpdatePost", {Dynamic(elapsed)});
}

double PlayState::musicPitch() const { return FlxG::sound && FlxG::sound->music ? FlxG::sound->music->pitch() : 1.0; }

bool PlayState::musicPlaying() const { return FlxG::sound && FlxG::sound->music && FlxG::sound->music->playing(); }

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
    const double p = healthBar->percent();
    const double r = (100 - p) * 0.01;
    if (iconP1) iconP1->x = healthBar->x + healthBar->width * r + (150 * iconP1->scale.x - 150) / 2 - 26;
    if (iconP2) iconP2->x = healthBar->x + healthBar->width * r - (150 * iconP2->scale.x) / 2 - 52;
    if (iconP1 && iconP1->animation) iconP1->animation->setFrameIndex(p < 20 ? 1 : 0);
    if (iconP2 && iconP2->animation) iconP2->animation->setFrameIndex(p > 80 ? 1 : 0);
}

void PlayState::openCharacterEditor() {
    persistentUpdate = false;
    paused = true;
    cancelMusicFadeTween();
    Dynamic opponent = SONG.isNull() ? Dynamic() : Reflect::field(SONG, "player2");
    switchToEditor("editors.CharacterEditorState",
                   {opponent.isString() ? opponent : Dynamic(Character::DEFAULT_CHARACTER), Dynamic(true)});
}

void PlayState::advanceSongClock() {
    if (startedCountdown) {
        // While the music plays the song position is the music's own clock, which follows the
        // audio device; frame time only carries it where no music runs (the count-in, after the
        // end), so it never drifts from what is heard.
        if (!startingSong && musicPlaying()) Conductor::songPosition = FlxG::sound->music->time();
        else Conductor::songPosition += FlxG::elapsed * 1000 * playbackRate;
    }
    if (startingSong) {
        if (startedCountdown && Conductor::songPosition >= 0) startSong();
        else if (!startedCountdown) Conductor::songPosition = -Conductor::crochet * 5;
        return;
    }
    if (paused) return;
    songTime += double(Clock::ticks() - previousFrameTime);
    previousFrameTime = int(Clock::ticks());
    if (Conductor::lastSongPos != Conductor::songPosition) {
        songTime = (songTime + Conductor::songPosition) / 2;
        Conductor::lastSongPos = Conductor::songPosition;
    }
    if (!updateTime) return;
    const double t = std::max(0.0, Conductor::songPosition - ClientPrefs::noteOffset);
    songPercent = songLength > 0 ? t / songLength : 0;
    const double remaining = ClientPrefs::timeBarType == "Time Elapsed" ? t : songLength - t;
    const int seconds = std::max(0, int(std::floor(remaining / 1000)));
    if (timeTxt && ClientPrefs::timeBarType != "Song Name") {
        char text[32];
        std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
        timeTxt->setText(text);
    }
}

void PlayState::walkNotes(const std::function<void(const std::shared_ptr<Note>&)>& step) {
    if (!notes) return;
    ++walkingNotes_;
    notes->forEachAlive(step);
    --walkingNotes_;
    if (walkingNotes_ == 0) removeDoneNotes();
}

void PlayState::removeNote(const std::shared_ptr<Note>& note) {
    if (!note) return;
    note->kill();
    // A note done with during the note pass is only marked; the pass's list is not touched.
    if (walkingNotes_ > 0) {
        doneNotes_.push_back(note);
        return;
    }
    if (notes) notes->remove(note, true);
    note->destroy();
}

void PlayState::removeDoneNotes() {
    std::vector<std::shared_ptr<Note>> done;
    done.swap(doneNotes_);
    for (const auto& note : done) {
        if (notes) notes->remove(note, true);
        note->destroy();
    }
}

// ---- Song start and playback clock -----------------------------------------------------------

bool PlayState::startCountdown() {
    if (startedCountdown) {
        callOnLuas("onStartCountdown", {});
        return false;
    }
    inCutscene = false;
    Dynamic ret = callOnLuas("onStartCountdown", {}, false);
    if (ret == Dynamic(RhymbaLua::Function_Stop)) return false;
    if (skipCountdown || startOnTime > 0) skipArrowStartTween = true;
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
    Conductor::songPosition = -Conductor::crochet * 5;
    setOnLuas("startedCountdown", Dynamic(true));
    callOnLuas("onCountdownStarted", {});

    if (startOnTime < 0) startOnTime = 0;
    if (startOnTime > 0) {
        clearNotesBefore(startOnTime);
        setSongTime(startOnTime - 350);
        return true;
    }
    if (skipCountdown) {
        setSongTime(0);
        return true;
    }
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

void PlayState::startSong() {
    startingSong = false;
    previousFrameTime = int(Clock::ticks());
    lastReportedPlayheadPosition = 0;

    FlxG::sound->playMusic(Paths::inst(Note::chartText("song").value_or("")), 1, false);
    FlxG::sound->music->setPitch(playbackRate);
    // The music outlives the screen (it persists across screens): its end reaches a live one only.
    FlxG::sound->music->onComplete = [this, life = alive()] {
        if (!life.expired()) finishSong();
    };
    if (vocals) vocals->play();

    if (startOnTime > 0) setSongTime(startOnTime - 500);
    startOnTime = 0;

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

void PlayState::startAndEnd() {
    if (endingSong) endSong();
    else startCountdown();
}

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

void PlayState::stepHit() {
    MusicBeatState::stepHit();
    const double p = Conductor::songPosition - Conductor::offset;
    const double tolerance = 20 * playbackRate;
    auto music = FlxG::sound ? FlxG::sound->music : nullptr;
    const bool needsVoices = !SONG.isNull() && sectionFlag(SONG, "needsVoices");
    if ((music && std::abs(music->time() - p) > tolerance) ||
        (needsVoices && vocals && std::abs(vocals->time() - p) > tolerance))
        resyncVocals();
    if (curStep == lastStepHit) return;
    lastStepHit = curStep;
    setOnLuas("curStep", Dynamic(curStep));
    callOnLuas("onStepHit", {});
}

// ---- Camera ------------------------------------------------------------------------------------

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
    FlxPoint mid = boyfriend->getMidpoint();
    // The player's own camera offset is mirrored (it faces the other way); the stage's is not.
    camFollow->set(mid.x - 100 - (at(boyfriend->cameraPosition, 0) - at(boyfriendCameraOffset, 0)),
                   mid.y - 100 + at(boyfriend->cameraPosition, 1) + at(boyfriendCameraOffset, 1));
    if (songFolderName() == "tutorial" && !cameraTwn && camGame && camGame->zoom != 1) zoomCameraTo(1);
}

void PlayState::tweenCamIn() {
    if (songFolderName() == "tutorial" && !cameraTwn && camGame && camGame->zoom != 1.3) zoomCameraTo(1.3);
}

void PlayState::zoomCameraTo(double zoom) {
    std::weak_ptr<FlxCamera> cam = camGame;
    TweenOptions options;
    options.ease = FlxEase::elasticInOut;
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

void PlayState::snapCamFollowToPos(double x, double y) {
    if (camFollow) camFollow->set(x, y);
    if (camFollowPos) camFollowPos->setPosition(x, y);
}

void PlayState::sectionHit() {
    MusicBeatState::sectionHit();
    Dynamic section = chartSection(curSection);
    if (!section.isNull()) {
        if (generatedMusic && !endingSong && !isCameraOnForcedPos) moveCameraSection();
        if (camZooming && camGame && camGame->zoom < 1.35 && ClientPrefs::camZooms) {
            camGame->zoom += 0.015 * camZoomingMult;
            if (camHUD) camHUD->zoom += 0.03 * camZoomingMult;
        }
        if (sectionFlag(section, "changeBPM")) {
            Dynamic bpm = Reflect::field(section, "bpm");
            Conductor::changeBPM(bpm.isNumber() ? bpm.toFloat() : 0);
            setOnLuas("curBpm", Dynamic(Conductor::bpm));
            setOnLuas("crochet", Dynamic(Conductor::crochet));
            setOnLuas("stepCrochet", Dynamic(Conductor::stepCrochet));
        }
        setOnLuas("mustHitSection", Reflect::field(section, "mustHitSection"));
        setOnLuas("altAnim", Reflect::field(section, "altAnim"));
        setOnLuas("gfSection", Reflect::field(section, "gfSection"));
    }
    setOnLuas("curSection", Dynamic(curSection));
    callOnLuas("onSectionHit", {});
}

// ---- Pause, focus and sub-states ---------------------------------------------------------------

std::string PlayState::presenceState() const {
    Dynamic song = SONG.isNull() ? Dynamic() : Reflect::field(SONG, "song");
    return (song.isString() ? song.toString() : std::string()) + " (" + storyDifficultyText + ")";
}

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

void PlayState::openPauseMenu() {
    persistentUpdate = false;
    persistentDraw = true;
    paused = true;
    if (FlxG::sound && FlxG::sound->music) {
        FlxG::sound->music->pause();
        if (vocals) vocals->pause();
    }
    FlxPoint at = boyfriend ? boyfriend->getScreenPosition(camGame.get()) : FlxPoint();
    std::shared_ptr<FlxSubState> menu;
    if (const ClassInfo* cls = Type::resolveClass("PauseSubState"))
        menu = dynamicShared<FlxSubState>(Type::createInstance(cls, {Dynamic(at.x), Dynamic(at.y)}));
    if (menu) openSubState(menu);
    DiscordClient::changePresence(detailsPausedText, presenceState(), iconP2 ? iconP2->getCharacter() : "");
}

void PlayState::openChartEditor() {
    persistentUpdate = false;
    paused = true;
    cancelMusicFadeTween();
    switchToEditor("editors.ChartingState", {});
    chartingMode = true;
    DiscordClient::changePresence("Chart Editor", "", "", true);
}

void PlayState::switchToEditor(const std::string& className, std::vector<Dynamic> args) {
    // The editors are reached by name, so a build without one simply stays in the song.
    std::shared_ptr<FlxState> editor;
    if (const ClassInfo* cls = Type::resolveClass(className))
        editor = dynamicShared<FlxState>(Type::createInstance(cls, std::move(args)));
    if (!editor) {
        trace("PlayState: " + className + " is not available");
        return;
    }
    MusicBeatState::switchState(editor);
}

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

void PlayState::onFocusLost() {
    if (health > 0 && !paused)
        DiscordClient::changePresence(detailsPausedText, presenceState(), iconP2 ? iconP2->getCharacter() : "");
    MusicBeatState::onFocusLost();
}

void PlayState::startAchievement(const std::string& achieve) {
    achievementObj = std::make_shared<AchievementObject>(achieve, camOther);
    achievementObj->onFinish = [this] { achievementEnd(); };
    add(achievementObj);
    trace("Giving achievement " + achieve);
}

// ---- Opening dialogue and video ----------------------------------------------------------------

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
    vexelDialogue->nextDialogueThing = [this] { startNextDialogue(); };
    vexelDialogue->skipDialogueThing = [this] { skipDialogue(); };
    vexelDialogue->setCameras({camHUD});
    add(vexelDialogue);
}

void PlayState::startNextDialogue() {
    ++dialogueCount;
    callOnLuas("onNextDialogue", {Dynamic(dialogueCount)});
}

void PlayState::skipDialogue() { callOnLuas("onSkipDialogue", {Dynamic(dialogueCount)}); }

void PlayState::startVideo(const std::string& name) {
    inCutscene = true;
    const std::string path = Paths::video(name);
    if (path.empty() || !FileSystem::exists(path)) {
        startAndEnd();
        return;
    }
    auto video = std::make_shared<VideoHandler>();
    video->finishCallback = [this, life = alive()] {
        if (!life.expired()) startAndEnd();
    };
    video->playVideo(path, false);
}

// ---- Script bridge -----------------------------------------------------------------------------

void PlayState::setOnLuas(const std::string& variable, const Dynamic& arg) {
    for (size_t i = 0; i < luaArray.size(); ++i)
        if (luaArray[i]) luaArray[i]->set(variable, arg);
}

Dynamic PlayState::getLuaObject(const std::string& tag, bool text) {
    if (auto it = modchartSprites.find(tag); it != modchartSprites.end()) return dynamicOf(it->second);
    if (text)
        if (auto it = modchartTexts.find(tag); it != modchartTexts.end()) return dynamicOf(it->second);
    if (auto it = variables.find(tag); it != variables.end())
        if (dynamicShared<FlxSprite>(it->second)) return it->second;
    return Dynamic();
}

// ---- Key input ---------------------------------------------------------------------------------

int PlayState::getKeyFromEvent(int key) {
    if (key == FlxKey::NONE) return -1;
    for (size_t i = 0; i < keysArray.size(); ++i)
        for (int k : keysArray[i])
            if (k == key) return int(i);
    return -1;
}

void PlayState::onKeyPress(const FlxKeyEvent& event) {
    const int column = getKeyFromEvent(event.keyCode);
    if (column < 0) return;
    // Auto-repeat key-downs of a held key are not presses.
    if (!ClientPrefs::controllerMode &&
        !(FlxG::keys && FlxG::keys->checkStatus(event.keyCode, FlxInputState::JUST_PRESSED)))
        return;
    pressColumn(column, event.ageMs);
}

bool PlayState::columnBlocked(int column) const {
    return column >= 0 && size_t(column) < strumsBlocked.size() && strumsBlocked[size_t(column)];
}

void PlayState::pressColumn(int column, double ageMs) {
    if (cpuControlled || !startedCountdown || paused || column < 0) return;
    if ((!boyfriend || !boyfriend->stunned) && generatedMusic && !endingSong) {
        const double lastTime = Conductor::songPosition;
        // The press is judged by the music as heard at the moment the key went down: the music's
        // own clock now, less the time the press waited for this frame.
        if (musicPlaying()) Conductor::songPosition = FlxG::sound->music->time();
        Conductor::songPosition -= ageMs * playbackRate;

        std::vector<std::shared_ptr<Note>> candidates;
        notes->forEachAlive([&](const std::shared_ptr<Note>& n) {
            if (columnBlocked(n->noteData) || !n->canBeHit || !n->mustPress || n->tooLate || n->wasGoodHit ||
                n->isSustainNote || n->blockHit)
                return;
            if (n->noteData == column) candidates.push_back(n);
        });
        std::stable_sort(candidates.begin(), candidates.end(),
                         [this](const auto& a, const auto& b) { return sortHitNotes(a, b) < 0; });
        if (!candidates.empty()) {
            std::vector<double> hitTimes;
            for (const auto& n : candidates) {
                // Notes less than a millisecond from every note this press hit are one chord.
                const bool together = std::all_of(hitTimes.begin(), hitTimes.end(),
                                                  [&](double t) { return std::abs(n->strumTime - t) < 1; });
                if (!together) break;
                hitTimes.push_back(n->strumTime);
                goodNoteHit(n);
            }
        } else {
            callOnLuas("onGhostTap", {Dynamic(column)});
            noteMissPress(column);
        }
        if (size_t(column) < keysPressed.size()) keysPressed[size_t(column)] = true;
        Conductor::songPosition = lastTime;
    }
    if (!columnBlocked(column)) {
        if (auto spr = strumAt(playerStrums, column)) {
            if (animName(spr.get()) != "confirm") {
                spr->playAnim("pressed");
                spr->resetAnim = 0;
            }
        }
    }
    callOnLuas("onKeyPress", {Dynamic(column)});
}

void PlayState::onKeyRelease(const FlxKeyEvent& event) { releaseColumn(getKeyFromEvent(event.keyCode)); }

void PlayState::releaseColumn(int column) {
    if (cpuControlled || !startedCountdown || paused || column < 0) return;
    if (auto spr = strumAt(playerStrums, column)) {
        spr->playAnim("static");
        spr->resetAnim = 0;
    }
    callOnLuas("onKeyRelease", {Dynamic(column)});
}

std::vector<bool> PlayState::parseKeys(const std::string& suffix) {
    std::vector<bool> ret;
    for (const std::string& action : controlArray) ret.push_back(getControl(action + suffix));
    return ret;
}

bool PlayState::getControl(const std::string& key) {
    if (!PlayerSettings::player1 || !PlayerSettings::player1->controls) return false;
    Dynamic v = Reflect::field(dynamicOf(PlayerSettings::player1->controls), key);
    return v.isBool() && v.toBool();
}

void PlayState::keyShit() {
    const std::vector<bool> held = parseKeys();
    if (ClientPrefs::controllerMode) {
        // A pad plays the column itself, whatever keyboard keys the column has (or lacks).
        const std::vector<bool> pressed = parseKeys("_P");
        for (size_t i = 0; i < pressed.size(); ++i)
            if (pressed[i] && !columnBlocked(int(i))) pressColumn(int(i), 0);
    }
    auto anyOf = [](const std::vector<bool>& v) { return std::find(v.begin(), v.end(), true) != v.end(); };
    if (startedCountdown && (!boyfriend || !boyfriend->stunned) && generatedMusic) {
        notes->forEachAlive([&](const std::shared_ptr<Note>& n) {
            if (!n->isSustainNote || columnBlocked(n->noteData)) return;
            if (n->noteData < 0 || size_t(n->noteData) >= held.size() || !held[size_t(n->noteData)]) return;
            if (n->canBeHit && n->mustPress && !n->tooLate && !n->wasGoodHit && !n->blockHit) goodNoteHit(n);
        });
        if (anyOf(held) && !endingSong) {
            if (auto achieve = checkForAchievement({"oversinging"})) startAchievement(*achieve);
        } else if (doneSinging(boyfriend.get(), musicPitch())) {
            boyfriend->dance();
        }
    }
    const bool anyBlocked = std::find(strumsBlocked.begin(), strumsBlocked.end(), true) != strumsBlocked.end();
    if (ClientPrefs::controllerMode || anyBlocked) {
        const std::vector<bool> released = parseKeys("_R");
        if (anyOf(released)) {
            for (size_t i = 0; i < released.size(); ++i) {
                // On the keyboard a released key has already been heard by its own listener: only
                // blocked columns get the release from here, so no release is raised twice.
                const bool fromPad = ClientPrefs::controllerMode && released[i];
                const bool blockedOnly = columnBlocked(int(i)) && !(released[i] && !ClientPrefs::controllerMode);
                if (fromPad || blockedOnly) releaseColumn(int(i));
            }
        }
    }
}

// ---- Note hits and misses ----------------------------------------------------------------------

namespace {

Dynamic noteTypeOf(const Note& n) { return n.noteType ? Dynamic(*n.noteType) : Dynamic(); }
bool isType(const Note& n, const char* type) { return n.noteType && *n.noteType == type; }
int columnOf(const Note& n) { return std::abs(n.noteData); }

}  // namespace

void PlayState::goodNoteHit(const std::shared_ptr<Note>& note) {
    if (!note || note->wasGoodHit) return;
    if (cpuControlled && (note->ignoreNote || note->hitCausesMiss)) return;
    if (ClientPrefs::hitsoundVolume > 0 && !note->hitsoundDisabled)
        FlxG::sound->play(Paths::sound("hitsound"), ClientPrefs::hitsoundVolume);

    if (note->hitCausesMiss) {
        noteMiss(note);
        if (!note->noteSplashDisabled && !note->isSustainNote) spawnNoteSplashOnNote(note);
        if (!note->noMissAnimation && isType(*note, "Hurt Note") && hasAnim(boyfriend.get(), "hurt")) {
            boyfriend->playAnim("hurt", true);
            boyfriend->specialAnim = true;
        }
        note->wasGoodHit = true;
        if (!note->isSustainNote) removeNote(note);
        return;
    }

    if (!note->isSustainNote) {
        combo = std::min(combo + 1, 9999);
        popUpScore(note);
    }
    health += note->hitHealth * healthGain;

    if (!note->noAnimation) {
        const std::string anim = singAnimations[size_t(columnOf(*note) % 4)] + note->animSuffix;
        Character* singer = note->gfNote ? gf.get() : boyfriend.get();
        if (singer) {
            singer->playAnim(anim, true);
            singer->holdTimer = 0;
        }
        if (isType(*note, "Hey!")) {
            if (hasAnim(boyfriend.get(), "hey")) {
                boyfriend->playAnim("hey", true);
                boyfriend->specialAnim = true;
                boyfriend->heyTimer = 0.6;
            }
            if (hasAnim(gf.get(), "cheer")) {
                gf->playAnim("cheer", true);
                gf->specialAnim = true;
                gf->heyTimer = 0.6;
            }
        }
    }

    if (cpuControlled) {
        const bool longPiece = note->isSustainNote && !StringTools::endsWith(animName(note.get()), "end");
        StrumPlayAnim(false, columnOf(*note) % 4, longPiece ? 0.3 : 0.15);
    } else if (auto spr = strumAt(playerStrums, columnOf(*note))) {
        spr->playAnim("confirm", true);
    }
    note->wasGoodHit = true;
    if (vocals) vocals->setVolume(1);

    callOnLuas("goodNoteHit", {Dynamic(notes ? notes->indexOf(note) : -1), Dynamic(columnOf(*note)), noteTypeOf(*note),
                               Dynamic(note->isSustainNote)});
    if (!note->isSustainNote) removeNote(note);
}

void PlayState::opponentNoteHit(const std::shared_ptr<Note>& note) {
    if (!note) return;
    if (songFolderName() != "tutorial") camZooming = true;
    if (isType(*note, "Hey!") && hasAnim(dad.get(), "hey")) {
        dad->playAnim("hey", true);
        dad->specialAnim = true;
        dad->heyTimer = 0.6;
    } else if (!note->noAnimation) {
        std::string suffix = note->animSuffix;
        Dynamic section = chartSection(curSection);
        if (!section.isNull() && sectionFlag(section, "altAnim") && !sectionFlag(section, "gfSection")) suffix = "-alt";
        Character* singer = note->gfNote ? gf.get() : dad.get();
        if (singer) {
            singer->playAnim(singAnimations[size_t(columnOf(*note) % 4)] + suffix, true);
            singer->holdTimer = 0;
        }
    }
    if (!SONG.isNull() && sectionFlag(SONG, "needsVoices") && vocals) vocals->setVolume(1);
    const bool longPiece = note->isSustainNote && !StringTools::endsWith(animName(note.get()), "end");
    StrumPlayAnim(true, columnOf(*note) % 4, longPiece ? 0.3 : 0.15);
    note->hitByOpponent = true;
    callOnLuas("opponentNoteHit", {Dynamic(notes ? notes->indexOf(note) : -1), Dynamic(columnOf(*note)),
                                   noteTypeOf(*note), Dynamic(note->isSustainNote)});
    if (!note->isSustainNote) removeNote(note);
}

void PlayState::noteMiss(const std::shared_ptr<Note>& daNote) {
    if (!daNote) return;
    if (daNote->mustPress) {
        // Stacked copies of the missed note cost one miss, not one each.
        walkNotes([&](const std::shared_ptr<Note>& n) {
            if (n != daNote && n->noteData == daNote->noteData && n->isSustainNote == daNote->isSustainNote &&
                std::abs(n->strumTime - daNote->strumTime) < 1)
                removeNote(n);
        });
    }
    combo = 0;
    health -= daNote->missHealth * healthLoss;
    if (instakillOnMiss) {
        if (vocals) vocals->setVolume(0);
        doDeathCheck(true);
    }
    ++songMisses;
    if (vocals) vocals->setVolume(0);
    if (!practiceMode) songScore -= 10;
    ++totalPlayed;
    RecalculateRating(true);

    Character* singer = daNote->gfNote && gf ? gf.get() : boyfriend.get();
    if (singer && !daNote->noMissAnimation && singer->hasMissAnimations)
        singer->playAnim(singAnimations[size_t(columnOf(*daNote) % 4)] + "miss" + daNote->animSuffix, true);
    callOnLuas("noteMiss", {Dynamic(notes ? notes->indexOf(daNote) : -1), Dynamic(daNote->noteData),
                            noteTypeOf(*daNote), Dynamic(daNote->isSustainNote)});
}

void PlayState::noteMissPress(int direction) {
    if (ClientPrefs::ghostTapping) return;
    if (!boyfriend || !boyfriend->stunned) {
        health -= 0.05 * healthLoss;
        if (instakillOnMiss) {
            if (vocals) vocals->setVolume(0);
            doDeathCheck(true);
        }
        if (combo > 5 && hasAnim(gf.get(), "sad")) gf->playAnim("sad");
        combo = 0;
        if (!practiceMode) songScore -= 10;
        if (!endingSong) ++songMisses;
        ++totalPlayed;
        RecalculateRating(true);
        FlxG::sound->play(Paths::soundRandom("missnote", 1, 3), FlxG::random.float_(0.1, 0.2));
        if (boyfriend && boyfriend->hasMissAnimations)
            boyfriend->playAnim(singAnimations[size_t(std::abs(direction) % 4)] + "miss", true);
        if (vocals) vocals->setVolume(0);
    }
    callOnLuas("noteMissPress", {Dynamic(direction)});
}

void PlayState::spawnNoteSplashOnNote(const std::shared_ptr<Note>& note) {
    if (!ClientPrefs::noteSplashes || !note) return;
    if (auto strum = strumAt(playerStrums, note->noteData)) spawnNoteSplash(strum->x, strum->y, note->noteData, note);
}

void PlayState::spawnNoteSplash(double x, double y, int data, const std::shared_ptr<Note>& note) {
    std::string skin = "noteSplashes";
    if (auto chartSkin = Note::chartText("splashSkin"); chartSkin && !chartSkin->empty()) skin = *chartSkin;
    double hue = 0, sat = 0, brt = 0;
    if (data >= 0 && size_t(data) < ClientPrefs::arrowHSV.size()) {
        const auto& hsv = ClientPrefs::arrowHSV[size_t(data)];
        hue = (hsv.size() > 0 ? hsv[0] : 0) / 360.0;
        sat = (hsv.size() > 1 ? hsv[1] : 0) / 100.0;
        brt = (hsv.size() > 2 ? hsv[2] : 0) / 100.0;
        if (note) {
            if (note->noteSplashTexture) skin = *note->noteSplashTexture;
            hue = note->noteSplashHue;
            sat = note->noteSplashSat;
            brt = note->noteSplashBrt;
        }
    }
    if (!grpNoteSplashes) return;
    auto splash = grpNoteSplashes->recycle([] { return std::make_shared<NoteSplash>(0, 0, 0); });
    splash->setupNoteSplash(x, y, data, skin, hue, sat, brt);
    grpNoteSplashes->add(splash);
}

// ---- Judgement pop-up and score text -----------------------------------------------------------

void PlayState::popUpScore(const std::shared_ptr<Note>& note) {
    if (!note) return;
    const double noteDiff = std::abs(note->strumTime - Conductor::songPosition + ClientPrefs::ratingOffset);
    if (vocals) vocals->setVolume(1);
    const double rate = playbackRate;

    // Never shown: it only gives the pictures their x.
    auto coolText = std::make_shared<FlxText>(0, 0, 0, std::to_string(combo), 32);
    coolText->screenCenter();
    coolText->x = FlxG::width * 0.35;

    std::shared_ptr<Rating> daRating = Conductor::judgeNote(note.get(), noteDiff / rate);
    if (daRating) {
        totalNotesHit += daRating->ratingMod;
        note->ratingMod = daRating->ratingMod;
        if (!note->ratingDisabled) daRating->increase();
        note->rating = daRating->name;
        if (daRating->noteSplash && !note->noteSplashDisabled) spawnNoteSplashOnNote(note);
        if (!practiceMode && !cpuControlled) {
            songScore += daRating->score;
            if (!note->ratingDisabled) {
                ++songHits;
                ++totalPlayed;
                RecalculateRating(false);
            }
        }
    }

    const std::string pre = isPixelStage ? "pixelUI/" : "";
    const std::string suf = isPixelStage ? "-pixel" : "";
    const int strumIndex = indexOf(strumLineNotes);

    auto rating = std::make_shared<FlxSprite>();
    rating->loadGraphic(Paths::image(pre + (daRating ? daRating->image : std::string("shit")) + suf));
    rating->setCameras({camHUD});
    rating->screenCenter();
    rating->x = coolText->x - 40;
    rating->y -= 60;
    rating->acceleration.y = 550 * rate * rate;
    rating->velocity.y -= FlxG::random.int_(140, 175) * rate;
    rating->velocity.x -= FlxG::random.int_(0, 10) * rate;
    rating->visible = !ClientPrefs::hideHud && showRating;
    rating->x += at(ClientPrefs::comboOffset, 0);
    rating->y -= at(ClientPrefs::comboOffset, 1);

    auto comboSpr = std::make_shared<FlxSprite>();
    comboSpr->loadGraphic(Paths::image(pre + "combo" + suf));
    comboSpr->setCameras({camHUD});
    comboSpr->screenCenter();
    comboSpr->x = coolText->x;
    comboSpr->acceleration.y = FlxG::random.int_(200, 300) * rate * rate;
    comboSpr->velocity.y -= FlxG::random.int_(140, 160) * rate;
    comboSpr->visible = !ClientPrefs::hideHud && showCombo;
    comboSpr->x += at(ClientPrefs::comboOffset, 0);
    comboSpr->y -= at(ClientPrefs::comboOffset, 1);
    comboSpr->y += 60;
    comboSpr->velocity.x += FlxG::random.int_(1, 10) * rate;

    insert(strumIndex, rating);
    if (!ClientPrefs::comboStacking) {
        if (lastRating) lastRating->kill();
        lastRating = rating;
    }
    if (!isPixelStage) {
        rating->setGraphicSize(rating->width * 0.7);
        rating->antialiasing = ClientPrefs::globalAntialiasing;
        comboSpr->setGraphicSize(comboSpr->width * 0.7);
        comboSpr->antialiasing = ClientPrefs::globalAntialiasing;
    } else {
        rating->setGraphicSize(rating->width * daPixelZoom * 0.85);
        comboSpr->setGraphicSize(comboSpr->width * daPixelZoom * 0.85);
    }
    comboSpr->updateHitbox();
    rating->updateHitbox();

    std::vector<int> digits;
    if (combo >= 1000) digits.push_back(combo / 1000 % 10);
    digits.push_back(combo / 100 % 10);
    digits.push_back(combo / 10 % 10);
    digits.push_back(combo % 10);

    if (showCombo) insert(indexOf(strumLineNotes), comboSpr);
    if (!ClientPrefs::comboStacking) {
        if (lastCombo) lastCombo->kill();
        lastCombo = comboSpr;
    }
    for (auto& old : lastScore)
        if (old) old->kill();
    lastScore.clear();

    double xThing = 0;
    for (size_t k = 0; k < digits.size(); ++k) {
        auto num = std::make_shared<FlxSprite>();
        num->loadGraphic(Paths::image(pre + "num" + std::to_string(digits[k]) + suf));
        num->setCameras({camHUD});
        num->screenCenter();
        num->x = coolText->x + 43.0 * double(k) - 90;
        num->y += 80;
        num->x += at(ClientPrefs::comboOffset, 2);
        num->y -= at(ClientPrefs::comboOffset, 3);
        if (!ClientPrefs::comboStacking) lastScore.push_back(num);
        if (!isPixelStage) {
            num->antialiasing = ClientPrefs::globalAntialiasing;
            num->setGraphicSize(num->width * 0.5);
        } else {
            num->setGraphicSize(num->width * daPixelZoom);
        }
        num->updateHitbox();
        num->acceleration.y = FlxG::random.int_(200, 300) * rate * rate;
        num->velocity.y -= FlxG::random.int_(140, 160) * rate;
        num->velocity.x = FlxG::random.float_(-5, 5) * rate;
        num->visible = !ClientPrefs::hideHud;
        if (showComboNum) insert(indexOf(strumLineNotes), num);
        std::weak_ptr<FlxSprite> weakNum = num;
        fadeOut(num, 0.2 / rate, Conductor::crochet * 0.002 / rate, [this, weakNum, life = alive()](FlxTween&) {
            if (auto n = weakNum.lock(); n && !life.expired()) dropPopUp(n);
        });
        xThing = std::max(xThing, num->x);
    }
    comboSpr->x = xThing + 50;

    fadeOut(rating, 0.2 / rate, Conductor::crochet * 0.001 / rate, nullptr);
    std::weak_ptr<FlxSprite> weakRating = rating, weakCombo = comboSpr;
    fadeOut(comboSpr, 0.2 / rate, Conductor::crochet * 0.002 / rate,
            [this, coolText, weakRating, weakCombo, life = alive()](FlxTween&) {
                coolText->destroy();
                if (life.expired()) return;
                if (auto c = weakCombo.lock()) dropPopUp(c);
                if (auto r = weakRating.lock()) dropPopUp(r);
            });
}

void PlayState::dropPopUp(const std::shared_ptr<FlxSprite>& sprite) {
    remove(sprite, true);
    sprite->destroy();
}

void PlayState::updateScore(bool miss) {
    std::string text =
        "Score: " + std::to_string(songScore) + " | Misses: " + std::to_string(songMisses) + " | Rating: " + ratingName;
    if (ratingName != "?")
        text += " (" + Std::formatNumber15(Highscore::floorDecimal(ratingPercent * 100, 2)) + "%) - " +
                ratingFC.value_or("");
    if (scoreTxt) scoreTxt->setText(text);
    if (ClientPrefs::scoreZoom && !miss && !cpuControlled && scoreTxt) {
        if (scoreTxtTween) scoreTxtTween->cancel();
        scoreTxt->scale.set(1.075, 1.075);
        std::weak_ptr<FlxText> weak = scoreTxt;
        TweenOptions options;
        options.onComplete = [this, life = alive()](FlxTween&) {
            if (!life.expired()) scoreTxtTween = nullptr;
        };
        scoreTxtTween = FlxTween::tween(scoreTxt.get(),
                                        {TweenField{"scale.x",
                                                    [weak] {
                                                        auto t = weak.lock();
                                                        return t ? t->scale.x : 1.0;
                                                    },
                                                    [weak](double v) {
                                                        if (auto t = weak.lock()) t->scale.x = v;
                                                    },
                                                    1},
                                         TweenField{"scale.y",
                                                    [weak] {
                                                        auto t = weak.lock();
                                                        return t ? t->scale.y : 1.0;
                                                    },
                                                    [weak](double v) {
                                                        if (auto t = weak.lock()) t->scale.y = v;
                                                    },
                                                    1}},
                                        0.2, options);
    }
    callOnLuas("onUpdateScore", {Dynamic(miss)});
}

// ---- Chart events ------------------------------------------------------------------------------

void PlayState::triggerEventNote(const std::string& eventName, const std::string& value1, const std::string& value2) {
    if (eventName == "Dadbattle Spotlight" || eventName == "Philly Glow" || eventName == "Kill Henchmen" ||
        eventName == "BG Freaks Expression" || eventName == "Trigger BG Ghouls") {
        // The built-in stages' events (their block handles them).
    } else if (eventName == "Hey!") {
        const std::string who = targetWord(value1);
        int value = 2;
        if (who == "bf" || who == "boyfriend" || who == "0") value = 0;
        else if (who == "gf" || who == "girlfriend" || who == "1") value = 1;
        double time = Std::parseFloat(value2);
        if (std::isnan(time) || time <= 0) time = 0.6;
        if (value != 0) {
            Character* cheerer = dad && StringTools::startsWith(dad->curCharacter, "gf") ? dad.get() : gf.get();
            if (cheerer) {
                cheerer->playAnim("cheer", true);
                cheerer->specialAnim = true;
                cheerer->heyTimer = time;
            }
            if (curStage == "mall" && bottomBoppers) {
                bottomBoppers->animation->play("hey", true);
                heyTimer = time;
            }
        }
        if (value != 1 && boyfriend) {
            boyfriend->playAnim("hey", true);
            boyfriend->specialAnim = true;
            boyfriend->heyTimer = time;
        }
    } else if (eventName == "Set GF Speed") {
        const std::optional<int> value = wholeNumber(value1);
        gfSpeed = value && *value >= 1 ? *value : 1;
    } else if (eventName == "Add Camera Zoom") {
        if (ClientPrefs::camZooms && camGame && camGame->zoom < 1.35) {
            camGame->zoom += numberOr(value1, 0.015);
            if (camHUD) camHUD->zoom += numberOr(value2, 0.03);
        }
    } else if (eventName == "Play Animation") {
        Character* target = characterByWord(value2, dad.get());
        if (target) {
            target->playAnim(value1, true);
            target->specialAnim = true;
        }
    } else if (eventName == "Camera Follow Pos") {
        if (camFollow) {
            const double x = Std::parseFloat(value1);
            const double y = Std::parseFloat(value2);
            isCameraOnForcedPos = false;
            if (!std::isnan(x) || !std::isnan(y)) {
                camFollow->set(std::isnan(x) ? 0 : x, std::isnan(y) ? 0 : y);
                isCameraOnForcedPos = true;
            }
        }
    } else if (eventName == "Alt Idle Animation") {
        Character* target = characterByWord(value1, dad.get());
        if (target) {
            target->idleSuffix = value2;
            target->recalculateDanceIdle();
        }
    } else if (eventName == "Screen Shake") {
        const std::shared_ptr<FlxCamera> targets[] = {camGame, camHUD};
        const std::string values[] = {value1, value2};
        for (int i = 0; i < 2; ++i) {
            std::vector<std::string> split = CoolUtil::split(values[i], ',');
            const double duration = split.size() > 0 ? numberOr(StringTools::trim(split[0]), 0) : 0;
            const double intensity = split.size() > 1 ? numberOr(StringTools::trim(split[1]), 0) : 0;
            if (targets[i] && duration > 0 && intensity != 0) targets[i]->shake(intensity, duration);
        }
    } else if (eventName == "Change Character") {
        changeCharacter(value1, value2);
    } else if (eventName == "Change Scroll Speed") {
        if (songSpeedType == "constant") return;
        const double factor = numberOr(value1, 1);
        const double seconds = numberOr(value2, 0);
        Dynamic chartSpeed = SONG.isNull() ? Dynamic() : Reflect::field(SONG, "speed");
        const double target = (chartSpeed.isNumber() ? chartSpeed.toFloat() : 1) *
                              ClientPrefs::getGameplaySetting("scrollspeed", Dynamic(1)).toFloat() * factor;
        // A speed change replaces one still under way, so the two never fight over the speed.
        if (songSpeedTween) {
            songSpeedTween->cancel();
            songSpeedTween = nullptr;
        }
        if (seconds <= 0) {
            set_songSpeed(target);
        } else {
            TweenOptions options;
            options.onComplete = [this, life = alive()](FlxTween&) {
                if (!life.expired()) songSpeedTween = nullptr;
            };
            songSpeedTween =
                FlxTween::num(songSpeed, target, seconds / playbackRate, options, [this, life = alive()](double v) {
                    if (!life.expired()) set_songSpeed(v);
                });
        }
    } else if (eventName == "Set Property") {
        setPropertyByPath(value1, value2);
    }
    callOnLuas("onEvent", {Dynamic(eventName), Dynamic(value1), Dynamic(value2)});
}

Character* PlayState::characterByWord(const std::string& value, Character* fallback) {
    const std::string word = targetWord(value);
    if (word == "bf" || word == "boyfriend") return boyfriend.get();
    if (word == "gf" || word == "girlfriend") return gf.get();
    const int n = wholeNumber(value).value_or(0);
    if (n == 1) return boyfriend.get();
    if (n == 2) return gf.get();
    return fallback;
}

void PlayState::changeCharacter(const std::string& value1, const std::string& value2) {
    const std::string word = targetWord(value1);
    int type = 0;
    if (word == "gf" || word == "girlfriend") type = 2;
    else if (word == "dad" || word == "opponent") type = 1;
    else type = wholeNumber(value1).value_or(0);

    if (type == 0 && boyfriend) {
        if (boyfriend->curCharacter != value2) {
            if (!boyfriendMap.count(value2)) addCharacterToList(value2, 0);
            if (auto next = boyfriendMap[value2]) {
                const double alpha = boyfriend->alpha;
                boyfriend->alpha = 0.00001;
                boyfriend = next;
                boyfriend->alpha = alpha;
                if (iconP1) iconP1->changeIcon(boyfriend->healthIcon.value_or("face"));
            }
        }
        setOnLuas("boyfriendName", Dynamic(boyfriend->curCharacter));
    } else if (type == 1 && dad) {
        if (dad->curCharacter != value2) {
            if (!dadMap.count(value2)) addCharacterToList(value2, 1);
            if (auto next = dadMap[value2]) {
                const bool wasGf = StringTools::startsWith(dad->curCharacter, "gf");
                const double alpha = dad->alpha;
                dad->alpha = 0.00001;
                dad = next;
                if (!StringTools::startsWith(dad->curCharacter, "gf")) {
                    if (wasGf && gf) gf->visible = true;
                } else if (gf) {
                    gf->visible = false;
                }
                dad->alpha = alpha;
                if (iconP2) iconP2->changeIcon(dad->healthIcon.value_or("face"));
            }
        }
        setOnLuas("dadName", Dynamic(dad->curCharacter));
    } else if (type == 2 && gf) {
        if (gf->curCharacter != value2) {
            if (!gfMap.count(value2)) addCharacterToList(value2, 2);
            if (auto next = gfMap[value2]) {
                const double alpha = gf->alpha;
                gf->alpha = 0.00001;
                gf = next;
                gf->alpha = alpha;
            }
        }
        setOnLuas("gfName", Dynamic(gf->curCharacter));
    }
    reloadHealthBarColors();
}

Dynamic PlayState::selfByName() {
    if (auto owned = std::dynamic_pointer_cast<PlayState>(weak_from_this().lock())) return dynamicOf(owned);
    return dynamicRef<PlayState>(nullptr, this);
}

void PlayState::setPropertyByPath(const std::string& path, const std::string& value) {
    // A chart may name a field that does not exist: that is the chart's fault, and the song goes on.
    try {
        const std::vector<std::string> parts = CoolUtil::split(path, '.');
        if (parts.size() <= 1) {
            if (auto it = variables.find(path); it != variables.end()) {
                it->second = Dynamic(value);
                return;
            }
            Reflect::setProperty(selfByName(), path, Dynamic(value));
            return;
        }
        Dynamic object = getLuaObject(parts[0]);
        if (object.isNull()) {
            if (auto it = variables.find(parts[0]); it != variables.end()) object = it->second;
            else object = Reflect::field(selfByName(), parts[0]);
        }
        for (size_t i = 1; i + 1 < parts.size(); ++i) object = Reflect::getPath(object, parts[i]);
        if (object.isNull()) return;
        Reflect::setPath(object, parts.back(), Dynamic(value));
    } catch (const DynamicError& e) {
        trace(std::string(e.what()));
    }
}

// ---- Character change support ------------------------------------------------------------------

void PlayState::startCharacterPos(const std::shared_ptr<Character>& character, bool gfCheck) {
    if (!character) return;
    if (gfCheck && character->curCharacter.rfind("gf", 0) == 0) {
        character->setPosition(GF_X, GF_Y);
        character->scrollFactor.set(0.95, 0.95);
        character->danceEveryNumBeats = 2;
    }
    if (character->positionArray.size() > 0) character->x += character->positionArray[0];
    if (character->positionArray.size() > 1) character->y += character->positionArray[1];
}

void PlayState::startCharacterLua(const std::string& name) {
    if (!Paths::isValidName(name + ".lua")) return;
    const std::string key = "characters/" + name + ".lua";
    std::string path = Paths::modFolders(key);
    if (!FileSystem::exists(path)) path = Paths::confine("assets/", "", key);
    if (path.empty() || !FileSystem::exists(path)) return;
    for (const std::shared_ptr<RhymbaLua>& script : luaArray)
        if (script && script->scriptName == path) return;
    luaArray.push_back(std::make_shared<RhymbaLua>(path));
}

void PlayState::reloadHealthBarColors() {
    if (!healthBar || !dad || !boyfriend) return;
    auto colourOf = [](const std::vector<int>& rgb) {
        auto at = [&](size_t i) { return i < rgb.size() ? std::clamp(rgb[i], 0, 255) : 0; };
        return FlxColor::fromRGB(at(0), at(1), at(2));
    };
    healthBar->createFilledBar(colourOf(dad->healthColorArray), colourOf(boyfriend->healthColorArray));
    healthBar->updateBar();
}

// ---- Runtime shaders from mod files ------------------------------------------------------------

bool PlayState::initLuaShader(const std::string& name, int glslVersion) {
    (void)glslVersion;
    if (!ClientPrefs::shaders) return false;
    if (runtimeShaders.count(name)) return true;
    std::optional<Paths::ShaderSources> sources = Paths::modShaderSources(name);
    if (!sources) return false;
    runtimeShaders[name] = {sources->fragment, sources->vertex};
    return true;
}
