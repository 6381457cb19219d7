/*
 * Follows a chart from its JSON file to the record the game uses, mostly through
 * Song::loadFromJson. The loader turns song and folder names into path form, looks in the mod
 * folders before the game's assets, cuts off what follows the last brace, parses, and then updates
 * older layouts in place. Failures come back as a result with an error text and a null value.
 * Loading a chart also sets the static StageData::forceNextDirectory, which the fixture clears
 * before each test. The last test reaches the same loader by name and pins the fields of the
 * declared classes.
 */
#include "ChartTestFolder.h"

#include "Section.h"
#include "Song.h"
#include "StageData.h"

#include "core/Json.h"
#include "core/Reflect.h"
#include "core/Type.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Dynamic parsed(const std::string& text) {
    // Uses EXPECT because gtest's fatal assertions cannot be used in a function that returns a
    // value.
    JsonResult r = Json::parse(text);
    EXPECT_TRUE(r.ok()) << r.error;
    return r.value;
}

class SongTest : public ::testing::Test {
protected:
    void SetUp() override { StageData::forceNextDirectory.reset(); }
    ChartTestFolder dir;
};

TEST_F(SongTest, ChartFixtures) {
    struct Case {
        const char* what;
        std::string text;
        bool loads;
        std::string expectSong;  // compact print of the loaded record, when it loads
    };
    // Rules pinned by the accepted cases: validScore ends up true whatever the file says, and
    // missing events become an empty list. A chart without gfVersion takes it from player3, whose
    // key stays with the value null. An empty gfVersion counts as present, so there player3 is
    // left alone. Without any closing brace there is nothing left to parse, and the load fails.
    const Case cases[] = {
        {"plain chart", R"({"song": {"song": "Tune", "bpm": 120, "events": [], "gfVersion": "gf"}})", true,
         R"({"song":"Tune","bpm":120,"events":[],"gfVersion":"gf","validScore":true})"},
        {"junk after the last brace and trailing white space",
         "{\"song\": {\"song\": \"Tune\", \"events\": [], \"gfVersion\": \"gf\"}} // exported by hand\n junk line\n\n "
         " ",
         true, R"({"song":"Tune","events":[],"gfVersion":"gf","validScore":true})"},
        {"validScore false in the file", R"({"song": {"validScore": false, "events": [], "gfVersion": ""}})", true,
         R"({"validScore":true,"events":[],"gfVersion":""})"},
        {"player3 of an old chart", R"({"song": {"player3": "gf-car", "events": []}})", true,
         R"({"player3":null,"events":[],"validScore":true,"gfVersion":"gf-car"})"},
        {"empty gfVersion keeps player3", R"({"song": {"gfVersion": "", "player3": "gf-car", "events": []}})", true,
         R"({"gfVersion":"","player3":"gf-car","events":[],"validScore":true})"},
        {"neither events nor notes", R"({"song": {"gfVersion": "gf"}})", true,
         R"({"gfVersion":"gf","validScore":true,"events":[]})"},
        {"no closing brace", "{\"song\": {\"bpm\": 100", false, ""},
        {"no brace at all", "just some words", false, ""},
        {"empty file", "", false, ""},
        {"not JSON", "{\"song\": {bpm: 100}}", false, ""},
        {"no song record", R"({"bpm": 100})", false, ""},
        {"song is not a record", R"({"song": "Tune"})", false, ""},
    };
    for (const Case& c : cases) {
        // The same path is rewritten for each case, so this also relies on the loader reading the
        // file afresh every time.
        dir.write("assets/data/tune/tune.json", c.text);
        const JsonResult chart = Song::loadFromJson("tune", std::string("tune"));
        EXPECT_EQ(chart.ok(), c.loads) << c.what << ": " << chart.error;
        if (!c.loads) {
            EXPECT_TRUE(chart.value.isNull()) << c.what;
            // The error has to name the file, otherwise a broken chart could not be told from the
            // others in a message.
            EXPECT_NE(chart.error.find("tune.json"), std::string::npos) << c.what << ": " << chart.error;
            continue;
        }
        // Key order is not what this pins, only the contents; compare as parsed values.
        const Dynamic want = parsed(c.expectSong);
        // Order is free only for the top level keys. Nested values are compared as printed text,
        // so the order inside them does count.
        for (const std::string& key : want.asObject().keys())
            EXPECT_EQ(Json::stringify(chart.value[key]), Json::stringify(want[key])) << c.what << ": " << key;
        // The loop above looks only at expected keys; the size check catches keys that the loader
        // added beyond them.
        EXPECT_EQ(chart.value.asObject().size(), want.asObject().size())
            << c.what << ": " << Json::stringify(chart.value);
    }
}

