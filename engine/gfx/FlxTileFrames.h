#pragma once

#include <memory>

#include "core/FlxPoint.h"
#include "gfx/FlxFramesCollection.h"

class FlxGraphic;

// Frames of one size laid out in rows over a whole sheet (an "animated" image).
class FlxTileFrames {
public:
    // Frames of frameSize, left to right then top to bottom; a partial column or row at the
    // right or bottom edge is left out. A size of 0 or less on an axis means the whole sheet on
    // that axis; a size larger than the sheet gives the whole sheet as one frame.
    static std::shared_ptr<FlxFramesCollection> fromGraphic(const std::shared_ptr<FlxGraphic>& graphic,
                                                            const FlxPoint& frameSize);
};
