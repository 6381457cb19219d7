#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TraceCapture.h"

// What a mod author reads when a script's call goes wrong: the script sees "C++ exception" as it
// always has, and the log (and, under luaDebugMode, a red line) says which function failed and why.
namespace {

using HostMessages = FreePlaySongTest;

constexpr uint32_t RED = 0xFFFF0000u;

}  // namespace

TEST_F(HostMessages, AFailedCallNamesTheFunctionAndTheCause) {
    auto game = playFromFreePlay("Dad Aduder", [] { writeFile("mods/stages/stage.lua", EVAL_LUA); });
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->unspawnNotes.empty());

    struct Case {
        const char* code;
        std::string line;
    };
    const Case cases[] = {
        {"setPropertyFromGroup('unspawnNotes', 0, 'hitHelth', 1)",
         "setPropertyFromGroup: unspawnNotes[0] has no field \"hitHelth\""},
        {"setProperty('boyfriend.noSuchField', 1)", "setProperty: boyfriend has no field \"noSuchField\""},
        {"setProperty('noSuchField', 1)", "setProperty: the running screen has no field \"noSuchField\""},
        {"removeFromGroup('unspawnNotes', 100000)", "removeFromGroup: Index 100000 is outside unspawnNotes (" +
                                                        std::to_string(game->unspawnNotes.size()) + " entries)"},
        {"loadSong('No Such Song', 1)",
         "loadSong: chart not found: data/no-such-song/no-such-song.json in mods, assets"},
        {"debugPrint(1, 2, 3, 4, 5, 6, 7, 8, 9)", "debugPrint: > 5 arguments is not supported"},
    };
    for (const bool debug : {false, true}) {
        eval(*game, debug ? "luaDebugMode = true" : "luaDebugMode = false");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.code) + (debug ? " under luaDebugMode" : ""));
            const size_t shown = lines(*game, RED).size();
            TraceCapture trace;
            // The script's own error stays what it has always been.
            EXPECT_EQ(eval(*game, std::string("return ") + c.code), "error: C++ exception");
            EXPECT_TRUE(trace.has(c.line + "\n")) << trace.text();
            EXPECT_EQ(trace.lines(), 1) << trace.text();
            const std::vector<std::string> red = lines(*game, RED);
            if (debug) {
                ASSERT_EQ(red.size(), shown + 1);
                EXPECT_EQ(red.front(), c.line);
            } else {
                EXPECT_EQ(red.size(), shown);
            }
        }
    }
    EXPECT_EQ(current<PlayState>(), game) << "a chart that cannot be read leaves the song playing";
}

// A script name that names no file is not found; only a path that leaves the game's folders is
// said to leave them.
TEST_F(HostMessages, AScriptThatIsNotThereIsNotFound) {
    auto game = playFromFreePlay("Dad Aduder", [] { writeFile("mods/stages/stage.lua", EVAL_LUA); });
    ASSERT_NE(game, nullptr);
    struct Case {
        const char* code;
        std::string result;
        std::string line;
    };
    const Case cases[] = {
        {"return isRunning('nothere')", "false", "isRunning: no script nothere.lua in mods, assets, nor at that path"},
        {"return isRunning('stages/stage')", "true", ""},
        {"return getGlobalFromScript('scripts/missing', 'x')", "nil",
         "getGlobalFromScript: no script scripts/missing.lua in mods, assets, nor at that path"},
        {"return tostring(callScript('gone.lua', 'f'))", "nil",
         "callScript: no script gone.lua in mods, assets, nor at that path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TraceCapture trace;
        EXPECT_EQ(eval(*game, c.code), c.result);
        const std::string traced = trace.text();
        EXPECT_EQ(traced.find("leaves the game folders"), std::string::npos) << traced;
        if (c.line.empty()) EXPECT_EQ(traced, "");
        else EXPECT_EQ(traced, c.line + "\n");
    }
    // Asked again, it does not fill the log.
    TraceCapture again;
    EXPECT_EQ(eval(*game, "return isRunning('nothere')"), "false");
    EXPECT_EQ(again.text(), "");

    TraceCapture leaving;
    EXPECT_EQ(eval(*game, "return isRunning('../../outside')"), "false");
    EXPECT_TRUE(leaving.has("leaves the game folders")) << leaving.text();
}
