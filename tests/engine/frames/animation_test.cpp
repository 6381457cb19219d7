/*
 * Drives animation controllers by hand and checks which frame their sprites show, with no game
 * loop running. spriteWithFrames builds a sprite whose sheet indices follow the order of the names
 * given, so a frame's name tells where it came from. Tests then add animations, play them and pass
 * elapsed seconds straight to update, mostly at 10 frames a second so that 0.1 is one step.
 * Results are read back through curAnim, the sprite's frame and the two callbacks. The global
 * speed is shared between controllers, so the fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Reflect.h"
#include "flixel/FlxSprite.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxAtlasFrames.h"
#include "gfx/FlxGraphic.h"

namespace {

// A sprite whose frames are 1x1 cells named as given, in that order.
std::shared_ptr<FlxSprite> spriteWithFrames(const std::vector<std::string>& names) {
    auto sheet =
        FlxGraphic::fromBitmapData(std::make_shared<BitmapData>(int(names.size()), 1, true, 0), true, "", false);
    std::string packer;
    // Frame i sits at x = i on a sheet one pixel high, so the second of the names a and b gives
    // the line "b = 1 0 1 1".
    for (size_t i = 0; i < names.size(); ++i) packer += names[i] + " = " + std::to_string(i) + " 0 1 1\n";
    auto sprite = std::make_shared<FlxSprite>();
    sprite->setFrames(FlxAtlasFrames::fromSpriteSheetPacker(sheet, packer));
    return sprite;
}

// Names of the frames of an animation, in order.
std::vector<std::string> frameNames(const FlxSprite& sprite, const std::string& animation) {
    std::vector<std::string> out;
    const FlxAnimation* anim = sprite.animation->getByName(animation);
    // An unknown animation gives an empty list, the same as one without frames, so tests that care
    // about the difference ask exists as well.
    if (!anim) return out;
    for (int index : anim->frames) out.push_back(sprite.frames()->frames[size_t(index)]->name);
    return out;
}

std::string shown(const FlxSprite& sprite) { return sprite.frame() ? sprite.frame()->name : "<none>"; }

using Names = std::vector<std::string>;

// TearDown runs even when an ASSERT ends a test early, so a changed global speed cannot leak into
// the next test.
class Animation : public ::testing::Test {
protected:
    void TearDown() override { FlxAnimationController::globalSpeed = 1; }
};

}  // namespace

TEST_F(Animation, ByPrefixOrdersFramesByTheirTrailingNumber) {
    auto s = spriteWithFrames({"idle10", "idle9", "walk0", "idle1", "idle0002.png", "idle", "idling3"});
    auto& a = *s->animation;
    // Ordering by text would put idle10 before idle9. Here 0002.png counts as 2, which gives the
    // order 0, 1, 2, 9, 10.
    a.addByPrefix("idle", "idle");
    // No number counts as 0; "idling3" does not start with "idle".
    EXPECT_EQ(frameNames(*s, "idle"), (Names{"idle", "idle1", "idle0002.png", "idle9", "idle10"}));
    // The shorter prefix takes in idling3 as well. It lands between 2 and 9, so the number decides
    // the order and not the text in front of it.
    a.addByPrefix("all", "i");
    EXPECT_EQ(frameNames(*s, "all"), (Names{"idle", "idle1", "idle0002.png", "idling3", "idle9", "idle10"}));
}

TEST_F(Animation, PrefixWithoutFramesAddsNothingAndKeepsAnEarlierAnimation) {
    auto s = spriteWithFrames({"pruple end hold0000", "blue hold end0000"});
    auto& a = *s->animation;
    a.addByPrefix("purpleholdend", "pruple end hold");
    // This prefix matches no frame, so the call must not replace or remove the animation already
    // held under the name.
    a.addByPrefix("purpleholdend", "purple hold end");
    EXPECT_EQ(frameNames(*s, "purpleholdend"), (Names{"pruple end hold0000"}));
    a.addByPrefix("ghost", "nothing here");
    EXPECT_FALSE(a.exists("ghost"));
    EXPECT_EQ(a.getByName("ghost"), nullptr);
    EXPECT_EQ(a.getNameList(), (Names{"purpleholdend"}));
}

TEST_F(Animation, ByIndicesSkipsIndicesWithoutFrames) {
    auto s =
        spriteWithFrames({"gfDance0000", "gfDance0001", "gfDance0002", "gfDance0030", "gfDance0002 end", "other0001"});
    auto& a = *s->animation;
    struct Case {
        const char* name;
        const char* prefix;
        std::vector<int> indices;
        const char* postfix;
        Names expected;
    };
    // A frame matches when its name is the prefix, the number and then exactly the postfix. Index
    // 2 without a postfix thus finds gfDance0002 and not "gfDance0002 end", and index 7, which has
    // no frame, drops out without disturbing the order of the others.
    const Case cases[] = {
        {"zero padded numbers, in the given order",
         "gfDance",
         {30, 0, 1, 7, 2},
         "",
         {"gfDance0030", "gfDance0000", "gfDance0001", "gfDance0002"}},
        {"postfix", "gfDance", {2, 1}, " end", {"gfDance0002 end"}},
        {"repeated index", "other", {1, 1}, "", {"other0001", "other0001"}},
        {"no index has a frame", "gfDance", {5, 6}, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a.addByIndices(c.name, c.prefix, c.indices, c.postfix, 24, false);
        EXPECT_EQ(frameNames(*s, c.name), c.expected);
        EXPECT_EQ(a.exists(c.name), !c.expected.empty());
    }
}

TEST_F(Animation, AddByListAndByNamesDropMissingFrames) {
    auto s = spriteWithFrames({"a", "b", "c"});
    auto& a = *s->animation;
    // With three frames the valid indices are 0 to 2, so -1 and 3 drop out and 2, 0, 1 remain in
    // the order given.
    a.add("list", {2, -1, 0, 3, 1});
    EXPECT_EQ(frameNames(*s, "list"), (Names{"c", "a", "b"}));
    a.add("none", {3, 4});
    EXPECT_FALSE(a.exists("none"));
    a.addByNames("names", {"b", "zz", "a"});
    EXPECT_EQ(frameNames(*s, "names"), (Names{"b", "a"}));
    // A sprite without frames has nothing to cut animations from.
    FlxSprite bare;
    bare.animation->addByPrefix("x", "");
    bare.animation->add("y", {0});
    EXPECT_TRUE(bare.animation->getNameList().empty());
}

TEST_F(Animation, PlayOfAnUnknownNameKeepsTheCurrentAnimation) {
    auto s = spriteWithFrames({"idle0", "idle1", "idle2"});
    auto& a = *s->animation;
    EXPECT_EQ(a.curAnim(), nullptr);
    a.play("idle");  // nothing yet
    EXPECT_EQ(a.curAnim(), nullptr);
    a.addByPrefix("idle", "idle", 10);
    a.play("idle");
    a.update(0.15);
    ASSERT_NE(a.curAnim(), nullptr);
    EXPECT_EQ(a.curAnim()->curFrame(), 1);
    // Even with force set, an unknown name neither restarts nor stops idle, which stays on frame 1
    // and moves on with the next update.
    a.play("missing", true);
    EXPECT_EQ(a.name(), "idle");
    EXPECT_EQ(a.curAnim()->curFrame(), 1);
    EXPECT_EQ(shown(*s), "idle1");
    a.update(0.1);
    EXPECT_EQ(shown(*s), "idle2");
}

TEST_F(Animation, StartFrameIsClampedAndCountsFromTheDirectionOfPlay) {
    auto s = spriteWithFrames({"f0", "f1", "f2", "f3"});
    auto& a = *s->animation;
    a.addByPrefix("f", "f", 10, false);
    struct Case {
        bool reversed;
        int startFrame;
        int curFrame;
    };
    // The start is clamped to 0..3 and counted from the end when reversed: 1 becomes 3 - 1 = 2,
    // and 99 becomes 3 and then 3 - 3 = 0.
    const Case cases[] = {{false, 0, 0}, {false, 2, 2}, {false, 99, 3}, {true, 0, 3}, {true, 1, 2}, {true, 99, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.reversed) + "/" + std::to_string(c.startFrame));
        a.play("f", true, c.reversed, c.startFrame);
        EXPECT_EQ(a.curAnim()->curFrame(), c.curFrame);
        EXPECT_EQ(shown(*s), "f" + std::to_string(c.curFrame));
        EXPECT_EQ(a.frameIndex(), c.curFrame);
    }
    // A start of -1 asks for a random frame, so the test repeats the call and checks the range
    // instead of one value.
    for (int i = 0; i < 20; ++i) {
        a.play("f", true, false, -1);
        EXPECT_GE(a.curAnim()->curFrame(), 0);
        EXPECT_LE(a.curAnim()->curFrame(), 3);
    }
}

TEST_F(Animation, OneShotFinishesOnceAndLoopWraps) {
    auto s = spriteWithFrames({"f0", "f1", "f2"});
    auto& a = *s->animation;
    a.addByPrefix("once", "f", 10, false);
    a.addByPrefix("loop", "f", 10, true);
    std::vector<std::string> finishedNames;
    a.finishCallback = [&](const std::string& name) { finishedNames.push_back(name); };

    a.play("once");
    // 0.25 s is two steps of 0.1 and 0.05 s into the last frame. Reaching that frame does not
    // finish a one-shot; its display time has to run out first.
    a.update(0.25);
    EXPECT_EQ(a.curAnim()->curFrame(), 2);
    EXPECT_FALSE(a.curAnim()->finished);
    a.update(0.05);  // the third frame has now been shown for its full tenth of a second
    EXPECT_TRUE(a.curAnim()->finished);
    EXPECT_TRUE(a.finished());
    EXPECT_EQ(shown(*s), "f2");
    a.update(1.0);
    EXPECT_EQ(finishedNames, (Names{"once"}));

    // Playing a finished animation again without force starts it over.
    a.play("once");
    EXPECT_FALSE(a.curAnim()->finished);
    EXPECT_EQ(a.curAnim()->curFrame(), 0);

    a.play("loop");
    // Seven steps over three frames land on 7 % 3 = 1. Passing the end of a loop is not a finish,
    // so the finish callback stays silent.
    for (int i = 0; i < 7; ++i) a.update(0.1);
    EXPECT_EQ(a.curAnim()->curFrame(), 1);
    EXPECT_FALSE(a.curAnim()->finished);
    EXPECT_EQ(finishedNames, (Names{"once"}));
}

TEST_F(Animation, ReversedPlayRunsBackToTheFirstFrame) {
    auto s = spriteWithFrames({"f0", "f1", "f2"});
    auto& a = *s->animation;
    a.addByPrefix("f", "f", 10, false);
    a.addByPrefix("loop", "f", 10, true);
    std::vector<int> seen;
    a.callback = [&](const std::string&, int frameNumber, int) { seen.push_back(frameNumber); };
    a.play("f", false, true);
    // play reports frame 2, two updates reach frame 0, the third uses up its time and finishes the
    // animation, and the fourth changes nothing. Three frames are recorded for four updates.
    for (int i = 0; i < 4; ++i) a.update(0.1);
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(a.curAnim()->finished);
    EXPECT_TRUE(a.curAnim()->reversed);
    seen.clear();
    a.play("loop", false, true);
    for (int i = 0; i < 4; ++i) a.update(0.1);
    // Here the third update wraps from 0 back to the last frame instead of finishing.
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 0, 2, 1}));
}

TEST_F(Animation, ZeroFrameRateNeverAdvances) {
    auto s = spriteWithFrames({"q0", "q1", "q2"});
    auto& a = *s->animation;
    a.addByPrefix("q", "q", 0, false);
    a.play("q", true, false, 1);
    a.update(10);
    EXPECT_EQ(a.curAnim()->curFrame(), 1);
    // The frame is chosen by hand instead.
    a.curAnim()->setCurFrame(2);
    EXPECT_EQ(shown(*s), "q2");
    a.curAnim()->setCurFrame(50);
    EXPECT_EQ(a.curAnim()->curFrame(), 2);
    a.curAnim()->setFrameRate(10);
    a.play("q", true);
    a.update(0.1);
    EXPECT_EQ(a.curAnim()->curFrame(), 1);
    // These rates have to hold the frame still as 0 does. Frame 1 is not the last one, so a single
    // wrong step would show.
    for (double bad : {-5.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        a.curAnim()->setFrameRate(bad);
        a.update(1);
        EXPECT_EQ(a.curAnim()->curFrame(), 1);
    }
}

TEST_F(Animation, GlobalSpeedAndTimeScaleScaleTheElapsedTime) {
    auto s = spriteWithFrames({"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7"});
    auto& a = *s->animation;
    a.addByPrefix("f", "f", 10, false);
    struct Case {
        double globalSpeed, timeScale, elapsed;
        int curFrame;
    };
    // The frame is elapsed * globalSpeed * timeScale * 10: 0.3 * 2 gives 6, and 0.3 * 2 * 0.5
    // gives 3. Eight frames leave room for 6 without reaching the end, which would hide a wrong
    // speed.
    const Case cases[] = {{1, 1, 0.3, 3}, {2, 1, 0.3, 6}, {0.5, 1, 0.4, 2}, {2, 0.5, 0.3, 3}, {1, 0, 0.5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.globalSpeed) + " x " + std::to_string(c.timeScale));
        FlxAnimationController::globalSpeed = c.globalSpeed;
        a.timeScale = c.timeScale;
        a.play("f", true);
        a.update(c.elapsed);
        EXPECT_EQ(a.curAnim()->curFrame(), c.curFrame);
    }
}

TEST_F(Animation, PlayWithoutForceResumesAndForceRestarts) {
    auto s = spriteWithFrames({"f0", "f1", "f2", "f3"});
    auto& a = *s->animation;
    a.addByPrefix("f", "f", 10, true);
    a.addByPrefix("g", "f", 10, true);
    a.play("f");
    a.update(0.2);
    a.curAnim()->pause();
    a.update(0.5);
    EXPECT_EQ(a.curAnim()->curFrame(), 2);
    // Playing the current animation without force lifts the pause but keeps frame 2, where the
    // first 0.2 s left it.
    a.play("f");
    EXPECT_FALSE(a.curAnim()->paused);
    EXPECT_EQ(a.curAnim()->curFrame(), 2);
    a.play("f", true);
    EXPECT_EQ(a.curAnim()->curFrame(), 0);
    a.update(0.1);
    a.curAnim()->restart();
    EXPECT_EQ(a.curAnim()->curFrame(), 0);
    // Switching away stops the old one, so coming back starts it over.
    a.update(0.1);
    a.play("g");
    a.play("f");
    EXPECT_EQ(a.curAnim()->curFrame(), 0);
    // finish jumps to the last frame even though this animation loops.
    a.curAnim()->finish();
    EXPECT_TRUE(a.curAnim()->finished);
    EXPECT_EQ(shown(*s), "f3");
}

TEST_F(Animation, ReplacingOrRemovingTheCurrentAnimation) {
    auto s = spriteWithFrames({"a0", "a1", "a2", "b0", "b1"});
    auto& a = *s->animation;
    a.addByPrefix("x", "a", 10, true);
    a.play("x");
    a.update(0.2);
    // The replacement carries on from the same place (clamped to its own length).
    a.addByPrefix("x", "b", 10, true);
    // The length falls from three frames to two while frame 2 is showing, so the place is clamped
    // to 1 at once, without waiting for an update.
    ASSERT_NE(a.curAnim(), nullptr);
    EXPECT_EQ(a.curAnim()->frames.size(), 2u);
    EXPECT_EQ(a.curAnim()->curFrame(), 1);
    EXPECT_EQ(shown(*s), "b1");
    a.update(0.1);
    EXPECT_EQ(shown(*s), "b0");
    // Removing the current animation leaves the sprite's picture as it was, and later updates have
    // nothing to advance.
    a.remove("x");
    EXPECT_EQ(a.curAnim(), nullptr);
    EXPECT_EQ(a.name(), "");
    EXPECT_EQ(shown(*s), "b0");
    a.update(1);
    EXPECT_EQ(shown(*s), "b0");
    a.remove("x");
    EXPECT_TRUE(a.getNameList().empty());
}

TEST_F(Animation, NewFramesOnTheSpriteClearTheAnimations) {
    auto s = spriteWithFrames({"a0", "a1"});
    s->animation->addByPrefix("a", "a");
    s->animation->play("a");
    auto other = spriteWithFrames({"z0"});
    // Animations hold indices into the sprite's frame list. The new list has one frame, so index 1
    // of the old animation would point past its end.
    s->setFrames(other->frames());
    EXPECT_EQ(s->animation->curAnim(), nullptr);
    EXPECT_FALSE(s->animation->exists("a"));
    EXPECT_EQ(shown(*s), "z0");
}

TEST_F(Animation, FrameCallbackReportsNameNumberAndIndex) {
    auto s = spriteWithFrames({"x", "idle1", "idle0"});
    auto& a = *s->animation;
    a.addByPrefix("idle", "idle", 10);
    struct Call {
        std::string name;
        int number, index;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    a.callback = [&](const std::string& n, int number, int index) { calls.push_back({n, number, index}); };
    a.play("idle");
    a.update(0.1);
    // The first number counts within the animation, the second within the sheet. Sorting puts
    // idle0 first, from sheet index 2, then idle1 from index 1. The first call comes from play
    // itself.
    EXPECT_EQ(calls, (std::vector<Call>{{"idle", 0, 2}, {"idle", 1, 1}}));
    EXPECT_EQ(a.frameName(), "idle1");
    EXPECT_EQ(a.frameIndex(), 1);
}

TEST_F(Animation, FrameNameShowsThatFrameAndLeavesNoAnimationCurrent) {
    auto s = spriteWithFrames({"a0", "a1", "still"});
    auto& a = *s->animation;
    a.addByPrefix("a", "a", 10);
    a.play("a");
    // An unknown frame name is ignored and the animation stays current. A known one ends it, since
    // the next steps would otherwise replace the chosen frame.
    a.setFrameName("nope");
    EXPECT_EQ(a.name(), "a");
    a.setFrameName("still");
    EXPECT_EQ(a.curAnim(), nullptr);
    EXPECT_EQ(shown(*s), "still");
    a.setFrameIndex(99);
    EXPECT_EQ(shown(*s), "still");
    a.setFrameIndex(0);
    EXPECT_EQ(shown(*s), "a0");
}

// Finish callbacks commonly start the next animation; some tear everything down.
TEST_F(Animation, CallbacksMayPlayRemoveOrClearWhileUpdating) {
    auto s = spriteWithFrames({"checking0", "checking1", "checked0", "checked1"});
    auto& a = *s->animation;
    a.addByPrefix("checking", "checking", 10, false);
    a.addByPrefix("checked", "checked", 10, false);
    // The callback runs inside update and changes the current animation there. Two frames at 10 a
    // second end at 0.2 s, and checked then has to start at its own first frame.
    a.finishCallback = [&](const std::string& name) {
        if (name == "checking") a.play("checked");
    };
    a.play("checking");
    a.update(0.2);
    EXPECT_EQ(a.name(), "checked");
    EXPECT_EQ(shown(*s), "checked0");
    a.update(0.1);
    EXPECT_EQ(shown(*s), "checked1");

    // This takes away the animation that is being updated, so update must not use it once the
    // callback returns.
    a.finishCallback = [&](const std::string&) { a.destroyAnimations(); };
    a.play("checking", true);
    a.update(5);
    EXPECT_EQ(a.curAnim(), nullptr);

    a.addByPrefix("loop", "checked", 10, true);
    // play reports its first frame, so the animation can be gone before play returns, and the
    // update that follows has to cope with having none.
    a.callback = [&](const std::string& name, int, int) { a.remove(name); };
    a.play("loop");
    a.update(5);
    EXPECT_FALSE(a.exists("loop"));
}

TEST_F(Animation, LongStepsAndHugeFrameRatesStayBounded) {
    auto s = spriteWithFrames({"f0", "f1", "f2"});
    auto& a = *s->animation;
    a.addByPrefix("f", "f", 10, true);
    a.play("f");
    // 10000.5 frames: whole turns are dropped, landing where stepping would have.
    a.update(1000.05);
    EXPECT_EQ(a.curAnim()->curFrame(), 10000 % 3);
    a.addByPrefix("fast", "f", 1e12, false);
    a.play("fast");
    // 1e12 frames a second over 1e6 s asks for 1e18 steps, more than a 32-bit int holds and far
    // too many to walk one by one.
    a.update(1e6);
    EXPECT_TRUE(a.curAnim()->finished);
}

TEST_F(Animation, DestroyedControllerIgnoresCalls) {
    auto s = spriteWithFrames({"a0", "a1"});
    auto& a = *s->animation;
    a.addByPrefix("a", "a");
    a.finishCallback = [](const std::string&) {};
    a.play("a");
    // The controller is still called through the reference after this, so destroy has to empty it
    // but leave the object in place. It also drops the finish callback, and with it whatever that
    // captured.
    s->destroy();
    a.update(1);
    a.play("a");
    a.addByPrefix("b", "a");
    EXPECT_EQ(a.curAnim(), nullptr);
    EXPECT_FALSE(a.finishCallback);
    EXPECT_EQ(a.frameIndex(), -1);
}

// Scripts reach the controller and its current animation by name.
TEST_F(Animation, ReachableByName) {
    auto s = spriteWithFrames({"idle0", "idle1", "idle2", "sing0"});
    Dynamic controller = dynamicRef<FlxAnimationController>(s, s->animation.get());
    Reflect::callMethod(controller, "addByPrefix", {Dynamic("idle"), Dynamic("idle"), Dynamic(24), Dynamic(false)});
    // The frame rate and loop arguments are left out, so the call has to fill in defaults. Index 5
    // has no frame, which leaves sing with sing0 alone.
    Reflect::callMethod(
        controller, "addByIndices",
        {Dynamic("sing"), Dynamic("sing"), DynamicConvert<std::vector<int>>::toDynamic({0, 5}), Dynamic("")});
    EXPECT_TRUE(Reflect::getPath(controller, "curAnim").isNull());
    Reflect::callMethod(controller, "play", {Dynamic("idle"), Dynamic(true), Dynamic(false), Dynamic(1)});
    EXPECT_EQ(Reflect::getPath(controller, "curAnim.name").toString(), "idle");
    EXPECT_EQ(Reflect::getPath(controller, "curAnim.curFrame").toInt(), 1);
    EXPECT_EQ(Reflect::getPath(controller, "curAnim.numFrames").toInt(), 3);
    EXPECT_FALSE(Reflect::getPath(controller, "curAnim.looped").toBool());
    // The delay follows from the rate, so reading 1/12 s afterwards shows that the write reached
    // the animation itself.
    Reflect::setPath(controller, "curAnim.frameRate", Dynamic(12.0));
    EXPECT_DOUBLE_EQ(s->animation->curAnim()->delay(), 1.0 / 12);
    EXPECT_TRUE(Reflect::callMethod(controller, "exists", {Dynamic("sing")}).toBool());
    EXPECT_EQ(Reflect::getPath(controller, "frameName").toString(), "idle1");
    // Assigning the name plays that animation, so the sprite changes without a call to play.
    Reflect::setPath(controller, "name", Dynamic("sing"));
    EXPECT_EQ(shown(*s), "sing0");
    Dynamic cls = Dynamic(static_cast<const ClassInfo*>(ClassInfo::of<FlxAnimationController>()));
    Reflect::setField(cls, "globalSpeed", Dynamic(0.5));
    EXPECT_EQ(FlxAnimationController::globalSpeed, 0.5);
}

// A sprite playing from a shared set behaves as one holding its own animations, whether or not it
// has copied the animation it plays yet: each step is done to both and read the same way.
TEST_F(Animation, SharedAnimationsPlayLikeOwnOnes) {
    auto own = spriteWithFrames({"a0", "a1", "a2", "b0", "b1", "b2"});
    own->animation->addByPrefix("a", "a", 10, true);
    own->animation->addByPrefix("b", "b", 10, false);
    auto shared = std::make_shared<FlxSprite>();
    shared->setFrames(own->frames());
    // This has to come after setFrames, because new frames on a sprite clear its animations.
    shared->animation->useAnimations(own->animation->shareAnimations());
    ASSERT_TRUE(shared->animation->usesSharedAnimations());

    std::vector<std::string> calls[2];
    auto read = [&](FlxSprite& s) {
        // Asks the const controller for plain values and for no animation object, so a step that
        // uses it looks at the sprite without taking hold of an animation.
        const FlxAnimationController& a = *s.animation;
        return a.name() + "|" + std::to_string(a.finished()) + "|" + std::to_string(a.flipX()) + "|" + shown(s) + "|" +
               std::to_string(a.frameIndex());
    };
    auto deep = [&](FlxSprite& s) {
        // Asks for the animations themselves, the current one and b, and so covers state that read
        // does not show. A missing one is written as "-", so the two sprites can also agree on
        // having none.
        FlxAnimation* current = s.animation->curAnim();
        FlxAnimation* b = s.animation->getByName("b");
        return read(s) + "|" +
               (current ? std::to_string(current->curFrame()) + std::to_string(current->paused) +
                              std::to_string(current->reversed)
                        : "-") +
               "|" +
               (b ? std::to_string(b->curFrame()) + std::to_string(b->finished) + std::to_string(b->reversed) : "-");
    };
    // The steps run in order on the same two sprites and build on the state left before them, so
    // moving one changes what the later ones test. Playing b reversed from 1, for instance, starts
    // at 2 - 1 = 1 and is cut short when a plays again.
    const std::vector<std::pair<std::string, std::function<std::string(FlxSprite&, int)>>> steps = {
        {"play a",
         [&](FlxSprite& s, int) {
             s.animation->play("a");
             return read(s);
         }},
        {"play b reversed from 1",
         [&](FlxSprite& s, int) {
             s.animation->play("b", false, true, 1);
             return read(s);
         }},
        {"play a again",
         [&](FlxSprite& s, int) {
             s.animation->play("a");
             return read(s);
         }},
        {"b remembers its start", [&](FlxSprite& s, int) { return deep(s); }},
        {"play a without force resumes",
         [&](FlxSprite& s, int) {
             s.animation->play("a");
             return read(s);
         }},
        {"forced from a clamped frame",
         [&](FlxSprite& s, int) {
             // Start 9 is clamped to 2, the last frame of a, so the 0.15 s in the next step wrap
             // the loop to frame 0.
             s.animation->play("a", true, false, 9);
             return read(s);
         }},
        {"update steps on",
         [&](FlxSprite& s, int) {
             s.animation->update(0.15);
             return deep(s);
         }},
        {"callback set after a play",
         [&](FlxSprite& s, int i) {
             s.animation->play("b");
             // Set after play, so the start frame is not recorded but what update reports is.
             // Frame 2 of b has sheet index 5 and is written as b25.
             s.animation->callback = [&calls, i](const std::string& name, int number, int index) {
                 calls[i].push_back(name + std::to_string(number) + std::to_string(index));
             };
             s.animation->update(0.25);
             return deep(s);
         }},
        {"frame by name leaves none current",
         [&](FlxSprite& s, int) {
             s.animation->callback = nullptr;
             s.animation->play("a", true);
             s.animation->setFrameName("b1");
             return deep(s);
         }},
        {"a removed while lent",
         [&](FlxSprite& s, int) {
             s.animation->play("a", true, false, 2);
             // The shared sprite must drop the name for itself alone, because own also plays a in
             // this step and either of the two may go first.
             s.animation->remove("a");
             return deep(s) + std::to_string(s.animation->exists("a"));
         }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        EXPECT_EQ(step(*shared, 1), step(*own, 0));
    }
    EXPECT_EQ(calls[1], calls[0]);
    // Two empty lists would be equal too, so this shows that the callback ran.
    EXPECT_FALSE(calls[0].empty());
}
