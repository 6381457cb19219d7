#include "editors/ChartEditorFixture.h"

#include <fstream>
#include <iterator>

#include "Conductor.h"
#include "LuaMemoryBudget.h"
#include "core/Std.h"
#include "editors/EditorLua.h"
#include "editors/EditorPlayState.h"
#include "sys/Alert.h"

// Custom note types' scripts in the chart editor's test play: each runs once as the test play
// starts and changes the notes of its type through the reduced script host.

namespace {

Dynamic typed(double time, int column, const char* type) {
    return row({Dynamic(time), Dynamic(column), Dynamic(0), Dynamic(type)});
}

// Tints every note of its type red as the test play starts. No note is on screen yet: the first
// one reads as nil, and the hook goes on.
constexpr const char* RED_NOTES = R"(
function onCreate()
    if getPropertyFromGroup('notes', 0, 'x') ~= nil then return end
    for i = 0, getProperty('unspawnNotes.length') - 1 do
        if getPropertyFromGroup('unspawnNotes', i, 'noteType') == 'Ember Note' then
            setPropertyFromGroup('unspawnNotes', i, 'color', getColorFromHex('FF0000'))
        end
    end
end
)";

}  // namespace

class NoteTypeScripts : public ChartEditorWithAlerts {
protected:
    // The editor on a chart of the given rows (in its third section, so that they are still to
    // come when the test play starts), the mod files written, then ESC and the frames until the
    // test play runs.
    void testPlay(std::vector<Dynamic> rows, std::vector<std::pair<std::string, std::string>> files = {}) {
        openOn(chartOf(
            120, {sectionOf(4, true), sectionOf(4, true), sectionOf(4, true, std::move(rows)), sectionOf(4, true)}));
        ASSERT_NE(editor, nullptr);
        for (const auto& [path, contents] : files) writeFile(path, contents);
        tap(SDLK_ESCAPE);
        for (int i = 0; i < 240 && !(play = current<EditorPlayState>()); ++i) run(1);
        ASSERT_NE(play, nullptr);
    }

    // A script run by the reduced host while the test play is up, as a note type's script is.
    std::unique_ptr<EditorLua> script(const std::string& source) {
        writeFile("mods/custom_notetypes/probe.lua", source);
        return std::make_unique<EditorLua>("mods/custom_notetypes/probe.lua");
    }

    static Dynamic ask(EditorLua& lua, const std::string& function, std::vector<Dynamic> args = {}) {
        return lua.call(function, args);
    }

    std::shared_ptr<EditorPlayState> play;
};

TEST_F(NoteTypeScripts, TheScriptOfACustomNoteTypeChangesItsNotesAsTheTestPlayStarts) {
    testPlay({typed(5000, 0, "Ember Note"), typed(5000, 1, ""), typed(5500, 2, "Ember Note")},
             {{"mods/custom_notetypes/Ember Note.lua", RED_NOTES}});
    EXPECT_TRUE(alerts.empty()) << alerts.front();

    int red = 0, plain = 0;
    for (const auto& n : play->unspawnNotes) {
        if (n->noteType == std::optional<std::string>("Ember Note")) {
            EXPECT_EQ(uint32_t(n->color), 0xFFFF0000u);
            ++red;
        } else {
            EXPECT_EQ(uint32_t(n->color), 0xFFFFFFFFu);
            ++plain;
        }
    }
    EXPECT_EQ(red, 2);
    EXPECT_EQ(plain, 1);
    ASSERT_EQ(play->noteTypeScripts().size(), 1u);
    EXPECT_NE(play->noteTypeScripts()[0]->lua, nullptr) << "the script runs for a moment";

    // The notes come up the screen red; the script is gone after 0.1 s.
    for (int i = 0; i < 60 * 5 && Conductor::songPosition < 4700; ++i) run(1);
    EXPECT_TRUE(play->noteTypeScripts().empty());
    std::shared_ptr<Note> ember, other;
    for (const auto& n : play->notes->members)
        if (n && n->noteData == 0) ember = n;
        else if (n && n->noteData == 1) other = n;
    ASSERT_NE(ember, nullptr);
    ASSERT_NE(other, nullptr);
    keep("_ember");
    const uint32_t tinted = pixelOf(*ember);
    EXPECT_GT((tinted >> 16) & 0xFF, 0x80u) << std::hex << tinted;
    EXPECT_LT((tinted >> 8) & 0xFF, 0x20u) << std::hex << tinted;
    EXPECT_LT(tinted & 0xFF, 0x20u) << std::hex << tinted;
    const uint32_t untouched = pixelOf(*other);
    EXPECT_GT(untouched & 0xFF, 0x80u) << "the other note keeps its own blue " << std::hex << untouched;
}

