/*
 * Turns a sprite's current frame, transform and colours into a quad or point record in a camera's
 * draw list, and manages the frames and sizes behind it. The loaders end in setFrames, which
 * installs a collection, shows its first frame and resets the hit box; setFrame later swaps frames
 * without touching that box. On drawing, draw picks the usable cameras, and drawOn works out the
 * corners, culls them and submits the result. The reflection table at the end offers the same
 * operations to dynamic callers and fills in omitted arguments.
 */
#include "flixel/FlxSprite.h"

#include "core/DynamicArgs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/ClassBuilder.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/shaders/FlxRuntimeShader.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "gfx/BitmapData.h"
#include "gfx/DrawList.h"
#include "gfx/PointSprites.h"
#include "gfx/Renderer.h"
#include "gfx/Texture.h"

// Copied into antialiasing as a sprite is constructed, so changing it later leaves existing
// sprites as they are.
bool FlxSprite::defaultAntialiasing = false;

namespace {

// Rounding half away from zero as lround does, inline: this runs seven times a sprite a frame.
inline uint8_t unitByte(double v) { return uint8_t(std::floor(std::clamp(v, 0.0, 1.0) * 255 + 0.5)); }
// Limits the offset to -255..255 and rounds half away from zero. For -2.5 the negative branch
// floors 0.5 + 2.5 = 3 and negates it, giving -3; a plain floor(c + 0.5) would give -2.
inline int16_t offsetShort(double v) {
    if (v == 0) return 0;
    double c = std::clamp(v, -255.0, 255.0);
    return int16_t(c >= 0 ? std::floor(c + 0.5) : -std::floor(0.5 - c));
}

}  // namespace

FlxSprite::FlxSprite(double px, double py) : FlxObject(px, py) {}

FlxSprite::FlxSprite(double px, double py, const std::string& graphicPath) : FlxSprite(px, py) {
    // During construction the virtual setFrames and onFramesChanged resolve to FlxSprite's own
    // versions, so a subclass override does not see this first load.
    loadGraphic(graphicPath);
}

FlxSprite::FlxSprite(double px, double py, std::shared_ptr<FlxGraphic> g) : FlxSprite(px, py) {
    if (g) loadGraphic(std::move(g));
}

FlxSprite::~FlxSprite() = default;

// Passing null clears the picture. With saveAnimations the animations survive, but the display
// still jumps to the first frame of the new collection.
void FlxSprite::setFrames(std::shared_ptr<FlxFramesCollection> frames, bool saveAnimations) {
    if (animation && !saveAnimations) animation->destroyAnimations();
    if (frames) {
        // Read before the move below, which leaves frames empty.
        graphic = frames->parent;
        frames_ = std::move(frames);
        frame_ = frames_->getByIndex(0);
        resetHelpers();
    } else {
        // Only the pointers are dropped: frameWidth, frameHeight and the hit box keep their last
        // values, since resetHelpers runs only for a real collection.
        frames_.reset();
        frame_.reset();
        graphic.reset();
    }
    // Runs after either branch, so an override sees the final frames and sizes.
    onFramesChanged();
}

// A null frame makes draw skip the sprite while the old frame size stays. Origin and hit box are
// not recomputed, so frames of varying size do not shift collisions.
void FlxSprite::setFrame(std::shared_ptr<FlxFrame> f) {
    frame_ = std::move(f);
    if (frame_) resetFrameSize();
}

void FlxSprite::resetFrameSize() {
    if (frame_) {
        frameWidth = int(frame_->sourceSize.x);
        frameHeight = int(frame_->sourceSize.y);
    } else {
        frameWidth = frameHeight = 0;
    }
}

// Overwrites a custom hit box and origin with those of the unscaled frame. Scale and offset are
// left alone, so a scaled sprite needs updateHitbox after new frames are set.
void FlxSprite::resetHelpers() {
    resetFrameSize();
    width = frameWidth;
    height = frameHeight;
    centerOrigin();
}

void FlxSprite::setColorTransform(double rm, double gm, double bm, double am, double ro, double go, double bo,
                                  double ao) {
    // The multipliers live in color and alpha, not in colorTransform. Values outside 0..1 are
    // clamped, so a multiplier of 1.5 acts as 1.
    color = FlxColor::fromRGBFloat(std::clamp(rm, 0.0, 1.0), std::clamp(gm, 0.0, 1.0), std::clamp(bm, 0.0, 1.0), 1);
    alpha = am;
    // Starts from a fresh transform so that multipliers set earlier do not also scale the new tint
    // in drawOn.
    colorTransform = ColorTransform();
    colorTransform.redOffset = ro;
    colorTransform.greenOffset = go;
    colorTransform.blueOffset = bo;
    colorTransform.alphaOffset = ao;
}

