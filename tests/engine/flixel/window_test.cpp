#include <gtest/gtest.h>

#include <memory>

#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/FlxState.h"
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

TEST(Letterbox, TheGameAreaKeepsItsShapeInsideAResizedWindow) {
    auto h = GameHarness::start<Blank>(1280, 720);
    struct Case {
        int windowW, windowH;
        FlxGame::Viewport expected;
    };
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720, 1.0}},
        {640, 720, {0, 180, 640, 360, 0.5}},   // bars above and below
        {1920, 720, {320, 0, 1280, 720, 1.0}}, // bars left and right
    };
    for (const auto& c : cases) {
        resizeWindow(c.windowW, c.windowH);
        h->step();
        int dw = 0, dh = 0;
        Window::current()->drawableSize(dw, dh);
        if (dw != c.windowW || dh != c.windowH) GTEST_SKIP() << "the video driver does not resize its surface";
        const auto& v = h->game().viewport();
        EXPECT_EQ(v.x, c.expected.x) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(v.y, c.expected.y) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(v.width, c.expected.width) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(v.height, c.expected.height) << c.windowW << "x" << c.windowH;
        EXPECT_DOUBLE_EQ(v.scale, c.expected.scale);
    }
    resizeWindow(1280, 720);
    h->step();
}
