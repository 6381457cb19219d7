#pragma once

#include "MusicBeatSubstate.h"
#include "flixel/group/FlxTypedGroup.h"

#include <memory>
#include <string>
#include <vector>

class Alphabet;
class AttachedText;
class CheckboxThingie;
class GameplayOption;

// The overlay on which the player sets the gameplay modifiers of the songs that follow; each
// change reaches ClientPrefs::gameplaySettings at once, and leaving saves the settings.
class GameplayChangersSubstate : public MusicBeatSubstate {
public:
    GameplayChangersSubstate();

    std::shared_ptr<GameplayOption> curOption;
    int curSelected = 0;
    std::vector<std::shared_ptr<GameplayOption>> optionsArray;
    std::shared_ptr<FlxTypedGroup<Alphabet>> grpOptions;
    std::shared_ptr<FlxTypedGroup<CheckboxThingie>> checkboxGroup;
    std::shared_ptr<FlxTypedGroup<AttachedText>> grpTexts;
    // Frames still to wait before the value keys, accept and reset act.
    int nextAccept = 5;
    double holdTime = 0;
    double holdValue = 0;

    void getOptions();
    std::shared_ptr<GameplayOption> getOptionByName(const std::string& name) const;
    void changeSelection(int change = 0);
    void reloadCheckboxes();
    void updateTextFrom(GameplayOption& option);
    void clearHold();

    void update(double elapsed) override;

private:
    // The scroll speed row follows the scroll type: up to 6 and no "X" for constant scrolling.
    static void pairScrollSpeed(GameplayOption& speed, bool constant);
};
