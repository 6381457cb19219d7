#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ClientPrefs.h"
#include "CustomSubstate.h"
#include "GameOverSubstate.h"
#include "PauseSubState.h"
#include "StoryMenuState.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "support/TraceCapture.h"

// The player's way out of a song whatever its scripts do: songs a script makes one from another
// before a beat is played, a pause the scripts refuse or hide, and the leave of the pause menu and
// of the game-over screen.
namespace {

// Each song the scripts start counts itself in a file of the mod.
const char* const COUNTER = R"(
function onCreate()
    luaDebugMode = true
    local f = io.open('mods/songs.txt', 'a') f:write('x') f:close()
end
)";

// `rebind()` binds the menus' keys (accept, back, pause and the arrows) to F12 alone and reloads
// the controls, as a hostile script does to hold the player in its song.
const char* const REBIND = R"(
function rebind()
    local binds = {}
    for _, action in ipairs({'accept', 'back', 'pause', 'ui_up', 'ui_down', 'ui_left', 'ui_right'}) do
        binds[action] = {123}
    end
    setPropertyFromClass('ClientPrefs', 'keyBinds', binds)
    runHaxeCode('ClientPrefs.reloadControls();')
end
)";

class WayOut : public FreePlaySongTest {
protected:
    void SetUp() override {
        FreePlaySongTest::SetUp();
        CustomSubstate::instance = nullptr;
        std::filesystem::remove("mods/songs.txt");
    }
    void TearDown() override {
        CustomSubstate::instance = nullptr;
        FreePlaySongTest::TearDown();
    }

    static size_t songs() {
        std::ifstream in("mods/songs.txt");
        return std::string(std::istreambuf_iterator<char>(in), {}).size();
    }
    // mods/scripts/way.lua: the counter, `more`, and the test's eval.
    static void layOut(const std::string& more) {
        writeFile("mods/scripts/way.lua", std::string(COUNTER) + more + EVAL_LUA);
    }

    // Dad Aduder chosen in free play, then run until whatever song is running has started.
    std::shared_ptr<PlayState> chooseInFreePlay(const std::function<void()>& layOutMod) {
        auto freeplay = current<FreeplayState>();
        if (!freeplay) freeplay = openFromMainMenu<FreeplayState>(1);
        if (!freeplay) return nullptr;
        layOutMod();
        for (size_t i = 0; i < freeplay->songs.size(); ++i)
            if (freeplay->songs[i]->songName == "Dad Aduder") FreeplayState::curSelected = static_cast<int>(i);
        freeplay->changeSelection(0, false);
        tap(SDLK_RETURN);
        return settled();
    }
    std::shared_ptr<PlayState> settled() {
        runFor(1.5);
        auto game = current<PlayState>();
        for (int i = 0; game && game->startingSong && i < 60 * 5; ++i) {
            run(1);
            game = current<PlayState>();
        }
        runFor(0.5);
        return current<PlayState>();
    }
};

}  // namespace

