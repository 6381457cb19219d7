/*
 * Exercises the saving of song and week scores from both sides: values go in through the save
 * functions, sit in three static maps under a formatted name and difficulty key, and are read back
 * from memory and from the save slot. The fixture binds the global save and starts each test with
 * empty maps, since both outlive a single test. A second save object bound to the same slot shows
 * what was really written. The later tests cover loading stored maps, rounding down, and the same
 * functions reached by name.
 */
#include "ChartTestFolder.h"

#include "CoolUtil.h"
#include "Highscore.h"

#include "core/FlxSave.h"
#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/system/FlxG.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class HighscoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Difficulty numbers in the tests index this list, so 0 gives the suffix "-easy", 2 gives
        // "-hard", and 1 gives no suffix.
        CoolUtil::difficulties = {"Easy", "Normal", "Hard"};
        // A failed bind here makes gtest skip the test body, so no test goes on with an unbound
        // save.
        ASSERT_TRUE(FlxG::save.bind("rhymba", "tunesmith42"));
        // New maps instead of cleared ones: a map that earlier save data still points to is left
        // untouched.
        Highscore::weekScores = std::make_shared<DynMap>();
        Highscore::songScores = std::make_shared<DynMap>();
        Highscore::songRating = std::make_shared<DynMap>();
    }
    void TearDown() override {
        FlxG::save.close();
        FlxG::save.data = Dynamic::object();
    }

    // What a fresh run would read back from disk.
    static Dynamic onDisk() {
        // Binds a separate object, because FlxG::save.data would show the values in memory even if
        // nothing had been flushed.
        FlxSave slot;
        EXPECT_TRUE(slot.bind("rhymba", "tunesmith42"));
        return slot.data;
    }

    ChartTestFolder dir;
};

TEST_F(HighscoreTest, ScoreKeys) {
    // Index 3 differs from "Normal" only in case and still gets a suffix, "tune-normal": the bare
    // key belongs to the exact spelling.
    CoolUtil::difficulties = {"Easy", "Normal", "Hard", "normal", "Erect Mix"};
    struct Case {
        const char* song;
        int diff;
        const char* key;
    };
    const Case cases[] = {
        {"Dad Aduder", 0, "dad-aduder-easy"},
        {"Dad Aduder", 1, "dad-aduder"},
        {"Dad Aduder", 2, "dad-aduder-hard"},
        {"Dad Aduder!", 1, "dad-aduder"},
        {"Philly Nice", 1, "philly-nice"},
        {"philly-nice", 1, "philly-nice"},
        {"a#b", 2, "a-b-hard"},
        {"a:b", 2, "a-b-hard"},
        {"a::b", 1, "a-:b"},
        {"Ready??", 1, "ready?"},
        {"Tune", 3, "tune-normal"},
        {"Tune", 4, "tune-erect-mix"},
    };
    for (const Case& c : cases) EXPECT_EQ(Highscore::formatSong(c.song, c.diff), c.key) << c.song << " " << c.diff;
}

TEST_F(HighscoreTest, KeepTheBestSongScore) {
    struct Step {
        int score;
        double rating;
        int wantScore;
        double wantRating;
    };
    // The steps build on each other, so their order matters. The last one lowers the rating from
    // 0.9 to 0.5: the rating belongs to the best score and is not a best of its own.
    const Step steps[] = {
        {1000, 0.9, 1000, 0.9},  // nothing stored yet
        {900, 1.0, 1000, 0.9},   // a lower score keeps both
        {1000, 1.0, 1000, 0.9},  // an equal score too, even with a better accuracy
        {1200, -1, 1200, 0.9},   // no accuracy given: the stored one stays
        {1300, 0.5, 1300, 0.5},
    };
    for (const Step& s : steps) {
        Highscore::saveScore("Rovidiv", s.score, 2, s.rating);
        EXPECT_EQ(Highscore::songScores->get(Dynamic("rovidiv-hard")), Dynamic(s.wantScore)) << s.score;
        EXPECT_EQ(Highscore::songRating->get(Dynamic("rovidiv-hard")), Dynamic(s.wantRating)) << s.score;
    }
    const Dynamic saved = onDisk();
    EXPECT_EQ(saved["songScores"].asMap().get(Dynamic("rovidiv-hard")), Dynamic(1300));
    EXPECT_EQ(saved["songRating"].asMap().get(Dynamic("rovidiv-hard")), Dynamic(0.5));
    // Pins the kind as well as the value: an integer score is still an integer after the trip
    // through the slot.
    EXPECT_TRUE(saved["songScores"].asMap().get(Dynamic("rovidiv-hard")).isInt());
}

