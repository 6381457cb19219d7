/*
 * Keeps frames in order in a vector beside a hash from name to frame. The adding methods end in
 * pushFrame, which keeps the two in step: a name belongs to its first holder, and unnamed frames
 * live in the vector alone. fromGraphic and fromGrid build on addSpriteSheetFrame. Both containers
 * are public, so code that edits one directly has to update the other.
 */
#include "gfx/FlxFramesCollection.h"

#include "core/ClassBuilder.h"
#include "gfx/FlxGraphic.h"

FlxFramesCollection::FlxFramesCollection(std::shared_ptr<FlxGraphic> p, FlxFrameCollectionType t)
    : parent(std::move(p)), type(t) {}

std::shared_ptr<FlxFrame> FlxFramesCollection::getByName(const std::string& name) const {
    auto it = framesHash.find(name);
    return it == framesHash.end() ? nullptr : it->second;
}

std::shared_ptr<FlxFrame> FlxFramesCollection::getByIndex(int index) const {
    if (index < 0 || index >= numFrames()) return nullptr;
    return frames[size_t(index)];
}

// Finds the frame through the hash, then scans the vector for its position, so the cost grows with
// the number of frames.
int FlxFramesCollection::getIndexByName(const std::string& name) const {
    auto f = getByName(name);
    return f ? getFrameIndex(f.get()) : -1;
}

// Compares addresses, not names or contents: a copy of a frame is not found.
int FlxFramesCollection::getFrameIndex(const FlxFrame* frame) const {
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].get() == frame) return int(i);
    return -1;
}

std::vector<std::shared_ptr<FlxFrame>> FlxFramesCollection::getFramesByPrefix(const std::string& prefix) const {
    std::vector<std::shared_ptr<FlxFrame>> out;
    // A name shorter than prefix does not match, and an empty prefix matches every frame. Entries
    // are dereferenced unchecked, which relies on pushFrame refusing null.
    for (auto& f : frames)
        if (f->name.compare(0, prefix.size(), prefix) == 0) out.push_back(f);
    return out;
}

std::shared_ptr<FlxFrame> FlxFramesCollection::pushFrame(std::shared_ptr<FlxFrame> frame) {
    if (!frame) return frame;
    if (!frame->name.empty()) {
        auto it = framesHash.find(frame->name);
        // The frame passed in is dropped here, so callers should go on with the returned one.
        if (it != framesHash.end()) return it->second;
        framesHash.emplace(frame->name, frame);
    }
    frames.push_back(frame);
    return frame;
}

std::shared_ptr<FlxFrame> FlxFramesCollection::addSpriteSheetFrame(const FlxRect& region, const std::string& name) {
    auto f = std::make_shared<FlxFrame>(parent);
    f->name = name;
    f->frame = region;
    f->sourceSize = FlxPoint(region.width, region.height);
    f->cacheUV();
    return pushFrame(f);
}

std::shared_ptr<FlxFrame> FlxFramesCollection::addAtlasFrame(const FlxRect& region, const FlxPoint& sourceSize,
                                                             const FlxPoint& offset, const std::string& name,
                                                             FlxFrameAngle angle, bool flipX, bool flipY) {
    // When the name is taken, the holder is returned unchanged and the other arguments are
    // ignored.
    if (!name.empty()) {
        auto existing = getByName(name);
        if (existing) return existing;
    }
    auto f = std::make_shared<FlxFrame>(parent, angle, flipX, flipY);
    f->name = name;
    f->frame = region;
    f->sourceSize = sourceSize;
    f->offset = offset;
    // Must follow the assignment of frame, from which uv is computed.
    f->cacheUV();
    return pushFrame(f);
}

// parent and type stay, and frames still held elsewhere live on.
void FlxFramesCollection::clear() {
    frames.clear();
    framesHash.clear();
}

std::shared_ptr<FlxFramesCollection> FlxFramesCollection::fromGraphic(const std::shared_ptr<FlxGraphic>& graphic) {
    if (!graphic) return nullptr;
    auto c = std::make_shared<FlxFramesCollection>(graphic, FlxFrameCollectionType::IMAGE);
    // Added without a name, so it is reached by index 0 and not by getByName.
    c->addSpriteSheetFrame(FlxRect(0, 0, graphic->width(), graphic->height()));
    return c;
}

std::shared_ptr<FlxFramesCollection> FlxFramesCollection::fromGrid(const std::shared_ptr<FlxGraphic>& graphic,
                                                                   int frameWidth, int frameHeight) {
    if (!graphic) return nullptr;
    int w = graphic->width(), h = graphic->height();
    if (frameWidth <= 0) frameWidth = w;
    if (frameHeight <= 0) frameHeight = h;
    // Past this check both frame sizes are positive and fit the sheet, so the divisions below are
    // valid and give at least one column and row.
    if (frameWidth > w || frameHeight > h || w <= 0 || h <= 0) return fromGraphic(graphic);
    auto c = std::make_shared<FlxFramesCollection>(graphic, FlxFrameCollectionType::TILES);
    // Whole cells only: a 100 x 64 sheet cut into 32 x 32 gives 3 columns and 2 rows, and the last
    // 4 pixels of each row go unused. Cell (r, col) gets index r * cols + col.
    int cols = w / frameWidth, rows = h / frameHeight;
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col)
            c->addSpriteSheetFrame(FlxRect(col * frameWidth, r * frameHeight, frameWidth, frameHeight));
    return c;
}

REFLECT_CLASS(FlxFramesCollection, "flixel.graphics.frames.FlxFramesCollection")
    .field(REFLECTED(FlxFramesCollection::parent))
    .field(REFLECTED(FlxFramesCollection::frames))
    .property(REFLECTED(FlxFramesCollection::numFrames), nullptr)
    .method(REFLECTED(FlxFramesCollection::getByName))
    .method(REFLECTED(FlxFramesCollection::getByIndex))
    .method(REFLECTED(FlxFramesCollection::getIndexByName))
    .method(REFLECTED(FlxFramesCollection::exists))
    .method(REFLECTED(FlxFramesCollection::getFramesByPrefix));