FlxSprite& FlxSprite::loadGraphic(const std::string& path, bool animated, int fw, int fh, bool unique,
                                  const std::string& key) {
    auto g = FlxGraphicCache::instance().add(path, unique, key);
    // When the cache returns nothing, the sprite keeps the picture it had.
    if (!g) return *this;
    return loadGraphic(std::move(g), animated, fw, fh);
}

FlxSprite& FlxSprite::loadGraphic(std::shared_ptr<FlxGraphic> g, bool animated, int fw, int fh) {
    if (!g) return *this;
    int gw = g->width(), gh = g->height();
    // Without a size, animated sheets are cut into squares: a 300x100 sheet gives fw = min(100,
    // 300) = 100 and fh = min(100, 100) = 100, and a 50x200 sheet gives 50x50. The width must be
    // settled first because the default height is taken from it.
    if (fw <= 0) fw = std::min(animated ? gh : gw, gw);
    if (fh <= 0) fh = std::min(animated ? fw : gh, gh);
    if (animated) setFrames(FlxFramesCollection::fromGrid(g, fw, fh));
    else setFrames(g->imageFrame());
    return *this;
}

FlxSprite& FlxSprite::loadGraphic(std::shared_ptr<BitmapData> bitmap, bool animated, int fw, int fh, bool unique,
                                  const std::string& key) {
    auto g = FlxGraphic::fromBitmapData(std::move(bitmap), unique, key);
    return loadGraphic(std::move(g), animated, fw, fh);
}

FlxSprite& FlxSprite::makeGraphic(int w, int h, FlxColor c, bool unique, const std::string& key) {
    (void)unique;  // always unique: two sprites never share pixels they may draw into
    // Sizes below 1 are raised to 1, so a request for 0x0 still gives a one-pixel graphic.
    auto g = FlxGraphic::fromRectangle(std::max(1, w), std::max(1, h), c, true, key);
    setFrames(g->imageFrame());
    return *this;
}

std::shared_ptr<BitmapData> FlxSprite::pixels() const { return graphic ? graphic->bitmap() : nullptr; }

void FlxSprite::setPixels(std::shared_ptr<BitmapData> bitmap) {
    // Null is ignored and does not clear the current picture.
    if (!bitmap) return;
    loadGraphic(FlxGraphic::fromBitmapData(std::move(bitmap), false));
}

void FlxSprite::setGraphicSize(double w, double h) {
    // Guards the divisions below and leaves the scale unchanged when there is nothing to measure
    // against.
    if ((w <= 0 && h <= 0) || frameWidth <= 0 || frameHeight <= 0 || !frames_) return;
    double sx = w / frameWidth, sy = h / frameHeight;
    scale.set(sx, sy);
    // A side of zero or less borrows the other side's factor. For a 100x50 frame and a request of
    // (200, 0), sx = 2 and sy = 0, then scale.y becomes 2 and the picture shows at 200x100. The
    // hit box does not follow until updateHitbox is called.
    if (w <= 0) scale.x = sy;
    else if (h <= 0) scale.y = sx;
}

void FlxSprite::updateHitbox() {
    width = std::fabs(scale.x) * frameWidth;
    height = std::fabs(scale.y) * frameHeight;
    // drawOn subtracts offset, so this lines the hit box up with the scaled picture. A frame 100
    // wide at scale 2 gives width 200 and offset -50; scaling about the origin at 50 puts the left
    // edge at x - 50, and the offset brings it back to x.
    offset.set(-0.5 * (width - frameWidth), -0.5 * (height - frameHeight));
    centerOrigin();
}

void FlxSprite::centerOffsets(bool adjustPosition) {
    offset.x = (frameWidth - width) * 0.5;
    offset.y = (frameHeight - height) * 0.5;
    // Moving by the new offset cancels its effect on drawing. With a frame 100 wide and a hit box
    // 60 wide the offset is 20, and x grows by 20, so a picture that had no offset before stays in
    // place while the box moves to its middle.
    if (adjustPosition) {
        x += offset.x;
        y += offset.y;
    }
}

// The origin is in unscaled frame pixels, so it depends on the frame size and not on scale.
void FlxSprite::centerOrigin() { origin.set(frameWidth * 0.5, frameHeight * 0.5); }