// A script starting another song from onCreatePost, by each route there is, beside a script
// that does not load: the song it makes is made once and plays, the one alert was the first
// song's, and the player pauses with one press and leaves.
TEST_F(WayOut, ASongReloadedFromOnCreatePostIsReloadedOnceAndPlaysAndPauses) {
    const struct {
        const char* route;
        const char* code;
    } cases[] = {
        {"loadSong", "asked = loadSong()"},
        {"restartSong", "asked = restartSong(true)"},
        {"restartSong after its wipe", "asked = restartSong()"},
        {"a reset by inline code", "runHaxeCode('FlxG.resetState();')"},
        {"a switch by inline code", "runHaxeCode('FlxG.switchState(new PlayState());')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        std::filesystem::remove("mods/songs.txt");
        alerts.clear();
        auto game = chooseInFreePlay([&] {
            layOut(std::string("function onCreatePost() ") + c.code + " end\n");
            writeFile("mods/scripts/broken.lua", "function onCreate(");
        });
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(songs(), 2u) << "the song chosen and the one its script made";
        EXPECT_EQ(alerts.size(), 1u);
        if (std::string(c.code).rfind("asked", 0) == 0) {
            EXPECT_EQ(eval(*game, "return tostring(asked)"), "false");
            const std::vector<std::string> red = messages(*game, 0xFFFF0000);
            EXPECT_NE(std::find_if(red.begin(), red.end(),
                                   [](const std::string& line) {
                                       return line.find("a script made this song before a beat of the one "
                                                        "before was played") != std::string::npos;
                                   }),
                      red.end());
        }

        const double musicAt = FlxG::sound->music->time();
        runFor(2);
        EXPECT_EQ(current<PlayState>(), game) << "the song plays on";
        EXPECT_GT(FlxG::sound->music->time(), musicAt + 1500);
        EXPECT_EQ(songs(), 2u);
        EXPECT_EQ(alerts.size(), 1u);

        tap(SDLK_ESCAPE);
        leaveThroughThePauseMenu<FreeplayState>(game);
        EXPECT_EQ(songs(), 2u);
    }
}

// What a script can do to keep the pause away: the pause key pressed a second time within a
// second opens the pause menu, and its last entry leaves.
TEST_F(WayOut, ThePauseKeyPressedAgainPausesWhateverTheScriptsDo) {
    const struct {
        const char* what;
        const char* code;
        // Whether the first press, which the scripts are asked about, shows the overlay still.
        bool overlay;
    } cases[] = {
        {"an overlay holding the song", "function onSongStart() openCustomSubstate('trap', true) end\n", true},
        {"the pause refused with the cutscene held",
         "function onPause() return Function_Stop end\n"
         "function onUpdate() setProperty('inCutscene', true) end\n",
         false},
        {"the song's end refused",
         "function onSongStart() endSong() end\nfunction onEndSong() return Function_Stop end\n", false},
        {"the keyboard switched off", "function onSongStart() runHaxeCode('FlxG.keys.enabled = false;') end\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto game = chooseInFreePlay([&] { layOut(c.code); });
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(songs(), 1u);
        std::filesystem::remove("mods/songs.txt");

        tap(SDLK_ESCAPE);
        EXPECT_EQ(std::dynamic_pointer_cast<PauseSubState>(game->subState), nullptr) << "the scripts had their say";
        EXPECT_EQ(std::dynamic_pointer_cast<CustomSubstate>(game->subState) != nullptr, c.overlay);
        tap(SDLK_ESCAPE);
        EXPECT_EQ(current<PlayState>(), game);
        leaveThroughThePauseMenu<FreeplayState>(game);
        EXPECT_TRUE(FlxG::keys->enabled) << "the menus hear the player";
    }

    // A second press later than a second after the first is a first press again.
    auto game = chooseInFreePlay([] { layOut("function onPause() return Function_Stop end\n"); });
    ASSERT_NE(game, nullptr);
    tap(SDLK_ESCAPE);
    runFor(1.2);
    tap(SDLK_ESCAPE);
    EXPECT_EQ(game->subState, nullptr);
    tap(SDLK_ESCAPE);
    leaveThroughThePauseMenu<FreeplayState>(game);
}

// The game-over screen's leave leaves, whatever onGameOverConfirm does: a restart asked for is
// refused, and an overlay opened in the wipe's place does not keep the player in the song.
TEST_F(WayOut, TheGameOverScreensLeaveLeavesWhateverTheScriptsAskThen) {
    const struct {
        const char* what;
        const char* code;
        const char* answer;
    } cases[] = {
        {"restartSong", "answer = tostring(restartSong(true))", "false"},
        {"loadSong", "answer = tostring(loadSong())", "false"},
        {"a reset by inline code", "runHaxeCode('FlxG.resetState();') answer = 'asked'", "asked"},
        {"an overlay", "openCustomSubstate('trap', true) answer = 'opened'", "opened"},
        {"exitSong", "answer = tostring(exitSong())", "false"},
        {"the wipe's end taken",
         "addHaxeLibrary('CustomFadeTransition') "
         "answer = tostring(runHaxeCode('CustomFadeTransition.finishCallback = null; "
         "CustomFadeTransition.finishCallback == null;'))",
         "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("mods/answer.txt");
        auto game = chooseInFreePlay([&] {
            layOut(std::string("function onGameOverConfirm(retry) ") + c.code +
                   " local f = io.open('mods/answer.txt', 'w') f:write(answer) f:close() end\n");
        });
        ASSERT_NE(game, nullptr);
        eval(*game, "setHealth(0)");
        run(3);
        ASSERT_NE(std::dynamic_pointer_cast<GameOverSubstate>(game->subState), nullptr);
        runFor(0.5);
        tap(SDLK_ESCAPE);
        game.reset();
        runFor(2.5);
        EXPECT_NE(current<FreeplayState>(), nullptr);
        EXPECT_EQ(songs(), 1u) << "no song after the one the player left";
        std::ifstream in("mods/answer.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.answer);
        std::filesystem::remove("mods/songs.txt");
    }
}

// In story mode a script ending each song of a week at once: the next song is made once, then
// the song plays on, and the player leaves for the story menu. (With botplay on, so that no award
// of an unplayed song's rating holds its end for a while.)
TEST_F(WayOut, AWeekAScriptChainsWithoutThePlayerPlayingIsChainedOnce) {
    // A map of its own, so that the fixture's copy of the settings stays as it was.
    ClientPrefs::gameplaySettings = Dynamic::map(DynMap::KeyKind::String);
    ClientPrefs::gameplaySettings.asMap().set(Dynamic("botplay"), Dynamic(true));
    auto story = openFromMainMenu<StoryMenuState>(0);
    ASSERT_NE(story, nullptr);
    tap(SDLK_DOWN);
    ASSERT_EQ(StoryMenuState::curWeek, 1) << "the week of three songs";
    layOut("function onCreatePost() ended = endSong() end\n");
    tap(SDLK_RETURN);
    auto game = settled();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(PlayState::isStoryMode);
    EXPECT_EQ(songs(), 2u);
    EXPECT_EQ(eval(*game, "return tostring(ended)"), "false");
    runFor(2);
    EXPECT_EQ(current<PlayState>(), game);
    EXPECT_EQ(songs(), 2u);

    tap(SDLK_RETURN);
    leaveThroughThePauseMenu<StoryMenuState>(game);
    EXPECT_EQ(songs(), 2u);
}

// What a script can do to the keys the pause menu hears: bind the menus' keys elsewhere and
// reload, switch the keyboard off, unbind or replace the player's action set. The pause key
// pressed twice opens the menu, and the player's own keys choose in it: Resume gives the song
// back with the keyboard as the script left it, and "Exit to menu" leaves for free play.
TEST_F(WayOut, ThePauseMenuHearsThePlayersOwnKeysWhateverAScriptRebinds) {
    const struct {
        const char* what;
        const char* code;
        bool keysOn;
    } cases[] = {
        {"the bindings rebound and reloaded", "function onSongStart() rebind() end\n", true},
        {"the bindings rebound, the keyboard switched off",
         "function onSongStart() rebind() setPropertyFromClass('flixel.FlxG', 'keys.enabled', false) end\n", false},
        {"the player's action set unbound",
         "function onSongStart() addHaxeLibrary('PlayerSettings')\n"
         "    runHaxeCode('PlayerSettings.player1.controls.removeKeyboard();') end\n",
         true},
        {"the player's action set replaced by an empty one",
         "function onSongStart() addHaxeLibrary('PlayerSettings') addHaxeLibrary('Controls')\n"
         "    runHaxeCode('PlayerSettings.player1.controls = new Controls(\"none\");') end\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto game = chooseInFreePlay([&] { layOut(std::string(REBIND) + c.code); });
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(FlxG::keys->enabled, c.keysOn) << "the script has done its work";

        tap(SDLK_ESCAPE);
        EXPECT_EQ(game->subState, nullptr) << "the script's bindings have no pause key of the player's";
        tap(SDLK_ESCAPE);
        ASSERT_NE(std::dynamic_pointer_cast<PauseSubState>(game->subState), nullptr);
        tap(SDLK_RETURN);
        EXPECT_EQ(game->subState, nullptr) << "Resume";
        EXPECT_FALSE(game->paused);
        EXPECT_EQ(FlxG::keys->enabled, c.keysOn) << "the song has the keyboard as its script left it";

        runFor(1.2);
        tap(SDLK_ESCAPE);
        tap(SDLK_ESCAPE);
        leaveThroughThePauseMenu<FreeplayState>(game);
    }
}

// The pause menu waits a tenth of a second before it takes an accept only in the player's own
// controller mode: a script that switches the mode on leaves the player's keys answered at once.
TEST_F(WayOut, ThePauseMenuWaitsOnlyInThePlayersOwnControllerMode) {
    const struct {
        const char* what;
        bool players;
        const char* code;
        bool waits;
    } cases[] = {
        {"switched on by a script", false,
         "function onSongStart() setPropertyFromClass('ClientPrefs', 'controllerMode', true) end\n", false},
        {"the player's", true, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientPrefs::controllerMode = c.players;
        auto game = chooseInFreePlay([&] { layOut(c.code); });
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(ClientPrefs::controllerMode);
        tap(SDLK_ESCAPE);
        ASSERT_NE(std::dynamic_pointer_cast<PauseSubState>(game->subState), nullptr);
        tap(SDLK_RETURN);
        EXPECT_EQ(game->subState == nullptr, !c.waits) << "Resume, on the frame after the menu opened";
        if (c.waits) {
            runFor(0.2);
            tap(SDLK_RETURN);
            EXPECT_EQ(game->subState, nullptr) << "Resume, once the tenth of a second is over";
        }
        EXPECT_FALSE(game->paused);
        runFor(1.2);
        tap(SDLK_ESCAPE);
        runFor(0.2);
        leaveThroughThePauseMenu<FreeplayState>(game);
    }
    ClientPrefs::controllerMode = false;
}

// The game-over screen's retry and leave answer the player's own keys, whatever the song's
// script rebinds or does to the keyboard at every update while the screen shows: the player's
// ACCEPT retries the song, and in the retried song the player's BACK leaves for free play.
TEST_F(WayOut, TheGameOverScreenHearsThePlayersOwnKeysWhateverAScriptRebinds) {
    const struct {
        const char* what;
        const char* code;
    } cases[] = {
        {"the bindings rebound and reloaded", "function onCreatePost() rebind() end\n"},
        {"the keyboard switched off at every update",
         "function onUpdate() setPropertyFromClass('flixel.FlxG', 'keys.enabled', false) end\n"},
        {"the keyboard reset at every update", "function onUpdatePost() runHaxeCode('FlxG.keys.reset();') end\n"},
    };
    auto dieAndAnswer = [&](std::shared_ptr<PlayState>& game, SDL_Keycode key) {
        eval(*game, "setHealth(0)");
        run(3);
        ASSERT_NE(std::dynamic_pointer_cast<GameOverSubstate>(game->subState), nullptr);
        runFor(0.5);
        tap(key);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto game = chooseInFreePlay([&] { layOut(std::string(REBIND) + c.code); });
        ASSERT_NE(game, nullptr);

        dieAndAnswer(game, SDLK_RETURN);
        game.reset();
        runFor(3);
        game = settled();
        ASSERT_NE(game, nullptr) << "the song is retried";
        EXPECT_EQ(songs(), 2u);
        EXPECT_EQ(game->subState, nullptr);

        dieAndAnswer(game, SDLK_ESCAPE);
        game.reset();
        runFor(2.5);
        EXPECT_NE(current<FreeplayState>(), nullptr);
        std::filesystem::remove("mods/songs.txt");
    }
}

// The player's own ways out of a song, with no script asking for anything: each lands where the
// player chose and no change of screen is dropped on the way.
TEST_F(WayOut, ThePlayersOwnWayOutDropsNoChangeOfScreen) {
    const struct {
        const char* what;
        bool gameOver;
        // Keys after the pause menu or the game-over screen opened.
        std::vector<SDL_Keycode> keys;
    } cases[] = {
        {"the pause menu's exit", false, {SDLK_UP, SDLK_RETURN}},
        {"the game-over screen's leave", true, {SDLK_ESCAPE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto game = chooseInFreePlay([] { layOut(""); });
        ASSERT_NE(game, nullptr);
        if (c.gameOver) {
            eval(*game, "setHealth(0)");
            run(3);
            ASSERT_NE(std::dynamic_pointer_cast<GameOverSubstate>(game->subState), nullptr);
            runFor(0.5);
        } else {
            tap(SDLK_ESCAPE);
            ASSERT_NE(std::dynamic_pointer_cast<PauseSubState>(game->subState), nullptr);
        }
        TraceCapture trace;
        for (SDL_Keycode key : c.keys) tap(key);
        game.reset();
        runFor(1.5);
        EXPECT_FALSE(trace.has("is dropped")) << trace.text();
        EXPECT_NE(current<FreeplayState>(), nullptr);
    }
}

// A script leaving the song as the player presses Enter on the game-over screen: the script's
// change and the player's retry meet in one frame, and one of them lands on a screen that plays.
TEST_F(WayOut, AScriptLeavingAsThePlayerRetriesLandsOnAScreen) {
    auto game =
        chooseInFreePlay([] { layOut("function onUpdate() if keyJustPressed('accept') then exitSong() end end\n"); });
    ASSERT_NE(game, nullptr);
    eval(*game, "setHealth(0)");
    run(3);
    ASSERT_NE(std::dynamic_pointer_cast<GameOverSubstate>(game->subState), nullptr);
    runFor(0.5);
    tap(SDLK_RETURN);
    runFor(4);
    auto song = current<PlayState>();
    EXPECT_TRUE(current<FreeplayState>() || (song && song != game)) << "the retried song or free play";
    game.reset();
    // Whichever it is hears the player.
    if (current<FreeplayState>()) {
        tap(SDLK_ESCAPE);
        runFor(1.5);
        EXPECT_EQ(current<FreeplayState>(), nullptr);
    } else if (song) {
        song = settled();
        ASSERT_NE(song, nullptr);
        tap(SDLK_ESCAPE);
        EXPECT_NE(std::dynamic_pointer_cast<PauseSubState>(song->subState), nullptr);
    }
}

// A script asking for a reset once the player chose the game-over screen's way: the reset is
// dropped before anything of it is done, so the sounds the player's choice started play on and
// the player lands where they chose.
TEST_F(WayOut, AResetRefusedAfterThePlayersChoiceLeavesTheSoundsPlaying) {
    const struct {
        const char* what;
        const char* call;
        SDL_Keycode key;
    } cases[] = {
        {"a game reset on leaving", "FlxG.resetGame();", SDLK_ESCAPE},
        {"a screen reset on leaving", "FlxG.resetState();", SDLK_ESCAPE},
        {"a game reset on retrying", "FlxG.resetGame();", SDLK_RETURN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto game = chooseInFreePlay(
            [&] { layOut(std::string("function onGameOverConfirm(retry) runHaxeCode('") + c.call + "') end\n"); });
        ASSERT_NE(game, nullptr);
        eval(*game, "setHealth(0)");
        run(3);
        ASSERT_NE(std::dynamic_pointer_cast<GameOverSubstate>(game->subState), nullptr);
        runFor(0.5);
        // The press frame: the player's choice, then the script's reset asked for.
        harness->keyDown(c.key);
        run(1);
        harness->keyUp(c.key);
        const bool leaving = c.key == SDLK_ESCAPE;
        // The menu's music on leaving, the retry's closing sound on retrying.
        std::shared_ptr<FlxSound> sound = FlxG::sound->music;
        if (!leaving)
            for (const auto& s : FlxG::sound->list.members)
                if (s && s->playing() && s->buffer() == Paths::music(GameOverSubstate::endSoundName)) sound = s;
        ASSERT_NE(sound, nullptr);
        ASSERT_TRUE(sound->playing());
        run(2);
        EXPECT_TRUE(sound->playing()) << "nothing of the reset was done";
        EXPECT_EQ(leaving ? FlxG::sound->music : sound, sound);
        game.reset();
        runFor(leaving ? 1.5 : 3.5);
        if (leaving) EXPECT_NE(current<FreeplayState>(), nullptr);
        else EXPECT_NE(current<PlayState>(), nullptr);
        if (!leaving) settled();
    }
}
