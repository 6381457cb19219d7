/*
 * Checks the JSON parser and printers through tables of input with known results: object keys,
 * nesting, number kinds and exact values, strings, error positions, and the compact and tabbed
 * output. Numbers get the closest look, with a small reference reader giving the expected kind and
 * value, and generated decimals parsed in one large array next to the hand-picked ones.
 * Comparisons of doubles there go by bits, so a lost sign on zero or an error in the last place is
 * caught.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/Json.h"

namespace {

TEST(JsonParse, ObjectsOfAnySizeFindReplaceAndRemoveTheirKeys) {
    // Small objects are searched in order and large ones through an index: both ways, and the
    // change between them as keys come and go, must agree on every key.
    for (int count : {1, 15, 16, 17, 40}) {
        std::string text = "{";
        for (int i = 0; i < count; ++i) text += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": " + std::to_string(i);
        // Repeats the first key with a new value. For a count of 2 the text is {"k0": 0, "k1": 1,
        // "k0": "again"}, which must give two keys, not three.
        text += ", \"k0\": \"again\"}";
        JsonResult r = Json::parse(text);
        ASSERT_TRUE(r.ok()) << r.error;
        DynObject& o = r.value.asObject();
        ASSERT_EQ(o.size(), static_cast<size_t>(count)) << count;
        EXPECT_EQ(o.keys().front(), "k0") << "a repeated key keeps its place";
        EXPECT_EQ(o.get("k0").toString(), "again") << count;
        for (int i = 1; i < count; ++i) EXPECT_EQ(o.get("k" + std::to_string(i)).toInt(), i) << count;
        EXPECT_FALSE(o.has("k" + std::to_string(count))) << count;
        // Takes out the even keys, so the larger objects shrink past the sizes on either side of
        // 16 that the loop also starts from. The second removal of k0 must then report that
        // nothing was there.
        for (int i = 0; i < count; i += 2) EXPECT_TRUE(o.remove("k" + std::to_string(i))) << count;
        EXPECT_FALSE(o.remove("k0"));
        for (int i = 0; i < count; ++i) EXPECT_EQ(o.has("k" + std::to_string(i)), i % 2 == 1) << count << " " << i;
        // A key added after removals goes to the end, not into a gap they left. With a count of 1
        // the object is empty by now.
        o.set("late", 7);
        EXPECT_EQ(o.keys().back(), "late");
        EXPECT_EQ(o.get("late").toInt(), 7);
    }
}

TEST(JsonParse, NestedArraysKeepTheirOwnValues) {
    JsonResult r = Json::parse(R"([[1, [2, 3], 4], [], [[[5]], 6], 7])");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(Json::stringify(r.value), "[[1,[2,3],4],[],[[[5]],6],7]");
    // The input ends inside an inner array, so the rows already read must not be passed off as a
    // result.
    EXPECT_FALSE(Json::parse("[[1, 2], [3,").ok());
}

TEST(JsonParse, KeepsOrderUnknownKeysAndNumberKinds) {
    JsonResult r =
        Json::parse(R"({"zeta": 1, "alpha": 1.0, "mystery": {"b": [2, -3e2, 2147483648]}, "s": "a\"\u00e9\n"})");
    ASSERT_TRUE(r.ok()) << r.error;
    const DynObject& o = r.value.asObject();
    EXPECT_EQ(o.keys(), (std::vector<std::string>{"zeta", "alpha", "mystery", "s"}));
    EXPECT_TRUE(o.get("zeta").isInt());
    EXPECT_TRUE(o.get("alpha").isFloat());
    const DynArray& b = o.get("mystery")["b"].asArray();
    EXPECT_TRUE(b[0].isInt());
    // Written with an exponent, -3e2 is a Float even though its value is a whole number.
    EXPECT_TRUE(b[1].isFloat());
    EXPECT_TRUE(b[2].isFloat()) << "integers beyond 32 bits read as Float";
    EXPECT_EQ(o.get("s").asString(), "a\"\xc3\xa9\n");
}

// What a number's text reads as: an Int when it is written as an integer and fits 32 bits, else
// the double from_chars gives for it.
Dynamic numberOf(const std::string& text) {
    if (text.find_first_of(".eE") == std::string::npos) {
        // 2147483648 fits here but fails the 32-bit check, and 12345678901234567890 overflows even
        // this and is caught by res.ec; both go on to the double. "-0" ends here as the Int 0,
        // while "-0.0" keeps its sign as a double.
        int64_t v = 0;
        auto res = std::from_chars(text.data(), text.data() + text.size(), v);
        if (res.ec == std::errc() && v >= INT32_MIN && v <= INT32_MAX) return Dynamic(static_cast<int>(v));
    }
    double d = 0;
    // When the value is out of a double's range, from_chars leaves d untouched, so text such as
    // 1e400 cannot be checked with this helper and has a table of its own below.
    std::from_chars(text.data(), text.data() + text.size(), d);
    return Dynamic(d);
}

void expectSameNumber(const Dynamic& got, const std::string& text) {
    const Dynamic want = numberOf(text);
    ASSERT_EQ(got.kind(), want.kind()) << text;
    // Comparing bits tells -0.0 from 0.0, which == would not.
    if (want.isInt()) EXPECT_EQ(got.asInt(), want.asInt()) << text;
    else EXPECT_EQ(std::bit_cast<uint64_t>(got.asFloat()), std::bit_cast<uint64_t>(want.asFloat())) << text;
}

TEST(JsonParse, NumbersReadAsExactlyTheValueTheyName) {
    std::vector<std::string> cases;
    // Many of these sit on a boundary. 9007199254740993 is 2^53 + 1, halfway between two doubles,
    // so it tests the rounding of ties; others straddle the 32-bit and 64-bit integer limits or
    // the smallest and largest doubles.
    std::istringstream list(
        "0 -0 0.0 -0.0 7 -7 0.1 0.5 -0.25 1714.285714 214.2857 107.14285714 2147483647 2147483648 -2147483648 "
        "-2147483649 4294967296 123456789012345678 1234567890123456789 12345678901234567890 "
        "123456789012345678901234567890 9007199254740991 9007199254740992 9007199254740993 9007199254740993.0 "
        "-9007199254740993 0.30000000000000004 3.141592653589793238462643383279 "
        "1.00000000000000011102230246251565404236316680908203125 0.000000000000000000000000000001 1e22 1e23 "
        "1e-22 1e-23 9007199254740991e-22 9007199254740993e-22 4503599627370497e22 123e-20 1E+2 1e-0 0e999 "
        "-0e999 1e308 1.7976931348623157e308 2.2250738585072014e-308 4.9e-324 1000e-326 0.1e1 "
        "100000000000000000000e-5 ");
    for (std::string text; list >> text;) cases.push_back(text);
    std::string all = "[";
    for (const std::string& text : cases) {
        JsonResult r = Json::parse(text);
        ASSERT_TRUE(r.ok()) << text << ": " << r.error;
        expectSameNumber(r.value, text);
        // Each text is also collected into one array, since a number inside a list must read the
        // same as one standing alone.
        all += (all.size() > 1 ? "," : "") + text;
    }
    // Decimals of every length and scale, as rows of a chart and on their own.
    std::vector<std::string> texts;
    uint64_t seed = 12345;
    // A fixed seed gives the same texts on every run. The unsigned arithmetic wraps by definition,
    // and the shift leaves the upper 31 bits.
    auto next = [&seed] { return (seed = seed * 6364136223846793005u + 1442695040888963407u) >> 33; };
    for (int i = 0; i < 4000; ++i) {
        std::string digits = std::to_string(next()) + std::to_string(next());
        // Gives 1 to 20 digits, cutting the string or padding it with sevens.
        digits.resize(1 + next() % 20, '7');
        // JSON allows no leading zero before further digits, so such a text would be rejected
        // instead of read.
        if (digits.size() > 1 && digits[0] == '0') digits[0] = '1';
        std::string text = next() % 3 == 0 ? "-" : "";
        // With digits 4821, a point of 2 gives 48.21, while 0 or 4 gives plain 4821, since JSON
        // needs a digit on both sides.
        const size_t point = next() % (digits.size() + 1);
        if (point == 0 || point == digits.size()) text += digits;
        else text += digits.substr(0, point) + "." + digits.substr(point);
        // Exponents run from -30 to 30. The cast comes before the subtraction because an unsigned
        // remainder under 30 would wrap to a huge number.
        if (next() % 4 == 0) text += "e" + std::to_string(static_cast<int>(next() % 61) - 30);
        texts.push_back(text);
        all += "," + text;
    }
    all += "]";
    JsonResult r = Json::parse(all);
    ASSERT_TRUE(r.ok()) << r.error;
    const DynArray& values = r.value.asArray();
    ASSERT_EQ(values.size(), cases.size() + texts.size());
    for (size_t i = 0; i < cases.size(); ++i) expectSameNumber(values[i], cases[i]);
    // The generated texts follow the hand-picked ones in the array, hence the offset.
    for (size_t i = 0; i < texts.size(); ++i) expectSameNumber(values[cases.size() + i], texts[i]);
}

TEST(JsonParse, NumbersBeyondTheRangeOfADoubleKeepTheirSide) {
    struct Case {
        std::string text;
        double value;
    };
    // What counts is the value, not the exponent alone: 123.456e-330 is about 1.2e-328, below the
    // smallest double, so it reads as zero. Overflow gives an infinity, and both ends keep the
    // sign.
    const Case cases[] = {
        {"1e400", HUGE_VAL},
        {"-1e400", -HUGE_VAL},
        {"1" + std::string(400, '0'), HUGE_VAL},
        {"-1" + std::string(400, '0') + ".5", -HUGE_VAL},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"123.456e-330", 0.0},
        {"0." + std::string(400, '0') + "1", 0.0},
        {"-0.001e-322", -0.0},
        {"100e-400", 0.0},
    };
    for (const Case& c : cases) {
        JsonResult r = Json::parse(c.text);
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error;
        // The 401-digit integer has no point or exponent, yet it must be a Float too.
        ASSERT_TRUE(r.value.isFloat()) << c.text;
        EXPECT_EQ(std::bit_cast<uint64_t>(r.value.asFloat()), std::bit_cast<uint64_t>(c.value)) << c.text;
    }
}

TEST(JsonParse, StringsWithAndWithoutEscapesInRowsAndKeys) {
    // In a raw string the backslashes reach the JSON parser as written, so it is the parser that
    // decodes them.
    JsonResult r = Json::parse(
        R"({"k\u00e9y": "v\nal", "plain": ["a", "b\"c", 1, "", "d\\e", [2], "f"], "row": [1, 2.5, "x", true, false, null, 7, 8, 9, "\t"], "after": "\u0041"})");
    ASSERT_TRUE(r.ok()) << r.error;
    const DynObject& o = r.value.asObject();
    EXPECT_EQ(o.keys(), (std::vector<std::string>{"k\xc3\xa9y", "plain", "row", "after"}));
    EXPECT_EQ(o.get("k\xc3\xa9y").asString(), "v\nal") << "an escaped key is not overwritten by its escaped value";
    EXPECT_EQ(Json::stringify(o.get("plain")), R"(["a","b\"c",1,"","d\\e",[2],"f"])");
    EXPECT_EQ(Json::stringify(o.get("row")), R"([1,2.5,"x",true,false,null,7,8,9,"\t"])");
    EXPECT_EQ(o.get("after").asString(), "A");
}

TEST(JsonParse, RoundTripsThroughTheCompactPrinter) {
    const char* text =
        R"({"song":{"song":"Test","notes":[{"sectionNotes":[[1000,2,0.5,""]],"extra":null}],"bpm":150.5,"needsVoices":true,"x":[]}})";
    JsonResult r = Json::parse(text);
    ASSERT_TRUE(r.ok());
    // The text is already in compact form, so printing it back must match byte for byte, key order
    // included.
    EXPECT_EQ(Json::stringify(r.value), text);
}

TEST(JsonParse, ErrorsCarryLineAndColumn) {
    struct Case {
        const char* text;
        int line;
        int column;
    };
    // Lines and columns count from 1 and mark where reading failed. In the first case that is the
    // start of the word tru, after two spaces, "a", a colon and a space, so column 8. Input that
    // stops early points one past its end: "[1, 2" has five characters and reports 6.
    const Case cases[] = {
        {"{\n  \"a\": tru\n}", 2, 8},
        {"[1, 2", 1, 6},
        {"{\"a\": 1} junk", 1, 10},
        {"", 1, 1},
        {"{\"a\" 1}", 1, 6},
        {"[1, 2 3]", 1, 7},
        {"[1, -]", 1, 6},
        {"[1.]", 1, 4},
        {"[1e+]", 1, 5},
        {"[\"a\\q\"]", 1, 5},
        {"[\"a\", x]", 1, 7},
        {"[1,\n \"ab", 2, 5},
        {"[\"\\n\" 1]", 1, 7},
        {"[[1], 2,]", 1, 9},
    };
    for (const Case& c : cases) {
        JsonResult r = Json::parse(c.text);
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.line, c.line) << c.text << ": " << r.error;
        EXPECT_EQ(r.column, c.column) << c.text << ": " << r.error;
        // A failed parse hands back null, not the part read so far.
        EXPECT_TRUE(r.value.isNull());
    }
}

TEST(JsonParse, DeepNestingIsRefusedNotACrash) {
    // A parser that recursed once for each bracket without a limit would run out of stack here.
    // The brackets are never closed, so an error is due in any case; the point is that parse
    // returns one.
    std::string deep(100000, '[');
    EXPECT_FALSE(Json::parse(deep).ok());
}

TEST(JsonCleanUp, CutsJunkAfterTheLastBrace) {
    struct Case {
        const char* text;
        const char* kept;
    };
    const Case cases[] = {
        {"{\"a\":1}\n// stray comment\n", "{\"a\":1}"},
        {"  {\"a\":{}}junk without brace  ", "{\"a\":{}}"},
        {"no brace at all", ""},
        {"", ""},
    };
    // What comes before the last brace is kept as it stands, leading spaces included; text without
    // a brace leaves nothing.
    for (const Case& c : cases) EXPECT_EQ(Json::cutAfterLastBrace(c.text), c.kept);
}

TEST(JsonPretty, EditorsTabForm) {
    JsonResult r = Json::parse(
        R"({"song":{"song":"Dad Aduder","notes":[{"sectionNotes":[[0,1,0,""]],"empty":{}}],"events":[],"bpm":150,"speed":1.5}})");
    ASSERT_TRUE(r.ok());
    // Each array entry gets its own line, even the numbers of a note, but empty arrays and objects
    // stay closed on one line.
    const char* expected = "{\n"
                           "\t\"song\": {\n"
                           "\t\t\"song\": \"Dad Aduder\",\n"
                           "\t\t\"notes\": [\n"
                           "\t\t\t{\n"
                           "\t\t\t\t\"sectionNotes\": [\n"
                           "\t\t\t\t\t[\n"
                           "\t\t\t\t\t\t0,\n"
                           "\t\t\t\t\t\t1,\n"
                           "\t\t\t\t\t\t0,\n"
                           "\t\t\t\t\t\t\"\"\n"
                           "\t\t\t\t\t]\n"
                           "\t\t\t\t],\n"
                           "\t\t\t\t\"empty\": {}\n"
                           "\t\t\t}\n"
                           "\t\t],\n"
                           "\t\t\"events\": [],\n"
                           "\t\t\"bpm\": 150,\n"
                           "\t\t\"speed\": 1.5\n"
                           "\t}\n"
                           "}";
    EXPECT_EQ(Json::stringifyPretty(r.value), expected);
}

TEST(JsonPrint, ValuesJsonCannotHold) {
    Dynamic a = Dynamic::array({std::nan(""), 2.0, Dynamic("tab\there")});
    // NaN has no JSON form and becomes null. The Float 2.0 prints as 2, so reading it back would
    // give an Int.
    EXPECT_EQ(Json::stringify(a), "[null,2,\"tab\\there\"]");
    Dynamic m = Dynamic::map();
    m.asMap().set(Dynamic("k"), 1);
    EXPECT_EQ(Json::stringify(m), "{\"k\":1}");
}

}  // namespace
