#pragma once

#include "MusicBeatSubstate.h"

#include <memory>
#include <string>
#include <vector>

class Alphabet;
class FlxSprite;
class HealthIcon;

// The prompt that erases one stored best result: a song's score and accuracy at one difficulty,
// or (with a week index) a week's score at one difficulty.
class ResetScoreSubState : public MusicBeatSubstate {
public:
    ResetScoreSubState(const std::string& song, int difficulty, const std::string& character, int week = -1);

    std::shared_ptr<FlxSprite> bg;
    std::vector<std::shared_ptr<Alphabet>> alphabetArray;
    std::shared_ptr<HealthIcon> icon;
    bool onYes = false;
    std::shared_ptr<Alphabet> yesText;
    std::shared_ptr<Alphabet> noText;
    std::string song;
    int difficulty = 0;
    int week = -1;

    void update(double elapsed) override;
    void updateOptions();
};
