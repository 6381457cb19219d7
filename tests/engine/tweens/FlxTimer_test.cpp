/*
 * Drives timers through a manager of their own with chosen frame lengths, and checks what
 * callbacks see and when a timer leaves the manager. Starting a timer puts it under the manager's
 * care; finishing or cancelling takes it out. A callback may reset, restart or cancel timers while
 * the manager is still in its update, and several tests pin down what happens then.
 */
#include "flixel/util/FlxTimer.h"
#include "flixel/util/FlxTimerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// What one callback saw at the moment it ran, not the state after the frame.
struct Fire {
    int elapsedLoops;
    // Goes negative for an endless timer: loops is 0, so after four periods it reads 0 - 4 = -4.
    int loopsLeft;
    bool finished;
    // False on the last callback, because a finished timer is taken out before its callback runs.
    bool inManager;
};

class TimerTest : public ::testing::Test {
protected:
    // A new manager for each test, so no clearing is needed and the global one stays out of it.
    std::shared_ptr<FlxTimerManager> manager = std::make_shared<FlxTimerManager>();

    bool holds(const std::shared_ptr<FlxTimer>& t) const {
        const auto& all = manager->timers();
        return std::find(all.begin(), all.end(), t) != all.end();
    }

    // A timer whose callback records what it sees.
    std::shared_ptr<FlxTimer> recording(double period, int loops, std::vector<Fire>& log) {
        // The callback keeps a reference to log, so log must outlive the last update that can fire
        // this timer.
        auto t = FlxTimer::create(manager);
        t->start(
            period,
            [this, &log](FlxTimer& timer) {
                // The callback gets a bare reference; this recovers the shared pointer that
                // holds() looks for in the manager's list.
                auto self = std::static_pointer_cast<FlxTimer>(timer.shared_from_this());
                log.push_back({timer.elapsedLoops(), timer.loopsLeft(), timer.finished, holds(self)});
            },
            loops);
        return t;
    }
};

// Frames of given lengths against periods and loop counts: how many callbacks come and what
// they see.
TEST_F(TimerTest, PeriodsCountedPerFrameGiveOneCallbackPerFrame) {
    struct Case {
        const char* what;
        double period;
        int loops;
        std::vector<double> frames;
        std::vector<Fire> expected;
        bool finishedAtEnd;
    };
    // A frame of 0.55 s covers five periods of 0.1 s, yet gives one callback that reads 5 loops. A
    // frame of 1.0 s covers ten, but the count stops at the 2 loops asked for. With period 0, a
    // limited timer uses up all its loops in one frame, while an endless one counts one loop per
    // frame.
    const Case cases[] = {
        {"one long frame covering all five periods", 0.1, 5, {0.55}, {{5, 0, true, false}}, true},
        {"one frame longer than the remaining loops", 0.1, 2, {1.0}, {{2, 0, true, false}}, true},
        {"frames shorter than the period accumulate", 1.0, 1, {0.4, 0.4, 0.4}, {{1, 0, true, false}}, true},
        {"the period lands exactly on the frame", 0.5, 2, {0.5, 0.5}, {{1, 1, false, true}, {2, 0, true, false}}, true},
        {"two periods in a frame, then one", 0.25, 3, {0.5, 0.25}, {{2, 1, false, true}, {3, 0, true, false}}, true},
        {"endless timer counts below zero",
         1.0,
         0,
         {1, 1, 2},
         {{1, -1, false, true}, {2, -2, false, true}, {4, -4, false, true}},
         false},
        {"period 0 with loops finishes at once", 0.0, 3, {0.016}, {{3, 0, true, false}}, true},
        {"period 0 without end fires once per frame",
         0.0,
         0,
         {0.016, 0.016, 0.016},
         {{1, -1, false, true}, {2, -2, false, true}, {3, -3, false, true}},
         false},
        {"a negative period is never counted", -1.0, 1, {5, 5}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An endless timer of the previous case still refers to that case's log, which is gone; it
        // has to be dropped before the next update.
        manager->clear();
        std::vector<Fire> log;
        auto t = recording(c.period, c.loops, log);
        for (double f : c.frames) manager->update(f);
        // Ends the test on a mismatch, so the loop below cannot index past the end of expected.
        ASSERT_EQ(log.size(), c.expected.size());
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].elapsedLoops, c.expected[i].elapsedLoops) << i;
            EXPECT_EQ(log[i].loopsLeft, c.expected[i].loopsLeft) << i;
            EXPECT_EQ(log[i].finished, c.expected[i].finished) << i;
            EXPECT_EQ(log[i].inManager, c.expected[i].inManager) << i;
        }
        EXPECT_EQ(t->finished, c.finishedAtEnd);
        EXPECT_EQ(holds(t), !c.finishedAtEnd);
    }
}

