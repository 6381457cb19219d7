/*
 * Holds the transform and colour arithmetic that every node of the display tree shares. A parent
 * calls drawAsChild or addBoundsAsChild with its accumulated transform; these put the node's own
 * matrix in front of it and hand the result to the virtual content methods, which a subclass
 * supplies. The reflection block at the end exposes name and alpha as fields, and position and
 * parent through readers.
 */
#include "animateatlas/displayobject/DisplayObject.h"

#include <cmath>

void DisplayObject::setPlacement(double x, double y, double rotationDegrees) {
    double turns = rotationDegrees / 90.0;
    double c, s;
    // A quarter turn takes table values because std::cos of 90 degrees is not exactly 0. For -90,
    // turns is -1 and q becomes 3, giving c = 0 and s = -1.
    if (turns == std::floor(turns)) {
        // Sheet pieces are turned by quarter turns; exact values keep their pixels on the grid.
        int q = ((int(std::fmod(turns, 4.0)) % 4) + 4) % 4;
        static constexpr double COS[4] = {1, 0, -1, 0};
        static constexpr double SIN[4] = {0, 1, 0, -1};
        c = COS[q];
        s = SIN[q];
    } else {
        double r = rotationDegrees * M_PI / 180.0;
        c = std::cos(r);
        s = std::sin(r);
    }
    matrix_ = Matrix(c, s, -s, c, x, y);
}

// The inner offset is scaled by the outer multiplier: offset 10 under multiplier 0.5 and offset 20
// gives 25. innerAlpha scales the alpha multiplier only.
ColorTransform DisplayObject::combine(const ColorTransform& in, double innerAlpha, const ColorTransform& out) {
    ColorTransform r;
    r.redMultiplier = in.redMultiplier * out.redMultiplier;
    r.greenMultiplier = in.greenMultiplier * out.greenMultiplier;
    r.blueMultiplier = in.blueMultiplier * out.blueMultiplier;
    r.alphaMultiplier = in.alphaMultiplier * innerAlpha * out.alphaMultiplier;
    r.redOffset = in.redOffset * out.redMultiplier + out.redOffset;
    r.greenOffset = in.greenOffset * out.greenMultiplier + out.greenOffset;
    r.blueOffset = in.blueOffset * out.blueMultiplier + out.blueOffset;
    r.alphaOffset = in.alphaOffset * out.alphaMultiplier + out.alphaOffset;
    return r;
}

void DisplayObject::drawAsChild(BitmapData& target, const Matrix& outer, const ColorTransform& outerColor,
                                bool smoothing) const {
    // Works on a copy, since drawing is const; the node's own matrix applies first, then outer.
    Matrix m = matrix_;
    m.concat(outer);
    drawContent(target, m, combine(colorTransform, alpha, outerColor), smoothing);
}

void DisplayObject::addBoundsAsChild(const Matrix& outer, FlxRect& bounds, bool& any) const {
    Matrix m = matrix_;
    m.concat(outer);
    addContentBounds(m, bounds, any);
}

#include "animateatlas/displayobject/DisplayContainer.h"
#include "core/ClassBuilder.h"

REFLECT_CLASS(DisplayObject, "openfl.display.DisplayObject")
    .field(REFLECTED(DisplayObject::name))
    .field(REFLECTED(DisplayObject::alpha))
    .reader("x", [](const std::shared_ptr<void>&, DisplayObject& o) { return Dynamic(o.x()); })
    .reader("y", [](const std::shared_ptr<void>&, DisplayObject& o) { return Dynamic(o.y()); })
    .reader("parent", [](const std::shared_ptr<void>&, DisplayObject& o) -> Dynamic {
        if (!o.parent()) return {};
        // Scripts get an owning reference, although the tree keeps only a bare parent pointer.
        return dynamicOf(o.parent()->weak_from_this().lock());
    });
