#pragma once

#include "MusicBeatState.h"
#include "flixel/group/FlxTypedGroup.h"

#include <memory>
#include <string>
#include <vector>

class Alphabet;
class FlxSound;
class FlxSprite;
class FlxText;
class FlxTween;
class HealthIcon;
class MenuNotice;

// One row of the free play list.
class SongMetadata {
public:
    SongMetadata(const std::string& song, int week, const std::string& songCharacter, int color);

    std::string songName;
    // Registry position of the song's week.
    int week = 0;
    std::string songCharacter;
    int color = static_cast<int>(0xFF9271FD);
    // Mod folder the song came from; empty for the built-in assets.
    std::string folder;
};

// The free play menu: every song of every unlocked week, with its stored best score and
// accuracy, a background tinted with the song's colour, a preview of its tracks, and the way
// into the song, the modifiers screen and the score reset prompt.
class FreeplayState : public MusicBeatState {
public:
    static inline int curSelected = 0;
    static inline std::string lastDifficultyName;
    // The preview's vocal track, or none; it outlives the menu until destroyFreeplayVocals.
    static inline std::shared_ptr<FlxSound> vocals;

    FreeplayState();

    std::vector<std::shared_ptr<SongMetadata>> songs;
    int curDifficulty = -1;
    std::shared_ptr<FlxSprite> scoreBG;
    std::shared_ptr<FlxText> scoreText;
    std::shared_ptr<FlxText> diffText;
    int lerpScore = 0;
    double lerpRating = 0;
    int intendedScore = 0;
    double intendedRating = 0;
    std::shared_ptr<FlxTypedGroup<Alphabet>> grpSongs;
    std::vector<std::shared_ptr<HealthIcon>> iconArray;
    std::shared_ptr<FlxSprite> bg;
    int intendedColor = 0;
    std::shared_ptr<FlxTween> colorTween;
    int instPlaying = -1;
    double holdTime = 0;
    // Why the last song or preview could not start, shown for a few seconds.
    std::shared_ptr<MenuNotice> notice;

    void create() override;
    void update(double elapsed) override;
    void closeSubState() override;
    void destroy() override;

    void addSong(const std::string& songName, int weekNum, const std::string& songCharacter, int color);
    bool weekIsLocked(const std::string& name) const;
    void changeSelection(int change = 0, bool playSound = true);
    void changeDiff(int change = 0);
    void positionHighscore();

    static void destroyFreeplayVocals();

private:
    // Leaving for a song, or back to the main menu, has been asked for in this visit.
    bool leaving_ = false;
    void startPreview();
    void startSong(bool toEditor);
    SongMetadata* selectedRow() const;
};
