/*
 * Keeps one sprite's animations by name, plays one of them and puts its frame on the sprite. An
 * animation comes either from the controller's own map or from a shared, read-only set; a shared
 * one is first played in place (lent_) and copied by own() once its state must advance or may be
 * changed. Changing the list calls unshare() first, which copies the rest of the set. Animations
 * report back through animationFrameShown() and animationFinished(), which heed only the current
 * one, so curAnim_ must be set before an animation is started.
 */
#include "flixel/animation/FlxAnimationController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "core/Std.h"
#include "flixel/FlxSprite.h"
#include "gfx/FlxFramesCollection.h"

double FlxAnimationController::globalSpeed = 1;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number a frame name ends with, looking only past the prefix and ignoring a trailing file
// extension ("idle0010.png" -> 10). No number: 0. Saturates instead of overflowing.
int64_t trailingNumber(const std::string& name, size_t from) {
    size_t end = name.size();
    size_t dot = name.rfind('.');
    // The extension is cut only if it holds no digit: "walk2.png" gives 2, while "run.0012" keeps
    // its ending and gives 12.
    if (dot != std::string::npos && dot >= from && std::none_of(name.begin() + long(dot), name.end(), isDigit))
        end = dot;
    size_t start = end;
    while (start > from && isDigit(name[start - 1])) --start;
    int64_t value = 0;
    for (size_t i = start; i < end; ++i) {
        // Up to this bound, value * 10 + 9 still fits in int64_t, so the next line cannot
        // overflow.
        if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) return std::numeric_limits<int64_t>::max();
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

FlxAnimationController::FlxAnimationController(FlxSprite* sprite) : sprite_(sprite) {}

// Detaching matters because animations point back to the controller with a raw pointer, and one
// may outlive it through another shared_ptr.
FlxAnimationController::~FlxAnimationController() { destroyAnimations(); }

// Looked up afresh on every call, since the sprite's frames can be replaced; null without a sprite
// or without frames.
const FlxFramesCollection* FlxAnimationController::collection() const {
    return sprite_ ? sprite_->frames().get() : nullptr;
}

void FlxAnimationController::update(double elapsed) {
    // A lent animation has no timer of its own, so the first update turns it into a copy that can
    // advance.
    if (lent_) copyLent();
    if (!curAnim_ || !sprite_) return;
    double speed = timeScale * globalSpeed;
    // A product of 0 or less, or one that is not finite, freezes the animation instead of running
    // it backwards.
    if (!(speed > 0) || !std::isfinite(speed)) return;
    // Held here: a callback may drop every animation while this one is stepping.
    std::shared_ptr<FlxAnimation> playing = curAnim_;
    playing->update(elapsed * speed);
}

std::shared_ptr<const FlxAnimationSet> FlxAnimationController::shareAnimations() const {
    auto set = std::make_shared<FlxAnimationSet>();
    set->frames = collection();
    if (shared_) {
        set->byName = shared_->byName;
        set->order = shared_->order;
    }
    for (const std::string& name : order_) {
        auto it = byName_.find(name);
        if (it == byName_.end()) continue;
        auto copy = std::make_shared<FlxAnimation>(*it->second);
        // The copy still carries this controller as its parent; a set outlives controllers, so the
        // link is cut. Stopping it makes every user of the set begin with an animation that is not
        // running.
        copy->detach();
        copy->stop();
        // A name already taken from the old set gets the newer copy but is not listed a second
        // time.
        if (set->byName.emplace(name, copy).second) set->order.push_back(name);
        else set->byName[name] = copy;
    }
    return set;
}

void FlxAnimationController::useAnimations(std::shared_ptr<const FlxAnimationSet> set) {
    // Frame lists are plain indices, so a set cut from another collection would show the wrong
    // pictures. Collections are compared by address, not by content.
    if (!set || !sprite_ || set->frames != collection()) return;
    // Must come before the assignment, as it also resets shared_. The parameter holds its own
    // reference, so passing the set already in use works too.
    destroyAnimations();
    shared_ = std::move(set);
}

// Looks in order at the lent animation, the map, the single-copy slot and last the set, so an
// existing copy with its playing state is preferred to a fresh one.
std::shared_ptr<FlxAnimation> FlxAnimationController::own(const std::string& name) {
    if (lent_ && lent_->name == name) {
        copyLent();
        return curAnim_;
    }
    auto mine = byName_.find(name);
    if (mine != byName_.end()) return mine->second;
    if (sharedCopy_ && sharedCopyName_ == name) return sharedCopy_;
    if (!shared_) return nullptr;
    auto it = shared_->byName.find(name);
    if (it == shared_->byName.end()) return nullptr;
    auto copy = std::make_shared<FlxAnimation>(*it->second);
    copy->parent_ = this;
    // Listed through the set's order while the set is in use.
    if (sharedCopy_) byName_.emplace(std::move(sharedCopyName_), std::move(sharedCopy_));
    // The slot holds the latest copy: after "a" and then "b" are requested, "a" has moved into
    // byName_ and "b" is here.
    sharedCopy_ = copy;
    sharedCopyName_ = name;
    return copy;
}

bool FlxAnimationController::lend(const std::string& name, bool reversed, int frame) {
    // With a callback set, or a random start (negative frame), the animation needs the full path
    // through FlxAnimation::play().
    if (!shared_ || callback || finishCallback || frame < 0 || !sprite_) return false;
    if (lent_ && lent_->name == name) {
        lentReversed_ = reversed;
    } else {
        // An existing copy may have been changed by a caller, so it has to be played rather than
        // the set's version.
        if (byName_.count(name) || (sharedCopy_ && sharedCopyName_ == name)) return false;
        auto it = shared_->byName.find(name);
        if (it == shared_->byName.end() || it->second->delay() <= 0 || it->second->frames.empty()) return false;
        // Everything that can refuse has been checked by now, so a false result leaves the playing
        // state as it was.
        endLent();
        if (curAnim_) {
            curAnim_->stop();
            curAnim_.reset();
        }
        // A raw pointer into the set, valid only while shared_ holds it. Code that gives up
        // shared_ must clear or copy the lent animation first.
        lent_ = it->second.get();
        lentReversed_ = reversed;
    }
    const int last = lent_->numFrames() - 1;
    frame = std::min(frame, last);
    // Same mapping as in FlxAnimation::play(): with 5 frames, reversed and frame 1 give position
    // 3.
    lentFrame_ = reversed ? last - frame : frame;
    showFrame(lent_->frames[size_t(lentFrame_)]);
    return true;
}

void FlxAnimationController::copyLent() {
    const FlxAnimation* lent = lent_;
    if (!lent) return;
    // Cleared before own() is called: own() calls back here while the requested name is the lent
    // one, and would recurse without end.
    lent_ = nullptr;
    std::shared_ptr<FlxAnimation> copy = own(lent->name);
    if (!copy) return;
    // As FlxAnimation::play leaves it, without showing the frame again: it is shown already.
    copy->reversed = lentReversed_;
    copy->paused = false;
    copy->finished = false;
    // No time is lost, because update() makes the copy before any time is counted.
    copy->frameTimer_ = 0;
    copy->curFrame_ = std::clamp(lentFrame_, 0, std::max(0, copy->numFrames() - 1));
    curAnim_ = std::move(copy);
}

void FlxAnimationController::endLent() {
    if (!lent_) return;
    // A forward start at position 0 leaves nothing worth remembering, so no copy is made. A
    // reversed start, or one at position 3, is copied and stopped so that getByName() still shows
    // it.
    if (!lentReversed_ && lentFrame_ == 0) {
        lent_ = nullptr;
        return;
    }
    copyLent();
    if (curAnim_) {
        curAnim_->stop();
        curAnim_.reset();
    }
}

void FlxAnimationController::unshare() {
    // Has to run while shared_ is still set, since lent_ points into the set and own() looks the
    // animation up there.
    copyLent();
    if (!shared_) return;
    // Keeps the set alive for the loops below, even if this controller was its last user.
    std::shared_ptr<const FlxAnimationSet> set = std::move(shared_);
    shared_.reset();
    if (sharedCopy_) byName_.emplace(std::move(sharedCopyName_), std::move(sharedCopy_));
    sharedCopy_.reset();
    sharedCopyName_.clear();
    std::vector<std::string> order = set->order;
    for (const std::string& name : set->order) {
        // Animations already copied keep their playing state and any changes made to them.
        if (byName_.count(name)) continue;
        auto copy = std::make_shared<FlxAnimation>(*set->byName.at(name));
        copy->parent_ = this;
        byName_.emplace(name, std::move(copy));
    }
    for (const std::string& name : order_)
        if (!set->byName.count(name)) order.push_back(name);
    // The set's names come first, then the controller's own. From here on order_ and byName_ hold
    // the same names, which remove() relies on.
    order_ = std::move(order);
}

void FlxAnimationController::store(std::shared_ptr<FlxAnimation> animation) {
    unshare();
    auto it = byName_.find(animation->name);
    if (it == byName_.end()) {
        order_.push_back(animation->name);
        byName_.emplace(animation->name, std::move(animation));
        return;
    }
    // Held locally so the old animation survives being replaced in the map and its position can be
    // read below.
    std::shared_ptr<FlxAnimation> old = std::move(it->second);
    // The name keeps its place in order_, so replacing an animation does not move it in
    // getNameList().
    it->second = animation;
    old->detach();
    if (curAnim_ == old) {
        // The sprite was playing the replaced animation: its replacement carries on in its place
        // instead of leaving a stale animation current.
        curAnim_ = animation;
        animation->continueFrom(*old);
        // No frame callback is fired, since this is a replacement and not a step. curAnim_ already
        // points to the new animation; otherwise the report would be ignored.
        animationFrameShown(*animation, false);
    }
}

void FlxAnimationController::add(const std::string& name, const std::vector<int>& frameIndices, double frameRate,
                                 bool looped, bool flipX, bool flipY) {
    const FlxFramesCollection* frames = collection();
    if (!frames) return;
    int count = frames->numFrames();
    std::vector<int> kept;
    kept.reserve(std::min(frameIndices.size(), size_t(MAX_ANIMATION_FRAMES)));
    for (int index : frameIndices) {
        // With 4 frames in the collection, {0, 9, 2} becomes {0, 2}. Every add method ends here,
        // so stored indices are within the collection, and invalid ones do not count towards the
        // limit.
        if (index < 0 || index >= count) continue;
        if (int(kept.size()) == MAX_ANIMATION_FRAMES) {
            trace("Animation \"" + name + "\": more than " + std::to_string(MAX_ANIMATION_FRAMES) +
                  " frames, the rest are dropped");
            break;
        }
        kept.push_back(index);
    }
    // Returning before store() leaves an animation of the same name, and the use of a shared set,
    // untouched.
    if (kept.empty()) return;
    store(std::make_shared<FlxAnimation>(this, name, std::move(kept), frameRate, looped, flipX, flipY));
}

void FlxAnimationController::addByPrefix(const std::string& name, const std::string& prefix, double frameRate,
                                         bool looped, bool flipX, bool flipY) {
    const FlxFramesCollection* frames = collection();
    if (!frames) return;
    struct Match {
        int64_t number;
        int index;
    };
    std::vector<Match> matches;
    for (int i = 0; i < frames->numFrames(); ++i) {
        const std::string& frameName = frames->frames[size_t(i)]->name;
        // Digits that belong to the prefix are not read as part of the number: with prefix "run2",
        // the name "run20003" counts as 3.
        if (startsWith(frameName, prefix)) matches.push_back({trailingNumber(frameName, prefix.size()), i});
    }
    if (matches.empty()) return;
    std::stable_sort(matches.begin(), matches.end(),
                     [](const Match& a, const Match& b) { return a.number < b.number; });
    std::vector<int> indices;
    indices.reserve(matches.size());
    for (const Match& m : matches) indices.push_back(m.index);
    add(name, indices, frameRate, looped, flipX, flipY);
}

void FlxAnimationController::addByIndices(const std::string& name, const std::string& prefix,
                                          const std::vector<int>& wanted, const std::string& postfix, double frameRate,
                                          bool looped, bool flipX, bool flipY) {
    const FlxFramesCollection* frames = collection();
    if (!frames) return;
    // Number -> first frame carrying it, built once instead of searching per index.
    std::unordered_map<int, int> byNumber;
    for (int i = 0; i < frames->numFrames(); ++i) {
        const std::string& frameName = frames->frames[size_t(i)]->name;
        // The length test stops prefix and postfix from overlapping: "aba" starts with "aba" and
        // ends with "ba", but is too short for both, and the length of middle below would wrap
        // around.
        if (frameName.size() < prefix.size() + postfix.size() || !startsWith(frameName, prefix) ||
            !endsWith(frameName, postfix))
            continue;
        std::string_view middle(frameName.data() + prefix.size(), frameName.size() - prefix.size() - postfix.size());
        std::optional<int> number = Std::parseInt(middle);
        // emplace() does not overwrite, so the first frame with a number wins.
        if (number) byNumber.emplace(*number, i);
    }
    std::vector<int> indices;
    indices.reserve(std::min(wanted.size(), size_t(MAX_ANIMATION_FRAMES)));
    // Order and repeats are kept: {3, 3, 1} shows frame 3 twice before frame 1.
    for (int n : wanted) {
        auto it = byNumber.find(n);
        if (it != byNumber.end()) indices.push_back(it->second);
    }
    add(name, indices, frameRate, looped, flipX, flipY);
}

void FlxAnimationController::addByNames(const std::string& name, const std::vector<std::string>& frameNames,
                                        double frameRate, bool looped, bool flipX, bool flipY) {
    const FlxFramesCollection* frames = collection();
    if (!frames) return;
    std::vector<int> indices;
    indices.reserve(std::min(frameNames.size(), size_t(MAX_ANIMATION_FRAMES)));
    for (const std::string& frameName : frameNames) {
        int index = frames->getIndexByName(frameName);
        if (index >= 0) indices.push_back(index);
    }
    add(name, indices, frameRate, looped, flipX, flipY);
}

void FlxAnimationController::play(const std::string& name, bool force, bool reversed, int frame) {
    // A lent animation is running, so without force the same one in the same direction resumes.
    if (lent_ && lent_->name == name && !force && lentReversed_ == reversed) return;
    // Falls through to a real copy when the animation cannot be lent, including when the name is
    // unknown.
    if (lend(name, reversed, frame)) return;
    std::shared_ptr<FlxAnimation> next = own(name);
    if (!next) return;
    // Another animation was lent (one of the same name was copied by own).
    endLent();
    // Marks the previous animation as finished, so returning to it later starts it over instead of
    // resuming midway.
    if (curAnim_ && curAnim_ != next) curAnim_->stop();
    // Set before play(), because the reports play() sends are dropped for an animation that is not
    // current.
    curAnim_ = next;
    next->play(force, reversed, frame);
}

// The controller owns the result. Although const, this may create a copy, and asking for the lent
// animation makes its copy current.
FlxAnimation* FlxAnimationController::getByName(const std::string& name) const {
    auto it = byName_.find(name);
    if (it != byName_.end()) return it->second.get();
    // The caller may change what it gets, so it gets this sprite's own copy, never the set's.
    if (shared_ && shared_->byName.count(name)) return const_cast<FlxAnimationController*>(this)->own(name).get();
    return nullptr;
}

void FlxAnimationController::remove(const std::string& name) {
    // The set is shared with other sprites, so the name is removed from a private list instead.
    unshare();
    auto it = byName_.find(name);
    if (it == byName_.end()) return;
    if (curAnim_ == it->second) curAnim_.reset();
    it->second->detach();
    byName_.erase(it);
    order_.erase(std::find(order_.begin(), order_.end(), name));
}

std::vector<std::string> FlxAnimationController::getNameList() const {
    // Copies made from the set are not in order_, so the set's own order supplies their names.
    if (!shared_) return order_;
    std::vector<std::string> names = shared_->order;
    for (const std::string& name : order_)
        if (!shared_->byName.count(name)) names.push_back(name);
    return names;
}

int FlxAnimationController::frameIndex() const {
    const FlxFramesCollection* frames = collection();
    if (!frames || !sprite_->frame()) return -1;
    return frames->getFrameIndex(sprite_->frame().get());
}

void FlxAnimationController::setFrameIndex(int index) {
    // The callback below reports the current animation's position, so a lent one must first become
    // curAnim_.
    copyLent();
    const FlxFramesCollection* frames = collection();
    if (!frames || frames->numFrames() == 0) return;
    index = std::clamp(index, 0, frames->numFrames() - 1);
    showFrame(index);
    // The animation's position does not move: at position 2, setFrameIndex(7) reports the name, 2
    // and 7. The next step of the animation replaces this picture.
    if (curAnim_) fireFrameCallback(curAnim_->name, curAnim_->curFrame(), index);
    else fireFrameCallback(std::string(), index, index);
}

std::string FlxAnimationController::frameName() const {
    if (!sprite_ || !sprite_->frame()) return std::string();
    return sprite_->frame()->name;
}

void FlxAnimationController::setFrameName(const std::string& wanted) {
    const FlxFramesCollection* frames = collection();
    if (!frames) return;
    int index = frames->getIndexByName(wanted);
    if (index < 0) return;
    // Done only after the name is found, so an unknown name interrupts nothing. With no current
    // animation left, setFrameIndex() reports an empty name.
    endLent();
    if (curAnim_) {
        curAnim_->stop();
        curAnim_.reset();
    }
    setFrameIndex(index);
}

void FlxAnimationController::destroyAnimations() {
    // Dropped without a copy, and before shared_ is released, because it points into the set.
    lent_ = nullptr;
    // An animation in the middle of update() is kept alive by the controller's update(); losing
    // its parent is what makes it stop stepping.
    for (auto& entry : byName_) entry.second->detach();
    byName_.clear();
    if (sharedCopy_) sharedCopy_->detach();
    sharedCopy_.reset();
    sharedCopyName_.clear();
    order_.clear();
    curAnim_.reset();
    shared_.reset();
}

void FlxAnimationController::destroy() {
    destroyAnimations();
    callback = nullptr;
    finishCallback = nullptr;
    // With no sprite, collection() returns null, so later calls to the add methods return early.
    sprite_ = nullptr;
}

void FlxAnimationController::animationFrameShown(FlxAnimation& animation, bool fireCallback) {
    // Only the current animation draws; one that is merely being set up does not.
    if (curAnim_.get() != &animation || !sprite_) return;
    // An animation without frames gives -1, which showFrame() ignores.
    int index = animation.frameIndex();
    showFrame(index);
    if (fireCallback) fireFrameCallback(animation.name, animation.curFrame(), index);
}

void FlxAnimationController::animationFinished(FlxAnimation& animation) {
    // stop() sends no report, so this is reached when a one-shot run ends or when an animation
    // with no delay is played.
    if (curAnim_.get() != &animation || !finishCallback) return;
    // Copies: the callback may replace itself or drop the animation.
    auto call = finishCallback;
    std::string name = animation.name;
    call(name);
}

void FlxAnimationController::showFrame(int index) {
    const FlxFramesCollection* frames = collection();
    if (!frames || index < 0 || index >= frames->numFrames()) return;
    const std::shared_ptr<FlxFrame>& frame = frames->frames[size_t(index)];
    // The sprite is left alone when it already shows this very frame object, as when neighbouring
    // positions repeat an index.
    if (sprite_->frame() != frame) sprite_->setFrame(frame);
}

void FlxAnimationController::fireFrameCallback(const std::string& name, int frameNumber, int index) {
    if (!callback) return;
    // Both the function and the name are copied, as the callback may assign a new callback or
    // remove the animation that owns the name.
    auto call = callback;
    std::string copy = name;
    call(copy, frameNumber, index);
}

REFLECT_CLASS(FlxAnimationController, "flixel.animation.FlxAnimationController")
    .property(REFLECTED(FlxAnimationController::curAnim), nullptr)
    .propertyFn(
        "name", [](FlxAnimationController& c) { return c.curAnim() ? Dynamic(c.name()) : Dynamic(); },
        [](FlxAnimationController& c, const Dynamic& v) {
            // Assigning a name plays it without force, so naming the animation that is already
            // running does not restart it. Null is ignored.
            if (!v.isNull()) c.play(v.toString());
        })
    .property(REFLECTED(FlxAnimationController::frameIndex), &FlxAnimationController::setFrameIndex)
    .property(REFLECTED(FlxAnimationController::frameName), &FlxAnimationController::setFrameName)
    .property(REFLECTED(FlxAnimationController::finished), nullptr)
    .field(REFLECTED(FlxAnimationController::timeScale))
    // Any speed, backwards too, but a number.
    .staticField(REFLECTED(FlxAnimationController::globalSpeed), AT_LEAST(-std::numeric_limits<double>::max()))
    .methodFn("play", -1,
              [](FlxAnimationController& c, std::vector<Dynamic>& a) {
                  c.play(textOr(a, 0), boolOr(a, 1, false), boolOr(a, 2, false), intOr(a, 3, 0));
                  return Dynamic();
              })
    .methodFn("add", -1,
              [](FlxAnimationController& c, std::vector<Dynamic>& a) {
                  c.add(textOr(a, 0), valueOr<std::vector<int>>(a, 1, {}), numberOr(a, 2, 30), boolOr(a, 3, true),
                        boolOr(a, 4, false), boolOr(a, 5, false));
                  return Dynamic();
              })
    .methodFn("addByPrefix", -1,
              [](FlxAnimationController& c, std::vector<Dynamic>& a) {
                  c.addByPrefix(textOr(a, 0), textOr(a, 1), numberOr(a, 2, 30), boolOr(a, 3, true), boolOr(a, 4, false),
                                boolOr(a, 5, false));
                  return Dynamic();
              })
    .methodFn("addByIndices", -1,
              [](FlxAnimationController& c, std::vector<Dynamic>& a) {
                  // The index list and postfix take arguments 2 and 3, so the frame rate and flags
                  // sit two places later than in addByPrefix.
                  c.addByIndices(textOr(a, 0), textOr(a, 1), valueOr<std::vector<int>>(a, 2, {}), textOr(a, 3),
                                 numberOr(a, 4, 30), boolOr(a, 5, true), boolOr(a, 6, false), boolOr(a, 7, false));
                  return Dynamic();
              })
    .method(REFLECTED(FlxAnimationController::exists))
    .method(REFLECTED(FlxAnimationController::getByName))
    .method(REFLECTED(FlxAnimationController::remove))
    .method(REFLECTED(FlxAnimationController::getNameList));
