/*
 * Makes and owns a single SDL window with its OpenGL context, reached through one static pointer.
 * create() sets the GL attributes, tries for a window with fewer demands each time, then makes the
 * context, and publishes the object only when both exist. The later methods act on that window
 * through SDL. After destroyCurrent() a new create() starts over, with a higher context count.
 */
#include "sys/Window.h"

#include <SDL.h>

#include "core/Log.h"

namespace {

// Returns a reference so that create() and destroyCurrent() can assign the pointer through it.
Window*& currentWindow() {
    static Window* w = nullptr;
    return w;
}

unsigned& generation() {
    static unsigned count = 0;
    return count;
}

}  // namespace

Window* Window::create(const WindowAttributes& attributes) {
    // A second call gets the existing window, and its attributes are ignored.
    if (currentWindow() != nullptr) return currentWindow();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            trace(std::string("Window: SDL video init failed: ") + SDL_GetError());
            return nullptr;
        }
    }
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A depth of 32 asks for 8 bits per colour and 8 of alpha, 24 for 8 and no alpha, 16 for 5 and
    // no alpha.
    int channel = attributes.colorDepth >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attributes.colorDepth >= 32 ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.depth ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attributes.stencil ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, attributes.hardware ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attributes.antialiasing > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attributes.antialiasing > 0 ? attributes.antialiasing : 0);

    // Not HiDPI-aware unless asked: the game area is sized in window pixels.
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (attributes.allowHighDPI) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (attributes.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (attributes.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (attributes.maximized) flags |= SDL_WINDOW_MAXIMIZED;
    if (attributes.minimized) flags |= SDL_WINDOW_MINIMIZED;
    if (attributes.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (attributes.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (attributes.alwaysOnTop) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    const int x = attributes.x.value_or(SDL_WINDOWPOS_CENTERED);
    const int y = attributes.y.value_or(SDL_WINDOWPOS_CENTERED);
    SDL_Window* sdlWindow =
        SDL_CreateWindow(attributes.title.c_str(), x, y, attributes.width, attributes.height, flags);
    if (sdlWindow == nullptr && attributes.antialiasing > 0) {
        // No multisampled visual: an unsmoothed window rather than none.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        sdlWindow = SDL_CreateWindow(attributes.title.c_str(), x, y, attributes.width, attributes.height, flags);
    }
    // If antialiasing was asked for, it is already off here, so a window with both wishes gets up
    // to three attempts.
    if (sdlWindow == nullptr && attributes.hardware) {
        // No accelerated visual: fall back to whatever the driver offers.
        SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 0);
        sdlWindow = SDL_CreateWindow(attributes.title.c_str(), x, y, attributes.width, attributes.height, flags);
    }
    if (sdlWindow == nullptr) {
        trace(std::string("Window: could not create the window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (context == nullptr) {
        trace(std::string("Window: could not create the GL context: ") + SDL_GetError());
        // The window goes too, and the shared pointer is still null, so create() can be called
        // again.
        SDL_DestroyWindow(sdlWindow);
        return nullptr;
    }
    // The swap interval belongs to the current context, so the context is made current first.
    SDL_GL_MakeCurrent(sdlWindow, context);
    SDL_GL_SetSwapInterval(attributes.vsync ? 1 : 0);

    auto* w = new Window();
    w->window_ = sdlWindow;
    w->context_ = context;
    // Kept as asked for, not as granted: antialiasing holds its value even if the retry above
    // dropped it.
    w->attributes_ = attributes;
    currentWindow() = w;
    // Not reset by destroyCurrent(), so the first context is 1 and a remade one is 2.
    ++generation();
    return w;
}

Window* Window::current() { return currentWindow(); }

unsigned Window::contextGeneration() { return generation(); }

void Window::destroyCurrent() {
    // Harmless when there is no window. Pointers obtained earlier from current() dangle
    // afterwards.
    delete currentWindow();
    currentWindow() = nullptr;
}

Window::~Window() {
    // The context goes before the window it was made for.
    if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

void Window::drawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }

void Window::windowSize(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }

void Window::setTitle(const std::string& title) {
    attributes_.title = title;
    SDL_SetWindowTitle(window_, title.c_str());
}

void Window::setFullscreen(bool fullscreen) {
    SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    attributes_.fullscreen = fullscreen;
}

// Asks SDL rather than attributes_. The mask contains the plain fullscreen bit, so either kind of
// fullscreen counts.
bool Window::isFullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::swap() { SDL_GL_SwapWindow(window_); }
