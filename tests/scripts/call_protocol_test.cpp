/*
 * Checks what passes between the game and a Lua script: hook arguments and results, errors,
 * closing and stopping, load failures, the memory cap and which hooks are compiled. Each test
 * makes a script from source with the fixture's `script`, which writes the file and constructs a
 * `RhymbaLua`; the constructor loads it and runs `onCreate`. Values then cross as `Dynamic`
 * through `call`, `set` and `getBool`. A call that cannot be answered gives the number 0, and a
 * closed, stopped or unloaded script can still be called. Log lines are caught with `traced`, load
 * errors with `alerts`.
 */
#include "ScriptHostFixture.h"

#include <lua.hpp>

#include "core/Dynamic.h"

// Names the game does not call itself are texts, numbered when first called.
using namespace std::literals;

namespace {

class CallProtocol : public ScriptHostTest {};

}  // namespace

// What a hook gives back, as the game receives it.
TEST_F(CallProtocol, ValuesComingOutOfTheScript) {
    struct Case {
        const char* returned;
        Dynamic::Kind kind;
        const char* text;
    };
    // Whole numbers come out as Int or Float by value: -1 and 255 are Int, -2 and 300 are Float.
    // Nil, no result and a function all give Int 0, so the game cannot tell them apart. A table
    // counted from 1 becomes an array, and a key 0 beside such a list is dropped; an empty table
    // has nothing to count and becomes an object.
    const Case cases[] = {
        {"Function_Stop", Dynamic::Kind::Int, "1"},
        {"false", Dynamic::Kind::Bool, "false"},
        {"nil", Dynamic::Kind::Int, "0"},
        {"", Dynamic::Kind::Int, "0"},
        {"255", Dynamic::Kind::Int, "255"},
        {"-1", Dynamic::Kind::Int, "-1"},
        {"300", Dynamic::Kind::Float, "300"},
        {"-2", Dynamic::Kind::Float, "-2"},
        {"1.5", Dynamic::Kind::Float, "1.5"},
        {"'text'", Dynamic::Kind::String, "text"},
        {"{10, 20, 30}", Dynamic::Kind::Array, "[10,20,30]"},
        {"{nil, 2}", Dynamic::Kind::Array, "[null,2]"},
        {"{[0] = 5, 7}", Dynamic::Kind::Array, "[7]"},
        {"{a = 1}", Dynamic::Kind::Object, "{a: 1}"},
        {"{}", Dynamic::Kind::Object, "{}"},
        {"{x = 1, [1] = 2}", Dynamic::Kind::Object, ""},
        // Sparse keys make a record, not a billion empty places.
        {"{[1e9] = 1}", Dynamic::Kind::Object, "{1000000000: 1}"},
        {"{[2.5] = 'half'}", Dynamic::Kind::Object, "{2.5: half}"},
        {"print", Dynamic::Kind::Int, "0"},
        // The first of several results is the answer.
        {"7, 'more'", Dynamic::Kind::Int, "7"},
        {"nil, 5", Dynamic::Kind::Int, "0"},
        {"unpack({3, 4}, 1, 5000)", Dynamic::Kind::Int, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returned);
        auto s = script(std::string("function hook() return ") + c.returned + " end");
        const Dynamic result = s->call("hook"sv, {});
        EXPECT_EQ(result.kind(), c.kind);
        // An empty text marks a case whose text is not compared: Lua walks a table's named keys in
        // no set order, so the mixed table is checked key by key below.
        if (*c.text) {
            EXPECT_EQ(text(result), c.text);
        }
    }
    // The script is let go at the end of this statement, so the result must stand on its own. The
    // position 1 becomes the text key "1" once a named key makes the table an object.
    auto mixed = script("function hook() return {x = 1, [1] = 2} end")->call("hook"sv, {});
    ASSERT_TRUE(mixed.isObject());
    EXPECT_EQ(mixed["x"].toInt(), 1);
    EXPECT_EQ(mixed["1"].toInt(), 2);
}

