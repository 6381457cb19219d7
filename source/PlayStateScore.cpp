// The gameplay state: rating, the judgement pop-up, the score text, death check and the end of
// the song.

#include "PlayState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "AchievementObject.h"
#include "Achievements.h"
#include "AttachedSprite.h"
#include "Boyfriend.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "CoolUtil.h"
#include "CustomFadeTransition.h"
#include "DiscordClient.h"
#include "FreeplayState.h"
#include "GameOverSubstate.h"
#include "HealthIcon.h"
#include "Highscore.h"
#include "LoadingState.h"
#include "Note.h"
#include "Paths.h"
#include "PlayStateInternal.h"
#include "PlayerValues.h"
#include "Rating.h"
#include "RhymbaLua.h"
#include "Song.h"
#include "SongChoice.h"
#include "StoryMenuState.h"
#include "StrumNote.h"
#include "WeekData.h"
#include "core/ClassInfo.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "core/Std.h"
#include "core/StringTools.h"
#include "flixel/FlxObject.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxTransitionableState.h"
#include "flixel/text/FlxText.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/ui/FlxBar.h"
#include "flixel/util/FlxTimer.h"

using namespace PlayStateInternal;

namespace {

// Fixes the target of fadeTo at 0 for the sprites of popUpScore. A null onComplete is allowed and
// means nothing happens at the end, as for the rating picture, which the combo sprite's callback
// removes later.
std::shared_ptr<FlxTween> fadeOut(const std::shared_ptr<FlxSprite>& sprite, double duration, double delay,
                                  TweenCallback onComplete) {
    return fadeTo(sprite, 0, duration, delay, nullptr, std::move(onComplete));
}

}  // namespace

// The paths have to be built exactly as popUpScore builds them: on a pixel stage "sick" becomes
// pixelUI/sick-pixel and the digit 7 becomes pixelUI/num7-pixel. If the two drift apart, pictures
// are uploaded that are not shown and the first hit pays the cost again. isPixelStage must have
// its final value before this runs.
void PlayState::cachePopUpScore() {
    const std::string prefix = isPixelStage ? "pixelUI/" : "";
    const std::string suffix = isPixelStage ? "-pixel" : "";
    // On the GPU as well as in memory: a picture uploaded at its first hit costs that frame.
    for (const char* name : {"sick", "good", "bad", "shit", "combo"}) uploadAhead(Paths::image(prefix + name + suffix));
    for (int i = 0; i < 10; ++i) uploadAhead(Paths::image(prefix + "num" + std::to_string(i) + suffix));
}

// Publishes the raw totals first, so a script's onRecalculateRating reads current numbers.
// Function_Stop from a script skips the built-in percentage, name and label, but the text and the
// three rating variables still go out, carrying whatever values the members hold by then. badHit
// is handed to updateScore as its miss flag, where true suppresses the bounce of the text.
void PlayState::RecalculateRating(bool badHit) {
    setOnLuas("score", Dynamic(songScore));
    setOnLuas("misses", Dynamic(songMisses));
    setOnLuas("hits", Dynamic(songHits));

    if (!isCode(callOnLuas("onRecalculateRating", {}, false), RhymbaLua::Function_Stop)) {
        // Nothing has been counted yet, so there is nothing to divide by. ratingPercent keeps its
        // value, and updateScore leaves the percentage out while the name is "?".
        if (totalPlayed < 1) {
            ratingName = "?";
        } else {
            // totalNotesHit is a sum of ratingMod weights: 8.5 over 10 counted notes gives 0.85.
            // The clamp keeps totals changed by a script from leaving the range 0 to 1.
            ratingPercent = std::clamp(totalNotesHit / totalPlayed, 0.0, 1.0);
            // An accuracy that is not a number (a script's totals) keeps the label it had.
            if (ratingPercent >= 1) {
                // A perfect 1 takes the last row directly, because the scan below uses a strict
                // less-than and stops before that row.
                if (!ratingStuff.empty() && !ratingStuff.back().empty()) ratingName = ratingStuff.back()[0].toString();
            } else if (!ratingStuff.empty()) {
                // The first threshold above the percentage wins, so the rows must be in ascending
                // order. With thresholds 0.2, 0.5 and 1, a percentage of 0.35 fails the first row
                // and takes the second. If no scanned row matches, the old name stays.
                for (size_t i = 0; i + 1 < ratingStuff.size(); ++i) {
                    const std::vector<Dynamic>& row = ratingStuff[i];
                    // Scripts can write ratingStuff by name, so a row may lack its threshold; it
                    // is passed over instead of read out of range.
                    if (row.size() < 2) continue;
                    if (ratingPercent < row[1].toFloat()) {
                        ratingName = row[0].toString();
                        break;
                    }
                }
            }
        }
        // Each later test overrides the earlier ones, so they run from the best label to the
        // worst. With 50 sicks and 3 goods the label goes from SFC to GFC; 4 misses on top make it
        // SDCB, and 10 misses make it Clear. With no judged note and no miss it stays empty.
        ratingFC = "";
        if (sicks > 0) ratingFC = "SFC";
        if (goods > 0) ratingFC = "GFC";
        if (bads > 0 || shits > 0) ratingFC = "FC";
        if (songMisses > 0 && songMisses < 10) ratingFC = "SDCB";
        else if (songMisses >= 10) ratingFC = "Clear";
    }
    updateScore(badHit);
    setOnLuas("rating", Dynamic(ratingPercent));
    setOnLuas("ratingName", Dynamic(ratingName));
    setOnLuas("ratingFC", DynamicConvert<std::optional<std::string>>::toDynamic(ratingFC));
}

