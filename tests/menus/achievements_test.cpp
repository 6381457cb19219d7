/*
 * Checks the achievement registry on its own, then the pop-up that announces an unlock. The
 * registry tests run without a game: the fixture swaps in an empty save record and clears the
 * registry's statics, a test fills memory or save, and a load shows what ends up in memory. The
 * pop-up tests need a running game with the save slot bound first, because building a pop-up
 * writes the achievements map there; after that, frames move the time on.
 */
#include "AchievementObject.h"
#include "MenusFixture.h"

#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"

namespace {
// The registry reads only the save's data record; each test sets it and puts it back.
class AchievementsRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        // The record is exchanged for a new object, not edited, so TearDown puts back the one held
        // here as it was.
        saved = FlxG::save.data;
        FlxG::save.data = Dynamic::object();
        Achievements::achievementsMap.clear();
        Achievements::henchmenDeath = 0;
    }
    void TearDown() override {
        FlxG::save.data = saved;
        Achievements::achievementsMap.clear();
        Achievements::henchmenDeath = 0;
    }
    static Dynamic savedMap(std::initializer_list<std::pair<const char*, bool>> entries) {
        Dynamic map = Dynamic::map(DynMap::KeyKind::String);
        for (const auto& [k, v] : entries) map.asMap().set(Dynamic(k), Dynamic(v));
        return map;
    }
    Dynamic saved;
};
}  // namespace

// The lookup compares the exact tag, letter case included: "debugger" gives 15, while "Debugger"
// gives -1.
TEST_F(AchievementsRegistry, IndexByTagOnly) {
    struct Case {
        const char* name;
        int index;
    };
    const Case cases[] = {
        {"friday_evening_play", 0}, {"week3_nomiss", 3},     {"debugger", 15},
        {"Debugger", -1},           {"Weekend Warm-Up", -1}, {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Achievements::getAchievementIndex(c.name), c.index) << c.name;
    ASSERT_EQ(Achievements::achievementsStuff.size(), 16u);
    EXPECT_EQ(Achievements::achievementsStuff[15].description, "Beat the \"Test\" Stage from the Chart Editor.");
    for (size_t i = 0; i < Achievements::achievementsStuff.size(); ++i)
        EXPECT_EQ(Achievements::achievementsStuff[i].hidden, i == 0 || i == 15) << i;
}

TEST_F(AchievementsRegistry, UnlockedOnlyWhenStoredTrue) {
    Achievements::achievementsMap = {{"ur_bad", false}, {"hype", true}};
    EXPECT_FALSE(Achievements::isAchievementUnlocked("ur_bad"));
    EXPECT_FALSE(Achievements::isAchievementUnlocked("toastie"));
    EXPECT_TRUE(Achievements::isAchievementUnlocked("hype"));
}

TEST_F(AchievementsRegistry, KillCountInMemoryWinsUnlessZero) {
    struct Case {
        int inMemory;
        Dynamic inSave;
        int expected;
    };
    // Zero in memory counts as not yet known, so 0 with 57 saved loads 57, whereas 3 with 57 saved
    // stays 3. A null means the key is left out of the record, and the count then stays as it was.
    const Case cases[] = {
        {3, Dynamic(57), 3},
        {0, Dynamic(57), 57},
        {0, Dynamic(), 0},
        {5, Dynamic(), 5},
    };
    for (const Case& c : cases) {
        Achievements::henchmenDeath = c.inMemory;
        FlxG::save.data = Dynamic::object();
        if (!c.inSave.isNull()) FlxG::save.data.asObject().set("henchmenDeath", c.inSave);
        Achievements::loadAchievements();
        EXPECT_EQ(Achievements::henchmenDeath, c.expected) << c.inMemory;
    }
}

// An unlock made since the last save survives a load: the saved map is merged in.
TEST_F(AchievementsRegistry, LoadMergesTheSavedMapIntoUnsavedUnlocks) {
    // The tag on both sides is "ur_good", true in memory and false in the save; the true has to
    // win, or loading would take back an unlock. Tags found only in the save are added with their
    // saved values, so "hype" arrives as false.
    Achievements::achievementsMap = {{"friday_evening_play", true}, {"ur_good", true}};
    FlxG::save.data.asObject().set("achievementsMap",
                                   savedMap({{"week1_nomiss", true}, {"ur_good", false}, {"hype", false}}));
    Achievements::loadAchievements();
    const std::map<std::string, bool> expected = {
        {"friday_evening_play", true}, {"ur_good", true}, {"week1_nomiss", true}, {"hype", false}};
    EXPECT_EQ(Achievements::achievementsMap, expected);
}

TEST_F(AchievementsRegistry, SavedValueOfTheWrongKindIsNotTaken) {
    Achievements::achievementsMap = {{"hype", true}};
    for (Dynamic wrong : {Dynamic(12), Dynamic("hype"), Dynamic::array({Dynamic(true)})}) {
        FlxG::save.data.asObject().set("achievementsMap", wrong);
        Achievements::loadAchievements();
        EXPECT_EQ(Achievements::achievementsMap, (std::map<std::string, bool>{{"hype", true}}));
    }
    // Entries that are not booleans are skipped one by one.
    Dynamic mixed = savedMap({{"toastie", true}});
    // The number 1 isn't taken as true: this entry is dropped, while "toastie" beside it is still
    // merged.
    mixed.asMap().set(Dynamic("two_keys"), Dynamic(1));
    FlxG::save.data.asObject().set("achievementsMap", mixed);
    Achievements::loadAchievements();
    EXPECT_EQ(Achievements::achievementsMap, (std::map<std::string, bool>{{"hype", true}, {"toastie", true}}));
}

// The tag isn't checked against achievementsStuff, and a second unlock of the same tag leaves the
// single entry in place.
TEST_F(AchievementsRegistry, UnlockAddsAnyTagOnce) {
    Achievements::unlockAchievement("not_in_the_table");
    Achievements::unlockAchievement("not_in_the_table");
    EXPECT_EQ(Achievements::achievementsMap, (std::map<std::string, bool>{{"not_in_the_table", true}}));
}

namespace {
class PopUpScreen : public MusicBeatState {
public:
    PopUpScreen() { factory = factoryOf<PopUpScreen>(); }
};

class AchievementPopUp : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        // Set after the base SetUp, which clears this flag, and before start, which switches to
        // the screen.
        FlxTransitionableState::skipNextTransOut = true;
        start<PopUpScreen>();
        ASSERT_TRUE(FlxG::save.bind("rhymba", "tunesmith42"));
        run(1);
    }
};
}  // namespace

