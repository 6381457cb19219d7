/*
 * Defines a mutable pair of doubles with no hidden state. The named methods and the compound
 * operators change the point itself and return a reference to it, so calls can be chained, while
 * the plain operators leave both operands alone and return a new point.
 */
#pragma once

#include <cmath>

// A 2D point or vector in game pixels.
struct FlxPoint {
    double x = 0;
    double y = 0;

    constexpr FlxPoint() = default;
    constexpr FlxPoint(double px, double py) : x(px), y(py) {}

    FlxPoint& set(double px = 0, double py = 0) {
        x = px;
        y = py;
        return *this;
    }
    FlxPoint& add(double px, double py) {
        x += px;
        y += py;
        return *this;
    }
    FlxPoint& subtract(double px, double py) {
        x -= px;
        y -= py;
        return *this;
    }
    FlxPoint& scale(double sx, double sy) {
        x *= sx;
        y *= sy;
        return *this;
    }
    // Scales both axes alike; the overload above takes one factor for each axis.
    FlxPoint& scale(double s) {
        x *= s;
        y *= s;
        return *this;
    }
    FlxPoint& addPoint(const FlxPoint& p) { return add(p.x, p.y); }
    FlxPoint& subtractPoint(const FlxPoint& p) { return subtract(p.x, p.y); }
    FlxPoint& copyFrom(const FlxPoint& p) {
        x = p.x;
        y = p.y;
        return *this;
    }

    // std::hypot avoids the overflow that squaring large differences could cause.
    double distanceTo(const FlxPoint& p) const { return std::hypot(p.x - x, p.y - y); }
    double length() const { return std::hypot(x, y); }
    // An exact test without tolerance, so a tiny remainder from rounding counts as not zero.
    bool isZero() const { return x == 0 && y == 0; }
    // Rotates about pivot by degrees (clockwise on screen, y down).
    FlxPoint& pivotDegrees(const FlxPoint& pivot, double degrees);

    FlxPoint operator+(const FlxPoint& o) const { return {x + o.x, y + o.y}; }
    FlxPoint operator-(const FlxPoint& o) const { return {x - o.x, y - o.y}; }
    FlxPoint operator*(double s) const { return {x * s, y * s}; }
    FlxPoint& operator+=(const FlxPoint& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    FlxPoint& operator-=(const FlxPoint& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Compares exactly; results of calculations may differ in their last bits.
    bool operator==(const FlxPoint& o) const { return x == o.x && y == o.y; }
};
