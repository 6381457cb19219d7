#include "FolderSnapshot.h"
#include "FreePlaySongFixture.h"
#include "ResidentSize.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Conductor.h"
#include "FreeplayState.h"
#include "LuaMemoryBudget.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "core/Std.h"
#include "flixel/text/FlxText.h"

using namespace std::literals;

// What a song's scripts can still do once they are done, and how much they can take together:
// a closed script's leftovers (its finalizers) reach nothing, all the song's scripts share one
// memory budget, and a file that does not load stops the game for one alert only.
namespace {

namespace fs = std::filesystem;

using FolderSnapshot::readAll;

using ScriptLifetime = FreePlaySongTest;

// A value whose finalizer tries everything a script's leftovers could do to the game, and writes
// what each host function gave into mods/gc/<name>.txt (Lua's own file functions stay a script's
// own). With `hoard`, its last word says whether it could take 400 MB.
std::string haunting(bool hoard) {
    return std::string(R"(
local function haunt(name)
    local p = newproxy(true)
    getmetatable(p).__gc = function()
        local got = {}
        local function try(value) got[#got + 1] = tostring(value) end
        try(getProperty('health'))
        try(setProperty('scoreTxt.text', 'haunted ' .. name))
        try(makeLuaSprite('ghost_' .. name, '', 0, 0))
        try(addLuaSprite('ghost_' .. name))
        try(playSound('confirmMenu', 1, 'boo_' .. name))
        try(debugPrint('haunted ' .. name))
        try(addLuaScript('haunt/again'))
        try(loadSong())
)") +
           (hoard ? R"(
        try(pcall(function()
            local t = {}
            for i = 1, 400 do t[i] = string.rep('y', 1048576) .. i end
        end))
)"
                  : "") +
           R"(
        local f = io.open('mods/gc/' .. name .. '.txt', 'w')
        f:write(table.concat(got, ' '))
        f:close()
    end
    return p
end
)";
}

// What a finalizer that reached nothing wrote: every host function gave nil (and, run as its
// state closed, the memory was not there).
constexpr const char* REACHED_NOTHING = "nil nil nil nil nil nil nil nil";
const std::string REACHED_NOTHING_CAPPED = std::string(REACHED_NOTHING) + " false";

std::string ask(RhymbaLua& script, const std::string& code) {
    return Std::string(script.call("eval"sv, std::vector<Dynamic>{Dynamic(code)}));
}

}  // namespace

