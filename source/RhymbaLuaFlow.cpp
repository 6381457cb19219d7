#include <memory>
#include <stdexcept>
#include <string>

#include "Conductor.h"
#include "CoolUtil.h"
#include "CustomFadeTransition.h"
#include "CustomSubstate.h"
#include "DialogueBoxVexel.h"
#include "FreeplayState.h"
#include "Highscore.h"
#include "LoadingState.h"
#include "MusicBeatState.h"
#include "Note.h"
#include "Paths.h"
#include "PauseSubState.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "Song.h"
#include "SongChoice.h"
#include "StoryMenuState.h"
#include "WeekData.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxTransitionableState.h"
#include "flixel/util/FlxTimer.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

namespace {

void silence(const std::shared_ptr<FlxSound>& sound) {
    if (!sound) return;
    sound->pause();
    sound->setVolume(0);
}

// How deep the song is in moving itself on for a dialogue that could not start.
int goingOn = 0;

// A song held for a dialogue that cannot be shown is moved on: to its end when it was ending,
// else to the countdown. The usual script asks for its dialogue from "onStartCountdown" and only
// lets the countdown through once the call has returned; asked again from inside the countdown
// this step starts, it waits for the next frame instead of going round without end.
void goOn(PlayState& game) {
    if (goingOn > 0) {
        FlxTimer::create()->start(0, [song = HostLookup::songOf(game)](FlxTimer&) {
            PlayState* running = HostLookup::stillRunning(song);
            if (!running || running->transitioning || (!running->endingSong && running->startedCountdown)) return;
            goOn(*running);
        });
        return;
    }
    struct Depth {
        Depth() { ++goingOn; }
        ~Depth() { --goingOn; }
    } depth;
    if (game.endingSong) game.endSong();
    else game.startCountdown();
}

bool fileThere(const std::string& path) {
    return !path.empty() && (FileSystem::exists(path) || Assets::exists(path, AssetType::TEXT));
}

}  // namespace

