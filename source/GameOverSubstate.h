#pragma once

#include "MusicBeatSubstate.h"

#include <memory>
#include <string>

class Boyfriend;
class Controls;
class FlxObject;
class FlxSound;
class FlxTimer;
struct FlxPoint;

// The overlay shown when the player runs out of health: the dead character, its death
// animation and loop music; ACCEPT retries the song, BACK leaves for the menu the song came from.
class GameOverSubstate : public MusicBeatSubstate {
public:
    static inline std::string characterName = "bf-dead";
    static inline std::string deathSoundName = "zvk_loss_sfx";
    static inline std::string loopSoundName = "gameOver";
    static inline std::string endSoundName = "gameOverEnd";
    // The open screen; cleared when it is destroyed.
    static inline GameOverSubstate* instance = nullptr;

    GameOverSubstate(double x, double y, double camX, double camY);
    ~GameOverSubstate() override;

    std::shared_ptr<Boyfriend> boyfriend;
    std::shared_ptr<FlxPoint> camFollow;
    std::shared_ptr<FlxObject> camFollowPos;
    bool updateCamera = false;
    bool playingDeathSound = false;
    std::string stageSuffix;
    bool isFollowingAlready = false;
    bool isEnding = false;

    void create() override;
    void update(double elapsed) override;
    void beatHit() override;
    void destroy() override;

    void coolStartDeath(double volume = 1);
    void endBullshit();

    static void resetVariables();

private:
    void leave();
    void tankVoiceLine();
    // BACK has been taken: a retry can no longer start.
    bool leaving_ = false;
    std::shared_ptr<FlxTimer> retryTimer_;
    // Retry and leave are the player's way out: they hear the player's own keys, whatever the
    // song's scripts rebind or switch off meanwhile.
    std::shared_ptr<Controls> playerKeys_;
    std::shared_ptr<FlxSound> voiceLine_;
};
