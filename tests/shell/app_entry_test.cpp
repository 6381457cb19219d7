/*
 * Checks how a Dynamic configuration turns into the WindowAttributes that Window::create takes.
 * One test passes an empty configuration and pins the defaults, one overrides the attributes by
 * name, and the last carries the defaults into a real window and asks SDL what came of them.
 */
#include "ApplicationMain.h"
#include "core/Dynamic.h"
#include "sys/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

TEST(WindowAttributes, DefaultsAsTheGameOpensItsWindow) {
    const WindowAttributes a = ApplicationMain::windowAttributes(Dynamic());
    EXPECT_EQ(a.title, "Grimtune");
    EXPECT_EQ(a.width, 1280);
    EXPECT_EQ(a.height, 720);
    // An unset position is an empty optional, not 0, because 0 is itself a valid coordinate.
    EXPECT_FALSE(a.x.has_value());
    EXPECT_FALSE(a.y.has_value());
    EXPECT_TRUE(a.resizable);
    for (bool off :
         {a.fullscreen, a.maximized, a.minimized, a.hidden, a.borderless, a.alwaysOnTop, a.allowHighDPI, a.vsync})
        EXPECT_FALSE(off);
    EXPECT_FALSE(a.frameRate.has_value());
    EXPECT_TRUE(a.parameters.isObject());
    EXPECT_TRUE(a.hardware);
    EXPECT_EQ(a.colorDepth, 32);
    EXPECT_TRUE(a.depth);
    EXPECT_TRUE(a.stencil);
    EXPECT_EQ(a.antialiasing, 0);
    EXPECT_EQ(a.background, 0u);
    EXPECT_EQ(a.type, "");
}

TEST(WindowAttributes, ConfigOverridesEveryWindowAndContextAttribute) {
    Dynamic config = Dynamic::object();
    DynObject& o = config.asObject();
    Dynamic parameters = Dynamic::object();
    parameters.asObject().set("fps", Dynamic(30));
    // Every value that has a default checked above differs from it, so an attribute that is not
    // read from the config shows up as a failure. 480.9 must end as 480: the fraction is cut, not
    // rounded. The last entry is an unknown name, which must not upset the others.
    const std::pair<const char*, Dynamic> fields[] = {
        {"title", Dynamic("Other")},
        {"width", Dynamic(640)},
        {"height", Dynamic(480.9)},
        {"x", Dynamic(10)},
        {"y", Dynamic(20)},
        {"resizable", Dynamic(false)},
        {"fullscreen", Dynamic(true)},
        {"maximized", Dynamic(true)},
        {"minimized", Dynamic(true)},
        {"hidden", Dynamic(true)},
        {"borderless", Dynamic(true)},
        {"alwaysOnTop", Dynamic(true)},
        {"allowHighDPI", Dynamic(true)},
        {"frameRate", Dynamic(144)},
        {"element", Dynamic("game")},
        {"parameters", parameters},
        {"hardware", Dynamic(false)},
        {"colorDepth", Dynamic(16)},
        {"depth", Dynamic(false)},
        {"stencil", Dynamic(false)},
        {"vsync", Dynamic(true)},
        {"antialiasing", Dynamic(4)},
        {"background", Dynamic(0x336699)},
        {"type", Dynamic("opengl")},
        {"notAnAttribute", Dynamic(1)},
    };
    for (const auto& [name, value] : fields) o.set(name, value);

    const WindowAttributes a = ApplicationMain::windowAttributes(config);
    EXPECT_EQ(a.title, "Other");
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 480);
    // An empty optional never equals a plain number, so this also proves that the position was
    // set.
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, 20);
    EXPECT_FALSE(a.resizable);
    for (bool on :
         {a.fullscreen, a.maximized, a.minimized, a.hidden, a.borderless, a.alwaysOnTop, a.allowHighDPI, a.vsync})
        EXPECT_TRUE(on);
    EXPECT_EQ(a.frameRate, 144.0);
    EXPECT_EQ(a.element, "game");
    EXPECT_EQ(a.parameters["fps"].toInt(), 30);
    EXPECT_FALSE(a.hardware);
    EXPECT_EQ(a.colorDepth, 16);
    EXPECT_FALSE(a.depth);
    EXPECT_FALSE(a.stencil);
    EXPECT_EQ(a.antialiasing, 4);
    EXPECT_EQ(a.background, 0x336699u);
    EXPECT_EQ(a.type, "opengl");
}

TEST(WindowAttributes, TheGameWindowIsNotHighDpiAware) {
    Window* window = Window::create(ApplicationMain::windowAttributes(Dynamic()));
    ASSERT_NE(window, nullptr);
    // The flag is read back from SDL, so the check covers the step from attributes to window and
    // not just the attribute.
    EXPECT_EQ(SDL_GetWindowFlags(window->handle()) & SDL_WINDOW_ALLOW_HIGHDPI, 0u);
}
