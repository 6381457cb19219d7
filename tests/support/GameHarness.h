#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxState.h"
#include "support/TestGameFolder.h"

// Runs the real game loop headless for a test: a temporary game folder, a manual clock, a game
// started with the given state, frames stepped with a fixed elapsed, input injected through SDL's
// event queue and the composed picture read back. When the test has failed by the time the
// harness goes away, the last picture is written as a PNG to GRIMTUNE_TEST_OUTPUT_DIR.
class GameHarness {
public:
    // `prepare` runs in the game folder before the game object exists, as the application entry
    // loads the asset libraries before it creates the game with its first screen.
    explicit GameHarness(FlxStateFactory initialState, int width = 1280, int height = 720,
                         std::function<void()> prepare = nullptr);
    template <class T> static std::unique_ptr<GameHarness> start(int width = 1280, int height = 720) {
        return std::make_unique<GameHarness>([] { return std::make_shared<T>(); }, width, height);
    }
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    FlxGame& game() { return *game_; }
    // Ends the game object and starts a new one in the same folder (and save home), as the next
    // start of the program would; statics that a real process would start afresh are the test's.
    void restartGame(FlxStateFactory initialState, std::function<void()> prepare = nullptr);
    TestGameFolder& folder() { return folder_; }

    static constexpr double FRAME = 1.0 / 60.0;
    void step(int frames = 1, double elapsed = FRAME);

    // Input through the SDL event queue (delivered at the next step).
    void keyDown(SDL_Keycode key);
    void keyUp(SDL_Keycode key);
    // Down this frame, up the next.
    void tapKey(SDL_Keycode key, double elapsed = FRAME);
    // Window coordinates.
    void mouseMove(int x, int y);
    void mouseButton(int x, int y, uint8_t button, bool down);
    void mouseWheel(int dy);
    void controllerButton(int32_t instanceId, uint8_t button, bool down);
    void controllerAxis(int32_t instanceId, uint8_t axis, int16_t value);
    void push(SDL_Event event);

    // The game picture of the last frame, straight 0xAARRGGBB, FlxG::width x FlxG::height.
    const std::vector<uint32_t>& pixels();
    uint32_t pixel(int x, int y);
    int width() const { return width_; }
    int height() const { return height_; }
    bool writePng(const std::string& path);
    // Writes the picture to GRIMTUNE_TEST_OUTPUT_DIR/<test name><suffix>.png; returns the path.
    std::string dumpPicture(const std::string& suffix = "");

private:
    TestGameFolder folder_;
    std::unique_ptr<FlxGame> game_;
    std::vector<uint32_t> pixels_;
    bool pixelsValid_ = false;
    int width_;
    int height_;
};

// Pixel comparisons with a per-channel tolerance (software rasterisation rounds differently).
::testing::AssertionResult pixelNear(uint32_t actual, uint32_t expected, int tolerance = 3);
// Same, ignoring alpha.
::testing::AssertionResult rgbNear(uint32_t actual, uint32_t expected, int tolerance = 3);