// A finalizer runs when Lua collects its value, which may be long after its script is done: once
// the script has closed itself, once it is removed, and when the song ends (Lua runs every
// finalizer left as it closes a state). Each time its host functions do nothing, so it can neither
// change the song nor the screen after it, nor send the player back into the song.
TEST_F(ScriptLifetime, AClosedScriptsFinalizersReachNothing) {
    auto game = playFromFreePlay("Dad Aduder", [] {
        fs::create_directories("mods/gc");
        writeFile("mods/haunt/again.lua", "io.open('mods/gc/again.txt', 'w'):close()");
        writeFile("mods/scripts/a_ended.lua",
                  haunting(true) + "function onCreate() luaDebugMode = true keep = haunt('ended') end\n" + EVAL_LUA);
        // The value is dropped as onCreate returns; collecting at every step, Lua finalizes it
        // during the next writes the game makes into the closed script.
        writeFile("mods/scripts/b_closed.lua", haunting(false) + "function onCreate()\n"
                                                                 "    collectgarbage('setpause', 0)\n"
                                                                 "    collectgarbage('setstepmul', 1000000)\n"
                                                                 "    collectgarbage()\n"
                                                                 "    local dropped = haunt('closed')\n"
                                                                 "    close()\n"
                                                                 "end\n");
        writeFile("mods/scripts/c_removed.lua",
                  haunting(true) + "function onCreate() keep = haunt('removed') end\n"
                                   "function onBeatHit() if curBeat >= 1 then removeLuaScript('scripts/c_removed') end "
                                   "end\n");
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    ASSERT_EQ(g.luaArray.size(), 3u);
    RhymbaLua& watcher = *g.luaArray[0];
    EXPECT_TRUE(g.luaArray[1]->closed);
    for (int i = 0; i < 200; ++i) g.setOnLuas("poke", Dynamic("poke " + std::to_string(i)));
    for (int i = 0; i < 60 * 3 && g.luaArray.size() == 3; ++i) run(1);
    ASSERT_EQ(g.luaArray.size(), 2u) << "c_removed removed itself";
    run(30);

    struct Case {
        const char* name;
        std::string wrote;
    };
    for (const Case& c : {Case{"closed", REACHED_NOTHING}, Case{"removed", REACHED_NOTHING_CAPPED}}) {
        const std::string name = c.name;
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists("mods/gc/" + name + ".txt")) << "the finalizer ran during the song";
        EXPECT_EQ(readAll("mods/gc/" + name + ".txt"), c.wrote);
        EXPECT_EQ(ask(watcher, std::string("return tostring(luaSpriteExists('ghost_") + name +
                                   "')) .. ' ' .. tostring(luaSoundExists('boo_" + name + "'))"),
                  "false false");
    }
    EXPECT_EQ(current<PlayState>(), game) << "still the same song";
    EXPECT_EQ(g.scoreTxt->text().find("haunted"), std::string::npos);
    for (const auto& line : g.luaDebugGroup->members)
        if (line) {
            EXPECT_EQ(line->text().find("haunted"), std::string::npos) << line->text();
        }
    EXPECT_FALSE(fs::exists("mods/gc/again.txt")) << "no script was started";
    EXPECT_EQ(g.luaArray.size(), 2u);

    // The song ends (after the pop-up of the achievement it earns); free play comes back and stays.
    ask(watcher, "endSong()");
    game.reset();
    for (int i = 0; i < 60 * 10 && !current<FreeplayState>(); ++i) run(1);
    runFor(1);
    EXPECT_NE(current<FreeplayState>(), nullptr);
    EXPECT_EQ(PlayState::instance, nullptr);
    ASSERT_TRUE(fs::exists("mods/gc/ended.txt")) << "the finalizer ran as the song ended";
    EXPECT_EQ(readAll("mods/gc/ended.txt"), REACHED_NOTHING_CAPPED);
    EXPECT_FALSE(fs::exists("mods/gc/again.txt"));
    runFor(2);
    EXPECT_NE(current<FreeplayState>(), nullptr) << "the player is not sent back into the song";
    keep("_after_the_song");
}

// A finalizer that raises an error is a line in the log, however it reached its value: Lua runs
// it where a collection ends, here inside the writes the game makes into the state between hooks,
// where nothing catches an error. The song plays on. A value made from another shares its
// finalizer, one written again replaces it, and the metatable's own guard cannot be taken away.
TEST_F(ScriptLifetime, AFinalizersErrorIsALineInTheLog) {
    ::testing::internal::CaptureStdout();
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile(
            "mods/scripts/failing.lua",
            "function onCreate()\n"
            "    collectgarbage('setpause', 0) collectgarbage('setstepmul', 1000000) collectgarbage()\n"
            "    local a = newproxy(true)\n"
            "    getmetatable(a).__gc = function() error('first') end\n"
            "    getmetatable(a).__gc = function() error('written again') end\n"
            "    local shared = newproxy(a)\n"
            "    local b = newproxy(true)\n"
            "    debug.getmetatable(b).__gc = function() error('through debug') end\n"
            "    local c = newproxy(true)\n"
            "    getmetatable(c).__gc = function() error({}) end\n"
            "    ok, refused = pcall(function() getmetatable(b).__metatable = nil end)\n"
            "    sameTable = getmetatable(a) == getmetatable(shared) and getmetatable(b) == debug.getmetatable(b)\n"
            "end\n" +
                std::string(EVAL_LUA));
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    ASSERT_EQ(g.luaArray.size(), 1u);
    for (int i = 0; i < 200; ++i) g.setOnLuas("poke", Dynamic("poke " + std::to_string(i)));
    runFor(1);
    const std::string traced = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(current<PlayState>(), game) << "still the same song";
    const auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = traced.find(line); at != std::string::npos; at = traced.find(line, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("ERROR (__gc): mods/scripts/failing.lua:5: written again\n"), 2u) << traced;
    EXPECT_EQ(count("ERROR (__gc): mods/scripts/failing.lua:8: through debug\n"), 1u);
    EXPECT_EQ(count("ERROR (__gc): (an error that is not a text)\n"), 1u);
    EXPECT_EQ(count(": first"), 0u);
    RhymbaLua& script = *g.luaArray[0];
    EXPECT_EQ(ask(script, "return tostring(ok) .. ' ' .. tostring(refused) .. ' ' .. tostring(sameTable)"),
              "false mods/scripts/failing.lua:11: a proxy's __metatable is the game's true");
    const double before = Conductor::songPosition;
    runFor(1);
    EXPECT_GT(Conductor::songPosition, before + 500);
}

// Six copies of a script that keeps 200 MB share the song's 256 MiB: the first gets its memory,
// the others "not enough memory", and the song plays on.
TEST_F(ScriptLifetime, AllTheSongsScriptsShareOneMemoryBudget) {
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/hoard/big.lua", "function onCreate()\n"
                                        "    luaDebugMode = true\n"
                                        "    local block = string.rep('x', 1048576)\n"
                                        "    hoard = {}\n"
                                        "    for i = 1, 200 do hoard[i] = block .. i end\n"
                                        "    done = true\n"
                                        "end\n");
        writeFile("mods/scripts/copies.lua",
                  "function onCreate() for i = 1, 6 do addLuaScript('hoard/big', true) end end");
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    ASSERT_EQ(g.luaArray.size(), 7u);
    int full = 0;
    for (const std::shared_ptr<RhymbaLua>& script : g.luaArray)
        if (script->getBool("done")) ++full;
    EXPECT_EQ(full, 1);
    EXPECT_LE(g.scriptMemory->used(), LuaMemoryBudget::CAP);
    EXPECT_GT(g.scriptMemory->used(), size_t(200) << 20);
    const std::vector<std::string> red = lines(g, FlxColor::RED);
    ASSERT_FALSE(red.empty());
    EXPECT_EQ(red[0].rfind("ERROR (onCreate): not enough memory", 0), 0u) << red[0];

    const double before = Conductor::songPosition;
    runFor(2);
    EXPECT_EQ(current<PlayState>(), game);
    EXPECT_GT(Conductor::songPosition, before + 1500);
    EXPECT_LE(g.scriptMemory->used(), LuaMemoryBudget::CAP);
}

