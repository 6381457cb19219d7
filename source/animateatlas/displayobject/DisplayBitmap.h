#pragma once

#include <memory>

#include "animateatlas/displayobject/DisplayObject.h"

// A leaf of the display tree showing one bitmap at its own origin.
class DisplayBitmap : public DisplayObject {
public:
    explicit DisplayBitmap(std::shared_ptr<BitmapData> data = nullptr, bool smoothing = false)
        : bitmapData(std::move(data)), smoothing(smoothing) {}

    std::shared_ptr<BitmapData> bitmapData;
    bool smoothing = false;

    void drawContent(BitmapData& target, const Matrix& outer, const ColorTransform& outerColor,
                     bool smoothing) const override;
    void addContentBounds(const Matrix& outer, FlxRect& bounds, bool& any) const override;
};
