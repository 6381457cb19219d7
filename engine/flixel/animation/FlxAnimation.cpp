/*
 * Steps a position through a list of frame indices and tells the parent controller which frame to
 * show and when a run ends. play() sets direction, position and flags; update() gathers elapsed
 * time and calls advance() for each delay that has passed; new positions are reported through
 * show(). The controller may run callbacks inside those reports, so state is settled before them
 * and checked again afterwards. A detached animation reports nothing.
 */
#include "flixel/animation/FlxAnimation.h"

#include <algorithm>
#include <cmath>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxG.h"

namespace {

// Accumulated frame times are sums of floating-point steps: a frame that is due "exactly" must
// not slip to the next update because of rounding.
constexpr double TIMER_EPSILON = 1e-9;

}  // namespace

FlxAnimation::FlxAnimation(FlxAnimationController* parent, std::string n, std::vector<int> f, double rate, bool loop,
                           bool fx, bool fy)
    : name(std::move(n)), frames(std::move(f)), looped(loop), flipX(fx), flipY(fy), parent_(parent) {
    setFrameRate(rate);
}

void FlxAnimation::setFrameRate(double rate) {
    // The negated test also catches NaN. A finite rate of 0 or below is remembered but gives delay
    // 0; NaN and infinity are stored as 0.
    if (!(rate > 0) || !std::isfinite(rate)) {
        frameRate_ = std::isfinite(rate) ? rate : 0;
        delay_ = 0;
        return;
    }
    frameRate_ = rate;
    // Only the delay is capped: a rate of 5000 is still returned by frameRate() but runs at 0.001
    // seconds per frame.
    delay_ = 1.0 / std::min(rate, MAX_FRAME_RATE);
}

void FlxAnimation::setCurFrame(int frame) {
    if (frames.empty()) return;
    curFrame_ = std::clamp(frame, 0, numFrames() - 1);
    show(true);
}

void FlxAnimation::play(bool force, bool playReversed, int frame) {
    // stop() and finish() set finished, so after them even an unforced play() starts over. On the
    // resume path the frame argument is ignored.
    if (!force && !finished && reversed == playReversed) {
        paused = false;
        return;
    }
    reversed = playReversed;
    paused = false;
    frameTimer_ = 0;
    finished = delay_ <= 0;
    int last = std::max(0, numFrames() - 1);
    if (frame < 0) {
        curFrame_ = FlxG::random.int_(0, last);
    } else {
        frame = std::min(frame, last);
        // With 5 frames, frame 1 is position 1 forwards and position 4 - 1 = 3 in reverse.
        curFrame_ = reversed ? last - frame : frame;
    }
    show(true);
    // An animation that cannot advance is over as soon as it starts.
    if (finished && parent_) parent_->animationFinished(*this);
}

void FlxAnimation::stop() {
    // No finish report is sent from here, so stop(), reset() and finish() do not trigger the
    // controller's finishCallback.
    finished = true;
    paused = true;
}

void FlxAnimation::reset() {
    stop();
    if (frames.empty()) return;
    curFrame_ = reversed ? numFrames() - 1 : 0;
    show(true);
}

void FlxAnimation::finish() {
    stop();
    if (frames.empty()) return;
    curFrame_ = reversed ? 0 : numFrames() - 1;
    show(true);
}

void FlxAnimation::update(double elapsed) {
    if (delay_ <= 0 || finished || paused || frames.empty() || !(elapsed > 0) || !std::isfinite(elapsed)) return;
    frameTimer_ += elapsed;
    // A long step through a looping animation lands on the same frame as the last full turn, so
    // whole turns are dropped instead of stepped through.
    double turn = delay_ * numFrames();
    // With delay 0.1 and 4 frames a turn is 0.4: a timer of 1.05 becomes 0.4 + 0.25 = 0.65, so 6
    // steps replace 10 and end on the same frame. One whole turn is kept, so every frame is still
    // shown.
    if (looped && frameTimer_ >= 2 * turn) frameTimer_ = turn + std::fmod(frameTimer_, turn);
    // delay_ is tested again on each pass because a callback can set the frame rate to 0.
    while (!finished && delay_ > 0 && frameTimer_ + TIMER_EPSILON >= delay_) {
        frameTimer_ -= delay_;
        advance();
        // A callback may have played another animation, changed this one or dropped it.
        if (!parent_ || parent_->curAnim() != this || paused) break;
    }
}

void FlxAnimation::continueFrom(const FlxAnimation& other) {
    reversed = other.reversed;
    paused = other.paused;
    finished = other.finished;
    frameTimer_ = other.frameTimer_;
    curFrame_ = frames.empty() ? 0 : std::clamp(other.curFrame_, 0, numFrames() - 1);
}

bool FlxAnimation::advance() {
    int last = numFrames() - 1;
    bool atEnd = reversed ? curFrame_ == 0 : curFrame_ == last;
    if (atEnd) {
        if (!looped) {
            // Set before the report, so that a play() made from the finish callback starts over
            // instead of merely resuming.
            finished = true;
            if (parent_) parent_->animationFinished(*this);
            return true;
        }
        curFrame_ = reversed ? last : 0;
    } else {
        curFrame_ += reversed ? -1 : 1;
    }
    show(true);
    return false;
}

void FlxAnimation::show(bool fireCallback) {
    if (parent_) parent_->animationFrameShown(*this, fireCallback);
}

REFLECT_CLASS(FlxAnimation, "flixel.animation.FlxAnimation")
    .field(REFLECTED(FlxAnimation::name))
    .field(REFLECTED(FlxAnimation::frames))
    .field(REFLECTED(FlxAnimation::looped))
    .field(REFLECTED(FlxAnimation::flipX))
    .field(REFLECTED(FlxAnimation::flipY))
    .field(REFLECTED(FlxAnimation::finished))
    .field(REFLECTED(FlxAnimation::paused))
    .field(REFLECTED(FlxAnimation::reversed))
    .property(REFLECTED(FlxAnimation::numFrames), nullptr)
    .property(REFLECTED(FlxAnimation::frameRate), &FlxAnimation::setFrameRate)
    .property(REFLECTED(FlxAnimation::delay), nullptr)
    .property(REFLECTED(FlxAnimation::curFrame), &FlxAnimation::setCurFrame)
    .methodFn("play", -1,
              [](FlxAnimation& a, std::vector<Dynamic>& args) {
                  a.play(boolOr(args, 0, false), boolOr(args, 1, false), intOr(args, 2, 0));
                  return Dynamic();
              })
    .method(REFLECTED(FlxAnimation::restart))
    .method(REFLECTED(FlxAnimation::stop))
    .method(REFLECTED(FlxAnimation::reset))
    .method(REFLECTED(FlxAnimation::finish))
    .method(REFLECTED(FlxAnimation::pause))
    .method(REFLECTED(FlxAnimation::resume));
