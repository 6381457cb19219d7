/*
 * Steps tweens through hand-fed frames and checks the values, callbacks and manager membership
 * that result. Tweens reach what they move in three ways: through a pointer to a variable, by
 * field name through reflection on a Dial or a plain record, or through a setter function. All of
 * them live in the one global manager, so the fixture empties it around each test. No clock runs
 * here: time passes only when a test calls the manager's update, mostly through step.
 */
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/tweens/FlxTweenManager.h"

#include "core/ClassBuilder.h"
#include "core/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A reflected object with a plain field, an Int field and a property whose setter clamps.
class Dial : public Object {
public:
    double x = 0;
    int steps = 0;
    std::string label = "dial";
    // Lets a test tell a write through setLevel from one that bypasses it.
    int setterCalls = 0;
    double level() const { return level_; }
    // Returns the value kept, not the one passed: setLevel(2) stores and returns 1.
    double setLevel(double v) {
        ++setterCalls;
        level_ = std::clamp(v, 0.0, 1.0);
        return level_;
    }

private:
    double level_ = 0;
};

REFLECT_CLASS(Dial, "tests.tweens.Dial")
    .field("x", &Dial::x)
    .field("steps", &Dial::steps)
    .field("label", &Dial::label)
    .property("level", &Dial::level, &Dial::setLevel);

Dynamic values(std::initializer_list<std::pair<const char*, double>> entries) {
    Dynamic v = Dynamic::object();
    // Numbers are stored as doubles even when written as integers, so a tween of an Int field also
    // gets a double target.
    for (const auto& [k, x] : entries) v.asObject().set(k, Dynamic(x));
    return v;
}

class TweenTest : public ::testing::Test {
protected:
    FlxTweenManager& manager = *FlxTween::globalManager;
    void SetUp() override { manager.clear(); }
    // Tweens left running may still point at locals of the test that has just returned; clearing
    // here keeps a later update from writing through them.
    void TearDown() override { manager.clear(); }

    // Compares pointers, so it asks for this very tween and not for one with equal settings.
    bool holds(const std::shared_ptr<FlxTween>& t) const {
        const auto& all = manager.tweens();
        return std::find(all.begin(), all.end(), t) != all.end();
    }
    // The elapsed time is per frame, not in total: step(1, 3) advances three seconds.
    void step(double elapsed, int frames = 1) {
        for (int i = 0; i < frames; ++i) manager.update(elapsed);
    }
};

// The value of a tweened variable after each frame, against the timeline that its options
// describe.
TEST_F(TweenTest, ValueAtChosenTimes) {
    struct Case {
        const char* what;
        double duration;
        TweenOptions options;
        double frame;
        std::vector<double> expected;  // after each frame
        int completions;
    };
    // With the defaults, a case names only the options that differ from an undelayed tween without
    // an ease.
    auto opts = [](int type, double startDelay = 0, double loopDelay = 0, TweenEase ease = nullptr) {
        TweenOptions o;
        o.type = type;
        o.startDelay = startDelay;
        o.loopDelay = loopDelay;
        o.ease = std::move(ease);
        return o;
    };
    // Expected values are for a run from 0 to 100. With quadIn, a quarter of the way gives 0.25² ×
    // 100 = 6.25. In the looping case with a loopDelay of 0.5, the first run ends at 1 s, the
    // value rests at 100 at 1.25 s, and 1.5 s shows the new run's 0; the second run ends at 2.5 s,
    // giving two completions. Without a loopDelay no frame shows 0, as the next frame already
    // moves on into the new run.
    const Case cases[] = {
        {"linear one-shot", 1, opts(FlxTweenType::ONESHOT), 0.25, {25, 50, 75, 100, 100}, 1},
        {"eased", 1, opts(FlxTweenType::ONESHOT, 0, 0, FlxEase::quadIn), 0.25, {6.25, 25, 56.25, 100}, 1},
        {"start delay holds the value", 1, opts(FlxTweenType::ONESHOT, 0.5), 0.25, {0, 0, 25, 50, 75, 100}, 1},
        {"backward runs from the target",
         1,
         opts(FlxTweenType::ONESHOT | FlxTweenType::BACKWARD),
         0.25,
         {75, 50, 25, 0},
         1},
        {"looping starts over", 1, opts(FlxTweenType::LOOPING), 0.5, {50, 100, 50, 100, 50}, 2},
        {"looping waits loopDelay between runs",
         1,
         opts(FlxTweenType::LOOPING, 0, 0.5),
         0.25,
         {25, 50, 75, 100, 100, 0, 25, 50, 75, 100},
         2},
        {"ping-pong comes back", 1, opts(FlxTweenType::PINGPONG), 0.5, {50, 100, 50, 0, 50, 100}, 3},
        {"ping-pong with start and loop delays",
         1,
         opts(FlxTweenType::PINGPONG, 0.5, 0.5),
         0.5,
         {0, 50, 100, 100, 50, 0},
         2},
        {"persist stops at the end", 1, opts(FlxTweenType::PERSIST), 0.5, {50, 100, 100}, 1},
        {"zero duration lands at once", 0, opts(FlxTweenType::ONESHOT), 0.1, {100, 100}, 1},
        {"one long frame ends a one-shot", 1, opts(FlxTweenType::ONESHOT), 5, {100}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Looping and ping-pong cases never end by themselves, and they hold pointers to the
        // previous iteration's variables, which are gone by now.
        manager.clear();
        double v = 0;
        int completions = 0;
        // The table is const and shared, so the callback goes into a copy.
        TweenOptions o = c.options;
        o.onComplete = [&](FlxTween&) { ++completions; };
        auto t = FlxTween::tween(&v, {TweenField::of(v, 100, "v")}, c.duration, o);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            step(c.frame);
            EXPECT_NEAR(v, c.expected[i], 1e-9) << "after frame " << i + 1;
        }
        EXPECT_EQ(completions, c.completions);
    }
}

