#pragma once

#include "MusicBeatState.h"

#include <memory>
#include <string>

class FlxText;
class FlxTween;

// Tells the player a newer release exists, offers its release page, then leads to the main
// menu.
class OutdatedState : public MusicBeatState {
public:
    // The player has answered on this visit; no key is read afterwards.
    static inline bool leftState = false;
    // The page ACCEPT opens.
    static inline std::string releasePage = "https://grimtune.invalid/releases";

    OutdatedState();

    std::shared_ptr<FlxText> warnText;

    void update(double elapsed) override;
    void create() override;
    void destroy() override;

    static std::string message();

private:
    std::shared_ptr<FlxTween> fadeTween_;
};
