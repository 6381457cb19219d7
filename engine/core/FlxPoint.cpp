#include "core/FlxPoint.h"

#include <numbers>

FlxPoint& FlxPoint::pivotDegrees(const FlxPoint& pivot, double degrees) {
    double rad = degrees * std::numbers::pi / 180.0;
    double c = std::cos(rad), s = std::sin(rad);
    double dx = x - pivot.x, dy = y - pivot.y;
    x = pivot.x + c * dx - s * dy;
    y = pivot.y + s * dx + c * dy;
    return *this;
}
