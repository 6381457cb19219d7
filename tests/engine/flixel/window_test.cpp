#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "flixel/FlxSprite.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "gfx/GLSurface.h"
#include "input/FlxMouse.h"
#include "support/GameHarness.h"
#include "sys/Window.h"

namespace {

class Blank : public FlxState {};

void resizeWindow(int w, int h) {
    SDL_SetWindowSize(Window::current()->handle(), w, h);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.windowID = SDL_GetWindowID(Window::current()->handle());
    e.window.data1 = w;
    e.window.data2 = h;
    SDL_PushEvent(&e);
}

}  // namespace

TEST(Letterbox, TheGameAreaKeepsItsShapeInsideItsTarget) {
    struct Case {
        int targetW, targetH;
        FlxGame::Viewport expected;
    };
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720, 1.0}},   {640, 720, {0, 180, 640, 360, 0.5}},  // bars above and below
        {1920, 720, {320, 0, 1280, 720, 1.0}},                                       // bars left and right
        {1024, 768, {0, 96, 1024, 576, 0.8}},  {0, 0, {0, 0, 1280, 720, 1.0}},  // no target yet: the game's own size
    };
    for (const auto& c : cases) {
        const FlxGame::Viewport v = FlxGame::fitViewport(1280, 720, c.targetW, c.targetH);
        EXPECT_EQ(v.x, c.expected.x) << c.targetW << "x" << c.targetH;
        EXPECT_EQ(v.y, c.expected.y) << c.targetW << "x" << c.targetH;
        EXPECT_EQ(v.width, c.expected.width) << c.targetW << "x" << c.targetH;
        EXPECT_EQ(v.height, c.expected.height) << c.targetW << "x" << c.targetH;
        EXPECT_DOUBLE_EQ(v.scale, c.expected.scale);
    }
}

// What SDL reports after a resize or a full-screen change need not be what the window got (with
// no window manager, full screen leaves the window as it was while SDL claims the display's
// size); the game area follows the buffer it is drawn into.
TEST(Letterbox, TheGameAreaFollowsTheWindowsOwnBufferThroughResizesAndFullScreen) {
    auto h = GameHarness::start<Blank>(1280, 720);
    auto surface = [] {
        std::pair<int, int> size{0, 0};
        EXPECT_TRUE(GLSurface::size(size.first, size.second));
        return size;
    };
    auto expectFitted = [&](const char* when) {
        const auto [sw, sh] = surface();
        const FlxGame::Viewport want = FlxGame::fitViewport(1280, 720, sw, sh);
        const auto& v = h->game().viewport();
        EXPECT_EQ(v.x, want.x) << when;
        EXPECT_EQ(v.y, want.y) << when;
        EXPECT_EQ(v.width, want.width) << when;
        EXPECT_EQ(v.height, want.height) << when;
        EXPECT_DOUBLE_EQ(v.scale, want.scale) << when;
        // A click at the middle of the buffer lands in the middle of the game.
        h->mouseMove(sw / 2, sh / 2);
        h->step();
        EXPECT_NEAR(FlxG::mouse->x(), 640, 1) << when;
        EXPECT_NEAR(FlxG::mouse->y(), 360, 1) << when;
    };
    resizeWindow(640, 720);
    h->step();
    expectFitted("resized");

    FlxG::setFullscreen(true);
    h->step();
    expectFitted("full screen");
    FlxG::setFullscreen(false);
    h->step();
    expectFitted("windowed again");

    resizeWindow(1280, 720);
    h->step();
}