// Returns true only when this call has opened the game over screen. Health at or below 0 is
// enough, and so is skipHealthCheck together with instakillOnMiss; practice mode or an earlier
// death blocks both. At health 0.4 with instakillOnMiss on, doDeathCheck(true) goes ahead and
// doDeathCheck(false) does not.
bool PlayState::doDeathCheck(bool skipHealthCheck) {
    if (!(((skipHealthCheck && instakillOnMiss) || health <= 0) && !practiceMode && !isDead)) return false;
    // Scripts are asked before anything has changed, so a stop leaves the counter, the sound and
    // the flags as they were. If health is still at or below 0, the next check asks them again.
    if (isCode(callOnLuas("onGameOver", {}, false), RhymbaLua::Function_Stop)) return false;

    if (boyfriend) boyfriend->stunned = true;
    ++deathCounter;
    paused = true;
    if (vocals) vocals->stop();
    if (FlxG::sound->music) FlxG::sound->music->stop();
    persistentUpdate = false;
    persistentDraw = false;
    // Modchart tweens and timers are switched on again, so one that was inactive at this moment
    // does not stay frozen during the game over. Either map may hold null entries.
    for (const auto& [tag, tween] : modchartTweens)
        if (tween) tween->active = true;
    for (const auto& [tag, timer] : modchartTimers)
        if (timer) timer->active = true;

    // The character's own offset is taken off its screen position: a screen x of 770 with an
    // offset of 10 passes 760. A missing character or a short positionArray counts as 0.
    const FlxPoint screen = boyfriend ? boyfriend->getScreenPosition() : FlxPoint();
    const auto positionAt = [this](size_t i) {
        return boyfriend && i < boyfriend->positionArray.size() ? boyfriend->positionArray[i] : 0.0;
    };
    openSubState(std::make_shared<GameOverSubstate>(screen.x - positionAt(0), screen.y - positionAt(1),
                                                    camFollowPos ? camFollowPos->x : 0,
                                                    camFollowPos ? camFollowPos->y : 0));
    DiscordClient::changePresence("Game Over - " + detailsText, chartText("song") + " (" + storyDifficultyText + ")",
                                  iconP2 ? iconP2->getCharacter() : std::string());
    // Closes the test at the top, so while it is set further calls return false and one death
    // raises deathCounter once.
    isDead = true;
    return true;
}

// Silences the song at once, then ends it now or after the player's note offset. The offset is in
// milliseconds and the timer wants seconds, so 150 waits 0.15 seconds; zero, a negative offset or
// ignoreNoteOffset skips the wait.
void PlayState::finishSong(bool ignoreNoteOffset) {
    updateTime = false;
    if (FlxG::sound->music) FlxG::sound->music->setVolume(0);
    if (vocals) {
        vocals->setVolume(0);
        vocals->pause();
    }
    if (ClientPrefs::noteOffset <= 0 || ignoreNoteOffset) {
        endSong();
    } else {
        finishTimer = FlxTimer::create();
        // The timer may fire after this state is gone, so the weak pointer is tested before the
        // captured this is used.
        finishTimer->start(ClientPrefs::noteOffset / 1000.0, [weakSelf = weak_from_this(), this](FlxTimer&) {
            if (weakSelf.lock()) endSong();
        });
    }
}

