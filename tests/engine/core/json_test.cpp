#include <gtest/gtest.h>

#include <cmath>

#include "core/Json.h"

namespace {

TEST(JsonParse, ObjectsOfAnySizeFindReplaceAndRemoveTheirKeys) {
    // Small objects are searched in order and large ones through an index: both ways, and the
    // change between them as keys come and go, must agree on every key.
    for (int count : {1, 15, 16, 17, 40}) {
        std::string text = "{";
        for (int i = 0; i < count; ++i) text += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": " + std::to_string(i);
        text += ", \"k0\": \"again\"}";
        JsonResult r = Json::parse(text);
        ASSERT_TRUE(r.ok()) << r.error;
        DynObject& o = r.value.asObject();
        ASSERT_EQ(o.size(), static_cast<size_t>(count)) << count;
        EXPECT_EQ(o.keys().front(), "k0") << "a repeated key keeps its place";
        EXPECT_EQ(o.get("k0").toString(), "again") << count;
        for (int i = 1; i < count; ++i) EXPECT_EQ(o.get("k" + std::to_string(i)).toInt(), i) << count;
        EXPECT_FALSE(o.has("k" + std::to_string(count))) << count;
        for (int i = 0; i < count; i += 2) EXPECT_TRUE(o.remove("k" + std::to_string(i))) << count;
        EXPECT_FALSE(o.remove("k0"));
        for (int i = 0; i < count; ++i) EXPECT_EQ(o.has("k" + std::to_string(i)), i % 2 == 1) << count << " " << i;
        o.set("late", 7);
        EXPECT_EQ(o.keys().back(), "late");
        EXPECT_EQ(o.get("late").toInt(), 7);
    }
}

TEST(JsonParse, NestedArraysKeepTheirOwnValues) {
    JsonResult r = Json::parse(R"([[1, [2, 3], 4], [], [[[5]], 6], 7])");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(Json::stringify(r.value), "[[1,[2,3],4],[],[[[5]],6],7]");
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
    EXPECT_TRUE(b[1].isFloat());
    EXPECT_TRUE(b[2].isFloat()) << "integers beyond 32 bits read as Float";
    EXPECT_EQ(o.get("s").asString(), "a\"\xc3\xa9\n");
}

TEST(JsonParse, RoundTripsThroughTheCompactPrinter) {
    const char* text =
        R"({"song":{"song":"Test","notes":[{"sectionNotes":[[1000,2,0.5,""]],"extra":null}],"bpm":150.5,"needsVoices":true,"x":[]}})";
    JsonResult r = Json::parse(text);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(Json::stringify(r.value), text);
}

TEST(JsonParse, ErrorsCarryLineAndColumn) {
    struct Case {
        const char* text;
        int line;
        int column;
    };
    const Case cases[] = {
        {"{\n  \"a\": tru\n}", 2, 8}, {"[1, 2", 1, 6}, {"{\"a\": 1} junk", 1, 10}, {"", 1, 1}, {"{\"a\" 1}", 1, 6},
    };
    for (const Case& c : cases) {
        JsonResult r = Json::parse(c.text);
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.line, c.line) << c.text << ": " << r.error;
        EXPECT_EQ(r.column, c.column) << c.text << ": " << r.error;
        EXPECT_TRUE(r.value.isNull());
    }
}

TEST(JsonParse, DeepNestingIsRefusedNotACrash) {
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
    for (const Case& c : cases) EXPECT_EQ(Json::cutAfterLastBrace(c.text), c.kept);
}

TEST(JsonPretty, EditorsTabForm) {
    JsonResult r = Json::parse(
        R"({"song":{"song":"Dad Aduder","notes":[{"sectionNotes":[[0,1,0,""]],"empty":{}}],"events":[],"bpm":150,"speed":1.5}})");
    ASSERT_TRUE(r.ok());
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
    EXPECT_EQ(Json::stringify(a), "[null,2,\"tab\\there\"]");
    Dynamic m = Dynamic::map();
    m.asMap().set(Dynamic("k"), 1);
    EXPECT_EQ(Json::stringify(m), "{\"k\":1}");
}

}  // namespace