// A script starting broken files in a loop: the first failure shows the song's one alert, every
// failure is a red line and a line in the log, and the song plays on. The song its script restarts
// shows none: the alert is one for the song the player chose.
TEST_F(ScriptLifetime, AFileThatDoesNotLoadShowsOneAlertASong) {
    ::testing::internal::CaptureStdout();
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/broken/bad.lua", "function onCreate(");
        writeFile("mods/broken/worse.lua", "error('worse')");
        writeFile("mods/scripts/loop.lua", "function onCreate()\n"
                                           "    for i = 1, 50 do addLuaScript('broken/bad') end\n"
                                           "    for i = 1, 50 do addLuaScript('broken/worse') end\n"
                                           "end\n" +
                                               std::string(EVAL_LUA));
    });
    const std::string traced = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind("Error on lua script! | mods/broken/bad.lua:1:", 0), 0u) << alerts[0];
    EXPECT_EQ(g.luaArray.size(), 101u) << "each failed file stays in the list, as ever";
    // The 50 failures of each file, as one counted line each.
    const std::vector<std::string> red = lines(g, FlxColor::RED);
    ASSERT_EQ(red.size(), 2u);
    EXPECT_EQ(red[0], "Error on lua script! mods/broken/worse.lua:1: worse (\xC3\x97"
                      "50)");
    EXPECT_EQ(red[1].rfind("Error on lua script! mods/broken/bad.lua:1:", 0), 0u) << red[1];
    EXPECT_EQ(red[1].substr(red[1].size() - 6), "(\xC3\x97"
                                                "50)")
        << red[1];
    EXPECT_NE(traced.find(red[1] + "\n"), std::string::npos) << "the log counts them too";

    const double before = Conductor::songPosition;
    runFor(1);
    EXPECT_EQ(current<PlayState>(), game);
    EXPECT_GT(Conductor::songPosition, before + 500);

    // The script that started them is the last in the list: it joins it once its onCreate is over.
    ask(*g.luaArray.back(), "restartSong(true)");
    game.reset();
    run(2);
    auto again = current<PlayState>();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again.get(), &g);
    EXPECT_EQ(again->luaArray.size(), 101u);
    EXPECT_EQ(alerts.size(), 1u) << "a script's restart is the song the player chose, whose alert was shown";
}

