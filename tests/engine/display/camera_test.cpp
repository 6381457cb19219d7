/*
 * Runs the gameplay camera in a live scene and checks follow, flash and fade timing, scroll bounds
 * and the mouse as two cameras see it. The lambda given to startScene fills the state; the test
 * then changes an object or the camera, steps some frames and reads scroll, pixels or overlaps.
 * Pointers declared outside the lambda let the test reach those objects later. Camera, cameras and
 * frame rate are reached through the global FlxG, so a changed rate has to be put back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DisplayScene.h"
#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/FlxObject.h"
#include "flixel/FlxSprite.h"
#include "flixel/group/FlxTypedGroup.h"
#include "flixel/input/FlxMouseView.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "input/FlxMouse.h"

// The gameplay camera: lock-on follow of a 1x1 object with lerp 1, focused on a point at once.
TEST(CameraFollow, LockOnWithLerpOneLandsOnTheTargetAtEveryFrameRate) {
    for (int rate : {60, 120, 240}) {
        SCOPED_TRACE(rate);
        std::shared_ptr<FlxObject> pos;
        auto h = startScene([&](FlxState& state) {
            pos = std::make_shared<FlxObject>(0, 0, 1, 1);
            state.add(pos);
            FlxG::camera->follow(pos, FlxCameraFollowStyle::LOCKON, 1);
            FlxG::camera->focusOn(FlxPoint(500, 300));
        });
        FlxG::updateFramerate = rate;
        // Read before the test's own step: the point given to focusOn decides the scroll here, not
        // the followed object at (0, 0).
        EXPECT_DOUBLE_EQ(FlxG::camera->scroll.x, 500 - SCENE_W / 2.0);
        EXPECT_DOUBLE_EQ(FlxG::camera->scroll.y, 300 - SCENE_H / 2.0);
        pos->x = 700;
        pos->y = 400;
        // The step lasts 1/rate seconds to match updateFramerate; with lerp 1 a single frame must
        // cover the whole distance at each rate.
        h->step(1, 1.0 / rate);
        // The object's box ends up in the middle of the view.
        EXPECT_DOUBLE_EQ(FlxG::camera->scroll.x, 700 + 1 - SCENE_W / 2.0);
        // The target moved right and down, so its far edge, 400 + 1, meets the centre, half a
        // pixel past its midpoint.
        EXPECT_DOUBLE_EQ(FlxG::camera->scroll.y, 400 + 1 - SCENE_H / 2.0);
        FlxG::updateFramerate = 60;
    }
}

TEST(CameraFollow, LerpBelowOneEasesAtTheSameSpeedAtAnyFrameRate) {
    // Each call starts a fresh scene, so no scroll carries over. The object begins at the view's
    // centre and jumps 100 to the right; the result is how much of that the camera has closed.
    auto scrollAfter = [](int frames, double elapsed) {
        std::shared_ptr<FlxObject> pos;
        auto h = startScene([&](FlxState& state) {
            pos = std::make_shared<FlxObject>(SCENE_W / 2.0, SCENE_H / 2.0);
            state.add(pos);
            FlxG::camera->follow(pos, FlxCameraFollowStyle::NO_DEAD_ZONE, 0.5);
        });
        pos->x += 100;
        h->step(frames, elapsed);
        return FlxG::camera->scroll.x;
    };
    EXPECT_NEAR(scrollAfter(1, 1.0 / 60), 50, 1e-9);
    // Lerp 0.5 closes half the gap in 1/60 s. Two frames of half that length must together also
    // give 50, as when each leaves 0.7071 of the gap; two full frames give 50 + 25 = 75.
    EXPECT_NEAR(scrollAfter(2, 1.0 / 120), 50, 1e-9);
    EXPECT_NEAR(scrollAfter(2, 1.0 / 60), 75, 1e-9);
}

TEST(CameraEffectsTiming, FlashAndFadeCallBackOnceWhenDone) {
    int flashes = 0, fades = 0;
    auto h = startScene([&](FlxState&) {
        FlxG::camera->flash(0xFFFFFFFF, 0.5, [&] { ++flashes; });
        FlxG::camera->fade(0xFF000000, 1.0, false, [&] { ++fades; });
    });
    // At 60 frames a second, 29 frames are 0.483 s, just short of the flash's 0.5 s. Two more
    // reach 0.517 s, and the 30 after that reach 1.017 s, past the fade's 1 s.
    h->step(29);
    EXPECT_EQ(flashes, 0);
    h->step(2);
    EXPECT_EQ(flashes, 1);
    EXPECT_EQ(fades, 0);
    h->step(30);
    EXPECT_EQ(fades, 1);
    // A finished fade to black stays over the picture; a second one without force is refused.
    EXPECT_TRUE(rgbNear(h->pixel(10, 10), 0xFF000000));
    FlxG::camera->fade(0xFFFFFFFF, 0.1, true, [&] { ++fades; });
    h->step(10);
    EXPECT_EQ(fades, 2);
    EXPECT_EQ(flashes, 1);
}

TEST(CameraBounds, ScrollStaysInsideTheBoundsRectangle) {
    auto h = startScene([](FlxState&) { FlxG::camera->setScrollBoundsRect(0, 0, 1000, 500, true); });
    EXPECT_EQ(FlxG::worldBounds, FlxRect(0, 0, 1000, 500));
    // Both axes start out of range. After a step x is back at 0, and y is 500 - SCENE_H rather
    // than 500, because the view's bottom edge has to stay inside too.
    FlxG::camera->scroll.set(-50, 900);
    h->step();
    EXPECT_DOUBLE_EQ(FlxG::camera->scroll.x, 0);
    EXPECT_DOUBLE_EQ(FlxG::camera->scroll.y, 500 - SCENE_H);
}

// The window is four times the game's size, so game pixel (x, y) is window pixel (4x, 4y).
TEST(MouseOnCameras, PositionAndOverlapPerCamera) {
    std::shared_ptr<FlxCamera> hud;
    std::shared_ptr<FlxSprite> world, fixed;
    std::shared_ptr<FlxTypedGroup<FlxSprite>> group;
    auto h = startScene([&](FlxState& state) {
        // This scroll separates world from screen: the pointer at game x 55 is at world x 155,
        // within the 150 to 170 of world, while fixed ignores the scroll and stays at 50 to 70.
        FlxG::camera->scroll.set(100, 0);
        hud = std::make_shared<FlxCamera>(0, 0, SCENE_W, SCENE_H, 2);
        hud->bgColor = 0;
        FlxG::cameras.add(hud, false);
        world = std::make_shared<FlxSprite>(150, 40);
        world->makeGraphic(20, 20);
        fixed = std::make_shared<FlxSprite>(50, 40);
        fixed->makeGraphic(20, 20);
        fixed->scrollFactor.set(0, 0);
        group = std::make_shared<FlxTypedGroup<FlxSprite>>();
        group->add(world);
        state.add(group);
        state.add(fixed);
    });
    h->mouseMove(55 * 4, 45 * 4);
    h->step();
    FlxMouse& mouse = *FlxG::mouse;
    FlxPoint world0 = FlxMouseView::getWorldPosition(mouse, FlxG::camera.get());
    EXPECT_DOUBLE_EQ(world0.x, 155);
    EXPECT_DOUBLE_EQ(world0.y, 45);
    EXPECT_TRUE(FlxMouseView::overlaps(mouse, *world));
    EXPECT_TRUE(FlxMouseView::overlaps(mouse, *group));
    EXPECT_TRUE(FlxMouseView::overlaps(mouse, *fixed));

    // The zoom-2 camera shows the view's middle half: game pixel (55, 45) is its (107.5, 67.5).
    FlxPoint onHud = FlxMouseView::getScreenPosition(mouse, hud.get());
    // The middle half starts a quarter of the way in, so x is 80 + 55 / 2 = 107.5 and y is 45 + 45
    // / 2 = 67.5. That point lies outside fixed, which ends at (70, 60).
    EXPECT_DOUBLE_EQ(onHud.x, 107.5);
    EXPECT_DOUBLE_EQ(onHud.y, 67.5);
    EXPECT_FALSE(FlxMouseView::overlaps(mouse, *fixed, hud.get()));

    // A member that does not exist is not under the pointer.
    world->exists = false;
    EXPECT_FALSE(FlxMouseView::overlaps(mouse, *group));
    // Put back because the scripted overlap below expects the group to be hit again.
    world->exists = true;

    // By name, as a script reaches it.
    Dynamic m = Reflect::field(Dynamic(Type::resolveClass("flixel.FlxG")), "mouse");
    EXPECT_TRUE(Reflect::callMethod(m, "overlaps", {dynamicOf(group)}).toBool());
    EXPECT_FALSE(Reflect::callMethod(m, "overlaps", {dynamicOf(fixed), dynamicOf(hud)}).toBool());
    Dynamic p = Reflect::callMethod(m, "getScreenPosition", {dynamicOf(FlxG::camera)});
    // 55 and not 155: a screen position leaves the camera's scroll out.
    EXPECT_DOUBLE_EQ(Reflect::field(p, "x").toFloat(), 55);
}
