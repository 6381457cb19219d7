#include "gfx/FlxTileFrames.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<FlxFramesCollection> FlxTileFrames::fromGraphic(const std::shared_ptr<FlxGraphic>& graphic,
                                                                const FlxPoint& frameSize) {
    // The grid itself is the collection's own; this is the entry point by the usual name.
    auto whole = [](double v) { return std::isfinite(v) ? int(std::clamp(v, -1.0, 1e9)) : -1; };
    return FlxFramesCollection::fromGrid(graphic, whole(frameSize.x), whole(frameSize.y));
}
