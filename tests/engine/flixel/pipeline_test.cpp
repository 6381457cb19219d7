/*
 * Runs small scenes through the engine and checks what comes out: draw calls, shaders, camera
 * pictures, keys, the frame rate counter and camera follow. startWith wraps a setup lambda in a
 * state that runs it from create. The tests then change objects they still hold, call step, and
 * read pixels, renderer statistics or FlxG. Pixels and statistics show the last frame drawn, so a
 * step has to come between a change and its check. One counter test needs no scene and feeds in
 * frame times directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "flixel/FlxSprite.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxFPS.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "gfx/FlxShader.h"
#include "gfx/Renderer.h"
#include "input/FlxKeyboard.h"
#include "support/GameHarness.h"

namespace {

constexpr int W = 320;
constexpr int H = 180;

class SetupState : public FlxState {
public:
    explicit SetupState(std::function<void(FlxState&)> f) : f_(std::move(f)) {}
    // Setup waits for create instead of running in the constructor, so it can use FlxG::camera and
    // add members to the finished state.
    void create() override { f_(*this); }

private:
    std::function<void(FlxState&)> f_;
};

std::unique_ptr<GameHarness> startWith(std::function<void(FlxState&)> setup) {
    // setup is copied into the factory and again into the state, so neither depends on this
    // function's parameter. Whatever the lambda itself captured by reference must still outlive
    // the harness.
    return std::make_unique<GameHarness>([setup] { return std::make_shared<SetupState>(setup); }, W, H);
}

std::shared_ptr<FlxSprite> block(double x, double y, int w, int h, FlxColor c) {
    auto s = std::make_shared<FlxSprite>(x, y);
    s->makeGraphic(w, h, c);
    return s;
}

}  // namespace

TEST(Batching, QuadsSharingTextureAndStateDrawInOneCall) {
    std::shared_ptr<FlxGraphic> sheet;
    auto h = startWith([&](FlxState& state) {
        sheet = FlxGraphic::fromRectangle(8, 8, 0xFFFFFFFF);
        for (int i = 0; i < 50; ++i) {
            auto s = std::make_shared<FlxSprite>(i * 5, 10, sheet);
            // Angle and alpha differ from sprite to sprite on purpose: neither may split the
            // batch, as only texture and draw state count.
            s->angle = i * 7;
            s->alpha = 0.5 + i * 0.01;
            state.add(s);
        }
    });
    h->step();
    // One call for the sprites; the rest is the game picture itself.
    uint32_t withOneTexture = Renderer::instance().stats().drawCalls;
    EXPECT_LE(withOneTexture, 2u);

    // Alternating blend modes break the batch every time.
    auto& members = FlxG::state()->members;
    // Every second sprite changes to ADD, so no two neighbours share a blend mode and 50 sprites
    // need at least 50 calls. The cast below relies on the state holding nothing but sprites.
    for (size_t i = 0; i < members.size(); i += 2)
        std::static_pointer_cast<FlxSprite>(members[i])->blend = BlendMode::ADD;
    h->step();
    EXPECT_GE(Renderer::instance().stats().drawCalls, 50u);
}

TEST(Shaders, ASpriteShaderReplacesTheFragmentAndABrokenOneFallsBack) {
    const char* vertex = R"(#version 120
attribute vec4 openfl_Position;
attribute vec2 openfl_TextureCoord;
uniform mat4 openfl_Matrix;
varying vec2 uv;
void main() { uv = openfl_TextureCoord; gl_Position = openfl_Matrix * openfl_Position; }
)";
    const char* fragment = R"(#version 120
uniform sampler2D bitmap;
uniform float amount;
varying vec2 uv;
void main() { vec4 c = texture2D(bitmap, uv); gl_FragColor = vec4(c.g, amount, c.r, 1.0) * c.a; }
)";
    class AmountShader : public FlxShader {
    public:
        using FlxShader::FlxShader;
        void applyUniforms(ShaderProgram& p) override { p.setFloat("amount", 0.5f); }
    };
    std::shared_ptr<FlxSprite> good, bad;
    auto h = startWith([&](FlxState& state) {
        good = block(10, 10, 20, 20, 0xFFFF0000);
        good->shader = std::make_shared<AmountShader>(vertex, fragment);
        bad = block(50, 10, 20, 20, 0xFFFF0000);
        // The vertex part is valid, so the build fails on the fragment text alone.
        bad->shader = std::make_shared<FlxShader>(vertex, "this is not glsl");
        state.add(good);
        state.add(bad);
    });
    h->step();
    // For a red sprite c.g is 0, amount is 0.5 and c.r is 1, so the shader gives (0, 0.5, 1),
    // which is 0080FF. The broken shader's sprite keeps its plain red.
    EXPECT_TRUE(rgbNear(h->pixel(20, 20), 0xFF0080FF));
    EXPECT_TRUE(rgbNear(h->pixel(60, 20), 0xFFFF0000));
    EXPECT_TRUE(bad->shader->buildFailed());
}

TEST(CameraCompositing, RotatedAndTranslucentCamerasUseTheirOwnPicture) {
    std::shared_ptr<FlxCamera> cam;
    auto h = startWith([&](FlxState& state) {
        FlxG::camera->bgColor = 0xFFFF0000;
        cam = std::make_shared<FlxCamera>(0, 0, W, H, 1);
        cam->bgColor = 0xFF0000FF;
        FlxG::cameras.add(cam, false);
        auto s = block(0, 0, 20, 20, 0xFF00FF00);
        // Ties the block to the second camera, so it turns with that camera's picture.
        s->setCamera(cam);
        state.add(s);
    });
    cam->alpha = 0.5;
    h->step();
    // This point is clear of the block: half of the blue background over the red one below gives
    // 80 red and 80 blue, with 4 allowed for rounding.
    EXPECT_TRUE(rgbNear(h->pixel(200, 100), 0xFF800080, 4));
    cam->alpha = 1;
    cam->angle = 180;
    h->step();
    // Turned about its centre, the corner block shows in the opposite corner.
    EXPECT_TRUE(rgbNear(h->pixel(W - 5, H - 5), 0xFF00FF00));
    EXPECT_TRUE(rgbNear(h->pixel(5, 5), 0xFF0000FF));
}

TEST(Harness, InjectedKeysReachTheKeyboard) {
    auto h = startWith([](FlxState&) {});
    h->keyDown(SDLK_a);
    h->step();
    EXPECT_TRUE(FlxG::keys->checkStatus(FlxKey::A, FlxInputState::JUST_PRESSED));
    // The release comes after a step of its own, so each state is checked in the frame that
    // received its event.
    h->keyUp(SDLK_a);
    h->step();
    EXPECT_TRUE(FlxG::keys->checkStatus(FlxKey::A, FlxInputState::JUST_RELEASED));
}

TEST(FrameRateCounter, CountsTheFramesOfTheLastSecond) {
    FlxFPS fps;
    // Frames every 20 ms for 2 s: the last second holds 50 of them.
    for (int i = 0; i < 100; ++i) fps.countFrame(i * 20.0);
    // The last frame is at 1980 ms. Frames from 1000 to 1980 make 50; the one at 980, exactly a
    // second old, no longer counts, or there would be 51.
    EXPECT_EQ(fps.currentFPS, 50);
    EXPECT_EQ(fps.text(), "FPS: 50");
    // Then every 40 ms for 1.2 s.
    for (int i = 1; i <= 30; ++i) fps.countFrame(1980 + i * 40.0);
    // The last frame is now at 3180 ms, and those from 2220 to 3180 at 40 ms apart make 25.
    EXPECT_EQ(fps.currentFPS, 25);
}

// The counter draws its white text at (10, 3) over the game, and nothing while hidden.
TEST(FrameRateCounter, DrawsItsTextOnlyWhileVisible) {
    auto h = startWith([](FlxState& state) { state.setBgColor(0xFF000000); });
    auto fps = std::make_shared<FlxFPS>(10, 3, 0xFFFFFFFF);
    h->game().setFpsCounter(fps);
    // Counts nearly white pixels; x1 and y1 are not included. The wide tolerance of 40 also
    // accepts slightly darker ones.
    auto whiteIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (rgbNear(h->pixel(x, y), 0xFFFFFFFF, 40)) ++n;
        return n;
    };
    h->step(3);
    EXPECT_GT(whiteIn(10, 3, 90, 20), 10);
    // Together with the next check, this shows that no text lies above y 3 or left of x 10.
    EXPECT_EQ(whiteIn(0, 0, W, 3), 0);
    EXPECT_EQ(whiteIn(0, 0, 10, H), 0);
    fps->visible = false;
    h->step();
    EXPECT_EQ(whiteIn(0, 0, W, H), 0);
    fps->visible = true;
    h->step();
    EXPECT_GT(whiteIn(10, 3, 90, 20), 10);
    h->game().setFpsCounter(nullptr);
}

TEST(CameraFollow, LockOnKeepsTheTargetAtTheCentre) {
    auto h = startWith([](FlxState&) {});
    auto target = std::make_shared<FlxObject>(500, 300, 1, 1);
    FlxG::camera->follow(target, FlxCameraFollowStyle::LOCKON, 1);
    FlxG::camera->focusOn(target->getMidpoint());
    EXPECT_DOUBLE_EQ(FlxG::camera->scroll.x, 500.5 - W / 2.0);
    // Following keeps the target's box (1 pixel here) in the empty dead zone at the centre.
    target->x = 700;
    h->step();
    // The target came from the left, so its right edge, 700 + 1, meets the centre.
    EXPECT_DOUBLE_EQ(FlxG::camera->scroll.x, 701 - W / 2.0);
    EXPECT_DOUBLE_EQ(FlxG::camera->scroll.y, 301 - H / 2.0);

    // A slower follow closes part of the distance each frame.
    FlxG::camera->followLerp = 0.5;
    target->x = 800;
    h->step();
    // Full lock-on would end at 801; half the way there from 701 is 751.
    EXPECT_DOUBLE_EQ(FlxG::camera->scroll.x, 751 - W / 2.0);

    // A destroyed target stops the follow without touching the camera.
    target.reset();
    h->step();
    EXPECT_DOUBLE_EQ(FlxG::camera->scroll.x, 751 - W / 2.0);
}
