/*
 * Runs short scripts through the parser and interpreter and compares what they print, or the text
 * of the error they raise, with what is expected. Tables of code and result go through a fresh
 * interpreter for each row, so rows cannot affect one another; tests about persistence, callbacks
 * or lifetime keep one interpreter across several runs. A small C++ class registered for
 * reflection stands in for engine objects. The last test gives interpreters a memory budget and
 * checks what is charged, refused and given back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ClassBuilder.h"
#include "core/MemoryBudget.h"
#include "core/Std.h"
#include "core/Type.h"
#include "hscript/Interp.h"
#include "hscript/Parser.h"
#include "hscript/ScriptError.h"

namespace {

// A reflected class of the test's own: fields, a property with a setter, methods, statics and a
// constructor, as the game's classes have them.
class Crate : public Object {
public:
    Crate() = default;
    Crate(double px, double py) : x(px), y(py) {}
    double x = 0;
    double y = 0;
    std::string label = "crate";
    double alpha() const { return alpha_; }
    // Clamps to the range 0 to 1 and returns the value stored, not the one passed: 5 is kept as 1.
    // The clamp shows whether a script's assignment went through this setter or wrote the number
    // straight into the field.
    double setAlpha(double v) {
        alpha_ = v < 0 ? 0 : (v > 1 ? 1 : v);
        return alpha_;
    }
    void move(double dx, double dy) {
        x += dx;
        y += dy;
    }
    double sum() const { return x + y; }
    // Shared by every test in the process, so a test that counts constructions sets it back to 0
    // first.
    static int made;
    static int twice(int v) { return v * 2; }

private:
    double alpha_ = 1;
};
int Crate::made = 0;

REFLECT_CLASS(Crate, "tests.Crate")
    .factory([](std::vector<Dynamic>& a) {
        // Counted here and not in the constructors, so the number tells how many objects came
        // through the reflected factory.
        ++Crate::made;
        // Missing arguments become 0 and any past the second are ignored, so scripts may write new
        // Crate() or new Crate(1, 2).
        return std::make_shared<Crate>(a.size() > 0 ? a[0].toFloat() : 0, a.size() > 1 ? a[1].toFloat() : 0);
    })
    .field(REFLECTED(Crate::x))
    .field(REFLECTED(Crate::y))
    .field(REFLECTED(Crate::label))
    .property("alpha", &Crate::alpha, &Crate::setAlpha)
    .method(REFLECTED(Crate::move))
    .method(REFLECTED(Crate::sum))
    .staticField("made", &Crate::made)
    .staticMethod(REFLECTED(Crate::twice));

struct Runner {
    // The one owning pointer the runner holds. The lifetime test takes a weak pointer to it and
    // expects that to expire along with the runner.
    std::shared_ptr<hscript::Interp> interp = hscript::Interp::create();
    std::vector<std::string> traced;
    Runner() {
        // The callback holds this runner's address, so a copied runner would share the interpreter
        // and still add its lines to the first one's list.
        interp->traceOutput = [this](const std::string& line) { traced.push_back(line); };
    }
    // Each run parses with a new parser but executes on the same interpreter. That is why line
    // numbers begin again at 1 while globals and functions from earlier runs are still there.
    Dynamic run(const std::string& code) {
        hscript::Parser parser;
        parser.line = 1;
        parser.allowTypes = true;
        return interp->execute(parser.parseString(code));
    }
    // The error text, or "" when the code ran.
    std::string error(const std::string& code) {
        // Takes script errors from parsing and from execution alike, since run does both. Any
        // other exception type passes through and fails the test that called this.
        try {
            run(code);
        } catch (const hscript::ScriptError& e) {
            return e.what();
        }
        return "";
    }
};

// Results are compared as printed text, so a case does not tell an integer 2 from a float 2. The
// error tests use the same pair with the message as the result.
struct Case {
    const char* code;
    const char* result;
};

void expectResults(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // A fresh interpreter for each row, so a name one row assigns cannot make a later row
        // pass.
        Runner r;
        std::string got;
        try {
            got = Std::string(r.run(c.code));
        } catch (const hscript::ScriptError& e) {
            // The prefix lets a row expect a failure, as the one with new Map() does, and keeps an
            // error from being mistaken for a script that returned the same words.
            got = std::string("error ") + e.what();
        }
        EXPECT_EQ(got, c.result) << c.code;
    }
}

// Integers are 32 bits wide and wrap: 0xFFFF0000 reads as -65536, and -1 >>> 28 leaves the top
// four bits, 15. Division gives a fraction when there is one, so 7 / 2 is 3.5. A bare {} is an
// empty block and yields null, while after an equals sign it is an empty record.
TEST(HScriptInterp, LiteralsAndOperators) {
    // Several rows hold down precedence that differs from C++. 5 & 3 == 1 is true because & binds
    // first: 5 & 3 is 1, and 1 == 1. 2 * 3 % 2 is 2 * 1 = 2, where working left to right would
    // give 6 % 2 = 0. In the list with i++ the elements are evaluated in order: i starts at 2 and
    // j at 1, ++i gives 3, i-- yields 3, and the last i reads 2.
    expectResults({
        {"1 + 2", "3"},
        {"7 / 2", "3.5"},
        {"10 / 5", "2"},
        {"7 % 3", "1"},
        {"-7.5 % 2", "-1.5"},
        {"0x1F", "31"},
        {"0xFFFF0000", "-65536"},
        {"1.5e2", "150"},
        {".5 + .25", "0.75"},
        {"2147483647 + 1", "-2147483648"},
        {"'a' + 1 + 2", "a12"},
        {"1 + 2 + 'a'", "3a"},
        {"\"tab\\there\\x21\"", "tab\there!"},
        {"'it\\'s'", "it's"},
        {"true && !false", "true"},
        {"null", "null"},
        {"[1, 2, 3]", "[1,2,3]"},
        {"[]", "[]"},
        {"{a: 1, 'b c': 'x'}", "{a: 1, b c: x}"},
        {"var o = {}; o", "{}"},
        {"{}", "null"},
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 - 4 - 3", "3"},
        // The remainder binds tighter than the product.
        {"2 * 3 % 2", "2"},
        {"1 << 2 + 1", "8"},
        {"5 & 3 == 1", "true"},
        {"-8 >> 1", "-4"},
        {"-1 >>> 28", "15"},
        {"~5 ^ 1", "-5"},
        {"true || false && false", "true"},
        {"1 < 2 && 'a' < 'b' && 2.5 >= 2.5", "true"},
        {"1 == 1.0", "true"},
        {"'1' == 1", "false"},
        {"-2 * -3", "6"},
        {"var x = 5; x > 3 ? 'big' : 'small'", "big"},
        {"var y = if (false) 1 else 2; y", "2"},
        {"if (false) 1", "null"},
        {"var i = 1; var j = i++; [i, j, ++i, i--, i]", "[2,1,3,3,2]"},
        {"var s = 'a'; s += 'b'; s", "ab"},
        {"var n = 10; n -= 3; n *= 2; n", "14"},
        {"var x = 6; x /= 4; x", "1.5"},
        {"var b = 1; b <<= 4; b |= 1; b ^= 3; b", "18"},
        {"var a = [1, 2]; a[0] += 10; a[2] = 1; a", "[11,2,1]"},
        {"var o = {n: 1}; o.n++; o.m = 'new'; o", "{n: 2, m: new}"},
        {"cast(3, Int) + cast 1", "4"},
        {"(2 : Float) * 2", "4"},
    });
}

// Blocks, switch and try are expressions whose value is that of the last thing evaluated. Ranges
// leave out their upper end and run zero times when it lies below the start.
TEST(HScriptInterp, StatementsAndFlow) {
    // In the while row continue skips even numbers and 11 triggers the break, so the sum is 1 + 3
    // + 5 + 7 + 9 = 25. In the nested loops break leaves just the inner one, which is why each
    // outer pass still adds its first number. Errors the interpreter raises itself, such as a
    // field of null, reach a script's catch like thrown values do.
    expectResults({
        {"var s = 0; for (i in 0...5) s += i; s", "10"},
        {"var s = 0; for (i in 5...2) s += i; s", "0"},
        {"var s = ''; for (x in ['a', 'b']) s += x; s", "ab"},
        {"var s = 0; var i = 0; while (true) { i++; if (i % 2 == 0) continue; if (i > 9) break; s += i; } s", "25"},
        {"var n = 0; do n++ while (false); n", "1"},
        {"var n = 0; do { n++; } while (n < 3); n", "3"},
        {"var out = []; for (i in 0...3) for (j in 0...3) { if (j == 1) break; out.push(i * 10 + j); } out",
         "[0,10,20]"},
        {"switch (2) { case 1: 'a'; case 2, 3: 'b'; default: 'c'; }", "b"},
        {"switch ('z') { case 'a': 1; default: var d = 9; d; }", "9"},
        {"switch (4) { case 1: 1; }", "null"},
        {"var x = 1; { var x = 2; } x", "1"},
        {"var x = 1; if (x == 1) x = 2; else x = 3; x", "2"},
        {"var a = 1, b = a + 1; a + b", "3"},
        {"return 5; 6", "5"},
        {"var m = new Map(); 1", "error hscript:1: Class not found: Map"},
        {"// one line\n/* two\n lines */ 1 + /* inside */ 1", "2"},
        {"try { throw 'boom'; } catch (e:Dynamic) { 'caught ' + e; }", "caught boom"},
        {"try { var o = null; o.x; } catch (e:String) { 'runtime error caught'; }", "runtime error caught"},
        {"try 1 catch (e) 2", "1"},
        {"var r = try { throw {code: 7}; } catch (e) e.code; r", "7"},
        {"var t = 0; try { for (i in 0...10) { t = i; if (i == 3) throw i; } } catch (e) {} t", "3"},
    });
}

