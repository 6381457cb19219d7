#pragma once

#include "MusicBeatState.h"
#include "flixel/group/FlxTypedGroup.h"

#include <memory>
#include <string>
#include <vector>

class Alphabet;

// The options screen: six entries, five of which open their page over it; the calibration
// replaces it. It saves the settings when it opens and whenever a page closes.
class OptionsState : public MusicBeatState {
public:
    static inline int curSelected = 0;
    static const std::vector<std::string> ENTRIES;

    OptionsState();

    std::vector<std::string> options;
    std::shared_ptr<FlxTypedGroup<Alphabet>> grpOptions;
    std::shared_ptr<Alphabet> selectorLeft;
    std::shared_ptr<Alphabet> selectorRight;

    void create() override;
    void update(double elapsed) override;
    void closeSubState() override;
    void changeSelection(int change = 0);
    void openSelectedSubstate(const std::string& label);
};
