#pragma once

#include <memory>
#include <string>

#include "gfx/FlxFramesCollection.h"

class FlxGraphic;

// Frames cut from a sheet by a description: Sparrow XML or sprite-sheet-packer text. The
// description comes in as text; finding the files is the caller's business.
//
// Sparrow sub-textures: x, y, width, height give the region on the sheet as stored. A trimmed
// frame (one with frameX) was cut out of a picture of frameWidth x frameHeight, and its kept
// pixels start at (-frameX, -frameY) inside that picture. rotated="true" means the region holds
// the picture turned 90 degrees clockwise, so width/height are the turned sizes (the picture is
// height wide and width high) while frameX/frameY/frameWidth/frameHeight describe the picture
// upright. These are the conventions of the common exporters.
//
// Bad content: regions reaching past the sheet are clipped to it, regions with nothing left (or
// no area) become empty frames so that animations keep their timing, entries with unusable
// numbers are skipped; one trace line per description sums up what was mended.
class FlxAtlasFrames : public FlxFramesCollection {
public:
    // Most frames one description may define.
    static constexpr int MAX_FRAMES = 1 << 16;
    // Largest coordinate or size a description may use, in pixels.
    static constexpr double MAX_DIMENSION = 1 << 16;

    explicit FlxAtlasFrames(std::shared_ptr<FlxGraphic> parent);

    // nullptr when graphic is null or the text is not a Sparrow description (traced).
    static std::shared_ptr<FlxAtlasFrames> fromSparrow(const std::shared_ptr<FlxGraphic>& graphic,
                                                       const std::string& xml);
    // Lines "name = x y width height". nullptr when graphic is null or the text is blank.
    static std::shared_ptr<FlxAtlasFrames> fromSpriteSheetPacker(const std::shared_ptr<FlxGraphic>& graphic,
                                                                 const std::string& text);

    // Appends the frames of other after these (used to give one sprite the frames of several
    // sheets); each frame keeps its own sheet. A name this collection has already keeps its frame.
    FlxAtlasFrames& addAtlas(const FlxFramesCollection& other);
};