// Closures share the variable and not a copy of its value: get() sees the 5 assigned after it was
// made, and the two functions from one make() count on the same n. Each pass of a for loop has its
// own variable, however, so the three stored functions return 0, 1 and 2 and not the last value
// three times.
TEST(HScriptInterp, FunctionsAndClosures) {
    // The function deep() checks capture through a middle function that does not use the variable
    // itself, and fact() that a local function can see its own name. A body that ends without
    // return yields null.
    expectResults({
        {"function sq(x) return x * x; sq(4)", "16"},
        {"function f(a, b = 10, ?c:Int) return [a, b, c]; f(1)", "[1,10,null]"},
        {"function f(a:Int, b:Float):Float { return a + b; } f(1, 0.5)", "1.5"},
        {"var add = function(a, b) return a + b; add(2, 3)", "5"},
        {"var f = function() { var unused = 1; }; f()", "null"},
        {"function make() { var n = 0; return function() return ++n; } var c = make(); c(); c(); c()", "3"},
        {"function make() { var n = 0; return [function() n++, function() return n]; } var p = make(); p[0](); "
         "p[0](); p[1]()",
         "2"},
        {"var fs = []; for (i in 0...3) fs.push(function() return i); [fs[0](), fs[1](), fs[2]()]", "[0,1,2]"},
        {"var fs = []; for (i in 0...3) { var j = i * 2; fs.push(function() return j); } [fs[0](), fs[2]()]", "[0,4]"},
        {"function outer() { function fact(n) return n <= 1 ? 1 : n * fact(n - 1); return fact(5); } outer()", "120"},
        {"function fib(n) return n < 2 ? n : fib(n - 1) + fib(n - 2); fib(15)", "610"},
        {"function deep() { var a = 1; return function() { return function() return a + 1; }; } deep()()()", "2"},
        {"var x = 1; var get = function() return x; x = 5; get()", "5"},
        {"[3, 1, 2].map(function(v) return v * 2)", "[6,2,4]"},
        {"var a = [5, 1, 4]; a.sort(function(x, y) return x - y); a", "[1,4,5]"},
        {"[1, 2, 3, 4].filter(function(v) return v % 2 == 0)", "[2,4]"},
    });
}

