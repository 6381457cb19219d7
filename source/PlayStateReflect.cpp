// The gameplay state by name: the fields and methods scripts and chart events reach.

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
#include "DebugLuaText.h"
#include "DialogueBox.h"
#include "DialogueBoxVexel.h"
#include "HealthIcon.h"
#include "ModchartSprite.h"
#include "ModchartText.h"
#include "Note.h"
#include "NoteSplash.h"
#include "PhillyGlowGradient.h"
#include "PhillyGlowParticle.h"
#include "Rating.h"
#include "RhymbaLua.h"
#include "StrumNote.h"
#include "TankmenBG.h"
#include "WiggleEffect.h"
#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/FlxSave.h"
#include "flixel/shaders/FlxRuntimeShader.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxSubState.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/ui/FlxBar.h"
#include "flixel/util/FlxTimer.h"

namespace {

// The static pointer is read afresh on each call, so a script gets the state that instance points
// to at that moment and not the one that was there when the class was registered. Together with
// setInstanceByName it backs a staticProperty where the other statics are plain staticField
// entries, because the bare PlayState pointer has to be wrapped into a Dynamic on the way out and
// unwrapped on the way in.
Dynamic instanceByName() { return dynamicOfInstance(PlayState::instance); }

// Only the bare pointer is stored, so assigning instance by name takes no share in the state's
// ownership and does not keep it alive. A value that holds no PlayState comes out as a null
// pointer, the same outcome keyEventOf tests for with its own type, and C++ code that reads
// instance afterwards then sees null.
void setInstanceByName(const Dynamic& value) { PlayState::instance = dynamicPtr<PlayState>(value); }

// A key event from a script: the event itself, or its key code.
FlxKeyEvent keyEventOf(const std::vector<Dynamic>& args) {
    // The event form is tried first. The pointer is null when the argument is a plain number or
    // absent, so it has to be tested before it is dereferenced, and the next line then takes over.
    // A found event is returned by value, which leaves the script's own object untouched by the
    // call.
    if (const FlxKeyEvent* event = dynamicPtr<FlxKeyEvent>(argAt(args, 0))) return *event;
    // Wraps the number as an event: a script that passes 65 gets an event whose first member is 65
    // and whose second is false. With no usable number the code is FlxKey::NONE, so the key
    // handlers still receive a complete event and never an unset code.
    return FlxKeyEvent{intOr(args, 0, FlxKey::NONE), false};
}

}  // namespace

// Makes a chart event's parts readable and writable by name. REFLECTED supplies both the name and
// the member pointer from one token, so renaming a member in C++ also changes the name that
// scripts have to use. Neither a base class nor a constructor is listed here, unlike the entry for
// PlayState. Scripts hand these objects back to the game as well, for example as the two arguments
// of sortByTime.
REFLECT_CLASS(EventNote, "EventNote")
    .field(REFLECTED(EventNote::strumTime))
    .field(REFLECTED(EventNote::event))
    .field(REFLECTED(EventNote::value1))
    .field(REFLECTED(EventNote::value2));