TEST_F(NoteTypeScripts, AScriptThatDoesNotLoadShowsTheAlertAndTheTestPlayGoesOn) {
    ::testing::internal::CaptureStdout();
    // Note types name files in the note-type folder only: the last two would lead out of it.
    testPlay({typed(5000, 0, "Broken Note"), typed(5500, 1, "../../escaped"), typed(5500, 2, "sub/deeper")},
             {{"mods/custom_notetypes/Broken Note.lua", "function onCreate(\n  this is not lua\n"},
              {"escaped.lua", "error('ran outside the mods folder')"},
              {"mods/custom_notetypes/sub/deeper.lua", "error('ran from a sub-folder')"}});
    const std::string traced = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind("Error on .LUA script! | ", 0), 0u) << alerts[0];
    EXPECT_NE(alerts[0].find("Broken Note.lua"), std::string::npos) << alerts[0];
    EXPECT_NE(traced.find("Error on .LUA script! "), std::string::npos);
    EXPECT_EQ(traced.find("Lua file loaded succesfully:"), std::string::npos) << traced;
    ASSERT_EQ(play->noteTypeScripts().size(), 1u) << "only the script in the note-type folder";
    EXPECT_EQ(play->noteTypeScripts()[0]->lua, nullptr) << "the broken script has no state";

    // The song plays on: the notes spawn and pass as misses.
    for (int i = 0; i < 60 * 8 && Conductor::songPosition < 6200; ++i) run(1);
    EXPECT_EQ(current<EditorPlayState>(), play);
    EXPECT_FALSE(play->startingSong);
    EXPECT_EQ(play->songMisses, 3);
}

// A note type's script that is compiled code (here a dump the reduced host's own string.dump made)
// is refused with the line that names it, as a script that does not load, and the test play goes on.
TEST_F(NoteTypeScripts, ACompiledScriptIsRefusedAndTheTestPlayGoesOn) {
    openOn(chartOf(120, {sectionOf(4, true)}));  // the game folder, for the script that makes the dump
    const std::string dump =
        Std::string(script("function dump() return string.dump(function() makeLuaSprite('ran', '', 0, 0) end) end")
                        ->call("dump", {}));
    ASSERT_EQ(dump.substr(0, 3), "\x1bLJ");
    ::testing::internal::CaptureStdout();
    testPlay({typed(5000, 0, "Dumped Note"), typed(5500, 1, "")}, {{"mods/custom_notetypes/Dumped Note.lua", dump}});
    const std::string traced = ::testing::internal::GetCapturedStdout();
    const std::string line = "mods/custom_notetypes/Dumped Note.lua: compiled Lua is not run; ship the script's text";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Error on .LUA script! | " + line);
    EXPECT_NE(traced.find("Error on .LUA script! " + line), std::string::npos) << traced;
    ASSERT_EQ(play->noteTypeScripts().size(), 1u);
    EXPECT_EQ(play->noteTypeScripts()[0]->lua, nullptr);

    for (int i = 0; i < 60 * 8 && Conductor::songPosition < 6000; ++i) run(1);
    EXPECT_EQ(current<EditorPlayState>(), play);
    EXPECT_EQ(play->songMisses, 2) << "the notes came and passed";
}

