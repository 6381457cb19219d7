#pragma once

#include <memory>
#include <vector>

#include "core/FlxColor.h"

class BitmapData;
class FlxSprite;

// Linear gradients baked into bitmaps (wipes, menu backdrops).
class FlxGradient {
public:
    // colors run from the start to the end of the gradient's direction; rotation in degrees
    // (90 is top to bottom, 0 left to right). chunkSize > 1 gives bands of that many pixels.
    static std::shared_ptr<BitmapData> createGradientBitmapData(int width, int height,
                                                                const std::vector<FlxColor>& colors, int chunkSize = 1,
                                                                int rotation = 90, bool interpolate = true);
    static std::shared_ptr<FlxSprite> createGradientFlxSprite(int width, int height,
                                                              const std::vector<FlxColor>& colors, int chunkSize = 1,
                                                              int rotation = 90, bool interpolate = true);
};
