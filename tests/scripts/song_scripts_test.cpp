/*
 * Plays a song with Lua scripts written into a mod's folder and checks the run from two sides. The
 * scripts gather what they saw in Lua tables, which the tests fetch afterwards by calling a
 * function of the script; the game's side is read from its script list, its message lines, the
 * alerts, the captured output and the drawn pixels. The script files are written in the callback
 * handed to the start of the song, and frames must have run before results are read. The first
 * test runs four scripts side by side, the second runs inline code and then restarts the song.
 */
#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DebugLuaText.h"
#include "RhymbaLua.h"
#include "core/Std.h"
#include "sys/Alert.h"

// Names the game does not call itself are texts, numbered when first called.
using namespace std::literals;

// A mod's scripts in a song started from free play: they run, see their globals, receive the
// game's hooks with their arguments in the order they were started, and their errors show as
// message lines without stopping the song.
namespace {

// Two kinds of record are kept. note() stores a hook at its first call, so the list gives the
// order of first calls and the arguments are those of the first call, whatever follows. The
// created table copies the globals as they stand in onCreate, while lastStep and lastBeat are
// overwritten at every hit and end up with the latest values. recorded() hands all of it out in
// one table.
const char* const RECORDER = R"(
local hooks, firstArgs = {}, {}
local function note(name, ...)
    if firstArgs[name] == nil then
        firstArgs[name] = {...}
        hooks[#hooks + 1] = name
    end
end

function onCreate()
    created = {
        songName = songName, songPath = songPath, curStage = curStage, difficultyName = difficultyName,
        difficultyPath = difficultyPath, isStoryMode = isStoryMode, screenWidth = screenWidth,
        boyfriendName = boyfriendName, dadName = dadName, version = version, buildTarget = buildTarget,
        scriptName = scriptName, luaDebugMode = luaDebugMode, bpm = bpm, curBpm = curBpm,
        startedCountdown = startedCountdown, stop = Function_Stop, stopLua = Function_StopLua,
        downscroll = downscroll, healthGainMult = healthGainMult, curBeat = curBeat,
        timeBarType = timeBarType, defaultOpponentStrumY3 = defaultOpponentStrumY3
    }
    note('onCreate')
    debugPrint('recorder ', 'ready')
end
function onCreatePost() note('onCreatePost') debugPrint('first onCreatePost') end
function onUpdate(elapsed) note('onUpdate', elapsed) end
function onUpdatePost(elapsed) note('onUpdatePost', elapsed) end
function onStepHit() note('onStepHit') lastStep = curStep end
function onBeatHit() note('onBeatHit') lastBeat = curBeat end
function onSectionHit() note('onSectionHit') end
function onCountdownStarted() note('onCountdownStarted') countdownSeen = startedCountdown end
function onCountdownTick(counter) note('onCountdownTick', counter) end
function onSongStart() note('onSongStart') lengthAtStart = songLength end
function onKeyPress(key) note('onKeyPress', key) end
function onGhostTap(key) note('onGhostTap', key) end
function onRecalculateRating() note('onRecalculateRating') end

function recorded()
    return {hooks = hooks, args = firstArgs, created = created, lastStep = lastStep, lastBeat = lastBeat,
            countdown = countdownSeen, length = lengthAtStart, strumX = defaultPlayerStrumX0}
end
)";

using SongScripts = FreePlaySongTest;

}  // namespace

