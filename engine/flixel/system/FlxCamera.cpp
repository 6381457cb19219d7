/*
 * Holds a scrolling, zooming view and turns the quads drawn on it into a picture. update() moves
 * scroll toward the target, clamps it to the bounds and advances flash, fade and shake. The draw
 * list then goes out one of two ways: renderInto() draws it straight into the current pass, while
 * render() draws it into a framebuffer, runs the filters and leaves a picture for composite() to
 * place. Both ways add the effects last and empty the list, so a frame takes one or the other.
 * Scroll is in neither transform, so quads must arrive with it already applied.
 */
#include "flixel/system/FlxCamera.h"

#include "core/DynamicArgs.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "core/ClassBuilder.h"
#include "core/EnumInfo.h"
#include "flixel/FlxObject.h"
#include "flixel/FlxSprite.h"
#include "flixel/system/FlxG.h"
#include "gfx/Renderer.h"

double FlxCamera::defaultZoom = 1;
// Points at the vector object itself, which the camera front end refills in place, so the pointer
// stays good when cameras come and go.
const std::vector<std::shared_ptr<FlxCamera>>* FlxCamera::drawTargets = &FlxG::cameras.defaults;

namespace {

// Fills the four vertices of one quad, with corners in the order top left, top right, bottom
// right, bottom left to match FULL_UV. The colour's own alpha is ignored here; callers multiply it
// into the alpha argument when they want it.
void writeQuad(DrawVertex* v, const double xs[4], const double ys[4], const float uvs[8], FlxColor color,
               double alpha) {
    setQuadColor(v, uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()), float(alpha));
    for (int i = 0; i < 4; ++i) {
        v[i].x = float(xs[i]);
        v[i].y = float(ys[i]);
        v[i].u = uvs[i * 2];
        v[i].v = uvs[i * 2 + 1];
    }
}

constexpr float FULL_UV[8] = {0, 0, 1, 0, 1, 1, 0, 1};
// The white texture is sampled at its centre so filtering never reaches an edge.
constexpr float WHITE_UV[8] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};

}  // namespace

FlxCamera::FlxCamera(double px, double py, int w, int h, double z) : x(px), y(py) {
    width = w > 0 ? w : FlxG::width;
    height = h > 0 ? h : FlxG::height;
    zoom = z > 0 ? z : defaultZoom;
    // Written as a negated test so that a NaN defaultZoom also ends up as 1.
    if (!(zoom > 0)) zoom = 1;
    initialZoom = zoom;
}

FlxCamera::~FlxCamera() = default;

// Keeps both sides at 1 or more. Framebuffers catch up through ensureSize() at the next render(),
// but a deadzone made by follow() keeps the numbers worked out from the old size.
void FlxCamera::setSize(int w, int h) {
    width = std::max(1, w);
    height = std::max(1, h);
}

// Zoom magnifies about the centre, so the visible part shrinks from both sides. With width 1280
// and zoom 2 the offset is 320 and the view width 640, which shows scroll.x + 320 to scroll.x +
// 960.
FlxRect FlxCamera::viewRect() const {
    return FlxRect(scroll.x + viewOffsetX(), scroll.y + viewOffsetY(), viewWidth(), viewHeight());
}

