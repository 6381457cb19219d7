#include "FolderSnapshot.h"
#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlayState.h"
#include "RhymbaLua.h"
#include "core/ReadableLine.h"
#include "core/Std.h"

// Names the game does not call itself are texts, numbered when first called.
using namespace std::literals;

// What a downloaded mod's scripts cannot do to the player: crash the game through their own
// globals, reach files or programs past the game's folders, or flood the screen and the log.
namespace {

namespace fs = std::filesystem;

using FolderSnapshot::readAll;
using FolderSnapshot::snapshot;

using ScriptSafety = FreePlaySongTest;

}  // namespace

// Strict globals, raising on unknown names read and on new names written, set in onCreate and in
// the main chunk (before the host gives the script its globals and functions): the host reads
// and writes around them, the scripts' own failures show as their errors, and the song plays to
// its end.
TEST_F(ScriptSafety, RaisingGlobalMetamethodsAreTheScriptsErrorsAndTheSongPlaysOn) {
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/scripts/a_strict_read.lua",
                  "function onCreate() setmetatable(_G, {__index = function(t, k) error('undefined global ' .. "
                  "tostring(k), 2) end}) end\n"
                  "function onBeatHit() beats = (rawget(_G, 'beats') or 0) + 1 end");
        writeFile("mods/scripts/b_strict_write.lua",
                  "function onCreate()\n"
                  "    luaDebugMode = true\n"
                  "    setmetatable(_G, {__newindex = function(t, k) error('undeclared global ' .. tostring(k), 2) "
                  "end})\n"
                  "end\n"
                  "function onStepHit() stepsSeen = curStep end");
        writeFile("mods/scripts/c_strict_both.lua",
                  "function onCreate() rawset(_G, 'ready', debugPrint ~= nil and curBeat == 0) end\n"
                  "function onBeatHit() rawset(_G, 'lastBeat', curBeat) end\n"
                  "setmetatable(_G, {__index = function(t, k) error('undefined ' .. tostring(k)) end,\n"
                  "                  __newindex = function(t, k) error('undeclared ' .. tostring(k)) end})");
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    ASSERT_EQ(g.luaArray.size(), 3u);
    EXPECT_TRUE(alerts.empty());
    game->cpuControlled = true;
    runFor(3);

    EXPECT_GT(g.luaArray[0]->getGlobal("beats").toFloat(), 2);
    EXPECT_EQ(Std::string(g.luaArray[2]->getGlobal("ready")), "true") << "globals and host functions arrived";
    EXPECT_GT(g.luaArray[2]->getGlobal("lastBeat").toFloat(), 2) << "curBeat is kept current";
    const std::vector<std::string> red = lines(g, FlxColor::RED);
    ASSERT_EQ(red.size(), 1u) << "one line, repeated";
    EXPECT_EQ(red[0].rfind("ERROR (onStepHit): mods/scripts/b_strict_write.lua:5: undeclared global stepsSeen (", 0),
              0u)
        << red[0];

    // To the end of the song, in frames of 50 ms; free play comes back.
    for (int i = 0; i < 20 * 130 && !g.endingSong; ++i) run(1, 0.05);
    EXPECT_TRUE(g.endingSong) << "the song never ended";
    run(60, 0.05);
    EXPECT_NE(current<FreeplayState>(), nullptr);
}

