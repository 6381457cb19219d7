/*
 * Starts small games in a harness, lets them draw and compares single screen pixels with expected
 * colours, so the whole path from sprite through camera to window is covered. A set-up function
 * builds the scene when the scripted state is created. A test then calls step() to run frames and
 * reads the result with pixel(). Changes made later to a sprite or camera need another step()
 * before they can be seen. Cameras are reached through the global FlxG, which is also how a test
 * body changes them after start-up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "flixel/FlxSprite.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "support/GameHarness.h"
#include "support/ScriptedState.h"

namespace {

constexpr int W = 320;
constexpr int H = 180;

// A state that runs a set-up function in create().
std::unique_ptr<GameHarness> startWith(std::function<void(FlxState&)> setup) {
    // The inner lambda holds its own copy of setup, so the harness can call it after startWith has
    // returned and its parameter is gone.
    return std::make_unique<GameHarness>([setup] { return std::make_shared<ScriptedState>(setup); }, W, H);
}

// One screen pixel and the ARGB colour it must show once the frame is drawn.
struct Probe {
    int x, y;
    uint32_t expected;
};

// The configure function gets a sprite that already has its picture and position. It may also
// change FlxG::camera, as the scroll cases do.
struct SpriteCase {
    const char* name;
    std::function<void(FlxSprite&)> configure;
    std::vector<Probe> probes;
};

}  // namespace

// A 20x10 white block at (50, 40) on black, changed one way per case.
TEST(SpriteRendering, TransformAndColourGiveExpectedPixels) {
    const uint32_t BLACK = 0xFF000000, WHITE = 0xFFFFFFFF;
    const std::vector<SpriteCase> cases = {
        {"position",
         [](FlxSprite&) {},
         {{50, 40, WHITE}, {69, 49, WHITE}, {49, 40, BLACK}, {70, 49, BLACK}, {60, 50, BLACK}}},
        {"scale about the centre",
         [](FlxSprite& s) { s.scale.set(2, 2); },
         // origin (10, 5): the 40x20 picture spans 40..80 x 35..55
         {{41, 36, WHITE}, {78, 54, WHITE}, {38, 45, BLACK}, {82, 45, BLACK}, {60, 33, BLACK}}},
        {"quarter turn about the centre",
         [](FlxSprite& s) { s.angle = 90; },
         // turned to 10x20 around (60, 45): 55..65 x 35..55
         {{60, 36, WHITE}, {60, 54, WHITE}, {52, 45, BLACK}, {68, 45, BLACK}}},
        {"tint and alpha",
         [](FlxSprite& s) {
             // Over black, half alpha halves each tint channel: FF becomes 80, 80 becomes 40 and
             // 00 stays, which gives 804000.
             s.color = 0xFFFF8000;
             s.alpha = 0.5;
         },
         {{55, 45, 0xFF804000}}},
        {"alpha clamps above one", [](FlxSprite& s) { s.alpha = 3.0; }, {{55, 45, WHITE}}},
        {"colour offsets after the tint",
         [](FlxSprite& s) {
             // The black tint multiplies white down to zero, then the offset adds 200 (C8) to
             // blue. If the offset came before the tint, it would be multiplied away and the pixel
             // would be black.
             s.color = 0xFF000000;
             s.setColorTransform(0, 0, 0, 1, 0, 0, 200, 0);
         },
         {{55, 45, 0xFF0000C8}}},
        {"clip rectangle in frame pixels",
         [](FlxSprite& s) { s.clipRect = FlxRect(0, 0, 10, 10); },
         {{52, 45, WHITE}, {65, 45, BLACK}}},
        {"flipX mirrors the picture",
         [](FlxSprite& s) { s.flipX = true; },
         // left half of the picture is blue (see below), so after the flip the right half is
         {{52, 45, WHITE}, {67, 45, 0xFF0000FF}}},
        {"scroll factor 0 ignores the camera scroll",
         [](FlxSprite& s) {
             // With factor 0 the block stays at (50, 40). The next case has the same scroll with
             // the default factor and finds the block at (20, 10).
             s.scrollFactor.set(0, 0);
             FlxG::camera->scroll.set(30, 30);
         },
         {{50, 40, WHITE}}},
        {"camera scroll moves the world",
         [](FlxSprite&) { FlxG::camera->scroll.set(30, 30); },
         {{20, 10, WHITE}, {50, 40, BLACK}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing c by reference is enough here, because the harness is destroyed at the end of
        // the loop pass, while c still exists.
        auto h = startWith([&](FlxState& state) {
            state.setBgColor(BLACK);
            auto s = std::make_shared<FlxSprite>(50, 40);
            s->makeGraphic(20, 10, WHITE);
            // Paints the picture's left half blue before the flip. On screen the blue then covers
            // x 60..70, so 67 is blue and 52 is white.
            if (std::string(c.name) == "flipX mirrors the picture")
                s->pixels()->fillRect(FlxRect(0, 0, 10, 10), 0xFF0000FF);
            c.configure(*s);
            state.add(s);
        });
        h->step();
        for (const auto& p : c.probes)
            EXPECT_TRUE(rgbNear(h->pixel(p.x, p.y), p.expected)) << "at " << p.x << "," << p.y;
    }
}

// Both sprites ask for the same size and colour, which is the request a graphics cache keyed on
// those values would answer with one shared bitmap.
TEST(SpriteRendering, GraphicsFromMakeGraphicAreNeverShared) {
    auto h = startWith([](FlxState& state) {
        auto a = std::make_shared<FlxSprite>(0, 0);
        a->makeGraphic(10, 10, 0xFFFFFFFF);
        auto b = std::make_shared<FlxSprite>(20, 0);
        b->makeGraphic(10, 10, 0xFFFFFFFF);
        // Drawing into one must not show up in the other.
        a->pixels()->fillRect(FlxRect(0, 0, 10, 10), 0xFFFF0000);
        state.add(a);
        state.add(b);
    });
    h->step();
    EXPECT_TRUE(rgbNear(h->pixel(5, 5), 0xFFFF0000));
    EXPECT_TRUE(rgbNear(h->pixel(25, 5), 0xFFFFFFFF));
}

// Camera 1 (opaque, zoom 1) shows a full-screen red sprite; camera 2 (transparent background,
// zoom 2, scrolled) shows a green block over it.
TEST(CameraCompositing, CamerasComposeInOrderWithTheirZoomAndScroll) {
    // Declared outside the set-up function so that the test can change the camera again between
    // later steps.
    std::shared_ptr<FlxCamera> top;
    auto h = startWith([&](FlxState& state) {
        FlxG::camera->bgColor = 0xFF000000;
        top = std::make_shared<FlxCamera>(0, 0, W, H, 2);
        top->bgColor = FlxColor::TRANSPARENT;
        top->scroll.set(10, 0);
        // With false, sprites that name no camera are not drawn by this one. The later probe at
        // (200, 150) relies on it: it must show the top camera's blue fill, not the red sprite.
        FlxG::cameras.add(top, false);

        auto back = std::make_shared<FlxSprite>(0, 0);
        back->makeGraphic(W, H, 0xFFFF0000);
        state.add(back);

        // On screen x is (120 - 10 scroll - 80 view offset) * 2 = 60 and y is (60 - 45) * 2 = 30.
        // The 10-pixel block becomes 20 pixels wide and high.
        auto block = std::make_shared<FlxSprite>(120, 60);
        block->makeGraphic(10, 10, 0xFF00FF00);
        block->setCamera(top);
        state.add(block);
    });
    h->step();
    // Screen position (110, 60); zoom 2 about the centre (view offset 80, 45): 60..80 x 30..50.
    EXPECT_TRUE(rgbNear(h->pixel(61, 31), 0xFF00FF00));
    EXPECT_TRUE(rgbNear(h->pixel(78, 48), 0xFF00FF00));
    EXPECT_TRUE(rgbNear(h->pixel(58, 40), 0xFFFF0000));
    EXPECT_TRUE(rgbNear(h->pixel(82, 40), 0xFFFF0000));
    EXPECT_TRUE(rgbNear(h->pixel(200, 150), 0xFFFF0000));

    // The top camera with an opaque background hides the one below.
    top->bgColor = 0xFF0000FF;
    // The new background reaches the screen only when a frame is drawn, so step comes before the
    // probes.
    h->step();
    EXPECT_TRUE(rgbNear(h->pixel(200, 150), 0xFF0000FF));
    EXPECT_TRUE(rgbNear(h->pixel(70, 40), 0xFF00FF00));

    // A camera that is not visible is not composited.
    top->visible = false;
    h->step();
    EXPECT_TRUE(rgbNear(h->pixel(70, 40), 0xFFFF0000));
}

TEST(CameraCompositing, CameraPositionAndSizePlaceItsPicture) {
    auto h = startWith([](FlxState& state) {
        FlxG::camera->bgColor = 0xFF000000;
        // The camera's picture covers 100..140 x 50..80 on screen. A sprite at its world origin
        // therefore appears at 100..110 x 50..60.
        auto small = std::make_shared<FlxCamera>(100, 50, 40, 30, 1);
        small->bgColor = 0xFF0000FF;
        FlxG::cameras.add(small, false);
        auto s = std::make_shared<FlxSprite>(0, 0);
        s->makeGraphic(10, 10, 0xFFFFFFFF);
        s->setCamera(small);
        state.add(s);
    });
    h->step();
    // The probes go from just left of the small camera, to the sprite, to the camera's own
    // background, to just right of it. Outside it the main camera's black must remain.
    EXPECT_TRUE(rgbNear(h->pixel(99, 60), 0xFF000000));
    EXPECT_TRUE(rgbNear(h->pixel(105, 55), 0xFFFFFFFF));
    EXPECT_TRUE(rgbNear(h->pixel(120, 70), 0xFF0000FF));
    EXPECT_TRUE(rgbNear(h->pixel(141, 70), 0xFF000000));
}

TEST(CameraEffects, FadeAndFlashCoverThePicture) {
    auto h = startWith([](FlxState& state) {
        FlxG::camera->bgColor = 0xFF000000;
        auto s = std::make_shared<FlxSprite>(0, 0);
        s->makeGraphic(W, H, 0xFFFFFFFF);
        state.add(s);
    });
    bool faded = false;
    // The fade goes from the picture to black over half a second. The callback reports that it has
    // finished.
    FlxG::camera->fade(0xFF000000, 0.5, false, [&] { faded = true; });
    h->step(15);
    // The low byte is the blue channel, which starts at 255 for white. About half way it should be
    // near 127, and the wide range leaves room for timing and rounding.
    uint32_t half = h->pixel(10, 10) & 0xFF;
    EXPECT_GT(half, 90u);
    EXPECT_LT(half, 170u);
    EXPECT_FALSE(faded);
    h->step(16);
    EXPECT_TRUE(faded);
    EXPECT_TRUE(rgbNear(h->pixel(10, 10), 0xFF000000));

    // The finished fade still covers the picture with black, as the probe above shows, so it is
    // cleared before the flash starts.
    FlxG::camera->stopFX();
    FlxG::camera->flash(0xFFFF0000, 1.0);
    h->step();
    // After one frame the one-second flash has lost about 1/60 of its strength. That lets 255 /
    // 60, about 4, of the white sprite's green and blue through, hence FF0404 with a tolerance of
    // 8.
    EXPECT_TRUE(rgbNear(h->pixel(10, 10), 0xFFFF0404, 8));
}