// Arguments that look alike differ by method: substr and splice take a start and a count, while
// substring and slice take two positions. substring(4, 1) swaps its ends to give letters 1 to 3,
// substr(-2) starts two from the end, and slice(1, -1) stops before the last element.
TEST(HScriptInterp, TextListAndMapMethods) {
    // Lists are held by reference and changed in place. In the row that ends with [a.length,
    // a.pop(), a.shift(), a] the list is [0,1,2] at first, so the length is 3, pop takes 2, shift
    // takes 0, and the a stored last prints as [1]. A method taken as a value stays bound to its
    // list, so push(1) returns the new length, 1.
    expectResults({
        {"'Hello'.length", "5"},
        {"'a,b,,c'.split(',')", "[a,b,,c]"},
        {"'abc'.split('')", "[a,b,c]"},
        {"'MiXed'.toUpperCase() + 'MiXed'.toLowerCase()", "MIXEDmixed"},
        {"'abcdef'.substr(2, 3) + '|' + 'abcdef'.substr(-2)", "cde|ef"},
        {"'abcdef'.substring(4, 1)", "bcd"},
        {"['abcabc'.indexOf('c'), 'abcabc'.lastIndexOf('c'), 'abc'.indexOf('z')]", "[2,5,-1]"},
        {"'abc'.charAt(1) + 'abc'.charCodeAt(0)", "b97"},
        {"var a = [1]; a.push(2); a.unshift(0); [a.length, a.pop(), a.shift(), a]", "[3,2,0,[1]]"},
        {"[1, 2, 3].join('-')", "1-2-3"},
        {"var a = [1, 2, 3]; [a.indexOf(2), a.contains(3), a.remove(2), a]", "[1,true,true,[1,3]]"},
        {"[1, 2].concat([3])", "[1,2,3]"},
        {"[1, 2, 3, 4].slice(1, -1)", "[2,3]"},
        {"var a = [1, 2, 3, 4]; var cut = a.splice(1, 2); [cut, a]", "[[2,3],[1,4]]"},
        {"var a = [1, 2]; a.insert(1, 9); a.reverse(); a", "[2,9,1]"},
        {"var push = [].push; push(1)", "1"},
        {"var s = 0; for (v in [1, 2, 3].copy()) s += v; s", "6"},
        {"Std.int(-3.7)", "-3"},
        {"Std.parseInt('42px')", "42"},
        {"Std.parseInt('px')", "null"},
        {"Std.parseFloat('1.5e1')", "15"},
        {"Std.string([1, 'a'])", "[1,a]"},
        {"[Math.floor(2.7), Math.ceil(2.1), Math.round(2.5), Math.abs(-2), Math.max(2, 5), Math.min(2, 5)]",
         "[2,3,3,2,5,2]"},
        {"Math.PI > 3.14 && Math.sqrt(16) == 4 && Math.isNaN(Math.NaN)", "true"},
        {"var r = Math.random(); r >= 0 && r < 1", "true"},
        {"trace('x'); 1", "1"},
    });
}

