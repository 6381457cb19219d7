#pragma once

#include "audio/Voice.h"
#include "flixel/FlxBasic.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FlxTween;
class SoundBuffer;

// A sound or music track: one voice on the audio device. A new FlxSound is empty; every call on
// it is harmless and it plays nothing. Loading a missing or undecodable file gives a sound that
// behaves the same (length 0), after one trace line.
class FlxSound : public FlxBasic {
public:
    FlxSound();
    ~FlxSound() override;

    // Replaces whatever the sound held (stopping it); resets volume and pitch to 1 and the
    // position to 0. `onComplete` runs when a playback reaches its end (each loop of a looped
    // sound too), on the game thread, from the sound front end's update.
    FlxSound& loadEmbedded(const std::string& path, bool looped = false, bool autoDestroy = false,
                           std::function<void()> onComplete = nullptr);
    FlxSound& loadEmbedded(std::shared_ptr<SoundBuffer> buffer, bool looped = false, bool autoDestroy = false,
                           std::function<void()> onComplete = nullptr);

    // Starts at `startTime` ms. Without forceRestart a playing sound carries on and a paused one
    // resumes where it was.
    FlxSound& play(bool forceRestart = false, double startTime = 0);
    FlxSound& pause();
    FlxSound& resume();
    // Stops and rewinds; an auto-destroying sound is destroyed.
    FlxSound& stop();

    // Volume from `from` to `to` over `duration` seconds, starting the sound when it is not
    // playing; replaces a fade that is running. The tween is kept in fadeTween.
    FlxSound& fadeIn(double duration = 1, double from = 0, double to = 1,
                     std::function<void(FlxTween&)> onComplete = nullptr);
    // Volume from its current value to `to`; the sound is neither started nor stopped.
    FlxSound& fadeOut(double duration = 1, double to = 0, std::function<void(FlxTween&)> onComplete = nullptr);

    // Position in ms, readable and settable while playing, paused or stopped.
    double time() const;
    void setTime(double ms);
    // Length of the loaded sound in ms (0 when empty).
    double length() const;
    bool playing() const { return voice_.playing(); }
    bool paused() const { return voice_.paused(); }
    // 0 to 1; the heard volume also takes the front end's master volume and mute.
    double volume() const { return volume_; }
    void setVolume(double value);
    // Playback rate (2 = twice as fast).
    double pitch() const { return voice_.pitch(); }
    void setPitch(double value);
    // -1 left to 1 right.
    double pan() const { return voice_.pan(); }
    void setPan(double value);
    // The decoded sound (null when nothing is loaded), for reading its samples.
    const std::shared_ptr<SoundBuffer>& buffer() const { return voice_.buffer(); }
    // Whether a sound with data is loaded.
    bool hasData() const { return voice_.hasData(); }

    bool looped = false;
    bool autoDestroy = false;
    // Survives state switches (music does).
    bool persist = false;
    std::function<void()> onComplete;
    // The running fade, or null. Cancelling it is enough to stop the fade.
    std::shared_ptr<FlxTween> fadeTween;

    void update(double elapsed) override;
    void kill() override;
    void destroy() override;

    // Pausing for a lost window focus remembers which sounds were already paused, so that
    // regaining it does not resume those.
    void onFocusLost();
    void onFocus();

    // Re-applies master volume and mute; the front end calls it when either changes.
    void updateTransform();

    // Advances every playing sound's clock and delivers completions. Called once per frame by
    // the sound front end, so sounds complete whether or not anything else updates them.
    static void pollAll(double elapsed);
    // updateTransform() on every sound alive.
    static void updateAllTransforms();

private:
    void reset();
    void track(bool on);
    void poll(double elapsed);
    void handleEnd(Voice::Event event);

    Voice voice_;
    double volume_ = 1.0;
    double emptyTime_ = 0.0;
    bool alreadyPaused_ = false;
    bool tracked_ = false;
};
