/*
 * Checks how a timing error becomes a grade and how a grade counts itself. Grades take their hit
 * window from the settings when they are made, the gameplay state holds them in a list, and
 * judgeNote walks that list through the static PlayState::instance. Increasing a grade finds the
 * state's counter by its name. The fixture therefore owns a state, publishes it as the instance,
 * and restores the window settings after each test.
 */
#include "Conductor.h"
#include "PlayState.h"
#include "Rating.h"

#include "core/ClassBuilder.h"
#include "core/Reflect.h"
#include "core/Type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The gameplay state's grade list as it builds it when a song starts.
std::vector<std::shared_ptr<Rating>> standardGrades() {
    // Left untouched because the constructor's defaults are those of the best grade: modifier 1,
    // score 350, splash on.
    auto sick = std::make_shared<Rating>("sick");
    auto good = std::make_shared<Rating>("good");
    good->ratingMod = 0.7;
    good->score = 200;
    good->noteSplash = false;
    auto bad = std::make_shared<Rating>("bad");
    bad->ratingMod = 0.4;
    bad->score = 100;
    bad->noteSplash = false;
    auto shit = std::make_shared<Rating>("shit");
    shit->ratingMod = 0;
    shit->score = 50;
    shit->noteSplash = false;
    // Tightest window first: judging stops at the first grade that fits, and the last one takes
    // whatever is left.
    return {sick, good, bad, shit};
}

void writeSetting(const char* name, int value) {
    const ClassInfo* prefs = Type::resolveClass("ClientPrefs");
    ASSERT_NE(prefs, nullptr) << "settings class not registered";
    // A failed assertion in this helper returns from the helper only; the calling test carries on.
    ASSERT_TRUE(Reflect::writeStatic(prefs, name, Dynamic(value), false)) << name;
}

class RatingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counters are read and written by name; the placeholder gameplay state may not
        // have registered them yet.
        ClassInfo* cls = ClassInfo::of<PlayState>();
        // SetUp runs once per test but the class registry is shared, so the fields are added only
        // while "goods" is absent.
        if (!cls->ownMember("goods"))
            ClassBuilder<PlayState>("PlayState")
                .field("sicks", &PlayState::sicks)
                .field("goods", &PlayState::goods)
                .field("bads", &PlayState::bads)
                .field("shits", &PlayState::shits);
        state = std::make_unique<PlayState>();
        PlayState::instance = state.get();
    }
    void TearDown() override {
        // The instance is a raw pointer to the object that state owns, so it is cleared before the
        // fixture frees that object.
        PlayState::instance = nullptr;
        // Settings outlive the test; without this, the windows written by one test would move the
        // limits in the next.
        writeSetting("sickWindow", 45);
        writeSetting("goodWindow", 90);
        writeSetting("badWindow", 135);
    }
    std::unique_ptr<PlayState> state;
};

TEST_F(RatingTest, GradeByTimingError) {
    struct Case {
        double diff;
        const char* grade;
    };
    // Upper limits are inclusive: 45 is still "sick" and 45.001 is "good". 135.5 fits no window
    // and falls to the last grade.
    const Case defaults[] = {
        {0, "sick"}, {45, "sick"}, {45.001, "good"}, {90, "good"}, {135, "bad"}, {135.5, "shit"}, {10000, "shit"},
    };
    state->ratingsData = standardGrades();
    for (const Case& c : defaults) {
        auto r = Conductor::judgeNote(nullptr, c.diff);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->name, c.grade) << c.diff;
    }

    // Windows are read when a grade is made: a changed setting reaches the next song's list.
    writeSetting("sickWindow", 10);
    writeSetting("badWindow", 100);
    // The good window stays at 90, so 20 and 45 move from "sick" to "good", and 135 lies beyond
    // the new bad window of 100.
    const Case changed[] = {
        {10, "sick"}, {20, "good"}, {45, "good"}, {90, "good"}, {100, "bad"}, {135, "shit"},
    };
    // The list has to be rebuilt after the settings change, since existing grades keep the window
    // they were made with.
    state->ratingsData = standardGrades();
    for (const Case& c : changed) EXPECT_EQ(Conductor::judgeNote(nullptr, c.diff)->name, c.grade) << c.diff;
}

