/*
 * Checks how the global tween and timer managers hook into FlxG: they enter the plugin list when
 * something starts on them, advance through FlxG::plugins.update and drop their work on
 * preStateSwitch. Both managers are shared by the whole process, so the fixture clears them before
 * and after each test. Some tests step the plugin list, others update the tween manager directly.
 */
#include "flixel/FlxObject.h"
#include "flixel/FlxSprite.h"
#include "flixel/system/FlxG.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/tweens/FlxTweenManager.h"
#include "flixel/util/FlxTimer.h"
#include "flixel/util/FlxTimerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class EngineHooksTest : public ::testing::Test {
protected:
    // Only the managers are cleared; nothing here empties FlxG::plugins.list, so a test must not
    // assume that it starts empty.
    void SetUp() override {
        FlxTween::globalManager->clear();
        FlxTimer::globalManager->clear();
    }
    void TearDown() override { SetUp(); }
};

// The frame loop updates the plugin list after the state; the global managers join it, tweens
// before timers, as soon as something runs on them.
TEST_F(EngineHooksTest, GlobalManagersRunAsPlugins) {
    double v = 0;
    int fired = 0;
    FlxTween::tween(&v, {TweenField::of(v, 1)}, 1);
    FlxTimer::create()->start(0.5, [&](FlxTimer&) { ++fired; });
    // A reference, not a copy: the count at the end has to see the list as the second start left
    // it.
    const auto& list = FlxG::plugins.list;
    auto tweens = std::find(list.begin(), list.end(), FlxTween::globalManager);
    auto timers = std::find(list.begin(), list.end(), FlxTimer::globalManager);
    ASSERT_NE(tweens, list.end());
    ASSERT_NE(timers, list.end());
    EXPECT_LT(tweens - list.begin(), timers - list.begin());
    // Half of the 1 s tween takes v from 0 to 0.5, and the 0.5 s timer completes its period in the
    // same frame.
    FlxG::plugins.update(0.5);
    EXPECT_DOUBLE_EQ(v, 0.5);
    EXPECT_EQ(fired, 1);
    // Starting more does not list them twice.
    FlxTimer::create()->start(1, nullptr);
    EXPECT_EQ(std::count(list.begin(), list.end(), FlxTimer::globalManager), 1);
}

TEST_F(EngineHooksTest, StateSwitchCancelsTweensAndTimersWithoutCallbacks) {
    double v = 0;
    int calls = 0;
    TweenOptions o;
    o.onComplete = [&](FlxTween&) { ++calls; };
    auto tween = FlxTween::tween(&v, {TweenField::of(v, 1)}, 1, o);
    auto timer = FlxTimer::create()->start(1, [&](FlxTimer&) { ++calls; });
    FlxG::signals.preStateSwitch.dispatch();
    EXPECT_TRUE(FlxTween::globalManager->tweens().empty());
    EXPECT_TRUE(FlxTimer::globalManager->timers().empty());
    // 2 s is past both 1 s durations, so a survivor of the switch would raise calls or move v.
    FlxG::plugins.update(2);
    EXPECT_EQ(calls, 0);
    EXPECT_DOUBLE_EQ(v, 0);
}

TEST_F(EngineHooksTest, AngleTweenSetsTheStartAtOnce) {
    auto object = std::make_shared<FlxObject>();
    // Differs from the tween's start of 90, so the check before the first update proves that
    // creating the tween wrote the angle.
    object->angle = 45;
    auto t = FlxTween::angle(object, 90, 180, 1);
    EXPECT_DOUBLE_EQ(object->angle, 90);
    FlxTween::globalManager->update(0.5);
    EXPECT_DOUBLE_EQ(object->angle, 135);
    FlxTween::globalManager->update(0.5);
    EXPECT_DOUBLE_EQ(object->angle, 180);
    EXPECT_TRUE(t->finished);
}

TEST_F(EngineHooksTest, CancelTweensOfAnObjectThroughItsPointer) {
    auto object = std::make_shared<FlxObject>();
    auto t = FlxTween::angle(object, 0, 90, 1);
    EXPECT_TRUE(t->isTweenOf(object.get(), {"angle"}));
    EXPECT_FALSE(t->isTweenOf(object.get(), {"x"}));
    FlxTween::globalManager->cancelTweensOf(object.get());
    EXPECT_TRUE(FlxTween::globalManager->tweens().empty());
}

}  // namespace

namespace {

// A game object's teardown destroys its plugins; the global managers come back with the next
// tween or timer, alive.
TEST_F(EngineHooksTest, ManagersReturnAfterTheGameObjectLetThemGo) {
    // Gets the timer manager into the list, so that the loop below has it to destroy.
    FlxTimer::create()->start(1, nullptr);
    for (auto& p : FlxG::plugins.list) {
        if (p) p->destroy();
    }
    // The destroyed managers would otherwise stay listed; emptying the list makes the next start
    // add them again.
    FlxG::plugins.list.clear();
    int fired = 0;
    FlxTimer::create()->start(0.25, [&](FlxTimer&) { ++fired; });
    double v = 0;
    FlxTween::tween(&v, {TweenField::of(v, 1)}, 1);
    FlxG::plugins.update(0.25);
    EXPECT_EQ(fired, 1);
    EXPECT_DOUBLE_EQ(v, 0.25);
    // The tween is only a quarter done, so an empty list afterwards shows that the switch hook
    // works again too.
    FlxG::signals.preStateSwitch.dispatch();
    EXPECT_TRUE(FlxTween::globalManager->tweens().empty());
}

}  // namespace

namespace {

class TintedSprite : public FlxSprite {};

TEST_F(EngineHooksTest, ColorTweenOnASpriteSetsTintAndAlpha) {
    auto sprite = std::make_shared<TintedSprite>();
    // The end colour has 00 in its top byte, so after the full second the tint is FF0000 and alpha
    // is 0.
    auto t = FlxTween::color(sprite, 1, 0xFFFFFFFF, 0x00FF0000);
    FlxTween::globalManager->update(1);
    EXPECT_EQ(sprite->color.rgb(), 0xFF0000u);
    EXPECT_DOUBLE_EQ(sprite->alpha, 0);
    EXPECT_TRUE(t->isTweenOf(sprite.get(), {"color"}));
    // No sprite: runs and completes all the same.
    int completions = 0;
    TweenOptions o;
    o.onComplete = [&](FlxTween&) { ++completions; };
    FlxTween::color(std::shared_ptr<FlxSprite>(), 1, 0xFFFFFFFF, 0xFF000000, o);
    FlxTween::globalManager->update(1);
    EXPECT_EQ(completions, 1);
}

}  // namespace
