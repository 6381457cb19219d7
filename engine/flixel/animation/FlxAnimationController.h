#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "flixel/animation/FlxAnimation.h"

class FlxSprite;
class FlxFramesCollection;

// Animations made once for one frame collection and shared by every sprite of that look (the
// notes of one skin and colour). The set is never changed after it is made; each sprite plays
// its own copy of the animation it shows, so the playing state stays per sprite.
struct FlxAnimationSet {
    const FlxFramesCollection* frames = nullptr;
    std::unordered_map<std::string, std::shared_ptr<const FlxAnimation>> byName;
    std::vector<std::string> order;
};

// The animations of one sprite: named frame sequences cut from the sprite's current frame
// collection, one of them current. update() advances the current one and shows its frame on the
// sprite. Assigning new frames to the sprite drops every animation (destroyAnimations).
class FlxAnimationController {
public:
    // Longest frame list one animation keeps (lists from content are cut there).
    static constexpr int MAX_ANIMATION_FRAMES = 1 << 16;

    // Factor on the elapsed time of every controller (the game's playback rate).
    static double globalSpeed;

    explicit FlxAnimationController(FlxSprite* sprite);
    virtual ~FlxAnimationController();
    FlxAnimationController(const FlxAnimationController&) = delete;
    FlxAnimationController& operator=(const FlxAnimationController&) = delete;

    // Factor on the elapsed time of this controller only.
    double timeScale = 1;

    // Called with the animation's name, its position in the animation and the frame's index in
    // the collection each time a new frame is shown.
    std::function<void(const std::string& name, int frameNumber, int frameIndex)> callback;
    // Called with the animation's name when a one-shot animation reaches its end (or an
    // animation that cannot advance is played).
    std::function<void(const std::string& name)> finishCallback;

    void update(double elapsed);

    // Adding. An animation needs at least one frame: when none of the given frames exists in the
    // sprite's collection nothing is added (and an animation of that name is kept). Adding under a
    // name that exists replaces that animation; when it was the current one, the new one becomes
    // current and carries on from the same position.
    void add(const std::string& name, const std::vector<int>& frameIndices, double frameRate = 30, bool looped = true,
             bool flipX = false, bool flipY = false);
    // The frames whose names start with prefix, ordered by the number at the end of their names
    // (idle10 after idle9; an extension such as ".png" is ignored; frames without a number count
    // as 0; equal numbers keep the collection's order).
    void addByPrefix(const std::string& name, const std::string& prefix, double frameRate = 30, bool looped = true,
                     bool flipX = false, bool flipY = false);
    // For each index in order, the first frame named prefix + number + postfix whose number reads
    // as that index ("idle0030" is index 30). Indices without such a frame are skipped.
    void addByIndices(const std::string& name, const std::string& prefix, const std::vector<int>& indices,
                      const std::string& postfix, double frameRate = 30, bool looped = true, bool flipX = false,
                      bool flipY = false);
    // The frames with these names, in order; unknown names are skipped.
    void addByNames(const std::string& name, const std::vector<std::string>& frameNames, double frameRate = 30,
                    bool looped = true, bool flipX = false, bool flipY = false);

    // Plays the named animation (see FlxAnimation::play). An unknown name changes nothing: the
    // current animation keeps running.
    void play(const std::string& name, bool force = false, bool reversed = false, int frame = 0);

    // The current animation (nullptr when none has been played, or it was removed).
    FlxAnimation* curAnim() const {
        if (lent_) const_cast<FlxAnimationController*>(this)->copyLent();
        return curAnim_.get();
    }
    // Name of the current animation; empty when there is none.
    std::string name() const { return lent_ ? lent_->name : curAnim_ ? curAnim_->name : std::string(); }
    bool finished() const { return !lent_ && (!curAnim_ || curAnim_->finished); }
    // Flip of the current animation, applied on top of the sprite's own.
    bool flipX() const { return lent_ ? lent_->flipX : curAnim_ && curAnim_->flipX; }
    bool flipY() const { return lent_ ? lent_->flipY : curAnim_ && curAnim_->flipY; }

    bool exists(const std::string& name) const {
        return byName_.count(name) != 0 || (shared_ && shared_->byName.count(name) != 0);
    }
    FlxAnimation* getByName(const std::string& name) const;
    // Drops the animation; when it was current, no animation is current afterwards and the sprite
    // keeps showing its frame.
    void remove(const std::string& name);
    // Names in the order the animations were first added.
    std::vector<std::string> getNameList() const;

    // Index in the sprite's frame collection of the frame shown (-1 without one).
    int frameIndex() const;
    // Shows that frame of the collection (clamped); the current animation stays current.
    void setFrameIndex(int index);
    // Name of the frame shown (empty without one).
    std::string frameName() const;
    // Shows the frame of that name and leaves no animation current; unknown names change nothing.
    void setFrameName(const std::string& frameName);

    // The animations as they are now, as a set other sprites showing the same frames can use.
    std::shared_ptr<const FlxAnimationSet> shareAnimations() const;
    // Replaces every animation with those of set, which must have been cut from the sprite's
    // current frames (otherwise nothing changes). Nothing is copied until an animation is played
    // or changed: a sprite playing one animation of the set holds only that one.
    void useAnimations(std::shared_ptr<const FlxAnimationSet> set);
    bool usesSharedAnimations() const { return shared_ != nullptr; }

    // Drops every animation (the sprite got new frames).
    void destroyAnimations();
    // Drops everything, callbacks included; the controller stays safe to call.
    void destroy();

    FlxSprite* sprite() const { return sprite_; }

    // Reports from an animation of this controller (FlxAnimation calls them).
    void animationFrameShown(FlxAnimation& animation, bool fireCallback);
    void animationFinished(FlxAnimation& animation);

private:
    const FlxFramesCollection* collection() const;
    void showFrame(int index);
    void fireFrameCallback(const std::string& name, int frameNumber, int frameIndex);
    void store(std::shared_ptr<FlxAnimation> animation);
    // The sprite's own copy of a shared animation (made when first needed); nullptr when the set
    // has no such animation.
    std::shared_ptr<FlxAnimation> own(const std::string& name);
    // Copies every shared animation into this controller and stops using the set (before a
    // change to the list of animations).
    void unshare();
    // Plays a shared animation without copying it, when nothing could tell the difference yet
    // (no callbacks, a start that neither finishes nor draws at random); false otherwise.
    bool lend(const std::string& name, bool reversed, int frame);
    // The sprite's own copy of the lent animation, made current at the position it stands at.
    void copyLent();
    // Stops playing the lent animation: a copy that would remember another start than a fresh
    // one is made first, so that reading it later tells no difference.
    void endLent();

    FlxSprite* sprite_;
    std::shared_ptr<FlxAnimation> curAnim_;
    std::unordered_map<std::string, std::shared_ptr<FlxAnimation>> byName_;
    std::vector<std::string> order_;
    std::shared_ptr<const FlxAnimationSet> shared_;
    // The first copy of a shared animation, kept out of byName_ (a sprite of a shared look
    // mostly plays one animation, and the map would allocate for it). Null without a set.
    std::shared_ptr<FlxAnimation> sharedCopy_;
    std::string sharedCopyName_;
    // The set's animation this sprite plays until it needs a copy (the notes of a chart are
    // made with their animation playing, and most are never reached before they are drawn),
    // with where it started. It counts as current, running and unpaused.
    const FlxAnimation* lent_ = nullptr;
    bool lentReversed_ = false;
    int lentFrame_ = 0;
};
