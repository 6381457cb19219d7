#include "core/FlxPoint.h"

#include <memory>
#include <numbers>
#include <vector>

#include "core/ClassBuilder.h"

FlxPoint& FlxPoint::pivotDegrees(const FlxPoint& pivot, double degrees) {
    double rad = degrees * std::numbers::pi / 180.0;
    double c = std::cos(rad), s = std::sin(rad);
    double dx = x - pivot.x, dy = y - pivot.y;
    x = pivot.x + c * dx - s * dy;
    y = pivot.y + s * dx + c * dy;
    return *this;
}

namespace {

double numberArg(const std::vector<Dynamic>& args, size_t i) { return i < args.size() ? args[i].toFloat() : 0.0; }

}  // namespace

REFLECT_CLASS(FlxPoint, "flixel.math.FlxPoint")
    .constructor<double, double>()
    .field("x", &FlxPoint::x)
    .field("y", &FlxPoint::y)
    .method("set", &FlxPoint::set)
    .method("add", &FlxPoint::add)
    .method("subtract", &FlxPoint::subtract)
    .method("scale", static_cast<FlxPoint& (FlxPoint::*)(double, double)>(&FlxPoint::scale))
    .method("addPoint", &FlxPoint::addPoint)
    .method("subtractPoint", &FlxPoint::subtractPoint)
    .method("copyFrom", &FlxPoint::copyFrom)
    .method("distanceTo", &FlxPoint::distanceTo)
    .method("pivotDegrees", &FlxPoint::pivotDegrees)
    .method("isZero", &FlxPoint::isZero)
    .property("length", &FlxPoint::length, nullptr)
    .methodFn("put", 0, [](FlxPoint&, std::vector<Dynamic>&) { return Dynamic(); })
    .staticMethodFn("get", -1, [](std::vector<Dynamic>& a) { return dynamicOf(std::make_shared<FlxPoint>(numberArg(a, 0), numberArg(a, 1))); })
    .staticMethodFn("weak", -1, [](std::vector<Dynamic>& a) { return dynamicOf(std::make_shared<FlxPoint>(numberArg(a, 0), numberArg(a, 1))); });
