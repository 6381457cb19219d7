#pragma once

#include <memory>
#include <string>

#include "core/FlxPoint.h"
#include "core/FlxRect.h"

class FlxGraphic;

// Rotation of a frame's pixels on its sheet (packers store some frames turned by 90 degrees).
enum class FlxFrameAngle { ANGLE_0 = 0, ANGLE_90 = 90, ANGLE_NEG_90 = -90, ANGLE_270 = 270 };

enum class FlxFrameType { REGULAR, EMPTY };

// One picture cut from a sheet: where it lies on the sheet, how big the untrimmed picture is and
// where the kept pixels sit inside it.
class FlxFrame {
public:
    explicit FlxFrame(std::shared_ptr<FlxGraphic> parent = nullptr, FlxFrameAngle angle = FlxFrameAngle::ANGLE_0,
                      bool flipX = false, bool flipY = false);

    std::string name;
    // The sheet this frame lives on (frames of one collection may come from different sheets).
    std::shared_ptr<FlxGraphic> parent;
    // Region on the sheet in pixels (for a rotated frame: its size as stored, i.e. turned).
    FlxRect frame;
    // The same region in 0..1 texture space: x,y = left,top, width,height = right-left, bottom-top.
    FlxRect uv;
    FlxFrameAngle angle = FlxFrameAngle::ANGLE_0;
    bool flipX = false;
    bool flipY = false;
    // Where the kept pixels start inside the untrimmed picture.
    FlxPoint offset;
    // Size of the untrimmed picture (the sprite's frameWidth/frameHeight).
    FlxPoint sourceSize;
    FlxFrameType type = FlxFrameType::REGULAR;

    bool rotated() const { return angle != FlxFrameAngle::ANGLE_0; }
    // Recomputes uv from frame and the parent's size.
    void cacheUV();

    // The drawn quad in local picture space (0..sourceSize, y down) with its texture coordinates,
    // corners in order top-left, top-right, bottom-right, bottom-left. flipX/flipY mirror inside
    // the picture (combined with the frame's own flags). clip, when given, is a rectangle in local
    // picture pixels; returns false when nothing is left to draw.
    bool computeQuad(bool spriteFlipX, bool spriteFlipY, const FlxRect* clip, float localXY[8], float texUV[8]) const;

    // Straight ARGB pixel at (x, y) of the untrimmed picture; 0 outside the kept pixels.
    uint32_t getPixel32(int x, int y) const;

    std::shared_ptr<FlxFrame> copy() const { return std::make_shared<FlxFrame>(*this); }
};
