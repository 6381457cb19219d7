/*
 * Checks what Lua scripts can ask of the host and what they get back. Most tests build a small
 * script, call one of its functions by name and compare the answer as text, or the log captured
 * while the call ran. A table of test-only functions, registered per script, shows how argument
 * kinds, failures, re-entry and deprecation notes behave; the rest call functions a script has
 * without that step. The HostArgs tests need no script: they read C++ values directly, to pin down
 * the conversions argument by argument.
 */
#include "ScriptHostFixture.h"

#include <set>

#include "core/Dynamic.h"

// Names the game does not call itself are texts, numbered when first called.
using namespace std::literals;

namespace {

// Each answer comes from a newly built script, so globals set by one body can't reach the next.
// The body must contain its own return, or there is no value to compare.
class HostFunctions : public ScriptHostTest {
protected:
    // The hook's answer as text, the script being `source` with `function hook() <body> end`.
    std::string answer(const std::string& body) {
        auto s = script("function hook() " + body + " end");
        return text(s->call("hook"sv, {}));
    }
};

// Shared by the whole file, so a test that counts destructions has to zero it first.
int destroyed = 0;

struct Probe {
    ~Probe() { ++destroyed; }
};

// Registered separately on each script that needs them; a script without that call doesn't know
// these names.
const HostRow TEST_ROWS[] = {
    {"kindOf", [](HostCall& call) { return Dynamic(std::string(kindName(call.args.value(0).kind()))); }},
    {"fail",
     [](HostCall&) -> Dynamic {
         // Built before the throw, so the count rises only if the stack is unwound. An error that
         // jumped straight out to Lua would skip the destructor and leave the count unchanged.
         Probe probe;
         throw DynamicError("Invalid field:noSuchField");
     }},
    {"reenter", [](HostCall& call) { return call.script().call("again"sv, {}); }},
    {"oldName",
     [](HostCall& call) {
         // The note is marked as a deprecation, which ties it to the second switch as well; the 1
         // is returned whether or not the note is shown.
         call.script().luaTrace("oldName is deprecated! Use newName instead", {.deprecation = true});
         return Dynamic(1);
     }},
};

}  // namespace

// Numbers from -1 to 255 cross as whole numbers, others as floating point.
TEST_F(HostFunctions, ArgumentsAsTheHostReceivesThem) {
    // The function pair joins four kinds in one answer: a table with keys 1 to 3 arrives as Array,
    // one with a named key as Object, and an empty table counts as Object too.
    auto s = script(R"(
        function hook(v) return kindOf(v) end
        function pair() return kindOf({10, 20, 30}) .. kindOf({a = 1}) .. kindOf({}) .. kindOf(nil) end
    )");
    registerHostFunctions(*s, TEST_ROWS);
    struct Case {
        Dynamic value;
        const char* kind;
    };
    // Each value goes into Lua as the hook's argument and comes out again as kindOf's, so the kind
    // reported is the one left after both crossings: 300 starts as an int and is reported as
    // Float.
    for (const Case& c : {Case{Dynamic(255), "Int"}, Case{Dynamic(-1), "Int"}, Case{Dynamic(0), "Int"},
                          Case{Dynamic(300), "Float"}, Case{Dynamic(-2), "Float"}, Case{Dynamic(2.5), "Float"},
                          Case{Dynamic(true), "Bool"}, Case{Dynamic("x"), "String"}})
        EXPECT_EQ(text(s->call("hook"sv, std::vector<Dynamic>{c.value})), c.kind) << text(c.value);
    EXPECT_EQ(text(s->call("pair"sv, {})), "ArrayObjectObjectNull");
    EXPECT_EQ(text(s->call("hook"sv, std::vector<Dynamic>{})), "Null");
    auto withFunction = script("function hook() return kindOf(print) end");
    registerHostFunctions(*withFunction, TEST_ROWS);
    // A Lua function has no host counterpart: the argument becomes Null and the log gets a line,
    // but the call still goes ahead.
    const std::string unsupported = traced([&] { EXPECT_EQ(text(withFunction->call("hook"sv, {})), "Null"); });
    EXPECT_EQ(unsupported, "return value not supported\n1\n");
}

