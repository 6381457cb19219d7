#include "core/FlxRect.h"

#include <algorithm>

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
