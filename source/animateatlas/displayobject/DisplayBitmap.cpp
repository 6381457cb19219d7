/*
 * Draws one bitmap through the matrix handed down to it and adds the area it covers to a running
 * bounding box; a missing or zero-sized bitmap contributes to neither.
 */
#include "animateatlas/displayobject/DisplayBitmap.h"

#include <algorithm>

void DisplayBitmap::drawContent(BitmapData& target, const Matrix& outer, const ColorTransform& outerColor,
                                bool smoothingAllowed) const {
    if (!bitmapData || bitmapData->width() == 0 || bitmapData->height() == 0) return;
    target.draw(*bitmapData, outer, outerColor.isIdentity() ? nullptr : &outerColor, smoothingAllowed && smoothing);
}

void DisplayBitmap::addContentBounds(const Matrix& outer, FlxRect& bounds, bool& any) const {
    if (!bitmapData || bitmapData->width() == 0 || bitmapData->height() == 0) return;
    double w = bitmapData->width(), h = bitmapData->height();
    // All four corners are needed because rotation can make any of them the extreme: 100x50 turned
    // by (x, y) -> (-y, x) gives x -50, y 0, width 50, height 100.
    double xs[4] = {outer.transformX(0, 0), outer.transformX(w, 0), outer.transformX(w, h), outer.transformX(0, h)};
    double ys[4] = {outer.transformY(0, 0), outer.transformY(w, 0), outer.transformY(w, h), outer.transformY(0, h)};
    FlxRect r;
    r.x = *std::min_element(xs, xs + 4);
    r.y = *std::min_element(ys, ys + 4);
    r.width = *std::max_element(xs, xs + 4) - r.x;
    r.height = *std::max_element(ys, ys + 4) - r.y;
    // The first box replaces `bounds`; a union would wrongly include the initial rectangle.
    if (!any) {
        bounds = r;
        any = true;
    } else {
        double x0 = std::min(bounds.x, r.x), y0 = std::min(bounds.y, r.y);
        double x1 = std::max(bounds.right(), r.right()), y1 = std::max(bounds.bottom(), r.bottom());
        bounds.set(x0, y0, x1 - x0, y1 - y0);
    }
}