// Tables that refer to themselves or nest without end come out finite.
TEST_F(CallProtocol, TablesWithoutEndComeOutFinite) {
    auto self = script("function hook() local t = {v = 1} t.me = t return t end")->call("hook"sv, {});
    ASSERT_TRUE(self.isObject());
    EXPECT_EQ(self["v"].toInt(), 1);
    // The reference back to the table itself is cut to null, while the plain field beside it
    // survives.
    EXPECT_TRUE(self["me"].isNull());

    auto deep =
        script("function hook() local t = {} local c = t for i = 1, 100000 do c.n = {} c = c.n end return t end")
            ->call("hook"sv, {});
    // Counts the levels that came through. The script nests 100000 tables, and the conversion must
    // stop early enough to spare the C++ stack, yet keep more than ten levels for ordinary data.
    // The bounds are loose, so the exact cut may move between them.
    int depth = 0;
    for (Dynamic at = deep; at.isObject(); at = at["n"]) ++depth;
    EXPECT_GT(depth, 10);
    EXPECT_LT(depth, 1000);

    auto shared = script("function hook() local s = {1} return {s, s} end")->call("hook"sv, {});
    EXPECT_EQ(text(shared), "[[1],[1]]") << "the same table twice is not a cycle";
}

TEST_F(CallProtocol, ValuesGoingIntoTheScript) {
    // `check` joins type and value of each argument into one text, so a shifted argument or a
    // wrong type changes it. For the fifth it gives the type alone, as Lua cannot join nil to a
    // text. `f[2]` being "two" shows that arrays are counted from 1 in the script.
    auto s = script(R"(
        function check(a, b, c, d, e, f, g)
            return type(a) .. a .. type(b) .. b .. type(c) .. c .. type(d) .. tostring(d) .. type(e)
                .. type(f) .. #f .. f[2] .. type(g) .. g.key
        end
        function last(...) return select('#', ...) .. tostring(select(2, ...)) end
    )");
    const Dynamic list = Dynamic::array({Dynamic(1), Dynamic("two")});
    Dynamic record = Dynamic::object();
    record.asObject().set("key", Dynamic("v"));
    const std::vector<Dynamic> args{Dynamic(5), Dynamic(2.5), Dynamic("s"), Dynamic(true), Dynamic(), list, record};
    EXPECT_EQ(text(s->call("check"sv, args)), "number5number2.5stringsbooleantruenil"
                                              "table2twotablev");

    std::string out;
    const std::string traces = traced([&] {
        // The map stands between two numbers: were it left out, `select` would count 2 and the
        // second value would be 3 instead of nil.
        out = text(s->call("last"sv, std::vector<Dynamic>{Dynamic(1), Dynamic::map(), Dynamic(3)}));
    });
    EXPECT_EQ(out, "3nil") << "a value Lua has no form for keeps its place as nil";
    EXPECT_NE(traces.find("haxe value not supported"), std::string::npos);
}

TEST_F(CallProtocol, MissingAndBrokenHooks) {
    // The level 0 given to `error` keeps Lua from putting the file and line before the message, so
    // the expected lines hold the bare text.
    auto s = script("onBeatHit = 5\nfunction spaced() error('  out of tune  ', 0) end\n"
                    "function empty() error('', 0) end\nfunction none() error() end\n"
                    "function tableError() error({}) end");
    // The missing `onUpdate` says nothing, as a script need not have each hook. `onBeatHit` is
    // there but is a number, which is an error; its second call repeats that error and adds no
    // line. The blanks around the message of `spaced` are trimmed.
    std::string quiet = traced([&] {
        EXPECT_EQ(text(s->call("onUpdate", {})), "0");
        EXPECT_EQ(text(s->call("onBeatHit", {})), "0");
        EXPECT_EQ(text(s->call("spaced"sv, {})), "0");
        EXPECT_EQ(text(s->call("onBeatHit", {})), "0");
    });
    EXPECT_EQ(quiet, "ERROR (onBeatHit): attempt to call a number value\nERROR (spaced): out of tune\n")
        << "without luaDebugMode the log alone has each error, once";

    // From here on a repeated error is printed again: `onBeatHit` and `spaced` were both logged
    // above and still give their line.
    s->set("luaDebugMode", Dynamic(true));
    struct Case {
        const char* hook;
        const char* line;
    };
    // The last three errors carry an empty text, nil and a table, none of them usable as a
    // message, so the line falls back to the fixed "Runtime Error".
    for (const Case& c :
         {Case{"onUpdate", ""}, Case{"onBeatHit", "ERROR (onBeatHit): attempt to call a number value\n"},
          Case{"spaced", "ERROR (spaced): out of tune\n"}, Case{"empty", "ERROR (empty): Runtime Error\n"},
          Case{"none", "ERROR (none): Runtime Error\n"}, Case{"tableError", "ERROR (tableError): Runtime Error\n"}}) {
        Dynamic result;
        EXPECT_EQ(traced([&] { result = s->call(std::string_view(c.hook), {}); }), c.line) << c.hook;
        EXPECT_EQ(text(result), "0") << c.hook;
    }
    // The name is kept for a call that failed too.
    EXPECT_EQ(s->lastCalledFunction, "tableError");
}