// Records the target and works out the deadzone, the part of the view the target may move in
// without scrolling. The camera itself does not move until updateFollow() runs. Sizes are taken
// once, at this call, so a later change to the sprite or camera size leaves the deadzone as it is.
// A null target is simply not followed.
void FlxCamera::follow(const std::shared_ptr<FlxObject>& t, FlxCameraFollowStyle s, double lerp) {
    target = t;
    style = s;
    followLerp = lerp;
    double w = 0, h = 0;
    // Targets that are not sprites keep a size of 0, which gives LOCKON an empty deadzone at the
    // centre of the view.
    if (auto* sprite = dynamic_cast<FlxSprite*>(t.get())) {
        w = sprite->width;
        h = sprite->height;
    }
    switch (s) {
        case FlxCameraFollowStyle::LOCKON:
            // The quarter-height shift puts the target a little above the centre. A 100 x 80
            // sprite on a 1280 x 720 camera gets a deadzone at (590, 300).
            deadzone = FlxRect((width - w) / 2, (height - h) / 2 - h * 0.25, w, h);
            break;
        case FlxCameraFollowStyle::PLATFORMER: {
            double dw = width / 8.0, dh = height / 3.0;
            // On a 1280 x 720 camera this is 160 x 240 at (560, 180), so short jumps cause no
            // vertical scrolling.
            deadzone = FlxRect((width - dw) / 2, (height - dh) / 2 - dh * 0.25, dw, dh);
            break;
        }
        case FlxCameraFollowStyle::TOPDOWN: {
            double helper = std::max(width, height) / 4.0;
            deadzone = FlxRect((width - helper) / 2, (height - helper) / 2, helper, helper);
            break;
        }
        case FlxCameraFollowStyle::TOPDOWN_TIGHT: {
            double helper = std::max(width, height) / 8.0;
            deadzone = FlxRect((width - helper) / 2, (height - helper) / 2, helper, helper);
            break;
        }
        case FlxCameraFollowStyle::SCREEN_BY_SCREEN:
            // updateFollow() does not read this rectangle for paging, but one must be set, or it
            // would take the branch that centres the target.
            deadzone = FlxRect(0, 0, width, height);
            break;
        case FlxCameraFollowStyle::NO_DEAD_ZONE:
            deadzone.reset();
            break;
    }
}

// Zoom plays no part because it magnifies about this same centre. The bounds are not applied here;
// the next update() does that.
void FlxCamera::focusOn(const FlxPoint& point) { scroll.set(point.x - width * 0.5, point.y - height * 0.5); }

void FlxCamera::setScrollBounds(std::optional<double> minX, std::optional<double> maxX, std::optional<double> minY,
                                std::optional<double> maxY) {
    minScrollX = minX;
    maxScrollX = maxX;
    minScrollY = minY;
    maxScrollY = maxY;
    // Applied at once, so scroll is within the new limits before the next frame.
    updateScroll();
}

void FlxCamera::setScrollBoundsRect(double bx, double by, double bw, double bh, bool updateWorld) {
    if (updateWorld) FlxG::worldBounds = FlxRect(bx, by, bw, bh);
    // A 2000 x 1000 area at (0, 0) lets a 1280 x 720 camera scroll from 0 to 720 across and 0 to
    // 280 down.
    setScrollBounds(bx, bx + bw, by, by + bh);
}

// Clamps scroll so that the unzoomed camera rectangle stays inside the bounds. The minimum is
// applied after the maximum and so wins when the area is smaller than the camera: bounds 0 to 1000
// with width 1280 first give -280, then 0.
void FlxCamera::updateScroll() {
    if (maxScrollX) scroll.x = std::min(scroll.x, *maxScrollX - width);
    if (minScrollX) scroll.x = std::max(scroll.x, *minScrollX);
    if (maxScrollY) scroll.y = std::min(scroll.y, *maxScrollY - height);
    if (minScrollY) scroll.y = std::max(scroll.y, *minScrollY);
}

