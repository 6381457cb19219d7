/*
 * Gives a script its starting global variables: a snapshot of the song, the week, the player's
 * settings and the screen. setGlobals gathers each value from the gameplay state, the chart or the
 * engine's static fields and hands it to set under the name scripts use. Small helpers turn a
 * source that is absent, or an index outside its list, into a null value, so one missing piece
 * does not stop the rest. Values that belong to play under way, such as the score and the beat,
 * start at 0, false or empty text, and nothing here refreshes them.
 */
#include "RhymbaLua.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "ClientPrefs.h"
#include "Conductor.h"
#include "CoolUtil.h"
#include "MainMenuState.h"
#include "Paths.h"
#include "PlayState.h"
#include "PlayStateInternal.h"
#include "WeekData.h"
#include "core/Reflect.h"
#include "core/StringTools.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"

namespace {

// The song-path form of a name: every blank and every one of ~ & \ ; : < > # a hyphen, every one
// of . , ' " % ? ! dropped, lower case. Not Paths::formatToSongPath, which changes only the first
// mark of each kind as the song folders are named: the script globals have always had this form.
Dynamic songPathForm(const Dynamic& name) {
    // A name that is not text stays null instead of turning into an empty path, so songPath and
    // difficultyPath are null whenever their names are.
    if (!name.isString()) return Dynamic();
    std::string out;
    // Goes byte by byte and does not merge neighbouring hyphens: "Don't Stop: Now!" becomes
    // "dont-stop--now", the colon and the blank after it giving one each. The cast to unsigned
    // char is needed because tolower is undefined for negative values, which bytes of non-ASCII
    // text can be.
    for (const char c : name.asString()) {
        if (c == ' ' || std::string_view("~&\\;:<>#").find(c) != std::string_view::npos) out += '-';
        else if (std::string_view(".,'\"%?!").find(c) == std::string_view::npos)
            out += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return Dynamic(out);
}

// The entry at the index, or null outside the list: with three entries, 2 gives the last one,
// while 3 and -1 give null.
template <class T> Dynamic entryAt(const std::vector<T>& list, int index) {
    return index >= 0 && size_t(index) < list.size() ? Dynamic(list[size_t(index)]) : Dynamic();
}

}  // namespace

// In the order scripts have always received them; values are read once, now.
void RhymbaLua::setGlobals() {
    const PlayState* game = PlayState::instance;
    // Reads one chart field by name. The chart is checked on each read, so without a loaded one
    // bpm and scrollSpeed are null instead of a field being read from nothing.
    auto chart = [](const char* key) {
        const Dynamic& song = PlayState::SONG;
        return song.isObject() || song.isInstance() ? Reflect::field(song, key) : Dynamic();
    };
    // Runs the reader only when a gameplay state exists, and gives null otherwise. A new global
    // taken from the game should go through this, since game itself may be null.
    auto fromGame = [game](auto read) { return game ? Dynamic(read(*game)) : Dynamic(); };

    set("Function_StopLua", Dynamic(Function_StopLua));
    set("Function_Stop", Dynamic(Function_Stop));
    set("Function_Continue", Dynamic(Function_Continue));
    set("luaDebugMode", Dynamic(false));
    set("luaDeprecatedWarnings", Dynamic(true));
    set("inChartEditor", Dynamic(false));

    set("curBpm", Dynamic(Conductor::bpm));
    set("bpm", chart("bpm"));
    set("scrollSpeed", chart("speed"));
    set("crochet", Dynamic(Conductor::crochet));
    set("stepCrochet", Dynamic(Conductor::stepCrochet));
    // Either the sound front end or its music may be absent; songLength is then null. The shared
    // pointer keeps the music alive while its length is read.
    const std::shared_ptr<FlxSound> music = FlxG::sound ? FlxG::sound->music : nullptr;
    set("songLength", music ? Dynamic(music->length()) : Dynamic());
    set("songName", PlayStateInternal::chartTextGlobal("song"));
    set("songPath", songPathForm(PlayStateInternal::chartTextGlobal("song")));
    set("startedCountdown", Dynamic(false));
    set("curStage", PlayStateInternal::chartTextGlobal("stage"));

    set("isStoryMode", Dynamic(PlayState::isStoryMode));
    set("difficulty", Dynamic(PlayState::storyDifficulty));
    // Looked up once so that the name and its path form agree; an index outside the list makes
    // both null.
    const Dynamic difficultyName = entryAt(CoolUtil::difficulties, PlayState::storyDifficulty);
    set("difficultyName", difficultyName);
    set("difficultyPath", songPathForm(difficultyName));
    set("weekRaw", Dynamic(PlayState::storyWeek));
    set("week", entryAt(WeekData::weeksList, PlayState::storyWeek));
    set("seenCutscene", Dynamic(PlayState::seenCutscene));

    set("cameraX", Dynamic(0));
    set("cameraY", Dynamic(0));
    set("screenWidth", Dynamic(FlxG::width));
    set("screenHeight", Dynamic(FlxG::height));

    set("curBeat", Dynamic(0));
    set("curStep", Dynamic(0));
    set("curDecBeat", Dynamic(0));
    set("curDecStep", Dynamic(0));

    set("score", Dynamic(0));
    set("misses", Dynamic(0));
    set("hits", Dynamic(0));
    set("rating", Dynamic(0));
    set("ratingName", Dynamic(""));
    set("ratingFC", Dynamic(""));
    set("version", Dynamic(StringTools::trim(MainMenuState::vexelEngineVersion)));

    set("inGameOver", Dynamic(false));
    set("mustHitSection", Dynamic(false));
    set("altAnim", Dynamic(false));
    set("gfSection", Dynamic(false));

    set("healthGainMult", fromGame([](const PlayState& g) { return g.healthGain; }));
    set("healthLossMult", fromGame([](const PlayState& g) { return g.healthLoss; }));
    set("playbackRate", fromGame([](const PlayState& g) { return g.playbackRate; }));
    set("instakillOnMiss", fromGame([](const PlayState& g) { return g.instakillOnMiss; }));
    set("botPlay", fromGame([](const PlayState& g) { return g.cpuControlled; }));
    set("practice", fromGame([](const PlayState& g) { return g.practiceMode; }));

    // One set per strum, the number ending the name: defaultPlayerStrumX0 to defaultPlayerStrumX3,
    // and likewise for the other three, 16 globals in all. The 0 is a starting value, not a
    // position read from the strums.
    for (int i = 0; i < 4; ++i) {
        set("defaultPlayerStrumX" + std::to_string(i), Dynamic(0));
        set("defaultPlayerStrumY" + std::to_string(i), Dynamic(0));
        set("defaultOpponentStrumX" + std::to_string(i), Dynamic(0));
        set("defaultOpponentStrumY" + std::to_string(i), Dynamic(0));
    }

    set("defaultBoyfriendX", fromGame([](const PlayState& g) { return g.BF_X; }));
    set("defaultBoyfriendY", fromGame([](const PlayState& g) { return g.BF_Y; }));
    set("defaultOpponentX", fromGame([](const PlayState& g) { return g.DAD_X; }));
    set("defaultOpponentY", fromGame([](const PlayState& g) { return g.DAD_Y; }));
    set("defaultGirlfriendX", fromGame([](const PlayState& g) { return g.GF_X; }));
    set("defaultGirlfriendY", fromGame([](const PlayState& g) { return g.GF_Y; }));

    set("boyfriendName", PlayStateInternal::chartTextGlobal("player1"));
    set("dadName", PlayStateInternal::chartTextGlobal("player2"));
    set("gfName", PlayStateInternal::chartTextGlobal("gfVersion"));

    set("downscroll", Dynamic(ClientPrefs::downScroll));
    set("middlescroll", Dynamic(ClientPrefs::middleScroll));
    set("framerate", Dynamic(ClientPrefs::framerate));
    set("ghostTapping", Dynamic(ClientPrefs::ghostTapping));
    set("hideHud", Dynamic(ClientPrefs::hideHud));
    set("timeBarType", Dynamic(ClientPrefs::timeBarType));
    set("scoreZoom", Dynamic(ClientPrefs::scoreZoom));
    set("cameraZoomOnBeat", Dynamic(ClientPrefs::camZooms));
    set("flashingLights", Dynamic(ClientPrefs::flashing));
    set("noteOffset", Dynamic(ClientPrefs::noteOffset));
    set("healthBarAlpha", Dynamic(ClientPrefs::healthBarAlpha));
    set("noResetButton", Dynamic(ClientPrefs::noReset));
    set("lowQuality", Dynamic(ClientPrefs::lowQuality));
    set("shadersEnabled", Dynamic(ClientPrefs::shaders));

    set("scriptName", Dynamic(scriptName));
    set("currentModDirectory", Dynamic(Paths::currentModDirectory));
    set("buildTarget", Dynamic("windows"));
}