TEST(HScriptInterp, ErrorsNameTheLine) {
    const std::vector<Case> cases = {
        {"1 +", "hscript:1: Unexpected end of file"},
        {"var x = ;", "hscript:1: Unexpected token: \";\""},
        {"\n\nfoo", "hscript:3: Unknown variable: foo"},
        {"var a = 1;\n'abc", "hscript:2: Unterminated string"},
        {"1 /* never closed\n", "hscript:1: Unterminated comment"},
        {"1 # 2", "hscript:1: Invalid character: '#'"},
        {"var a = null;\n\na.b", "hscript:3: Invalid access to field b of null"},
        {"var a = null; a.b = 1", "hscript:1: Invalid access to field b of null"},
        {"var a = null;\na[0]", "hscript:2: Invalid access to an index of null"},
        {"var a = 1;\na()", "hscript:2: Cannot call 1"},
        {"throw 'bad ' + 1", "hscript:1: bad 1"},
        {"break", "hscript:1: Break outside a loop"},
        {"new Nope()", "hscript:1: Class not found: Nope"},
        {"1 = 2", "hscript:1: Invalid assignment"},
        {"'a' - 1", "hscript:1: Invalid operation: a - 1"},
        {"[1] < [2]", "hscript:1: Invalid operation: [1] < [2]"},
        {"'x'.nope()", "hscript:1: String has no method nope"},
        {"for (x in 5) 1", "hscript:1: Invalid iterator: 5"},
        {"var if = 1", "hscript:1: Unexpected token: \"if\""},
        {"{ 1 2 }", "hscript:1: Unexpected token: \"2\""},
        {"function f() {\n  return missing;\n}\nf()", "hscript:2: Unknown variable: missing"},
    };
    for (const Case& c : cases) {
        Runner r;
        // The whole message must match, and code that runs without an error gives an empty string,
        // so a row cannot pass by succeeding.
        EXPECT_EQ(r.error(c.code), c.result) << c.code;
    }
}