// Null means the song may end. The current song is still at the front of storyPlaylist here, as
// moveOnFromSong erases it later, so a size below 2 means that no other song would follow and
// there is nothing to refuse. The text returned completes the sentence that endSong traces.
const char* PlayState::scriptEndRefusal() const {
    if (!isStoryMode || chartingMode || storyPlaylist.size() < 2) return nullptr;
    return scriptSongRefusal(false);
}

// False means something else took over: a refusal, a death, an achievement on screen or the chart
// editor. True means the game moved on, a script stopped the ending, or a switch was already under
// way. After an achievement, achievementEnd calls this method again to carry on.
bool PlayState::endSong() {
    // A week chained by a script song after song without the player playing them stops here,
    // the song playing on.
    if (const char* refusal = scriptEndRefusal()) {
        trace(std::string("PlayState: the song goes on: the week would go on with another song, and ") + refusal);
        return false;
    }
    // Notes left over when the song ends early cost health, both those on screen and those not
    // spawned yet, which can lead to a death here. With a songLength of 120000 and a safe zone of
    // 160, a note at 119000 counts and one at 119900 does not. At healthLoss 1, three counted
    // notes cost 0.15.
    if (!startingSong) {
        auto penalise = [this](const std::shared_ptr<Note>& note) {
            if (note && note->strumTime < songLength - Conductor::safeZoneOffset) health -= 0.05 * healthLoss;
        };
        if (notes) notes->forEach(penalise);
        for (const std::shared_ptr<Note>& note : unspawnNotes) penalise(note);
        if (doDeathCheck()) return false;
    }

    for (const auto& part : std::initializer_list<std::shared_ptr<FlxSprite>>{timeBarBG, timeBar, timeTxt})
        if (part) part->visible = false;
    canPause = false;
    endingSong = true;
    camZooming = false;
    inCutscene = false;
    updateTime = false;
    deathCounter = 0;
    seenCutscene = false;

    // The pop-up's onFinish leads back here through achievementEnd, which needs endingSong true
    // and inCutscene false, so both are set before this return.
    if (achievementObj) return false;
    // One achievement is given per pass. The next pass skips those already unlocked and looks for
    // another, until none is earned and the ending goes on.
    if (earnAchievement({"week1_nomiss", "week2_nomiss", "week3_nomiss", "week4_nomiss", "week5_nomiss", "week6_nomiss",
                         "week7_nomiss", "ur_bad", "ur_good", "hype", "two_keys", "toastie", "debugger"}))
        return false;

    // Scripts are asked once no achievement is pending. If they stop it, no score is saved and no
    // screen is switched.
    const Dynamic ret = callOnLuas("onEndSong", {}, false);
    if (isCode(ret, RhymbaLua::Function_Stop) || transitioning) return true;

    const bool validScore = chartField("validScore").toBool();
    if (validScore) {
        // The song's score against the player's bests, whatever a script made of the bests.
        const double percent = std::isnan(ratingPercent) ? 0 : ratingPercent;
        // Under the song and difficulty the player chose, whatever a script named them.
        PlayerValues::earn({ClassInfo::of<Highscore>(), ClassInfo::of<CoolUtil>()}, [&] {
            Highscore::saveScore(SongChoice::song(), songScore, SongChoice::difficulty(), percent);
        });
    }
    set_playbackRate(1);

    // The chart editor is where the song's end leads when the player came from it.
    if (PlayerValues::value(ClassInfo::of<PlayState>(), "chartingMode").toBool()) {
        openChartEditor();
        return false;
    }

    const bool practiceUsed = ClientPrefs::getGameplaySetting("practice", Dynamic(false)).toBool() ||
                              ClientPrefs::getGameplaySetting("botplay", Dynamic(false)).toBool();
    // The week goes on from the player's own run of it (its score so far) to the songs a script
    // left in its playlist; a week is completed by playing its own songs.
    const std::vector<std::string> playlist = storyPlaylist;
    PlayerValues::earn({ClassInfo::of<PlayState>(), ClassInfo::of<StoryMenuState>(), ClassInfo::of<Highscore>(),
                        ClassInfo::of<WeekData>(), ClassInfo::of<CoolUtil>()},
                       [&] {
                           // PlayState is among the classes named to earn, so the list is copied
                           // outside and written back inside, where moveOnFromSong shortens it and
                           // picks the next song from it.
                           storyPlaylist = playlist;
                           moveOnFromSong(validScore, practiceUsed);
                       });
    // A further call that gets as far as the onEndSong step returns there, so the score is not
    // saved again and the playlist does not advance twice.
    transitioning = true;
    return true;
}