// Works from position, origin, offset and scale; angle and camera scroll do not enter. With a
// centred origin the scale cancels out: a frame 100 wide at scale 2 has left = x + 50 - 100 = x -
// 50, and adding half of 200 gives x + 50.
FlxPoint FlxSprite::getGraphicMidpoint() const {
    double sw = frameWidth * std::fabs(scale.x), sh = frameHeight * std::fabs(scale.y);
    // Mirrored (negative) scales flip the picture about the origin; its extent stays the same.
    double left = x + origin.x - offset.x - origin.x * std::fabs(scale.x);
    double top = y + origin.y - offset.y - origin.y * std::fabs(scale.y);
    return {left + sw * 0.5, top + sh * 0.5};
}

uint32_t FlxSprite::getPixel32(int px, int py) const { return frame_ ? frame_->getPixel32(px, py) : 0; }

// Gives the axis-aligned box round the whole untrimmed frame, ignoring clipRect, so it can be
// larger than what drawOn submits. With a camera the box is in that camera's screen space; if
// there is no default camera either, the plain world position is used.
FlxRect FlxSprite::getScreenBounds(const FlxCamera* camera) const {
    if (camera == nullptr) camera = FlxG::camera.get();
    FlxPoint p = camera ? getScreenPosition(camera) : FlxPoint(x, y);
    double rad = angle * std::numbers::pi / 180.0;
    double c = std::cos(rad), s = std::sin(rad);
    double tx = p.x - offset.x + origin.x, ty = p.y - offset.y + origin.y;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    const double cx[4] = {0, double(frameWidth), double(frameWidth), 0};
    const double cy[4] = {0, 0, double(frameHeight), double(frameHeight)};
    for (int i = 0; i < 4; ++i) {
        // Each corner is scaled and rotated about the origin, then moved to the origin's place on
        // screen. For a 100x50 frame with a centred origin at 90 degrees, corner (0, 0) becomes
        // (-50, -25) and then (25, -50), so the box ends up 50 wide and 100 tall.
        double lx = (cx[i] - origin.x) * scale.x, ly = (cy[i] - origin.y) * scale.y;
        double wx = lx * c - ly * s + tx, wy = lx * s + ly * c + ty;
        // The first corner seeds all four extremes; otherwise their starting zeros would count as
        // a point of the box.
        if (i == 0 || wx < minX) minX = wx;
        if (i == 0 || wx > maxX) maxX = wx;
        if (i == 0 || wy < minY) minY = wy;
        if (i == 0 || wy > maxY) maxY = wy;
    }
    return FlxRect(minX, minY, maxX - minX, maxY - minY);
}

bool FlxSprite::isOnScreen(const FlxCamera* camera) const {
    if (camera == nullptr) camera = FlxG::camera.get();
    if (camera == nullptr) return false;
    FlxRect b = getScreenBounds(camera);
    FlxRect view(camera->viewOffsetX(), camera->viewOffsetY(), camera->viewWidth(), camera->viewHeight());
    // The comparisons are strict, so a sprite that merely touches the edge of the view counts as
    // off screen.
    return b.right() > view.x && b.x < view.right() && b.bottom() > view.y && b.y < view.bottom();
}

void FlxSprite::update(double elapsed) {
    FlxObject::update(elapsed);
    if (animation) animation->update(elapsed);
}

void FlxSprite::draw() {
    // These conditions do not depend on the camera, so they are tested once before the loop.
    if (!frame_ || double(alpha) <= 0 || frame_->type == FlxFrameType::EMPTY) return;
    for (const auto& camera : getCameras()) {
        if (!camera || !camera->visible || !camera->exists) continue;
        drawOn(*camera);
    }
}

