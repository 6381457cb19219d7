/*
 * Collects SDL mouse events between frames and turns them into the pointer, button and wheel
 * values that one frame reads. onEvent stores the latest window position, sums wheel notches and
 * changes the button trackers at once; update() then derives game, screen and world positions and
 * publishes the wheel. As with the keyboard, buttons_ takes presses only while enabled and
 * asPressed_ takes them all. Positions depend on the viewport and the default camera, so a
 * viewport change shows in them only at the next update().
 */
#include "input/FlxMouse.h"

#include "core/ClassBuilder.h"
#include "input/FlxInputContext.h"

#include <SDL.h>

#include <cmath>

void FlxMouse::onEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            windowX_ = static_cast<float>(event.motion.x);
            windowY_ = static_cast<float>(event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Button events carry their own position, so a click counts where it happened even
            // without a motion event before it.
            windowX_ = static_cast<float>(event.button.x);
            windowY_ = static_cast<float>(event.button.y);
            int index = -1;
            if (event.button.button == SDL_BUTTON_LEFT) index = 0;
            else if (event.button.button == SDL_BUTTON_MIDDLE) index = 1;
            else if (event.button.button == SDL_BUTTON_RIGHT) index = 2;
            // Other buttons have no tracker; their events still move the pointer.
            if (index < 0) break;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                asPressed_[index].press();
                if (enabled) buttons_[index].press();
            } else {
                asPressed_[index].release();
                // Releases are taken even while disabled, so a button held when input was switched
                // off does not stay down.
                buttons_[index].release();
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            int notches = event.wheel.y;
            // SDL reports flipped wheels with the opposite sign; negating brings them back to
            // positive upward.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            pendingWheel_ += notches;
            break;
        }
        default:
            break;
    }
}

void FlxMouse::update() {
    FlxInputContext::advanceFrame();
    // Saved before updatePositions() overwrites them. The comparison is in whole game pixels, so a
    // smaller movement does not count as a move.
    const int oldX = gameX_;
    const int oldY = gameY_;
    updatePositions();
    justMoved_ = gameX_ != oldX || gameY_ != oldY;
    wheel_ = enabled ? pendingWheel_ : 0;
    // Cleared even while disabled, so notches turned in that time don't all arrive once input is
    // enabled again.
    pendingWheel_ = 0;
    for (FlxInputTracker& b : buttons_) b.update();
    for (FlxInputTracker& b : asPressed_) b.update();
}

void FlxMouse::reset() {
    for (FlxInputTracker& b : buttons_) b.reset();
    // Pending notches go too, or the next update() would publish scrolling from before the reset.
    // The pointer position is kept.
    pendingWheel_ = 0;
    wheel_ = 0;
    justMoved_ = false;
}

void FlxMouse::setViewport(float offsetX, float offsetY, float scale) {
    offsetX_ = offsetX;
    offsetY_ = offsetY;
    // A window minimised to nothing reports a scale of 0; keep the last usable one.
    if (std::isfinite(scale) && scale > 0.0f) scale_ = scale;
}

void FlxMouse::setDefaultCamera(const FlxPointerCamera& camera) {
    camera_ = camera;
    // Reads gameX_ and gameY_, so the new camera takes effect at once for the position of the last
    // update().
    const FlxPointerPosition screen = getScreenPosition(camera_);
    const FlxPointerPosition world = getWorldPosition(camera_);
    screenX_ = static_cast<int>(std::floor(screen.x));
    screenY_ = static_cast<int>(std::floor(screen.y));
    x_ = static_cast<int>(std::floor(world.x));
    y_ = static_cast<int>(std::floor(world.y));
}

