#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Paths.h"
#include "support/TraceCapture.h"

// What a mod author reads when a script's call goes wrong: the script sees "C++ exception" as it
// always has, and the log (and, under luaDebugMode, a red line) says which function failed and why.
namespace {

constexpr uint32_t RED = 0xFFFF0000u;

class HostMessages : public FreePlaySongTest {
protected:
    // Each case's call made with luaDebugMode off, then on; `check` is given the case, whether the
    // mode is on, how many red lines were shown before the call, and the trace of the call.
    template <class Case, size_t N, class Check>
    static void underBothModes(PlayState& game, const Case (&cases)[N], Check check) {
        for (const bool debug : {false, true}) {
            eval(game, debug ? "luaDebugMode = true" : "luaDebugMode = false");
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.code) + (debug ? " under luaDebugMode" : ""));
                const size_t shown = lines(game, RED).size();
                TraceCapture trace;
                check(c, debug, shown, trace);
            }
        }
    }
};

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
    underBothModes(*game, cases, [&](const Case& c, bool debug, size_t shown, TraceCapture& trace) {
        // The script's own error stays what it has always been.
        EXPECT_EQ(eval(*game, std::string("return ") + c.code), "error: C++ exception");
        EXPECT_TRUE(trace.has(c.line + "\n")) << trace.text();
        EXPECT_EQ(trace.lines(), 1) << trace.text();
        const std::vector<std::string> red = lines(*game, RED);
        if (debug) {
            ASSERT_EQ(red.size(), shown + 1);
            // After the place in the script that made the call.
            EXPECT_EQ(red.front().substr(red.front().size() - std::min(red.front().size(), c.line.size())), c.line);
        } else {
            EXPECT_EQ(red.size(), shown);
        }
    });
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

