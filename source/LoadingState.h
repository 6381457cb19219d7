#pragma once

#include "MusicBeatState.h"

#include "core/Object.h"
#include "sys/Assets.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FlxSprite;
class FlxState;
class SoundBuffer;

// Counts pending entries and runs `callback` each time the last of them fires. Make it with
// std::make_shared: the functions that add() hands out hold it weakly, so one that fires after
// its counter is gone does nothing.
class MultiCallback : public Object {
public:
    explicit MultiCallback(std::function<void()> callback = nullptr, std::optional<std::string> logId = std::nullopt);

    std::function<void()> callback;
    std::optional<std::string> logId;
    int length = 0;
    int numRemaining = 0;
    std::map<std::string, std::function<void()>> unfired;
    std::vector<std::string> fired;

    // A new pending entry keyed "<entry number>:<id>"; calling the function fires it once.
    std::function<void()> add(const std::string& id = "untitled");
    void log(const std::string& message) const;
    std::vector<std::string> getFired() const;
    std::vector<std::string> getUnfired() const;
};

// The choice of asset library before a screen change (statics), and the loading screen that
// waits for libraries before entering its target.
class LoadingState : public MusicBeatState {
public:
    LoadingState(std::shared_ptr<FlxState> target, bool stopMusic, std::optional<std::string> directory);

    std::shared_ptr<FlxState> target;
    bool stopMusic = false;
    std::optional<std::string> directory;
    std::shared_ptr<MultiCallback> callbacks;
    double targetShit = 0;
    std::shared_ptr<FlxSprite> rhymbay;
    std::shared_ptr<FlxSprite> loadBar;

    void create() override;
    void update(double elapsed) override;
    void destroy() override;

    void onLoad();
    void checkLibrary(const std::string& library);
    void checkLoadSong(const std::string& path);

    // Picks the library searched first by the next screen (the last loaded chart's stage
    // library, used once, else "shared") and hands the target back unchanged.
    static std::shared_ptr<FlxState> getNextState(std::shared_ptr<FlxState> target, bool stopMusic = false);
    static void loadAndSwitchState(std::shared_ptr<FlxState> target, bool stopMusic = false);
    static std::shared_ptr<SoundBuffer> getSongPath();
    static std::shared_ptr<SoundBuffer> getVocalPath();
    // The "songs" library, loaded when it is not yet (libraries load at once here).
    static LibraryLoadResult initSongsManifest();
};