TEST_F(TweenTest, OneShotLeavesTheManagerBeforeItsCallback) {
    double v = 0;
    // Starts as true so that the test also fails if the callback never runs.
    bool heldDuringCallback = true;
    // Declared ahead of the callback, which captures it by reference and reads it only after the
    // assignment below.
    std::shared_ptr<FlxTween> t;
    TweenOptions o;
    o.onComplete = [&](FlxTween& tween) {
        heldDuringCallback = holds(t);
        EXPECT_TRUE(tween.finished);
        EXPECT_EQ(tween.executions, 1);
        EXPECT_DOUBLE_EQ(tween.scale, 1);
    };
    t = FlxTween::tween(&v, {TweenField::of(v, 1)}, 0.5, o);
    step(0.5);
    EXPECT_FALSE(heldDuringCallback);
    EXPECT_FALSE(t->active);
    EXPECT_TRUE(t->finished);
}

TEST_F(TweenTest, ByNameMovesSeveralFieldsThroughSetters) {
    auto dial = std::make_shared<Dial>();
    dial->x = 10;
    dial->steps = 0;
    Dynamic target = dynamicOf(dial);
    // The target of 2 for level lies beyond what the setter accepts: halfway the tween writes 1,
    // at the end it writes 2 and the Dial keeps 1.
    FlxTween::tween(target, values({{"x", 30}, {"steps", 7}, {"level", 2}}), 1);
    step(0.5);
    EXPECT_DOUBLE_EQ(dial->x, 20);
    EXPECT_EQ(dial->steps, 3);           // an Int field takes the value truncated
    EXPECT_DOUBLE_EQ(dial->level(), 1);  // 1 of 2, through the clamping setter
    EXPECT_GT(dial->setterCalls, 0);
    step(0.5);
    EXPECT_DOUBLE_EQ(dial->x, 30);
    EXPECT_EQ(dial->steps, 7);
    EXPECT_DOUBLE_EQ(dial->level(), 1);
}

TEST_F(TweenTest, ByNameReadsTheStartValueAtTheFirstUpdateAfterTheDelay) {
    Dynamic record = values({{"alpha", 0}});
    TweenOptions o;
    o.startDelay = 1;
    FlxTween::tween(record, values({{"alpha", 1}}), 1, o);
    // Only half of the delay has passed, so the start value has not been read yet.
    step(0.5);
    record.asObject().set("alpha", Dynamic(0.5));  // changed while the tween waits
    step(0.5);
    // The delay ends exactly here, so the run stands at its beginning and shows the changed value.
    EXPECT_DOUBLE_EQ(record["alpha"].toFloat(), 0.5);
    step(0.5);
    // Halfway from 0.5 to 1. A start value read at creation would have been 0 and would give 0.5
    // here.
    EXPECT_DOUBLE_EQ(record["alpha"].toFloat(), 0.75);
}

