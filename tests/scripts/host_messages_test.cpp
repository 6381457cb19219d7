#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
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
        // The line begins with the place of the call that asked.
        if (c.line.empty()) {
            EXPECT_EQ(traced, "");
        } else {
            EXPECT_GT(placeLength(traced), 0u) << traced;
            EXPECT_EQ(traced.substr(placeLength(traced)), c.line + "\n");
        }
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

// A sound that is not there plays nothing, as before, and says so once a song, after the place
// of the call that asked: the sound asked for and the places looked in, as a missing picture does.
TEST_F(HostMessages, AMissingSoundIsNamedWithThePlacesLookedIn) {
    auto game = playFromFreePlay("Dad Aduder", [] { writeFile("mods/stages/stage.lua", EVAL_LUA); });
    ASSERT_NE(game, nullptr);
    const std::string places = " in " + Paths::searchedFolders();
    struct Case {
        const char* code;
        std::string line;
    };
    const Case cases[] = {
        {"playSound('nosuchsound', 1, 'tag')", "playSound: Paths: no sound sounds/nosuchsound.ogg" + places},
        {"playMusic('nosuchmusic')", "playMusic: Paths: no sound music/nosuchmusic.ogg" + places},
        {"precacheSound('nosuchcache')", "precacheSound: Paths: no sound sounds/nosuchcache.ogg" + places},
        {"precacheMusic('nosuchtune')", "precacheMusic: Paths: no sound music/nosuchtune.ogg" + places},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TraceCapture trace;
        eval(*game, c.code);
        const std::string traced = trace.text();
        EXPECT_GT(placeLength(traced), 0u) << traced;
        EXPECT_EQ(traced.substr(placeLength(traced)), c.line + "\n");
        // Asked again it is the silent sound already known: nothing more is said.
        TraceCapture again;
        eval(*game, c.code);
        EXPECT_EQ(again.text(), "");
    }
}

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu;

// One row of the reference's table of mistakes: the call, what the script gets, the line and when
// the log has it.
struct Mistake {
    std::string call;
    std::string gets;
    std::string line;
    std::string inLog;
};

std::string unquoted(const std::string& cell) {
    return cell.size() >= 2 && cell.front() == '`' && cell.back() == '`' ? cell.substr(1, cell.size() - 2) : cell;
}

std::vector<Mistake> referenceMistakes() {
    std::ifstream file(std::string(GRIMTUNE_SOURCE_DIR) + "/docs/scripting.md");
    std::vector<Mistake> rows;
    bool inside = false;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("| mistake |", 0) == 0) inside = true;
        else if (inside && line.rfind("|", 0) != 0) break;
        if (!inside || line.rfind("| mistake |", 0) == 0 || line.rfind("|---", 0) == 0) continue;
        std::vector<std::string> cells;
        for (size_t at = 1; at < line.size();) {
            const size_t end = line.find(" |", at);
            if (end == std::string::npos) break;
            std::string cell = line.substr(at, end - at);
            while (!cell.empty() && cell.front() == ' ') cell.erase(0, 1);
            cells.push_back(cell);
            at = end + 2;
        }
        if (cells.size() == 5) rows.push_back({unquoted(cells[1]), cells[2], unquoted(cells[3]), cells[4]});
    }
    return rows;
}

// What eval gives for a call whose result the reference words as it does.
std::string evalAnswer(const std::string& gets) {
    if (gets.find("C++ exception") != std::string::npos) return "error: C++ exception";
    return gets.substr(0, gets.find(' '));
}

}  // namespace

// The reference's table of mistakes is what the game does: each call, made from a song script
// with luaDebugMode on and off, gives the script what the table says, and its line reaches the
// log and the screen when the table says.
class ReferenceMistakes : public FreePlaySongTest {
protected:
    void check(bool debug) {
        const std::vector<Mistake> mistakes = referenceMistakes();
        ASSERT_GE(mistakes.size(), 8u);
        auto game = playFromFreePlay("Dad Aduder", [] { writeFile("mods/stages/stage.lua", EVAL_LUA); });
        ASSERT_NE(game, nullptr);
        eval(*game, debug ? "luaDebugMode = true" : "luaDebugMode = false");
        for (const Mistake& m : mistakes) {
            SCOPED_TRACE(m.call);
            const bool logged =
                m.inLog.rfind("always", 0) == 0 || (debug && m.inLog.find("luaDebugMode") != std::string::npos);
            const bool shown = debug && m.line != "none";
            const bool toldOnce = m.inLog.find("once a song") != std::string::npos;
            // Asked again, a line told once a song is not told again (any other is, and on the
            // screen it is counted on the line already shown).
            for (const bool again : toldOnce ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
                const size_t before = lines(*game, RED).size();
                TraceCapture trace;
                EXPECT_EQ(eval(*game, "return " + m.call), evalAnswer(m.gets));
                const std::string traced = trace.text();
                const bool once = again;
                if (logged && !once) {
                    EXPECT_NE(traced.find(m.line + "\n"), std::string::npos) << traced;
                } else {
                    EXPECT_EQ(traced, "");
                }
                const std::vector<std::string> red = lines(*game, RED);
                if (shown && !once) {
                    ASSERT_EQ(red.size(), before + 1);
                    EXPECT_TRUE(endsWith(red.front(), ": " + m.line)) << red.front();
                } else {
                    EXPECT_EQ(red.size(), before);
                }
            }
        }
    }
};