TEST_F(AchievementPopUp, SavesAtOnceThenFadesInHoldsAndFadesOut) {
    Achievements::achievementsMap["hype"] = true;
    auto popUp = std::make_shared<AchievementObject>("hype");
    // Saved before anything is visible.
    EXPECT_TRUE(FlxG::save.data["achievementsMap"].isMap());
    // A second FlxSave bound to the same slot shows what was flushed; FlxG::save would show the
    // map even if it had stayed in memory.
    FlxSave reread;
    ASSERT_TRUE(reread.bind("rhymba", "tunesmith42"));
    EXPECT_TRUE(reread.data["achievementsMap"].asMap().get(Dynamic("hype")).toBool());

    int finished = 0;
    popUp->onFinish = [&] { ++finished; };
    FlxG::state()->add(popUp);
    EXPECT_DOUBLE_EQ(double(popUp->alpha), 0);
    ASSERT_EQ(popUp->members().size(), 4u);
    EXPECT_EQ(popUp->members()[0]->x, 60);
    EXPECT_EQ(popUp->members()[0]->y, 50);
    EXPECT_EQ(popUp->members()[3]->x, 70);
    EXPECT_EQ(popUp->members()[3]->y, 60);
    EXPECT_EQ(std::dynamic_pointer_cast<FlxText>(popUp->members()[1])->text(), "Hyperactive");
    EXPECT_EQ(std::dynamic_pointer_cast<FlxText>(popUp->members()[2])->text(), "Finish a Song without going Idle.");

    struct Moment {
        double at;
        double alpha;
        int finished;
    };
    // The fades take half a second each, with a hold until about 3 s, so alpha is 0.5 at 0.25 s
    // and again at 3.25 s. The moment at 5 s shows that onFinish doesn't run a second time.
    const Moment timeline[] = {{0.25, 0.5, 0}, {0.55, 1, 0}, {2.9, 1, 0}, {3.25, 0.5, 0}, {3.55, 0, 1}, {5, 0, 1}};
    double now = 0;
    for (const Moment& m : timeline) {
        // Runs just the frames since the last moment, at 60 a second: from 0.25 to 0.55 that is
        // 18. A fade moves alpha by about 0.033 a frame, so the tolerance of 0.07 covers two
        // frames.
        run(static_cast<int>(std::lround((m.at - now) * 60)));
        now = m.at;
        // Within a frame or two of the timeline.
        EXPECT_NEAR(double(popUp->alpha), m.alpha, 0.07) << m.at;
        EXPECT_EQ(finished, m.finished) << m.at;
    }
    EXPECT_EQ(popUp->alphaTween, nullptr);
    EXPECT_NEAR(double(popUp->members()[1]->alpha), 0, 0.02);
}

TEST_F(AchievementPopUp, DrawsOnTheGivenCameraAloneAndStopsWhenDestroyed) {
    auto own = std::make_shared<FlxCamera>();
    // The false keeps this camera out of the defaults, so the pop-up built without a camera
    // doesn't draw on it.
    FlxG::cameras.add(own, false);
    auto onOwn = std::make_shared<AchievementObject>("debugger", own);
    auto onDefaults = std::make_shared<AchievementObject>("debugger");
    for (const auto& member : onOwn->members())
        EXPECT_EQ(member->cameras, std::vector<std::shared_ptr<FlxCamera>>{own});
    for (const auto& member : onDefaults->members()) EXPECT_EQ(member->cameras, FlxG::cameras.defaults);

    int finished = 0;
    onOwn->onFinish = [&] { ++finished; };
    FlxG::state()->add(onOwn);
    // One second is inside the hold. The three seconds after destroy go past 3.5 s, when onFinish
    // would have run had the tween lived on.
    runFor(1);
    onOwn->destroy();
    runFor(3);
    EXPECT_EQ(finished, 0);
}
