#pragma once

#include "MusicBeatState.h"
#include "flixel/group/FlxTypedGroup.h"

#include <memory>
#include <string>
#include <vector>

class Alphabet;
class AttachedAchievement;
class FlxText;

// The list of achievements: names and icons once unlocked, "?" and the locked icon before,
// hidden ones left out until unlocked, the highlighted row's description at the bottom.
class AchievementsMenuState : public MusicBeatState {
public:
    static inline int curSelected = 0;

    AchievementsMenuState();

    std::vector<std::string> options;
    std::shared_ptr<FlxTypedGroup<Alphabet>> grpOptions;
    std::vector<std::shared_ptr<AttachedAchievement>> achievementArray;
    std::vector<int> achievementIndex;
    std::shared_ptr<FlxText> descText;

    void create() override;
    void update(double elapsed) override;
    void changeSelection(int change = 0);
};
