#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "Character.h"
#include "Conductor.h"
#include "CustomFadeTransition.h"
#include "CustomSubstate.h"
#include "DialogueBoxVexel.h"
#include "FlxUIDropDownMenuCustom.h"
#include "LoadingState.h"
#include "ModchartSprite.h"
#include "Note.h"
#include "PauseSubState.h"
#include "RhymbaLua.h"
#include "audio/SoundBuffer.h"
#include "core/Std.h"
#include "editors/CharacterEditorState.h"
#include "editors/ChartingState.h"
#include "flixel/FlxSprite.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxTransitionableState.h"
#include "flixel/text/FlxText.h"
#include "presence/DiscordRpc.h"
#include "support/FakeIpcPeer.h"
#include "support/PngBytes.h"
#include "sys/WallClock.h"
#include "ui/FlxUIInputText.h"

// A song's script steering its song: the overlay of its own, dialogue and video, events, the
// song's end, restart and exit, other songs and images, and the rich presence.
namespace {

// Holds the countdown for its dialogue the way song scripts do: the countdown is let through
// only once the call has returned.
const char* const SCRIPT = R"(
log = {}
local function note(s) log[#log + 1] = s end
local allowCountdown = false
function onCreate() luaDebugMode = true end
function onStartCountdown()
    note('countdown')
    if not allowCountdown and not skipDialogue then
        note('dialogue ' .. tostring(startDialogue('broken')))
        allowCountdown = true
        return Function_Stop
    end
    return Function_Continue
end
function onEvent(name, v1, v2) note('event ' .. name .. ' [' .. tostring(v1) .. '] [' .. tostring(v2) .. ']') end
function onResume() note('resume') end
function onCustomSubstateCreate(name) note('create ' .. name) end
function onCustomSubstateUpdate(name, elapsed) overlayFrames = (overlayFrames or 0) + 1 end
function onCustomSubstateDestroy(name) note('destroy ' .. name) end
function onUpdate() songFrames = (songFrames or 0) + 1 end
)";

class ScriptSongFlow : public FreePlaySongTest {
protected:
    void SetUp() override {
        FreePlaySongTest::SetUp();
        // As at program start.
        CustomSubstate::name = "unnamed";
        CustomSubstate::instance = nullptr;
        CustomFadeTransition::nextCamera = nullptr;
    }
    void TearDown() override {
        CustomSubstate::instance = nullptr;
        CustomFadeTransition::nextCamera = nullptr;
        FreePlaySongTest::TearDown();
    }
    std::shared_ptr<PlayState> start(const std::function<void()>& more = nullptr) {
        return playFromFreePlay("Dad Aduder", [more] {
            writeFile("mods/data/dad-aduder/script.lua", std::string(SCRIPT) + EVAL_LUA);
            writeFile("mods/data/dad-aduder/broken.json", "{\"dialogue\": [");
            if (more) more();
        });
    }
    struct Case {
        const char* code;
        std::string answer;
        // Frames to run before the code.
        int frames = 0;
    };
    void runCases(PlayState& game, std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            run(c.frames);
            EXPECT_EQ(eval(game, c.code), c.answer) << c.code;
        }
    }
};

}  // namespace