TEST_F(TimerTest, NegativePeriodLeavesTheCounterAlone) {
    auto t = FlxTimer::create(manager);
    // A null callback is allowed; the timer is only there to be read.
    t->start(-2, nullptr, 1);
    manager->update(3);
    EXPECT_EQ(t->elapsedTime(), 0);
    EXPECT_FALSE(t->finished);
    EXPECT_TRUE(holds(t));
}

TEST_F(TimerTest, ReadingsFollowTheCounter) {
    auto t = FlxTimer::create(manager);
    t->start(2, nullptr, 3);
    // One period of 2 s completes and 0.5 s carries over, which leaves 1.5 s and a progress of 0.5
    // / 2 = 0.25.
    manager->update(2.5);
    EXPECT_DOUBLE_EQ(t->elapsedTime(), 0.5);
    EXPECT_DOUBLE_EQ(t->timeLeft(), 1.5);
    EXPECT_DOUBLE_EQ(t->progress(), 0.25);
    EXPECT_EQ(t->elapsedLoops(), 1);
    EXPECT_EQ(t->loopsLeft(), 2);
    // loops keeps the number asked for; loopsLeft is the one that counts down.
    EXPECT_EQ(t->loops, 3);
    EXPECT_DOUBLE_EQ(t->time, 2);
}

TEST_F(TimerTest, ResetFromTheCallbackStartsAnotherRound) {
    int calls = 0;
    auto t = FlxTimer::create(manager);
    t->start(1, [&](FlxTimer& timer) {
        ++calls;
        // Only the first call resets, otherwise the timer would never finish.
        if (calls == 1) timer.reset(0.5);
    });
    manager->update(1);
    EXPECT_EQ(calls, 1);
    // The timer had used up its only loop, so the reset has to undo finished and bring it back
    // into the manager.
    EXPECT_FALSE(t->finished);
    EXPECT_TRUE(holds(t));
    EXPECT_DOUBLE_EQ(t->time, 0.5);
    EXPECT_EQ(t->elapsedLoops(), 0);
    // 0.4 s falls short of the new 0.5 s period; the 0.1 s that follows completes it.
    manager->update(0.4);
    EXPECT_EQ(calls, 1);
    manager->update(0.1);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(t->finished);
    EXPECT_FALSE(holds(t));
}

TEST_F(TimerTest, ResetWithoutTimeKeepsThePeriod) {
    auto t = FlxTimer::create(manager);
    t->start(0.75, nullptr, 2);
    // Leaves one loop counted and 0.25 s carried over, so the reset has both to clear.
    manager->update(1);
    t->reset();
    EXPECT_DOUBLE_EQ(t->time, 0.75);
    EXPECT_EQ(t->elapsedLoops(), 0);
    EXPECT_DOUBLE_EQ(t->elapsedTime(), 0);
    EXPECT_EQ(t->loops, 2);
}

