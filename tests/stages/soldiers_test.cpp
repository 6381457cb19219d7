#include "stages/StagesFixture.h"

#include "Character.h"
#include "TankmenBG.h"

#include "core/Type.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/FlxFrame.h"
#include "gfx/FlxFramesCollection.h"

#include <set>

class SoldiersTest : public StagePiecesTest {
protected:
    void SetUp() override {
        StagePiecesTest::SetUp();
        level("week7");
    }

    // A soldier on the screen, re-armed at (x, 300) with the given speed and end offset.
    std::shared_ptr<TankmenBG> soldier(double x, bool right, double speed, double endOffset, double strumTime) {
        auto s = std::make_shared<TankmenBG>();
        s->strumTime = strumTime;
        s->resetShit(x, 300, right);
        s->tankSpeed = speed;
        s->endingOffset = endOffset;
        state().add(s);
        return s;
    }

    void frameAt(double songTime) {
        Conductor::songPosition = songTime;
        harness->step();
    }

    static std::string anim(const TankmenBG& s) {
        return s.animation->curAnim() ? s.animation->curAnim()->name : std::string("(none)");
    }
};

TEST_F(SoldiersTest, RunsToItsEndPointAtItsTime) {
    struct Case {
        bool right;
        double speed, endOffset, songTime, x;
    };
    const Case cases[] = {
        {true, 1, 100, 4000, -1074.4},  // a second early, far to the left
        {true, 1, 100, 5000, -74.4},    // on time: 0.02 W - offset
        {false, 1, 50, 5000, 997.2},    // on time from the right: 0.74 W + offset
        {false, 0.6, 50, 4500, 1297.2},
    };
    for (const Case& c : cases) {
        auto s = soldier(-3000, c.right, c.speed, c.endOffset, 5000);
        frameAt(c.songTime);
        EXPECT_NEAR(s->x, c.x, 1e-9) << (c.right ? "right" : "left") << " at " << c.songTime;
        EXPECT_EQ(s->y, 300);
        EXPECT_EQ(anim(*s), "run");
        state().remove(s, true);
    }
}

TEST_F(SoldiersTest, ShownOnlyInsideTheBandOneUpdateLate) {
    auto s = soldier(-3000, true, 1, 100, 5000);
    frameAt(4000);  // judged at -3000, then moved to -1074.4
    EXPECT_FALSE(s->visible);
    frameAt(5000);  // judged at -1074.4, moved to -74.4
    EXPECT_FALSE(s->visible);
    frameAt(5000);
    EXPECT_TRUE(s->visible);

    // The band is open at both ends: -640 < x < 1536 with a width of 1280.
    struct Edge {
        double x;
        bool shown;
    };
    for (const Edge& e : {Edge{-640, false}, Edge{-639.9, true}, Edge{1535.9, true}, Edge{1536, false}}) {
        s->x = e.x;
        frameAt(0);
        EXPECT_EQ(s->visible, e.shown) << e.x;
    }
}

TEST_F(SoldiersTest, ShotAfterItsTimeThenGone) {
    auto right = soldier(-3000, true, 1, 100, 5000);
    auto left = soldier(3000, false, 1, 100, 5000);
    const FlxPoint leftOffset = left->offset;

    frameAt(5000);  // on time: still running
    EXPECT_EQ(anim(*right), "run");
    frameAt(5010);  // moved once more, then shot
    EXPECT_NEAR(right->x, -74.4 + 10, 1e-9);
    EXPECT_EQ(anim(*right), "shot");
    EXPECT_EQ(anim(*left), "shot");
    EXPECT_EQ(right->offset.x, 300);
    EXPECT_EQ(right->offset.y, 200);
    EXPECT_EQ(left->offset.x, leftOffset.x);
    EXPECT_EQ(left->offset.y, leftOffset.y);

    // It stands where it was shot and is killed in the update that finishes "shot".
    const double shotAt = right->x;
    int frames = 0;
    while (right->alive && frames < 120) {
        frameAt(5010 + 16.7 * ++frames);
        EXPECT_EQ(right->x, shotAt);
    }
    EXPECT_FALSE(right->alive);
    EXPECT_FALSE(right->exists);
    const int shotFrames = right->animation->curAnim()->numFrames();
    EXPECT_NEAR(frames, shotFrames * 60.0 / 24.0, 2);
}