TEST(HScriptInterp, LineNumbersStartAtOneForEveryParse) {
    Runner r;
    EXPECT_EQ(r.error("1;\n2;\nnope"), "hscript:3: Unknown variable: nope");
    EXPECT_EQ(r.error("nope"), "hscript:1: Unknown variable: nope");
    // The interpreter stays usable after an error.
    EXPECT_EQ(r.run("1 + 1").toInt(), 2);
}

TEST(HScriptInterp, TypeAnnotationsNeedTheOption) {
    // One parser is used throughout and the option is switched after a failed parse, so the parser
    // must also be usable again once it has thrown.
    hscript::Parser parser;
    parser.allowTypes = false;
    EXPECT_THROW(parser.parseString("var x:Int = 1"), hscript::ScriptError);
    parser.allowTypes = true;
    // The code is parsed and not run, so Map and haxe.Exception need not exist as classes. The Map
    // type closes with three angle brackets in a row, the same characters as the unsigned shift
    // operator, and the parser has to read them as three separate closings.
    EXPECT_NO_THROW(
        parser.parseString("var x:Int = 1; var f:Int->String->Void = null; var m:Map<String, Array<Array<Int>>> = null;"
                           "var o:{a:Int, ?b:String} = null; function g(?a:Null<Int>, b:(Int->Int)):Void {}"
                           "try {} catch (e:haxe.Exception) {}"));
}

TEST(HScriptInterp, NamesPersistAcrossRunsButLocalsDoNot) {
    Runner r;
    // Assigning a name without var makes a global, and a function declared at the top level is
    // kept as well. A top-level var lasts for its own run.
    r.run("counter = 41; function bump() return ++counter; var local = 1;");
    EXPECT_EQ(r.run("bump()").toInt(), 42);
    EXPECT_EQ(r.interp->variables["counter"].toInt(), 42);
    EXPECT_EQ(r.error("local"), "hscript:1: Unknown variable: local");
    // The map works in both directions: C++ can place a value here for the next run to read, just
    // as it read counter above.
    r.interp->variables["given"] = Dynamic(7);
    EXPECT_EQ(r.run("given * 2").toInt(), 14);
}