namespace RhymbaLuaFlow {

Dynamic addCharacterToList(HostCall& call) {
    const std::string type = HostLookup::lowerCase(call.args.text(1, ""));
    const int side = type == "dad" ? 1 : (type == "gf" || type == "girlfriend") ? 2 : 0;
    HostLookup::game().addCharacterToList(call.args.text(0, ""), side);
    return {};
}

Dynamic precacheImage(HostCall& call) {
    Paths::returnGraphic(call.args.text(0, ""));
    return {};
}

Dynamic precacheSound(HostCall& call) {
    CoolUtil::precacheSound(call.args.text(0, ""));
    return {};
}

Dynamic precacheMusic(HostCall& call) {
    CoolUtil::precacheMusic(call.args.text(0, ""));
    return {};
}

Dynamic triggerEvent(HostCall& call) {
    HostLookup::game().triggerEventNote(call.args.text(0, ""), call.args.text(1), call.args.text(2));
    return Dynamic(true);
}

Dynamic startCountdown(HostCall&) {
    HostLookup::game().startCountdown();
    return Dynamic(true);
}

// The notes go first, so that none left on screen counts against the player at the end.
Dynamic endSong(HostCall& call) {
    PlayState& game = HostLookup::game();
    if (const char* refusal = game.scriptEndRefusal()) {
        call.args.tell(std::string("the week goes on with another song, and ") + refusal);
        return Dynamic(false);
    }
    game.KillNotes();
    game.endSong();
    return Dynamic(true);
}

Dynamic restartSong(HostCall& call) {
    PlayState& game = HostLookup::game();
    if (const char* refusal = game.scriptSongRefusal(true)) {
        call.args.tell(refusal);
        return Dynamic(false);
    }
    game.persistentUpdate = false;
    PauseSubState::restartSong(call.args.boolean(0));
    return Dynamic(true);
}

// A leave the song does not take (the player chose another way out) changes nothing: no wipe
// flag, music, mark or mod folder.
Dynamic exitSong(HostCall& call) {
    PlayState& game = HostLookup::game();
    const bool skipIn = FlxTransitionableState::skipNextTransIn;
    const bool skipOut = FlxTransitionableState::skipNextTransOut;
    const std::shared_ptr<FlxCamera> camera = CustomFadeTransition::nextCamera;
    if (call.args.boolean(0)) {
        FlxTransitionableState::skipNextTransIn = true;
        FlxTransitionableState::skipNextTransOut = true;
    }
    CustomFadeTransition::nextCamera = FlxTransitionableState::skipNextTransIn ? nullptr : game.camOther;
    std::shared_ptr<FlxState> menu;
    if (PlayState::isStoryMode) menu = std::make_shared<StoryMenuState>();
    else menu = std::make_shared<FreeplayState>();
    if (!MusicBeatState::switchState(menu)) {
        FlxTransitionableState::skipNextTransIn = skipIn;
        FlxTransitionableState::skipNextTransOut = skipOut;
        CustomFadeTransition::nextCamera = camera;
        const char* refusal = game.scriptSongRefusal(false);
        call.args.tell(refusal ? refusal : "the song is not left");
        return Dynamic(false);
    }
    PlayState::cancelMusicFadeTween();
    FlxG::sound->playMusic(Paths::music("freakyMenu"), 1, true);
    PlayState::changedDifficulty = false;
    PlayState::chartingMode = false;
    game.transitioning = true;
    WeekData::loadTheFirstEnabledMod();
    return Dynamic(true);
}

Dynamic getSongPosition(HostCall&) { return Dynamic(Conductor::songPosition); }

Dynamic openCustomSubstate(HostCall& call) {
    PlayState& game = HostLookup::game();
    if (call.args.boolean(1)) {
        game.pauseForOverlay();
    } else {
        // The song plays on under the overlay, also after an earlier screen held it.
        game.persistentUpdate = true;
    }
    game.openSubState(std::make_shared<CustomSubstate>(call.args.text(0, "")));
    return {};
}

// An overlay already closed some other way leaves the screen open now alone (the pause or
// game-over screen); the call still answers true and forgets the overlay.
Dynamic closeCustomSubstate(HostCall&) {
    if (!CustomSubstate::instance) return Dynamic(false);
    PlayState& game = HostLookup::game();
    if (game.subState == CustomSubstate::instance) game.closeSubState();
    CustomSubstate::instance = nullptr;
    return Dynamic(true);
}

Dynamic startDialogue(HostCall& call) {
    PlayState& game = HostLookup::game();
    const std::string key =
        "data/" + Paths::formatToSongPath(Note::chartText("song").value_or("")) + "/" + call.args.text(0, "") + ".json";
    std::string path = Paths::modFolders(key);
    if (!fileThere(path)) path = Paths::getPath(key, AssetType::TEXT);
    call.script().warn("startDialogue: Trying to load dialogue: " + path);
    if (!fileThere(path)) {
        call.script().error("startDialogue: Dialogue file not found");
        goOn(game);
        return Dynamic(false);
    }
    const Dynamic file = DialogueBoxVexel::parseDialogue(path);
    const Dynamic lines = file["dialogue"];
    // A file that is not a dialogue at all cannot be fixed by waiting: the song goes on as for a
    // missing one. An empty list is the script's to deal with.
    if (!lines.isArray() || lines.asArray().empty()) {
        call.script().error("startDialogue: Your dialogue file is badly formatted!");
        if (!lines.isArray()) goOn(game);
        return Dynamic(false);
    }
    game.startDialogue(file, call.args.text(1));
    call.script().luaTrace("startDialogue: Successfully loaded dialogue", {}, FlxColor(0xFF008000));
    return Dynamic(true);
}

Dynamic startVideo(HostCall& call) {
    const std::string name = call.args.text(0, "");
    const std::string path = Paths::video(name);
    if (!path.empty() && FileSystem::exists(path)) {
        HostLookup::game().startVideo(name);
        return Dynamic(true);
    }
    call.script().error("startVideo: Video file not found: " + name);
    return Dynamic(false);
}

// A difficulty the song does not offer reads its first one, rather than a chart file and a
// difficulty index that no list holds.
Dynamic loadSong(HostCall& call) {
    PlayState& game = HostLookup::game();
    if (const char* refusal = game.scriptSongRefusal(false)) {
        call.args.tell(refusal);
        return Dynamic(false);
    }
    std::string song = call.args.text(0, "");
    if (song.empty()) song = SongChoice::song();
    int difficulty = call.args.integer(1, -1);
    if (difficulty == -1) difficulty = SongChoice::difficulty();
    if (difficulty < 0 || static_cast<size_t>(difficulty) >= CoolUtil::difficulties.size()) difficulty = 0;

    const std::string file = Highscore::formatSong(song, difficulty);
    JsonResult chart = Song::loadFromJson(file, song);
    // The dispatcher writes the cause with the function's name, and shows it under luaDebugMode.
    if (!chart.ok()) throw std::runtime_error(chart.error);
    PlayState::SONG = chart.value;
    PlayState::storyDifficulty = difficulty;
    SongChoice::moveOn(chart.value, difficulty, song);
    game.persistentUpdate = false;
    MusicBeatState::switchState(LoadingState::getNextState(std::make_shared<PlayState>()));
    silence(FlxG::sound->music);
    silence(game.vocals);
    return {};
}

}  // namespace RhymbaLuaFlow
