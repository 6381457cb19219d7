/*
 * Draws after-images by replaying a sprite's recent poses on a fixed set of member sprites. The
 * constructor makes the images, hidden and already faded. Every delay-th update then puts a new
 * record at the front of recent_ and poses image i from record i, so the images never change
 * order; the poses move along them. The target is held weakly: once it is gone, recording stops
 * and the images keep their last pose.
 */
#include "flixel/effects/FlxTrail.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/animation/FlxAnimationController.h"

FlxTrail::FlxTrail(const std::shared_ptr<FlxSprite>& t, std::shared_ptr<FlxGraphic> graphic, int length, int d,
                   double alphaValue, double diff)
    : FlxSpriteGroup(0, 0), target(t), delay(std::max(1, d)), length_(std::max(0, length)),
      ownGraphic_(graphic != nullptr) {
    recent_.reserve(size_t(length_));
    double transparency = alphaValue;
    for (int i = 0; i < length_; ++i) {
        auto image = std::make_shared<FlxSprite>();
        if (graphic) image->loadGraphic(graphic);
        else if (t && t->frames()) image->setFrames(t->frames());
        if (t) {
            image->antialiasing = t->antialiasing;
            image->scrollFactor = t->scrollFactor;
        }
        // With 0.4 and 0.05 the images get 0.4, 0.35, 0.3 and so on; the ninth is at about 0, so a
        // longer trail at these values shows no more images.
        image->alpha = transparency;
        transparency -= diff;
        image->moves = false;
        // Hidden until a record reaches this image; the group's extent skips it until then.
        image->exists = false;
        image->active = false;
        add(image);
    }
}

FlxTrail::~FlxTrail() = default;

// Needs length_ above 0, which update checks; otherwise front() would be called on an empty
// vector.
void FlxTrail::record(const FlxSprite& source) {
    // Until the trail is full, a blank record is appended and becomes the one rotated to the
    // front. Once full, [A, B, C] turns into [C, A, B] and C is overwritten.
    if (recent_.size() < size_t(length_)) recent_.emplace_back();
    // The oldest record is reused as the newest.
    std::rotate(recent_.rbegin(), recent_.rbegin() + 1, recent_.rend());
    Record& r = recent_.front();
    // The offset is folded into the position because it is not recorded by itself.
    r.position.set(source.x - source.offset.x, source.y - source.offset.y);
    r.scale = source.scale;
    r.origin = source.origin;
    r.angle = source.angle;
    r.frame = source.frame();
    // The target shows its animation's own flip on top of its sprite flip.
    const FlxAnimationController* anim = source.animation.get();
    // Two flips cancel out: true != true gives false.
    r.flipX = source.flipX != (anim != nullptr && anim->flipX());
    r.flipY = source.flipY != (anim != nullptr && anim->flipY());
}

void FlxTrail::update(double elapsed) {
    auto t = target.lock();
    // The counter advances only while there is a target. With delay 3, two updates just count and
    // the third records. A delay set to 0 or less later on records at every update.
    if (t && length_ > 0 && ++counter_ >= delay) {
        counter_ = 0;
        record(*t);
        auto& images = members();
        // After two records only images 0 and 1 are posed and shown.
        for (size_t i = 0; i < recent_.size() && i < images.size(); ++i) {
            FlxSprite* image = images[i].get();
            if (image == nullptr) continue;
            const Record& r = recent_[i];
            image->x = r.position.x;
            image->y = r.position.y;
            image->scale = r.scale;
            image->origin = r.origin;
            image->angle = r.angle;
            // Images with a graphic of their own keep its frame.
            if (!ownGraphic_ && r.frame) image->setFrame(r.frame);
            image->flipX = r.flipX;
            image->flipY = r.flipY;
            // An image made fully transparent by the fading stays hidden.
            image->exists = double(image->alpha) > 0;
        }
    }
    FlxSpriteGroup::update(elapsed);
}

void FlxTrail::resetTrail() {
    recent_.clear();
    // The next record comes after a full delay again.
    counter_ = 0;
    for (auto& image : members())
        if (image) image->exists = false;
}

void FlxTrail::destroy() {
    recent_.clear();
    target.reset();
    FlxSpriteGroup::destroy();
}

REFLECT_CLASS(FlxTrail, "flixel.addons.effects.FlxTrail", FlxSpriteGroup)
    .factory([](std::vector<Dynamic>& a) {
        // These defaults repeat those of the constructor in the header; change both together.
        return std::make_shared<FlxTrail>(dynamicShared<FlxSprite>(argAt(a, 0)), dynamicShared<FlxGraphic>(argAt(a, 1)),
                                          intOr(a, 2, 10), intOr(a, 3, 3), numberOr(a, 4, 0.4), numberOr(a, 5, 0.05));
    })
    .propertyFn(
        "target", [](FlxTrail& t) { return dynamicOf(t.target.lock()); },
        [](FlxTrail& t, const Dynamic& v) { t.target = dynamicShared<FlxSprite>(v); })
    .field(REFLECTED(FlxTrail::delay))
    .method(REFLECTED(FlxTrail::resetTrail));
