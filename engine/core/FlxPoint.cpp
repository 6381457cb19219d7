/*
 * Holds the rotation of a point about a pivot and registers the point type as
 * flixel.math.FlxPoint. Points made by name through get or weak are fresh shared objects, and put
 * does nothing, so there is no pool behind these calls.
 */
#include "core/FlxPoint.h"

#include <memory>
#include <numbers>
#include <vector>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"

FlxPoint& FlxPoint::pivotDegrees(const FlxPoint& pivot, double degrees) {
    // The standard trigonometric functions take radians.
    double rad = degrees * std::numbers::pi / 180.0;
    double c = std::cos(rad), s = std::sin(rad);
    // Both offsets are taken before x is overwritten, because the new y needs the old x. Turning
    // (1, 0) about the origin by 90 degrees gives (0, 1), up to rounding.
    double dx = x - pivot.x, dy = y - pivot.y;
    x = pivot.x + c * dx - s * dy;
    y = pivot.y + s * dx + c * dy;
    return *this;
}

// scale is overloaded, so the cast selects the version with two factors for the registry.
REFLECT_CLASS(FlxPoint, "flixel.math.FlxPoint")
    .constructor<double, double>()
    .field(REFLECTED(FlxPoint::x))
    .field(REFLECTED(FlxPoint::y))
    .method(REFLECTED(FlxPoint::set), 0.0, 0.0)
    .method(REFLECTED(FlxPoint::add))
    .method(REFLECTED(FlxPoint::subtract))
    .method("scale", static_cast<FlxPoint& (FlxPoint::*)(double, double)>(&FlxPoint::scale))
    .method(REFLECTED(FlxPoint::addPoint))
    .method(REFLECTED(FlxPoint::subtractPoint))
    .method(REFLECTED(FlxPoint::copyFrom))
    .method(REFLECTED(FlxPoint::distanceTo))
    .method(REFLECTED(FlxPoint::pivotDegrees))
    .method(REFLECTED(FlxPoint::isZero))
    .property(REFLECTED(FlxPoint::length), nullptr)
    .methodFn("put", 0, [](FlxPoint&, std::vector<Dynamic>&) { return Dynamic(); })
    .staticMethodFn("get", -1,
                    [](std::vector<Dynamic>& a) {
                        return dynamicOf(std::make_shared<FlxPoint>(numberOr(a, 0, 0), numberOr(a, 1, 0)));
                    })
    .staticMethodFn("weak", -1, [](std::vector<Dynamic>& a) {
        return dynamicOf(std::make_shared<FlxPoint>(numberOr(a, 0, 0), numberOr(a, 1, 0)));
    });
