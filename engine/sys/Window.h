#pragma once

#include <string>

struct SDL_Window;

struct WindowAttributes {
    std::string title = "Grimtune";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = false;
    int colorDepth = 32;
    int depthBits = 24;
    int stencilBits = 8;
    bool hardware = true;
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

    SDL_Window* handle() const { return window_; }
    const WindowAttributes& attributes() const { return attributes_; }
    // Size of the drawable area in pixels.
    void drawableSize(int& w, int& h) const;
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