// A failing host function is a Lua error the script can catch, raised after the function's own
// objects are gone; uncaught, it ends the hook with that text. The log says which function failed.
TEST_F(HostFunctions, AFailureIsALuaErrorOfFixedText) {
    auto s = script(R"(
        function guarded() local ok, e = pcall(fail) return tostring(ok) .. ' ' .. e .. ' and on' end
        function unguarded() fail() return 5 end
    )");
    registerHostFunctions(*s, TEST_ROWS);
    destroyed = 0;
    EXPECT_EQ(text(s->call("guarded"sv, {})), "false C++ exception and on");
    EXPECT_EQ(destroyed, 1);
    s->set("luaDebugMode", Dynamic(true));
    // The return of 5 is never reached, so the failed hook answers 0. The guarded call ran outside
    // this capture and adds nothing to the text compared.
    std::string out = traced([&] { EXPECT_EQ(text(s->call("unguarded"sv, {})), "0"); });
    // The script's error stays fixed; the log names the function and its cause first, and both
    // lines the place in the script, as Lua's own errors do.
    EXPECT_EQ(out, "mods/scripts/test.lua:3: fail: Invalid field:noSuchField\n"
                   "ERROR (unguarded): mods/scripts/test.lua:3: C++ exception\n");
    EXPECT_EQ(destroyed, 2);
}

// A note about an older name needs the script's debug switch and its deprecation switch; the
// function does its work either way.
TEST_F(HostFunctions, DeprecationNotesNeedBothSwitches) {
    auto s = script("function hook() return oldName() end");
    registerHostFunctions(*s, TEST_ROWS);
    struct Case {
        Dynamic debug;
        Dynamic deprecated;
        bool shown;
    };
    // The text "true" switches a note on just as the boolean does, while the number 1 does not.
    for (const Case& c : {Case{Dynamic(false), Dynamic(true), false}, Case{Dynamic(true), Dynamic(true), true},
                          Case{Dynamic(true), Dynamic(false), false}, Case{Dynamic("true"), Dynamic("true"), true},
                          Case{Dynamic(1), Dynamic(true), false}}) {
        // One script serves all the cases, so both switches are set every round and nothing
        // carries over from the case before.
        s->set("luaDebugMode", c.debug);
        s->set("luaDeprecatedWarnings", c.deprecated);
        Dynamic result;
        const std::string out = traced([&] { result = s->call("hook"sv, {}); });
        // After the place of the call in the script.
        const std::string note = ": oldName is deprecated! Use newName instead\n";
        if (c.shown) {
            // Only the start and end are compared, leaving the script's name and line open. The
            // size test comes first because the subtraction below would wrap round on output
            // shorter than the note.
            EXPECT_TRUE(out.size() > note.size() && out.rfind("mods/scripts/", 0) == 0 &&
                        out.compare(out.size() - note.size(), note.size(), note) == 0)
                << out << text(c.debug) << text(c.deprecated);
        } else {
            EXPECT_EQ(out, "") << text(c.debug) << text(c.deprecated);
        }
        EXPECT_EQ(text(result), "1");
    }
}

TEST_F(HostFunctions, AtMostEightArguments) {
    auto s = script(R"(
        function eight() debugPrint(1, 2, 3, 4, 5, 6, 7, 8) end
        function nine() local ok, e = pcall(debugPrint, 1, 2, 3, 4, 5, 6, 7, 8, 9) return tostring(ok) .. ' ' .. e end
        function gaps() debugPrint(1, nil, 'text') end
        function kinds() debugPrint(true, 1.5, {1, 2}, {a = 'b'}) end
    )");
    // Eight arguments are accepted though only five are printed; the ninth, in the next check,
    // makes the call itself fail.
    EXPECT_EQ(traced([&] { s->call("eight"sv, {}); }), "12345\n") << "parts beyond the fifth are ignored";
    EXPECT_EQ(text(s->call("nine"sv, {})), "false C++ exception");
    // A nil between two values prints nothing and doesn't cut off what follows it.
    EXPECT_EQ(traced([&] { s->call("gaps"sv, {}); }), "1text\n");
    EXPECT_EQ(traced([&] { s->call("kinds"sv, {}); }), "true1.5[1,2]{a: b}\n");
}

