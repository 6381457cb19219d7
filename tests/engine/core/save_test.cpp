/*
 * Checks FlxSave against real files: a slot is bound, filled, flushed and then loaded again. The
 * fixture points XDG_DATA_HOME at a scratch folder before the test body runs, so bind() resolves
 * paths below it, and removes the folder afterwards. Tests of stored content bind a second FlxSave
 * to the same name and path, so the values compared come from disk and not from the first object's
 * memory. Raw file helpers let a test compare bytes or plant a broken file without going through
 * the class under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "core/AtomicFile.h"
#include "core/EnumInfo.h"
#include "core/FlxSave.h"
#include "support/TraceCapture.h"

namespace fs = std::filesystem;

namespace {

// Registered during static initialization, so the enum exists before a test runs. Gamepad is
// declared with 1 and is built below with one argument, which lets the round trip cover an enum
// value that carries data.
[[maybe_unused]] const EnumInfo* saveDevice =
    &EnumInfo::create("savetest.Device")->constructor("Keys").constructor("Gamepad", 1);

class SaveTest : public ::testing::Test {
protected:
    // The variable has to be set before a test calls bind(), which is where the save's path is
    // worked out.
    void SetUp() override {
        // The process id and the test's name keep runs side by side, and tests within one run, out
        // of each other's folders.
        home = fs::temp_directory_path() / ("grimtune-save-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died never reached TearDown(), and process ids are reused, so a folder of
        // this name may still hold old saves.
        fs::remove_all(home);
        fs::create_directories(home);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(home); }

    // Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened
    // reads as an empty string.
    static std::string readFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Makes the parent folders first, because a test may plant a file before a save has been bound
    // there. The temporary stream closes at the end of its statement, so the text is written out
    // before the caller goes on.
    static void writeFile(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    fs::path home;
};

TEST_F(SaveTest, SlotLivesUnderCompanyAndPath) {
    FlxSave save;
    ASSERT_TRUE(save.bind("rhymba", "tunesmith42"));
    // The second argument of bind() becomes the folder and the first the file name, in the
    // opposite order to the call.
    EXPECT_EQ(save.filePath(), home / "Kestrow" / "tunesmith42" / "rhymba");
    save.data.asObject().set("volume", 0.5);
    ASSERT_TRUE(save.flush());
    EXPECT_TRUE(fs::exists(home / "Kestrow" / "tunesmith42" / "rhymba"));
}

TEST_F(SaveTest, EveryKindSurvivesARoundTrip) {
    Dynamic stringMap = Dynamic::map(DynMap::KeyKind::String);
    stringMap.asMap().set(Dynamic("week1"), true);
    // A key with a dollar sign and a space must come back as an ordinary key; the record below
    // tries the same with "$float".
    stringMap.asMap().set(Dynamic("$odd key"), 3);
    Dynamic intMap = Dynamic::map(DynMap::KeyKind::Int);
    intMap.asMap().set(Dynamic(4), Dynamic("four"));
    Dynamic record = Dynamic::object();
    record.asObject().set("$float", 1);
    record.asObject().set("plain", Dynamic::object());

    struct Case {
        const char* key;
        Dynamic value;
    };
    // The values sit where a text format easily loses something: 1.0 could return as an integer,
    // NaN and infinity have no plain digits, and the text holds quotes and a line break.
    const Case cases[] = {
        {"flag", true},
        {"framerate", 120},
        {"negative", -7},
        {"alpha", 1.0},
        {"safeFrames", 10.5},
        {"tiny", 1e-300},
        {"nan", std::nan("")},
        {"inf", -HUGE_VAL},
        {"text", Dynamic("Tea \"Time\"\n")},
        {"empty", Dynamic("")},
        {"nothing", nullptr},
        {"arrowHSV",
         Dynamic::array({Dynamic::array({0, 10, -20}), Dynamic::array({1.5, Dynamic::array({}), Dynamic("x")})})},
        {"achievementsMap", stringMap},
        {"scores", intMap},
        {"record", record},
        {"device", saveDevice->create("Gamepad", {Dynamic(2)})},
    };

    FlxSave save;
    ASSERT_TRUE(save.bind("slot", "roundtrip"));
    for (const Case& c : cases) save.data.asObject().set(c.key, c.value);
    ASSERT_TRUE(save.flush());

    FlxSave again;
    ASSERT_TRUE(again.bind("slot", "roundtrip"));
    for (const Case& c : cases) {
        const Dynamic& got = again.data.asObject().get(c.key);
        EXPECT_EQ(got.kind(), c.value.kind()) << c.key;
        // Compared as text because NaN is not equal to itself. The kind is checked separately,
        // since text alone need not tell an integer from a float.
        EXPECT_EQ(got.toString(), c.value.toString()) << c.key;
    }
    // The loop compares the kind of the outer list only, so numbers inside nested lists are
    // checked here.
    EXPECT_TRUE(again.data["arrowHSV"].at(0).at(0).isInt());
    EXPECT_TRUE(again.data["arrowHSV"].at(1).at(0).isFloat());
    EXPECT_TRUE(again.data["alpha"].isFloat());
    EXPECT_EQ(again.data["achievementsMap"].asMap().keyKind(), DynMap::KeyKind::String);
    EXPECT_EQ(again.data["scores"].asMap().get(Dynamic(4)), Dynamic("four"));
    // "flag" was set first, so finding it in front shows that the file keeps the order of
    // insertion.
    EXPECT_EQ(again.data.asObject().keys().front(), "flag");
    EXPECT_TRUE(again.data["absent"].isNull());
}

TEST_F(SaveTest, CrashBeforeRenameLeavesTheOldSave) {
    FlxSave save;
    ASSERT_TRUE(save.bind("slot", "crash"));
    save.data.asObject().set("score", 100);
    ASSERT_TRUE(save.flush());
    std::string before = readFile(save.filePath());

    // The process dies after the temporary file is written and synced, before the rename.
    save.data.asObject().set("score", 200);
    // prepare() stops short of replacing the slot, so 200 exists in the temporary file while the
    // slot itself still holds 100.
    auto temp = AtomicFile::prepare(save.filePath(), FlxSave::encode(save.data));
    ASSERT_TRUE(temp.has_value());

    EXPECT_EQ(readFile(save.filePath()), before);
    FlxSave reloaded;
    ASSERT_TRUE(reloaded.bind("slot", "crash"));
    EXPECT_EQ(reloaded.data["score"], 100);

    // The leftover temporary file does not stand in the way of the next flush.
    reloaded.data.asObject().set("score", 300);
    EXPECT_TRUE(reloaded.flush());
    FlxSave last;
    last.bind("slot", "crash");
    EXPECT_EQ(last.data["score"], 300);
}

TEST_F(SaveTest, CorruptFileLoadsEmptyAndStaysUntilFlush) {
    fs::path file = home / "Kestrow" / "bad" / "slot";
    // In turn: a record cut off before its closing brace, a well-formed list where a record is
    // needed, control bytes, and a file of no length.
    const char* cases[] = {"{\"score\": 1", "[1, 2]", "\x01\x02 binary", ""};
    for (const char* garbage : cases) {
        // Planted again on each pass, because the flush at the end of the previous pass replaced
        // the file with a good one.
        writeFile(file, garbage);
        TraceCapture capture;
        FlxSave save;
        ASSERT_TRUE(save.bind("slot", "bad"));
        std::string out = capture.text();
        EXPECT_TRUE(save.data.isObject());
        EXPECT_EQ(save.data.asObject().size(), 0u);
        // One line break means one message: a bad file is reported, but not several times over.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(readFile(file), garbage);

        save.data.asObject().set("score", 5);
        ASSERT_TRUE(save.flush());
        FlxSave again;
        again.bind("slot", "bad");
        EXPECT_EQ(again.data["score"], 5);
    }
}

TEST_F(SaveTest, FailedWriteIsTracedAndDataKept) {
    FlxSave save;
    ASSERT_TRUE(save.bind("slot", "blocked"));
    // A folder that is not empty now stands at the slot's own path, and a file cannot be renamed
    // over it. It is made after bind(), so the failure belongs to flush().
    fs::create_directories(save.filePath() / "in-the-way");
    save.data.asObject().set("score", 9);
    TraceCapture capture;
    EXPECT_FALSE(save.flush());
    std::string out = capture.text();
    EXPECT_NE(out.find("FlxSave: could not write"), std::string::npos);
    EXPECT_EQ(save.data["score"], 9);
}

// An entry nested past what a save can hold would read back as null: the file keeps what it held
// for that entry (nothing, for a new one), the rest is written, and the flush says it was not
// whole, whether the depth comes from lists, records, maps or a list that holds itself.
TEST_F(SaveTest, AnEntryTooDeepToWriteKeepsWhatTheFileHeldForIt) {
    // Wraps the number 1 in the given count of single-entry lists or records: two levels of lists
    // give [[1]].
    const auto nested = [](int levels, bool records) {
        Dynamic value(1);
        for (int i = 0; i < levels; ++i) {
            if (records) {
                Dynamic wrapper = Dynamic::object();
                wrapper.asObject().set("in", value);
                value = wrapper;
            } else {
                value = Dynamic::array({value});
            }
        }
        return value;
    };
    // Counts the lists around the innermost value, and gives -1 if that value is not 1, so a nest
    // cut short with null cannot pass for a whole one.
    const auto levels = [](Dynamic value) {
        int count = 0;
        for (; value.isArray() && !value.asArray().empty(); value = value.asArray()[0]) ++count;
        return value == Dynamic(1) ? count : -1;
    };
    Dynamic map = Dynamic::map(DynMap::KeyKind::String);
    // The map adds a level of its own around the 300 lists.
    map.asMap().set(Dynamic("deep"), nested(300, false));
    Dynamic itself = Dynamic::array({});
    itself.asArray().push_back(itself);
    struct Case {
        const char* kind;
        Dynamic value;
    };
    const Case cases[] = {{"lists", nested(300, false)},
                          {"records", nested(300, true)},
                          {"a map", map},
                          {"a list that holds itself", itself}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        {
            FlxSave save;
            // The kind serves as the folder, so each case has its own file and finds nothing left
            // by the one before.
            ASSERT_TRUE(save.bind("deep", c.kind));
            save.data.asObject().set("kept", 7);
            save.data.asObject().set("fits", nested(200, false));
            ASSERT_TRUE(save.flush()) << "200 levels are written whole";
            // The second flush mixes a writable change with two entries that are too deep: "fits"
            // already has 200 levels in the file, while "deep" has nothing there.
            save.data.asObject().set("kept", 8);
            save.data.asObject().set("fits", c.value);
            save.data.asObject().set("deep", c.value);
            TraceCapture trace;
            EXPECT_FALSE(save.flush());
            for (const char* key : {"fits", "deep"})
                EXPECT_TRUE(trace.has("\"" + std::string(key) +
                                      "\" nests more than 256 lists and records and cannot be written; the file "
                                      "keeps what it held for it"))
                    << trace.text();
        }
        FlxSave again;
        ASSERT_TRUE(again.bind("deep", c.kind));
        EXPECT_EQ(again.data["kept"], Dynamic(8)) << "the rest is written";
        // 200 is the depth from the first flush, so the older value was carried over and not
        // dropped or cut at the limit.
        EXPECT_EQ(levels(again.data["fits"]), 200);
        EXPECT_FALSE(again.data.asObject().has("deep"));
    }
    // Broken, or the list would outlive the test.
    itself.asArray().clear();
}

TEST_F(SaveTest, NamesFromContentCannotLeaveTheSaveFolder) {
    struct Case {
        const char* name;
        const char* path;
        bool ok;
    };
    // Slashes are accepted inside the path but not in the name. Parent steps, an absolute path and
    // an empty name are refused.
    const Case cases[] = {
        {"slot", "mods/a/b", true}, {"../escape", "x", false}, {"a/b", "x", false}, {"slot", "../../etc", false},
        {"slot", "/abs", false},    {"", "x", false},          {"..", "", false},
    };
    for (const Case& c : cases) {
        TraceCapture capture;
        FlxSave save;
        EXPECT_EQ(save.bind(c.name, c.path), c.ok) << c.name << " " << c.path;
        capture.text();
        if (!c.ok) {
            // After a refused bind() there is no file to write, yet data is still a record, so
            // code that sets fields on it keeps working.
            EXPECT_FALSE(save.flush());
            EXPECT_TRUE(save.data.isObject());
        }
    }
}

TEST_F(SaveTest, EraseRemovesTheFile) {
    FlxSave save;
    save.bind("slot", "erase");
    save.data.asObject().set("a", 1);
    save.flush();
    EXPECT_TRUE(save.erase());
    // The path can still be asked for after erase(), and the values in memory go along with the
    // file.
    EXPECT_FALSE(fs::exists(save.filePath()));
    EXPECT_EQ(save.data.asObject().size(), 0u);
}

}  // namespace
