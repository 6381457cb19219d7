/*
 * Runs the black wipe between screens inside a small game and checks its geometry, its timing and
 * who is called when it ends. An outgoing wipe reports through the static finishCallback, while an
 * incoming one closes itself. The callback, the next camera and the two skip flags are static and
 * outlive a game, so the fixture sets them before each start. Time passes only through
 * harness->step(), and the frame counts are chosen to land before or after the end of a wipe.
 */
#include "CustomFadeTransition.h"
#include "MusicBeatState.h"
#include "flixel/FlxSprite.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxTransitionableState.h"
#include "flixel/tweens/FlxTween.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

namespace {
class PlainScreen : public MusicBeatState {
public:
    // Tells how another PlainScreen is made; the reset test expects a new object of this same
    // class.
    PlainScreen() { factory = factoryOf<PlainScreen>(); }
    int created = 0;
    void create() override {
        ++created;
        MusicBeatState::create();
    }
};

// Adds nothing to its base. A type of its own lets a dynamic_cast tell which screen is showing.
class OtherScreen : public MusicBeatState {};

class ThirdScreen : public MusicBeatState {};

class WipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        FlxTransitionableState::skipNextTransIn = false;
        // Lets the first screen open without its incoming wipe, so a test begins with no substate
        // open. It has to be set before the game starts, because creating the screen uses it up.
        FlxTransitionableState::skipNextTransOut = true;
        CustomFadeTransition::finishCallback = nullptr;
        CustomFadeTransition::nextCamera = nullptr;
        harness = GameHarness::start<PlainScreen>();
        harness->step();
    }
    void TearDown() override {
        // The callbacks capture locals of the test body, which are gone by now, and destroying a
        // wipe calls the callback. It must therefore be cleared before the game is taken down.
        CustomFadeTransition::finishCallback = nullptr;
        harness.reset();
    }
    std::unique_ptr<GameHarness> harness;
};
}  // namespace