// Works out the scroll position that would satisfy the follow style, then moves all or part of the
// way there. It ignores the bounds, so updateScroll() has to run after it.
void FlxCamera::updateFollow(double elapsed) {
    // The camera holds only a weak reference; locking it keeps the target alive for the length of
    // this call.
    auto t = target.lock();
    if (!t) return;
    FlxPoint goal = scroll;
    if (!deadzone) {
        FlxPoint mid = t->getMidpoint();
        goal.set(mid.x + targetOffset.x - width * 0.5, mid.y + targetOffset.y - height * 0.5);
    } else {
        double tx = t->x + targetOffset.x, ty = t->y + targetOffset.y;
        if (style == FlxCameraFollowStyle::SCREEN_BY_SCREEN) {
            // Pages by one whole camera size when the target's top left corner leaves the view:
            // with scroll.x 0 and width 1280, a target at 1300 gives a goal of 1280.
            if (tx >= scroll.x + width) goal.x += width;
            else if (tx < scroll.x) goal.x -= width;
            if (ty >= scroll.y + height) goal.y += height;
            else if (ty < scroll.y) goal.y -= height;
        } else {
            // Scrolls only as far as needed to bring the target back to the deadzone's edge. With
            // a deadzone at 560, 160 wide, and a 40 wide target at x 800, a scroll of 0 becomes
            // 800 + 40 - 560 - 160 = 120. If the target is larger than the deadzone, the right and
            // bottom tests come last and win.
            double edge = tx - deadzone->x;
            if (goal.x > edge) goal.x = edge;
            edge = tx + t->width - deadzone->x - deadzone->width;
            if (goal.x < edge) goal.x = edge;
            edge = ty - deadzone->y;
            if (goal.y > edge) goal.y = edge;
            edge = ty + t->height - deadzone->y - deadzone->height;
            if (goal.y < edge) goal.y = edge;
        }
    }
    // followLerp is the share of the distance covered in a 60th of a second, so the camera eases
    // at the same speed whatever the frame rate; 1 or more locks on at once at every rate.
    if (!(followLerp < 1)) {
        scroll = goal;
        return;
    }
    // A share of 0 or less holds the camera still, as does a frame with no time in it.
    if (!(followLerp > 0) || !(elapsed > 0)) return;
    // Compounds the share over the frame's length: with followLerp 0.1, a 30th of a second gives 1
    // - 0.9^2 = 0.19, the same as two steps at 60 frames a second.
    double factor = 1 - std::pow(1 - followLerp, elapsed * 60);
    scroll.x += (goal.x - scroll.x) * factor;
    scroll.y += (goal.y - scroll.y) * factor;
}

// intensity is a fraction of the camera's size, not a pixel count. Without force a running shake
// is kept and this call is dropped, callback included; with force the old callback is replaced
// without being called.
void FlxCamera::shake(double intensity, double duration, std::function<void()> onComplete, bool force, FlxAxes axes) {
    if (!force && shakeDuration_ > 0) return;
    shakeIntensity_ = intensity;
    shakeDuration_ = duration;
    shakeComplete_ = std::move(onComplete);
    shakeAxes_ = axes;
}

void FlxCamera::flash(FlxColor c, double duration, std::function<void()> onComplete, bool force) {
    if (!force && flashAlpha_ > 0) return;
    flashColor_ = c;
    // update() divides by this, so zero and negative durations become a tiny positive one and the
    // flash ends at the next update that has time in it.
    flashDuration_ = duration > 0 ? duration : 0.000001;
    flashComplete_ = std::move(onComplete);
    flashAlpha_ = 1;
}

void FlxCamera::fade(FlxColor c, double duration, bool fadeIn, std::function<void()> onComplete, bool force) {
    // Tests fadeActive_ rather than the alpha, because a finished fade to colour keeps an alpha of
    // 1 and would otherwise block later fades.
    if (fadeActive_ && !force) return;
    fadeColor_ = c;
    fadeDuration_ = duration > 0 ? duration : 0.000001;
    fadeIn_ = fadeIn;
    fadeComplete_ = std::move(onComplete);
    fadeAlpha_ = fadeIn ? 0.999999 : 0.000001;
    fadeActive_ = true;
}

// Cancels the effects without calling their completion callbacks. It also lifts the cover that a
// finished fade to colour leaves behind.
void FlxCamera::stopFX() {
    flashAlpha_ = 0;
    flashComplete_ = nullptr;
    fadeAlpha_ = 0;
    fadeActive_ = false;
    fadeComplete_ = nullptr;
    shakeDuration_ = 0;
    shakeComplete_ = nullptr;
    shakeOffset_.set(0, 0);
}

