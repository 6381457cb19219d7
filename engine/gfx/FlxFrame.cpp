/*
 * Maps points of a frame's untrimmed picture to its region on the sheet, for drawing a quad and
 * for reading single pixels. computeQuad and getPixel32 both subtract offset and then go through
 * pictureToSheet, so they agree on how turned regions are read. computeQuad derives its own
 * texture coordinates and does not read uv, which holds whatever the last cacheUV call computed.
 */
#include "gfx/FlxFrame.h"

#include <algorithm>
#include <cmath>

#include "core/ClassBuilder.h"
#include "gfx/FlxGraphic.h"

namespace {

// Picture-space point (relative to the kept region's top-left) -> sheet-space point relative to
// the region's top-left, for each storage angle.
inline void pictureToSheet(FlxFrameAngle angle, double regionW, double regionH, double px, double py, double& sx,
                           double& sy) {
    switch (angle) {
        // For a region 10 wide and 30 high the picture is 30 x 10: its top-left (0, 0) lands on
        // the region's top-right (10, 0), and its bottom-right (30, 10) on the bottom-left (0,
        // 30).
        case FlxFrameAngle::ANGLE_NEG_90:
        case FlxFrameAngle::ANGLE_270:
            sx = regionW - py;
            sy = px;
            break;
        // The opposite turn: the picture's top-left lands on the region's bottom-left.
        case FlxFrameAngle::ANGLE_90:
            sx = py;
            sy = regionH - px;
            break;
        default:
            sx = px;
            sy = py;
            break;
    }
}

}  // namespace

FlxFrame::FlxFrame(std::shared_ptr<FlxGraphic> p, FlxFrameAngle a, bool fx, bool fy)
    : parent(std::move(p)), angle(a), flipX(fx), flipY(fy) {}

void FlxFrame::cacheUV() {
    double w = parent ? parent->width() : 0, h = parent ? parent->height() : 0;
    // A missing or empty sheet gives a zero rectangle instead of a division by zero.
    if (w <= 0 || h <= 0) {
        uv = FlxRect();
        return;
    }
    uv = FlxRect(frame.x / w, frame.y / h, frame.width / w, frame.height / h);
}

bool FlxFrame::computeQuad(bool spriteFlipX, bool spriteFlipY, const FlxRect* clip, float localXY[8],
                           float texUV[8]) const {
    // On each false return the output arrays are left unwritten.
    if (type == FlxFrameType::EMPTY || !parent) return false;
    double texW = parent->width(), texH = parent->height();
    if (texW <= 0 || texH <= 0) return false;
    // Size of the kept pixels as shown (a turned region shows with its sides swapped).
    double keptW = rotated() ? frame.height : frame.width;
    double keptH = rotated() ? frame.width : frame.height;
    double left = offset.x, top = offset.y, right = offset.x + keptW, bottom = offset.y + keptH;
    if (clip != nullptr) {
        left = std::max(left, clip->x);
        top = std::max(top, clip->y);
        right = std::min(right, clip->x + clip->width);
        bottom = std::min(bottom, clip->y + clip->height);
        if (right <= left || bottom <= top) return false;
    }
    // A sprite flip and the frame's own flip cancel out.
    bool fx = spriteFlipX != flipX, fy = spriteFlipY != flipY;
    const double cornersX[4] = {left, right, right, left};
    const double cornersY[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
        double sx, sy;
        // Texture coordinates come from the unmirrored corner and only the position is mirrored,
        // so clip applies to the picture before flipping. With a source width of 100, kept pixels
        // from 10 to 40 are drawn from 90 to 60.
        pictureToSheet(angle, frame.width, frame.height, cornersX[i] - offset.x, cornersY[i] - offset.y, sx, sy);
        texUV[i * 2] = float((frame.x + sx) / texW);
        texUV[i * 2 + 1] = float((frame.y + sy) / texH);
        localXY[i * 2] = float(fx ? sourceSize.x - cornersX[i] : cornersX[i]);
        localXY[i * 2 + 1] = float(fy ? sourceSize.y - cornersY[i] : cornersY[i]);
    }
    return true;
}

uint32_t FlxFrame::getPixel32(int x, int y) const {
    if (!parent || !parent->bitmap()) return 0;
    double keptW = rotated() ? frame.height : frame.width;
    double keptH = rotated() ? frame.width : frame.height;
    // The half samples the pixel's centre. In a region turned by -90, row 0 then maps to regionW -
    // 0.5, which floors to the last column; without it the result would be regionW, one column too
    // far.
    double px = x - offset.x + 0.5, py = y - offset.y + 0.5;
    if (px < 0 || py < 0 || px >= keptW || py >= keptH) return 0;
    double sx, sy;
    pictureToSheet(angle, frame.width, frame.height, px, py, sx, sy);
    return parent->bitmap()->getPixel32(int(std::floor(frame.x + sx)), int(std::floor(frame.y + sy)));
}

// Scripts reach a frame through its collection's `frames` or a sprite's `frame`; the angle reads
// as its degrees.
REFLECT_CLASS(FlxFrame, "flixel.graphics.frames.FlxFrame")
    .field(REFLECTED(FlxFrame::name))
    .field(REFLECTED(FlxFrame::parent))
    .field(REFLECTED(FlxFrame::frame))
    .field(REFLECTED(FlxFrame::sourceSize))
    .field(REFLECTED(FlxFrame::offset))
    .field(REFLECTED(FlxFrame::angle))
    .field(REFLECTED(FlxFrame::flipX))
    .field(REFLECTED(FlxFrame::flipY));
