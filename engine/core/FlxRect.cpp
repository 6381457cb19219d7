#include "core/FlxRect.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/ClassBuilder.h"

bool FlxRect::overlaps(const FlxRect& r) const {
    return r.x + r.width > x && r.x < x + width && r.y + r.height > y && r.y < y + height;
}

bool FlxRect::containsPoint(const FlxPoint& p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
}

FlxRect FlxRect::intersection(const FlxRect& r) const {
    double l = std::max(x, r.x), t = std::max(y, r.y);
    double rr = std::min(right(), r.right()), b = std::min(bottom(), r.bottom());
    if (rr <= l || b <= t) return FlxRect(l, t, 0, 0);
    return FlxRect(l, t, rr - l, b - t);
}

FlxRect FlxRect::unionWith(const FlxRect& r) const {
    double l = std::min(x, r.x), t = std::min(y, r.y);
    double rr = std::max(right(), r.right()), b = std::max(bottom(), r.bottom());
    return FlxRect(l, t, rr - l, b - t);
}

namespace {

double numberArg(const std::vector<Dynamic>& args, size_t i) { return i < args.size() ? args[i].toFloat() : 0.0; }

}  // namespace

REFLECT_CLASS(FlxRect, "flixel.math.FlxRect")
    .constructor<double, double, double, double>()
    .field("x", &FlxRect::x)
    .field("y", &FlxRect::y)
    .field("width", &FlxRect::width)
    .field("height", &FlxRect::height)
    .property("left", &FlxRect::left, nullptr)
    .property("right", &FlxRect::right, nullptr)
    .property("top", &FlxRect::top, nullptr)
    .property("bottom", &FlxRect::bottom, nullptr)
    .property("isEmpty", &FlxRect::isEmpty, nullptr)
    .method("set", &FlxRect::set)
    .method("overlaps", &FlxRect::overlaps)
    .method("containsPoint", &FlxRect::containsPoint)
    .method("intersection", &FlxRect::intersection)
    .method("union", &FlxRect::unionWith)
    .method("getMidpoint", &FlxRect::getMidpoint)
    .methodFn("put", 0, [](FlxRect&, std::vector<Dynamic>&) { return Dynamic(); })
    .staticMethodFn("get", -1, [](std::vector<Dynamic>& a) {
        return dynamicOf(std::make_shared<FlxRect>(numberArg(a, 0), numberArg(a, 1), numberArg(a, 2), numberArg(a, 3)));
    })
    .staticMethodFn("weak", -1, [](std::vector<Dynamic>& a) {
        return dynamicOf(std::make_shared<FlxRect>(numberArg(a, 0), numberArg(a, 1), numberArg(a, 2), numberArg(a, 3)));
    });
