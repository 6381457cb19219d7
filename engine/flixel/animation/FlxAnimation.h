#pragma once

#include <string>
#include <vector>

class FlxAnimationController;

// One named sequence of frames of a sprite, played at a frame rate. The frames are indices into
// the sprite's frame collection; curFrame is a position in that list (0..numFrames()-1), also
// while playing reversed.
class FlxAnimation {
public:
    // Frame rates above this are treated as this (a rate from content cannot make one update
    // step through millions of frames).
    static constexpr double MAX_FRAME_RATE = 1000;

    FlxAnimation(FlxAnimationController* parent, std::string name, std::vector<int> frames, double frameRate = 30,
                 bool looped = true, bool flipX = false, bool flipY = false);

    std::string name;
    std::vector<int> frames;
    bool looped = true;
    // Mirrors the picture while this animation is current (on top of the sprite's own flip).
    bool flipX = false;
    bool flipY = false;
    // An animation that was never played, or was stopped, counts as finished and paused.
    bool finished = true;
    bool paused = true;
    bool reversed = false;

    int numFrames() const { return static_cast<int>(frames.size()); }
    double frameRate() const { return frameRate_; }
    // 0 (or anything not above 0) stops the animation from advancing by itself.
    void setFrameRate(double frameRate);
    // Seconds per frame; 0 when the rate is 0.
    double delay() const { return delay_; }

    int curFrame() const { return curFrame_; }
    // Clamped into the frame list; shows that frame when this animation is the current one.
    void setCurFrame(int frame);
    // Index in the sprite's frame collection of the frame at curFrame (-1 without frames).
    int frameIndex() const { return frames.empty() ? -1 : frames[size_t(curFrame_)]; }

    // Starts playing. Without force, an animation that is running in the same direction just
    // resumes. frame counts from the start of the direction of play and is clamped to the last
    // frame; a negative frame starts at a random frame.
    void play(bool force = false, bool reversed = false, int frame = 0);
    void restart() { play(true, reversed); }
    // Ends playback where it is.
    void stop();
    // Stops on the first frame of the direction of play.
    void reset();
    // Stops on the last frame of the direction of play.
    void finish();
    void pause() { paused = true; }
    void resume() { paused = false; }

    void update(double elapsed);

    // Takes over the playing position of other (the animation this one replaces under the same
    // name): direction, pause and finish flags, frame time, and the frame clamped to this list.
    void continueFrom(const FlxAnimation& other);

    // Detaches from the controller (the controller is going away or dropped this animation).
    void detach() { parent_ = nullptr; }
    FlxAnimationController* parent() const { return parent_; }

private:
    // Copies a shared animation for a controller of its own.
    friend class FlxAnimationController;

    // Moves one frame in the direction of play; true when it finished on this step.
    bool advance();
    void show(bool fireCallback);

    FlxAnimationController* parent_;
    double frameRate_ = 0;
    double delay_ = 0;
    double frameTimer_ = 0;
    int curFrame_ = 0;
};
