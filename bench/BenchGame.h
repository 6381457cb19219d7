#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <utility>

#include "DiscordClient.h"
#include "LoadingState.h"
#include "PlayState.h"
#include "PlayerSettings.h"
#include "Song.h"
#include "audio/AudioDevice.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxState.h"
#include "flixel/system/FlxTransitionableState.h"
#include "sys/Assets.h"
#include "sys/Window.h"

// What the benchmarks that play the game share: a game folder of their own, the headless window
// and sound device, and the built-in tutorial started as free play starts it.
namespace bench {

constexpr int AUDIO_RATE = 44100;

// `root` with an empty mods/ and the build folder's generated assets/ and manifest/ linked in,
// made the working folder and the save folder, the environment headless (software GL, offscreen
// window, silent sound) unless it says otherwise. Run from the build folder. When it ends the
// build folder is the working folder again, and `root` is removed when asked.
class GameFolder {
public:
    explicit GameFolder(std::filesystem::path root, bool removeAtEnd = true)
        : build_(std::filesystem::current_path()), root_(std::move(root)), remove_(removeAtEnd) {
        namespace fs = std::filesystem;
        fs::create_directories(root_ / "mods");
        fs::create_symlink(build_ / "assets", root_ / "assets");
        if (fs::exists(build_ / "manifest")) fs::create_symlink(build_ / "manifest", root_ / "manifest");
        fs::current_path(root_);
        setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
    }
    ~GameFolder() {
        std::filesystem::current_path(build_);
        if (remove_) std::filesystem::remove_all(root_);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path build_, root_;
    bool remove_;
};

// The loopback sound device, mixed in step with the frames, and a window; false when either
// cannot be opened.
inline bool openHeadless(const char* title) {
    if (!AudioDevice::instance().openLoopback(AUDIO_RATE, 2)) return false;
    WindowAttributes attributes;
    attributes.title = title;
    return Window::create(attributes) != nullptr;
}

inline void closeHeadless() {
    Window::destroyCurrent();
    AudioDevice::instance().close();
}

// One frame of a 60 Hz game, its sound mixed first.
inline void frame(FlxGame& game) {
    AudioDevice::instance().renderSamples(AUDIO_RATE / 60);
    game.step(1.0 / 60.0);
}

// The tutorial as free play starts it, five frames in; null when it did not start with its
// player and notes.
inline PlayState* startTutorial(FlxGame& game) {
    Assets::init();
    for (const std::string& name : Assets::defaultLibraryNames()) Assets::loadLibrary(name);
    PlayerSettings::init();
    DiscordClient::isInitialized = true;
    PlayState::SONG = Song::loadFromJson("tutorial", "tutorial").value;
    FlxTransitionableState::skipNextTransOut = true;
    FlxG::switchState(LoadingState::getNextState(std::make_shared<PlayState>()));
    for (int i = 0; i < 5; ++i) frame(game);
    PlayState* play = PlayState::instance;
    return play && play->boyfriend && !play->unspawnNotes.empty() ? play : nullptr;
}

}  // namespace bench