TEST_F(WipeTest, GeometryFollowsTheCameraZoom) {
    struct Case {
        double zoom;
        int width, height;
        double x;
    };
    // The size is the 1280 x 720 view divided by the zoom, cut to whole pixels, and x centres it:
    // 1280 / 0.7 gives 1828, and (1280 - 1828) / 2 is -274. The zoom is held between 0.05 and 1
    // for this, so 1.5 counts as 1 and 0.01 gives 1280 / 0.05 = 25600.
    const Case cases[] = {
        {1.5, 1280, 720, 0},     {1.0, 1280, 720, 0},          {0.5, 2560, 1440, -640},
        {0.7, 1828, 1028, -274}, {0.01, 25600, 14400, -12160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        FlxG::camera->zoom = c.zoom;
        CustomFadeTransition wipe(0.6, false);
        EXPECT_EQ(wipe.transGradient->width, c.width);
        EXPECT_EQ(wipe.transGradient->height, c.height);
        EXPECT_EQ(wipe.transBlack->height, c.height + 400);
        EXPECT_DOUBLE_EQ(wipe.transGradient->x, c.x);
        EXPECT_DOUBLE_EQ(wipe.transBlack->x, c.x);
        // This wipe lives on the stack and destroy() is not called on it, so its tween is stopped
        // by hand before the object goes out of scope.
        wipe.leTween->cancel();
        wipe.leTween.reset();
    }
    FlxG::camera->zoom = 1;
}

TEST_F(WipeTest, OutgoingWipeCoversTheViewThenCallsBackOnce) {
    int calls = 0;
    auto wipe = std::make_shared<CustomFadeTransition>(0.6, false);
    // Set after the wipe was built, so the count also shows that the callback is read when the
    // wipe ends, not when it is made.
    CustomFadeTransition::finishCallback = [&] { ++calls; };
    EXPECT_DOUBLE_EQ(wipe->transGradient->y, -720);
    // The block is 1120 high (720 + 400) and starts 50 pixels into the gradient, at -1790. The
    // first update moves it flush with the gradient's top, at -1840.
    EXPECT_DOUBLE_EQ(wipe->transBlack->y, -720 - 1120 + 50);
    FlxG::state()->openSubState(wipe);
    // About half way: 0.6 seconds are 36 frames at 60 a second. The 19 frames further down bring
    // the total to 37, just past the end.
    harness->step(18);
    EXPECT_EQ(calls, 0);
    // The block rides on the gradient's top edge from the first update on.
    wipe->update(0);
    EXPECT_DOUBLE_EQ(wipe->transBlack->y, wipe->transGradient->y - wipe->transBlack->height);
    harness->step(19);
    EXPECT_EQ(calls, 1);
    // The gradient stops 50 pixels below the 720-pixel view. The block above it then spans -350 to
    // 770 and covers the view.
    EXPECT_DOUBLE_EQ(wipe->transGradient->y, 770);
    // The view is black all over once the wipe has covered it (the block follows a frame later).
    harness->step();
    EXPECT_TRUE(rgbNear(harness->pixel(640, 360), 0xFF000000));
    EXPECT_TRUE(rgbNear(harness->pixel(5, 5), 0xFF000000));
    // Torn down after completing, it calls back a second time.
    wipe->destroy();
    EXPECT_EQ(calls, 2);
}

TEST_F(WipeTest, DestroyBeforeTheEndStillSwitchesOnce) {
    int calls = 0;
    CustomFadeTransition::finishCallback = [&] { ++calls; };
    auto wipe = std::make_shared<CustomFadeTransition>(0.6, false);
    // The wipe was neither opened nor stepped, so this one call can only come from destroy().
    wipe->destroy();
    EXPECT_EQ(calls, 1);
    // With no callback set, destroy() has to do without one, and the count stays where it was.
    CustomFadeTransition::finishCallback = nullptr;
    auto quiet = std::make_shared<CustomFadeTransition>(0.6, false);
    quiet->destroy();
    EXPECT_EQ(calls, 1);
}

TEST_F(WipeTest, IncomingWipeClosesItselfWithoutTheCallback) {
    int calls = 0;
    CustomFadeTransition::finishCallback = [&] { ++calls; };
    auto wipe = std::make_shared<CustomFadeTransition>(0.7, true);
    // An incoming wipe does not keep its tween in leTween, so its end is watched through the
    // substate instead.
    EXPECT_EQ(wipe->leTween, nullptr);
    // One block height above the top of the view: 720 + 400 = 1120.
    EXPECT_DOUBLE_EQ(wipe->transGradient->y, -1120);
    FlxG::state()->openSubState(wipe);
    // 0.7 seconds are 42 frames at 60 a second: the wipe is still open after 30 and gone after 44.
    harness->step(30);
    EXPECT_NE(FlxG::state()->subState, nullptr);
    harness->step(14);
    EXPECT_EQ(FlxG::state()->subState, nullptr);
    EXPECT_EQ(calls, 0);
}

TEST_F(WipeTest, NextCameraIsUsedByOneWipeOnly) {
    auto cam = std::make_shared<FlxCamera>();
    CustomFadeTransition::nextCamera = cam;
    CustomFadeTransition first(0.7, true);
    // The first wipe took the camera and cleared nextCamera while it was built, so this one gets
    // no camera of its own.
    CustomFadeTransition second(0.7, true);
    ASSERT_EQ(first.transBlack->cameras.size(), 1u);
    EXPECT_EQ(first.transBlack->cameras[0], cam);
    EXPECT_EQ(first.transGradient->cameras[0], cam);
    EXPECT_TRUE(second.transBlack->cameras.empty());
    EXPECT_EQ(CustomFadeTransition::nextCamera, nullptr);
}

TEST_F(WipeTest, SkipFlagsAreUsedOnce) {
    FlxTransitionableState::skipNextTransIn = true;
    FlxTransitionableState::skipNextTransOut = true;
    MusicBeatState::switchState(std::make_shared<OtherScreen>());
    // The flag is cleared inside switchState() itself, before a frame has run.
    EXPECT_FALSE(FlxTransitionableState::skipNextTransIn);
    harness->step();
    EXPECT_NE(dynamic_cast<OtherScreen*>(FlxG::state().get()), nullptr);
    // skipNextTransOut is consumed by OtherScreen's create.
    EXPECT_EQ(FlxG::state()->subState, nullptr);
    EXPECT_FALSE(FlxTransitionableState::skipNextTransOut);

    // Both flags are used up now, so this switch opens a wipe, and OtherScreen stays the current
    // screen while the wipe runs.
    MusicBeatState::switchState(std::make_shared<ThirdScreen>());
    harness->step();
    EXPECT_NE(dynamic_cast<CustomFadeTransition*>(FlxG::state()->subState.get()), nullptr);
    EXPECT_NE(dynamic_cast<OtherScreen*>(FlxG::state().get()), nullptr);
}

TEST_F(WipeTest, TwoSwitchesBeforeTheWipeEndsLandOnTheSecond) {
    MusicBeatState::switchState(std::make_shared<OtherScreen>());
    harness->step();
    // Comes one frame later, with the first wipe still under way. The 40 frames that follow are
    // enough for the change of screen but not for the new screen's own wipe to end.
    MusicBeatState::switchState(std::make_shared<ThirdScreen>());
    harness->step(40);
    EXPECT_NE(dynamic_cast<ThirdScreen*>(FlxG::state().get()), nullptr);
    // The new screen opens with its incoming wipe.
    EXPECT_NE(dynamic_cast<CustomFadeTransition*>(FlxG::state()->subState.get()), nullptr);
}

TEST_F(WipeTest, ResetStateMakesAFreshScreen) {
    // Kept only to compare addresses; it is not followed after the reset.
    auto* before = FlxG::state().get();
    MusicBeatState::resetState();
    harness->step(40);
    EXPECT_NE(FlxG::state().get(), before);
    EXPECT_NE(dynamic_cast<PlainScreen*>(FlxG::state().get()), nullptr);
}
