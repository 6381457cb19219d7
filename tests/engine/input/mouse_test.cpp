#include "InputEvents.h"

#include "input/FlxMouse.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace input_events;

TEST(FlxMouseTest, WindowPixelsMapToGamePixelsThroughTheViewport) {
    // A 1280x720 game letterboxed into a 1920x1200 window: scale 1.5, bars of 60 above and below.
    struct Case {
        int windowX, windowY;
        int gameX, gameY;
    };
    const Case cases[] = {
        {0, 60, 0, 0},
        {1919, 1139, 1279, 719},
        {960, 600, 640, 360},
        // In the bars the pointer lies outside the game area; it is not clamped.
        {0, 0, 0, -40},
        {1, 61, 0, 0},
    };
    FlxMouse mouse;
    mouse.setViewport(0.0f, 60.0f, 1.5f);
    for (const Case& c : cases) {
        mouse.onEvent(mouseMotion(c.windowX, c.windowY));
        mouse.update();
        EXPECT_EQ(mouse.gameX(), c.gameX) << c.windowX;
        EXPECT_EQ(mouse.gameY(), c.gameY) << c.windowY;
        // Without a camera of its own the default view is the game area.
        EXPECT_EQ(mouse.x(), c.gameX);
        EXPECT_EQ(mouse.screenY(), c.gameY);
    }
    // A scale of 0 (a window shrunk to nothing) keeps the last usable one.
    mouse.setViewport(0.0f, 60.0f, 0.0f);
    mouse.onEvent(mouseMotion(960, 600));
    mouse.update();
    EXPECT_EQ(mouse.gameX(), 640);
}

TEST(FlxMouseTest, PositionInACameraView) {
    FlxMouse mouse;
    mouse.onEvent(mouseMotion(700, 400));
    mouse.update();
    struct Case {
        FlxPointerCamera camera;
        float screenX, screenY, worldX, worldY;
    };
    const Case cases[] = {
        {{0, 0, 1280, 720, 1, 1, 0, 0}, 700, 400, 700, 400},
        {{100, 50, 1280, 720, 1, 1, 30, -20}, 600, 350, 630, 330},
        // Zoomed in from its initial zoom the view shrinks about its centre.
        {{0, 0, 1280, 720, 2, 1, 0, 0}, (700 + 640) / 2.0f, (400 + 360) / 2.0f, 670, 380},
        // At its initial zoom only the zoom divides.
        {{0, 0, 640, 360, 2, 2, 10, 10}, 350, 200, 360, 210},
    };
    for (const Case& c : cases) {
        FlxPointerPosition s = mouse.getScreenPosition(c.camera);
        FlxPointerPosition w = mouse.getWorldPosition(c.camera);
        EXPECT_FLOAT_EQ(s.x, c.screenX);
        EXPECT_FLOAT_EQ(s.y, c.screenY);
        EXPECT_FLOAT_EQ(w.x, c.worldX);
        EXPECT_FLOAT_EQ(w.y, c.worldY);
    }
    mouse.setDefaultCamera({100, 50, 1280, 720, 1, 1, 30, -20});
    EXPECT_EQ(mouse.screenX(), 600);
    EXPECT_EQ(mouse.x(), 630);
    EXPECT_EQ(mouse.y(), 330);
    EXPECT_EQ(mouse.gameX(), 700);
    // A camera of zoom 0 gives finite numbers.
    FlxPointerPosition p = mouse.getScreenPosition({0, 0, 1280, 720, 0, 1, 0, 0});
    EXPECT_TRUE(std::isfinite(p.x));
}

