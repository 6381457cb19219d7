#include "video/VideoHandler.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/Log.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "gfx/BitmapData.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"
#include "sys/FileSystem.h"
#include "sys/RegularFile.h"

#ifdef GRIMTUNE_HAVE_VLC
#include <vlc/vlc.h>

#include <chrono>
#include <thread>
#endif

namespace {

// Larger videos are scaled down by the decoder: a cut-scene never needs more, and a file's own
// size is outside input.
constexpr int MAX_SIDE = 4096;

void traceMissing(const std::string& path, std::string_view why) {
    trace("VideoHandler: missing video \"" + path + "\" (" + std::string(why) + "); skipped");
}

}  // namespace

#ifdef GRIMTUNE_HAVE_VLC

namespace {

bool envIs(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v != nullptr && std::strcmp(v, value) == 0;
}

// One library instance for the process: starting it scans the decoders, which is slow.
libvlc_instance_t* library() {
    static libvlc_instance_t* instance = [] {
        std::vector<const char*> args = {"--quiet",    "--no-video-title-show", "--no-xlib", "--no-lua",
                                         "--no-stats", "--no-snapshot-preview"};
        // Where the game's own sound is silent (headless runs), so is the video's.
        if (envIs("ALSOFT_DRIVERS", "null") || envIs("SDL_AUDIODRIVER", "dummy")) {
            args.push_back("--aout=dummy");
            args.push_back("--vout=dummy");
        }
        libvlc_instance_t* made = libvlc_new(int(args.size()), args.data());
        if (made == nullptr) trace("VideoHandler: the video library did not start; videos are skipped");
        return made;
    }();
    return instance;
}

}  // namespace

// What the decoder threads share with the game thread: the latest picture and the end flags.
struct VideoHandler::Playback {
    libvlc_media_player_t* player = nullptr;
    int width = 0;
    int height = 0;
    std::mutex lock;
    std::vector<uint32_t> frame;  // written by the decoder between lock and unlock
    std::atomic<int> version{0};
    std::atomic<bool> ended{false};
    std::atomic<bool> failed{false};
    int appliedVolume = -1;

    static void* onLock(void* opaque, void** planes) {
        auto* p = static_cast<Playback*>(opaque);
        p->lock.lock();
        planes[0] = p->frame.data();
        return nullptr;
    }
    static void onUnlock(void* opaque, void*, void* const*) { static_cast<Playback*>(opaque)->lock.unlock(); }
    static void onDisplay(void* opaque, void*) { static_cast<Playback*>(opaque)->version.fetch_add(1); }
    static void onEvent(const libvlc_event_t* event, void* opaque) {
        auto* p = static_cast<Playback*>(opaque);
        // Only flags here: the library must not be called back from its own event thread.
        if (event->type == libvlc_MediaPlayerEndReached) p->ended = true;
        else if (event->type == libvlc_MediaPlayerEncounteredError) p->failed = true;
    }

    ~Playback() {
        if (player == nullptr) return;
        // Stopping joins the decoder threads, so nothing writes into the frame afterwards.
        libvlc_media_player_stop(player);
        libvlc_media_player_release(player);
    }
};

namespace {

// The picture size of the file's first video track; false when it has none or cannot be read.
bool videoSize(libvlc_media_t* media, int& width, int& height) {
    if (libvlc_media_parse_with_options(media, libvlc_media_parse_local, 3000) != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (libvlc_media_get_parsed_status(media) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (libvlc_media_get_parsed_status(media) != libvlc_media_parsed_status_done) return false;
    libvlc_media_track_t** tracks = nullptr;
    const unsigned count = libvlc_media_tracks_get(media, &tracks);
    width = height = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (tracks[i]->i_type == libvlc_track_video && tracks[i]->video->i_width > 0 &&
            tracks[i]->video->i_height > 0) {
            width = int(tracks[i]->video->i_width);
            height = int(tracks[i]->video->i_height);
            break;
        }
    }
    if (count > 0) libvlc_media_tracks_release(tracks, count);
    if (width <= 0 || height <= 0) return false;
    if (width > MAX_SIDE || height > MAX_SIDE) {
        const double shrink = double(MAX_SIDE) / std::max(width, height);
        width = std::max(1, int(width * shrink));
        height = std::max(1, int(height * shrink));
    }
    return true;
}

}  // namespace

bool VideoHandler::available() { return library() != nullptr; }

void VideoHandler::playVideo(const std::string& path, bool loop) {
    stopPlayback();
    path_ = path;
    loop_ = loop;
    finishPending_ = false;
    owner_ = FlxG::state();
    auto real = FileSystem::isDirectory(path) ? std::nullopt : FileSystem::resolve(path);
    if (!real) {
        traceMissing(path, "no such file");
        deliverFinish();
        return;
    }
    // The player opens the file by its path on its own; what is there is looked at first, without
    // waiting, so that a named pipe in a mod's videos is not waited on.
    if (const RegularFile file = RegularFile::forReading(*real); !file) {
        traceMissing(path, file.reason());
        deliverFinish();
        return;
    }
    libvlc_instance_t* vlc = library();
    if (vlc == nullptr) {
        traceMissing(path, "no video library");
        deliverFinish();
        return;
    }
    libvlc_media_t* media = libvlc_media_new_path(vlc, real->string().c_str());
    int width = 0, height = 0;
    if (media == nullptr || !videoSize(media, width, height)) {
        if (media != nullptr) libvlc_media_release(media);
        traceMissing(path, "not a video that can be played");
        deliverFinish();
        return;
    }
    if (loop) libvlc_media_add_option(media, ":input-repeat=65535");
    auto p = std::make_unique<Playback>();
    p->width = width;
    p->height = height;
    p->frame.assign(size_t(width) * size_t(height), 0);
    p->player = libvlc_media_player_new_from_media(media);
    libvlc_media_release(media);
    if (p->player == nullptr) {
        traceMissing(path, "no player");
        deliverFinish();
        return;
    }
    libvlc_video_set_callbacks(p->player, &Playback::onLock, &Playback::onUnlock, &Playback::onDisplay, p.get());
    libvlc_video_set_format(p->player, "RV32", unsigned(width), unsigned(height), unsigned(width) * 4);
    libvlc_event_manager_t* events = libvlc_media_player_event_manager(p->player);
    libvlc_event_attach(events, libvlc_MediaPlayerEndReached, &Playback::onEvent, p.get());
    libvlc_event_attach(events, libvlc_MediaPlayerEncounteredError, &Playback::onEvent, p.get());

    makeGraphic(width, height, FlxColor::BLACK, true);
    const double fit = std::min(double(FlxG::width) / width, double(FlxG::height) / height);
    setGraphicSize(width * fit, height * fit);
    updateHitbox();
    screenCenter();
    scrollFactor.set(0, 0);
    shownVersion_ = -1;
    // Nothing is drawn until the first picture has arrived.
    visible = false;
    exists = true;
    active = true;

    if (libvlc_media_player_play(p->player) != 0) {
        traceMissing(path, "it did not start");
        deliverFinish();
        return;
    }
    playback_ = std::move(p);
    attach();
    update(0);
}

bool VideoHandler::isPlaying() const { return playback_ != nullptr; }

void VideoHandler::showFrame() {
    Playback& p = *playback_;
    const int version = p.version.load();
    if (version == shownVersion_ || version == 0) return;
    auto bitmap = pixels();
    if (!bitmap || bitmap->width() != p.width || bitmap->height() != p.height) return;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        uint32_t* out = bitmap->data();
        const uint32_t* in = p.frame.data();
        // The decoder leaves the fourth byte undefined; the picture is opaque.
        for (size_t i = 0, n = p.frame.size(); i < n; ++i) out[i] = in[i] | 0xFF000000u;
    }
    bitmap->markDirty();
    shownVersion_ = version;
    visible = true;
}