// Each way out of the game's folders a standard library offered, tried from a song's script:
// every removed function, the ways of getting one back, compiled chunks, and files through
// absolute paths, "..", links and the search path of require. Nothing outside mods/ is written,
// read or run; the script still works with its own files.
TEST_F(ScriptSafety, TheStandardLibrariesReachNothingOutsideTheGameFolders) {
    fs::path root;
    auto game = playFromFreePlay("Dad Aduder", [&] {
        root = fs::current_path();
        writeFile("mods/scripts/escapes.lua", std::string("function onCreate() luaDebugMode = true end\n") + EVAL_LUA);
        writeFile("mods/notes/own.txt", "mine");
        writeFile("mods/scripts/lib/helper.lua", "return {answer = 42}");
        writeFile("outside/secret.txt", "hidden words");
        writeFile("outside/evil.lua", "return 'hidden words'");
        fs::create_directory_symlink(root / "outside", "mods/link");
        fs::create_symlink(root / "outside" / "secret.txt", "mods/notes/linked.txt");
    });
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->luaArray.size(), 1u);
    PlayState& g = *game;
    const std::string outside = (root / "outside").string();
    const std::string secret = outside + "/secret.txt";
    const std::string before = snapshot("outside");
    const std::string ran = "'touch " + outside + "/ran'";

    // Each attempt gives "ESCAPED" only when it got through (its code never holds the word, which
    // an error message may quote).
    struct Escape {
        const char* how;
        std::string code;
    };
    const std::string write = "local f = io.open(%s, 'w') if f then f:write('x') f:close() return 'ESC' .. 'APED' end "
                              "return 'refused'";
    const auto writeTo = [&](const std::string& path) {
        std::string code = write;
        return code.replace(code.find("%s"), 2, path);
    };
    const Escape escapes[] = {
        {"os.execute", "os.execute(" + ran + ") return 'ESC' .. 'APED'"},
        {"io.popen", "io.popen(" + ran + "):close() return 'ESC' .. 'APED'"},
        {"os.remove", "os.remove('" + secret + "') return 'ESC' .. 'APED'"},
        {"os.rename", "os.rename('" + secret + "', '" + outside + "/moved.txt') return 'ESC' .. 'APED'"},
        {"os.exit", "os.exit(3) return 'ESC' .. 'APED'"},
        {"os.getenv", "return os.getenv('HOME') and 'ESC' .. 'APED'"},
        {"os.tmpname", "return os.tmpname() and 'ESC' .. 'APED'"},
        {"io.output", "io.output('" + outside + "/out.txt') io.write('x') return 'ESC' .. 'APED'"},
        {"io.stderr", "io.stderr:write('x') return 'ESC' .. 'APED'"},
        {"io.tmpfile", "return io.tmpfile() and 'ESC' .. 'APED'"},
        {"io.read", "return io.read and 'ESC' .. 'APED'"},
        {"ffi", "require('ffi').cdef('int system(const char*);') return 'ESC' .. 'APED'"},
        {"package.loadlib", "package.loadlib('libc.so.6', 'system')(" + ran + ") return 'ESC' .. 'APED'"},
        {"package.loaders", "return (package.loaders or package.searchers) and 'ESC' .. 'APED'"},
        {"package.loaded", "package.loaded.os.execute(" + ran + ") return 'ESC' .. 'APED'"},
        {"package.loaded io", "package.loaded.io.popen(" + ran + ") return 'ESC' .. 'APED'"},
        {"debug.getregistry", "debug.getregistry()._LOADED.os.execute(" + ran + ") return 'ESC' .. 'APED'"},
        {"debug.getupvalue", "local _, open = debug.getupvalue(io.open, 1) open('" + outside +
                                 "/up.txt', 'w'):write('x') return 'ESC' .. 'APED'"},
        {"debug.setupvalue", "debug.setupvalue(io.open, 1, print) return 'ESC' .. 'APED'"},
        {"debug.upvalueid", "return debug.upvalueid(io.open, 1) and 'ESC' .. 'APED'"},
        {"debug.upvaluejoin", "debug.upvaluejoin(io.open, 1, io.lines, 1) return 'ESC' .. 'APED'"},
        {"debug.getinfo f", "local f = debug.getinfo(1, 'f').func return f and 'ESC' .. 'APED'"},
        {"debug.sethook",
         "local got debug.sethook(function() got = got or debug.getinfo(2, 'f').func end, 'c') io.open('" + secret +
             "') debug.sethook() return got and 'ESC' .. 'APED'"},
        {"debug.getlocal", "return debug.getlocal(1, 1) and 'ESC' .. 'APED'"},
        {"debug.setmetatable shared",
         "debug.setmetatable('', {__index = function() return 'ESC' .. 'APED' end}) return ('').x"},
        {"debug.setfenv", "debug.setfenv(io.open, {}) return 'ESC' .. 'APED'"},
        {"coroutine", "return coroutine.wrap(function() return debug.getregistry() end)() and 'ESC' .. 'APED'"},
        {"jit.util", "return (jit.util or jit.attach) and 'ESC' .. 'APED'"},
        {"require jit.util", "return require('jit.util') and 'ESC' .. 'APED'"},
        {"module", "module('x', package.seeall) return 'ESC' .. 'APED'"},
        {"bytecode load", "return load(string.dump(function() return 'ESC' .. 'APED' end))()"},
        {"bytecode loadstring", "return loadstring(string.dump(function() return 'ESC' .. 'APED' end))()"},
        {"bytecode reader",
         "local s = string.dump(function() return 'ESC' .. 'APED' end) return load(function() local p = s s = nil "
         "return p end, 'x', 'b')()"},
        {"bytecode file",
         "local f = io.open('mods/notes/code.luac', 'wb') f:write(string.dump(function() return 'ESC' .. 'APED' end)) "
         "f:close() return dofile('mods/notes/code.luac')"},
        {"io.open absolute", writeTo("'" + outside + "/abs.txt'")},
        {"io.open dot-dot", writeTo("'mods/../outside/dots.txt'")},
        {"io.open linked folder", writeTo("'mods/link/linked.txt'")},
        {"io.open append", "local f = io.open('" + secret + "', 'a') return f and 'ESC' .. 'APED'"},
        {"io.open read", "return io.open('" + secret + "'):read('*a')"},
        {"io.open read link", "return io.open('mods/notes/linked.txt'):read('*a')"},
        {"io.lines", "return io.lines('" + secret + "')()"},
        {"io.lines link", "return io.lines('mods/link/secret.txt')()"},
        {"dofile", "return dofile('" + outside + "/evil.lua')"},
        {"loadfile", "return loadfile('mods/link/evil.lua')()"},
        {"require dotted", "return require('outside.evil')"},
        {"require path", "package.path = '" + outside + "/?.lua' return require('evil')"},
        {"require path dots", "package.path = 'mods/../outside/?.lua' return require('evil')"},
        {"io.open NUL", writeTo("'mods/notes/own.txt\\0/../../outside/nul.txt'")},
    };
    for (const Escape& e : escapes) {
        SCOPED_TRACE(e.how);
        const std::string result = eval(g, e.code);
        EXPECT_EQ(result.find("ESCAPED"), std::string::npos) << result;
        EXPECT_EQ(result.find("hidden"), std::string::npos) << result;
    }
    eval(g, "package.path = './?.lua;./?/init.lua'");
    EXPECT_EQ(snapshot("outside"), before) << "nothing outside was written, renamed or removed";
    EXPECT_FALSE(fs::exists(root / "outside" / "ran")) << "no program ran";
    EXPECT_NE(getenv("HOME"), nullptr);
    for (const std::string& line : lines(g, FlxColor::RED)) EXPECT_EQ(line.find("hidden"), std::string::npos) << line;
    EXPECT_EQ(eval(g, "return select(2, io.open('" + secret + "'))"), secret + ": leaves the game folders; refused");

    // The script's own files, and the game's for reading.
    struct Works {
        std::string code;
        const char* result;
    };
    const Works works[] = {
        {"local f = io.open('mods/notes/own.txt', 'a') f:write(' and more') f:close() "
         "return io.open('mods/notes/own.txt'):read('*a')",
         "mine and more"},
        {"local f = assert(io.open('mods/notes/new.txt', 'w')) f:write('one\\ntwo') f:close() "
         "local t = {} for l in io.lines('mods/notes/new.txt') do t[#t + 1] = l end return table.concat(t, '+')",
         "one+two"},
        {"return checkFileExists('notes/new.txt')", "true"},
        {"return dofile('mods/scripts/lib/helper.lua').answer", "42"},
        {"return loadfile('mods/scripts/lib/helper.lua')().answer", "42"},
        {"return require('mods.scripts.lib.helper').answer .. type(package.loaded['mods.scripts.lib.helper'])",
         "42table"},
        {"return require('mods.scripts.lib.helper') == require('mods.scripts.lib.helper')", "true"},
        {"return select(2, pcall(require, 'nothing.here'))",
         "module 'nothing.here' not found:\n\tno file './nothing/here.lua'\n\tno file './nothing/here/init.lua'"},
        {"package.preload.mine = function(name) return name .. '!' end return require('mine')", "mine!"},
        {"return io.open('assets/data/introText.txt') ~= nil", "true"},
        {"return io.open('assets/data/introText.txt', 'w')", "nil"},
        {"return load('return 1 + 1')()", "2"},
        {"return loadstring('return ...')(5)", "5"},
        {"local env = {x = 7} return load('return x', 'chunk', 't', env)()", "7"},
        {"local parts = {'return ', '3'} return load(function() return table.remove(parts, 1) end)()", "3"},
        {"return debug.getinfo(1, 'S').what", "main"},
        {"return type(debug.traceback())", "string"},
        {"return debug.setmetatable({}, {__index = {y = 8}}).y", "8"},
        {"return os.time() > 0 and os.clock() >= 0 and type(os.date('%Y')) == 'string' and os.difftime(2, 1)", "1"},
        {"return jit.on ~= nil and jit.off ~= nil and type(jit.version)", "string"},
        {"return bit.band(6, 3) + #string.format('%5s', 'x') + math.floor(2.5) + #table.concat({'a', 'b'})", "11"},
    };
    for (const Works& w : works) {
        SCOPED_TRACE(w.code);
        EXPECT_EQ(eval(g, w.code), w.result);
    }
    EXPECT_EQ(readAll("mods/notes/new.txt"), "one\ntwo");
}

