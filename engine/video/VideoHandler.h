#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flixel/FlxSprite.h"

class FlxState;

// The full-screen video player for cut-scenes. A video plays from a file into a picture drawn
// over every camera of the game, with its sound at the game's master volume; when it ends (or is
// skipped) the finish callback runs once, on the game thread, and the picture goes away.
// When the file cannot be played (missing, unreadable, or a build without the video library)
// one trace line names it and the video counts as finished at once.
class VideoHandler : public FlxSprite {
public:
    VideoHandler();
    ~VideoHandler() override;

    // Runs once when the video is over. May be set before or after playVideo: a video that
    // finished before the callback was set delivers it in the next frame.
    std::function<void()> finishCallback;
    // Whether a press of one of `skipKeys` ends the video early.
    bool canSkip = true;
    // FlxKey codes that skip; the game puts its accept binding here.
    std::vector<int> skipKeys;

    // Starts the file (a path in the game folder, as Paths gives it). Replaces a video that is
    // playing, without calling the callback for the replaced one.
    void playVideo(const std::string& path, bool loop = false);
    // Ends the video now and runs the finish callback.
    void finishVideo();
    bool isPlaying() const;
    // Whether this build can play video at all.
    static bool available();

    void update(double elapsed) override;
    // Stops without running the callback.
    void destroy() override;

    struct Playback;

private:
    void attach();
    void detach();
    void stopPlayback();
    void showFrame();
    void deliverFinish();

    std::unique_ptr<Playback> playback_;
    std::weak_ptr<FlxState> owner_;
    std::string path_;
    bool loop_ = false;
    bool finishPending_ = false;
    int shownVersion_ = -1;
};
