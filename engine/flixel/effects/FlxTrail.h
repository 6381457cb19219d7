#pragma once

#include <memory>
#include <vector>

#include "core/FlxPoint.h"
#include "flixel/group/FlxSpriteGroup.h"

// After-images of a sprite: every `delay` updates the target's frame, position, scale, angle and
// flip are recorded, and the trail's sprites show the latest records, the newest first, each one
// `diff` more transparent than the one before it.
class FlxTrail : public FlxSpriteGroup {
public:
    // graphic null: the images show the target's own frames.
    FlxTrail(const std::shared_ptr<FlxSprite>& target, std::shared_ptr<FlxGraphic> graphic = nullptr, int length = 10,
             int delay = 3, double alpha = 0.4, double diff = 0.05);
    ~FlxTrail() override;

    std::weak_ptr<FlxSprite> target;
    // Updates between two records (at least 1).
    int delay = 3;

    int trailLength() const { return length_; }
    // Forgets the records and hides every image until the next record.
    void resetTrail();

    void update(double elapsed) override;
    void destroy() override;

private:
    struct Record {
        FlxPoint position;
        FlxPoint scale;
        FlxPoint origin;
        double angle = 0;
        std::shared_ptr<FlxFrame> frame;
        bool flipX = false;
        bool flipY = false;
    };
    void record(const FlxSprite& source);

    int length_ = 0;
    int counter_ = 0;
    bool ownGraphic_ = false;
    // Newest first; its capacity is the trail length, so recording never allocates.
    std::vector<Record> recent_;
};
