#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

class SoundBuffer;

// One playback of a SoundBuffer through one OpenAL source. The position is read from the
// source's sample offset, so it follows the audio device rather than the frame clock; on an
// output that reports its latency it is the position being heard, not the one being mixed. Without a
// device (or when the device has no free source) the voice plays silently on a clock of its own,
// advanced by poll(), so that timing, completion and looping still behave. A buffer still being
// decoded is played once its samples are there: until then the voice plays, its time standing
// where it is to start.
class Voice {
public:
    enum class State { Stopped, Playing, Paused };
    enum class Event { None, Finished, Looped };

    Voice();
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Stops any playback and takes the new buffer (null allowed: the voice then plays nothing),
    // putting its samples on an open device at once.
    void setBuffer(std::shared_ptr<SoundBuffer> buffer);
    const std::shared_ptr<SoundBuffer>& buffer() const { return buffer_; }
    bool hasData() const;

    // Starts from `startMs` (restarting when already playing). A voice without data stays stopped.
    void play(double startMs = 0.0);
    void pause();
    void resume();
    // Stops and rewinds to 0.
    void stop();

    State state() const { return state_; }
    bool playing() const { return state_ == State::Playing; }
    bool paused() const { return state_ == State::Paused; }

    // Position in ms: while playing, what is heard now (the mixed offset less the output's
    // latency; right after a start or seek it waits at that point until the sound from there
    // reaches the listener). While paused, where mixing stopped; while stopped, the value last set
    // (0 after stop or completion).
    double timeMs() const;
    // Where the mixer has got to: ahead of timeMs() by the output's latency while playing.
    double mixedTimeMs() const;
    // Seeks; works while playing, paused or stopped. Clamped to the sound.
    void setTimeMs(double ms);
    double lengthMs() const;

    // Playback rate: 2 plays twice as fast and an octave higher. Clamped to [MIN_PITCH, MAX_PITCH].
    void setPitch(float pitch);
    float pitch() const { return pitch_; }
    // Linear gain, 0 silent, 1 unchanged.
    void setGain(float gain);
    float gain() const { return gain_; }
    // -1 full left, 0 centre, 1 full right.
    void setPan(float pan);
    float pan() const { return pan_; }
    void setLooping(bool looping);
    bool looping() const { return looping_; }

    // Once per frame: advances the silent clock and reports, once each, the end of a playback
    // (the voice is then stopped and rewound) or a wrap of a looping one.
    Event poll(double elapsedSeconds);

    // Called by the device when it closes; the voice carries on silently from where it was.
    void releaseSource();
    // Called by the device as it starts the frame's voices together: the source to start.
    unsigned startedTogether();

    static constexpr float MIN_PITCH = 0.01f;
    static constexpr float MAX_PITCH = 100.0f;

private:
    // The mixed offset, or with `heard` the offset being heard now.
    double sourceFrames(bool heard = true) const;
    void markStart(double frames);
    double framesPerMs() const;
    bool acquireSource();
    void applySourceParams();
    void applyPan();
    void startSource(double frames);
    // Whether the buffer's samples are still to come (the voice then waits for them).
    bool waitForSamples();
    void queueStart();
    void cancelStart();

    std::shared_ptr<SoundBuffer> buffer_;
    unsigned source_ = 0;
    State state_ = State::Stopped;
    float pitch_ = 1.0f;
    float gain_ = 1.0f;
    float pan_ = 0.0f;
    bool looping_ = false;
    // Asked to start (or resume) and waiting for the device to start the frame's voices at once.
    bool startPending_ = false;
    // Playing or paused with the buffer still decoding: started from position_ once it is done.
    bool awaiting_ = false;
    double position_ = 0.0;    // frames: the silent clock, and the position while stopped
    double lastPolled_ = 0.0;  // frames at the previous poll, for detecting a loop's wrap
    // Where playback last (re)started or was moved to, and whether a loop wrapped since.
    double startFrames_ = 0.0;
    bool wrappedSinceStart_ = false;
    // Smoothing between mixer updates on a real device.
    mutable double anchorFrames_ = -1.0;
    mutable std::chrono::steady_clock::time_point anchorTime_{};
};