TEST(FlxMouseTest, ButtonsInThreeStates) {
    FlxMouse mouse;
    mouse.onEvent(mouseButton(true, SDL_BUTTON_LEFT, 10, 10));
    mouse.onEvent(mouseButton(true, SDL_BUTTON_RIGHT, 10, 10));
    mouse.update();
    EXPECT_TRUE(mouse.justPressed());
    EXPECT_TRUE(mouse.pressed());
    EXPECT_TRUE(mouse.justPressedRight());
    EXPECT_FALSE(mouse.pressedMiddle());
    mouse.onEvent(mouseButton(true, SDL_BUTTON_MIDDLE, 10, 10));
    mouse.onEvent(mouseButton(false, SDL_BUTTON_RIGHT, 10, 10));
    // Side buttons are not among the three.
    mouse.onEvent(mouseButton(true, SDL_BUTTON_X1, 10, 10));
    mouse.update();
    EXPECT_FALSE(mouse.justPressed());
    EXPECT_TRUE(mouse.pressed());
    EXPECT_TRUE(mouse.justPressedMiddle());
    EXPECT_TRUE(mouse.justReleasedRight());
    EXPECT_FALSE(mouse.pressedRight());
    mouse.onEvent(mouseButton(false, SDL_BUTTON_LEFT, 10, 10));
    mouse.update();
    EXPECT_TRUE(mouse.justReleased());
    mouse.update();
    EXPECT_FALSE(mouse.justReleased());
    EXPECT_FALSE(mouse.justReleasedRight());
}

// What the switch and a reset hide from the button queries, the buttons as pressed keep.
TEST(FlxMouseTest, TheButtonsAsPressedHearWhatTheSwitchAndAResetHide) {
    const struct {
        const char* what;
        bool offBeforeThePress;
        bool resetAfterIt;
    } cases[] = {
        {"switched off", true, false},
        {"reset", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlxMouse mouse;
        mouse.enabled = !c.offBeforeThePress;
        mouse.onEvent(mouseButton(true, SDL_BUTTON_LEFT, 10, 10));
        if (c.resetAfterIt) mouse.reset();
        mouse.update();
        EXPECT_FALSE(mouse.justPressed());
        EXPECT_TRUE(mouse.checkAsPressed(FlxMouseButtonID::LEFT, FlxInputState::JUST_PRESSED));
        EXPECT_FALSE(mouse.checkAsPressed(FlxMouseButtonID::RIGHT, FlxInputState::PRESSED));
        mouse.onEvent(mouseButton(false, SDL_BUTTON_LEFT, 10, 10));
        mouse.update();
        EXPECT_FALSE(mouse.justReleased());
        EXPECT_TRUE(mouse.checkAsPressed(FlxMouseButtonID::LEFT, FlxInputState::JUST_RELEASED));
    }
}

TEST(FlxMouseTest, WheelCountsNotchesOfOneFrame) {
    FlxMouse mouse;
    mouse.update();
    EXPECT_EQ(mouse.wheel(), 0);
    mouse.onEvent(mouseWheel(1));
    mouse.onEvent(mouseWheel(2));
    mouse.onEvent(mouseWheel(-1, true));
    mouse.update();
    EXPECT_EQ(mouse.wheel(), 4);
    mouse.update();
    EXPECT_EQ(mouse.wheel(), 0);
    mouse.onEvent(mouseWheel(-2));
    mouse.update();
    EXPECT_EQ(mouse.wheel(), -2);
}

TEST(FlxMouseTest, JustMovedWhenTheGamePixelChanged) {
    FlxMouse mouse;
    mouse.setViewport(0, 0, 2.0f);
    mouse.onEvent(mouseMotion(10, 10));
    mouse.update();
    EXPECT_TRUE(mouse.justMoved());
    mouse.update();
    EXPECT_FALSE(mouse.justMoved());
    // Within the same game pixel.
    mouse.onEvent(mouseMotion(11, 11));
    mouse.update();
    EXPECT_FALSE(mouse.justMoved());
    mouse.onEvent(mouseMotion(12, 11));
    mouse.update();
    EXPECT_TRUE(mouse.justMoved());
}

TEST(FlxMouseTest, VisibilityWithoutAWindowIsKept) {
    FlxMouse mouse;
    EXPECT_TRUE(mouse.visible());
    mouse.setVisible(false);
    EXPECT_FALSE(mouse.visible());
}