TEST_F(TimerTest, CancelStopsCallbacksAndLeavesTheManager) {
    int calls = 0;
    auto t = FlxTimer::create(manager);
    t->start(
        0.5, [&](FlxTimer&) { ++calls; }, 0);
    manager->update(0.5);
    t->cancel();
    EXPECT_TRUE(t->finished);
    EXPECT_FALSE(holds(t));
    // Long enough for ten more periods, had the timer still been counted.
    manager->update(5);
    EXPECT_EQ(calls, 1);
    // Cancelling twice, or destroying after, is harmless.
    t->cancel();
    t->destroy();
    // destroy also lets go of the callback, and with it whatever the callback captured.
    EXPECT_FALSE(t->onComplete);
}

TEST_F(TimerTest, InactiveTimerWaitsInPlace) {
    int calls = 0;
    auto t = FlxTimer::create(manager);
    t->start(1, [&](FlxTimer&) { ++calls; });
    t->active = false;
    manager->update(3);
    EXPECT_EQ(calls, 0);
    EXPECT_DOUBLE_EQ(t->elapsedTime(), 0);
    EXPECT_TRUE(holds(t));
    t->active = true;
    // The 3 s spent inactive were not saved up, so a full period is needed before the callback
    // comes.
    manager->update(1);
    EXPECT_EQ(calls, 1);
}

// Callbacks of one frame run after every timer has counted; one may cancel another that also
// completed a period in that frame, and the cancelled one then stays silent.
TEST_F(TimerTest, CallbackCancellingALaterTimerOfTheSameFrame) {
    std::vector<int> order;
    // Created first because the other timer's callback refers to it.
    auto second = FlxTimer::create(manager);
    auto first = FlxTimer::create(manager);
    // Started before second, so its callback comes first and can still silence the other.
    first->start(1, [&](FlxTimer&) {
        order.push_back(1);
        second->cancel();
    });
    second->start(0.5, [&](FlxTimer&) { order.push_back(2); });
    // Also covers two periods of second, whose callback would have added a 2.
    manager->update(1);
    EXPECT_EQ(order, std::vector<int>{1});
}

TEST_F(TimerTest, FinishedTimerCanStartAgainFromItsCallbackWithANewCallback) {
    std::vector<int> order;
    auto t = FlxTimer::create(manager);
    t->start(1, [&](FlxTimer& timer) {
        order.push_back(1);
        // Replaces the timer's callback while the old one is still running. The inner lambda
        // refers to the test's own order, not to anything inside the outer lambda, so it stays
        // valid once that is gone.
        timer.start(1, [&](FlxTimer&) { order.push_back(2); });
    });
    manager->update(1);
    EXPECT_TRUE(holds(t));
    manager->update(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(holds(t));
}

TEST_F(TimerTest, ClearCancelsEverything) {
    int calls = 0;
    auto a = FlxTimer::create(manager);
    a->start(
        1, [&](FlxTimer&) { ++calls; }, 0);
    // Nobody but the manager holds this one, so only calls can show that it was cancelled.
    FlxTimer::create(manager)->start(1, [&](FlxTimer&) { ++calls; });
    manager->clear();
    EXPECT_TRUE(manager->timers().empty());
    EXPECT_TRUE(a->finished);
    manager->update(2);
    EXPECT_EQ(calls, 0);
}

// A timer nobody else holds is kept alive by its manager until its last period.
TEST_F(TimerTest, ManagerKeepsAnUnheldTimerAlive) {
    int calls = 0;
    // The shared pointer that start returns is a temporary and ends with this statement, leaving
    // the manager as the only owner.
    std::weak_ptr<FlxTimer> weak = FlxTimer::create(manager)->start(
        1, [&](FlxTimer&) { ++calls; }, 2);
    manager->update(1);
    EXPECT_FALSE(weak.expired());
    manager->update(1);
    EXPECT_EQ(calls, 2);
    // The second loop was the last: the manager let go of the timer, and that destroyed it.
    EXPECT_TRUE(weak.expired());
}

}  // namespace