TEST(HScriptInterp, ReflectedObjectsAndClasses) {
    Runner r;
    // Makes the class available under a short name. Without this a script has to use the
    // registered dotted path, as a later check does.
    r.interp->variables["Crate"] = Dynamic(Type::resolveClass("tests.Crate"));
    Crate::made = 0;
    // x goes from 1 to 4 by the assignment, which reads and writes the reflected field, then move
    // makes it 5 and y 3, for a sum of 8.
    EXPECT_EQ(r.run("var c = new Crate(1, 2); c.x += 3; c.move(1, 1); c.sum()").toFloat(), 8.0);
    EXPECT_EQ(Crate::made, 1);
    // Properties go through their setter; methods are values bound to their object.
    EXPECT_EQ(Std::string(r.run("var c = new Crate(); c.alpha = 5; var m = c.move; m(2, 3); [c.alpha, c.x, c.y]")),
              "[1,2,3]");
    // The second construction, made by the script just before, brings the count to 2. Reading it
    // here shows that scripts see the C++ static itself and not a copy taken when the class was
    // registered.
    EXPECT_EQ(r.run("Crate.made").toInt(), 2);
    EXPECT_EQ(r.run("Crate.twice(21)").toInt(), 42);
    EXPECT_EQ(r.run("Crate.made = 10; Crate.made").toInt(), 10);
    // A dotted class path finds the class by its registered name.
    EXPECT_EQ(r.run("new tests.Crate(4, 0).x").toFloat(), 4.0);
    // Unlike a record, which gains a field when one is assigned, a reflected object refuses a name
    // its class has not registered.
    EXPECT_EQ(r.error("var c = new Crate();\nc.nope = 1"), "hscript:2: Invalid field:nope");
    EXPECT_EQ(r.error("new Crate().nope()"), "hscript:1: Invalid call to nope: no such method");
    EXPECT_TRUE(r.run("Std.isOfType(new Crate(), Crate)").toBool());
    EXPECT_FALSE(r.run("Std.isOfType([], Crate)").toBool());
}

TEST(HScriptInterp, RecursionAndNestingAreCapped) {
    Runner r;
    EXPECT_EQ(r.error("function f(n) return f(n + 1); f(0)"), "hscript:1: Too much recursion");
    // The code's own catch does not take it.
    EXPECT_EQ(r.error("function g(n) return g(n + 1); try g(0) catch (e) 'caught'"), "hscript:1: Too much recursion");
    // Puts a floor under the limit: 200 nested calls have to work, so the cap cannot be lowered
    // past what ordinary recursion needs.
    EXPECT_EQ(r.run("function ok(n) return n == 0 ? 0 : 1 + ok(n - 1); ok(200)").toInt(), 200);

    const int depth = 100000;
    // The parser has a depth limit of its own with a different message. These four inputs fail
    // before anything is executed, each through another kind of nesting: parentheses, lists,
    // prefix operators and braces.
    EXPECT_EQ(r.error(std::string(depth, '(') + "1" + std::string(depth, ')')), "hscript:1: Too deeply nested");
    EXPECT_EQ(r.error(std::string(depth, '[') + std::string(depth, ']')), "hscript:1: Too deeply nested");
    EXPECT_EQ(r.error(std::string(depth, '-') + "1"), "hscript:1: Too deeply nested");
    EXPECT_EQ(r.error("x = " + std::string(depth, '{')), "hscript:1: Too deeply nested");
    // A long flat chain parses, but walking it would go as deep as it is long.
    std::string chain = "0";
    for (int i = 0; i < depth; ++i) chain += "+1";
    EXPECT_EQ(r.error(chain), "hscript:1: Too much recursion");
    // The depth count has to unwind when an error leaves the code early; otherwise this run would
    // start at the limit.
    EXPECT_EQ(r.run("1 + 1").toInt(), 2);
    // A list that holds itself prints to a bounded depth.
    const std::string selfHeld = Std::string(r.run("var a = []; a.push(a); var t = Std.string(a); a.pop(); t"));
    // Searching backwards from position 0 can match just at the start, so this is a prefix test:
    // at least four levels are printed before the text is cut short.
    EXPECT_EQ(selfHeld.rfind("[[[[", 0), 0u);
    EXPECT_NE(selfHeld.find("..."), std::string::npos);
    EXPECT_LT(selfHeld.size(), 200u);
    // Lists nested deeper than the stack would walk are let go of without walking it.
    EXPECT_EQ(r.run("var a = []; for (i in 0...300000) a = [a, {b: [a]}]; a = null; 1").toInt(), 1);
    // The list before this one was let go by assigning null; this one goes when the run ends and
    // its local variable with it.
    EXPECT_EQ(r.run("var a = []; for (i in 0...300000) a = [a]; 2").toInt(), 2);
}

