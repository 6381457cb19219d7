/*
 * Runs whole game frames and records in one shared log when state updates, tween callbacks and
 * timer callbacks happen. A state starts its tween and timer on creation, the harness steps the
 * game, and the tests compare the log. The log is global, so each test clears it before use.
 */
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/tweens/FlxTweenManager.h"
#include "flixel/util/FlxTimer.h"
#include "flixel/util/FlxTimerManager.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> events;

// Starts a tween and a timer when created and logs every update, so that the test can see where
// in the frame their callbacks run.
class TickingState : public FlxState {
public:
    double value = 0;
    void create() override {
        // Two periods of one frame each, so the timer fires in both frames that the first test
        // steps through.
        FlxTimer::create()->start(
            1.0 / 60, [](FlxTimer& t) { events.push_back("timer " + std::to_string(t.elapsedLoops())); }, 2);
        TweenOptions o;
        o.onComplete = [](FlxTween&) { events.push_back("tween done"); };
        FlxTween::tween(&value, {TweenField::of(value, 1)}, 1.0 / 60, o);
    }
    void update(double elapsed) override {
        FlxState::update(elapsed);
        events.push_back("state update");
    }
};

class QuietState : public FlxState {};

TEST(FrameLoopTest, CallbacksRunInsideTheFrameAfterTheState) {
    events.clear();
    auto harness = GameHarness::start<TickingState>(320, 240);
    // Drops whatever starting the game has logged, so that the next list covers exactly one frame.
    events.clear();
    harness->step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"state update", "tween done", "timer 1"}));
    events.clear();
    harness->step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"state update", "timer 2"}));
}

TEST(FrameLoopTest, StateSwitchCancelsWhatTheOldStateStarted) {
    events.clear();
    auto harness = GameHarness::start<TickingState>(320, 240);
    FlxG::switchTo<QuietState>();
    events.clear();
    harness->step(3);
    // The streamed message is evaluated only on failure, when the log has a first entry.
    EXPECT_TRUE(events.empty()) << events.front();
    EXPECT_TRUE(FlxTween::globalManager->tweens().empty());
    EXPECT_TRUE(FlxTimer::globalManager->timers().empty());
}

}  // namespace