TEST_F(SongTest, OldEventRowsMoveOutOfTheSections) {
    // A row whose second value is -1 is an event and not a note. This chart has no "events" key,
    // which is what makes the loader move such rows. The last section has no sectionNotes and must
    // not stop the load.
    dir.write("assets/data/old/old.json", R"({"song": {"song": "Old", "gfVersion": "gf", "notes": [
		{"sectionNotes": [[1000, -1, "Hey!", "BF", "0.6"], [1000, 2, 0, ""]]},
		{"sectionNotes": [[1000, -1, "Play Animation", "hey", "dad"]]},
		{"sectionNotes": [[2000, -1, "A", "1", "2"], [2100, -1, "B", "3", "4"], [2200, 0, 0], [2300, -1, "C", "", ""]]},
		{"notes": "no sectionNotes here"}
	]}})");
    const JsonResult chart = Song::loadFromJson("old", std::string("old"));
    ASSERT_TRUE(chart.ok()) << chart.error;
    // Each moved row becomes an entry of its own, [time, [[name, value, value]]], in the order of
    // the sections. The two rows at 1000 are not merged into one entry.
    EXPECT_EQ(Json::stringify(chart.value["events"]),
              R"([[1000,[["Hey!","BF","0.6"]]],[1000,[["Play Animation","hey","dad"]]],[2000,[["A","1","2"]]],)"
              R"([2100,[["B","3","4"]]],[2300,[["C","",""]]]])");
    EXPECT_EQ(Json::stringify(chart.value["notes"].at(0)["sectionNotes"]), R"([[1000,2,0,""]])");
    EXPECT_EQ(Json::stringify(chart.value["notes"].at(1)["sectionNotes"]), "[]");
    // The rows at 2000 and 2100 stand next to each other and both are gone: taking a row out must
    // not make the loop step over the one that moves into its place.
    EXPECT_EQ(Json::stringify(chart.value["notes"].at(2)["sectionNotes"]), "[[2200,0,0]]");
}

TEST_F(SongTest, ChartWithEventsKeepsOldRowsInPlace) {
    const Dynamic record =
        parsed(R"({"gfVersion": "gf", "events": [], "notes": [{"sectionNotes": [[500, -1, "Hey!", "", ""]]}]})");
    // The record is changed in place. The const is no obstacle, as the handle is constant and not
    // the object it shares.
    Song::onLoadJson(record);
    // An events list that is present, even an empty one, marks the newer layout, so the -1 row
    // stays among the notes.
    EXPECT_EQ(Json::stringify(record["events"]), "[]");
    EXPECT_EQ(record["notes"].at(0)["sectionNotes"].asArray().size(), 1u);
}

TEST_F(SongTest, UnknownKeysSurviveALoadAndAPrint) {
    // Already holds events, gfVersion and validScore, so the loader has nothing to add and the
    // printed text can be compared character by character. That pins key order, tabs, and 1 and
    // 2.5 keeping their number forms.
    const std::string text =
        "{\n\t\"song\": {\n\t\t\"song\": \"Tune\",\n\t\t\"modderNotes\": {\n\t\t\t\"by\": \"someone\",\n"
        "\t\t\t\"list\": [\n\t\t\t\t1,\n\t\t\t\t2.5\n\t\t\t]\n\t\t},\n\t\t\"events\": [],\n\t\t\"gfVersion\": \"gf\",\n"
        "\t\t\"validScore\": true\n\t}\n}";
    dir.write("assets/data/tune/tune.json", text);
    const JsonResult chart = Song::loadFromJson("tune", std::string("tune"));
    ASSERT_TRUE(chart.ok()) << chart.error;
    // The loader returns the inner record only, so the outer "song" level is put back before
    // printing.
    Dynamic file = Dynamic::object();
    file.asObject().set("song", chart.value);
    EXPECT_EQ(Json::stringifyPretty(file, "\t"), text);
}

