#pragma once

#include "sys/EventLoop.h"

#include "input/FlxInputState.h"

#include <array>

union SDL_Event;

// What the pointer needs to know of a camera to find itself in the camera's view. The flixel
// cameras hand these numbers over; this floor does not know the camera class.
struct FlxPointerCamera {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float zoom = 1.0f;
    float initialZoom = 1.0f;
    float scrollX = 0.0f;
    float scrollY = 0.0f;
};

struct FlxPointerPosition {
    float x = 0.0f;
    float y = 0.0f;
};

enum class FlxMouseButtonID { LEFT = 0, MIDDLE = 1, RIGHT = 2 };

// The mouse: pointer position in game pixels and in camera views, three buttons, the wheel.
// Events move the raw state between frames; update() turns it into this frame's values.
class FlxMouse : public EventListener {
public:
    bool enabled = true;

    void onEvent(const SDL_Event& event) override;
    // Once per frame, before the state update.
    void update();
    // Every button up for the state queries; the buttons as pressed stay as they are.
    void reset();

    // Window pixels to game pixels: game = (window - offset) / scale. Called on resize.
    void setViewport(float offsetX, float offsetY, float scale);
    // The camera behind x/y and screenX/screenY; until one is given, a camera at the origin at zoom 1.
    void setDefaultCamera(const FlxPointerCamera& camera);

    // Pointer position in game pixels (the game area, whatever the window size).
    int gameX() const { return gameX_; }
    int gameY() const { return gameY_; }
    // Position in the default camera's world and in its view.
    int x() const { return x_; }
    int y() const { return y_; }
    int screenX() const { return screenX_; }
    int screenY() const { return screenY_; }

    FlxPointerPosition getScreenPosition(const FlxPointerCamera& camera) const;
    FlxPointerPosition getWorldPosition(const FlxPointerCamera& camera) const;

    // Wheel notches turned during the last frame, positive upward.
    int wheel() const { return wheel_; }
    // The game-pixel position differs from the previous frame's.
    bool justMoved() const { return justMoved_; }

    const FlxInputTracker& button(FlxMouseButtonID id) const { return buttons_[static_cast<int>(id)]; }
    bool checkStatus(FlxMouseButtonID id, FlxInputState state) const;
    // The button as it was pressed, whatever `enabled` was then or is now and whatever reset():
    // for the game's own readers that a script's switch must not deafen (the way out of a song).
    bool checkAsPressed(FlxMouseButtonID id, FlxInputState state) const;
    bool pressed() const { return checkStatus(FlxMouseButtonID::LEFT, FlxInputState::PRESSED); }
    bool justPressed() const { return checkStatus(FlxMouseButtonID::LEFT, FlxInputState::JUST_PRESSED); }
    bool justReleased() const { return checkStatus(FlxMouseButtonID::LEFT, FlxInputState::JUST_RELEASED); }
    bool pressedMiddle() const { return checkStatus(FlxMouseButtonID::MIDDLE, FlxInputState::PRESSED); }
    bool justPressedMiddle() const { return checkStatus(FlxMouseButtonID::MIDDLE, FlxInputState::JUST_PRESSED); }
    bool justReleasedMiddle() const { return checkStatus(FlxMouseButtonID::MIDDLE, FlxInputState::JUST_RELEASED); }
    bool pressedRight() const { return checkStatus(FlxMouseButtonID::RIGHT, FlxInputState::PRESSED); }
    bool justPressedRight() const { return checkStatus(FlxMouseButtonID::RIGHT, FlxInputState::JUST_PRESSED); }
    bool justReleasedRight() const { return checkStatus(FlxMouseButtonID::RIGHT, FlxInputState::JUST_RELEASED); }

    bool visible() const { return visible_; }
    void setVisible(bool visible);

private:
    void updatePositions();

    float offsetX_ = 0.0f;
    float offsetY_ = 0.0f;
    float scale_ = 1.0f;
    FlxPointerCamera camera_{};

    float windowX_ = 0.0f;
    float windowY_ = 0.0f;
    int pendingWheel_ = 0;

    int gameX_ = 0;
    int gameY_ = 0;
    int x_ = 0;
    int y_ = 0;
    int screenX_ = 0;
    int screenY_ = 0;
    int wheel_ = 0;
    bool justMoved_ = false;
    bool visible_ = true;
    std::array<FlxInputTracker, 3> buttons_{};
    // The same buttons with every press recorded; reset() leaves them.
    std::array<FlxInputTracker, 3> asPressed_{};
};