TEST_F(HighscoreTest, KeepTheBestWeekScore) {
    Highscore::saveWeekScore("week1", 5000, 2);
    Highscore::saveWeekScore("week1", 4000, 2);
    EXPECT_EQ(Highscore::getWeekScore("week1", 2), 5000);
    Highscore::saveWeekScore("week1", 6000, 2);
    EXPECT_EQ(Highscore::getWeekScore("week1", 2), 6000);

    // An equal total is not written again: the disk keeps what it had.
    FlxSave other;
    ASSERT_TRUE(other.bind("rhymba", "tunesmith42"));
    // The marker exists only in the slot, not in FlxG::save.data. A flush from the global save
    // would replace the record and lose it, so finding it afterwards proves that the equal score
    // caused no write.
    other.data.asObject().set("marker", Dynamic(1));
    other.flush();
    Highscore::saveWeekScore("week1", 6000, 2);
    EXPECT_EQ(onDisk()["marker"], Dynamic(1));

    Highscore::resetWeek("week1", 2);
    EXPECT_EQ(Highscore::getWeekScore("week1", 2), 0);
}

// Reading has a side effect: asking for a key that is not there stores a zero under it and flushes
// the save.
TEST_F(HighscoreTest, FirstLookUpWritesTheEntry) {
    EXPECT_EQ(Highscore::getScore("Never Played", 1), 0);
    EXPECT_EQ(Highscore::getRating("Never Played", 1), 0);
    EXPECT_EQ(Highscore::getWeekScore("weekX", 0), 0);
    EXPECT_TRUE(Highscore::songScores->exists(Dynamic("never-played")));
    EXPECT_TRUE(Highscore::songRating->exists(Dynamic("never-played")));
    const Dynamic saved = onDisk();
    EXPECT_EQ(saved["songScores"].asMap().get(Dynamic("never-played")), Dynamic(0));
    // The default rating is a float zero, while the default scores are compared with an integer
    // zero.
    EXPECT_TRUE(saved["songRating"].asMap().get(Dynamic("never-played")).isFloat());
    // Week names pass through the same key format as songs: "weekX" with difficulty 0 is stored as
    // "weekx-easy".
    EXPECT_EQ(saved["weekScores"].asMap().get(Dynamic("weekx-easy")), Dynamic(0));
}

TEST_F(HighscoreTest, ResetSongKeepsZeroEntries) {
    Highscore::saveScore("Tune", 800, 1, 0.75);
    Highscore::resetSong("Tune", 1);
    EXPECT_EQ(Highscore::songScores->get(Dynamic("tune")), Dynamic(0));
    EXPECT_EQ(Highscore::songRating->get(Dynamic("tune")), Dynamic(0));
    // After a reset any score is a new best.
    Highscore::saveScore("Tune", 10, 1, 0.1);
    // 10 beats the stored 0, although 800 was there before the reset.
    EXPECT_EQ(Highscore::getScore("Tune", 1), 10);
}

