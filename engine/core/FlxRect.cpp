/*
 * Implements the tests and combinations of two rectangles and registers the type as
 * flixel.math.FlxRect. The operations work from edges rather than sizes and leave their operands
 * unchanged. As with points, get and weak create new shared objects and put does nothing.
 */
#include "core/FlxRect.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"

bool FlxRect::overlaps(const FlxRect& r) const {
    // Strict comparisons mean that rectangles which merely share an edge do not overlap: 0..10 and
    // 10..20 do not meet.
    return r.x + r.width > x && r.x < x + width && r.y + r.height > y && r.y < y + height;
}

bool FlxRect::containsPoint(const FlxPoint& p) const {
    // All four edges count as inside, so a point on a shared edge belongs to both rectangles.
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
}

FlxRect FlxRect::intersection(const FlxRect& r) const {
    double l = std::max(x, r.x), t = std::max(y, r.y);
    double rr = std::min(right(), r.right()), b = std::min(bottom(), r.bottom());
    // Without this, rectangles that lie apart would yield a negative size. For (0, 0, 10, 10) and
    // (6, 4, 10, 10) the edges are 6, 4, 10, 10 and the result is (6, 4, 4, 6).
    if (rr <= l || b <= t) return FlxRect(l, t, 0, 0);
    return FlxRect(l, t, rr - l, b - t);
}

FlxRect FlxRect::unionWith(const FlxRect& r) const {
    double l = std::min(x, r.x), t = std::min(y, r.y);
    double rr = std::max(right(), r.right()), b = std::max(bottom(), r.bottom());
    // An empty rectangle still counts through its position: (0, 0, 0, 0) joined with (5, 5, 10,
    // 10) gives (0, 0, 15, 15).
    return FlxRect(l, t, rr - l, b - t);
}

REFLECT_CLASS(FlxRect, "flixel.math.FlxRect")
    .constructor<double, double, double, double>()
    .field(REFLECTED(FlxRect::x))
    .field(REFLECTED(FlxRect::y))
    .field(REFLECTED(FlxRect::width))
    .field(REFLECTED(FlxRect::height))
    .property(REFLECTED(FlxRect::left), nullptr)
    .property(REFLECTED(FlxRect::right), nullptr)
    .property(REFLECTED(FlxRect::top), nullptr)
    .property(REFLECTED(FlxRect::bottom), nullptr)
    .property(REFLECTED(FlxRect::isEmpty), nullptr)
    .method(REFLECTED(FlxRect::set))
    .method(REFLECTED(FlxRect::overlaps))
    .method(REFLECTED(FlxRect::containsPoint))
    .method(REFLECTED(FlxRect::intersection))
    .method("union", &FlxRect::unionWith)
    .method(REFLECTED(FlxRect::getMidpoint))
    .methodFn("put", 0, [](FlxRect&, std::vector<Dynamic>&) { return Dynamic(); })
    .staticMethodFn("get", -1,
                    [](std::vector<Dynamic>& a) {
                        return dynamicOf(std::make_shared<FlxRect>(numberOr(a, 0, 0), numberOr(a, 1, 0),
                                                                   numberOr(a, 2, 0), numberOr(a, 3, 0)));
                    })
    .staticMethodFn("weak", -1, [](std::vector<Dynamic>& a) {
        return dynamicOf(
            std::make_shared<FlxRect>(numberOr(a, 0, 0), numberOr(a, 1, 0), numberOr(a, 2, 0), numberOr(a, 3, 0)));
    });