TEST_F(SongTest, FileNamesTakeTheirSongPathForm) {
    dir.write("assets/data/dad-aduder/dad-aduder-hard.json", R"({"song": {"song": "from assets", "events": []}})");
    // Both names are lowered and hyphenated: the file becomes "dad-aduder-hard" and the folder
    // "dad-aduder".
    JsonResult chart = Song::loadFromJson("Dad Aduder-hard", std::string("Dad Aduder"));
    ASSERT_TRUE(chart.ok()) << chart.error;
    EXPECT_EQ(chart.value["song"], Dynamic("from assets"));

    // The mod folders' copy of the same path wins over the game's own.
    dir.write("mods/data/dad-aduder/dad-aduder-hard.json", R"({"song": {"song": "from mods", "events": []}})");
    // The same names were loaded a moment ago, so this also shows that the earlier result is not
    // reused.
    chart = Song::loadFromJson("Dad Aduder-hard", std::string("Dad Aduder"));
    ASSERT_TRUE(chart.ok()) << chart.error;
    EXPECT_EQ(chart.value["song"], Dynamic("from mods"));

    // Without a folder the file name names the folder too.
    dir.write("assets/data/tutorial/tutorial.json", R"({"song": {"song": "Tutorial", "events": []}})");
    chart = Song::loadFromJson("tutorial");
    ASSERT_TRUE(chart.ok()) << chart.error;
    EXPECT_EQ(chart.value["song"], Dynamic("Tutorial"));

    chart = Song::loadFromJson("missing", std::string("missing"));
    EXPECT_FALSE(chart.ok());
    EXPECT_NE(chart.error.find("data/missing/missing.json"), std::string::npos) << chart.error;
}

TEST_F(SongTest, NamesCannotLeaveTheDataFolders) {
    // Real charts lie where the names would lead if ".." were followed: "secret" in "../.."
    // reaches this file from assets/data, and "../../secret" in "x" reaches the one below. Those
    // loads therefore fail because of the name, not because a file is absent.
    dir.write("secret.json", R"({"song": {"song": "outside", "events": []}})");
    dir.write("assets/secret.json", R"({"song": {"song": "outside", "events": []}})");
    struct Case {
        const char* file;
        const char* folder;
    };
    const Case cases[] = {
        {"secret", "../.."}, {"../../secret", "x"}, {"a/b", "x"}, {"secret", "a/../../.."}, {"..", "x"},
    };
    for (const Case& c : cases) {
        const JsonResult chart = Song::loadFromJson(c.file, std::string(c.folder));
        EXPECT_FALSE(chart.ok()) << c.file << " in " << c.folder;
        EXPECT_TRUE(chart.value.isNull()) << c.file << " in " << c.folder;
    }
}

TEST_F(SongTest, EventFileLeavesTheStageChoiceAlone) {
    dir.write("assets/stages/spooky.json", R"({"directory": "week2"})");
    dir.write("assets/data/spookeez/spookeez.json", R"({"song": {"song": "Spookeez", "events": []}})");
    dir.write("assets/data/spookeez/events.json", R"({"song": {"events": [[0, [["Hey!", "", ""]]]]}})");
    ASSERT_TRUE(Song::loadFromJson("spookeez", std::string("spookeez")).ok());
    // The chart names no stage, so it is picked by song: "Spookeez" leads to the spooky stage,
    // whose file gives "week2".
    EXPECT_EQ(StageData::forceNextDirectory, "week2");
    // A marker value: if loading the events file ran the stage choice as well, it would be
    // overwritten.
    StageData::forceNextDirectory = "kept";
    const JsonResult events = Song::loadFromJson("events", std::string("spookeez"));
    ASSERT_TRUE(events.ok()) << events.error;
    EXPECT_EQ(StageData::forceNextDirectory, "kept");
    EXPECT_EQ(events.value["events"].asArray().size(), 1u);
}