TEST_F(SoldiersTest, EachSoldierKeepsItsOwnStartFrameAndShot) {
    FlxG::random.setInitialSeed(4242);
    std::set<int> startFrames;
    std::set<std::string> shots;
    for (int i = 0; i < 8; ++i) {
        TankmenBG s;
        ASSERT_NE(s.animation->curAnim(), nullptr);
        EXPECT_EQ(anim(s), "run");
        EXPECT_TRUE(s.animation->getByName("run")->looped);
        FlxAnimation* shot = s.animation->getByName("shot");
        ASSERT_NE(shot, nullptr);
        EXPECT_FALSE(shot->looped);
        EXPECT_EQ(shot->frameRate(), 24);
        startFrames.insert(s.animation->curAnim()->curFrame());
        // Every frame of one soldier's shot carries the same digit.
        std::set<std::string> digits;
        for (int index : shot->frames) digits.insert(s.frames()->frames[size_t(index)]->name.substr(0, 11));
        ASSERT_EQ(digits.size(), 1u);
        shots.insert(*digits.begin());
        // Drawn at 0.8 of its frame width, the height in proportion.
        EXPECT_EQ(s.width, std::trunc(s.frameWidth * 0.8));
        EXPECT_NEAR(s.scale.y, s.scale.x, 1e-12);
    }
    EXPECT_GT(startFrames.size(), 1u);
    EXPECT_EQ(shots, (std::set<std::string>{"John Shot 1", "John Shot 2"}));
}

TEST_F(SoldiersTest, ReArmingAndSmoothing) {
    FlxG::random.setInitialSeed(7);
    TankmenBG s(20, 500, true);
    EXPECT_TRUE(s.goingRight);
    EXPECT_FALSE(s.flipX);  // the constructor does not mirror
    EXPECT_EQ(s.tankSpeed, 0.7);
    EXPECT_TRUE(s.antialiasing);
    for (int i = 0; i < 20; ++i) {
        s.resetShit(20, 600, i % 2 == 0);
        EXPECT_EQ(s.flipX, i % 2 == 0);
        EXPECT_GE(s.endingOffset, 50);
        EXPECT_LE(s.endingOffset, 200);
        EXPECT_GE(s.tankSpeed, 0.6);
        EXPECT_LE(s.tankSpeed, 1);
        EXPECT_EQ(s.x, 20);
        EXPECT_EQ(s.y, 600);
    }
    ClientPrefs::globalAntialiasing = false;
    EXPECT_FALSE(TankmenBG().antialiasing);

    Dynamic byName = Type::createInstance(Type::resolveClass("TankmenBG"), {Dynamic(1.0), Dynamic(2.0), Dynamic(true)});
    ASSERT_NE(dynamicPtr<TankmenBG>(byName), nullptr);
    EXPECT_TRUE(dynamicPtr<TankmenBG>(byName)->goingRight);
}

// Without its sheet a soldier cannot run; it leaves at its first update instead of standing on
// the stage with no picture.
TEST_F(SoldiersTest, WithoutItsSheetItLeavesAtOnce) {
    level("shared");
    Paths::currentLevel.reset();
    auto s = std::make_shared<TankmenBG>(0, 0, true);
    state().add(s);
    frameAt(0);
    EXPECT_FALSE(s->alive);
}

// The speaker of "stress" loads its shot chart; the soldiers follow the very same sorted rows.
TEST_F(SoldiersTest, SpeakerSharesItsShotNotes) {
    PlayState::SONG = Dynamic::object();
    PlayState::SONG.asObject().set("song", Dynamic("Stress"));
    Character speaker(0, 0, "pico-speaker");
    ASSERT_FALSE(speaker.animationNotes->empty());
    EXPECT_EQ(TankmenBG::animationNotes, speaker.animationNotes);
    for (size_t i = 1; i < TankmenBG::animationNotes->size(); ++i)
        EXPECT_LE((*TankmenBG::animationNotes)[i - 1].at(0).toFloat(), (*TankmenBG::animationNotes)[i].at(0).toFloat());

    // A song without a shot chart leaves none of the last song's rows behind.
    PlayState::SONG.asObject().set("song", Dynamic("Tutorial"));
    Character silent(0, 0, "pico-speaker");
    EXPECT_TRUE(TankmenBG::animationNotes->empty());
}