TEST_F(TweenTest, ByNameSkipsFieldsThatAreNotNumbersAndStillCompletes) {
    auto dial = std::make_shared<Dial>();
    int completions = 0;
    TweenOptions o;
    o.onComplete = [&](FlxTween&) { ++completions; };
    // Three entries cannot be tweened, each for another reason: Dial registers no field called
    // nothing, label holds text, and the target for steps, set below, is text although the field
    // is a number. Only x moves.
    Dynamic v = values({{"x", 4}, {"nothing", 1}, {"label", 3}});
    v.asObject().set("steps", Dynamic("ten"));
    FlxTween::tween(dynamicOf(dial), v, 1, o);
    step(1);
    EXPECT_DOUBLE_EQ(dial->x, 4);
    EXPECT_EQ(dial->label, "dial");
    EXPECT_EQ(dial->steps, 0);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, CancelGivesNoCompletion) {
    double v = 0;
    int completions = 0;
    TweenOptions o;
    o.onComplete = [&](FlxTween&) { ++completions; };
    auto t = FlxTween::tween(&v, {TweenField::of(v, 100)}, 1, o);
    step(0.25);
    t->cancel();
    EXPECT_FALSE(holds(t));
    // Long enough for the run to have ended had the cancel not taken hold.
    step(1, 3);
    EXPECT_EQ(completions, 0);
    EXPECT_DOUBLE_EQ(v, 25);  // stops where it is
}

// A tween cancelled by another's completion in the same frame, though its run also ended in
// that frame, does not complete.
TEST_F(TweenTest, CancelFromAnEarlierCompletionOfTheSameFrame) {
    double a = 0, b = 0;
    std::vector<char> order;
    std::shared_ptr<FlxTween> second;
    TweenOptions first;
    first.onComplete = [&](FlxTween&) {
        order.push_back('a');
        // The variable is filled in after this callback is made but before the first step, so it
        // is set when this runs.
        second->cancel();
    };
    FlxTween::tween(&a, {TweenField::of(a, 1)}, 1, first);
    TweenOptions o;
    o.onComplete = [&](FlxTween&) { order.push_back('b'); };
    second = FlxTween::tween(&b, {TweenField::of(b, 1)}, 1, o);
    // Both runs last 1 s and end in this frame; the tween created first is updated and completed
    // first.
    step(1);
    EXPECT_EQ(order, std::vector<char>{'a'});
}

TEST_F(TweenTest, CallbacksMayCancelDestroyAndStartTweens) {
    double v = 0, w = 0;
    int updates = 0;
    TweenOptions o;
    o.onUpdate = [&](FlxTween& t) {
        // The tween must survive its own destruction here, as the callback being run belongs to
        // it. Frames three and four must then add no further update.
        if (++updates == 2) t.destroy();  // from inside its own callback
    };
    auto t = FlxTween::tween(&v, {TweenField::of(v, 10)}, 1, o);
    step(0.1, 4);
    EXPECT_EQ(updates, 2);
    EXPECT_FALSE(holds(t));
    // Destroying a tween also drops its callbacks, and with them whatever they captured.
    EXPECT_FALSE(t->onUpdate);

    // A completion that starts the next tween, which waits for the next frame.
    std::shared_ptr<FlxTween> next;
    TweenOptions chain;
    chain.onComplete = [&](FlxTween&) { next = FlxTween::tween(&w, {TweenField::of(w, 1)}, 1); };
    FlxTween::tween(&v, {TweenField::of(v, 1)}, 0.5, chain);
    step(0.5);
    ASSERT_TRUE(next);
    // The new tween takes no share of the frame in which it was started; its first half second
    // comes with the next step.
    EXPECT_DOUBLE_EQ(w, 0);
    step(0.5);
    EXPECT_DOUBLE_EQ(w, 0.5);
}

