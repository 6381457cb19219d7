#include "PlayState.h"

#include <algorithm>
#include <cmath>

#include "AchievementObject.h"
#include "AttachedSprite.h"
#include "BGSprite.h"
#include "BackgroundDancer.h"
#include "BackgroundGirls.h"
#include "Boyfriend.h"
#include "Character.h"
#include "DebugLuaText.h"
#include "DialogueBox.h"
#include "DialogueBoxVexel.h"
#include "HealthIcon.h"
#include "Note.h"
#include "NoteSplash.h"
#include "Paths.h"
#include "Rating.h"
#include "RhymbaLua.h"
#include "StrumNote.h"
#include "core/ClassBuilder.h"
#include "core/FlxSave.h"
#include "core/Log.h"
#include "flixel/FlxObject.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/shaders/FlxRuntimeShader.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxSubState.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/ui/FlxBar.h"
#include "flixel/util/FlxTimer.h"
#include "sys/FileSystem.h"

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

void PlayState::update(double elapsed) { MusicBeatState::update(elapsed); }
void PlayState::stepHit() { MusicBeatState::stepHit(); }
void PlayState::sectionHit() {}
void PlayState::openSubState(std::shared_ptr<FlxSubState> subState) {
    MusicBeatState::openSubState(std::move(subState));
}
void PlayState::onFocus() { MusicBeatState::onFocus(); }
void PlayState::onFocusLost() { MusicBeatState::onFocusLost(); }
bool PlayState::startCountdown() { return false; }
void PlayState::startSong() {}
void PlayState::startAndEnd() {}
void PlayState::setSongTime(double) {}
void PlayState::resyncVocals() {}
void PlayState::moveCameraSection() {}
void PlayState::moveCamera(bool) {}
void PlayState::tweenCamIn() {}
void PlayState::snapCamFollowToPos(double x, double y) {
    if (camFollow) camFollow->set(x, y);
    if (camFollowPos) camFollowPos->setPosition(x, y);
}
void PlayState::openPauseMenu() {}
void PlayState::openChartEditor() {}
void PlayState::startAchievement(const std::string&) {}
void PlayState::startDialogue(const Dynamic&, const std::optional<std::string>&) {}

void PlayState::startNextDialogue() {
    ++dialogueCount;
    callOnLuas("onNextDialogue", {Dynamic(dialogueCount)});
}

void PlayState::skipDialogue() { callOnLuas("onSkipDialogue", {Dynamic(dialogueCount)}); }

void PlayState::startVideo(const std::string&) {}
void PlayState::setOnLuas(const std::string&, const Dynamic&) {}
Dynamic PlayState::getLuaObject(const std::string&, bool) { return Dynamic(); }
void PlayState::keyShit() {}
void PlayState::onKeyPress(const FlxKeyEvent&) {}
void PlayState::onKeyRelease(const FlxKeyEvent&) {}
int PlayState::getKeyFromEvent(int) { return -1; }
std::vector<bool> PlayState::parseKeys(const std::string&) { return {false, false, false, false}; }
bool PlayState::getControl(const std::string&) { return false; }
void PlayState::goodNoteHit(const std::shared_ptr<Note>&) {}
void PlayState::opponentNoteHit(const std::shared_ptr<Note>&) {}
void PlayState::noteMiss(const std::shared_ptr<Note>&) {}
void PlayState::noteMissPress(int) {}
void PlayState::spawnNoteSplashOnNote(const std::shared_ptr<Note>&) {}
void PlayState::spawnNoteSplash(double, double, int, const std::shared_ptr<Note>&) {}
void PlayState::popUpScore(const std::shared_ptr<Note>&) {}
void PlayState::updateScore(bool) {}
void PlayState::triggerEventNote(const std::string&, const std::string&, const std::string&) {}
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
bool PlayState::initLuaShader(const std::string&, int) { return false; }
