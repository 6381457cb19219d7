/*
 * Drives a game object one frame at a time on a manual clock, feeding it input through SDL's event
 * queue and reading its picture back. Injected events wait in the queue until a step runs the
 * game. Pixel reads share one cached copy of the picture, which stepping or restarting marks
 * stale, so many checks on one frame cost a single read. The window outlives a harness and is
 * reused by the next, while the game, the clock and the queue are renewed.
 */
#include "support/GameHarness.h"

#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "flixel/system/FlxG.h"
#include "sys/Application.h"
#include "sys/Clock.h"
#include "sys/Window.h"

namespace {

// Input events carry this id as their target window; it is 0 when no window exists.
uint32_t windowId() {
    Window* w = Window::current();
    return w != nullptr ? SDL_GetWindowID(w->handle()) : 0;
}

std::string hexColor(uint32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", c);
    return buf;
}

}  // namespace

GameHarness::GameHarness(FlxStateFactory initialState, int width, int height, std::function<void()> prepare)
    : width_(width), height_(height) {
    Application::reset();
    Clock::setManual(true);
    Clock::reset();
    if (Window::current() == nullptr) {
        WindowAttributes attributes;
        attributes.width = 1280;
        attributes.height = 720;
        Window::create(attributes);
    }
    // Events left from an earlier test must not reach this one.
    SDL_PumpEvents();
    // The pump before this moves pending system events into the queue, so the flush drops them as
    // well.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (prepare) prepare();
    game_ = std::make_unique<FlxGame>(width, height, std::move(initialState), 1, 60, 60, true, false);
    game_->retainPicture = true;
}

// The picture is read through the game object, so the dump has to come before the game is
// destroyed.
GameHarness::~GameHarness() {
    if (::testing::Test::HasFailure() && game_) {
        std::string path = dumpPicture();
        if (!path.empty()) std::fprintf(stderr, "picture written to %s\n", path.c_str());
    }
    game_.reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Clock::setManual(false);
    Application::reset();
}

// The old game is destroyed before the clock restarts and prepare runs, so two games do not exist
// at once. The window and the temporary folder are kept.
void GameHarness::restartGame(FlxStateFactory initialState, std::function<void()> prepare) {
    game_.reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Clock::reset();
    if (prepare) prepare();
    game_ = std::make_unique<FlxGame>(width_, height_, std::move(initialState), 1, 60, 60, true, false);
    game_->retainPicture = true;
    pixelsValid_ = false;
}

void GameHarness::step(int frames, double elapsed) {
    for (int i = 0; i < frames; ++i) game_->step(elapsed);
    pixelsValid_ = false;
}

// SDL copies the event into its queue, so passing the address of the local parameter is enough.
void GameHarness::push(SDL_Event event) { SDL_PushEvent(&event); }

void GameHarness::keyDown(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    push(e);
}

void GameHarness::keyUp(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.windowID = windowId();
    e.key.state = SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    push(e);
}

// The step between the two events puts press and release in separate frames; the call therefore
// advances the game by two frames.
void GameHarness::tapKey(SDL_Keycode key, double elapsed) {
    keyDown(key);
    step(1, elapsed);
    keyUp(key);
    step(1, elapsed);
}

void GameHarness::mouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId();
    e.motion.x = x;
    e.motion.y = y;
    push(e);
}

void GameHarness::mouseButton(int x, int y, uint8_t button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId();
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    push(e);
}

void GameHarness::mouseWheel(int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = windowId();
    e.wheel.y = dy;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(e);
}

void GameHarness::controllerButton(int32_t instanceId, uint8_t button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = instanceId;
    e.cbutton.button = button;
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    push(e);
}

void GameHarness::controllerAxis(int32_t instanceId, uint8_t axis, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = instanceId;
    e.caxis.axis = axis;
    e.caxis.value = value;
    push(e);
}

const std::vector<uint32_t>& GameHarness::pixels() {
    if (!pixelsValid_) {
        game_->readPixels(pixels_);
        pixelsValid_ = true;
    }
    return pixels_;
}

// Coordinates outside the picture give 0, which is also transparent black. Rows are stored one
// after another: at width 1280, pixel (20, 40) is element 40 * 1280 + 20 = 51220.
uint32_t GameHarness::pixel(int x, int y) {
    const auto& p = pixels();
    int w = game_->gamePicture().width(), h = game_->gamePicture().height();
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return p[size_t(y) * size_t(w) + size_t(x)];
}

bool GameHarness::writePng(const std::string& path) {
    const auto& p = pixels();
    int w = game_->gamePicture().width(), h = game_->gamePicture().height();
    if (w <= 0 || h <= 0 || p.empty()) return false;
    // The PNG writer wants bytes in the order R, G, B, A, while a pixel holds alpha in its top
    // byte: 0xFF102030 becomes 10 20 30 FF.
    std::vector<uint8_t> rgba(p.size() * 4);
    for (size_t i = 0; i < p.size(); ++i) {
        rgba[i * 4] = uint8_t(p[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(p[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(p[i]);
        rgba[i * 4 + 3] = uint8_t(p[i] >> 24);
    }
    return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

// The environment variable takes precedence over the directory compiled in. A failure to create
// the directory is not reported here; it shows up as a failed write and an empty returned path.
std::string GameHarness::dumpPicture(const std::string& suffix) {
    const char* env = std::getenv("GRIMTUNE_TEST_OUTPUT_DIR");
    std::filesystem::path dir = env != nullptr ? env : GRIMTUNE_TEST_OUTPUT_DIR;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string name = "picture";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests have slashes in their names, which would otherwise be taken as
    // subdirectories.
    for (char& c : name)
        if (c == '/') c = '_';
    std::string path = (dir / (name + suffix + ".png")).string();
    return writePng(path) ? path : std::string();
}

namespace {

::testing::AssertionResult compare(uint32_t actual, uint32_t expected, int tolerance, bool withAlpha) {
    // Channels are compared one at a time from the lowest byte, stopping before alpha at bit 24
    // unless it is wanted. With tolerance 3, 0xFC against 0xFF passes and 0xFB fails.
    for (int shift = 0; shift < (withAlpha ? 32 : 24); shift += 8) {
        int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << hexColor(actual) << " is not within " << tolerance << " of " << hexColor(expected);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult pixelNear(uint32_t actual, uint32_t expected, int tolerance) {
    return compare(actual, expected, tolerance, true);
}

::testing::AssertionResult rgbNear(uint32_t actual, uint32_t expected, int tolerance) {
    return compare(actual, expected, tolerance, false);
}
