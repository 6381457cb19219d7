#include <memory>
#include <string>
#include <vector>

#include "CutsceneHandler.h"
#include "DialogueFixture.h"
#include "PlayState.h"
#include "core/ClassInfo.h"
#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/FlxSprite.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "flixel/system/FlxSubState.h"

namespace {

// Frames of 1/64 s: every cue time below is a whole number of them, with no rounding.
constexpr double TICK = 1.0 / 64;

// The gameplay state as the runner meets it, without a song to set up or play: the runner only
// needs the screen it joins.
class SonglessPlayState : public PlayState {
public:
    void create() override {}
    void update(double elapsed) override { FlxState::update(elapsed); }
};

class CutsceneTest : public DialogueTest {
protected:
    void SetUp() override {
        DialogueTest::SetUp();
        FlxG::switchState(std::make_shared<SonglessPlayState>());
        harness->step();
        PlayState::instance = dynamic_cast<PlayState*>(FlxG::state().get());
        ASSERT_NE(PlayState::instance, nullptr);
    }
    void TearDown() override {
        PlayState::instance = nullptr;
        DialogueTest::TearDown();
    }

    // Steps one frame of TICK and logs what fired under the frame's number.
    void frame() {
        ++frameNumber;
        harness->step(1, TICK);
    }
    std::function<void()> logger(const std::string& name) {
        return [this, name] { log.push_back(name + "@" + std::to_string(frameNumber)); };
    }
    bool onScreen(const std::shared_ptr<FlxBasic>& object) const { return FlxG::state()->indexOfBasic(object) >= 0; }

    int frameNumber = 0;
    std::vector<std::string> log;
};

}  // namespace

// The first update counts no time; each cue fires in the first frame whose cutscene time has
// reached it, in time order and, at equal times, in scheduling order; the end runs both finish
// callbacks, disposes of the pushed sprites and takes the runner off the stage.
TEST_F(CutsceneTest, CuesFireToTheFrameInOrderAndTheEndDisposesOfEverything) {
    auto runner = CutsceneHandler::create();
    ASSERT_TRUE(onScreen(runner));
    auto prop = std::make_shared<FlxSprite>(10, 10);
    prop->makeGraphic(8, 8);
    FlxG::state()->add(prop);
    runner->push(prop);
    runner->endTime = 1;
    runner->onStart = logger("start");
    runner->timer(0.5, logger("half-a"));
    runner->timer(0.25, logger("quarter"));
    runner->timer(0.5, logger("half-b"));
    runner->timer(0, logger("zero"));
    runner->timer(2, logger("late"));
    runner->finishCallback = logger("finish");
    runner->finishCallback2 = logger("finish2");

    for (int i = 0; i < 70; ++i) frame();
    // Frame 1 only arms the clock; frame 1 + n has counted n ticks.
    const std::vector<std::string> expected = {"start@2",   "zero@2",    "quarter@17", "half-a@33",
                                               "half-b@33", "finish@65", "finish2@65"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(onScreen(runner));
    EXPECT_FALSE(onScreen(prop));
    EXPECT_TRUE(prop->destroyed());
    EXPECT_TRUE(runner->destroyed());
    EXPECT_TRUE(runner->timedEvents.empty());
}

TEST_F(CutsceneTest, EndAtZeroRunsTheFinishFirstAndStillStartsTheMusic) {
    auto runner = CutsceneHandler::create();
    runner->music = "freakyMenu";
    runner->onStart = logger("start");
    runner->finishCallback = logger("finish");
    frame();
    EXPECT_TRUE(log.empty());
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"finish@2", "start@2"}));
    ASSERT_NE(FlxG::sound->music, nullptr);
    EXPECT_TRUE(FlxG::sound->music->playing());
    EXPECT_FALSE(FlxG::sound->music->looped);
    EXPECT_TRUE(runner->destroyed());
}

// One long frame runs everything due in order; frames in which the gameplay state does not
// update its members add no time.
TEST_F(CutsceneTest, LongFramesCatchUpAndFramesWithoutAnUpdateAddNothing) {
    auto runner = CutsceneHandler::create();
    runner->endTime = 10;
    runner->finishCallback = logger("finish");
    for (double t : {0.05, 0.01, 0.02}) runner->timer(t, logger(std::to_string(static_cast<int>(t * 100))));
    frame();
    ++frameNumber;
    harness->step(1, 0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"1@2", "2@2", "5@2"}));
    EXPECT_DOUBLE_EQ(runner->cutsceneTime, 0.1);

    FlxG::state()->persistentUpdate = false;
    FlxG::state()->openSubState(std::make_shared<FlxSubState>());
    frame();  // the overlay takes over from the next frame on
    const double before = runner->cutsceneTime;
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_DOUBLE_EQ(runner->cutsceneTime, before);
}

// A runner whose screen goes away never runs its callbacks against it.
TEST_F(CutsceneTest, LeavingTheScreenDetachesTheRunner) {
    auto runner = CutsceneHandler::create();
    runner->endTime = 0.5;
    runner->timer(0.25, logger("cue"));
    runner->finishCallback = logger("finish");
    frame();
    frame();
    FlxG::switchState(std::make_shared<FlxState>());
    for (int i = 0; i < 80; ++i) frame();
    EXPECT_TRUE(log.empty());
    runner->update(1);
    EXPECT_TRUE(log.empty());
}

TEST_F(CutsceneTest, ReachableByName) {
    const ClassInfo* cls = Type::resolveClass("CutsceneHandler");
    ASSERT_NE(cls, nullptr);
    const Dynamic runner = Type::createInstance(cls, {});
    ASSERT_TRUE(runner.isInstance());
    int fired = 0;
    Reflect::setProperty(runner, "endTime", Dynamic(0.5));
    Reflect::setProperty(runner, "finishCallback", Dynamic::function(0, [&](std::vector<Dynamic>&) {
                             ++fired;
                             return Dynamic();
                         }));
    Reflect::callMethod(runner, "timer", {Dynamic(0.25), Dynamic::function(0, [&](std::vector<Dynamic>&) {
                                              fired += 10;
                                              return Dynamic();
                                          })});
    EXPECT_EQ(Reflect::length(Reflect::getProperty(runner, "timedEvents")), 2u);
    EXPECT_DOUBLE_EQ(Reflect::getProperty(runner, "timedEvents").at(1).at(0).toFloat(), 0.25);
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(fired, 11);
}
