/*
 * Moves a box by its velocity and tests it against points, other objects and a camera's view.
 * update stores the old position in last, then updateMotion asks computeVelocity for the new speed
 * of the angle and of each axis. Screen-space tests go through getScreenPosition, with
 * FlxG::camera standing in when no camera is passed. The script wrappers at the end convert
 * arguments and answer false when the object or point to test is null.
 */
#include "flixel/FlxObject.h"

#include "core/DynamicArgs.h"

#include <memory>
#include <vector>

#include "core/ClassBuilder.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"

// last starts at the same place, so a new object does not appear to have moved.
FlxObject::FlxObject(double px, double py, double w, double h) : x(px), y(py), width(w), height(h) { last.set(px, py); }

void FlxObject::update(double elapsed) {
    // Must come before the motion step, so that x - last.x is the distance moved in this update.
    last.set(x, y);
    if (moves) updateMotion(elapsed);
}

void FlxObject::draw() {}

void FlxObject::destroy() { FlxBasic::destroy(); }

// Setting last along with the position keeps the jump from looking like movement. Acceleration,
// drag and angle keep their values.
void FlxObject::reset(double px, double py) {
    revive();
    x = px;
    y = py;
    last.set(px, py);
    velocity.set(0, 0);
}

// Drag works only while there is no acceleration, and it stops at zero instead of reversing: with
// v 10, drag 100 and elapsed 0.05 the result is 5, while elapsed 0.2 would take off 20 and gives
// 0. A max of 0 means no limit.
double FlxObject::computeVelocity(double v, double accel, double drag, double max, double elapsed) {
    if (accel != 0) {
        v += accel * elapsed;
    } else if (drag != 0) {
        double d = drag * elapsed;
        if (v - d > 0) v -= d;
        else if (v + d < 0) v += d;
        else v = 0;
    }
    if (v != 0 && max != 0) {
        if (v > max) v = max;
        else if (v < -max) v = -max;
    }
    return v;
}

// From rest, with acceleration 100 and elapsed 0.1, the full change is 10: speed goes to 5, the
// position moves by 0.5, then speed goes to 10.
void FlxObject::updateMotion(double elapsed) {
    // Half the velocity change before moving and half after: exact for constant acceleration.
    double delta = 0.5 * (computeVelocity(angularVelocity, angularAcceleration, angularDrag, maxAngular, elapsed) -
                          angularVelocity);
    angularVelocity += delta;
    angle += angularVelocity * elapsed;
    angularVelocity += delta;

    // Each axis is limited separately, so with both limits at 100 a diagonal speed can reach about
    // 141.
    delta = 0.5 * (computeVelocity(velocity.x, acceleration.x, drag.x, maxVelocity.x, elapsed) - velocity.x);
    velocity.x += delta;
    x += velocity.x * elapsed;
    velocity.x += delta;

    delta = 0.5 * (computeVelocity(velocity.y, acceleration.y, drag.y, maxVelocity.y, elapsed) - velocity.y);
    velocity.y += delta;
    y += velocity.y * elapsed;
    velocity.y += delta;
}

// The scroll factor scales how far the camera shifts the object: x 500 with scroll 200 and factor
// 0.5 gives 400, and factor 0 pins it to the screen. With no camera at all, the world position is
// returned.
FlxPoint FlxObject::getScreenPosition(const FlxCamera* camera) const {
    if (camera == nullptr) camera = FlxG::camera.get();
    if (camera == nullptr) return {x, y};
    return {x - camera->scroll.x * scrollFactor.x, y - camera->scroll.y * scrollFactor.y};
}

// The default camera is resolved here too, because the view rectangle is read from it. Boxes that
// merely touch the edge of the view count as off screen, and the angle is not considered.
bool FlxObject::isOnScreen(const FlxCamera* camera) const {
    if (camera == nullptr) camera = FlxG::camera.get();
    if (camera == nullptr) return false;
    FlxPoint p = getScreenPosition(camera);
    FlxRect view(camera->viewOffsetX(), camera->viewOffsetY(), camera->viewWidth(), camera->viewHeight());
    return p.x + width > view.x && p.x < view.right() && p.y + height > view.y && p.y < view.bottom();
}

// A group is searched through its members, nested groups included, skipping this object and
// members that do not exist. The walk has no early exit, so hit makes the remaining calls do
// nothing and keeps a later miss from overwriting the result.
bool FlxObject::overlaps(FlxBasic& other, bool inScreenSpace, const FlxCamera* camera) {
    if (other.isGroup()) {
        bool hit = false;
        other.forEachBasic([&](FlxBasic& member) {
            if (!hit && member.exists && &member != this) hit = overlaps(member, inScreenSpace, camera);
        });
        return hit;
    }
    // Something that is neither a group nor an FlxObject has no box and cannot overlap.
    auto* o = dynamic_cast<FlxObject*>(&other);
    if (o == nullptr || o == this) return false;
    if (!inScreenSpace) {
        // The comparisons are strict, so boxes that only share an edge do not overlap.
        return o->x + o->width > x && o->x < x + width && o->y + o->height > y && o->y < y + height;
    }
    if (camera == nullptr) camera = FlxG::camera.get();
    // Both positions use the same camera, but each object applies its own scroll factor, so the
    // answer can differ from the world-space one.
    FlxPoint a = getScreenPosition(camera), b = o->getScreenPosition(camera);
    return b.x + o->width > a.x && b.x < a.x + width && b.y + o->height > a.y && b.y < a.y + height;
}