// Adds a quad over the visible part of the view to the draw list, so it covers what was drawn
// earlier and lies under what comes later. The colour's own alpha and the argument multiply, and
// nothing is added when the result is 0.
void FlxCamera::fill(FlxColor c, double a) {
    double fa = c.alphaFloat() * a;
    if (fa <= 0) return;
    // These are coordinates before zoom: at zoom 2 and width 1280 the quad runs from 320 to 960,
    // which the render transform stretches to 0 to 1280.
    double vx = viewOffsetX(), vy = viewOffsetY(), vw = viewWidth(), vh = viewHeight();
    const double xs[4] = {vx, vx + vw, vx + vw, vx};
    const double ys[4] = {vy, vy, vy + vh, vy + vh};
    DrawVertex* v = drawList_.addQuad(&Renderer::instance().whiteTexture(), false, BlendMode::NORMAL, nullptr, true);
    writeQuad(v, xs, ys, WHITE_UV, c, fa);
}

void FlxCamera::update(double elapsed) {
    if (!target.expired()) updateFollow(elapsed);
    // Must come after the follow step, which can set a scroll outside the bounds.
    updateScroll();

    if (flashAlpha_ > 0) {
        // Fades linearly from 1: with a duration of 2 seconds, a half-second step takes off 0.25.
        flashAlpha_ -= elapsed / flashDuration_;
        if (flashAlpha_ <= 0) {
            flashAlpha_ = 0;
            // The callback is moved out and the member cleared before the call, so a callback that
            // starts a new flash does not have its own completion wiped afterwards. Fade and shake
            // below do the same.
            auto done = std::move(flashComplete_);
            flashComplete_ = nullptr;
            if (done) done();
        }
    }
    if (fadeActive_) {
        bool finished = false;
        if (fadeIn_) {
            fadeAlpha_ -= elapsed / fadeDuration_;
            if (fadeAlpha_ <= 0) {
                fadeAlpha_ = 0;
                finished = true;
            }
        } else {
            fadeAlpha_ += elapsed / fadeDuration_;
            if (fadeAlpha_ >= 1) {
                fadeAlpha_ = 1;
                finished = true;
            }
        }
        if (finished) {
            // Cleared before the callback so that it can start another fade without force.
            // fadeAlpha_ stays, so a fade to colour keeps the view covered after it ends.
            fadeActive_ = false;
            auto done = std::move(fadeComplete_);
            fadeComplete_ = nullptr;
            if (done) done();
        }
    }
    // Starting from zero each frame means no offset is left over when the shake ends or uses only
    // one axis.
    shakeOffset_.set(0, 0);
    if (shakeDuration_ > 0) {
        shakeDuration_ -= elapsed;
        if (shakeDuration_ <= 0) {
            shakeDuration_ = 0;
            auto done = std::move(shakeComplete_);
            shakeComplete_ = nullptr;
            if (done) done();
        } else {
            // The offset is in game pixels, so it grows with zoom: intensity 0.05, width 1280 and
            // zoom 2 give up to 128 pixels either way.
            if (hasX(shakeAxes_))
                shakeOffset_.x =
                    FlxG::random.float_(-shakeIntensity_ * width, shakeIntensity_ * width) * effectiveZoom();
            if (hasY(shakeAxes_))
                shakeOffset_.y =
                    FlxG::random.float_(-shakeIntensity_ * height, shakeIntensity_ * height) * effectiveZoom();
        }
    }
}

void FlxCamera::destroy() {
    // Drops the effect callbacks, and whatever they hold on to, without calling them.
    stopFX();
    target.reset();
    filters.clear();
    drawList_.clear();
    framebuffer_.release();
    filterBuffer_.release();
    FlxBasic::destroy();
}

// Appends to the draw list, so it has to run after the objects have been drawn and before the list
// is sent out. The fade goes on last and covers the flash.
void FlxCamera::addEffects() {
    // Effects go over everything drawn this frame.
    if (flashAlpha_ > 0) fill(flashColor_, flashAlpha_);
    if (fadeAlpha_ > 0) fill(fadeColor_, fadeAlpha_);
}

// Filters without a shader do not count, matching render(), which skips them.
bool FlxCamera::needsOwnPicture() const {
    if (angle != 0 || alpha < 1) return true;
    for (const auto& f : filters)
        if (f && f->shader) return true;
    return false;
}

