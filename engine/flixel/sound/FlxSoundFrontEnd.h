#pragma once

#include "flixel/group/FlxTypedGroup.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundTray.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SoundBuffer;
class FlxSoundTrayView;

// The game's sound service (FlxG::sound): the music track, the list of sounds that pause and
// resume with the game, master volume and mute with their keys, and the volume display.
class FlxSoundFrontEnd {
public:
    FlxSoundFrontEnd();
    ~FlxSoundFrontEnd();
    FlxSoundFrontEnd(const FlxSoundFrontEnd&) = delete;
    FlxSoundFrontEnd& operator=(const FlxSoundFrontEnd&) = delete;

    // The music track (null until music is first played). The same object is reused by every
    // playMusic, and it survives state switches.
    std::shared_ptr<FlxSound> music;
    // Sounds that pause, resume and are destroyed with the game's states.
    FlxTypedGroup<FlxSound> list;

    // FlxKey codes polled every frame (on release); the lists may be replaced at any time.
    std::vector<int> muteKeys;
    std::vector<int> volumeDownKeys;
    std::vector<int> volumeUpKeys;
    bool soundTrayEnabled = true;
    FlxSoundTray soundTray;

    // Master volume 0 to 1.
    double volume() const { return volume_; }
    void setVolume(double value);
    bool muted() const { return muted_; }
    void setMuted(bool value);
    // What a sound's own volume is multiplied by: 0 when muted, else the master volume.
    double effectiveVolume() const { return muted_ ? 0.0 : volume_; }
    void toggleMuted();
    // Unmutes, changes the master volume by `amount` and shows the volume display.
    void changeVolume(double amount);

    // Stops what the music track held and plays the new music on it.
    void playMusic(const std::string& path, double volume = 1, bool looped = true);
    void playMusic(std::shared_ptr<SoundBuffer> buffer, double volume = 1, bool looped = true);
    // A sound added to `list` and played at once; by default it destroys itself when done.
    std::shared_ptr<FlxSound> play(const std::string& path, double volume = 1, bool looped = false,
                                   bool autoDestroy = true, std::function<void()> onComplete = nullptr);
    std::shared_ptr<FlxSound> play(std::shared_ptr<SoundBuffer> buffer, double volume = 1, bool looped = false,
                                   bool autoDestroy = true, std::function<void()> onComplete = nullptr);
    // A sound added to `list`, played only with autoPlay. An empty path gives an empty sound.
    std::shared_ptr<FlxSound> load(const std::string& path, double volume = 1, bool looped = false,
                                   bool autoDestroy = false, bool autoPlay = false,
                                   std::function<void()> onComplete = nullptr);
    std::shared_ptr<FlxSound> load(std::shared_ptr<SoundBuffer> buffer, double volume = 1, bool looped = false,
                                   bool autoDestroy = false, bool autoPlay = false,
                                   std::function<void()> onComplete = nullptr);

    // Pause or resume the music and every sound of the list.
    void pause();
    void resume();
    // For the window's focus: sounds paused before the focus went stay paused when it returns.
    void onFocusLost();
    void onFocus();

    // Once per frame after the input update: completions, sound updates, volume keys, display.
    void update(double elapsed);
    // On a state switch: destroys the music and the listed sounds that do not persist (all of
    // them with force).
    void destroyNonPersistent(bool force = false);

private:
    std::shared_ptr<FlxSound> loadHelper(std::shared_ptr<FlxSound> sound, double volume);
    void refreshVolumes();
    void showTray();

    double volume_ = 1.0;
    bool muted_ = false;
    // Drawn among the game's overlays once the display is first shown.
    std::shared_ptr<FlxSoundTrayView> trayView_;
};
