#pragma once

#include <string>

#include "core/FlxRect.h"
#include "core/Object.h"
#include "gfx/BitmapData.h"
#include "gfx/ColorTransform.h"
#include "gfx/Matrix.h"

class DisplayContainer;

// A node of the atlas player's offscreen display tree: a transform, a colour transform and an
// alpha, composed with those of its ancestors when the tree is drawn into a BitmapData. The tree
// never reaches the screen; it only exists to render atlas frames into bitmaps.
class DisplayObject : public Object {
public:
    ~DisplayObject() override = default;

    std::string name;
    double alpha = 1;
    ColorTransform colorTransform;

    const Matrix& matrix() const { return matrix_; }
    void setMatrix(const Matrix& m) { matrix_ = m; }
    // Position and a rotation in degrees with unit scale (quarter turns are exact).
    void setPlacement(double x, double y, double rotationDegrees);
    double x() const { return matrix_.tx; }
    double y() const { return matrix_.ty; }

    DisplayContainer* parent() const { return parent_; }

    // Draws this object's content (not its own transform) under `outer` into target.
    virtual void drawContent(BitmapData& target, const Matrix& outer, const ColorTransform& outerColor,
                             bool smoothing) const = 0;
    // Grows `bounds` by this object's drawn content under `outer`; `any` tells whether bounds
    // already holds something.
    virtual void addContentBounds(const Matrix& outer, FlxRect& bounds, bool& any) const = 0;

    // This object as its parent draws it: its own transform and colour then `outer`.
    void drawAsChild(BitmapData& target, const Matrix& outer, const ColorTransform& outerColor, bool smoothing) const;
    void addBoundsAsChild(const Matrix& outer, FlxRect& bounds, bool& any) const;

    // The combined colour transform of an inner transform followed by an outer one.
    static ColorTransform combine(const ColorTransform& inner, double innerAlpha, const ColorTransform& outer);

private:
    friend class DisplayContainer;
    Matrix matrix_;
    DisplayContainer* parent_ = nullptr;
};
