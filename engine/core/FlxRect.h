/*
 * Defines a rectangle stored as a corner and a size, from which the right and bottom edges, the
 * midpoint and emptiness are worked out on demand, so changing a field needs no further update.
 */
#pragma once

#include "core/FlxPoint.h"

// An axis-aligned rectangle; x/y is the top-left corner.
struct FlxRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr FlxRect() = default;
    // Sizes are stored as given; a negative width puts right() to the left of left().
    constexpr FlxRect(double px, double py, double w, double h) : x(px), y(py), width(w), height(h) {}

    FlxRect& set(double px, double py, double w, double h) {
        x = px;
        y = py;
        width = w;
        height = h;
        return *this;
    }
    double left() const { return x; }
    double right() const { return x + width; }
    double top() const { return y; }
    double bottom() const { return y + height; }
    // A negative size counts as empty too.
    bool isEmpty() const { return width <= 0 || height <= 0; }

    bool overlaps(const FlxRect& r) const;
    bool containsPoint(const FlxPoint& p) const;
    // The overlapping part; empty (zero size) when the two do not meet.
    FlxRect intersection(const FlxRect& r) const;
    FlxRect unionWith(const FlxRect& r) const;
    FlxPoint getMidpoint() const { return {x + width * 0.5, y + height * 0.5}; }
    // Exact comparison, so empty rectangles at different positions differ.
    bool operator==(const FlxRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};