void FlxCamera::renderInto(Renderer& r, bool wholeTarget) {
    addEffects();
    double ox = x + shakeOffset_.x, oy = y + shakeOffset_.y;
    // A camera covering the whole game area needs no clip rectangle (which costs the rasteriser
    // a test per triangle).
    bool covers = ox <= 0 && oy <= 0 && ox + width >= FlxG::width && oy + height >= FlxG::height;
    // A shaking camera usually lands here too, since any offset uncovers an edge of a camera that
    // just fits the game area.
    if (!covers) r.setClip(ox, oy, width, height);
    double z = effectiveZoom();
    // Scales by zoom, then shifts so that the view's visible corner lands on the camera's
    // position: at zoom 2, width 1280 and ox 0, view x 320 maps to 2 * 320 - 640 = 0.
    const double t[6] = {z, 0, 0, z, ox - viewOffsetX() * z, oy - viewOffsetY() * z};
    r.setTransform(t);
    if (bgColor.alpha() == 255 && (!covers || wholeTarget)) {
        // When the camera does not cover the game area, the clip set above keeps this clear inside
        // its rectangle.
        r.clear(bgColor);
    } else if (bgColor.alpha() == 255) {
        // Only the game area, not the letterbox around it.
        r.setClip(0, 0, FlxG::width, FlxG::height);
        r.clear(bgColor);
        r.clearClip();
    } else if (bgColor.alpha() > 0) {
        // A see-through background blends over the cameras below, as a filled rectangle would.
        double vx = viewOffsetX(), vy = viewOffsetY(), vw = viewWidth(), vh = viewHeight();
        const double xs[4] = {vx, vx + vw, vx + vw, vx};
        const double ys[4] = {vy, vy, vy + vh, vy + vh};
        // The background needs a list of its own because drawList_ already holds the objects,
        // which must go on top of it.
        backgroundList_.clear();
        DrawVertex* v = backgroundList_.addQuad(&r.whiteTexture(), false, BlendMode::NORMAL, nullptr, true);
        writeQuad(v, xs, ys, WHITE_UV, bgColor, bgColor.alphaFloat());
        r.draw(backgroundList_);
        backgroundList_.clear();
    }
    r.draw(drawList_);
    drawList_.clear();
    // Undoes the transform and clip so that they do not carry over to what is drawn next in the
    // pass.
    r.setTransform(nullptr);
    r.clearClip();
}

// Draws the frame into a framebuffer of the camera's own size. Position, shake, rotation and alpha
// are left out here, as composite() applies them to the finished picture.
void FlxCamera::render() {
    addEffects();

    Renderer& r = Renderer::instance();
    framebuffer_.ensureSize(width, height);
    double z = effectiveZoom();
    const double t[6] = {z, 0, 0, z, -viewOffsetX() * z, -viewOffsetY() * z};
    r.beginPass(&framebuffer_, 0, 0, width, height, width, height, t);
    r.clear(bgColor);
    r.draw(drawList_);
    drawList_.clear();

    // Says which buffer holds the latest result, and picture() relies on it. With no usable filter
    // it stays false and the picture is framebuffer_.
    pictureIsFilterBuffer_ = false;
    for (const auto& filter : filters) {
        if (!filter || !filter->shader) continue;
        // The two buffers swap roles on each pass because a shader cannot read the texture it is
        // drawing into. With two filters the picture goes from framebuffer_ to filterBuffer_ and
        // back.
        Framebuffer& src = pictureIsFilterBuffer_ ? filterBuffer_ : framebuffer_;
        Framebuffer& dst = pictureIsFilterBuffer_ ? framebuffer_ : filterBuffer_;
        dst.ensureSize(width, height);
        r.beginPass(&dst, 0, 0, width, height, width, height);
        r.clear(FlxColor::TRANSPARENT);
        const double xs[4] = {0, double(width), double(width), 0};
        const double ys[4] = {0, 0, double(height), double(height)};
        DrawList& pass = filterList_;
        pass.clear();
        DrawVertex* v = pass.addQuad(&src.texture(), antialiasing, BlendMode::NORMAL, filter->shader.get(), false);
        writeQuad(v, xs, ys, FULL_UV, FlxColor::WHITE, 1);
        r.draw(pass);
        pass.clear();
        pictureIsFilterBuffer_ = !pictureIsFilterBuffer_;
    }
}