// A mod of 200 broken scripts, each of its own name, beside one that works: the song shows one
// alert, each failure is a red line and a line in the log, the broken scripts are not among the
// running ones, and the player pauses with the pause key and leaves for free play.
TEST_F(ScriptLifetime, TwoHundredBrokenScriptsShowOneAlertAndThePlayerCanLeave) {
    const auto broken = [](int i) {
        char name[40];
        std::snprintf(name, sizeof name, "mods/scripts/broken%03d.lua", i);
        return std::string(name);
    };
    ::testing::internal::CaptureStdout();
    auto game = playFromFreePlay("Dad Aduder", [&] {
        // Failing as the compiler and as the main chunk, in turn.
        for (int i = 0; i < 200; ++i) writeFile(broken(i), i % 2 ? "function onCreate(" : "error('broken')");
        writeFile("mods/scripts/works.lua", EVAL_LUA);
    });
    const std::string traced = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Error on lua script! | " + broken(0) + ":1: broken");
    ASSERT_EQ(g.luaArray.size(), 201u);
    for (int i = 0; i < 200; ++i)
        EXPECT_NE(traced.find("Error on lua script! " + broken(i) + ":1:"), std::string::npos) << broken(i);
    const std::vector<std::string> red = lines(g, FlxColor::RED);
    ASSERT_EQ(red.size(), 35u) << "as many as the screen holds";
    EXPECT_EQ(red[0].rfind("Error on lua script! " + broken(199) + ":1:", 0), 0u) << red[0];
    EXPECT_EQ(red[34].rfind("Error on lua script! " + broken(165) + ":1:", 0), 0u) << red[34];
    EXPECT_EQ(eval(g, "local names = getRunningScripts() return #names .. ' ' .. names[1]"),
              "1 mods/scripts/works.lua");

    runFor(1);
    EXPECT_EQ(current<PlayState>(), game);
    tap(SDLK_ESCAPE);
    run(1);
    leaveThroughThePauseMenu<FreeplayState>(game);
    EXPECT_EQ(alerts.size(), 1u);
}