TEST_F(TweenTest, CallbacksComeInTheirOrder) {
    double v = 0;
    std::vector<std::string> log;
    TweenOptions o;
    o.startDelay = 0.5;
    // Logging the value as well shows that onStart runs before the variable moves.
    o.onStart = [&](FlxTween&) { log.push_back("start " + std::to_string(v)); };
    o.onUpdate = [&](FlxTween& t) { log.push_back("update " + std::to_string(t.percent())); };
    o.onComplete = [&](FlxTween&) { log.push_back("complete"); };
    FlxTween::tween(&v, {TweenField::of(v, 1)}, 1, o);
    step(0.25, 2);
    // The first frame falls within the delay and logs nothing. The second uses the delay up and
    // gives both the start and an update at zero progress.
    EXPECT_EQ(log, (std::vector<std::string>{"start 0.000000", "update 0.000000"}));
    step(0.5, 2);
    const std::vector<std::string> expected = {"start 0.000000", "update 0.000000", "update 0.500000",
                                               "update 1.000000", "complete"};
    EXPECT_EQ(log, expected);
}

TEST_F(TweenTest, InactiveTweenDoesNotAdvance) {
    double v = 0;
    auto t = FlxTween::tween(&v, {TweenField::of(v, 1)}, 1);
    step(0.25);
    t->active = false;
    // A full second goes by, as long as the whole run, and none of it is made up for when the
    // tween becomes active again.
    step(0.25, 4);
    EXPECT_DOUBLE_EQ(v, 0.25);
    EXPECT_TRUE(holds(t));
    t->active = true;
    step(0.25);
    EXPECT_DOUBLE_EQ(v, 0.5);
    EXPECT_DOUBLE_EQ(t->percent(), 0.5);
}

TEST_F(TweenTest, PercentJumpsAndRestartReadsStartAgain) {
    double v = 0;
    TweenOptions o;
    o.type = FlxTweenType::PERSIST;
    auto t = FlxTween::tween(&v, {TweenField::of(v, 10)}, 2, o);
    step(0.1);
    t->setPercent(0.75);
    // A frame of no length applies the jump without adding time: 0.75 of the way to 10 is 7.5.
    step(0);
    EXPECT_DOUBLE_EQ(v, 7.5);
    // The jump put the run at 1.5 s of 2, so one more second ends it.
    step(1);
    EXPECT_TRUE(t->finished);
    EXPECT_FALSE(holds(t));
    v = 4;
    // A finished persisting tween has left the manager, and start puts it back. The new run reads
    // 4 as its start, so half of it gives 4 + (10 - 4) / 2 = 7.
    t->start();
    EXPECT_TRUE(holds(t));
    step(1);
    EXPECT_DOUBLE_EQ(v, 7);
}

TEST_F(TweenTest, EndsAreExact) {
    // 0.2 + (0.9 - 0.2) is not 0.9 in binary floating point.
    double v = 0.2;
    FlxTween::tween(&v, {TweenField::of(v, 0.9)}, 0.3);
    step(0.1, 3);
    // Compared with EXPECT_EQ on purpose, since EXPECT_DOUBLE_EQ would accept a result a few
    // rounding steps away.
    EXPECT_EQ(v, 0.9);
    double back = 0.1;
    TweenOptions o;
    o.type = FlxTweenType::ONESHOT | FlxTweenType::BACKWARD;
    FlxTween::tween(&back, {TweenField::of(back, 0.7)}, 0.3, o);
    step(0.1, 3);
    // A backward run ends on the value the variable had at first, and that has to be exact too.
    EXPECT_EQ(back, 0.1);
}

TEST_F(TweenTest, NumHandsTheValueToTheSetter) {
    std::vector<double> seen;
    auto t = FlxTween::num(10, 20, 1, {}, [&](double x) { seen.push_back(x); });
    step(0.5, 2);
    EXPECT_EQ(seen, (std::vector<double>{15, 20}));
    EXPECT_DOUBLE_EQ(std::static_pointer_cast<NumTween>(t)->value, 20);
}

TEST_F(TweenTest, ColorInterpolatesEveryChannel) {
    std::vector<FlxColor> seen;
    auto t = FlxTween::color([&](FlxColor c) { seen.push_back(c); }, 1, 0x00000000, 0xFF80FF40);
    step(0.5, 2);
    ASSERT_EQ(seen.size(), 2u);
    // Half of an odd channel such as 0xFF is no whole number, so a difference of 1 is allowed for
    // rounding. The last frame must match exactly.
    EXPECT_NEAR(seen[0].alpha(), 0x80, 1);
    EXPECT_NEAR(seen[0].red(), 0x40, 1);
    EXPECT_NEAR(seen[0].green(), 0x80, 1);
    EXPECT_NEAR(seen[0].blue(), 0x20, 1);
    EXPECT_EQ(seen[1].value, 0xFF80FF40u);
}