TEST_F(SongScripts, ScriptsOfAModReceiveTheSongsHooksAndGlobals) {
    ::testing::internal::CaptureStdout();
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/scripts/a_recorder.lua", RECORDER);
        writeFile("mods/scripts/b_second.lua", "function onCreatePost() debugPrint('second onCreatePost') end");
        writeFile("mods/scripts/c_broken.lua", "function onCreate(");
        writeFile("mods/scripts/d_debug.lua", "function onCreate() luaDebugMode = true end\n"
                                              "onBeatHit = 5\n"
                                              "function onSongStart() error('  off beat  ', 0) end\n"
                                              "function onStepHit() if curStep == 9 then close() end end");
    });
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->startingSong);
    // The key press has to come while the song runs, to give the recorder an onKeyPress; the two
    // seconds after it let the steps pass 9, where the fourth script closes.
    tap(SDLK_a);
    runFor(2);
    // No frames run after this, so the captured text and the message lines compared with it
    // further down cover the same stretch of play.
    const std::string traced = ::testing::internal::GetCapturedStdout();

    ASSERT_EQ(game->luaArray.size(), 4u) << "a script that failed stays in the list";
    // The empty name is the slot of the script that failed to load. It keeps its place, which is
    // why the debugging script is found at index 3.
    const std::vector<std::string> names{"mods/scripts/a_recorder.lua", "mods/scripts/b_second.lua", "",
                                         "mods/scripts/d_debug.lua"};
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(game->luaArray[i]->scriptName, names[i]);
    ASSERT_EQ(alerts.size(), 1u);
    // rfind with start 0 tests for a prefix, so the wording of the parser's own message after the
    // line number is left open.
    EXPECT_EQ(alerts[0].rfind("Error on lua script! | mods/scripts/c_broken.lua:1:", 0), 0u) << alerts[0];

    const Dynamic seen = game->luaArray[0]->call("recorded"sv, {});
    ASSERT_TRUE(seen.isObject()) << Std::string(seen);
    const Dynamic created = seen["created"];
    struct Global {
        const char* name;
        const char* value;
    };
    // Every value is compared as text, so strings, numbers and booleans fit one table. These are
    // the values during onCreate: startedCountdown is still false and the receptor place still 0,
    // while the checks further down find both changed once the countdown has started.
    for (const Global& g : {Global{"songName", "Dad Aduder"},
                            Global{"songPath", "dad-aduder"},
                            Global{"curStage", "stage"},
                            Global{"difficultyName", "Normal"},
                            Global{"difficultyPath", "normal"},
                            Global{"isStoryMode", "false"},
                            Global{"screenWidth", "1280"},
                            Global{"boyfriendName", "bf"},
                            Global{"dadName", "dad"},
                            Global{"version", "1.5"},
                            Global{"buildTarget", "windows"},
                            Global{"scriptName", "mods/scripts/a_recorder.lua"},
                            Global{"luaDebugMode", "false"},
                            Global{"startedCountdown", "false"},
                            Global{"stop", "1"},
                            Global{"stopLua", "2"},
                            Global{"downscroll", "false"},
                            Global{"healthGainMult", "1"},
                            Global{"curBeat", "0"},
                            Global{"timeBarType", "Time Left"},
                            Global{"defaultOpponentStrumY3", "0"}})
        EXPECT_EQ(Std::string(created[g.name]), g.value) << g.name;
    EXPECT_EQ(created["bpm"].toFloat(), PlayState::SONG["bpm"].toFloat());

    std::vector<std::string> hooks;
    for (const Dynamic& h : seen["hooks"].asArray()) hooks.push_back(h.toString());
    ASSERT_GE(hooks.size(), 2u);
    EXPECT_EQ(hooks[0], "onCreate");
    // A hook that never came gives the list's size as its position. The order check below would
    // then still pass without onUpdate, so the loop after it tests that each hook is present.
    const auto at = [&](const char* hook) { return std::find(hooks.begin(), hooks.end(), hook) - hooks.begin(); };
    EXPECT_LT(at("onCreatePost"), at("onUpdate")) << "the song is set up before its first frame";
    for (const char* hook :
         {"onCreatePost", "onUpdate", "onUpdatePost", "onCountdownStarted", "onCountdownTick", "onSongStart",
          "onStepHit", "onBeatHit", "onSectionHit", "onKeyPress", "onRecalculateRating"})
        EXPECT_NE(std::find(hooks.begin(), hooks.end(), hook), hooks.end()) << hook << " reached the script";
    const Dynamic args = seen["args"];
    // The first frame's elapsed time, one frame at 60 per second; the tolerance absorbs the
    // rounding of the number.
    EXPECT_NEAR(args["onUpdate"].at(0).toFloat(), 1.0 / 60, 1e-6);
    EXPECT_EQ(Std::string(args["onCountdownTick"]), "[0]");
    EXPECT_EQ(Std::string(args["onKeyPress"]), "[0]") << "the column of the key";
    EXPECT_EQ(Std::string(seen["countdown"]), "true");
    EXPECT_GT(seen["lastBeat"].toInt(), 2) << "curBeat is kept current";
    EXPECT_GT(seen["lastStep"].toInt(), 8);
    EXPECT_GT(seen["length"].toFloat(), 1000);
    EXPECT_GT(seen["strumX"].toFloat(), 0) << "the receptor places arrive when the countdown starts";

    // The scripts' own lines, newest on top, in the order the scripts started; the debugging
    // script's errors in red (trimmed) until it closed itself on its ninth step.
    const std::vector<std::string> white = lines(*game, FlxColor::WHITE);
    EXPECT_EQ(white, (std::vector<std::string>{"second onCreatePost", "first onCreatePost", "recorder ready"}));
    const std::vector<std::string> red = lines(*game, FlxColor::RED);
    ASSERT_FALSE(red.empty());
    EXPECT_EQ(std::count(red.begin(), red.end(), "ERROR (onSongStart): off beat"), 1);
    // The same line beat after beat stays one line with its count.
    const std::string beatError = "ERROR (onBeatHit): attempt to call a number value";
    // The bytes C3 97 are the multiplication sign in UTF-8, so this finds the line that ends in a
    // count, such as "... (×3)".
    const auto beatLine = std::find_if(
        red.begin(), red.end(), [&](const std::string& line) { return line.rfind(beatError + " (\xC3\x97", 0) == 0; });
    ASSERT_NE(beatLine, red.end());
    // Space, bracket and the two-byte sign make 4 bytes, so the substring begins at the digits;
    // stoi stops at the closing bracket, and "3)" gives 3.
    EXPECT_GE(std::stoi(beatLine->substr(beatError.size() + 4)), 2) << *beatLine;
    EXPECT_TRUE(game->luaArray[3]->closed);
    for (std::string line : red) {
        if (line == *beatLine) line = beatError;
        // A line must be traced as often as it is shown. The repeated beat error is shown only
        // with its count, so its bare text is found 0 times among the red lines and the added 1
        // makes the expected number one.
        EXPECT_EQ(std::count(red.begin(), red.end(), line) + (line == beatError),
                  [&] {
                      // Whole lines are compared, so a traced beat error with a count after it
                      // would not match the bare text.
                      std::istringstream in(traced);
                      int n = 0;
                      for (std::string l; std::getline(in, l);) n += l == line;
                      return n;
                  }())
            << "each line is traced once: " << line;
    }
    keep("_song_scripts");
}