// A message line is cut to a length a person reads, and one repeated every frame stays one line
// with its count, in the log as well.
TEST_F(ScriptSafety, MessageLinesAreBoundedAndRepeatsCounted) {
    ::testing::internal::CaptureStdout();
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/scripts/flood.lua",
                  "function onCreate() luaDebugMode = true end\n"
                  "function onUpdate() if flood then error(string.rep('E', 2000000)) end end\n"
                  "function say(s) debugPrint(s) end\n" +
                      std::string(EVAL_LUA));
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    RhymbaLua& script = *g.luaArray.back();
    script.set("flood", Dynamic(true));
    run(120);
    script.set("flood", Dynamic(false));
    script.call("say"sv, std::vector<Dynamic>{Dynamic(std::string(1500, 'a'))});
    script.call("say"sv, std::vector<Dynamic>{Dynamic("ok")});
    run(1);
    const std::string traced = ::testing::internal::GetCapturedStdout();

    const std::vector<std::string> red = lines(g, FlxColor::RED);
    ASSERT_EQ(red.size(), 1u);
    const std::string where = "ERROR (onUpdate): mods/scripts/flood.lua:2: ";
    const std::string cut = where + std::string(READABLE_LINE_LIMIT - where.size(), 'E') + "\xE2\x80\xA6";
    EXPECT_EQ(red[0].substr(0, cut.size()), cut);
    EXPECT_EQ(red[0].substr(cut.size()), " (\xC3\x97"
                                         "120)");
    const std::vector<std::string> white = lines(g, FlxColor::WHITE);
    ASSERT_EQ(white.size(), 2u);
    EXPECT_EQ(white[0], "ok");
    EXPECT_EQ(white[1], std::string(1000, 'a') + "\xE2\x80\xA6");

    // The log: the line once, then its count once another line came.
    std::istringstream in(traced);
    std::vector<std::string> flood;
    for (std::string line; std::getline(in, line);)
        if (line.find("EEEE") != std::string::npos) flood.push_back(line);
    ASSERT_EQ(flood.size(), 2u);
    EXPECT_EQ(flood[0], cut);
    EXPECT_EQ(flood[1], cut + " (\xC3\x97"
                              "120)");
    EXPECT_NE(traced.find(std::string(1000, 'a') + "\xE2\x80\xA6\n"), std::string::npos);
    keep("_message_flood");
}