void FlxMouse::updatePositions() {
    // With an offset of 50 and a scale of 2, window x 690 becomes game x 320. floor rather than a
    // plain cast puts a pointer just outside the left edge at -1; a cast would round -0.5 to 0,
    // inside the game.
    gameX_ = static_cast<int>(std::floor((windowX_ - offsetX_) / scale_));
    gameY_ = static_cast<int>(std::floor((windowY_ - offsetY_) / scale_));
    // Passing the stored camera back recomputes the screen and world positions; it must follow the
    // two lines above, whose results it uses.
    setDefaultCamera(camera_);
}

FlxPointerPosition FlxMouse::getScreenPosition(const FlxPointerCamera& camera) const {
    // A zoom of 0 would put the pointer at infinity; such a camera shows nothing anyway.
    const float zoom = camera.zoom != 0.0f ? camera.zoom : 1.0f;
    // The middle term zooms about the view's centre. For a camera at x 0, width 1280, zoom 2 and
    // initialZoom 1, game x 640 gives (640 + 640) / 2 = 640, unchanged, while game x 0 gives 320,
    // the left edge of what is visible.
    return FlxPointerPosition{
        (static_cast<float>(gameX_) - camera.x + 0.5f * camera.width * (camera.zoom - camera.initialZoom)) / zoom,
        (static_cast<float>(gameY_) - camera.y + 0.5f * camera.height * (camera.zoom - camera.initialZoom)) / zoom,
    };
}

// Scroll is added after the division by zoom, so it counts in world units. The result keeps its
// fraction; only the default camera's x and y are floored.
FlxPointerPosition FlxMouse::getWorldPosition(const FlxPointerCamera& camera) const {
    FlxPointerPosition p = getScreenPosition(camera);
    p.x += camera.scrollX;
    p.y += camera.scrollY;
    return p;
}

bool FlxMouse::checkStatus(FlxMouseButtonID id, FlxInputState state) const {
    if (!enabled) return false;
    // The enum values double as array indices and must match the 0, 1, 2 that onEvent assigns.
    return buttons_[static_cast<int>(id)].hasState(state);
}

bool FlxMouse::checkAsPressed(FlxMouseButtonID id, FlxInputState state) const {
    return asPressed_[static_cast<int>(id)].hasState(state);
}

void FlxMouse::setVisible(bool visible) {
    visible_ = visible;
    // The flag is stored in any case, but the cursor call is made only once SDL's video subsystem
    // is up.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// `visible` is given setVisible as its setter, so a write through reflection changes the SDL
// cursor as well as the flag.
REFLECT_CLASS(FlxMouse, "flixel.input.mouse.FlxMouse")
    .field(REFLECTED(FlxMouse::enabled))
    .property(REFLECTED(FlxMouse::x), nullptr)
    .property(REFLECTED(FlxMouse::y), nullptr)
    .property(REFLECTED(FlxMouse::screenX), nullptr)
    .property(REFLECTED(FlxMouse::screenY), nullptr)
    .property(REFLECTED(FlxMouse::gameX), nullptr)
    .property(REFLECTED(FlxMouse::gameY), nullptr)
    .property(REFLECTED(FlxMouse::wheel), nullptr)
    .property(REFLECTED(FlxMouse::justMoved), nullptr)
    .property(REFLECTED(FlxMouse::pressed), nullptr)
    .property(REFLECTED(FlxMouse::justPressed), nullptr)
    .property(REFLECTED(FlxMouse::justReleased), nullptr)
    .property(REFLECTED(FlxMouse::pressedMiddle), nullptr)
    .property(REFLECTED(FlxMouse::justPressedMiddle), nullptr)
    .property(REFLECTED(FlxMouse::justReleasedMiddle), nullptr)
    .property(REFLECTED(FlxMouse::pressedRight), nullptr)
    .property(REFLECTED(FlxMouse::justPressedRight), nullptr)
    .property(REFLECTED(FlxMouse::justReleasedRight), nullptr)
    .property(REFLECTED(FlxMouse::visible), &FlxMouse::setVisible)
    .method(REFLECTED(FlxMouse::reset));