Texture& FlxCamera::picture() { return pictureIsFilterBuffer_ ? filterBuffer_.texture() : framebuffer_.texture(); }

// Places the picture from the last render() as one quad, so render() must have run first this
// frame.
void FlxCamera::composite(DrawList& into) {
    if (!visible || !exists || alpha <= 0) return;
    double cx = x + shakeOffset_.x + width * 0.5, cy = y + shakeOffset_.y + height * 0.5;
    double c = 1, s = 0;
    if (angle != 0) {
        double rad = angle * std::numbers::pi / 180.0;
        c = std::cos(rad);
        s = std::sin(rad);
    }
    const double lx[4] = {-width * 0.5, width * 0.5, width * 0.5, -width * 0.5};
    const double ly[4] = {-height * 0.5, -height * 0.5, height * 0.5, height * 0.5};
    double xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        // Turns each corner about the centre. As y points down, positive angles go clockwise: at
        // 90 degrees the corner (-640, -360) becomes (360, -640).
        xs[i] = lx[i] * c - ly[i] * s + cx;
        ys[i] = lx[i] * s + ly[i] * c + cy;
    }
    // A turned picture is smoothed even with antialiasing off, since its pixels no longer line up
    // with the target's.
    DrawVertex* v = into.addQuad(&picture(), antialiasing || angle != 0, BlendMode::NORMAL, nullptr, false);
    writeQuad(v, xs, ys, FULL_UV, FlxColor::WHITE, std::clamp(alpha, 0.0, 1.0));
}

namespace {

// Gives an absent bound for a null argument, which leaves that side unlimited. args is indexed
// only once argAt() has returned something other than null.
std::optional<double> boundAt(const std::vector<Dynamic>& args, size_t i) {
    return argAt(args, i).isNull() ? std::nullopt : std::optional<double>(args[i].toFloat());
}

}  // namespace

REFLECT_ENUM(FlxCameraFollowStyle, "flixel.FlxCameraFollowStyle")
    .value("LOCKON", FlxCameraFollowStyle::LOCKON)
    .value("PLATFORMER", FlxCameraFollowStyle::PLATFORMER)
    .value("TOPDOWN", FlxCameraFollowStyle::TOPDOWN)
    .value("TOPDOWN_TIGHT", FlxCameraFollowStyle::TOPDOWN_TIGHT)
    .value("SCREEN_BY_SCREEN", FlxCameraFollowStyle::SCREEN_BY_SCREEN)
    .value("NO_DEAD_ZONE", FlxCameraFollowStyle::NO_DEAD_ZONE);

