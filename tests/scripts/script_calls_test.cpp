#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DebugLuaText.h"
#include "ModchartSprite.h"
#include "Paths.h"
#include "RhymbaLua.h"
#include "core/Std.h"

// Names the game does not call itself are texts, numbered when first called.
using namespace std::literals;

// The scripts of a mod in a song started from free play calling each other: hooks sent to the
// others, one script's function or global reached from another, scripts started and taken out
// while the song runs, and script paths that try to leave the game's folders.
namespace {

// What every peer script carries: each call of ping prints which script it reached.
const char* const PEER = R"(
function ping(x)
    debugPrint(scriptName:match('[^/]*$'), ':', x)
    return stopWith
end
function answer() debugPrint('answered') return 'value' end
numberText = '12'
aTable = {1}
no = false
)";

constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t RED = 0xFFFF0000;

class ScriptCalls : public FreePlaySongTest {
protected:
    std::shared_ptr<PlayState> start(const std::function<void()>& more = [] {}) {
        return playFromFreePlay("Dad Aduder", [&] {
            for (const char* name : {"a", "b", "c"})
                writeFile(std::string("mods/scripts/") + name + ".lua", std::string(PEER) + EVAL_LUA);
            writeFile("mods/later/d.lua",
                      std::string("function onCreate() selfSeen = isRunning('later/d') end\n") + PEER + EVAL_LUA);
            more();
        });
    }
    static std::shared_ptr<RhymbaLua> named(PlayState& game, const std::string& name) {
        for (const auto& script : game.luaArray)
            if (script && script->scriptName == name) return script;
        return nullptr;
    }
    static std::string eval(PlayState& game, const std::string& name, const std::string& code) {
        const std::shared_ptr<RhymbaLua> script = named(game, name);
        if (!script) return "(no script " + name + ")";
        return Std::string(script->call("eval"sv, std::vector<Dynamic>{Dynamic(code)}));
    }
    // The lines of one colour printed since the last call, oldest first, then clears the list.
    static std::string printed(PlayState& game, uint32_t colour = WHITE) {
        std::vector<std::string> newest = messages(game, colour);
        std::string out;
        for (auto it = newest.rbegin(); it != newest.rend(); ++it) out += (out.empty() ? "" : " ") + *it;
        for (const auto& line : game.luaDebugGroup->members)
            if (line) line->destroy();
        game.luaDebugGroup->clear();
        return out;
    }
    static std::vector<std::string> running(PlayState& game) {
        std::vector<std::string> names;
        for (const auto& script : game.luaArray) names.push_back(script ? script->scriptName : "(null)");
        return names;
    }
};

const std::string A = "mods/scripts/a.lua";
const std::string B = "mods/scripts/b.lua";
const std::string C = "mods/scripts/c.lua";
const std::string D = "mods/later/d.lua";

}  // namespace