TEST(HScriptInterp, FunctionsCalledBackLaterReportTheirOwnErrors) {
    Runner r;
    // The last expression of the code is the function, so run returns it. The local hits outlives
    // the run because the function has captured it.
    Dynamic fn = r.run("var hits = 0; function(v) { hits += v; if (v > 1) throw 'too big'; return hits; }");
    ASSERT_TRUE(fn.isFunction());
    // Called from C++ outside any run, as a tween's completion would be.
    EXPECT_EQ(fn.call({Dynamic(1)}).toInt(), 1);
    // Outside a run there is no script caller to catch the error, so the call yields null and the
    // message goes to the trace output. Inside a run the same throw would reach C++ as a
    // ScriptError.
    EXPECT_TRUE(fn.call({Dynamic(5)}).isNull());
    ASSERT_EQ(r.traced.size(), 1u);
    EXPECT_EQ(r.traced[0], "hscript:1: too big");
    Dynamic bad = r.run("function() return missing;");
    EXPECT_TRUE(bad.call().isNull());
    EXPECT_EQ(r.traced.back(), "hscript:1: Unknown variable: missing");
}

TEST(HScriptInterp, FunctionsDoNotKeepTheirInterpreterAlive) {
    Dynamic fn;
    std::weak_ptr<hscript::Interp> weak;
    {
        Runner r;
        r.interp->variables["held"] = Dynamic::array({Dynamic(1)});
        // held is a global looked up in the interpreter at call time, so the function really needs
        // the interpreter to do its work.
        fn = r.run("function() return held.length;");
        EXPECT_EQ(fn.call().toInt(), 1);
        weak = r.interp;
    }
    EXPECT_TRUE(weak.expired());
    // The function refers to its interpreter without owning it, and a call after the interpreter
    // is gone gives null. An owning reference would also form a cycle whenever a script stored a
    // function in a global.
    EXPECT_TRUE(fn.call().isNull());
}

TEST(HScriptInterp, TraceWritesTheLine) {
    Runner r;
    r.run("1;\ntrace('hello ' + [1, 2]);");
    ASSERT_EQ(r.traced.size(), 1u);
    EXPECT_EQ(r.traced[0], "hscript:2: hello [1,2]");
}

}  // namespace