// What inline code makes draws on the song's budget with its Lua states: lists grown, texts joined
// or replaced, records filled and lists of long texts are refused past it with "not enough
// memory", kept values included, and the run that asked ends there. The song plays on, the game
// stays well under a gigabyte, and what the code lets go is given back to the budget.
TEST_F(ScriptLifetime, InlineCodesValuesShareTheSongsBudget) {
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/scripts/inline.lua", "function onCreate() luaDebugMode = true end\n"
                                             "function run(code) return tostring(runHaxeCode(code)) end\n" +
                                                 std::string(EVAL_LUA));
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    const size_t limit = ResidentSize::limit(ResidentSize::now());
    RhymbaLua& script = *g.luaArray.back();
    const size_t before = g.scriptMemory->used();
    const auto run = [&](const std::string& code) {
        return Std::string(script.call("run"sv, std::vector<Dynamic>{Dynamic(code)}));
    };
    ASSERT_EQ(run("kept = []; 1"), "1");

    struct Case {
        const char* what;
        const char* code;
    };
    const Case cases[] = {
        {"a list grown at once", "b = []; b.resize(16777216); b.length"},
        {"lists grown and kept", "for (i in 0...8) { var a = []; a.resize(2000000); kept.push(a); } kept.length"},
        {"a text doubled", "s = 'x'; for (i in 0...40) s = s + s; s.length"},
        {"a text doubled in place", "var t = 'y'; for (i in 0...40) t += t; t.length"},
        {"long texts kept in a list",
         "var s = StringTools.lpad('', 'y', 1048576); texts = []; for (i in 0...600) texts.push(s + i); texts.length"},
        {"a record of long keys",
         "var k = StringTools.lpad('', 'k', 1000000); o = {}; for (i in 0...600) o[k + i] = i; 0"},
        {"a list joined to itself", "var a = []; a.resize(1000000); for (i in 0...20) a = a.concat(a); a.length"},
        {"a text replaced",
         "StringTools.replace(StringTools.lpad('', 'z', 1000000), '', StringTools.lpad('', 'w', 1000))"},
        {"texts split",
         "var s = StringTools.lpad('', 'q', 1048576); parts = []; for (i in 0...20) parts.push(s.split('')); 0"},
    };
    // Lua's own garbage, not yet collected, comes and goes beside it.
    const size_t slack = size_t(4) << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> had = lines(g, FlxColor::RED);
        EXPECT_EQ(run(c.code), "nil");
        // A new line, or the same line counted once more.
        const std::vector<std::string> red = lines(g, FlxColor::RED);
        ASSERT_FALSE(red.empty());
        EXPECT_TRUE(had.empty() || red[0] != had[0]) << red[0];
        EXPECT_NE(red[0].find(" - hscript:1: not enough memory"), std::string::npos) << red[0];
        EXPECT_LE(g.scriptMemory->used(), LuaMemoryBudget::CAP);
        EXPECT_LT(ResidentSize::now(), limit);
        // What the code lets go is given back.
        run("kept = []; b = null; s = null; texts = null; o = null; parts = null; 0");
        EXPECT_LE(g.scriptMemory->used(), before + slack);
    }

    // What the code keeps leaves that much less to Lua.
    ASSERT_EQ(run("hoard = []; hoard.resize(4000000); hoard.length"), "4000000");
    EXPECT_EQ(eval(g, "local ok, e = pcall(string.rep, 'x', 100 * 1048576) return tostring(ok) .. ' ' .. tostring(e)"),
              "false not enough memory");
    run("hoard = null; 0");
    EXPECT_LE(g.scriptMemory->used(), before + slack);
    EXPECT_EQ(eval(g, "return #string.rep('x', 100 * 1048576)"), "104857600");
    EXPECT_EQ(run("var a = [1, 2]; a.push(3); a.join('-')"), "1-2-3");

    const double position = Conductor::songPosition;
    runFor(1);
    EXPECT_EQ(current<PlayState>(), game);
    EXPECT_GT(Conductor::songPosition, position + 500);
}

// A text a script makes or sets, however it sets it, is cut to what a screen could ever show, with
// a line in the log saying so; the song plays on.
TEST_F(ScriptLifetime, AHugeTextIsCut) {
    ::testing::internal::CaptureStdout();
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/scripts/texts.lua", "function onCreate()\n"
                                            "    huge = string.rep('x', 20 * 1048576)\n"
                                            "    makeLuaText('big', huge, 0, 0, 0)\n"
                                            "    addLuaText('big')\n"
                                            "end\n" +
                                                std::string(EVAL_LUA));
    });
    const std::string traced = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    const size_t limit = ResidentSize::limit(ResidentSize::now());
    struct Case {
        const char* how;
        std::string code;
        std::string text;
    };
    const std::string cutAt = std::to_string(FlxText::TEXT_LIMIT);
    const Case cases[] = {
        {"makeLuaText", "return #getTextString('big')", cutAt},
        {"setTextString", "setTextString('big', huge .. 'y') return #getTextString('big')", cutAt},
        {"setProperty", "setProperty('scoreTxt.text', huge) return #getProperty('scoreTxt.text')", cutAt},
        {"inline code",
         "runHaxeCode(\"game.scoreTxt.text = StringTools.lpad('', 'q', 1000000)\") return "
         "getProperty('scoreTxt.text'):sub(1, 3) .. #getProperty('scoreTxt.text')",
         "qqq" + cutAt},
        // A character of several bytes at the cut is left out whole.
        {"several bytes",
         "setTextString('big', string.rep('x', 65535) .. '\\226\\128\\166' .. huge) return "
         "#getTextString('big')",
         "65535"},
        {"a short text as it is", "setTextString('big', 'short') return getTextString('big')", "short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_EQ(eval(g, c.code), c.text);
        EXPECT_LT(ResidentSize::now(), limit);
    }
    EXPECT_NE(traced.find("FlxText: a text of 20971520 bytes is cut to its first " + cutAt), std::string::npos)
        << traced.substr(0, 2000);
    const double position = Conductor::songPosition;
    runFor(1);
    EXPECT_EQ(current<PlayState>(), game);
    EXPECT_GT(Conductor::songPosition, position + 500);
}