// Each case runs in script a after the ones before it; the lines are those the scripts printed.
TEST_F(ScriptCalls, TwoScriptsOfAModCallEachOther) {
    auto game = start();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    ASSERT_NE(named(g, A), nullptr);
    ASSERT_NE(named(g, C), nullptr);
    printed(g);
    struct Case {
        const char* code;
        const char* answer;
        const char* lines;
    };
    const Case cases[] = {
        {"callOnLuas('ping', {1})", "nil", "b.lua:1 c.lua:1"},
        {"callOnLuas('ping', {2}, false, false)", "nil", "a.lua:2 b.lua:2 c.lua:2"},
        {"callOnLuas('ping', {3}, false, true, {'mods/scripts/b.lua', 'mods/scripts/c.lua'})", "nil", ""},
        {"callOnLuas('ping', {4}, false, false, {'mods/scripts/b.lua'})", "nil", "a.lua:4 c.lua:4"},
        // b asks the pass to stop: c is not reached, unless the caller ignores such requests.
        {"setGlobalFromScript('scripts/b', 'stopWith', Function_StopLua) callOnLuas('ping', {5})", "nil", "b.lua:5"},
        {"callOnLuas('ping', {6}, true)", "nil", "b.lua:6 c.lua:6"},
        {"setGlobalFromScript('scripts/b', 'stopWith', nil) callOnLuas('ping', {7})", "nil", "b.lua:7 c.lua:7"},
        {"return tostring(callScript('scripts/b', 'answer'))", "nil", "answered"},
        {"return tostring(callScript('mods/scripts/c.lua', 'ping', {8}))", "nil", "c.lua:8"},
        {"return tostring(callScript('scripts/nowhere', 'ping', {9}))", "nil", ""},
        {"local v = getGlobalFromScript('scripts/b', 'numberText') return type(v) .. ' ' .. v", "number 12", ""},
        {"return tostring(getGlobalFromScript('scripts/b', 'aTable')) .. ' ' .. "
         "tostring(getGlobalFromScript('scripts/b', 'no')) .. ' ' .. tostring(getGlobalFromScript('scripts/b', 'x'))",
         "nil false nil", ""},
        {"return tostring(setGlobalFromScript('scripts/c', 'fromA', 'hello'))", "nil", ""},
        {"return tostring(isRunning('scripts/b')) .. ' ' .. tostring(isRunning('later/d')) .. ' ' .. "
         "tostring(isRunning('nowhere'))",
         "true false false", ""},
        {"local names = getRunningScripts() return names[1] .. ' ' .. names[2] .. ' ' .. names[3]",
         "mods/scripts/a.lua mods/scripts/b.lua mods/scripts/c.lua", ""},
        // Required texts left out fail the calling function with Lua's own message.
        {"return select(2, pcall(callScript, nil, 'ping'))",
         "bad argument #1 to 'callScript' (string expected, got nil)", ""},
        {"return select(2, pcall(callScript, 'scripts/b'))",
         "bad argument #2 to 'callScript' (string expected, got nil)", ""},
        {"return select(2, pcall(getGlobalFromScript, nil, 'numberText'))",
         "bad argument #1 to 'getGlobalFromScript' (string expected, got nil)", ""},
        {"return select(2, pcall(getGlobalFromScript, 'scripts/b'))",
         "bad argument #2 to 'getGlobalFromScript' (string expected, got nil)", ""},
        {"return select(2, pcall(callOnLuas, nil, {10}))", "bad argument #1 to 'callOnLuas' (string expected, got nil)",
         ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval(g, A, c.code), c.answer) << c.code;
        EXPECT_EQ(printed(g), c.lines) << c.code;
    }
    EXPECT_EQ(eval(g, C, "return fromA"), "hello");
    // A script that keeps calling itself through the others ends at the host's depth limit.
    EXPECT_EQ(eval(g, A,
                   "function loop() callOnLuas('loop', {}, false, false) end "
                   "callOnLuas('loop', {}, false, false) return 'survived'"),
              "survived");

    // Unguarded, the error ends the script function and shows in the script's own name.
    eval(g, A, "luaDebugMode = true function unguarded() callScript(nil, 'ping') debugPrint('not reached') end");
    EXPECT_EQ(Std::string(named(g, A)->call("unguarded"sv, {})), "0");
    // After the place of the call, here a chunk the test ran.
    const std::string red = printed(g, RED);
    EXPECT_EQ(red.rfind("ERROR (unguarded): [string \"", 0), 0u) << red;
    const std::string end = "\"]:1: bad argument #1 to 'callScript' (string expected, got nil)";
    EXPECT_EQ(red.substr(red.size() - std::min(red.size(), end.size())), end) << red;
    EXPECT_EQ(printed(g), "");
}

