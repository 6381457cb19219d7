#pragma once

#include "MusicBeatSubstate.h"
#include "flixel/group/FlxTypedGroup.h"

#include <memory>
#include <string>
#include <vector>

class Alphabet;
class AttachedText;
class Character;
class CheckboxThingie;
class FlxSprite;
class FlxText;
class Option;

// The overlay shared by the settings pages: a derived page names itself, adds its rows and then
// calls build(), which lays out the labels, check boxes, value texts, title, description and the
// character preview. Every change goes straight into ClientPrefs; the hub saves when it closes.
class BaseOptionsMenu : public MusicBeatSubstate {
public:
    BaseOptionsMenu();

    std::shared_ptr<Option> curOption;
    int curSelected = 0;
    std::vector<std::shared_ptr<Option>> optionsArray;
    std::shared_ptr<FlxTypedGroup<Alphabet>> grpOptions;
    std::shared_ptr<FlxTypedGroup<CheckboxThingie>> checkboxGroup;
    std::shared_ptr<FlxTypedGroup<AttachedText>> grpTexts;
    std::shared_ptr<Character> boyfriend;
    std::shared_ptr<FlxSprite> descBox;
    std::shared_ptr<FlxText> descText;
    std::string title;
    std::string rpcTitle;
    int nextAccept = 5;
    double holdTime = 0;
    double holdValue = 0;

    void addOption(const std::shared_ptr<Option>& option);
    void changeSelection(int change = 0);
    void updateTextFrom(const std::shared_ptr<Option>& option);
    void reloadCheckboxes();
    void reloadBoyfriend();
    void clearHold();

    void update(double elapsed) override;

protected:
    // The page itself, from the rows added so far; a derived constructor calls it last.
    void build();

private:
    void changeValueRow(double elapsed);
    void resetRows();
    // Bounds, then rounding by kind; the result is stored in the setting.
    void storeHoldValue();
};