TEST_F(HighscoreTest, LoadUsesTheStoredMaps) {
    Highscore::saveScore("Tune", 800, 1, 0.75);
    Highscore::saveWeekScore("week2", 3000, 0);
    // A fresh run: empty maps, then the save's.
    Highscore::weekScores = std::make_shared<DynMap>();
    Highscore::songScores = std::make_shared<DynMap>();
    Highscore::songRating = std::make_shared<DynMap>();
    // Closing and binding again makes the data come from the slot, so the values checked below
    // cannot be leftovers in memory.
    FlxG::save.close();
    ASSERT_TRUE(FlxG::save.bind("rhymba", "tunesmith42"));
    Highscore::load();
    EXPECT_EQ(Highscore::getScore("Tune", 1), 800);
    EXPECT_DOUBLE_EQ(Highscore::getRating("Tune", 1), 0.75);
    EXPECT_EQ(Highscore::getWeekScore("week2", 0), 3000);
    // The stored map itself, so later changes reach it in place.
    EXPECT_EQ(FlxG::save.data["songScores"].identity(), Highscore::songScores.get());

    // Entries of the wrong kind are ignored, the map in memory is kept.
    auto kept = Highscore::weekScores;
    FlxG::save.data.asObject().set("weekScores", Dynamic("not a map"));
    // A plain object also holds values by key, but it is not a map and is refused like the string
    // above.
    FlxG::save.data.asObject().set("songScores", Dynamic::object());
    Highscore::load();
    EXPECT_EQ(Highscore::weekScores, kept);
    EXPECT_EQ(Highscore::getScore("Tune", 1), 800);

    // A score of the wrong kind inside the map counts as none stored.
    Highscore::songScores->set(Dynamic("odd"), Dynamic("lots"));
    EXPECT_EQ(Highscore::getScore("odd", 1), 0);
    // The text "lots" counts as 0, so 5 is a new best and replaces it with a proper number.
    Highscore::saveScore("odd", 5, 1);
    EXPECT_EQ(Highscore::getScore("odd", 1), 5);
}

TEST_F(HighscoreTest, FloorDecimal) {
    struct Case {
        double value;
        int decimals;
        double want;
    };
    // The value is scaled by a power of ten, floored and scaled back: 87.6549 becomes 8765.49,
    // then 8765, then 87.65. Flooring goes down, not towards zero, so -0.001 gives -0.01. Negative
    // decimals act as 0, and with 400 decimals, where the power no longer fits a double, the value
    // comes back unchanged.
    const Case cases[] = {
        {87.6549, 2, 87.65},
        {-0.001, 2, -0.01},
        {3.9, 0, 3},
        {3.9, -2, 3},
        {-3.1, 0, -4},
        {0.987654, 4, 0.9876},
        // Beyond 32 bits: the floor stays in double precision.
        {5e9 + 0.75, 0, 5e9},
        {3e9 + 0.256, 2, 3e9 + 0.25},
        {1.5, 400, 1.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Highscore::floorDecimal(c.value, c.decimals), c.want) << c.value << " " << c.decimals;
}

TEST_F(HighscoreTest, MembersByName) {
    const ClassInfo* cls = Type::resolveClass("Highscore");
    ASSERT_NE(cls, nullptr);
    // Compares a whole vector, so the order of registration is pinned along with the names.
    EXPECT_EQ(cls->staticNames(),
              (std::vector<std::string>{"weekScores", "songScores", "songRating", "resetSong", "resetWeek",
                                        "floorDecimal", "saveScore", "saveWeekScore", "setScore", "setWeekScore",
                                        "setRating", "formatSong", "getScore", "getRating", "getWeekScore", "load"}));
    const Dynamic klass(cls);
    // Difficulty and rating are left out: the difficulty falls back to 0, hence "tune-easy", and
    // without a rating no rating entry is made.
    Reflect::callMethod(klass, "saveScore", {Dynamic("Tune"), Dynamic(700)});
    EXPECT_EQ(Highscore::songScores->get(Dynamic("tune-easy")), Dynamic(700));
    EXPECT_FALSE(Highscore::songRating->exists(Dynamic("tune-easy")));
    EXPECT_EQ(Reflect::callMethod(klass, "formatSong", {Dynamic("Dad Aduder"), Dynamic(2)}),
              Dynamic("dad-aduder-hard"));

    Dynamic replacement = Dynamic::map();
    replacement.asMap().set(Dynamic("w"), Dynamic(9));
    Reflect::writeStatic(cls, "weekScores", replacement);
    // Equal addresses mean that the static shares the written map and did not copy it.
    EXPECT_EQ(Highscore::weekScores.get(), replacement.identity());
    // A value that is no map is ignored, and the static keeps the map it had.
    Reflect::writeStatic(cls, "weekScores", Dynamic(3));
    EXPECT_EQ(Highscore::weekScores.get(), replacement.identity());
}

}  // namespace