// The left and top edges belong to the box, the right and bottom ones do not, so a point on the
// border of two adjoining boxes hits just one.
bool FlxObject::overlapsPoint(const FlxPoint& point, bool inScreenSpace, const FlxCamera* camera) const {
    if (!inScreenSpace) return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    if (camera == nullptr) camera = FlxG::camera.get();
    FlxPoint p = getScreenPosition(camera);
    double px = point.x, py = point.y;
    if (camera != nullptr) {
        // The point is given in world coordinates and moves by the full scroll, whereas the box
        // moves by its scroll factor. With factor 1 the two shifts cancel out and the result
        // matches the world-space test.
        px -= camera->scroll.x;
        py -= camera->scroll.y;
    }
    return px >= p.x && px < p.x + width && py >= p.y && py < p.y + height;
}

// An axis not chosen keeps its coordinate. A width of 100 on a game 1280 wide gives x 590.
FlxObject& FlxObject::screenCenter(FlxAxes axes) {
    if (hasX(axes)) x = (FlxG::width - width) / 2;
    if (hasY(axes)) y = (FlxG::height - height) / 2;
    return *this;
}

namespace {

// A reference to obj that keeps it alive when it is held by a shared pointer.
Dynamic selfRef(FlxObject& obj) { return dynamicRef<FlxObject>(obj.weak_from_this().lock(), &obj); }

}  // namespace

REFLECT_CLASS(FlxObject, "flixel.FlxObject", FlxBasic)
    .constructor<double, double, double, double>()
    .field(REFLECTED(FlxObject::x))
    .field(REFLECTED(FlxObject::y))
    .field(REFLECTED(FlxObject::width))
    .field(REFLECTED(FlxObject::height))
    .field(REFLECTED(FlxObject::angle))
    .field(REFLECTED(FlxObject::moves))
    .field(REFLECTED(FlxObject::immovable))
    .field(REFLECTED(FlxObject::velocity))
    .field(REFLECTED(FlxObject::acceleration))
    .field(REFLECTED(FlxObject::drag))
    .field(REFLECTED(FlxObject::maxVelocity))
    .field(REFLECTED(FlxObject::angularVelocity))
    .field(REFLECTED(FlxObject::angularAcceleration))
    .field(REFLECTED(FlxObject::angularDrag))
    .field(REFLECTED(FlxObject::maxAngular))
    .field(REFLECTED(FlxObject::scrollFactor))
    .field(REFLECTED(FlxObject::last))
    .methodFn("setPosition", -1,
              [](FlxObject& o, std::vector<Dynamic>& a) {
                  o.setPosition(argAt(a, 0).toFloat(), argAt(a, 1).toFloat());
                  return Dynamic();
              })
    .method(REFLECTED(FlxObject::setSize))
    .method(REFLECTED(FlxObject::reset))
    .method(REFLECTED(FlxObject::getPosition))
    .method(REFLECTED(FlxObject::getMidpoint))
    .method(REFLECTED(FlxObject::getHitbox))
    .methodFn("getScreenPosition", -1,
              [](FlxObject& o, std::vector<Dynamic>& a) {
                  // The camera is read from the second argument, and the first is not used. The
                  // point is a new object, so changing it does not move this one.
                  return dynamicOf(std::make_shared<FlxPoint>(o.getScreenPosition(dynamicPtr<FlxCamera>(argAt(a, 1)))));
              })
    .methodFn("isOnScreen", -1,
              [](FlxObject& o, std::vector<Dynamic>& a) {
                  return Dynamic(o.isOnScreen(dynamicPtr<FlxCamera>(argAt(a, 0))));
              })
    .methodFn("overlaps", -1,
              [](FlxObject& o, std::vector<Dynamic>& a) {
                  FlxBasic* other = dynamicPtr<FlxBasic>(argAt(a, 0));
                  return Dynamic(other != nullptr &&
                                 o.overlaps(*other, argAt(a, 1).toBool(), dynamicPtr<FlxCamera>(argAt(a, 2))));
              })
    .methodFn("overlapsPoint", -1,
              [](FlxObject& o, std::vector<Dynamic>& a) {
                  const FlxPoint* point = dynamicPtr<FlxPoint>(argAt(a, 0));
                  return Dynamic(point != nullptr &&
                                 o.overlapsPoint(*point, argAt(a, 1).toBool(), dynamicPtr<FlxCamera>(argAt(a, 2))));
              })
    .methodFn("screenCenter", -1, [](FlxObject& o, std::vector<Dynamic>& a) {
        o.screenCenter(flxAxesFromDynamic(argAt(a, 0)));
        // Returns the object itself, as the C++ method does, so that scripts can chain calls.
        return selfRef(o);
    });