TEST_F(NoteTypeScripts, TheReducedHostGivesItsOwnGlobalsAndFunctions) {
    testPlay({typed(5000, 0, "")});
    auto lua = script(R"(
        function read(name) return _G[name] end
        function kind(name) return type(_G[name]) end
        function onCreate() created = true end
    )");
    ASSERT_NE(lua->lua, nullptr);
    EXPECT_TRUE(lua->getBool("created")) << "onCreate ran";

    struct Global {
        const char* name;
        Dynamic value;
    };
    const std::vector<Global> globals = {
        {"Function_Stop", Dynamic(1)},
        {"Function_Continue", Dynamic(0)},
        {"inChartEditor", Dynamic(true)},
        {"curBpm", Dynamic(120)},
        {"bpm", Dynamic(120)},
        {"crochet", Dynamic(500.0)},
        {"stepCrochet", Dynamic(125)},
        {"songName", Dynamic("Tutorial")},
        {"screenWidth", Dynamic(FlxG::width)},
        {"screenHeight", Dynamic(FlxG::height)},
        {"defaultPlayerStrumX0", Dynamic(0)},
        {"defaultOpponentStrumY3", Dynamic(0)},
        {"downscroll", Dynamic(ClientPrefs::downScroll)},
        {"middlescroll", Dynamic(ClientPrefs::middleScroll)},
        // The full host's own, absent here.
        {"Function_StopLua", Dynamic()},
        {"luaDebugMode", Dynamic()},
        {"songPath", Dynamic()},
        {"curStage", Dynamic()},
    };
    for (const Global& g : globals) EXPECT_EQ(ask(*lua, "read", {Dynamic(g.name)}), g.value) << g.name;
    EXPECT_NEAR(ask(*lua, "read", {Dynamic("songLength")}).toFloat(), FlxG::sound->music->length(), 1e-6);

    // Its ten functions, and none of the song scripts' others.
    for (const char* name :
         {"getProperty", "setProperty", "getPropertyFromGroup", "setPropertyFromGroup", "removeFromGroup",
          "getColorFromHex", "setGraphicSize", "scaleObject", "updateHitbox", "changePresence"})
        EXPECT_EQ(ask(*lua, "kind", {Dynamic(name)}), Dynamic("function")) << name;
    for (const char* name : {"makeLuaSprite", "runTimer", "debugPrint", "getPropertyFromClass", "close"})
        EXPECT_EQ(ask(*lua, "kind", {Dynamic(name)}), Dynamic("nil")) << name;

    // A function this host does not have fails "onCreate" quietly; the script stays loaded.
    ::testing::internal::CaptureStdout();
    auto unknown = script("function onCreate() makeLuaSprite('glow', '', 0, 0); created = true end");
    const std::string traced = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(unknown->lua, nullptr);
    EXPECT_FALSE(unknown->getBool("created"));
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(traced, "Lua file loaded succesfully:mods/custom_notetypes/probe.lua\n");

    struct Colour {
        const char* text;
        double value;
    };
    auto hex = script("function hex(text) return getColorFromHex(text) end");
    for (const Colour& c : {Colour{"FF0000", -65536}, Colour{"0xff00ff00", -16711936}, Colour{"zz", 255}})
        EXPECT_EQ(ask(*hex, "hex", {Dynamic(c.text)}).toFloat(), c.value) << c.text;
}