// Scripts may call any names on each other, many more than the game's own hooks: each name keeps
// reaching its own function in every script, whether or not it was given a number.
TEST_F(CallProtocol, AnyNumberOfNames) {
    std::string source;
    // Each function returns its own number, so a name that reached the wrong function would show
    // which one it hit.
    for (int i = 0; i < 150; ++i)
        source += "function f" + std::to_string(i) + "() return " + std::to_string(i) + " end\n";
    auto first = script(source, "mods/scripts/first.lua");
    auto second = script(source + "function onUpdate() return 200 end\n", "mods/scripts/second.lua");
    // In the first round the names f0 to f149 are new to the game; in the second they are all
    // known, and must still lead to the same functions.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 150; ++i) {
            const std::string name = "f" + std::to_string(i);
            EXPECT_EQ(first->call(name, {}).toInt(), i) << name;
            EXPECT_EQ(second->call(name, {}).toInt(), i) << name;
        }
        // Only the second script has `onUpdate`: the first must answer 0 and not run whatever
        // function shares a slot or number with that name.
        EXPECT_EQ(text(first->call("onUpdate", {})), "0");
        EXPECT_EQ(second->call("onUpdate", {}).toInt(), 200);
        EXPECT_EQ(second->call(std::string("onUpdate"), {}).toInt(), 200) << "a game hook's name made at run time";
    }
}

TEST_F(CallProtocol, ReadersOfTheProtocol) {
    // `getBool` takes the text 'true' and the boolean true as true, but not the number 1; a
    // missing global is false. The last two names are set by the host, not by this script: debug
    // mode starts off, deprecation warnings on.
    auto s = script("yes = 'true'\nno = 1\nalso = true");
    EXPECT_TRUE(s->getBool("yes"));
    EXPECT_FALSE(s->getBool("no"));
    EXPECT_TRUE(s->getBool("also"));
    EXPECT_FALSE(s->getBool("missing"));
    EXPECT_FALSE(s->getBool("luaDebugMode"));
    EXPECT_TRUE(s->getBool("luaDeprecatedWarnings"));

    struct Case {
        int type;
        const char* name;
    };
    // The numbers are Lua's own type codes. -1, for no value at all, reads as nil like 0, and the
    // codes for userdata and threads (2, 7, 8) have no name here.
    for (const Case& c :
         {Case{-1, "nil"}, Case{0, "nil"}, Case{1, "boolean"}, Case{2, "unknown"}, Case{3, "number"}, Case{4, "string"},
          Case{5, "table"}, Case{6, "function"}, Case{7, "unknown"}, Case{8, "unknown"}})
        EXPECT_EQ(RhymbaLua::typeToString(c.type), c.name) << c.type;

    // Here `type` holds the status of a failed Lua call. With no message on the stack, the fixed
    // text for that status is given.
    for (const Case& c : {Case{2, "Runtime Error"}, Case{3, "Unknown Error"}, Case{4, "Memory Allocation Error"},
                          Case{5, "Critical Error"}})
        EXPECT_EQ(s->getErrorMessage(c.type), c.name) << "an empty stack top has no text";
}