TEST_F(ScriptCalls, ScriptsAreStartedAndTakenOutWhileTheSongRuns) {
    auto game = start();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    const std::vector<std::string> before = running(g);
    ASSERT_GE(before.size(), 3u);
    eval(g, A, "luaDebugMode = true");
    printed(g);

    EXPECT_EQ(eval(g, A, "addLuaScript('later/d') return #getRunningScripts()"), std::to_string(before.size() + 1));
    ASSERT_EQ(running(g).back(), D);
    EXPECT_EQ(eval(g, A, "return tostring(getGlobalFromScript('later/d', 'selfSeen'))"), "false")
        << "during its own onCreate the new script is not yet running";
    // It receives the song's hooks after the others.
    eval(g, A, "callOnLuas('ping', {1})");
    EXPECT_EQ(printed(g), "b.lua:1 c.lua:1 d.lua:1");

    eval(g, A, "addLuaScript('later/d')");
    EXPECT_EQ(running(g).size(), before.size() + 1);
    EXPECT_EQ(printed(g), "addLuaScript: The script \"mods/later/d.lua\" is already running!");
    eval(g, A, "addLuaScript('later/d.lua', true)");
    ASSERT_EQ(running(g).size(), before.size() + 2);
    EXPECT_EQ(running(g).back(), D);
    eval(g, A, "setGlobalFromScript('later/d', 'mark', 7)");
    ASSERT_EQ(g.luaArray.size(), before.size() + 2);
    const std::weak_ptr<RhymbaLua> first = g.luaArray[before.size()];
    const std::weak_ptr<RhymbaLua> second = g.luaArray[before.size() + 1];
    EXPECT_EQ(Std::string(first.lock()->getGlobal("mark")), "7");
    EXPECT_EQ(Std::string(second.lock()->getGlobal("mark")), "7");

    eval(g, A, "addLuaScript('nowhere') removeLuaScript('nowhere')");
    // The file looked for, where, and the function's own word.
    const std::string nowhere = "no script nowhere.lua in " + Paths::searchedFolders() + ", nor at that path ";
    EXPECT_EQ(printed(g, RED), "addLuaScript: " + nowhere + "addLuaScript: Script doesn't exist! removeLuaScript: " +
                                   nowhere + "removeLuaScript: Script doesn't exist!");

    eval(g, A, "removeLuaScript('later/d', true)");
    EXPECT_EQ(running(g).size(), before.size() + 2) << "a true second argument changes nothing";
    EXPECT_EQ(eval(g, A, "removeLuaScript('later/d') return tostring(isRunning('later/d'))"), "true");
    EXPECT_TRUE(first.expired()) << "a removed script is stopped and freed";
    EXPECT_EQ(eval(g, A, "removeLuaScript('later/d') return tostring(isRunning('later/d'))"), "false");
    EXPECT_TRUE(second.expired());
    EXPECT_EQ(running(g), before);
    eval(g, A, "callOnLuas('ping', {2})");
    EXPECT_EQ(printed(g), "b.lua:2 c.lua:2");

    // Without messages asked for, a missing file shows nothing.
    eval(g, A, "luaDebugMode = false addLuaScript('nowhere')");
    EXPECT_EQ(printed(g, RED), "");
    run(30);
    EXPECT_EQ(running(g), before);
}

