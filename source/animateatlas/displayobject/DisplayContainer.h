#pragma once

#include <memory>
#include <vector>

#include "animateatlas/displayobject/DisplayObject.h"

// A display-tree node with ordered children, drawn first to last (the first child beneath).
class DisplayContainer : public DisplayObject {
public:
    ~DisplayContainer() override;

    int numChildren() const { return static_cast<int>(children_.size()); }
    // None when index is out of range.
    const std::shared_ptr<DisplayObject>& getChildAt(int index) const;
    int getChildIndex(const DisplayObject* child) const;
    // Adds on top; a child held by another container (or this one) is moved.
    void addChild(std::shared_ptr<DisplayObject> child);
    // Inserts at index, clamped to 0..numChildren.
    void addChildAt(std::shared_ptr<DisplayObject> child, int index);
    // The removed child, none when index is out of range.
    std::shared_ptr<DisplayObject> removeChildAt(int index);
    void removeChild(const DisplayObject* child);

    void drawContent(BitmapData& target, const Matrix& outer, const ColorTransform& outerColor,
                     bool smoothing) const override;
    void addContentBounds(const Matrix& outer, FlxRect& bounds, bool& any) const override;

    // The bounds of the drawn content in this container's own coordinates ((0,0,0,0) when empty).
    FlxRect contentBounds() const;
    // Draws the content into target as seen from this container's origin.
    void drawInto(BitmapData& target, bool smoothing = true) const;

private:
    std::vector<std::shared_ptr<DisplayObject>> children_;
};
