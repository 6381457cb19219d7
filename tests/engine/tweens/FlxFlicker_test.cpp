/*
 * Runs flickers on a plain FlxBasic by stepping FlxTimer::globalManager, whose timers drive the
 * toggles, so no game loop is needed. Flickers and timers are both global, so the fixture clears
 * them around each test. The tests read object->visible after the frames and count callbacks to
 * cover timing, restarting, stopping and state switches.
 */
#include "flixel/FlxBasic.h"
#include "flixel/effects/FlxFlicker.h"
#include "flixel/system/FlxG.h"
#include "flixel/util/FlxTimer.h"
#include "flixel/util/FlxTimerManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class FlickerTest : public ::testing::Test {
protected:
    std::shared_ptr<FlxBasic> object = std::make_shared<FlxBasic>();
    void SetUp() override {
        FlxFlicker::clearAll();
        FlxTimer::globalManager->clear();
    }
    void TearDown() override { SetUp(); }
    void step(double elapsed, int frames = 1) {
        for (int i = 0; i < frames; ++i) FlxTimer::globalManager->update(elapsed);
    }
};

// Visibility after each frame of 0.1 s.
TEST_F(FlickerTest, TogglesEachIntervalAndEndsAtEndVisibility) {
    // The length of expected also sets how many frames a case runs, one for each character.
    struct Case {
        const char* what;
        double duration;
        double interval;
        bool endVisibility;
        std::string expected;  // '1' visible, '0' hidden, after each frame
        int completions;
    };
    // In the first case the tenth frame would toggle back to visible, but the 1 s is over and
    // endVisibility hides the object for good. A duration of 0.35 s holds three whole intervals of
    // 0.1 s, so that flicker ends on the third frame, not the fourth.
    const Case cases[] = {
        {"1 s every 0.1 s, ending hidden", 1, 0.1, false, "0101010100000", 1},
        {"ending visible", 0.5, 0.1, true, "0101111", 1},
        {"every 0.2 s", 0.8, 0.2, false, "1001100000", 1},
        {"an interval that does not divide the duration", 0.35, 0.1, true, "01111", 1},
        {"no duration flickers on", 0, 0.1, true, "0101010101", 0},
        {"a zero interval toggles every frame", 0, 0, true, "010101", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one test, and the endless ones are still running when their turn ends.
        SetUp();
        // A case that ended hidden would otherwise invert the pattern of the next one.
        object->visible = true;
        int completions = 0;
        // Starts as true, so it can only read false if the callback ran and found the flicker
        // already over.
        bool flickeringInCallback = true;
        FlxFlicker::flicker(object, c.duration, c.interval, c.endVisibility, true, [&](FlxFlicker& f) {
            ++completions;
            flickeringInCallback = FlxFlicker::isFlickering(f.object.get());
        });
        std::string seen;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            step(0.1);
            seen += object->visible ? '1' : '0';
        }
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(completions, c.completions);
        if (completions) {
            EXPECT_FALSE(flickeringInCallback);
        }
        EXPECT_EQ(FlxFlicker::isFlickering(object.get()), c.completions == 0);
    }
}

TEST_F(FlickerTest, RestartOrKeepARunningFlicker) {
    auto first = FlxFlicker::flicker(object, 1, 0.1, false);
    step(0.1);
    EXPECT_FALSE(object->visible);
    // Not forced: the running one goes on and is handed back.
    auto same = FlxFlicker::flicker(object, 5, 0.5, true, false);
    EXPECT_EQ(same, first);
    // The old 0.1 s interval toggles in this frame; the refused call's 0.5 s would have left the
    // object hidden.
    step(0.1);
    EXPECT_TRUE(object->visible);
    // Forced: the old one stops (object shown) and a new one starts.
    auto second = FlxFlicker::flicker(object, 0.2, 0.1, false, true);
    EXPECT_NE(second, first);
    EXPECT_TRUE(object->visible);
    EXPECT_TRUE(first->timer->finished);
    // The new flicker's 0.2 s are over after two frames; the third shows that the end state holds.
    step(0.1, 3);
    EXPECT_FALSE(object->visible);
    EXPECT_FALSE(FlxFlicker::isFlickering(object.get()));
}

TEST_F(FlickerTest, StopShowsTheObjectWithoutCompletion) {
    int completions = 0;
    FlxFlicker::flicker(object, 1, 0.1, false, true, [&](FlxFlicker&) { ++completions; });
    step(0.1);
    EXPECT_FALSE(object->visible);
    FlxFlicker::stopFlickering(object.get());
    EXPECT_TRUE(object->visible);
    EXPECT_FALSE(FlxFlicker::isFlickering(object.get()));
    // 2 s in all, twice the flicker's duration, so a timer left behind would have toggled or
    // completed by now.
    step(0.1, 20);
    EXPECT_TRUE(object->visible);
    EXPECT_EQ(completions, 0);
    FlxFlicker::stopFlickering(object.get());  // nothing running: harmless
}

TEST_F(FlickerTest, ProgressCallbackOnEveryToggle) {
    std::vector<bool> seen;
    FlxFlicker::flicker(object, 0.3, 0.1, true, true, nullptr,
                        [&](FlxFlicker& f) { seen.push_back(f.object->visible); });
    step(0.1, 4);
    // The third entry is false although the flicker ends visible: the progress callback runs
    // before endVisibility is applied. The fourth frame adds nothing.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(object->visible);
}

TEST_F(FlickerTest, CompletionMayStartANewFlicker) {
    int rounds = 0;
    // Captures itself by reference in order to pass itself on, so it must outlive the flickers
    // that use it.
    std::function<void(FlxFlicker&)> again = [&](FlxFlicker& f) {
        // The finished flicker is already unregistered when this runs, so the one started here is
        // not dropped along with it.
        if (++rounds < 2) FlxFlicker::flicker(f.object, 0.2, 0.1, false, true, again);
    };
    FlxFlicker::flicker(object, 0.2, 0.1, false, true, again);
    step(0.1, 2);
    EXPECT_EQ(rounds, 1);
    EXPECT_TRUE(FlxFlicker::isFlickering(object.get()));
    step(0.1, 2);
    EXPECT_EQ(rounds, 2);
    EXPECT_FALSE(FlxFlicker::isFlickering(object.get()));
}

TEST_F(FlickerTest, StateSwitchDropsFlickers) {
    int completions = 0;
    FlxFlicker::flicker(object, 1, 0.1, true, true, [&](FlxFlicker&) { ++completions; });
    FlxG::signals.preStateSwitch.dispatch();
    EXPECT_FALSE(FlxFlicker::isFlickering(object.get()));
    step(0.1, 20);
    EXPECT_EQ(completions, 0);
}

}  // namespace
