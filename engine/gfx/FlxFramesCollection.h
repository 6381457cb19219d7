#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/FlxPoint.h"
#include "core/FlxRect.h"
#include "gfx/FlxFrame.h"

class FlxGraphic;

enum class FlxFrameCollectionType { IMAGE, TILES, ATLAS, FONT, USER };

// An ordered list of frames with a name index. When two frames share a name the first one added
// keeps the name and the later one is not added.
class FlxFramesCollection {
public:
    explicit FlxFramesCollection(std::shared_ptr<FlxGraphic> parent = nullptr,
                                 FlxFrameCollectionType type = FlxFrameCollectionType::USER);
    virtual ~FlxFramesCollection() = default;

    std::shared_ptr<FlxGraphic> parent;
    FlxFrameCollectionType type;
    std::vector<std::shared_ptr<FlxFrame>> frames;
    std::unordered_map<std::string, std::shared_ptr<FlxFrame>> framesHash;

    int numFrames() const { return static_cast<int>(frames.size()); }
    std::shared_ptr<FlxFrame> getByName(const std::string& name) const;
    std::shared_ptr<FlxFrame> getByIndex(int index) const;
    int getIndexByName(const std::string& name) const;
    int getFrameIndex(const FlxFrame* frame) const;
    bool exists(const std::string& name) const { return framesHash.count(name) != 0; }
    // Frames whose names start with prefix, in collection order.
    std::vector<std::shared_ptr<FlxFrame>> getFramesByPrefix(const std::string& prefix) const;

    // Adds frame (returns the frame that holds the name when one already does).
    std::shared_ptr<FlxFrame> pushFrame(std::shared_ptr<FlxFrame> frame);
    // A plain sub-rectangle of the parent as a frame.
    std::shared_ptr<FlxFrame> addSpriteSheetFrame(const FlxRect& region, const std::string& name = "");
    // A trimmed/rotated atlas frame: region on the sheet, untrimmed size, offset of the kept
    // pixels inside it.
    std::shared_ptr<FlxFrame> addAtlasFrame(const FlxRect& region, const FlxPoint& sourceSize, const FlxPoint& offset,
                                            const std::string& name = "", FlxFrameAngle angle = FlxFrameAngle::ANGLE_0,
                                            bool flipX = false, bool flipY = false);
    void clear();

    // One frame covering the whole graphic.
    static std::shared_ptr<FlxFramesCollection> fromGraphic(const std::shared_ptr<FlxGraphic>& graphic);
    // Frames of frameWidth x frameHeight in rows (0 means the whole width/height). Invalid sizes
    // give the whole image as one frame.
    static std::shared_ptr<FlxFramesCollection> fromGrid(const std::shared_ptr<FlxGraphic>& graphic, int frameWidth,
                                                         int frameHeight);
};
