#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Dynamic.h"

struct SDL_Window;

struct WindowAttributes {
    std::string title = "Grimtune";
    int width = 1280;
    int height = 720;
    // Not set: the platform places the window.
    std::optional<int> x;
    std::optional<int> y;
    bool resizable = true;
    bool fullscreen = false;
    bool maximized = false;
    bool minimized = false;
    bool hidden = false;
    bool borderless = false;
    bool alwaysOnTop = false;
    bool allowHighDPI = false;
    // Not set: the game's own frame rate paces the window.
    std::optional<double> frameRate;
    // Where the window would sit in a page on a web platform; kept, with no meaning on a desktop.
    std::string element;
    Dynamic parameters = Dynamic::object();

    // The rendering context.
    bool hardware = true;
    int colorDepth = 32;
    bool depth = true;
    bool stencil = true;
    bool vsync = false;
    // Samples per pixel of the window's buffer; 0 for none.
    int antialiasing = 0;
    // 0xRRGGBB; kept for the renderer, which clears every frame to the cameras' colours anyway.
    uint32_t background = 0;
    // Not set (""): the platform's default renderer, the only one there is here.
    std::string type;
};

// The one game window with its OpenGL compatibility context. Created once at start-up;
// the context is current on the game thread for the program's life.
class Window {
public:
    // Initialises SDL video on first use. Returns nullptr (and traces why) when no window could
    // be made.
    static Window* create(const WindowAttributes& attributes);
    static Window* current();
    static void destroyCurrent();
    // Counts the contexts made so far: a GL name made under another count died with its context.
    static unsigned contextGeneration();

    SDL_Window* handle() const { return window_; }
    const WindowAttributes& attributes() const { return attributes_; }
    // Size of the drawable area in pixels.
    void drawableSize(int& w, int& h) const;
    // Size in window coordinates (those of mouse events), which differ from pixels on high-DPI screens.
    void windowSize(int& w, int& h) const;
    void setTitle(const std::string& title);
    void setFullscreen(bool fullscreen);
    bool isFullscreen() const;
    void swap();

    ~Window();

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    WindowAttributes attributes_;
};