// Dereferences frame_ unchecked and relies on draw having tested it, so any other caller must do
// the same.
void FlxSprite::drawOn(FlxCamera& camera) {
    const FlxFrame& f = *frame_;
    // The frame can outlive its graphic's pixels, because the sprite holds the frame itself.
    if (!f.parent || f.parent->isDestroyed() || !f.parent->bitmap()) return;
    // Both arrays hold x,y pairs for four corners in order round the quad: corner 1 lies across
    // from corner 0, corner 3 lies down from it, and corner 2 is opposite.
    float local[8], uv[8];
    const FlxRect* clip = clipRect ? &*clipRect : nullptr;
    // The current animation's own flip mirrors on top of the sprite's.
    bool fx = flipX != (animation && animation->flipX()), fy = flipY != (animation && animation->flipY());
    if (!f.computeQuad(fx, fy, clip, local, uv)) return;

    FlxPoint screen = getScreenPosition(&camera);
    // The origin's place on screen, which is the fixed point for scaling and rotation.
    double tx = screen.x - offset.x + origin.x, ty = screen.y - offset.y + origin.y;
    double c = 1, s = 0;
    if (angle != 0) {
        double rad = angle * std::numbers::pi / 180.0;
        c = std::cos(rad);
        s = std::sin(rad);
    }
    double sx[4], sy[4];
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        double lx = (local[i * 2] - origin.x) * scale.x, ly = (local[i * 2 + 1] - origin.y) * scale.y;
        sx[i] = lx * c - ly * s + tx;
        sy[i] = lx * s + ly * c + ty;
        if (i == 0 || sx[i] < minX) minX = sx[i];
        if (i == 0 || sx[i] > maxX) maxX = sx[i];
        if (i == 0 || sy[i] < minY) minY = sy[i];
        if (i == 0 || sy[i] > maxY) maxY = sy[i];
    }
    // Cull against the camera's view (in unzoomed screen space).
    double vx = camera.viewOffsetX(), vy = camera.viewOffsetY();
    // Touching the edge counts as outside here too. The corners come from the trimmed and clipped
    // quad, so this test can reject a sprite that isOnScreen accepts.
    if (maxX <= vx || minX >= vx + camera.viewWidth() || maxY <= vy || minY >= vy + camera.viewHeight()) return;

    Texture& texture = f.parent->bitmap()->texture();
    // Tint and multiplier combine into one byte per channel: a product of 0.5 becomes floor(127.5
    // + 0.5) = 128.
    uint8_t r = unitByte(color.redFloat() * colorTransform.redMultiplier);
    uint8_t g = unitByte(color.greenFloat() * colorTransform.greenMultiplier);
    uint8_t b = unitByte(color.blueFloat() * colorTransform.blueMultiplier);
    bool offsets = colorTransform.hasOffsets();
    // Alpha does not set this flag; it travels separately in a.
    bool transform = offsets || r != 255 || g != 255 || b != 255;
    // The sprite's own shader wins, then one carried by hsvShift. The built-in colour swap is used
    // only when neither supplies a shader.
    FlxShader* own = shader ? shader.get() : (hsvShift ? hsvShift->shader : nullptr);
    const bool swap = hsvShift && !own;
    float a = float(double(alpha) * colorTransform.alphaMultiplier);
    // A small plain sprite goes as its centre and edges: the renderer may draw it as one point.
    if (!offsets && own == nullptr && !swap && !Renderer::needsBlendProgram(blend) &&
        Renderer::instance().pointSprites()) {
        const double zoom = camera.effectiveZoom();
        const double acrossX = sx[1] - sx[0], acrossY = sy[1] - sy[0], downX = sx[3] - sx[0], downY = sy[3] - sy[0];
        // The longer side of the rotated quad's bounding box. A 10x10 sprite at 45 degrees has
        // edges of about (7.07, 7.07) and (-7.07, 7.07), so side is about 14.14, and zoom turns
        // that into the size compared with the limit.
        const double side = std::max(std::fabs(acrossX) + std::fabs(downX), std::fabs(acrossY) + std::fabs(downY));
        const double cx = 0.5 * (sx[0] + sx[2]), cy = 0.5 * (sy[0] + sy[2]);
        // The centre must be inside the view because graphics hardware may drop a whole point when
        // its centre is clipped, while a quad still shows its visible part.
        if (side * zoom < PointSprites::MAX_SIDE && cx > vx && cx < vx + camera.viewWidth() && cy > vy &&
            cy < vy + camera.viewHeight()) {
            SpritePoint* p = camera.drawList().addPoint(&texture, antialiasing, blend, transform);
            p->centreX = float(cx);
            p->centreY = float(cy);
            p->across[0] = float(acrossX);
            p->across[1] = float(acrossY);
            p->down[0] = float(downX);
            p->down[1] = float(downY);
            // Texture coordinates go as corner 0 plus the steps to corners 1 and 3. Both
            // components of each step are kept, and a step may be negative, as with a mirrored
            // frame.
            p->texOrigin[0] = uv[0];
            p->texOrigin[1] = uv[1];
            p->texOrigin[2] = uv[2] - uv[0];
            p->texOrigin[3] = uv[3] - uv[1];
            p->texDown[0] = uv[6] - uv[0];
            p->texDown[1] = uv[7] - uv[1];
            premultipliedColor(r, g, b, a, p->premultiplied);
            return;
        }
    }
    // Takes everything the point path declines: colour offsets, shaders, hue shifts, blends
    // needing their own program, larger sprites and those centred outside the view.
    DrawVertex* v = camera.drawList().addQuad(&texture, antialiasing, blend, own, transform, offsets, swap);
    setQuadColor(v, r, g, b, a, offsetShort(colorTransform.redOffset), offsetShort(colorTransform.greenOffset),
                 offsetShort(colorTransform.blueOffset), offsetShort(colorTransform.alphaOffset));
    if (swap) setQuadColorSwap(v, *hsvShift);
    for (int i = 0; i < 4; ++i) {
        v[i].x = float(sx[i]);
        v[i].y = float(sy[i]);
        v[i].u = uv[i * 2];
        v[i].v = uv[i * 2 + 1];
    }
}