// Scripts that take others, or themselves, out of the running set in the middle of a hook: the
// pass still reaches every script that is left, in order, and what was removed ends cleanly.
TEST_F(ScriptCalls, RemovingScriptsDuringAPassKeepsItsPlace) {
    auto game = start([this] {
        writeFile("mods/scripts/a.lua", std::string("function visit() debugPrint('a') end\n") + EVAL_LUA);
        writeFile("mods/scripts/b.lua", "function visit() debugPrint('b') removeLuaScript('scripts/a') end");
        writeFile("mods/scripts/c.lua",
                  "function visit() removeLuaScript('scripts/c') debugPrint('c ' .. tostring(isRunning('scripts/c'))) "
                  "end");
        writeFile("mods/scripts/d.lua", "function visit() debugPrint('d') addLuaScript('later/e') end");
        writeFile("mods/later/e.lua", "function visit() debugPrint('e') end\n"
                                      "function leave() removeLuaScript('later/e') debugPrint('e left') end");
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    const std::weak_ptr<RhymbaLua> a = named(g, A);
    const std::weak_ptr<RhymbaLua> c = named(g, C);
    ASSERT_FALSE(a.expired());
    ASSERT_FALSE(c.expired());
    printed(g);

    g.callOnLuas("visit"sv, {});
    EXPECT_EQ(printed(g), "a b c false d e");
    EXPECT_TRUE(a.expired());
    EXPECT_TRUE(c.expired());
    g.callOnLuas("visit"sv, {});
    EXPECT_EQ(printed(g), "b d e");
    // Called through nothing but its place in the list, a script that removes itself still
    // finishes: the list's hold was the last one.
    ASSERT_EQ(g.luaArray.back()->scriptName, "mods/later/e.lua");
    g.luaArray.back()->call("leave"sv, {});
    EXPECT_EQ(printed(g), "e left");
    EXPECT_NE(running(g).back(), "mods/later/e.lua");
    run(30);
}

// A script stopping itself through inline code finishes its function, then ends for good.
TEST_F(ScriptCalls, AScriptThatStopsItselfThroughInlineCodeEndsCleanly) {
    auto game = start([this] {
        writeFile("mods/scripts/a.lua", R"(
function onUpdate()
    if stopNow then
        runHaxeCode('for (s in game.luaArray) if (s.scriptName == "mods/scripts/a.lua") s.stop();')
        debugPrint('a after stop')
        callOnLuas('ping', {'x'}, false, false)
        stopNow = false
    end
end
function ping(x) debugPrint('a ping') end
)" + std::string(EVAL_LUA));
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    const std::shared_ptr<RhymbaLua> a = named(g, A);
    ASSERT_NE(a, nullptr);
    printed(g);
    a->set("stopNow", Dynamic(true));
    run(1);
    EXPECT_EQ(printed(g), "a after stop b.lua:x c.lua:x");
    EXPECT_EQ(a->lua, nullptr);
    run(30);
    EXPECT_EQ(printed(g), "");
}

// Every way out of the game's folders is refused as a file that is not there: the script outside
// never runs, and the paths name no running script.
TEST_F(ScriptCalls, ScriptPathsStayInsideTheGamesFolders) {
    namespace fs = std::filesystem;
    const char* const EVIL = "function onCreate() makeLuaSprite('escaped', '', 0, 0) end";
    auto game = start([&] {
        writeFile("outside/evil.lua", EVIL);
        std::error_code ec;
        fs::create_directory_symlink(fs::current_path() / "outside", "mods/away", ec);
        ASSERT_FALSE(ec) << ec.message();
        fs::create_directories("mods/characters");
        fs::create_symlink(fs::current_path() / "outside/evil.lua", "mods/characters/linked.lua", ec);
        ASSERT_FALSE(ec) << ec.message();
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    ASSERT_TRUE(fs::exists("mods/away/evil.lua"));
    const std::vector<std::string> before = running(g);
    eval(g, A, "luaDebugMode = true");
    printed(g, RED);
    const std::string absolute = (fs::current_path() / "outside/evil.lua").string();
    const std::string escapes[] = {
        "outside/evil",
        "outside/evil.lua",
        "mods/../outside/evil",
        "assets/../outside/evil",
        "mods\\\\..\\\\outside\\\\evil",
        "scripts/../../outside/evil",
        absolute,
        absolute.substr(0, absolute.size() - 4),
        "away/evil",
        "mods/away/evil",
        "outside/evil.lua\\0",
        "mods/scripts/a.lua\\0/../../../outside/evil",
    };
    for (const std::string& path : escapes) {
        const std::string quoted = "'" + path + "'";
        EXPECT_EQ(eval(g, A,
                       "addLuaScript(" + quoted + ") removeLuaScript(" + quoted + ") return tostring(isRunning(" +
                           quoted + ")) .. tostring(callScript(" + quoted +
                           ", 'ping', {1})) .. tostring(getGlobalFromScript(" + quoted + ", 'numberText'))"),
                  "falsenilnil")
            << path;
        // Each function's own word, beside the lines about the path: not found, or refused.
        std::string words;
        const std::vector<std::string> red = messages(g, RED);
        for (auto it = red.rbegin(); it != red.rend(); ++it)
            if (it->find(": no script ") == std::string::npos && it->find(": Paths: ") == std::string::npos)
                words += (words.empty() ? "" : " ") + *it;
        printed(g, RED);
        EXPECT_EQ(words, "addLuaScript: Script doesn't exist! removeLuaScript: Script doesn't exist!") << path;
        EXPECT_EQ(printed(g), "") << path;
    }
    // A character's script behind a link out of the folders is not started either.
    g.startCharacterLua("linked");
    EXPECT_EQ(running(g), before);
    EXPECT_EQ(g.modchartSprites.count("escaped"), 0u) << "the script outside never ran";
    // The same functions still reach the scripts inside.
    EXPECT_EQ(eval(g, A, "addLuaScript('later/d') return tostring(isRunning('mods/later/d.lua'))"), "true");
}