TEST_F(RatingTest, StandardGradeFields) {
    const auto grades = standardGrades();
    EXPECT_EQ(grades[0]->hitWindow, 45);
    EXPECT_EQ(grades[1]->hitWindow, 90);
    EXPECT_EQ(grades[2]->hitWindow, 135);
    EXPECT_EQ(grades[3]->hitWindow, 0);
    // The counter name is the grade's name plus "s", which has to match a field registered on the
    // gameplay state.
    EXPECT_EQ(grades[3]->counter, "shits");
    EXPECT_EQ(grades[0]->image, "sick");
    EXPECT_DOUBLE_EQ(grades[0]->ratingMod, 1);
    EXPECT_EQ(grades[0]->score, 350);
    EXPECT_TRUE(grades[0]->noteSplash);
}

TEST_F(RatingTest, ListsWithoutAWindowComparison) {
    // The last grade's own window is never compared.
    state->ratingsData = {std::make_shared<Rating>("sick")};
    // 500 is far outside the 45 window, yet the only grade in the list is also the last one and so
    // takes it.
    for (double d : {0.0, 45.0, 500.0}) EXPECT_EQ(Conductor::judgeNote(nullptr, d)->name, "sick") << d;

    // A grade whose window a script removed is passed over.
    state->ratingsData = standardGrades();
    state->ratingsData[0]->hitWindow.reset();
    EXPECT_EQ(Conductor::judgeNote(nullptr, 0)->name, "good");

    state->ratingsData.clear();
    // An empty list gives null, as does a missing instance, so a caller has to check the result
    // before using it.
    EXPECT_EQ(Conductor::judgeNote(nullptr, 0), nullptr);

    PlayState::instance = nullptr;
    EXPECT_EQ(Conductor::judgeNote(nullptr, 0), nullptr);
}

TEST_F(RatingTest, IncreaseCountsInTheGameplayState) {
    auto good = std::make_shared<Rating>("good");
    state->goods = 7;
    good->increase();
    EXPECT_EQ(state->goods, 8);
    state->goods = 7;
    good->increase(3);
    EXPECT_EQ(state->goods, 10);

    // By name the amount defaults to one.
    const Dynamic byName = dynamicOf(good);
    Reflect::callMethod(byName, "increase");
    EXPECT_EQ(state->goods, 11);

    // A counter the state does not have, or no running state: nothing is counted.
    good->counter = "perfects";
    good->increase();
    good->counter = "goods";
    PlayState::instance = nullptr;
    good->increase();
    EXPECT_EQ(state->goods, 11);
}

TEST_F(RatingTest, CreatedByName) {
    const ClassInfo* cls = Type::resolveClass("Rating");
    ASSERT_NE(cls, nullptr);
    // A name without a window setting gets window 0, with image and counter still built from the
    // name.
    const Dynamic grade = Type::createInstance(cls, {Dynamic("perfect")});
    EXPECT_EQ(Reflect::field(grade, "hitWindow"), Dynamic(0));
    EXPECT_EQ(Reflect::field(grade, "image"), Dynamic("perfect"));
    EXPECT_EQ(Reflect::field(grade, "counter"), Dynamic("perfects"));
    EXPECT_EQ(Reflect::field(grade, "score"), Dynamic(350));
    // A script can set the window to null, not just to 0; judging then passes over the grade
    // unless it is the last.
    Reflect::setField(grade, "hitWindow", Dynamic());
    EXPECT_TRUE(Reflect::field(grade, "hitWindow").isNull());
    EXPECT_EQ(Reflect::field(Type::createInstance(cls, {Dynamic("sick")}), "hitWindow"), Dynamic(45));
}

}  // namespace
