#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "flixel/FlxSprite.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "gfx/DrawList.h"
#include "gfx/Framebuffer.h"
#include "gfx/Renderer.h"
#include "support/GameHarness.h"
#include "support/ScriptedState.h"

// The renderer warms its programs up at start-up by drawing into a corner of each kind of
// target. The pictures must not know it happened: not the targets it drew into, and not the
// frames drawn after it.
namespace {

constexpr int W = 320;
constexpr int H = 200;

// Something of every way the engine draws: smoothed and sharp textures of even and odd sizes,
// small sprites (points), colour offsets, a hue shift, added light, and a translucent camera
// drawn through a picture of its own.
void scene(FlxState& s) {
    FlxG::camera->bgColor = 0xFF203040;
    auto add = [&s](double x, double y, int w, int h, FlxColor color) {
        auto sprite = std::make_shared<FlxSprite>(x, y);
        sprite->makeGraphic(w, h, color);
        s.add(sprite);
        return sprite;
    };
    add(8, 8, 128, 64, 0xFFC04020)->antialiasing = true;
    add(150, 10, 37, 23, 0xFF20C040)->angle = 20;
    for (int i = 0; i < 6; ++i) add(10 + i * 14, 90, 8, 8, 0xFFE0E0E0)->alpha = 0.3 + 0.1 * i;
    add(110, 90, 30, 30, 0xFF808080)->setColorTransform(1, 0.5, 0.5, 1, 60, 0, 20);
    auto shifted = add(150, 90, 40, 30, 0xFF3070D0);
    shifted->hsvShift = std::make_shared<HsvShift>(HsvShift{0.25, 0.1, -0.2, false, nullptr});
    add(60, 40, 90, 50, 0xFF402000)->blend = BlendMode::ADD;
    auto camera = std::make_shared<FlxCamera>(200, 120, 100, 60, 1);
    camera->bgColor = 0xFF600060;
    camera->alpha = 0.6;
    FlxG::cameras.add(camera, false);
    auto onCamera = add(10, 10, 50, 30, 0xFF00E0E0);
    onCamera->setCamera(camera);
}

std::vector<uint32_t> readBack(Framebuffer& target) {
    std::vector<uint32_t> pixels;
    target.readPixels(pixels);
    return pixels;
}

}  // namespace

TEST(RendererWarmUp, LeavesTargetsAndLaterFramesAsTheyWere) {
    GameHarness h([] { return std::make_shared<ScriptedState>(scene); }, W, H);
    h.step(2);
    const std::vector<uint32_t> before = h.pixels();
    Renderer& r = Renderer::instance();
    Renderer::checkError("before the warm-up");

    // A see-through colour shows any change to colour or coverage.
    Framebuffer offscreen;
    ASSERT_TRUE(offscreen.ensureSize(3, 3));
    r.beginPass(&offscreen, 0, 0, 3, 3, 3, 3);
    r.clear(0x80406080);
    const std::vector<uint32_t> cleared = readBack(offscreen);
    r.warmUp(&offscreen);
    EXPECT_EQ(readBack(offscreen), cleared);

    r.beginPass(nullptr, 0, 0, W, H, W, H);
    r.clear(0xFF305070);
    std::vector<uint32_t> window, warmedWindow;
    r.readWindowPixels(0, 0, 3, 3, window);
    r.warmUp(nullptr);
    r.readWindowPixels(0, 0, 3, 3, warmedWindow);
    EXPECT_EQ(warmedWindow, window);
    EXPECT_FALSE(Renderer::checkError("the warm-up"));

    // Whatever the warm-up left bound or set, the next frame draws as the last did.
    h.step(1);
    const std::vector<uint32_t>& after = h.pixels();
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    for (size_t i = 0; i < after.size(); ++i) differing += after[i] != before[i];
    EXPECT_EQ(differing, 0);
    // The scene draws something of each kind (not a blank picture compared with itself).
    EXPECT_NE(h.pixel(20, 20), h.pixel(5, 5));
    EXPECT_NE(h.pixel(250, 140), h.pixel(5, 5));
    h.dumpPicture();
}