// The song's own script asked for a dialogue file that is no dialogue while it held the
// countdown: the song still got going.
TEST_F(ScriptSongFlow, DialoguesAndVideosThatCannotShowLeaveNoSongWaiting) {
    auto game = start([] {
        writeFile("mods/data/dad-aduder/empty.json", R"({"dialogue": []})");
        writeFile("mods/data/test-song/intro.json", R"({"dialogue": [
            {"portrait": "bf", "expression": "talk", "text": "hi", "boxState": "normal", "speed": 0.05}]})");
        writeFile("mods/videos/clip.mp4", "not a video");
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    EXPECT_FALSE(g.startingSong);
    EXPECT_TRUE(g.startedCountdown);
    const std::vector<std::string> red = messages(g, FlxColor::RED);
    EXPECT_NE(std::find(red.begin(), red.end(), "startDialogue: Your dialogue file is badly formatted!"), red.end());
    runCases(g,
             {
                 // Asked again from the countdown its first try started, it waited a frame.
                 {"return take()", "countdown|countdown|dialogue false|dialogue false|countdown"},
                 // Not there: the song is moved on (here: asked for its countdown once more).
                 {"skipDialogue = true return tostring(startDialogue('nowhere')) .. ' ' .. take()", "false countdown"},
                 {"return getPropertyFromClass('PlayState', 'SONG.song')", "Dad Aduder"},
                 // An empty list is the script's to deal with: nothing moves on.
                 {"return tostring(startDialogue('empty')) .. ' [' .. take() .. ']'", "false []"},
                 {"return tostring(startVideo('nope')) .. ' [' .. take() .. ']'", "false []"},
                 {"return startVideo('clip')", "true"},
             });
    const std::vector<std::string> white = messages(g, FlxColor::WHITE);
    ASSERT_GE(white.size(), 3u);
    EXPECT_EQ(white[0], "startDialogue: Trying to load dialogue: mods/data/dad-aduder/empty.json");
    EXPECT_EQ(white[1], "startDialogue: Trying to load dialogue: assets/data/dad-aduder/nowhere.json");
    EXPECT_EQ(messages(g, FlxColor::RED)[0], "startVideo: Video file not found: nope");

    // A song named "Test Song!" keeps its dialogues in data/test-song/; the box opens with the
    // music asked for.
    PlayState::SONG.asObject().set("song", Dynamic("Test Song!"));
    EXPECT_EQ(eval(g, "return startDialogue('intro', 'breakfast')"), "true");
    EXPECT_EQ(messages(g, FlxColor::WHITE)[0],
              "startDialogue: Trying to load dialogue: mods/data/test-song/intro.json");
    EXPECT_EQ(messages(g, 0xFF008000), std::vector<std::string>{"startDialogue: Successfully loaded dialogue"});
    ASSERT_NE(g.vexelDialogue, nullptr);
    EXPECT_EQ(FlxG::sound->music->buffer(), Paths::music("breakfast"));
    EXPECT_EQ(eval(g, "return startDialogue('../../../../etc/passwd')"), "false");
    EXPECT_EQ(messages(g, FlxColor::WHITE)[0], "startDialogue: Trying to load dialogue: ");
}

TEST_F(ScriptSongFlow, TheOverlayOpensAndClosesOnce) {
    auto game = start();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    runCases(g, {
                    {"take() return getPropertyFromClass('CustomSubstate', 'name') .. ' ' .. "
                     "tostring(closeCustomSubstate())",
                     "unnamed false"},
                    // Without the pause the song plays on under it.
                    {"openCustomSubstate('menu') return take()", ""},
                    {"local before = songFrames return take()", "create menu", 1},
                });
    const double musicAt = FlxG::sound->music->time();
    runFor(0.5);
    EXPECT_GT(FlxG::sound->music->time(), musicAt + 400);
    EXPECT_EQ(eval(g, "return overlayFrames > 20 and songFrames > 20"), "true");
    runCases(g, {
                    {"return tostring(closeCustomSubstate()) .. ' ' .. tostring(closeCustomSubstate())", "true false"},
                    {"return take()", "destroy menu", 1},
                    {"return getPropertyFromClass('CustomSubstate', 'name')", "menu"},
                });
    EXPECT_EQ(CustomSubstate::instance, nullptr);

    // Held, then let go: the song resumes with its hook.
    EXPECT_EQ(eval(g, "openCustomSubstate('hold', true) return tostring(getProperty('paused'))"), "true");
    run(1);
    const double heldAt = FlxG::sound->music->time();
    runFor(0.3);
    EXPECT_EQ(FlxG::sound->music->time(), heldAt);
    EXPECT_EQ(eval(g, "closeCustomSubstate() return take()"), "create hold|resume");
    run(2);
    // A later overlay without the pause lets the song play again, though the held one stopped it.
    EXPECT_FALSE(g.persistentUpdate);
    eval(g, "openCustomSubstate('again')");
    const std::string framesThen = eval(g, "return songFrames");
    run(3);
    EXPECT_NE(eval(g, "return songFrames"), framesThen);
    EXPECT_EQ(eval(g, "return take()"), "destroy hold|create again");

    // Closed by inline code, the overlay is forgotten by the next call without closing what is
    // open by then (the pause screen).
    eval(g, "runHaxeCode('game.closeSubState();')");
    run(1);
    EXPECT_EQ(g.subState, nullptr);
    g.openPauseMenu();
    run(1);
    ASSERT_NE(std::dynamic_pointer_cast<PauseSubState>(g.subState), nullptr);
    EXPECT_EQ(eval(g, "return tostring(closeCustomSubstate()) .. ' ' .. tostring(closeCustomSubstate())"),
              "true false");
    run(1);
    EXPECT_NE(std::dynamic_pointer_cast<PauseSubState>(g.subState), nullptr);
}