void PlayState::moveOnFromSong(bool validScore, bool practiceUsed) {
    if (isStoryMode) {
        // A song a script added to the week is played and keeps its own score, not the week's.
        if (SongChoice::countForWeek()) campaignScore += songScore;
        campaignMisses += songMisses;
        // The song just played is at the front; removing it turns "a, b" into "b" and makes
        // front() the next song, as goToNextStorySong expects.
        if (!storyPlaylist.empty()) storyPlaylist.erase(storyPlaylist.begin());

        if (storyPlaylist.empty()) {
            WeekData::loadTheFirstEnabledMod();
            FlxG::sound->playMusic(Paths::music("freakyMenu"));
            cancelMusicFadeTween();
            if (FlxTransitionableState::skipNextTransIn) CustomFadeTransition::nextCamera = nullptr;
            MusicBeatState::switchState(std::make_shared<StoryMenuState>());
            const int week = SongChoice::week();
            // The index is checked for being negative before the cast, which would turn -1 into a
            // huge size_t. validScore guards only the score, so a week can be marked as completed
            // without one being saved.
            if (!practiceUsed && SongChoice::weekPlayedThrough() && week >= 0 &&
                week < static_cast<int>(WeekData::weeksList.size())) {
                const std::string& name = WeekData::weeksList[static_cast<size_t>(week)];
                StoryMenuState::weekCompleted[name] = true;
                if (validScore) Highscore::saveWeekScore(name, campaignScore, SongChoice::difficulty());
                FlxSave& save = PlayerValues::mainSave();
                if (save.data.isObject())
                    save.data.asObject().set("weekCompleted", DynamicConvert<std::map<std::string, bool>>::toDynamic(
                                                                  StoryMenuState::weekCompleted));
                save.flush();
            }
            changedDifficulty = false;
        } else {
            goToNextStorySong();
        }
    } else {
        trace("WENT BACK TO FREEPLAY??");
        WeekData::loadTheFirstEnabledMod();
        cancelMusicFadeTween();
        if (FlxTransitionableState::skipNextTransIn) CustomFadeTransition::nextCamera = nullptr;
        MusicBeatState::switchState(std::make_shared<FreeplayState>());
        FlxG::sound->playMusic(Paths::music("freakyMenu"));
        changedDifficulty = false;
    }
}

// Requires a playlist that is not empty, since front() on an empty vector is undefined;
// moveOnFromSong calls it only in that case. With the song "roses" and a difficulty part of
// "-hard", it loads the chart roses-hard from roses.
void PlayState::goToNextStorySong() {
    const std::string difficulty = CoolUtil::getDifficultyFilePath(SongChoice::difficulty());
    const std::string next = Paths::formatToSongPath(storyPlaylist.front());
    trace("LOADING NEXT SONG");
    trace(next + difficulty);

    const JsonResult chart = Song::loadFromJson(next + difficulty, next);
    if (!chart.ok() || chart.value.isNull()) {
        // Without the next chart the week cannot go on; the story menu is the way back.
        trace("PlayState: the next song of the week, " + next + difficulty + ", cannot be loaded: " + chart.error);
        // Dropping the remaining songs abandons the week, and the return comes before SONG is
        // touched.
        storyPlaylist.clear();
        WeekData::loadTheFirstEnabledMod();
        FlxG::sound->playMusic(Paths::music("freakyMenu"));
        cancelMusicFadeTween();
        MusicBeatState::switchState(std::make_shared<StoryMenuState>());
        changedDifficulty = false;
        return;
    }

    // SONG is replaced further down, so chartText still names the song that just ended: the
    // blackout follows eggnog and does not precede it.
    const bool eggnog = Paths::formatToSongPath(chartText("song")) == "eggnog";
    if (eggnog) {
        // On a 1280 by 720 screen at zoom 1 the sprite starts at -1280, -720 and spans 3840 by
        // 2160, one screen of margin on each side. The zero scroll factor keeps it in place
        // however the camera moves.
        auto blackShit =
            std::make_shared<FlxSprite>(-FlxG::width * FlxG::camera->zoom, -FlxG::height * FlxG::camera->zoom);
        blackShit->makeGraphic(FlxG::width * 3, FlxG::height * 3, FlxColor::BLACK);
        blackShit->scrollFactor.set(0, 0);
        add(blackShit);
        camHUD->visible = false;
        FlxG::sound->play(Paths::sound("Lights_Shut_off"));
    }
    FlxTransitionableState::skipNextTransIn = true;
    FlxTransitionableState::skipNextTransOut = true;
    // These are static, so the camera points outlast this state and are there for the next
    // PlayState.
    prevCamFollow = camFollow;
    prevCamFollowPos = camFollowPos;
    // The new chart must be in place before SongChoice is told about it and before the next
    // PlayState is built.
    SONG = chart.value;
    SongChoice::moveOn(SONG, SongChoice::difficulty(), next);
    if (FlxG::sound->music) FlxG::sound->music->stop();

    // Captures nothing and uses static calls only, so the delayed run after eggnog does not depend
    // on this state still existing.
    auto switchToNext = [] {
        cancelMusicFadeTween();
        MusicBeatState::switchState(LoadingState::getNextState(std::make_shared<PlayState>()));
    };
    if (eggnog) {
        FlxTimer::create()->start(1.5, [switchToNext](FlxTimer&) { switchToNext(); });
    } else {
        switchToNext();
    }
}