// Inline code of a mod's script makes a sprite in the song and hands it to every script by name;
// what it adds to the interpreter lasts for the song and not into the next one.
TEST_F(SongScripts, InlineCodeDrawsInTheSongAndEndsWithIt) {
    // runHaxeCode gives back the value of the last expression, such as the list or n; the game
    // object itself arrives as nil. hadText is taken before addHaxeLibrary and hasText after it.
    // seen() changes state: it removes mySprite, so its first removal answers true and the second
    // false.
    const char* const INLINE = R"lua(
function onCreate()
    hadText = runHaxeCode('FlxText != null')
end
function onCreatePost()
    made = runHaxeCode("var s = new FlxSprite(100,100); s.makeGraphic(50,50,0xFFFF0000); game.add(s); setVar('mySprite', s); [1,2,3]")
    runHaxeCode("getVar('mySprite').scrollFactor.set(0, 0); getVar('mySprite').cameras = [game.camHUD];")
    x = runHaxeCode("getVar('mySprite').x")
    strums = runHaxeCode("var n = 0; for (note in game.strumLineNotes.members) n++; n")
    gameAlone = runHaxeCode('game')
    addHaxeLibrary('FlxText', 'flixel.text')
    hasText = runHaxeCode('FlxText != null')
end
function seen()
    return {made = made, x = x, strums = strums, gameIsNil = gameAlone == nil, hadText = tostring(hadText),
            hasText = tostring(hasText), removed = tostring(runHaxeCode("removeVar('mySprite')")),
            again = tostring(runHaxeCode("removeVar('mySprite')"))}
end
)lua";
    auto game = playFromFreePlay("Dad Aduder", [&] { writeFile("mods/scripts/inline.lua", INLINE); });
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->luaArray.size(), 1u);
    ASSERT_TRUE(game->variables.count("mySprite"));
    const Dynamic sprite = game->variables.at("mySprite");
    runFor(0.2);
    keep("_inline_code");

    // The square sits on the HUD at (100, 100); the stage never draws pure red.
    int red = 0;
    // The sprite has scroll factor 0 and is drawn by the HUD camera, so its position equals screen
    // pixels. Of the 2500 pixels more than 2025 must be opaque red, which leaves room for
    // something drawn over part of the square.
    for (int y = 100; y < 150; ++y)
        for (int x = 100; x < 150; ++x) red += harness->pixel(x, y) == 0xFFFF0000u;
    EXPECT_GT(red, 45 * 45) << "the inline-made square is drawn where it was put";

    const Dynamic seen = game->luaArray[0]->call("seen"sv, {});
    ASSERT_TRUE(seen.isObject()) << Std::string(seen);
    EXPECT_EQ(Std::string(seen["made"]), "[1,2,3]");
    EXPECT_EQ(seen["x"].toFloat(), 100);
    // Counted in onCreatePost, so all eight receptors must exist by the time that hook runs.
    EXPECT_EQ(seen["strums"].toInt(), 8) << "a game object's list is walked in place";
    EXPECT_EQ(Std::string(seen["gameIsNil"]), "true");
    // Either nil or false is accepted here; what matters is that the name was not usable before
    // the library was added.
    EXPECT_NE(Std::string(seen["hadText"]), "true");
    EXPECT_EQ(Std::string(seen["hasText"]), "true");
    EXPECT_EQ(Std::string(seen["removed"]), "true");
    EXPECT_EQ(Std::string(seen["again"]), "false");

    // Restarting makes a new song: a new interpreter, without the name the old one was given.
    tap(SDLK_RETURN);
    // The menu must be open before the next keys: one step down and Return pick its restart entry.
    ASSERT_TRUE(game->paused);
    tap(SDLK_DOWN);
    tap(SDLK_RETURN);
    runFor(0.8);
    auto again = current<PlayState>();
    ASSERT_NE(again, nullptr);
    // The old song is still held by game, so its address cannot be used again and a different
    // pointer means a new object.
    ASSERT_NE(again, game);
    ASSERT_EQ(again->luaArray.size(), 1u);
    const Dynamic next = again->luaArray[0]->call("seen"sv, {});
    // hadText is the value to look at, because the new song's onCreatePost has already added the
    // library again and hasText would be true in any case.
    EXPECT_NE(Std::string(next["hadText"]), "true") << "libraries are added again in every song";
}