// A hook that calls back into the host without end stops at the cap with an error it sees.
TEST_F(HostFunctions, NestingIsCapped) {
    // Each level enters the next through pcall(reenter). The innermost one fails first and stores
    // its error in the global stopped; it then returns 0, so the outer levels unwind normally. The
    // "not stopped" test keeps that first error from being overwritten.
    auto s = script(R"(
        function again()
            local ok, e = pcall(reenter)
            if not ok and not stopped then stopped = e end
            return 0
        end
        function hook() again() return stopped end
    )");
    registerHostFunctions(*s, TEST_ROWS);
    Dynamic result;
    traced([&] { result = s->call("hook"sv, {}); });
    EXPECT_NE(text(result).find("stack overflow"), std::string::npos) << text(result);
    // The global still holds the first run's error, so the text is the old one; what counts is
    // that the hook completes again. A failed hook would not give text beginning with "stack".
    EXPECT_EQ(text(s->call("hook"sv, {})).find("stack"), 0u) << "the script goes on";
}

TEST_F(HostFunctions, ColoursFromText) {
    struct Case {
        const char* given;
        const char* colour;
    };
    // The results are as if 0xff were put before text that doesn't start with a lower-case 0x, and
    // hex digits then read up to the first other character. 'FF0000' becomes 0xFFFF0000, or -65536
    // as a signed 32-bit number; '#FF0000' stops after ff, giving 255; '0XFF0000' stops at the X
    // after ff0, giving 4080. With 0x given, no opaque alpha is added.
    for (const Case& c : {Case{"'FF0000'", "-65536"}, Case{"'0xFFFF0000'", "-65536"}, Case{"'0xFF0000'", "16711680"},
                          Case{"'FFFFFF'", "-1"}, Case{"'#FF0000'", "255"}, Case{"''", "255"}, Case{"nil", "255"},
                          Case{"'0x'", "0"}, Case{"'0XFF0000'", "4080"}, Case{"'00ff00'", "-16711936"}})
        EXPECT_EQ(answer(std::string("return getColorFromHex(") + c.given + ")"), c.colour) << c.given;
}

TEST_F(HostFunctions, TextHelpers) {
    struct Case {
        const char* call;
        const char* result;
    };
    // Splitting empty text gives one empty piece, which prints as [] just as an empty list would,
    // so the row with # checks the length. The last row is a UTF-8 no-break space, which trimming
    // leaves in place.
    for (const Case& c : {
             Case{"stringSplit('a,b,', ',')", "[a,b,]"},
             Case{"stringSplit('abc', '')", "[a,b,c]"},
             Case{"stringSplit('', ',')", "[]"},
             Case{"#stringSplit('', ',')", "1"},
             Case{"stringSplit('a::b::c', '::')", "[a,b,c]"},
             Case{"stringSplit('abc', 'x')", "[abc]"},
             Case{"stringStartsWith(123, '12')", "true"},
             Case{"stringStartsWith('abc', '')", "true"},
             Case{"stringStartsWith('abc', 'B')", "false"},
             Case{"stringEndsWith('abc', 'bc')", "true"},
             Case{"stringEndsWith('abc', 'ab')", "false"},
             Case{"stringTrim('\\t\\n  x y \\r\\n ')", "x y"},
             Case{"stringTrim('\\194\\160x')", "\xC2\xA0x"},
         })
        EXPECT_EQ(answer(std::string("return ") + c.call), c.result) << c.call;
}