// Unlocks and returns the first name in the list whose condition holds, so the caller's order
// decides which comes first; nullopt means none. Charting earns nothing at all, and with
// cpuControlled set each name is skipped.
std::optional<std::string> PlayState::checkForAchievement(const std::vector<std::string>& achievesToCheck) {
    // The run as the player has it, whatever the song's scripts made of it.
    const ClassInfo* play = ClassInfo::of<PlayState>();
    auto players = [play](const char* name) { return PlayerValues::value(play, name); };
    if (players("chartingMode").toBool()) return std::nullopt;
    const bool usedPractice = ClientPrefs::getGameplaySetting("practice", Dynamic(false)).toBool() ||
                              ClientPrefs::getGameplaySetting("botplay", Dynamic(false)).toBool();
    const Dynamic weeks = PlayerValues::value(ClassInfo::of<WeekData>(), "weeksList");
    const int week = SongChoice::week();
    const Dynamic chosenWeek =
        week >= 0 && static_cast<size_t>(week) < Reflect::length(weeks) ? Reflect::index(weeks, week) : Dynamic();
    const std::string weekName = chosenWeek.isString() ? chosenWeek.asString() : std::string();
    const Dynamic difficulties = PlayerValues::value(ClassInfo::of<CoolUtil>(), "difficulties");
    const int chosen = SongChoice::difficulty();
    const Dynamic difficultyChosen = chosen >= 0 && static_cast<size_t>(chosen) < Reflect::length(difficulties)
                                         ? Reflect::index(difficulties, chosen)
                                         : Dynamic();
    for (const std::string& achievementName : achievesToCheck) {
        if (Achievements::isAchievementUnlocked(achievementName) || cpuControlled) continue;
        bool unlock = false;
        // The empty test matters because searching for an empty string succeeds in any name, and a
        // missing week would then match each "nomiss" entry. With "week3" as the week name,
        // "week3_nomiss" passes.
        if (!weekName.empty() && achievementName.find(weekName) != std::string::npos &&
            StringTools::endsWith(achievementName, "nomiss")) {
            std::string difficulty = Std::string(difficultyChosen);
            std::transform(difficulty.begin(), difficulty.end(), difficulty.begin(),
                           [](unsigned char c) { return char(std::toupper(c)); });
            // endSong checks this before moveOnFromSong adds the song's misses to the week's, so
            // the two are summed here: 0 so far and 1 in this song is no longer below 1.
            unlock = players("isStoryMode").toBool() && players("campaignMisses").toInt() + songMisses < 1 &&
                     difficulty == "HARD" && SongChoice::lastOfWeek() && !players("changedDifficulty").toBool() &&
                     !usedPractice;
        }
        if (achievementName == "ur_bad") {
            if (ratingPercent < 0.2 && !practiceMode) unlock = true;
        } else if (achievementName == "ur_good") {
            if (ratingPercent >= 1 && !usedPractice) unlock = true;
        } else if (achievementName == "roadkill_enthusiast") {
            if (Achievements::henchmenDeath >= 100) unlock = true;
        } else if (achievementName == "oversinging") {
            if (boyfriend && boyfriend->holdTimer >= 10 && !usedPractice) unlock = true;
        } else if (achievementName == "hype") {
            if (!boyfriendIdled && !usedPractice) unlock = true;
        } else if (achievementName == "two_keys") {
            if (!usedPractice && std::count(keysPressed.begin(), keysPressed.end(), true) <= 2) unlock = true;
        } else if (achievementName == "toastie") {
            if (!ClientPrefs::shaders && ClientPrefs::lowQuality && !ClientPrefs::globalAntialiasing) unlock = true;
        } else if (achievementName == "debugger") {
            if (Paths::formatToSongPath(chartText("song")) == "test" && !usedPractice) unlock = true;
        }
        if (unlock) {
            Achievements::unlockAchievement(achievementName);
            return achievementName;
        }
    }
    return std::nullopt;
}

