#pragma once

#include "MusicBeatSubstate.h"
#include "flixel/group/FlxTypedGroup.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Alphabet;
class Controls;
class FlxSound;
class FlxText;
class FlxTween;

// The overlay over a paused song: resume, restart, change the difficulty or leave; in charting
// mode also the chart-testing entries. It plays its own slowly rising pause track.
class PauseSubState : public MusicBeatSubstate {
public:
    static const std::vector<std::string> MAIN_ENTRIES;
    // When present, the music track played in place of the one the settings choose.
    static inline std::optional<std::string> songName = std::string();

    PauseSubState(double x, double y);

    std::shared_ptr<FlxTypedGroup<Alphabet>> grpMenuShit;
    // Points at menuItemsOG or difficultyChoices: which one tells the page shown.
    std::vector<std::string>* menuItems = nullptr;
    std::vector<std::string> menuItemsOG;
    std::vector<std::string> difficultyChoices;
    int curSelected = 0;
    std::shared_ptr<FlxSound> pauseMusic;
    std::shared_ptr<FlxText> practiceText;
    std::shared_ptr<FlxText> skipTimeText;
    std::shared_ptr<Alphabet> skipTimeTracker;
    double curTime = 0;
    double holdTime = 0;
    double cantUnpause = 0.1;

    void update(double elapsed) override;
    void destroy() override;

    void changeSelection(int change = 0);
    void regenMenu();
    void deleteSkipTimeText();
    void updateSkipTextStuff();
    void updateSkipTimeText();

    static void restartSong(bool noTrans = false);

private:
    bool onDifficultyPage() const { return menuItems == &difficultyChoices; }
    // A song change or a way out has been asked for; later requests in this menu are dropped.
    bool leaving_ = false;
    // The menu opens in the frame of the PAUSE press and updates in that frame too; ENTER is both
    // PAUSE and ACCEPT, so that press must not also choose "Resume".
    bool openingFrame_ = true;
    std::vector<std::shared_ptr<FlxTween>> tweens_;
    // The menu is the player's way out: it hears the player's own keys, whatever a script
    // rebound or switched off, and leaves the song's switches as the scripts left them.
    std::shared_ptr<Controls> playerKeys_;
};