TEST_F(CallProtocol, ClosedAndStoppedScripts) {
    // `onCreate` runs inside the constructor, so the script is closed by the time the test gets
    // it. The call in progress still ends normally, which is why the second `close` can store its
    // answer.
    auto s = script("function onCreate() first = close() second = close() end\nfunction hook() return 5 end");
    EXPECT_TRUE(s->closed);
    EXPECT_EQ(s->lastCalledFunction, "onCreate");
    EXPECT_EQ(text(s->call("hook"sv, {})), "0");
    EXPECT_EQ(s->lastCalledFunction, "onCreate") << "a closed script keeps its last called name";
    EXPECT_TRUE(s->getBool("first"));
    EXPECT_TRUE(s->getBool("second")) << "close answers true each time";
    // Closing only ends the calls: the Lua state lives on and its globals can be written and read.
    s->set("flag", Dynamic(true));
    EXPECT_TRUE(s->getBool("flag")) << "a closed script still receives globals";

    auto t = script("function hook() return 5 end");
    EXPECT_EQ(text(t->call("hook"sv, {})), "5");
    // Stopping goes further than closing and drops the Lua state. After it `set` does nothing,
    // `getBool` gives false, and a second `stop` finds nothing left to do.
    t->stop();
    EXPECT_EQ(t->lua, nullptr);
    EXPECT_EQ(text(t->call("hook"sv, {})), "0");
    t->set("flag", Dynamic(true));
    EXPECT_FALSE(t->getBool("flag"));
    t->stop();
}

// Asked to stop from inside its own call, a script runs to the end of that call first.
TEST_F(CallProtocol, StopWhileTheScriptRuns) {
    // A host function that stops its own script, so that `stop` arrives while Lua code is still on
    // the C++ stack. Freeing the state at that moment would leave the running hook without the
    // memory it runs in.
    static const HostRow rows[] = {{"stopMe", [](HostCall& call) {
                                        call.script().stop();
                                        return Dynamic(true);
                                    }}};
    auto s = script("function hook() local stopped = stopMe() return stopped and 7 or 0 end");
    registerHostFunctions(*s, rows);
    // The 7 shows that the hook went on after `stopMe` and that its result was read before the
    // state was dropped; the null pointer below shows that the stop was only put off.
    EXPECT_EQ(text(s->call("hook"sv, {})), "7");
    EXPECT_EQ(s->lua, nullptr);
    EXPECT_EQ(text(s->call("hook"sv, {})), "0");
}

TEST_F(CallProtocol, LoadFailuresLeaveTheScriptInert) {
    struct Case {
        const char* source;
        const char* message;
    };
    // Covers a file that does not parse and ones that fail while running. `debugPrint` is nil
    // because the file's top level runs before the host functions are registered, so a script can
    // use them only from its hooks. An error value that is no text is still described in the
    // message.
    const Case cases[] = {
        {"function onCreate(", "mods/scripts/test.lua:1:"},
        {"debugPrint('too early')", "attempt to call global 'debugPrint' (a nil value)"},
        {"error({})", "(error object is a table value)"},
        {"error(42, 0)", "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        alerts.clear();
        std::shared_ptr<RhymbaLua> s;
        const std::string out = traced([&] { s = script(c.source); });
        // Exactly one alert for each failure; the test stops otherwise, as the lines below read
        // the first one.
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].rfind("Error on lua script! | ", 0), 0u) << alerts[0];
        EXPECT_NE(alerts[0].find(c.message), std::string::npos) << alerts[0];
        EXPECT_NE(out.find("Error on lua script! "), std::string::npos);
        // With no Lua state and an empty name the object still exists, and the calls that follow
        // must pass over it without a crash, as its owner may go on using it.
        EXPECT_EQ(s->lua, nullptr);
        EXPECT_EQ(s->scriptName, "");
        EXPECT_EQ(text(s->call("onUpdate", {})), "0");
        s->set("x", Dynamic(1));
        s->stop();
    }

    alerts.clear();
    // Constructed directly, because `script` would write the file first.
    auto missing = std::make_shared<RhymbaLua>("mods/scripts/none.lua");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("mods/scripts/none.lua"), std::string::npos);
}