// The controller is a member and outlives this call, so it is emptied rather than freed. With
// frame_ null, a later draw returns at once.
void FlxSprite::destroy() {
    if (animation) animation->destroy();
    frames_.reset();
    frame_.reset();
    graphic.reset();
    shader.reset();
    hsvShift.reset();
    FlxObject::destroy();
}

namespace {

// lock gives null when no shared_ptr owns the sprite, where shared_from_this would throw.
std::shared_ptr<void> ownerOf(FlxSprite& s) { return s.weak_from_this().lock(); }
Dynamic selfRef(FlxSprite& s) { return dynamicRef<FlxSprite>(ownerOf(s), &s); }

// Shaders are reached through the framework's shader classes, which carry the names.
Dynamic shaderValue(const std::shared_ptr<FlxShader>& shader) {
    // The derived class is tested first, since a runtime shader would also match FlxGraphicsShader
    // and be exposed under the base type.
    if (auto runtime = std::dynamic_pointer_cast<FlxRuntimeShader>(shader)) return dynamicOf(runtime);
    if (auto graphics = std::dynamic_pointer_cast<FlxGraphicsShader>(shader)) return dynamicOf(graphics);
    return {};
}

// loadGraphic's first argument: a path, a graphic or a bitmap.
FlxSprite& loadGraphicFrom(FlxSprite& s, const std::vector<Dynamic>& a) {
    Dynamic source = argAt(a, 0);
    bool animated = argAt(a, 1).toBool();
    int fw = argAt(a, 2).toInt(), fh = argAt(a, 3).toInt();
    // A ready graphic already has its identity, so the unique and key arguments are read only for
    // bitmaps and paths.
    if (auto graphic = dynamicShared<FlxGraphic>(source)) return s.loadGraphic(graphic, animated, fw, fh);
    if (auto bitmap = dynamicShared<BitmapData>(source))
        return s.loadGraphic(bitmap, animated, fw, fh, argAt(a, 4).toBool(), textOr(a, 5));
    if (source.isString())
        return s.loadGraphic(source.asString(), animated, fw, fh, argAt(a, 4).toBool(), textOr(a, 5));
    // Null or any other kind of value leaves the sprite unchanged.
    return s;
}

}  // namespace

