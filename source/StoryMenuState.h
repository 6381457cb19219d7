#pragma once

#include "MusicBeatState.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/group/FlxTypedGroup.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class FlxSprite;
class FlxText;
class FlxTimer;
class FlxTween;
class MenuCharacter;
class MenuItem;
class MenuNotice;
class WeekData;

// The story mode menu: the weeks of the registry as a scrolling list of titles, the selected
// week's characters, background, tracks, best week score and difficulty; choosing a week fills
// the gameplay state's story statics and starts its first song.
class StoryMenuState : public MusicBeatState {
public:
    // Week file name to true for every finished story week.
    static inline std::map<std::string, bool> weekCompleted;
    // Shown position of the selected week, kept between visits.
    static inline int curWeek = 0;
    static inline std::string lastDifficultyName;

    StoryMenuState();

    std::shared_ptr<FlxText> scoreText;
    int curDifficulty = 1;
    std::shared_ptr<FlxText> txtWeekTitle;
    std::shared_ptr<FlxSprite> bgSprite;
    std::shared_ptr<FlxText> txtTracklist;
    std::shared_ptr<FlxTypedGroup<MenuItem>> grpWeekText;
    std::shared_ptr<FlxTypedGroup<MenuCharacter>> grpWeekCharacters;
    std::shared_ptr<FlxTypedGroup<FlxSprite>> grpLocks;
    std::shared_ptr<FlxTypedGroup<FlxSprite>> difficultySelectors;
    std::shared_ptr<FlxSprite> sprDifficulty;
    std::shared_ptr<FlxSprite> leftArrow;
    std::shared_ptr<FlxSprite> rightArrow;
    std::vector<std::shared_ptr<WeekData>> loadedWeeks;
    bool movedBack = false;
    bool selectedWeek = false;
    bool stopspamming = false;
    std::shared_ptr<FlxTween> tweenDifficulty;
    int lerpScore = 0;
    int intendedScore = 0;
    // Why the chosen week could not start, shown for a few seconds.
    std::shared_ptr<MenuNotice> notice;

    void create() override;
    void update(double elapsed) override;
    void closeSubState() override;
    void destroy() override;

    void changeWeek(int change = 0);
    void changeDifficulty(int change = 0);
    void selectWeek();
    void updateText();
    bool weekIsLocked(const std::string& name) const;

    // The difficulties a week offers: its comma-separated list with every name trimmed and empty
    // names after the first dropped; the built-in list when the text is empty or its first name is.
    static std::vector<std::string> difficultiesOf(const WeekData* week);
    // Where a week's difficulty list starts: the default difficulty when the list has it, else the
    // first; the remembered name when the list has that. Always an index into `list`.
    static int startDifficulty(const std::vector<std::string>& list, const std::string& remembered);
    // The lock rule shared with free play.
    static bool isWeekLocked(const std::string& name);

private:
    // Registry position of the selected week, -1 without one.
    int registryPosition() const;
    WeekData* selected() const;
    std::shared_ptr<FlxTimer> startTimer_;
    std::string shownDifficultyImage_;
};