// One chained statement builds the table, with MusicBeatState as the base class. A field entry
// exposes the member directly, while songSpeed and playbackRate are properties: a write by name
// runs set_songSpeed or set_playbackRate, and turning them into fields would bypass those setters.
// MAY_BE_NULL sits on pointers such as scoreTxtTween, which updateScore resets to null when its
// tween completes. MOVED_BY_GAME sits on statics such as SONG, deathCounter and lastScore, which
// the game assigns itself during play. The methodFn entries unpack their arguments by hand, mostly
// to supply fallbacks or convert special types.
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
    .field(REFLECTED(PlayState::songSpeedTween), MAY_BE_NULL)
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
    .field(REFLECTED(PlayState::scoreTxtTween), MAY_BE_NULL)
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
    .field(REFLECTED(PlayState::startTimer), MAY_BE_NULL)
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
    .field(REFLECTED(PlayState::cameraTwn), MAY_BE_NULL)
    .field(REFLECTED(PlayState::transitioning))
    .field(REFLECTED(PlayState::achievementObj))
    .field(REFLECTED(PlayState::totalPlayed))
    .field(REFLECTED(PlayState::totalNotesHit))
    .field(REFLECTED(PlayState::showCombo))
    .field(REFLECTED(PlayState::showComboNum))
    .field(REFLECTED(PlayState::showRating))
    .field(REFLECTED(PlayState::strumsBlocked))
    .field(REFLECTED(PlayState::fastCarCanDrive))
    .field(REFLECTED(PlayState::carTimer), MAY_BE_NULL)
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
    .method(REFLECTED(PlayState::doDeathCheck), false)
    .method(REFLECTED(PlayState::eventNoteEarlyTrigger))
    .method(REFLECTED(PlayState::eventPushed))
    .method(REFLECTED(PlayState::finishSong), false)
    .method(REFLECTED(PlayState::generateSong))
    .method(REFLECTED(PlayState::generateStaticArrows))
    .method(REFLECTED(PlayState::getControl))
    .method(REFLECTED(PlayState::getKeyFromEvent))
    .method(REFLECTED(PlayState::goodNoteHit))
    .method(REFLECTED(PlayState::moveCamera))
    .method(REFLECTED(PlayState::moveTank), 0.0)
    .method(REFLECTED(PlayState::noteMiss))
    .methodFn("noteMissPress", 1,
              [](PlayState& self, std::vector<Dynamic>& a) {
                  // The direction falls back to 1 when the script gives no usable number, so
                  // noteMissPress() by name acts as noteMissPress(1), while noteMissPress(3)
                  // passes 3 on. The conversion happens here, so the method itself deals with a
                  // plain int.
                  self.noteMissPress(intOr(a, 0, 1));
                  // A binding has to hand back a Dynamic even when there is nothing to report, so
                  // the caller gets an empty one.
                  return Dynamic();
              })
    .methodFn("onKeyPress", 1,
              [](PlayState& self, std::vector<Dynamic>& a) {
                  // keyEventOf lets one name serve two kinds of caller: one that already holds a
                  // key event and one that knows just a key code. The handler cannot tell them
                  // apart, so a key simulated by a script takes the same path as an event passed
                  // in.
                  self.onKeyPress(keyEventOf(a));
                  // The empty result says nothing about whether the key led to a hit; a script has
                  // to read that from the state, for instance from songHits or combo.
                  return Dynamic();
              })
    .methodFn("onKeyRelease", 1,
              [](PlayState& self, std::vector<Dynamic>& a) {
                  // Uses the same conversion as onKeyPress, so a press and a release given the
                  // same code reach their handlers as equal events. The two bindings should change
                  // together: if one of them read its argument differently, a script could press a
                  // key that its matching release does not name.
                  self.onKeyRelease(keyEventOf(a));
                  return Dynamic();
              })
    .method(REFLECTED(PlayState::opponentNoteHit))
    .method(REFLECTED(PlayState::parseKeys), "")
    .method(REFLECTED(PlayState::popUpScore))
    .method(REFLECTED(PlayState::RecalculateRating), false)
    .method(REFLECTED(PlayState::schoolIntro))
    .method(REFLECTED(PlayState::set_playbackRate))
    .method(REFLECTED(PlayState::set_songSpeed))
    .method(REFLECTED(PlayState::setSongTime))
    .method(REFLECTED(PlayState::spawnNoteSplashOnNote))
    .method(REFLECTED(PlayState::startAchievement))
    .method(REFLECTED(PlayState::startCharacterLua))
    .method(REFLECTED(PlayState::startVideo))
    .method(REFLECTED(PlayState::updateScore), false)
    .method(REFLECTED(PlayState::update))
    .method(REFLECTED(PlayState::openSubState))
    .method(REFLECTED(PlayState::addCharacterToList))
    .method(REFLECTED(PlayState::addTextToDebug))
    .methodFn("getLuaObject", 2,
              [](PlayState& self, std::vector<Dynamic>& a) {
                  // The second argument falls back to true when it is left out, so
                  // getLuaObject("tag") by name acts as getLuaObject("tag", true), and a script
                  // has to pass false explicitly to get the other behaviour. The name has no
                  // fallback of its own here beyond what textOr yields for a missing argument. The
                  // object found is returned to the script directly.
                  return self.getLuaObject(textOr(a, 0), boolOr(a, 1, true));
              })
    .method(REFLECTED(PlayState::initLuaShader), 120)
    .method(REFLECTED(PlayState::setOnLuas))
    .method(REFLECTED(PlayState::snapCamFollowToPos))
    .methodFn("sortByShit", 2,
              [](PlayState&, std::vector<Dynamic>& a) {
                  // sortByShit is static, so the state it is called on goes unused, yet it is
                  // registered as an instance method and scripts reach it through the state. An
                  // argument that holds no Note arrives as null instead of stopping the call, so
                  // the function has to expect null on either side. The shared pointers keep both
                  // notes alive for the length of the call.
                  return PlayState::sortByShit(valueOr<std::shared_ptr<Note>>(a, 0, nullptr),
                                               valueOr<std::shared_ptr<Note>>(a, 1, nullptr));
              })
    .methodFn("sortByTime", 2,
              [](PlayState&, std::vector<Dynamic>& a) {
                  // The pair here is EventNote and not Note, matching the elements of eventNotes.
                  // The type named in valueOr decides what is accepted: a Note passed by mistake
                  // does not match it and reaches sortByTime as null.
                  return PlayState::sortByTime(valueOr<std::shared_ptr<EventNote>>(a, 0, nullptr),
                                               valueOr<std::shared_ptr<EventNote>>(a, 1, nullptr));
              })
    .methodFn("sortHitNotes", 2,
              [](PlayState&, std::vector<Dynamic>& a) {
                  // The order of the arguments carries meaning: the first stays on the left and
                  // the second on the right. Swapping them in this binding would reverse the order
                  // for scripts while C++ callers kept theirs.
                  return PlayState::sortHitNotes(valueOr<std::shared_ptr<Note>>(a, 0, nullptr),
                                                 valueOr<std::shared_ptr<Note>>(a, 1, nullptr));
              })
    .method(REFLECTED(PlayState::startCharacterPos), false)
    .method(REFLECTED(PlayState::startDialogue), nullptr)
    .method(REFLECTED(PlayState::StrumPlayAnim))
    .method(REFLECTED(PlayState::triggerEventNote))
    .methodFn("callOnLuas", 4,
              [](PlayState& self, std::vector<Dynamic>& a) {
                  // Fallbacks apply one by one, so callOnLuas("onThing") runs with no arguments,
                  // true as the third value and an empty list as the fourth. RecalculateRating,
                  // doDeathCheck and endSong pass false as the third value when they test the
                  // answer for Function_Stop, so a script that wants the same kind of call has to
                  // pass false itself. The combined answer goes back to the caller, which is how
                  // such a stop value can travel on.
                  return self.callOnLuas(textOr(a, 0), valueOr<std::vector<Dynamic>>(a, 1, {}), boolOr(a, 2, true),
                                         valueOr<std::vector<std::string>>(a, 3, {}));
              })
    .method(REFLECTED(PlayState::spawnNoteSplash), nullptr)
    .staticField(REFLECTED(PlayState::STRUM_X))
    .staticField(REFLECTED(PlayState::STRUM_X_MIDDLESCROLL))
    .staticField(REFLECTED(PlayState::ratingStuff))
    .staticField(REFLECTED(PlayState::curStage), MOVED_BY_GAME)
    .staticField(REFLECTED(PlayState::isPixelStage), MOVED_BY_GAME)
    .staticField(REFLECTED(PlayState::SONG), MOVED_BY_GAME)
    .staticField(REFLECTED(PlayState::isStoryMode))
    .staticField(REFLECTED(PlayState::storyWeek))
    .staticField(REFLECTED(PlayState::storyPlaylist))
    .staticField(REFLECTED(PlayState::storyDifficulty), MOVED_BY_GAME)
    .staticField(REFLECTED(PlayState::prevCamFollow), MAY_BE_NULL, MOVED_BY_GAME)
    .staticField(REFLECTED(PlayState::prevCamFollowPos), MAY_BE_NULL, MOVED_BY_GAME)
    .staticField(REFLECTED(PlayState::changedDifficulty), MOVED_BY_GAME)
    .staticField(REFLECTED(PlayState::chartingMode), MOVED_BY_GAME)
    .staticField(REFLECTED(PlayState::campaignScore))
    .staticField(REFLECTED(PlayState::campaignMisses))
    .staticField(REFLECTED(PlayState::seenCutscene), MOVED_BY_GAME)
    .staticField(REFLECTED(PlayState::deathCounter), MOVED_BY_GAME)
    .staticField(REFLECTED(PlayState::daPixelZoom))
    .staticProperty("instance", &instanceByName, &setInstanceByName, MOVED_BY_GAME)
    .staticField(REFLECTED(PlayState::lastRating), MAY_BE_NULL, MOVED_BY_GAME)
    .staticField(REFLECTED(PlayState::lastCombo), MAY_BE_NULL, MOVED_BY_GAME)
    .staticField(REFLECTED(PlayState::lastScore), MOVED_BY_GAME)
    .staticField(REFLECTED(PlayState::startOnTime), MOVED_BY_GAME)
    .staticMethod(REFLECTED(PlayState::cancelMusicFadeTween));