// Each way a script could look for the metatable behind a proxy's stand-in (the stand-in's own
// metatable, through getmetatable and debug.getmetatable, a file's metatable and its methods) finds
// only a stand-in, and every kind of finalizer given, however, runs guarded: once collected between
// hooks, each is one line in the log, and the song plays on. A finalizer that hoards memory there
// is held by the song's budget.
TEST_F(ScriptLifetime, EveryFinalizerRunsGuarded) {
    ::testing::internal::CaptureStdout();
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/scripts/routes.lua", R"(
function onCreate()
    collectgarbage('setpause', 0) collectgarbage('setstepmul', 1000000) collectgarbage()
    local reaches = {
        plain = function(p) return getmetatable(p) end,
        debug = function(p) return debug.getmetatable(p) end,
        standInMeta = function(p) return getmetatable(getmetatable(p)).__index end,
        standInDebugMeta = function(p) return debug.getmetatable(getmetatable(p)).__index end,
        standInIndex = function(p) return getmetatable(p).__index end,
        file = function() return getmetatable(io.stdout).__index end,
        fileField = function() return io.stdout.__index end,
    }
    found = {}
    for name, reach in pairs(reaches) do
        local p = newproxy(true)
        local ok, got = pcall(reach, p)
        found[#found + 1] = name .. '=' .. (ok and (got == getmetatable(p) and 'stand-in' or type(got)) or 'error')
        local mt = ok and type(got) == 'table' and got ~= getmetatable(io.stdout).__index and got or getmetatable(p)
        mt.__gc = function() error('route ' .. name) end
    end
    table.sort(found)
    found = table.concat(found, ' ')
    local kinds = {
        callable = setmetatable({}, {__call = function() error('callable table') end}),
        number = 42,
    }
    local u = newproxy(true)
    getmetatable(u).__call = function() error('callable userdata') end
    kinds.userdata = u
    for name, value in pairs(kinds) do getmetatable(newproxy(true)).__gc = value end
    getmetatable(newproxy(true)).__gc = function()
        local t = {}
        for i = 1, 400 do t[i] = string.rep('y', 1048576) .. i end
    end
    getmetatable(io.stdout).__gc = function() error('route file close') end
    io.open('mods/scripts/routes.lua')
    close()
end
)");
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    const size_t limit = ResidentSize::limit(ResidentSize::now());
    ASSERT_EQ(g.luaArray.size(), 1u);
    RhymbaLua& script = *g.luaArray[0];
    EXPECT_TRUE(script.closed);
    EXPECT_EQ(Std::string(script.getGlobal("found")),
              "debug=stand-in file=table fileField=nil plain=stand-in standInDebugMeta=error standInIndex=nil "
              "standInMeta=error");
    // The script closed itself: its finalizers run only in the writes the game makes into it.
    for (int i = 0; i < 200; ++i) g.setOnLuas("poke", Dynamic("poke " + std::to_string(i)));
    EXPECT_LE(g.scriptMemory->used(), LuaMemoryBudget::CAP);
    EXPECT_LT(ResidentSize::now(), limit);
    runFor(1);
    const std::string traced = ::testing::internal::GetCapturedStdout();
    const auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = traced.find(line); at != std::string::npos; at = traced.find(line, at + 1)) ++n;
        return n;
    };
    for (const char* route : {"plain", "debug", "standInMeta", "standInDebugMeta", "standInIndex", "file", "fileField"})
        EXPECT_EQ(count(std::string(": route ") + route + "\n"), 1u) << route << "\n" << traced;
    // The files the script let go (its own, and those of Lua's own it cannot reach) close through it.
    EXPECT_GE(count(": route file close\n"), 1u);
    EXPECT_EQ(count(": callable table\n"), 1u) << traced;
    EXPECT_EQ(count(": callable userdata\n"), 1u);
    EXPECT_EQ(count("ERROR (__gc): attempt to call a number value\n"), 1u);
    EXPECT_EQ(count("ERROR (__gc): not enough memory\n"), 1u);
    EXPECT_EQ(current<PlayState>(), game) << "still the same song";
    const double position = Conductor::songPosition;
    runFor(1);
    EXPECT_GT(Conductor::songPosition, position + 500);
}