TEST_F(ScriptSongFlow, EventsCharactersAndLoading) {
    auto game = start([] { writeFile("mods/images/grid.png", solidPng(300, 300, 0xFF30A050)); });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    eval(g, "take()");
    runCases(g,
             {
                 {"return tostring(triggerEvent('Set Property', 'health', 0.5)) .. ' ' .. getHealth() .. ' ' .. "
                  "take()",
                  "true 0.5 event Set Property [health] [0.5]"},
                 {"triggerEvent('Hey!', 1, true) return take()", "event Hey! [1] [true]"},
                 // Values left out reach the event as no text at all, not as empty texts.
                 {"triggerEvent('Nothing Known') return take()", "event Nothing Known [nil] [nil]"},
                 {"triggerEvent('Hey!', 'bf') return take()", "event Hey! [bf] [nil]"},
                 {"triggerEvent('Nothing Known', '', '') return take()", "event Nothing Known [] []"},
                 {"return getSongPosition() == getPropertyFromClass('Conductor', 'songPosition')", "true"},
                 {"addCharacterToList('pico', 'Dad') addCharacterToList('pico', 'dad') "
                  "addCharacterToList('spooky', nil) addCharacterToList('gf-car', 'GF') return 1",
                  "1"},
                 {"precacheImage('grid') precacheSound('cancelMenu') precacheMusic('breakfast') return 1", "1"},
                 {"makeLuaSprite('pic', '', 0, 0) loadGraphic('pic', 'grid') "
                  "return getProperty('pic.frameWidth') .. ' ' .. getProperty('pic.frames.numFrames')",
                  "300 1"},
                 {"loadGraphic('pic', 'grid', 150, 150) "
                  "return getProperty('pic.frameWidth') .. ' ' .. getProperty('pic.frames.numFrames')",
                  "150 4"},
                 {"loadGraphic('pic', '') loadGraphic('nobody', 'grid') return getProperty('pic.frameWidth')", "150"},
                 {"loadFrames('pic', 'NOTE_assets') return getProperty('pic.frames.numFrames') > 4", "true"},
                 {"loadFrames('pic', '') loadFrames('nobody', 'NOTE_assets') "
                  "return getProperty('pic.frames.numFrames') > 4",
                  "true"},
             });
    ASSERT_EQ(g.dadMap.count("pico"), 1u);
    EXPECT_DOUBLE_EQ(g.dadMap["pico"]->alpha, 0.00001);
    EXPECT_EQ(g.dadGroup->members().size(), 2u) << "the opponent and pico, once";
    EXPECT_EQ(g.boyfriendMap.count("spooky"), 1u);
    EXPECT_EQ(g.gfMap.count("gf-car"), 1u);
    EXPECT_EQ(Paths::currentTrackedAssets.count("mods/images/grid.png"), 1u);
}

