#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/FlxColor.h"
#include "core/FlxPoint.h"
#include "core/FlxRect.h"
#include "flixel/FlxBasic.h"
#include "flixel/util/FlxAxes.h"
#include "gfx/DrawList.h"
#include "gfx/FlxShader.h"
#include "gfx/Framebuffer.h"

class FlxObject;
class Renderer;

enum class FlxCameraFollowStyle { LOCKON, PLATFORMER, TOPDOWN, TOPDOWN_TIGHT, SCREEN_BY_SCREEN, NO_DEAD_ZONE };

// A view of the world: its own picture of width x height game pixels, drawn at (x, y) in the
// game area. Objects drawn on it land in its draw list; the game renders the list into the
// camera's framebuffer (scroll and zoom applied), then composites it (position, rotation, shake).
class FlxCamera : public FlxBasic {
public:
    // width/height 0: the game's size.
    FlxCamera(double x = 0, double y = 0, int width = 0, int height = 0, double zoom = 0);
    ~FlxCamera() override;

    // Zoom new cameras start with when given 0.
    static double defaultZoom;
    // The cameras objects without cameras of their own draw on; groups point this at their own
    // list while they draw. Normally FlxG::cameras.defaults.
    static const std::vector<std::shared_ptr<FlxCamera>>* drawTargets;

    double x = 0;
    double y = 0;
    int width = 0;
    int height = 0;
    FlxPoint scroll;
    // Degrees, about the camera's centre.
    double angle = 0;
    double alpha = 1;
    FlxColor bgColor = FlxColor::BLACK;
    bool antialiasing = false;
    // The zoom the camera was made with.
    double initialZoom = 1;
    // Limits for scroll (unbounded when absent), in world pixels.
    std::optional<double> minScrollX, maxScrollX, minScrollY, maxScrollY;

    // Magnification about the view's centre. A zero, negative or non-finite value draws as 1.
    double zoom = 1;
    void setZoom(double z) { zoom = z; }
    // zoom, or 1 when zoom is unusable.
    double effectiveZoom() const { return zoom > 0 && zoom < 1e12 ? zoom : 1; }
    void setSize(int width, int height);
    void setPosition(double px, double py) {
        x = px;
        y = py;
    }
    // The world rectangle this camera shows (scroll and zoom applied).
    FlxRect viewRect() const;
    double viewWidth() const { return width / effectiveZoom(); }
    double viewHeight() const { return height / effectiveZoom(); }
    double viewOffsetX() const { return 0.5 * width * (1 - 1 / effectiveZoom()); }
    double viewOffsetY() const { return 0.5 * height * (1 - 1 / effectiveZoom()); }

    // Follow
    std::weak_ptr<FlxObject> target;
    FlxCameraFollowStyle style = FlxCameraFollowStyle::LOCKON;
    std::optional<FlxRect> deadzone;
    FlxPoint targetOffset;
    // 0..1 of the distance covered per 60th of a second (whatever the frame rate); 1 locks on at once.
    double followLerp = 1;
    void follow(const std::shared_ptr<FlxObject>& target, FlxCameraFollowStyle style = FlxCameraFollowStyle::LOCKON,
                double lerp = 1);
    void unfollow() { target.reset(); }
    // Scrolls so that point is at the centre of the view.
    void focusOn(const FlxPoint& point);
    void setScrollBounds(std::optional<double> minX, std::optional<double> maxX, std::optional<double> minY,
                         std::optional<double> maxY);
    // Scroll limits from a world rectangle; with updateWorld it also becomes FlxG::worldBounds.
    void setScrollBoundsRect(double x = 0, double y = 0, double width = 0, double height = 0, bool updateWorld = false);
    void updateScroll();
    void updateFollow(double elapsed);

    // Effects
    void shake(double intensity = 0.05, double duration = 0.5, std::function<void()> onComplete = nullptr,
               bool force = true, FlxAxes axes = FlxAxes::XY);
    void flash(FlxColor color = FlxColor::WHITE, double duration = 1, std::function<void()> onComplete = nullptr,
               bool force = false);
    // fadeIn false: fades to color; true: fades from color back to the picture.
    void fade(FlxColor color = FlxColor::BLACK, double duration = 1, bool fadeIn = false,
              std::function<void()> onComplete = nullptr, bool force = false);
    void stopFX();
    // Fills the whole view with color this frame (drawn in order with the objects).
    void fill(FlxColor color, double alpha = 1);

    // Filters run over the finished picture in order.
    std::vector<std::shared_ptr<ShaderFilter>> filters;
    void setFilters(std::vector<std::shared_ptr<ShaderFilter>> list) { filters = std::move(list); }

    void update(double elapsed) override;
    void destroy() override;

    // Rendering (game use).
    DrawList& drawList() { return drawList_; }
    // Whether the camera must be drawn into a picture of its own first (rotation, alpha or
    // filters apply to the finished picture); otherwise it draws straight into the game area.
    bool needsOwnPicture() const;
    // Draws this frame's list and effects straight into the current pass (view units = game pixels).
    // wholeTarget: the pass covers its whole target, so nothing outside the game area needs keeping.
    void renderInto(Renderer& renderer, bool wholeTarget = false);
    // Renders this frame's draw list and effects into the camera's framebuffer.
    void render();
    // Adds the finished picture to the game area's draw list (position, rotation, shake, alpha).
    void composite(DrawList& into);
    // The finished picture of the last render (after filters).
    Texture& picture();
    Framebuffer& framebuffer() { return framebuffer_; }
    // Offset of the shake this frame, in game pixels.
    FlxPoint shakeOffset() const { return shakeOffset_; }
    // World point -> camera picture pixel (scroll factor applied by the caller).
    double toViewX(double screenX) const { return (screenX - viewOffsetX()) * effectiveZoom(); }
    double toViewY(double screenY) const { return (screenY - viewOffsetY()) * effectiveZoom(); }

private:
    DrawList drawList_;
    Framebuffer framebuffer_;
    Framebuffer filterBuffer_;
    DrawList filterList_;
    DrawList backgroundList_;
    void addEffects();
    bool pictureIsFilterBuffer_ = false;

    double shakeIntensity_ = 0, shakeDuration_ = 0;
    FlxAxes shakeAxes_ = FlxAxes::XY;
    std::function<void()> shakeComplete_;
    FlxPoint shakeOffset_;

    FlxColor flashColor_ = FlxColor::TRANSPARENT;
    double flashDuration_ = 0, flashAlpha_ = 0;
    std::function<void()> flashComplete_;

    FlxColor fadeColor_ = FlxColor::TRANSPARENT;
    double fadeDuration_ = 0, fadeAlpha_ = 0;
    bool fadeIn_ = false, fadeActive_ = false;
    std::function<void()> fadeComplete_;
};
