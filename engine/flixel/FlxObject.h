#pragma once

#include <memory>

#include "core/FlxPoint.h"
#include "core/FlxRect.h"
#include "flixel/FlxBasic.h"
#include "flixel/util/FlxAxes.h"

// An FlxBasic with a position, a hit box and simple motion.
class FlxObject : public FlxBasic {
public:
    FlxObject(double x = 0, double y = 0, double width = 0, double height = 0);

    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // Degrees, clockwise.
    double angle = 0;

    // Motion (applied in update when moves is true).
    bool moves = true;
    bool immovable = false;
    FlxPoint velocity;
    FlxPoint acceleration;
    FlxPoint drag;
    FlxPoint maxVelocity{10000, 10000};
    double angularVelocity = 0;
    double angularAcceleration = 0;
    double angularDrag = 0;
    double maxAngular = 10000;
    // How much the camera's scroll moves this object (0: fixed on screen, 1: moves with the world).
    FlxPoint scrollFactor{1, 1};
    // Position before the last update.
    FlxPoint last;

    void update(double elapsed) override;
    void draw() override;
    void destroy() override;

    virtual void setPosition(double px = 0, double py = 0) {
        x = px;
        y = py;
    }
    void setSize(double w, double h) {
        width = w;
        height = h;
    }
    // Moves to (px, py), stops motion and revives.
    virtual void reset(double px, double py);

    FlxPoint getPosition() const { return {x, y}; }
    FlxPoint getMidpoint() const { return {x + width * 0.5, y + height * 0.5}; }
    FlxRect getHitbox() const { return {x, y, width, height}; }
    // Position on camera's screen (default camera when null), scroll and scrollFactor applied.
    FlxPoint getScreenPosition(const FlxCamera* camera = nullptr) const;
    // Whether the hit box shows on the camera (default camera when null).
    virtual bool isOnScreen(const FlxCamera* camera = nullptr) const;

    // Hit-box overlap with another object or any member of a group. With inScreenSpace the
    // comparison is made on camera's screen (scroll factors applied).
    bool overlaps(FlxBasic& other, bool inScreenSpace = false, const FlxCamera* camera = nullptr);
    bool overlapsPoint(const FlxPoint& point, bool inScreenSpace = false, const FlxCamera* camera = nullptr) const;
    // Centres the object in the game area on the given axes.
    FlxObject& screenCenter(FlxAxes axes = FlxAxes::XY);

    static double computeVelocity(double velocity, double acceleration, double drag, double max, double elapsed);

protected:
    void updateMotion(double elapsed);
};