// What code makes draws on its interpreter's budget: lists, records, maps and texts past it are
// refused with a fatal "not enough memory" (no catch of the code's own takes it), before the
// value is made; what fits is made; and what the code lets go is given back, to the byte.
TEST(HScriptInterp, ValuesDrawOnTheBudget) {
    // 4 MiB, or 4,194,304 bytes. A million list elements would have about four bytes each, and the
    // letter x doubled 22 times reaches the cap by itself, so the doubling loops stop after a few
    // steps.
    constexpr size_t CAP = size_t(4) << 20;
    // Each entry grows memory by another route: resizing, appending, joining, writing past the
    // end, text kept in locals or globals, record keys, and library calls that return large
    // results. Those with while (true) end by being refused and in no other way, so a route that
    // is not charged shows up as a test that does not finish.
    const char* const refused[] = {
        "var a = []; a.resize(1000000); 0",
        "var a = []; while (true) a.push(1); 0",
        "var a = [1]; while (true) a = a.concat(a); 0",
        "var a = []; var i = 0; while (true) { a[i] = i; i++; } 0",
        "var s = 'x'; while (true) s = s + s; 0",
        "var s = 'x'; while (true) s += s; 0",
        "kept = 'x'; while (true) kept = kept + kept; 0",
        "var s = StringTools.lpad('', 'y', 1000); var t = []; while (true) t.push(s + t.length); 0",
        "var k = StringTools.lpad('', 'k', 1000); var o = {}; var i = 0; while (true) { o[k + i] = i; i++; } 0",
        "var s = StringTools.lpad('', 'z', 100000); StringTools.replace(s, '', s)",
        "var s = StringTools.lpad('', 'z', 1000000); var a = []; while (true) a.push(s.split('')); 0",
        "var a = []; a.resize(50000); var b = []; while (true) b.push(a.copy()); 0",
        "try { var a = []; a.resize(1000000); } catch (e:Dynamic) {} 'caught'",
    };
    for (const char* code : refused) {
        SCOPED_TRACE(code);
        // The test keeps its own pointer to the budget so that the amount in use can still be read
        // after the interpreter is destroyed.
        auto budget = std::make_shared<MemoryBudget>(CAP);
        std::shared_ptr<hscript::Interp> interp = hscript::Interp::create(budget);
        interp->variables["StringTools"] = Dynamic(Type::resolveClass("StringTools"));
        hscript::Parser parser;
        parser.allowTypes = true;
        std::string error;
        try {
            interp->execute(parser.parseString(code));
        } catch (const hscript::ScriptError& e) {
            error = e.what();
        }
        // If the code ran to its end the text is empty and this fails. That is how the last entry
        // shows its own catch was passed over: a result of 'caught' would leave no error here.
        EXPECT_NE(error.find("not enough memory"), std::string::npos) << error;
        EXPECT_LE(budget->used(), CAP);
        // Globals such as kept live as long as the interpreter, so it has to go before the count
        // can be expected to reach zero.
        interp.reset();
        EXPECT_EQ(budget->used(), 0u) << "all of it given back";
    }

    // What fits is made, and comes back once let go, whatever way it left.
    auto budget = std::make_shared<MemoryBudget>(CAP);
    std::shared_ptr<hscript::Interp> interp = hscript::Interp::create(budget);
    interp->variables["StringTools"] = Dynamic(Type::resolveClass("StringTools"));
    hscript::Parser parser;
    // Hands back text and not the script's value, so the test holds nothing that would still be
    // charged when the budget is read.
    const auto run = [&](const std::string& code) { return Std::string(interp->execute(parser.parseString(code))); };
    EXPECT_EQ(run("var s = StringTools.lpad('', 'y', 1000); list = []; for (i in 0...100) list.push(s + i); "
                  "record = {a: s, b: [s, s]}; record.c = s; record['d'] = list.copy(); list.length"),
              "100");
    // list holds a hundred texts of 1000 letters plus one or two digits, 100,190 letters in all,
    // and record.d is a copy with as many again. Together that is 200,380, just above the floor
    // checked next.
    const size_t held = budget->used();
    EXPECT_GT(held, 200u * 1000) << "the texts in the lists count";
    // Takes elements out, puts them in and overwrites them by many different calls, as each must
    // keep the charge right. The length goes from 100 to 99, 98, 88 and 87, back up to 88 and 89,
    // and is then cut to 40; sorting and reversing leave it there.
    EXPECT_EQ(run("list.pop(); list.shift(); list.splice(0, 10); list.remove(list[0]); list.insert(0, 'x'); "
                  "list.unshift(list[1]); list[0] = list[2]; list.resize(40); list.sort(function(a, b) return 0); "
                  "list.reverse(); record.b = null; list.length"),
              "40");
    EXPECT_LT(budget->used(), held);
    run("list = null; record = null; 0");
    EXPECT_LT(budget->used(), 1024u) << "only the globals' names are left";
    interp.reset();
    EXPECT_EQ(budget->used(), 0u);
}