REFLECT_CLASS(FlxSprite, "flixel.FlxSprite", FlxObject)
    .factory([](std::vector<Dynamic>& a) {
        auto sprite = std::make_shared<FlxSprite>(numberOr(a, 0, 0), numberOr(a, 1, 0));
        // Only the source is forwarded, so an image given at construction loads as a single frame.
        if (!argAt(a, 2).isNull()) loadGraphicFrom(*sprite, {argAt(a, 2)});
        return sprite;
    })
    .propertyFn(
        "animation", [](FlxSprite& s) { return dynamicRef<FlxAnimationController>(ownerOf(s), s.animation.get()); },
        nullptr)
    .field(REFLECTED(FlxSprite::graphic))
    .field(REFLECTED(FlxSprite::frameWidth))
    .field(REFLECTED(FlxSprite::frameHeight))
    .property(REFLECTED(FlxSprite::numFrames), nullptr)
    .propertyFn(
        "frames", [](FlxSprite& s) { return dynamicOf(s.frames()); },
        [](FlxSprite& s, const Dynamic& v) { s.setFrames(dynamicShared<FlxFramesCollection>(v)); })
    .propertyFn(
        "frame", [](FlxSprite& s) { return dynamicOf(s.frame()); },
        [](FlxSprite& s, const Dynamic& v) { s.setFrame(dynamicShared<FlxFrame>(v)); })
    .field(REFLECTED(FlxSprite::offset))
    .field(REFLECTED(FlxSprite::origin))
    .field(REFLECTED(FlxSprite::scale))
    .field(REFLECTED(FlxSprite::flipX))
    .field(REFLECTED(FlxSprite::flipY))
    .field(REFLECTED(FlxSprite::antialiasing))
    .propertyFn(
        "alpha", [](FlxSprite& s) { return double(s.alpha); },
        [](FlxSprite& s, const Dynamic& v) {
            s.alpha = v.toFloat();
            // Returns the stored value, not the one written: assigning 1.5 yields 1.
            return Dynamic(double(s.alpha));
        })
    .field(REFLECTED(FlxSprite::color))
    .field(REFLECTED(FlxSprite::blend))
    .propertyFn(
        "shader", [](FlxSprite& s) { return shaderValue(s.shader); },
        [](FlxSprite& s, const Dynamic& v) { s.shader = dynamicShared<FlxGraphicsShader>(v); })
    .propertyFn(
        "clipRect", [](FlxSprite& s) { return s.clipRect ? dynamicRef<FlxRect>(ownerOf(s), &*s.clipRect) : Dynamic(); },
        [](FlxSprite& s, const Dynamic& v) {
            // The rectangle is copied, so later changes to the caller's object do not reach the
            // sprite, whereas the getter refers to the sprite's own rectangle. A value that is not
            // a rectangle removes the clip.
            if (const FlxRect* r = dynamicPtr<FlxRect>(v)) s.clipRect = *r;
            else s.clipRect.reset();
        })
    .propertyFn(
        "pixels", [](FlxSprite& s) { return dynamicOf(s.pixels()); },
        [](FlxSprite& s, const Dynamic& v) { s.setPixels(dynamicShared<BitmapData>(v)); })
    .staticField(REFLECTED(FlxSprite::defaultAntialiasing))
    .methodFn("loadGraphic", -1, [](FlxSprite& s, std::vector<Dynamic>& a) { return selfRef(loadGraphicFrom(s, a)); })
    .methodFn("makeGraphic", -1,
              [](FlxSprite& s, std::vector<Dynamic>& a) {
                  FlxColor color = argAt(a, 2).isNull() ? FlxColor(FlxColor::WHITE)
                                                        : DynamicConvert<FlxColor>::fromDynamic(argAt(a, 2));
                  // Argument 3 is skipped because makeGraphic ignores uniqueness; the key is still
                  // read from position 4.
                  return selfRef(s.makeGraphic(argAt(a, 0).toInt(), argAt(a, 1).toInt(), color, true, textOr(a, 4)));
              })
    .methodFn("setGraphicSize", -1,
              [](FlxSprite& s, std::vector<Dynamic>& a) {
                  s.setGraphicSize(argAt(a, 0).toFloat(), argAt(a, 1).toFloat());
                  return Dynamic();
              })
    .method(REFLECTED(FlxSprite::updateHitbox))
    .methodFn("centerOffsets", -1,
              [](FlxSprite& s, std::vector<Dynamic>& a) {
                  s.centerOffsets(argAt(a, 0).toBool());
                  return Dynamic();
              })
    .method(REFLECTED(FlxSprite::centerOrigin))
    .method(REFLECTED(FlxSprite::getGraphicMidpoint))
    .methodFn("getPixel32", 2,
              [](FlxSprite& s, std::vector<Dynamic>& a) {
                  return DynamicConvert<FlxColor>::toDynamic(s.getPixel32(argAt(a, 0).toInt(), argAt(a, 1).toInt()));
              })
    .methodFn("getScreenBounds", -1,
              [](FlxSprite& s, std::vector<Dynamic>& a) {
                  // The camera is the second argument. The first is not read, and the result is a
                  // new rectangle on every call.
                  return dynamicOf(std::make_shared<FlxRect>(s.getScreenBounds(dynamicPtr<FlxCamera>(argAt(a, 1)))));
              })
    .methodFn("setColorTransform", -1, [](FlxSprite& s, std::vector<Dynamic>& a) {
        // Omitted multipliers default to 1 and offsets to 0, so a call without arguments restores
        // a white tint, full alpha and no offsets.
        s.setColorTransform(numberOr(a, 0, 1), numberOr(a, 1, 1), numberOr(a, 2, 1), numberOr(a, 3, 1),
                            numberOr(a, 4, 0), numberOr(a, 5, 0), numberOr(a, 6, 0), numberOr(a, 7, 0));
        return Dynamic();
    });