TEST_F(NoteTypeScripts, GroupFunctionsReadPastTheEndAsNilAndReachOnlyTheTestPlay) {
    testPlay({typed(5000, 0, "Ember Note"), typed(5500, 1, "")});
    auto lua = script(R"(
        -- What a call gives, or the error it raised.
        function try(name, ...)
            local ok, result = pcall(_G[name], ...)
            if ok then return result == nil and 'nil' or result end
            return 'error: ' .. tostring(result)
        end
    )");
    ASSERT_NE(lua->lua, nullptr);
    auto attempt = [&](const char* name, std::vector<Dynamic> args) {
        args.insert(args.begin(), Dynamic(name));
        return Std::string(ask(*lua, "try", args));
    };
    const std::string failed = "error: C++ exception";
    const size_t waiting = play->unspawnNotes.size();

    struct Case {
        const char* function;
        std::vector<Dynamic> args;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"getPropertyFromGroup", {Dynamic("unspawnNotes"), Dynamic(0), Dynamic("noteType")}, "Ember Note"},
        {"getPropertyFromGroup", {Dynamic("unspawnNotes"), Dynamic(99), Dynamic("noteType")}, "nil"},
        {"getPropertyFromGroup", {Dynamic("playerStrums"), Dynamic(3), Dynamic("noteData")}, "3"},
        {"getPropertyFromGroup", {Dynamic("playerStrums"), Dynamic(4), Dynamic("noteData")}, "nil"},
        {"getPropertyFromGroup", {Dynamic("playerStrums"), Dynamic(-1), Dynamic("noteData")}, "nil"},
        {"getPropertyFromGroup", {Dynamic("noSuchGroup"), Dynamic(0), Dynamic("x")}, failed},
        {"setPropertyFromGroup", {Dynamic("playerStrums"), Dynamic(9), Dynamic("alpha"), Dynamic(0.5)}, "nil"},
        {"setPropertyFromGroup", {Dynamic("playerStrums"), Dynamic(0), Dynamic("noSuchField"), Dynamic(1)}, failed},
        {"removeFromGroup", {Dynamic("playerStrums"), Dynamic(4)}, failed},
        {"removeFromGroup", {Dynamic("unspawnNotes"), Dynamic(int(waiting))}, failed},
        {"removeFromGroup", {Dynamic("unspawnNotes"), Dynamic(-1)}, failed},
        {"removeFromGroup", {Dynamic("songHits"), Dynamic(0)}, failed},
        {"getProperty", {Dynamic("playerStrums.length")}, "4"},
        {"getProperty", {Dynamic("strumLine.y")}, Std::string(Dynamic(play->strumLine->y))},
        {"getProperty", {Dynamic("noSuchMember.x")}, "nil"},
        {"setProperty", {Dynamic("noSuchMember"), Dynamic(1)}, failed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(attempt(c.function, c.args), c.result) << c.function << " " << Std::string(c.args[0]);
    EXPECT_EQ(play->playerStrums->length(), 4) << "nothing was removed by a bad index";
    EXPECT_EQ(play->unspawnNotes.size(), waiting);

    // Within range they do their work: a receptor kept out of the group, the first waiting note
    // dropped from the list.
    const auto kept = play->playerStrums->members[3];
    EXPECT_EQ(attempt("removeFromGroup", {Dynamic("playerStrums"), Dynamic(3), Dynamic(true)}), "nil");
    EXPECT_EQ(play->playerStrums->length(), 3);
    EXPECT_TRUE(kept->exists) << "kept, not destroyed";
    EXPECT_EQ(attempt("removeFromGroup", {Dynamic("unspawnNotes"), Dynamic(0)}), "nil");
    EXPECT_EQ(play->unspawnNotes.size(), waiting - 1);
    EXPECT_EQ(attempt("setProperty", {Dynamic("strumLine.y"), Dynamic(77)}), "nil");
    EXPECT_EQ(play->strumLine->y, 77);

    // Sprite functions take one member name; a dotted one reaches nothing.
    const double width = play->strumLine->width;
    EXPECT_EQ(attempt("scaleObject", {Dynamic("playerStrums.members"), Dynamic(2), Dynamic(2)}), "nil");
    EXPECT_EQ(attempt("setGraphicSize", {Dynamic("strumLine"), Dynamic(200)}), "nil");
    EXPECT_EQ(play->strumLine->width, 200);
    EXPECT_NE(play->strumLine->width, width);
    EXPECT_EQ(attempt("scaleObject", {Dynamic("strumLine"), Dynamic(1), Dynamic(3)}), "nil");
    EXPECT_EQ(play->strumLine->height, 30);
}

TEST_F(NoteTypeScripts, ScriptsAndTheirTimersEndWithTheTestPlay) {
    testPlay({typed(5000, 0, "Ember Note")}, {{"mods/custom_notetypes/Ember Note.lua", RED_NOTES}});
    ASSERT_EQ(play->noteTypeScripts().size(), 1u);
    const std::shared_ptr<EditorLua> lua = play->noteTypeScripts()[0];
    ASSERT_NE(lua->lua, nullptr);

    // Left before its 0.1 s are over: the script stops with the screen and its timer never fires.
    FlxTransitionableState::skipNextTransIn = true;
    FlxTransitionableState::skipNextTransOut = true;
    FlxG::switchState(std::make_shared<ChartingState>());
    run(1);
    ASSERT_NE(current<ChartingState>(), nullptr);
    EXPECT_EQ(EditorPlayState::instance, nullptr);
    EXPECT_EQ(lua->lua, nullptr);
    EXPECT_TRUE(play->noteTypeScripts().empty());
    play.reset();
    runFor(0.5);
    EXPECT_NE(current<ChartingState>(), nullptr);
    EXPECT_EQ(lua->call("onCreate", {}), Dynamic(EditorLua::Function_Continue)) << "a stopped script answers nothing";
}

// The test play's scripts share one memory budget: of two that keep 200 MB each, the second gets
// "not enough memory" and the test play goes on. A finalizer that runs as its script stops reaches
// nothing of the test play.
TEST_F(NoteTypeScripts, ScriptsShareOneBudgetAndTheirFinalizersReachNothing) {
    const std::string hoard = "function onCreate()\n"
                              "    local block = string.rep('x', 1048576)\n"
                              "    hoard = {}\n"
                              "    for i = 1, 200 do hoard[i] = block .. i end\n"
                              "    done = true\n"
                              "end\n";
    const std::string haunt = "keep = newproxy(true)\n"
                              "getmetatable(keep).__gc = function()\n"
                              "    local got = tostring(setProperty('songMisses', 99)) .. ' ' .. "
                              "tostring(getProperty('songMisses'))\n"
                              "    local f = io.open('mods/gc.txt', 'w') f:write(got) f:close()\n"
                              "end\n";
    testPlay({typed(5000, 0, "Hoard A"), typed(5000, 1, "Hoard B")},
             {{"mods/custom_notetypes/Hoard A.lua", haunt + hoard}, {"mods/custom_notetypes/Hoard B.lua", hoard}});
    ASSERT_EQ(play->noteTypeScripts().size(), 2u);
    EXPECT_TRUE(play->noteTypeScripts()[0]->getBool("done"));
    EXPECT_FALSE(play->noteTypeScripts()[1]->getBool("done"));
    EXPECT_LE(play->scriptMemory->used(), LuaMemoryBudget::CAP);

    runFor(0.5);
    EXPECT_TRUE(play->noteTypeScripts().empty());
    EXPECT_EQ(play->scriptMemory->used(), 0u) << "the closed states gave all of it back";
    std::ifstream in("mods/gc.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "nil nil") << "the finalizer ran, and got nothing";
    EXPECT_NE(play->songMisses, 99);
    EXPECT_EQ(current<EditorPlayState>(), play);
}