TEST_F(HostFunctions, RandomNumbers) {
    // The function many gathers the distinct results of 400 draws and sorts them, so the answer
    // doesn't depend on the order drawn. Missing one of three equally likely values that often is
    // too improbable to matter.
    auto s = script(R"(
        function many(f, ...)
            local seen = {}
            for i = 1, 400 do seen[tostring(f(...))] = true end
            local out = {}
            for k in pairs(seen) do out[#out + 1] = k end
            table.sort(out)
            return table.concat(out, ' ')
        end
        function pick(lo, hi, ex) return many(getRandomInt, lo, hi, ex) end
        function chance(c) return many(getRandomBool, c) end
        function floats(lo)
            for i = 1, 200 do local v = getRandomFloat(lo) if v < lo or v >= 1 then return v end end
            return 'ok'
        end
    )");
    auto pick = [&](std::vector<Dynamic> args) { return text(s->call("pick"sv, args)); };
    EXPECT_EQ(pick({Dynamic(0), Dynamic(1)}), "0 1");
    EXPECT_EQ(pick({Dynamic(0), Dynamic(1), Dynamic("1")}), "0");
    EXPECT_EQ(pick({Dynamic(5), Dynamic(5), Dynamic("5")}), "5");
    // Bounds given in reverse are accepted, and both ends can be drawn.
    EXPECT_EQ(pick({Dynamic(3), Dynamic(1)}), "1 2 3");
    EXPECT_EQ(pick({Dynamic(1), Dynamic(4), Dynamic("2, 3")}), "1 4");
    // An entry that isn't a number rules out nothing between 1 and 3, and the entries after it
    // still count.
    EXPECT_EQ(pick({Dynamic(1), Dynamic(3), Dynamic("a,2")}), "1 3");
    EXPECT_EQ(pick({Dynamic(0), Dynamic(1), Dynamic("0,1")}), "0") << "every value excluded still returns";
    EXPECT_EQ(text(s->call("chance"sv, std::vector<Dynamic>{Dynamic(0)})), "false");
    EXPECT_EQ(text(s->call("chance"sv, std::vector<Dynamic>{Dynamic(100)})), "true");
    EXPECT_EQ(text(s->call("chance"sv, std::vector<Dynamic>{})), "false true");
    EXPECT_EQ(text(s->call("floats"sv, std::vector<Dynamic>{Dynamic(0.5)})), "ok");
}

// The argument kinds of host functions, read from the values a script passed.
TEST(HostArgs, Kinds) {
    Dynamic list = Dynamic::array({Dynamic(1)});
    // The checks below pick these by position, from 0 for the null to 11 for "2.75x", so a new
    // value belongs at the end.
    const std::vector<Dynamic> values{Dynamic(),        Dynamic(3),     Dynamic(1.5),   Dynamic(-2.9),
                                      Dynamic("12abc"), Dynamic("abc"), Dynamic(true),  Dynamic("true"),
                                      Dynamic(0.5),     list,           Dynamic(" -7"), Dynamic("2.75x")};
    const HostArgs args(values);
    EXPECT_EQ(args.text(0), std::nullopt);
    // A null argument and a position past the end (99 below) both take the fallback.
    EXPECT_EQ(args.text(0, "d"), "d");
    EXPECT_EQ(args.text(1), "3");
    EXPECT_EQ(args.text(2), "1.5");
    EXPECT_EQ(args.text(6), "true");
    EXPECT_EQ(args.text(9), "[1]");
    EXPECT_EQ(args.text(99, "left out"), "left out");

    EXPECT_EQ(args.integer(0, 9), 9);
    EXPECT_EQ(args.integer(2), 1);
    // Fractions are cut towards zero; rounding down would give -3.
    EXPECT_EQ(args.integer(3), -2);
    EXPECT_EQ(args.integer(4), 12);
    EXPECT_EQ(args.integer(5), 0);
    EXPECT_EQ(args.integer(6), 1);
    EXPECT_EQ(args.integer(9), 0);
    EXPECT_EQ(args.integer(10), -7);

    EXPECT_EQ(args.number(0, 4), 4);
    EXPECT_EQ(args.number(11), 2.75);
    EXPECT_EQ(args.number(6), 1);
    EXPECT_EQ(args.number(9), 0);

    // Truth follows the integer reading: 3 and "12abc" (12) are true, while 0.5, the text "true"
    // and a list all read as 0 and are false.
    EXPECT_FALSE(args.boolean(0));
    EXPECT_TRUE(args.boolean(0, true));
    EXPECT_TRUE(args.boolean(1));
    EXPECT_FALSE(args.boolean(8)) << "0.5 has the integer part 0";
    EXPECT_TRUE(args.boolean(4));
    EXPECT_FALSE(args.boolean(7)) << "the text true has no digits";
    EXPECT_FALSE(args.boolean(9));
}

TEST(HostArgs, IntegerParse) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Hex keeps the low 32 bits, so 0x1FFFFFFFF becomes 0xFFFFFFFF, which is -1, while decimal
    // stops at the int32 limits. The hex prefix counts only at the very start: " 0x10" is read as
    // decimal and ends at the x with 0. The lowest value is written as a subtraction because
    // 2147483648 doesn't fit in a 32-bit int.
    for (const Case& c : {Case{"0x1F", 31}, Case{"0XFFFFFFFF", -1}, Case{"0x1FFFFFFFF", -1}, Case{"0xg", 0},
                          Case{"  42abc", 42}, Case{"-12", -12}, Case{"+5", 5}, Case{"99999999999", 2147483647},
                          Case{"-99999999999", -2147483647 - 1}, Case{" 0x10", 0}, Case{"", 0}, Case{"x", 0}})
        EXPECT_EQ(parseScriptInt(c.text), c.value) << c.text;
    EXPECT_EQ(parseScriptColor(std::nullopt), 255);
}