// One song after another: a chart that is not there, a difficulty the song does not have, a
// restart without wipes, then the way back to free play.
TEST_F(ScriptSongFlow, LoadRestartAndExit) {
    auto game = start();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(eval(*game, "local ok = pcall(loadSong, 'No Such Song') return tostring(ok) .. ' ' .. "
                          "tostring(getProperty('persistentUpdate'))"),
              "false true");
    EXPECT_EQ(Note::chartText("song"), "Dad Aduder");
    EXPECT_EQ(PlayState::storyDifficulty, 1);

    eval(*game, "loadSong('Dad Aduder', 7)");
    EXPECT_EQ(PlayState::storyDifficulty, 0) << "the first difficulty";
    EXPECT_FALSE(game->persistentUpdate);
    EXPECT_EQ(FlxG::sound->music->volume(), 0);
    runFor(1.5);
    auto easy = current<PlayState>();
    ASSERT_NE(easy, nullptr);
    EXPECT_NE(easy, game);
    EXPECT_EQ(easy->storyDifficultyText, "Easy");
    game.reset();

    // Without arguments: the running song at the running difficulty, after the wipe.
    ASSERT_FALSE(easy->luaArray.empty());
    eval(*easy, "loadSong()");
    EXPECT_EQ(current<PlayState>(), easy);
    runFor(1.5);
    auto same = current<PlayState>();
    ASSERT_NE(same, nullptr);
    EXPECT_NE(same, easy);
    EXPECT_EQ(same->storyDifficultyText, "Easy");
    EXPECT_EQ(Note::chartText("song"), "Dad Aduder");
    easy = same;
    same.reset();

    ASSERT_FALSE(easy->luaArray.empty());
    eval(*easy, "restartSong(true)");
    run(2);
    auto again = current<PlayState>();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, easy);
    easy.reset();

    PlayState::chartingMode = true;
    ASSERT_FALSE(again->luaArray.empty());
    EXPECT_EQ(eval(*again, "return exitSong()"), "true");
    EXPECT_TRUE(again->transitioning);
    EXPECT_FALSE(PlayState::chartingMode);
    EXPECT_EQ(FlxG::sound->music->buffer(), Paths::music("freakyMenu"));
    EXPECT_TRUE(FlxG::sound->music->looped);
    run(1);
    auto wipe = std::dynamic_pointer_cast<CustomFadeTransition>(again->subState);
    ASSERT_NE(wipe, nullptr);
    EXPECT_EQ(wipe->transBlack->cameras, std::vector<std::shared_ptr<FlxCamera>>{again->camOther})
        << "the wipe out is drawn on top";
    wipe.reset();
    again.reset();
    runFor(1.2);
    EXPECT_NE(current<FreeplayState>(), nullptr);
}