TEST_F(TweenTest, ColorByNameSetsColourAndAlpha) {
    Dynamic sprite = values({{"alpha", 1}});
    // The colour is kept as a signed Int, hence the cast; the check below casts back before
    // masking.
    sprite.asObject().set("color", Dynamic(static_cast<int>(0xFFFFFFFFu)));
    int completions = 0;
    TweenOptions o;
    o.onComplete = [&](FlxTween&) { ++completions; };
    FlxTween::color(sprite, 1, 0xFFFFFFFF, 0x00FF0000, o);
    step(1);
    // The top byte is masked off because the alpha of the tween is checked through its own field.
    EXPECT_EQ(static_cast<uint32_t>(sprite["color"].toInt()) & 0xFFFFFF, 0xFF0000u);
    EXPECT_DOUBLE_EQ(sprite["alpha"].toFloat(), 0);
    // Without an object it runs and completes all the same.
    FlxTween::color(Dynamic(), 1, 0xFFFFFFFF, 0xFF000000, o);
    step(1);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, CancelTweensOfMatchesObjectAndFields) {
    auto a = std::make_shared<Dial>();
    auto b = std::make_shared<Dial>();
    auto ax = FlxTween::tween(dynamicOf(a), values({{"x", 1}}), 1);
    auto al = FlxTween::tween(dynamicOf(a), values({{"level", 1}}), 1);
    auto bx = FlxTween::tween(dynamicOf(b), values({{"x", 1}}), 1);
    // Objects are matched by address, so b is untouched although it is of the same class. The list
    // of names narrows the match to single fields.
    manager.cancelTweensOf(a.get(), {"level"});
    EXPECT_TRUE(holds(ax));
    EXPECT_FALSE(holds(al));
    manager.cancelTweensOf(a.get());
    EXPECT_FALSE(holds(ax));
    EXPECT_TRUE(holds(bx));
}

TEST_F(TweenTest, CompleteAllEndsOneShotsButNotLoops) {
    double a = 0, b = 0;
    int completions = 0;
    TweenOptions o;
    o.onComplete = [&](FlxTween&) { ++completions; };
    // The tween is still waiting when completeAll is called, and yet it must land on its end value
    // and complete.
    o.startDelay = 3;
    FlxTween::tween(&a, {TweenField::of(a, 5)}, 1, o);
    TweenOptions loop;
    loop.type = FlxTweenType::LOOPING;
    auto l = FlxTween::tween(&b, {TweenField::of(b, 5)}, 1, loop);
    manager.completeAll();
    EXPECT_DOUBLE_EQ(a, 5);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(holds(l));
    // Only the loop is left, as it has no end to be brought to.
    EXPECT_EQ(manager.tweens().size(), 1u);
}

TEST_F(TweenTest, ClearCancelsEverything) {
    double v = 0;
    int completions = 0;
    TweenOptions o;
    o.onComplete = [&](FlxTween&) { ++completions; };
    auto t = FlxTween::tween(&v, {TweenField::of(v, 1)}, 1, o);
    manager.clear();
    EXPECT_TRUE(manager.tweens().empty());
    // A cleared tween counts as finished although its onComplete never runs, so the flag alone
    // does not tell a completion from a cancel.
    EXPECT_TRUE(t->finished);
    step(2);
    EXPECT_EQ(completions, 0);
}

// A tween nobody else holds keeps itself and the object it moves alive until it ends.
TEST_F(TweenTest, ManagerKeepsAnUnheldTweenAndItsObjectAlive) {
    // Weak pointers observe both objects without keeping them alive, which leaves the manager as
    // the only owner once the block closes.
    std::weak_ptr<Dial> dial;
    std::weak_ptr<FlxTween> tween;
    {
        auto d = std::make_shared<Dial>();
        dial = d;
        tween = FlxTween::tween(dynamicOf(d), values({{"x", 1}}), 1);
    }
    step(0.5);
    EXPECT_FALSE(dial.expired());
    EXPECT_DOUBLE_EQ(dial.lock()->x, 0.5);
    step(0.5);
    // The update that ends the run also releases the tween, and the Dial goes with it.
    EXPECT_TRUE(tween.expired());
    EXPECT_TRUE(dial.expired());
}

}  // namespace