TEST_F(ReferenceMistakes, UnderLuaDebugMode) { check(true); }
TEST_F(ReferenceMistakes, WithoutLuaDebugMode) { check(false); }

// A write along a path that names nothing writes nothing and says where the path stopped naming
// something; the paths that name something, and a last piece that is a script value, say nothing.
TEST_F(HostMessages, AWriteThatReachesNothingSaysWhere) {
    auto game = playFromFreePlay("Dad Aduder", [] { writeFile("mods/stages/stage.lua", EVAL_LUA); });
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->unspawnNotes.empty());
    eval(*game, "luaDebugMode = true");
    eval(*game, "runHaxeCode('setVar(\"shown\", 1);')");
    struct Case {
        const char* code;
        std::string line;
        // What a read afterwards gives, when the write landed.
        const char* check = "";
        const char* kept = "";
    };
    const Case cases[] = {
        {"setPropertyFromGroup('playerStrums', 0, 'nope.x', 1)",
         "setPropertyFromGroup: playerStrums[0] has nothing called \"nope\""},
        {"setPropertyFromGroup('playerStrums', -1, 'x', 1)", "setPropertyFromGroup: playerStrums has nothing at -1"},
        {"setPropertyFromGroup('unspawnNotes', 100000, 'noteType', 'x')",
         "setPropertyFromGroup: unspawnNotes has nothing at 100000"},
        {"setPropertyFromClass('ClientPrefs', 'nothing.x', 1)",
         "setPropertyFromClass: ClientPrefs has nothing called \"nothing\""},
        {"setProperty('songSpeedTween.active', true)", "setProperty: songSpeedTween holds nothing"},
        {"setProperty('boyfriend.nothing.x', 1)", "setProperty: boyfriend has nothing called \"nothing\""},
        {"setProperty('strumLineNotes.members[9].x', 1)", "setProperty: strumLineNotes.members[9] holds nothing"},
        // Writes that land say nothing.
        {"setProperty('boyfriend.scale.x', 2)", "", "getProperty('boyfriend.scale.x')", "2"},
        {"setPropertyFromGroup('playerStrums', 0, 'scale.x', 0.5)", "",
         "getPropertyFromGroup('playerStrums', 0, 'scale.x')", "0.5"},
        {"setProperty('noSuchThing.shown', 5)", "", "getProperty('shown')", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const size_t before = lines(*game, RED).size();
        TraceCapture trace;
        // Not a tail call, which would leave the call without a line of its own.
        const std::string answer = eval(*game, std::string("local answer = ") + c.code + " return answer");
        EXPECT_TRUE(answer == "nil" || answer == "true") << answer;
        const std::string traced = trace.text();
        const std::vector<std::string> red = lines(*game, RED);
        if (c.line.empty()) {
            EXPECT_EQ(traced, "");
            EXPECT_EQ(red.size(), before);
        } else {
            EXPECT_TRUE(endsWith(traced, ": " + c.line + "\n")) << traced;
            ASSERT_EQ(red.size(), before + 1);
            // After the place of the call in the script, as a Lua error begins.
            EXPECT_EQ(red.front().rfind("[string \"local answer = ", 0), 0u) << red.front();
            EXPECT_TRUE(endsWith(red.front(), "]:1: " + c.line)) << red.front();
        }
        if (*c.check) {
            EXPECT_EQ(eval(*game, std::string("return ") + c.check), c.kept);
        }
    }
}

// Every line a host function writes for a script's author begins with the place of the call in the
// script's file; the script's own words (debugPrint) are shown as written.
TEST_F(HostMessages, AHostFunctionsLineBeginsWithThePlaceOfTheCall) {
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/scripts/places.lua", "function onCreate() luaDebugMode = true end\n"
                                             "function onCreatePost()\n"
                                             "    makeLuaSprite('box', '', 0, 0)\n"
                                             "    makeGraphic('boxx', 10, 10, 'FF0000')\n"
                                             "    makeGraphic('box', 0, 100, 'FF0000')\n"
                                             "    setTextColor('nosuchtext', 'FF0000')\n"
                                             "    debugPrint('as written')\n"
                                             "    setObjectOrder('nothere', 0)\n"
                                             "end\n");
    });
    ASSERT_NE(game, nullptr);
    const std::vector<std::string> expected = {
        "mods/scripts/places.lua:8: setObjectOrder: Object nothere doesn't exist!",
        "mods/scripts/places.lua:6: setTextColor: Object nosuchtext doesn't exist!",
        "mods/scripts/places.lua:5: makeGraphic: 0x100 is not a size an image can have (box)",
        "mods/scripts/places.lua:4: makeGraphic: Object boxx doesn't exist!",
    };
    EXPECT_EQ(lines(*game, RED), expected);
    const std::vector<std::string> white = lines(*game, WHITE);
    EXPECT_NE(std::find(white.begin(), white.end(), "as written"), white.end());
}