// The pointer is cleared first because endSong returns early while it is set. For an achievement
// earned in mid-song endingSong is false, and play simply goes on.
void PlayState::achievementEnd() {
    achievementObj = nullptr;
    if (endingSong && !inCutscene) endSong();
}

// Cancelled before the pointer is dropped, otherwise the fade would go on changing the volume of
// music that the next screen uses.
void PlayState::cancelMusicFadeTween() {
    const auto& music = FlxG::sound->music;
    if (music && music->fadeTween) {
        music->fadeTween->cancel();
        music->fadeTween = nullptr;
    }
}

// The callback writes into the local through its reference, and the pop-up is started only
// afterwards, outside the earn block. An empty result tells endSong to carry on.
std::optional<std::string> PlayState::earnAchievement(const std::vector<std::string>& achievesToCheck) {
    std::optional<std::string> earned;
    PlayerValues::earn({ClassInfo::of<Achievements>()}, [&] { earned = checkForAchievement(achievesToCheck); });
    if (earned) startAchievement(*earned);
    return earned;
}

void PlayState::startAchievement(const std::string& achieve) {
    achievementObj = std::make_shared<AchievementObject>(achieve, camOther);
    achievementObj->onFinish = [this] { achievementEnd(); };
    add(achievementObj);
    trace("Giving achievement " + achieve);
}

// Judges a hit, updates the totals and then builds the pop-up. The distance is in milliseconds: a
// note at 10000, a song position of 10030 and a ratingOffset of 5 give 25. Hitting early or late
// counts the same.
void PlayState::popUpScore(const std::shared_ptr<Note>& note) {
    if (!note) return;
    const double noteDiff = std::abs(note->strumTime - Conductor::songPosition + ClientPrefs::ratingOffset);
    if (vocals) vocals->setVolume(1);
    const double rate = playbackRate;

    // Where the rating, the combo and the numbers line up.
    const double comboX = FlxG::width * 0.35;

    // At playback rate 2 a gap of 60 in song time is just 30 for the player, so dividing by the
    // rate keeps the timing windows equally wide in real time.
    std::shared_ptr<Rating> daRating = Conductor::judgeNote(note.get(), noteDiff / rate);
    if (daRating) {
        totalNotesHit += daRating->ratingMod;
        note->ratingMod = daRating->ratingMod;
        if (!note->ratingDisabled) daRating->increase();
        note->rating = daRating->name;
        if (daRating->noteSplash && !note->noteSplashDisabled) spawnNoteSplashOnNote(note);
        // Practice mode and botplay still show the splash and the pop-up but leave score and hits
        // alone. A note with ratingDisabled adds score without counting as a hit. The
        // recalculation comes last so that it sees the new totals.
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
    rating->x = comboX - 40;
    rating->y -= 60;
    // Speeds grow with the rate and accelerations with its square, so the path stays the same and
    // only its duration changes: at rate 2 the arc is flown in half the time.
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
    comboSpr->x = comboX;
    comboSpr->acceleration.y = FlxG::random.int_(200, 300) * rate * rate;
    comboSpr->velocity.y -= FlxG::random.int_(140, 160) * rate;
    comboSpr->visible = !ClientPrefs::hideHud && showCombo;
    comboSpr->x += at(ClientPrefs::comboOffset, 0);
    comboSpr->y -= at(ClientPrefs::comboOffset, 1);
    comboSpr->y += 60;
    comboSpr->velocity.x += FlxG::random.int_(1, 10) * rate;

    // Taking the index of strumLineNotes puts the picture just behind the strums. The insert
    // pushes them up, say from 12 to 13, which is why the combo and the digits look the index up
    // again.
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
    // setGraphicSize changes only the scale; updateHitbox then brings width, height and offset in
    // line with it.
    comboSpr->updateHitbox();
    rating->updateHitbox();

    const std::vector<int> digits = comboDigits(combo);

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
        // Digits stand 43 pixels apart: the first three sit at comboX - 90, comboX - 47 and comboX
        // - 4, before the player's offset.
        num->x = comboX + 43.0 * double(k) - 90;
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
        // Conductor::crochet is a beat in milliseconds, so times 0.002 is two beats in seconds:
        // 500 gives a wait of 1 second, then a fade of 0.2. The weak pointer covers a sprite that
        // is already gone, and life covers the state itself.
        fadeOut(num, 0.2 / rate, Conductor::crochet * 0.002 / rate, [this, weakNum, life = alive()](FlxTween&) {
            if (auto n = weakNum.lock(); n && !life.expired()) dropPopUp(n);
        });
        xThing = std::max(xThing, num->x);
    }
    // The combo picture is placed 50 to the right of the rightmost digit, so a fourth digit pushes
    // it along.
    comboSpr->x = xThing + 50;

    fadeOut(rating, 0.2 / rate, Conductor::crochet * 0.001 / rate, nullptr);
    std::weak_ptr<FlxSprite> weakRating = rating, weakCombo = comboSpr;
    // Starts a beat later than the rating's fade, so the rating is invisible by the time this
    // callback removes both.
    fadeOut(comboSpr, 0.2 / rate, Conductor::crochet * 0.002 / rate,
            [this, weakRating, weakCombo, life = alive()](FlxTween&) {
                if (life.expired()) return;
                if (auto c = weakCombo.lock()) dropPopUp(c);
                if (auto r = weakRating.lock()) dropPopUp(r);
            });
}