TEST_F(SongTest, ScriptsReachTheLoaderAndTheDeclaredFields) {
    dir.write("assets/data/tune/tune.json", R"({"song": {"song": "Tune", "events": []}})");
    const ClassInfo* song = Type::resolveClass("Song");
    ASSERT_NE(song, nullptr);
    const Dynamic loaded = Reflect::callMethod(Dynamic(song), "loadFromJson", {Dynamic("tune"), Dynamic("tune")});
    EXPECT_EQ(loaded["song"], Dynamic("Tune"));
    // By name the caller gets the bare record, and null on failure; the error text is not part of
    // what a script sees.
    EXPECT_TRUE(Reflect::callMethod(Dynamic(song), "loadFromJson", {Dynamic("none"), Dynamic("none")}).isNull());
    const Dynamic parsedChart =
        Reflect::callMethod(Dynamic(song), "parseJSONshit", {Dynamic(R"({"song": {"bpm": 90}})")});
    EXPECT_EQ(parsedChart["validScore"], Dynamic(true));
    // Parsing alone sets validScore but does not update old layouts. The empty events list seen
    // after loadFromJson comes from the later step.
    EXPECT_TRUE(parsedChart["events"].isNull());

    // Only song, notes and bpm are passed; the remaining fields keep the defaults checked below.
    const Dynamic made = Type::createInstance(song, {Dynamic("Made"), Dynamic::array(), Dynamic(130.0)});
    // Fields without a value are listed too: arrowSkin and events appear here although both are
    // null.
    EXPECT_EQ(Reflect::fields(made),
              (std::vector<std::string>{"song", "notes", "events", "bpm", "needsVoices", "arrowSkin", "splashSkin",
                                        "speed", "stage", "player1", "player2", "gfVersion"}));
    EXPECT_EQ(Reflect::field(made, "song"), Dynamic("Made"));
    EXPECT_EQ(Reflect::field(made, "bpm"), Dynamic(130.0));
    EXPECT_EQ(Reflect::field(made, "player1"), Dynamic("bf"));
    EXPECT_EQ(Reflect::field(made, "player2"), Dynamic("dad"));
    EXPECT_EQ(Reflect::field(made, "gfVersion"), Dynamic("gf"));
    EXPECT_EQ(Reflect::field(made, "speed"), Dynamic(1.0));
    EXPECT_EQ(Reflect::field(made, "needsVoices"), Dynamic(true));
    EXPECT_TRUE(Reflect::field(made, "arrowSkin").isNull());
    EXPECT_TRUE(Reflect::field(made, "events").isNull());
    // Loaded records carry validScore as an ordinary JSON key, whereas the class does not declare
    // it.
    EXPECT_FALSE(Reflect::hasField(made, "validScore"));

    const ClassInfo* section = Type::resolveClass("Section");
    ASSERT_NE(section, nullptr);
    const Dynamic sec = Type::createInstance(section);
    EXPECT_EQ(Reflect::field(sec, "sectionBeats"), Dynamic(4.0));
    EXPECT_EQ(Reflect::field(sec, "mustHitSection"), Dynamic(true));
    EXPECT_EQ(Reflect::field(sec, "typeOfSection"), Dynamic(0));
    EXPECT_TRUE(Reflect::isList(Reflect::field(sec, "sectionNotes")));
    EXPECT_FALSE(Reflect::hasField(sec, "bpm"));
    EXPECT_EQ(Reflect::field(Type::createInstance(section, {Dynamic(3.5)}), "sectionBeats"), Dynamic(3.5));
    // COPYCAT is read from the class itself, not from an instance.
    EXPECT_EQ(Reflect::field(Dynamic(section), "COPYCAT"), Dynamic(0));
}

}  // namespace