// Exposes the camera to dynamic code. Width and height are written through setSize(), so they
// cannot drop below 1. Reading deadzone gives a copy, so a change to that rectangle takes effect
// only when it is assigned back.
REFLECT_CLASS(FlxCamera, "flixel.FlxCamera", FlxBasic)
    .constructor<double, double, int, int, double>()
    .field(REFLECTED(FlxCamera::x))
    .field(REFLECTED(FlxCamera::y))
    .propertyFn(
        "width", [](FlxCamera& c) { return Dynamic(c.width); },
        [](FlxCamera& c, const Dynamic& v) { c.setSize(v.toInt(), c.height); })
    .propertyFn(
        "height", [](FlxCamera& c) { return Dynamic(c.height); },
        [](FlxCamera& c, const Dynamic& v) { c.setSize(c.width, v.toInt()); })
    .field(REFLECTED(FlxCamera::scroll))
    .field(REFLECTED(FlxCamera::angle))
    .field(REFLECTED(FlxCamera::alpha))
    .field(REFLECTED(FlxCamera::bgColor))
    .field(REFLECTED(FlxCamera::antialiasing))
    .field(REFLECTED(FlxCamera::initialZoom))
    .property(REFLECTED(FlxCamera::zoom), &FlxCamera::setZoom)
    .propertyFn(
        "target", [](FlxCamera& c) { return dynamicOf(c.target.lock()); },
        [](FlxCamera& c, const Dynamic& v) { c.target = dynamicShared<FlxObject>(v); })
    .field(REFLECTED(FlxCamera::style))
    .propertyFn(
        "deadzone",
        [](FlxCamera& c) { return c.deadzone ? dynamicOf(std::make_shared<FlxRect>(*c.deadzone)) : Dynamic(); },
        [](FlxCamera& c, const Dynamic& v) {
            // Anything that is not a rectangle, null included, removes the deadzone.
            if (const FlxRect* r = dynamicPtr<FlxRect>(v)) c.deadzone = *r;
            else c.deadzone.reset();
        })
    .field(REFLECTED(FlxCamera::targetOffset))
    .field(REFLECTED(FlxCamera::followLerp))
    .field(REFLECTED(FlxCamera::filters))
    .staticField(REFLECTED(FlxCamera::defaultZoom), ABOVE(0))
    .methodFn("follow", -1,
              [](FlxCamera& c, std::vector<Dynamic>& a) {
                  c.follow(dynamicShared<FlxObject>(argAt(a, 0)), valueOr(a, 1, FlxCameraFollowStyle::LOCKON),
                           numberOr(a, 2, 1));
                  return Dynamic();
              })
    .method(REFLECTED(FlxCamera::unfollow))
    .method(REFLECTED(FlxCamera::focusOn))
    .method(REFLECTED(FlxCamera::setPosition))
    .method(REFLECTED(FlxCamera::setSize))
    .methodFn("setScrollBounds", -1,
              [](FlxCamera& c, std::vector<Dynamic>& a) {
                  c.setScrollBounds(boundAt(a, 0), boundAt(a, 1), boundAt(a, 2), boundAt(a, 3));
                  return Dynamic();
              })
    .methodFn("setScrollBoundsRect", -1,
              [](FlxCamera& c, std::vector<Dynamic>& a) {
                  c.setScrollBoundsRect(numberOr(a, 0, 0), numberOr(a, 1, 0), numberOr(a, 2, 0), numberOr(a, 3, 0),
                                        boolOr(a, 4, false));
                  return Dynamic();
              })
    .method(REFLECTED(FlxCamera::updateScroll))
    .methodFn("shake", -1,
              [](FlxCamera& c, std::vector<Dynamic>& a) {
                  // The fallback values repeat the default arguments in the class declaration and
                  // need to be changed together with them.
                  c.shake(numberOr(a, 0, 0.05), numberOr(a, 1, 0.5), callbackAt(a, 2), boolOr(a, 3, true),
                          flxAxesFromDynamic(argAt(a, 4)));
                  return Dynamic();
              })
    .methodFn("flash", -1,
              [](FlxCamera& c, std::vector<Dynamic>& a) {
                  c.flash(colorOr(a, 0, FlxColor::WHITE), numberOr(a, 1, 1), callbackAt(a, 2), boolOr(a, 3, false));
                  return Dynamic();
              })
    .methodFn("fade", -1,
              [](FlxCamera& c, std::vector<Dynamic>& a) {
                  c.fade(colorOr(a, 0, FlxColor::BLACK), numberOr(a, 1, 1), boolOr(a, 2, false), callbackAt(a, 3),
                         boolOr(a, 4, false));
                  return Dynamic();
              })
    .method(REFLECTED(FlxCamera::stopFX))
    .methodFn("fill", -1,
              [](FlxCamera& c, std::vector<Dynamic>& a) {
                  // Alpha is read from index 2; the argument at index 1 is passed over.
                  c.fill(colorOr(a, 0, FlxColor::BLACK), numberOr(a, 2, 1));
                  return Dynamic();
              })
    .method(REFLECTED(FlxCamera::setFilters));
