#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/FlxColor.h"
#include "flixel/system/FlxState.h"
#include "gfx/DrawList.h"
#include "gfx/Framebuffer.h"
#include "sys/EventLoop.h"

class FlxCamera;
class FlxFPS;
class FlxKeyboard;
class FlxMouse;
class FlxGamepadManager;
class FlxSoundFrontEnd;

// The game object: owns the frame loop, the current state and the input/sound services.
// The game area (FlxG::width x FlxG::height) is drawn into its own picture, then fitted into
// the window with letterboxing.
class FlxGame : public EventListener {
public:
    // gameWidth/Height 0: the window's size. zoom is kept for the platform's signature (the game
    // area is always scaled to fit). Opens a window when none exists yet.
    FlxGame(int gameWidth = 0, int gameHeight = 0, FlxStateFactory initialState = nullptr, double zoom = 1,
            int updateFramerate = 60, int drawFramerate = 60, bool skipSplash = true, bool startFullscreen = false);
    ~FlxGame();
    FlxGame(const FlxGame&) = delete;
    FlxGame& operator=(const FlxGame&) = delete;

    // Runs frames paced by the real clock until an exit is requested (window closed or
    // Application::requestExit). Returns the exit code.
    int run();
    // One frame covering exactly elapsed seconds (tests and benchmarks): events, update, draw,
    // present. The tick count advances by elapsed when the clock is manual.
    void step(double elapsed);
    // Renders the game area and presents it, without updating.
    void render();

    std::shared_ptr<FlxState> state() const { return state_; }
    // Every change of screen is asked of the state it leaves once, as it is requested (see
    // admitSwitch), and lands at the start of the next update; the latest request taken is the
    // one that lands. Each gives whether the request was taken.
    bool requestSwitch(std::shared_ptr<FlxState> next);
    bool requestSwitch(FlxStateFactory factory);
    // The current state made anew (its restart factory).
    bool requestReset();
    // A fresh start on the initial state: the sounds go and the reset signals are sent only when
    // it lands.
    bool requestGameReset();
    // Asks the state a change would leave (the current one, or the one being torn down) whether it
    // lets a change to `next` be taken, as FlxState::switchRefusal, and tells it when it does. A
    // refused change is logged and nothing of it is done. A screen that runs a wipe before its
    // change asks here before the wipe and lands the change after it with landSwitch/landReset.
    bool admitSwitch(FlxState* next);
    // Lands a change admitted before, asked no more: the switch to `next`, or the restart of
    // `of` while it is still the current state.
    void landSwitch(std::shared_ptr<FlxState> next);
    void landReset(const FlxState* of);
    const FlxStateFactory& initialState() const { return initialState_; }

    // Frame-rate counter (may be null); shown above the game.
    FlxFPS* fpsCounter() const { return fps_.get(); }
    void setFpsCounter(std::shared_ptr<FlxFPS> counter);
    // Display objects drawn above every camera (in game pixels, unscrolled).
    std::vector<std::shared_ptr<FlxBasic>> overlays;
    // Drawn last of all, above the overlays and the counter, for a question the game puts to the
    // player that nothing else may cover. Its owner updates it; the game only draws it.
    std::weak_ptr<FlxBasic> frontmost;
    // The camera the overlays draw on: outside FlxG::cameras, at the game area's origin, never
    // zoomed, turned, scrolled or filtered, so what draws on it is where the pointer finds it.
    const std::shared_ptr<FlxCamera>& overlayCamera() const { return overlayCamera_; }

    // Where the game area sits in the window: offset and scale (letterboxing).
    struct Viewport {
        int x = 0, y = 0, width = 0, height = 0;
        double scale = 1;
    };
    const Viewport& viewport() const { return viewport_; }
    // The largest area of the game's shape that fits a target of the given pixels, centred.
    static Viewport fitViewport(int gameWidth, int gameHeight, int targetWidth, int targetHeight);
    // Keep the composed game area in a picture of its own (tests read it back). Otherwise the
    // cameras draw straight into the window.
    bool retainPicture = false;
    // The composed game picture of the last frame (straight ARGB, top row first); empty unless
    // retainPicture was set before that frame.
    void readPixels(std::vector<uint32_t>& out);
    Framebuffer& gamePicture() { return gameBuffer_; }
    // Colour of the window around the game area.
    FlxColor letterboxColor = FlxColor::BLACK;

    bool focused() const { return focused_; }
    // The frame rate while the window has lost the focus. The game's own rates
    // (FlxG::updateFramerate, FlxG::drawFramerate) stay as they are; the loop only runs no faster
    // than this until the focus comes back.
    int focusLostFramerate = 10;
    // The rate the loop paces its frames at now.
    int currentFramerate() const;
    // Whether the loop reached the end of a frame at least once.
    uint64_t frameCount() const { return frameCount_; }

    // The window's events, handed over by the event loop.
    void onWindowEvent(WindowEvent event) override;

private:
    void update(double elapsed);
    void draw();
    void switchStateNow();
    void updateViewport();
    void onFocusChange(bool focused);

    FlxStateFactory initialState_;
    std::shared_ptr<FlxState> state_;
    std::shared_ptr<FlxState> requestedState_;
    // The state torn down by the switch under way: what is asked for meanwhile is asked of it.
    FlxState* leaving_ = nullptr;
    FlxStateFactory requestedFactory_;
    bool switchRequested_ = false;
    bool resetGameRequested_ = false;
    bool focused_ = true;
    uint64_t frameCount_ = 0;

    std::unique_ptr<FlxKeyboard> keys_;
    std::unique_ptr<FlxMouse> mouse_;
    std::unique_ptr<FlxGamepadManager> gamepads_;
    struct SoundDeleter {
        void operator()(FlxSoundFrontEnd* sound) const;
    };
    std::unique_ptr<FlxSoundFrontEnd, SoundDeleter> sound_;
    std::shared_ptr<FlxFPS> fps_;
    std::shared_ptr<FlxCamera> overlayCamera_;

    Framebuffer gameBuffer_;
    DrawList compositeList_;
    std::vector<std::shared_ptr<FlxCamera>> renderOrder_;
    Viewport viewport_;
    // Pixels of the window's own buffer, as last measured by updateViewport.
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
};