namespace {

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// A value of another kind than a function or a field takes is read as it always was, and one line
// names the function, the argument and what it got: in the log always, in red while luaDebugMode
// is on. Values of the right kind say nothing.
TEST_F(HostMessages, AnArgumentOfTheWrongKindIsNamedAndReadAsBefore) {
    auto game = playFromFreePlay("Dad Aduder", [] { writeFile("mods/stages/stage.lua", EVAL_LUA); });
    ASSERT_NE(game, nullptr);
    eval(*game, "makeLuaText('label', 'words', 0, 0, 0)");

    struct Case {
        const char* code;
        std::vector<std::string> lines;
        // What the value became, read back, and what it reads.
        const char* check;
        std::string kept;
    };
    const Case cases[] = {
        {"setProperty('boyfriend.x', {1, 2})",
         {"setProperty: boyfriend.x takes a number, not a table; 0 is used"},
         "getProperty('boyfriend.x')",
         "0"},
        {"setProperty('boyfriend.x', 'far')",
         {"setProperty: boyfriend.x takes a number, not the text \"far\"; 0 is used"},
         "getProperty('boyfriend.x')",
         "0"},
        {"setProperty('boyfriend.flipX', 'true')",
         {"setProperty: boyfriend.flipX takes a Boolean, not the text \"true\"; false is used"},
         "getProperty('boyfriend.flipX')",
         "false"},
        {"setPropertyFromClass('ClientPrefs', 'downScroll', {})",
         {"setPropertyFromClass: ClientPrefs.downScroll takes a Boolean, not a table; false is used"},
         "getPropertyFromClass('ClientPrefs', 'downScroll')",
         "false"},
        {"setHealthBarColors(0xFF0000, 0x00FF00)",
         {"setHealthBarColors: left is the number 16711680, not a colour text such as \"FF0000\"",
          "setHealthBarColors: right is the number 65280, not a colour text such as \"FF0000\""},
         "",
         ""},
        // The number's digits read as a colour text: 0xff16711680, past 32 bits, is white.
        {"getColorFromHex(0xFF0000) == -1",
         {"getColorFromHex: color is the number 16711680, not a colour text such as \"FF0000\""},
         "",
         ""},
        {"setTextColor('label', 0x00FF00)",
         {"setTextColor: color is the number 65280, not a colour text such as \"FF0000\""},
         "getProperty('label.color') == getColorFromHex('0xff65280')",
         "true"},
        {"setTextColor('label', 'red')",
         {"setTextColor: color is the text \"red\", not a colour text such as \"FF0000\""},
         "getProperty('label.color') == getColorFromHex('0xff')",
         "true"},
        {"setTextSize('label', 'huge')",
         {"setTextSize: size is the text \"huge\", not an integer; 0 is used"},
         "getTextSize('label')",
         "0"},
        {"setTextItalic('label', 'true')",
         {"setTextItalic: italic is the text \"true\", not a Boolean; false is used"},
         "getProperty('label.italic')",
         "false"},
        {"setTextString('label', {1, 2})",
         {"setTextString: text is a table, not a text; the text \"[1,2]\" is used"},
         "getTextString('label')",
         "[1,2]"},
        {"setCharacterX('boyfriend', {})",
         {"setCharacterX: value is a table, not a number; 0 is used"},
         "getCharacterX('boyfriend')",
         "0"},
        {"callOnLuas('nothing', 5)", {"callOnLuas: args is the number 5, not a list"}, "", ""},
        {"callOnLuas('nothing', {x = 1})", {"callOnLuas: args is a table with named keys, not a list"}, "", ""},
        // The right kinds, texts that read wholly as numbers among them.
        {"setProperty('boyfriend.x', 100)", {}, "getProperty('boyfriend.x')", "100"},
        {"setProperty('boyfriend.x', '150')", {}, "getProperty('boyfriend.x')", "150"},
        {"setTextSize('label', '20')", {}, "getTextSize('label')", "20"},
        {"setTextColor('label', 'FF0000')", {}, "getProperty('label.color') == getColorFromHex('FF0000')", "true"},
        {"setHealthBarColors('FF0000', '00FF00')", {}, "", ""},
        {"callOnLuas('nothing', {})", {}, "", ""},
        {"setTextItalic('label', true)", {}, "getProperty('label.italic')", "true"},
    };
    underBothModes(*game, cases, [&](const Case& c, bool debug, size_t shown, TraceCapture& trace) {
        const std::string answer = eval(*game, std::string("return ") + c.code);
        EXPECT_TRUE(answer == "nil" || answer == "true") << answer;
        const std::string traced = trace.text();
        for (const std::string& line : c.lines) EXPECT_TRUE(trace.has(line + "\n")) << traced;
        EXPECT_EQ(std::count(traced.begin(), traced.end(), '\n'), long(c.lines.size())) << traced;
        const std::vector<std::string> red = lines(*game, RED);
        ASSERT_EQ(red.size(), shown + (debug ? c.lines.size() : 0));
        // Newest first; each line begins with the place in the script, as a Lua error does.
        for (size_t i = 0; debug && i < c.lines.size(); ++i)
            EXPECT_TRUE(endsWith(red[c.lines.size() - 1 - i], c.lines[i])) << red[c.lines.size() - 1 - i];
        if (*c.check) {
            EXPECT_EQ(eval(*game, std::string("return ") + c.check), c.kept);
        }
    });
}

// With several scripts running, both lines of a failed call say which script made it and where:
// the function's cause, then the hook it ended, as a Lua runtime error names its place.
TEST_F(HostMessages, AFailedCallNamesTheScript) {
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/scripts/fine.lua", "function onCreatePost() setProperty('boyfriend.x', 1) end\n");
        writeFile("mods/scripts/broken.lua", "function onCreate() luaDebugMode = true end\n"
                                             "function onCreatePost()\n"
                                             "    pcall(setProperty, 'dad.notAField', 1)\n"
                                             "    setProperty('boyfriend.notAField', 1)\n"
                                             "end\n"
                                             "function onSongStart() callScript(nil, 'f') end\n");
    });
    ASSERT_NE(game, nullptr);
    const std::vector<std::string> red = lines(*game, RED);
    const std::vector<std::string> expected = {
        "ERROR (onSongStart): mods/scripts/broken.lua:6: bad argument #1 to 'callScript' (string expected, got nil)",
        "ERROR (onCreatePost): mods/scripts/broken.lua:4: C++ exception",
        "mods/scripts/broken.lua:4: setProperty: boyfriend has no field \"notAField\"",
        // Called through pcall, the call has no line of its own: the script's file is named.
        "mods/scripts/broken.lua: setProperty: dad has no field \"notAField\"",
    };
    EXPECT_EQ(red, expected);
}

// A sound that is not there plays nothing, as before, and says so once: the sound asked for and
// the places looked in, as a missing picture does.
TEST_F(HostMessages, AMissingSoundIsNamedWithThePlacesLookedIn) {
    auto game = playFromFreePlay("Dad Aduder", [] { writeFile("mods/stages/stage.lua", EVAL_LUA); });
    ASSERT_NE(game, nullptr);
    const std::string places = " in " + Paths::searchedFolders();
    struct Case {
        const char* code;
        std::string line;
    };
    const Case cases[] = {
        {"playSound('nosuchsound', 1, 'tag')", "Paths: no sound sounds/nosuchsound.ogg" + places},
        {"playMusic('nosuchmusic')", "Paths: no sound music/nosuchmusic.ogg" + places},
        {"precacheSound('nosuchcache')", "Paths: no sound sounds/nosuchcache.ogg" + places},
        {"precacheMusic('nosuchtune')", "Paths: no sound music/nosuchtune.ogg" + places},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TraceCapture trace;
        eval(*game, c.code);
        EXPECT_EQ(trace.text(), c.line + "\n");
        // Asked again it is the silent sound already known: nothing more is said.
        TraceCapture again;
        eval(*game, c.code);
        EXPECT_EQ(again.text(), "");
    }
}