// A script restarting its song from onCreatePost, each time the song starts: the song is restarted
// once, the song that restart made plays on, and the player pauses with the pause key and leaves
// for free play. Once a beat of a song has been played a script restarts it as ever, and the song
// that makes may be restarted once more before its own first beat.
TEST_F(ScriptSongFlow, ASongRestartedBeforeItsFirstBeatIsRestartedOnceAndThePlayerCanLeave) {
    for (const bool skipTransition : {true, false}) {
        SCOPED_TRACE(skipTransition ? "without wipes" : "with wipes");
        const std::string ask = std::string("restartSong(") + (skipTransition ? "true" : "false") + ")";
        // Each song starts the script again, which counts the songs in a file of the mod.
        std::filesystem::remove("mods/songs.txt");
        const auto songs = [] {
            std::ifstream in("mods/songs.txt");
            return std::string(std::istreambuf_iterator<char>(in), {}).size();
        };
        const auto settled = [&] {
            runFor(1.5);
            auto game = current<PlayState>();
            for (int i = 0; game && !game->startedCountdown && i < 60 * 5; ++i) run(1);
            runFor(1);
            return current<PlayState>();
        };
        const auto layOut = [&] {
            writeFile("mods/scripts/restarter.lua",
                      "function onCreate()\n"
                      "    luaDebugMode = true\n"
                      "    local f = io.open('mods/songs.txt', 'a') f:write('x') f:close()\n"
                      "end\n"
                      "function onCreatePost() restarted = " +
                          ask + " end\n" + std::string(EVAL_LUA));
        };
        // The first case from the main menu; the next from the free play menu the last one left
        // for, the song still chosen there.
        if (current<FreeplayState>()) {
            layOut();
            tap(SDLK_RETURN);
        } else {
            playFromFreePlay("Dad Aduder", layOut);
        }
        auto game = settled();
        ASSERT_NE(game, nullptr);
        const std::vector<std::string> red = lines(*game, 0xFFFF0000);
        ASSERT_EQ(red.size(), 1u);
        EXPECT_NE(red[0].find("restartSong: a script made this song before a beat of the one before was played"),
                  std::string::npos)
            << red[0];
        runFor(2);
        EXPECT_EQ(current<PlayState>(), game) << "no further restart";
        EXPECT_EQ(eval(*game, "return tostring(restarted)"), "false");
        EXPECT_EQ(songs(), 2u) << "the song from free play and the one its restart made";

        // A beat of this song has been played: the script restarts it, and the song that makes is
        // restarted once by its own onCreatePost.
        EXPECT_EQ(eval(*game, "return tostring(" + ask + ")"), "true");
        game.reset();
        game = settled();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(songs(), 4u);
        runFor(2);
        EXPECT_EQ(current<PlayState>(), game);

        // The player's way out: the pause key, then the menu's last entry.
        tap(SDLK_ESCAPE);
        run(1);
        leaveThroughThePauseMenu<FreeplayState>(game);
        EXPECT_EQ(songs(), 4u);
    }
}

// Left with its overlay open: the overlay goes with the song.
TEST_F(ScriptSongFlow, ExitWithoutWipes) {
    auto game = start();
    ASSERT_NE(game, nullptr);
    eval(*game, "openCustomSubstate('left open')");
    run(1);
    ASSERT_NE(CustomSubstate::instance, nullptr);
    eval(*game, "exitSong(true)");
    EXPECT_EQ(CustomFadeTransition::nextCamera, nullptr);
    game.reset();
    run(2);
    EXPECT_NE(current<FreeplayState>(), nullptr) << "no wipe to wait for";
    EXPECT_EQ(CustomSubstate::instance, nullptr);
}

// The presence a script sets reaches the chat application as the game's own does.
TEST_F(ScriptSongFlow, PresenceFromAScript) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("grimtune-ipc-flow-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    const int64_t nowMs = 1700000000000;
    auto peer = std::make_unique<FakeIpcPeer>((dir / "discord-ipc-0").string());
    struct Cleanup {
        std::filesystem::path dir;
        std::unique_ptr<FakeIpcPeer>& peer;
        ~Cleanup() {
            DiscordRpc::shutdown();
            peer.reset();
            std::filesystem::remove_all(dir);
        }
    } cleanup{dir, peer};
    DiscordClient::startClient();
    DiscordRpc::process();
    peer->pump();
    peer->sendReady();
    DiscordRpc::process();
    peer->pump();

    auto game = start();
    ASSERT_NE(game, nullptr);
    WallClock::setFake([nowMs] { return nowMs; });
    eval(*game, "changePresence('In the shop', 'Browsing', 'pause', true, 30000)");
    DiscordRpc::process();
    peer->pump();
    const nlohmann::json* activity = nullptr;
    for (auto it = peer->frames.rbegin(); it != peer->frames.rend() && !activity; ++it)
        if (it->opcode == DiscordRpc::FRAME && it->body.value("cmd", "") == "SET_ACTIVITY")
            activity = &it->body["args"]["activity"];
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ((*activity)["details"], "In the shop");
    EXPECT_EQ((*activity)["state"], "Browsing");
    EXPECT_EQ((*activity)["assets"]["small_image"], "pause");
    EXPECT_EQ((*activity)["timestamps"]["start"], nowMs / 1000);
    EXPECT_EQ((*activity)["timestamps"]["end"], (nowMs + 30000) / 1000);

    eval(*game, "changePresence('Only this')");
    DiscordRpc::process();
    peer->pump();
    const auto& last = peer->frames.back();
    ASSERT_EQ(last.body.value("cmd", ""), "SET_ACTIVITY");
    EXPECT_EQ(last.body["args"]["activity"]["details"], "Only this");
    EXPECT_FALSE(last.body["args"]["activity"].contains("timestamps"));
}