// Gives at least three digits: 7 becomes 0, 0, 7 and 1234 becomes 1, 2, 3, 4. From 10000 on the
// higher places are dropped, so 12345 shows 2, 3, 4, 5. It expects a combo that is not negative.
std::vector<int> PlayState::comboDigits(int combo) {
    std::vector<int> digits;
    if (combo >= 1000) digits.push_back(combo / 1000 % 10);
    digits.push_back(combo / 100 % 10);
    digits.push_back(combo / 10 % 10);
    digits.push_back(combo % 10);
    return digits;
}

// The true flag takes the slot out of the list instead of leaving a gap, so pop-ups do not pile up
// over a song. Removal comes before destroy, so the state no longer holds a destroyed sprite.
void PlayState::dropPopUp(const std::shared_ptr<FlxSprite>& sprite) {
    remove(sprite, true);
    sprite->destroy();
}

// Rebuilds the text from the current members, so RecalculateRating calls it after setting them.
// The percentage is cut and not rounded: 0.98765 shows as 98.76%.
void PlayState::updateScore(bool miss) {
    std::string text =
        "Score: " + std::to_string(songScore) + " | Misses: " + std::to_string(songMisses) + " | Rating: " + ratingName;
    if (ratingName != "?")
        text += " (" + Std::formatNumber15(Highscore::floorDecimal(ratingPercent * 100, 2)) + "%) - " +
                ratingFC.value_or("");
    if (scoreTxt) scoreTxt->setText(text);
    if (ClientPrefs::scoreZoom && !miss && !cpuControlled && scoreTxt) {
        // A bounce still running is cancelled first, otherwise two tweens would pull at the same
        // scale during quick hits. Each hit then restarts from 1.075 and settles at 1 within 0.2
        // seconds.
        if (scoreTxtTween) scoreTxtTween->cancel();
        scoreTxt->scale.set(1.075, 1.075);
        std::weak_ptr<FlxText> weak = scoreTxt;
        TweenOptions options;
        options.onComplete = [this, life = alive()](FlxTween&) {
            if (!life.expired()) scoreTxtTween = nullptr;
        };
        // Both fields go through the weak pointer, so if the text is freed in the middle of a
        // bounce the getters return 1 and the setters do nothing.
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
    // Runs after the text is set, so a script can replace it here without being overwritten by the
    // same update.
    callOnLuas("onUpdateScore", {Dynamic(miss)});
}
