#include "ScriptHostFixture.h"

#include "HScript.h"

// Names the game does not call itself are texts, numbered when first called.
using namespace std::literals;

// Inline code sent by scripts: what comes back, what is reported, and the one interpreter that
// every script of a song shares.
namespace {

class InlineCode : public ScriptHostTest {
protected:
    void TearDown() override {
        RhymbaLua::hscript.reset();
        ScriptHostTest::TearDown();
    }
};

}  // namespace

TEST_F(InlineCode, ValuesThatReachTheScript) {
    auto s = script(R"(
        function run(code)
            local v = runHaxeCode(code)
            if type(v) == 'table' then return 'table ' .. #v .. ' ' .. table.concat(v, ',') end
            return type(v) .. ' ' .. tostring(v)
        end
    )");
    struct Case {
        const char* code;
        const char* seen;
    };
    for (const Case& c : {Case{"1 + 2", "number 3"}, Case{"7 / 2", "number 3.5"}, Case{"'so' + 'ng'", "string song"},
                          Case{"3 > 2", "boolean true"}, Case{"[1, 2, 3]", "table 3 1,2,3"},
                          Case{"var a = [4]; a.push(5); a", "table 2 4,5"}, Case{"{x: 1}", "nil nil"},
                          Case{"function() {}", "nil nil"}, Case{"FlxSprite", "nil nil"}, Case{"null", "nil nil"},
                          Case{"if (true) return 'early'; 'late'", "string early"}})
        EXPECT_EQ(text(s->call("run"sv, std::vector<Dynamic>{Dynamic(c.code)})), c.seen) << c.code;
}

// A broken piece of code gives nil and, for a script that asked for messages, one line naming the
// script and the function it was in; lines count from 1 in every call.
TEST_F(InlineCode, ErrorsNameTheScriptAndTheFunction) {
    auto s = script(R"(
        function onCreate() luaDebugMode = true end
        function broken() return tostring(runHaxeCode('var a = 1;\nvar = 2;')) end
        function failing() return tostring(runHaxeCode('\nnull.x')) end
        function thrown() return tostring(runHaxeCode('throw "no"')) end
        function quiet() luaDebugMode = false return tostring(runHaxeCode('var = 1')) end
    )");
    std::string out = traced([&] {
        for (const char* f : {"broken", "broken", "failing", "thrown"})
            EXPECT_EQ(text(s->call(std::string_view(f), {})), "nil") << f;
    });
    std::istringstream in(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u) << out;
    const std::string head = "mods/scripts/test.lua:";
    EXPECT_EQ(lines[0].rfind(head + "broken - hscript:2: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], lines[0]) << "the line count starts again";
    EXPECT_EQ(lines[2].rfind(head + "failing - hscript:2: ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind(head + "thrown - hscript:1: ", 0), 0u) << lines[3];
    EXPECT_EQ(traced([&] { EXPECT_EQ(text(s->call("quiet"sv, {})), "nil"); }), "");
    EXPECT_EQ(text(s->call("broken"sv, {})), "nil") << "the interpreter stays usable";
    auto after = script("function ok() return runHaxeCode('2 * 21') end", "mods/scripts/after.lua");
    EXPECT_EQ(text(after->call("ok"sv, {})), "42");
}

// The first script to run makes the interpreter; names one script adds are seen by the others.
TEST_F(InlineCode, OneInterpreterForEveryScript) {
    std::shared_ptr<RhymbaLua> first, second;
    const std::string out = traced([&] {
        first = script("function add(n, p) addHaxeLibrary(n, p) end", "mods/scripts/first.lua");
        second = script("function has(n) return tostring(runHaxeCode(n .. ' != null')) end", "mods/scripts/second.lua");
    });
    EXPECT_NE(out.find("initializing haxe interp for: mods/scripts/first.lua\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("initializing haxe interp for: mods/scripts/second.lua"), std::string::npos) << out;

    const std::string added = traced([&] {
        first->call("add"sv, std::vector<Dynamic>{Dynamic("FlxText"), Dynamic("flixel.text")});
        first->call("add"sv, std::vector<Dynamic>{Dynamic("NoSuchClass"), Dynamic("")});
        first->call("add"sv, std::vector<Dynamic>{Dynamic("Paths"), Dynamic("nowhere")});
    });
    EXPECT_EQ(added, "") << "a name that is no class is bound to null without a word";
    EXPECT_EQ(text(second->call("has"sv, std::vector<Dynamic>{Dynamic("FlxText")})), "true");
    EXPECT_EQ(text(second->call("has"sv, std::vector<Dynamic>{Dynamic("NoSuchClass")})), "false");
    EXPECT_EQ(text(second->call("has"sv, std::vector<Dynamic>{Dynamic("Paths")})), "false")
        << "an added name hides the one the interpreter started with";
    ASSERT_TRUE(RhymbaLua::hscript);
    EXPECT_TRUE(RhymbaLua::hscript->get_variables().at("FlxText").isClass());
}