// The order the guide gives for a song started from free play: the countdown, with the receptors
// and their places, comes before onCreatePost, which finds them; a song that holds its countdown
// finds them when the countdown comes.
class StartUpOrder : public FreePlaySongTest {
protected:
    std::string order(bool hold) {
        auto game = playFromFreePlay("Dad Aduder", [&] {
            writeFile("mods/data/dad-aduder/order.lua",
                      std::string("log = {}\nlocal held = ") + (hold ? "true" : "false") + R"(
local function note(s)
    log[#log + 1] = s .. ' ' .. tostring(getProperty('strumLineNotes.length')) .. ' ' ..
        ((defaultPlayerStrumX0 or 0) ~= 0 and (defaultOpponentStrumX3 or 0) ~= 0 and 'placed' or 'unplaced')
end
function onStartCountdown()
    if held then held = false; runTimer('go', 0.1) return Function_Stop end
    return Function_Continue
end
function onTimerCompleted() startCountdown() end
function onCountdownStarted() note('countdown') end
function onCreatePost() note('createPost') end
)" + EVAL_LUA);
        });
        if (!game) return "no song";
        runFor(0.5);
        return eval(*game, "return take()");
    }
};

TEST_F(StartUpOrder, TheReceptorsExistInOnCreatePost) {
    EXPECT_EQ(order(false), "countdown 8 placed|createPost 8 placed");
}

TEST_F(StartUpOrder, AHeldCountdownBringsTheReceptorsLater) {
    EXPECT_EQ(order(true), "createPost 0 unplaced|countdown 8 placed");
}

// A chart that names its song, stage and opponent by numbers (123, 4, 7) is the song "123" wherever
// it is named: the track free play's preview and the loading screen take, the speaker's chart the
// song reads, the scripts' globals, the pause menu's line, and the character and chart editors
// opened from the song.
TEST_F(ScriptSongFlow, ASongNamedByANumberIsThatNameOnEveryScreen) {
    FlxTransitionableState::skipNextTransOut = true;
    MenusTest::start<MainMenuState>();
    FlxG::save.bind("rhymba", "tunesmith42");
    run(1);
    writeFile("mods/weeks/numbers.json", R"({"songs": [["One Two Three", "bf", [10, 20, 30]]],
        "weekCharacters": ["bf", "bf", "gf"], "weekBackground": "", "weekBefore": "", "storyName": "Numbers",
        "weekName": "Numbers", "startUnlocked": true, "hiddenUntilUnlocked": false, "difficulties": ""})");
    writeFile("mods/data/one-two-three/one-two-three.json",
              R"({"song": {"song": 123, "bpm": 100, "speed": 1, "needsVoices": false, "player1": "bf",
                  "player2": 7, "gfVersion": "pico-speaker", "stage": 4, "events": [],
                  "notes": [{"sectionBeats": 4, "mustHitSection": false, "sectionNotes": []}]}})");
    std::filesystem::create_directories("mods/characters");
    std::filesystem::copy_file(std::string(GRIMTUNE_ASSETS_DIR) + "/characters/dad.json", "mods/characters/7.json",
                               std::filesystem::copy_options::overwrite_existing);
    writeFile("mods/stages/4.json", R"({"defaultZoom": 0.9})");
    writeFile("mods/data/123/picospeaker.json",
              R"({"song": {"song": 123, "bpm": 100, "notes": [{"sectionNotes": [[5000, 1, 0], [6000, 2, 0]]}]}})");
    writeFile("mods/data/123/names.lua", EVAL_LUA);
    std::filesystem::create_directories("mods/songs/123");
    std::filesystem::copy_file(std::string(GRIMTUNE_ASSETS_DIR) + "/songs/tutorial/Inst.ogg", "mods/songs/123/Inst.ogg",
                               std::filesystem::copy_options::overwrite_existing);

    std::vector<std::pair<std::string, std::string>> seen;
    const auto trackOf = [](const std::shared_ptr<SoundBuffer>& buffer) {
        return buffer && buffer == Paths::inst("123") ? std::string("songs/123") : std::string("another");
    };
    auto freeplay = chooseOnMainMenu<FreeplayState>(1);
    ASSERT_NE(freeplay, nullptr);
    for (int i = 0; freeplay->songs[size_t(FreeplayState::curSelected)]->songName != "One Two Three" && i < 40; ++i)
        tap(SDLK_DOWN);
    ASSERT_EQ(freeplay->songs[size_t(FreeplayState::curSelected)]->songName, "One Two Three");
    tap(SDLK_SPACE);
    run(2);
    seen.emplace_back("free play's preview", trackOf(FlxG::sound->music ? FlxG::sound->music->buffer() : nullptr));
    tap(SDLK_RETURN);
    runFor(0.7);
    auto game = current<PlayState>();
    ASSERT_NE(game, nullptr);
    for (int i = 0; game->startingSong && i < 60 * 10; ++i) run(1);
    seen.emplace_back("the loading screen", trackOf(LoadingState::getSongPath()));
    seen.emplace_back("the speaker's shots",
                      std::to_string(game->gf && game->gf->animationNotes ? game->gf->animationNotes->size() : 0));
    seen.emplace_back("the scripts",
                      eval(*game, "return table.concat({songName, songPath, curStage, dadName, type(songName), "
                                  "type(curStage), type(dadName)}, ' ')"));
    game->openPauseMenu();
    run(2);
    std::string pauseLine = "none";
    if (game->subState)
        for (const auto& member : game->subState->members)
            if (auto text = std::dynamic_pointer_cast<FlxText>(member); text && text->text() == "123")
                pauseLine = "123";
    seen.emplace_back("the pause menu", pauseLine);
    game->subState->close();
    run(1);

    tap(SDLK_8);
    runFor(0.6 + 0.2 + 0.8);
    auto characters = current<CharacterEditorState>();
    ASSERT_NE(characters, nullptr);
    const auto& names = characters->characterList;
    const auto speaker = std::find(names.begin(), names.end(), "pico-speaker");
    ASSERT_NE(speaker, names.end());
    characters->charDropDown->callback(std::to_string(speaker - names.begin()));
    run(1);
    seen.emplace_back(
        "the character editor's speaker",
        std::to_string(characters->char_->animationNotes ? characters->char_->animationNotes->size() : 0));
    tap(SDLK_ESCAPE);
    runFor(0.6 + 0.2);
    game = current<PlayState>();
    ASSERT_NE(game, nullptr);
    runFor(1);

    tap(SDLK_7);
    runFor(0.6 + 0.2 + 0.8);
    auto chart = current<ChartingState>();
    ASSERT_NE(chart, nullptr);
    seen.emplace_back("the chart editor's title", chart->UI_songTitle ? chart->UI_songTitle->text() : "none");
    seen.emplace_back("the chart editor's song", chart->currentSongName);

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"free play's preview", "songs/123"},
        {"the loading screen", "songs/123"},
        {"the speaker's shots", "2"},
        {"the scripts", "123 123 4 7 string string string"},
        {"the pause menu", "123"},
        {"the character editor's speaker", "2"},
        {"the chart editor's title", "123"},
        {"the chart editor's song", "123"},
    };
    EXPECT_EQ(seen, expected);
}