TEST_F(CallProtocol, ALoadedScript) {
    alerts.clear();
    std::shared_ptr<RhymbaLua> s;
    // The values returned by the file itself are ignored: they are neither an error nor a message.
    // The fixture's `SetUp` dropped the shared interpreter, so the line about making it is
    // expected whichever test ran before.
    const std::string out = traced([&] { s = script("local x = 1\nreturn x, 2"); });
    EXPECT_EQ(out, "initializing haxe interp for: mods/scripts/test.lua\n"
                   "lua file loaded succesfully:mods/scripts/test.lua\n")
        << "the first script makes the shared interpreter; no onCreate, no message";
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(s->scriptName, "mods/scripts/test.lua");
    EXPECT_NE(s->lua, nullptr);
}

// Past its memory cap a script gets Lua's own error, and goes on.
TEST_F(CallProtocol, MemoryIsCapped) {
    // `block .. i` makes each text different, since Lua keeps equal strings only once and equal
    // copies would take no more memory. Unchecked, the loop would ask for 100000 blocks of 1 MiB,
    // close to 98 GiB.
    auto s = script(R"(
        function onCreate() luaDebugMode = true end
        function hog()
            local block = string.rep('x', 1024 * 1024)
            local kept = {}
            for i = 1, 100000 do kept[i] = block .. i end
        end
        function fine() return 3 end
    )");
    std::string out = traced([&] { EXPECT_EQ(text(s->call("hog"sv, {})), "0"); });
    EXPECT_NE(out.find("ERROR (hog): not enough memory"), std::string::npos) << out;
    // The error unwound `hog`, so its local table is garbage and the script has room to work
    // again.
    EXPECT_EQ(text(s->call("fine"sv, {})), "3");
}

// A hook without a loop and of a few instructions runs interpreted from its first call on; one
// with a loop of any kind, or a longer one, is compiled as before. Each answers the same.
TEST_F(CallProtocol, SmallHooksRunInterpretedAndTheRestAreCompiled) {
    std::string longer = "function onUpdate(elapsed)\n    local x = 0\n";
    // Forty additions in a row give a long body without any loop, so that length alone is what
    // gets this hook compiled; they also make the answer 40.
    for (int i = 0; i < 40; ++i) longer += "    x = x + 1\n";
    longer += "    return x\nend\n";
    struct Case {
        const char* kind;
        std::string source;
        int answer;
        bool compiled;
    };
    // The argument is 0.5 in each call, so the calling hook answers floor(0.5) + 1 = 1, and the
    // numeric loop adds 1 to 10 for 55.
    const Case cases[] = {
        {"small", "function onUpdate(elapsed) return 1 end", 1, false},
        {"small, calling", "function onUpdate(elapsed) return math.floor(elapsed) + 1 end", 1, false},
        {"numeric loop", "function onUpdate(elapsed) local s = 0 for i = 1, 10 do s = s + i end return s end", 55,
         true},
        {"while loop", "function onUpdate(elapsed) local n = 0 while n < 5 do n = n + 1 end return n end", 5, true},
        {"repeat loop", "function onUpdate(elapsed) local n = 0 repeat n = n + 1 until n >= 3 return n end", 3, true},
        {"generic loop",
         "function onUpdate(elapsed) local n = 0 for _, v in ipairs({1, 2}) do n = n + v end return n end", 3, true},
        {"longer", longer, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto s = script(c.source);
        // Hot enough for the JIT to take it up.
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(s->call("onUpdate", std::vector<Dynamic>{Dynamic(0.5)}).toInt(), c.answer);
        // The state's first trace, if the JIT made one (from its library, which scripts do not get).
        lua_State* L = s->lua;
        // Takes LuaJIT's `jit.util` from the registry's table of preloaded modules, where its
        // loader sits even though scripts cannot reach it. Calling the loader leaves the module on
        // the stack, and its `traceinfo(1)` gives nil when the state has no first trace. Each case
        // has a fresh script, so a trace found here comes from this case's own calls.
        lua_getfield(L, LUA_REGISTRYINDEX, "_PRELOAD");
        lua_getfield(L, -1, "jit.util");
        lua_call(L, 0, 1);
        lua_getfield(L, -1, "traceinfo");
        lua_pushinteger(L, 1);
        lua_call(L, 1, 1);
        EXPECT_EQ(!lua_isnil(L, -1), c.compiled);
        // Clears the tables and the result pushed above, so the state is handed back with an empty
        // stack.
        lua_settop(L, 0);
    }
}
