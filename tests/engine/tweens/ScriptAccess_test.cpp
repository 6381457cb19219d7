/*
 * Uses tweens, eases and timers the way a script does: classes are looked up by their registered
 * names, members are read and methods called through Reflect, and arguments travel as Dynamic
 * values. The global managers are then updated by hand and the effects compared with what the
 * native API would give. Both managers are shared by the process, so they are cleared around each
 * test.
 */
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/tweens/FlxTweenManager.h"
#include "flixel/util/FlxTimer.h"
#include "flixel/util/FlxTimerManager.h"

#include "core/ClassInfo.h"
#include "core/Reflect.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// What the inline interpreter does with the bound names FlxTween, FlxEase and FlxTimer.
class ScriptAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        FlxTween::globalManager->clear();
        FlxTimer::globalManager->clear();
    }
    void TearDown() override { SetUp(); }

    // A missing registration is reported with EXPECT, because the ASSERT macros need a function
    // that returns void.
    static Dynamic cls(const char* name) {
        const ClassInfo* c = ClassInfo::byName(name);
        EXPECT_NE(c, nullptr) << name;
        return Dynamic(c);
    }
};

TEST_F(ScriptAccessTest, EaseValuesAreTheCurves) {
    const Dynamic ease = cls("flixel.tweens.FlxEase");
    const Dynamic quadOut = Reflect::field(ease, "quadOut");
    ASSERT_TRUE(quadOut.isFunction());
    // quadOut at 0.5 is 1 - 0.5² = 0.75.
    EXPECT_DOUBLE_EQ(quadOut.call({Dynamic(0.5)}).toFloat(), 0.75);
    // The script value leads back to the native curve itself, not to a wrapper with the same
    // results.
    EXPECT_EQ(FlxEase::fromValue(quadOut), &FlxEase::quadOut);
    EXPECT_EQ(FlxEase::fromValue(Reflect::field(ease, "linear")), &FlxEase::linear);
    // A function that is not one of the curves is not mistaken for one.
    EXPECT_EQ(FlxEase::fromValue(Dynamic::function(1, [](std::vector<Dynamic>&) { return Dynamic(0.0); })), nullptr);
    EXPECT_EQ(FlxEase::fromValue(Dynamic(1)), nullptr);
}

TEST_F(ScriptAccessTest, TweenWithOptionsRecord) {
    Dynamic target = Dynamic::object();
    target.asObject().set("x", Dynamic(0.0));
    Dynamic values = Dynamic::object();
    values.asObject().set("x", Dynamic(10.0));

    int completions = 0;
    Dynamic seenTween;
    Dynamic options = Dynamic::object();
    options.asObject().set("type", Reflect::field(cls("flixel.tweens.FlxTweenType"), "PINGPONG"));
    options.asObject().set("ease", Reflect::field(cls("flixel.tweens.FlxEase"), "quadIn"));
    options.asObject().set("onComplete", Dynamic::function(1, [&](std::vector<Dynamic>& a) {
                               ++completions;
                               seenTween = a.empty() ? Dynamic() : a[0];
                               return Dynamic();
                           }));
    const Dynamic tween =
        Reflect::callMethod(cls("flixel.tweens.FlxTween"), "tween", {target, values, Dynamic(1.0), options});
    ASSERT_TRUE(tween.isInstance());

    FlxTween::globalManager->update(0.5);
    // Half the time through quadIn gives 0.5² × 10 = 2.5.
    EXPECT_DOUBLE_EQ(target["x"].toFloat(), 2.5);
    FlxTween::globalManager->update(0.5);
    EXPECT_EQ(completions, 1);
    // The callback receives the very tween that the call returned, not a copy.
    EXPECT_EQ(seenTween.identity(), tween.identity());
    // The end of the first leg has already turned the tween around, while executions counts that
    // leg as one run.
    EXPECT_TRUE(Reflect::field(tween, "backward").toBool());
    EXPECT_EQ(Reflect::field(tween, "executions").toInt(), 1);
    FlxTween::globalManager->update(0.5);
    EXPECT_DOUBLE_EQ(target["x"].toFloat(), 7.5);  // on the way back: 10 - 10 × quadIn(0.5)

    // A ping-pong tween goes on until it is cancelled.
    Reflect::callMethod(tween, "cancel");
    EXPECT_TRUE(FlxTween::globalManager->tweens().empty());
}

TEST_F(ScriptAccessTest, NumTweenCallsTheScriptFunction) {
    std::vector<double> seen;
    const Dynamic fn = Dynamic::function(1, [&](std::vector<Dynamic>& a) {
        seen.push_back(a[0].toFloat());
        return Dynamic();
    });
    // The null stands in for the options record, so that the function stays in the fifth place.
    Reflect::callMethod(cls("flixel.tweens.FlxTween"), "num",
                        {Dynamic(0.0), Dynamic(4.0), Dynamic(2.0), Dynamic(), fn});
    FlxTween::globalManager->update(1);
    FlxTween::globalManager->update(1);
    EXPECT_EQ(seen, (std::vector<double>{2, 4}));
}

TEST_F(ScriptAccessTest, TimerMadeAndStartedByName) {
    const ClassInfo* timerClass = ClassInfo::byName("flixel.util.FlxTimer");
    ASSERT_NE(timerClass, nullptr);
    std::vector<Dynamic> none;
    // Made without arguments, as a script's plain construction would do; it does nothing until
    // start is called.
    const Dynamic timer = timerClass->create(none);
    ASSERT_TRUE(timer.isInstance());

    std::vector<int> loopsLeft;
    const Dynamic fn = Dynamic::function(1, [&](std::vector<Dynamic>& a) {
        loopsLeft.push_back(Reflect::field(a[0], "loopsLeft").toInt());
        return Dynamic();
    });
    // Missing loops: one period.
    Reflect::callMethod(timer, "start", {Dynamic(0.5), fn});
    FlxTimer::globalManager->update(0.5);
    EXPECT_EQ(loopsLeft, std::vector<int>{0});
    EXPECT_TRUE(Reflect::field(timer, "finished").toBool());

    // Zero loops means without end. One update of 1 s covers two periods of 0.5 s, yet the
    // callback runs once, with both periods counted: loopsLeft is 0 - 2 = -2.
    Reflect::callMethod(timer, "start", {Dynamic(0.5), fn, Dynamic(0)});
    FlxTimer::globalManager->update(1.0);
    EXPECT_EQ(loopsLeft, (std::vector<int>{0, -2}));
    EXPECT_EQ(Reflect::field(timer, "elapsedLoops").toInt(), 2);
    // The endless timer would otherwise stay in the manager.
    Reflect::callMethod(timer, "cancel");
    EXPECT_TRUE(FlxTimer::globalManager->timers().empty());
}

}  // namespace