void VideoHandler::update(double elapsed) {
    FlxSprite::update(elapsed);
    if (finishPending_) {
        if (finishCallback) deliverFinish();
        return;
    }
    if (!playback_) return;
    if (owner_.lock() != FlxG::state()) {
        // The screen that started the video has gone: so has the video, quietly.
        stopPlayback();
        return;
    }
    Playback& p = *playback_;
    const int volume = int(std::lround((FlxG::sound != nullptr ? FlxG::sound->effectiveVolume() : 1.0) * 100));
    if (volume != p.appliedVolume && libvlc_audio_set_volume(p.player, volume) == 0) p.appliedVolume = volume;
    showFrame();
    if (p.failed) {
        trace("VideoHandler: \"" + path_ + "\" stopped with an error");
        finishVideo();
    } else if (p.ended) {
        finishVideo();
    } else if (canSkip && FlxG::keys != nullptr && FlxG::keys->anyJustPressed(skipKeys)) {
        finishVideo();
    }
}

#else  // no video library in this build: every video is a missing one

struct VideoHandler::Playback {};

bool VideoHandler::available() { return false; }

void VideoHandler::playVideo(const std::string& path, bool loop) {
    path_ = path;
    loop_ = loop;
    owner_ = FlxG::state();
    traceMissing(path, "this build plays no video");
    deliverFinish();
}

bool VideoHandler::isPlaying() const { return false; }

void VideoHandler::showFrame() {}

void VideoHandler::update(double elapsed) {
    FlxSprite::update(elapsed);
    if (finishPending_ && finishCallback) deliverFinish();
}

#endif

VideoHandler::VideoHandler() : skipKeys{FlxKey::SPACE, FlxKey::ENTER} { visible = false; }

VideoHandler::~VideoHandler() { playback_.reset(); }

void VideoHandler::attach() {
    auto self = std::dynamic_pointer_cast<FlxBasic>(weak_from_this().lock());
    if (FlxG::game == nullptr || !self) return;
    auto& overlays = FlxG::game->overlays;
    // First among the overlays: above every camera, below the volume display.
    if (std::find(overlays.begin(), overlays.end(), self) == overlays.end()) overlays.insert(overlays.begin(), self);
}

void VideoHandler::detach() {
    if (FlxG::game == nullptr) return;
    std::erase_if(FlxG::game->overlays, [this](const std::shared_ptr<FlxBasic>& o) { return o.get() == this; });
}

void VideoHandler::stopPlayback() {
    playback_.reset();
    visible = false;
    detach();
}

void VideoHandler::finishVideo() {
    stopPlayback();
    deliverFinish();
}

void VideoHandler::deliverFinish() {
    if (!finishCallback) {
        // Kept among the overlays, unseen, so that the loop brings the callback once it is set.
        finishPending_ = true;
        visible = false;
        attach();
        return;
    }
    finishPending_ = false;
    detach();
    // The callback may drop the last owner of this player, or start another video on it.
    auto keep = weak_from_this().lock();
    auto callback = std::move(finishCallback);
    finishCallback = nullptr;
    callback();
}

void VideoHandler::destroy() {
    stopPlayback();
    finishCallback = nullptr;
    finishPending_ = false;
    FlxSprite::destroy();
}
