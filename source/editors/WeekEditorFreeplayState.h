#pragma once

#include <memory>
#include <vector>

#include "MusicBeatState.h"
#include "core/Dynamic.h"
#include "flixel/group/FlxTypedGroup.h"

class Alphabet;
class FlxSprite;
class FlxText;
class MenuNotice;
class FlxUICheckBox;
class FlxUIInputText;
class FlxUINumericStepper;
class FlxUITabMenu;
class HealthIcon;

// The week editor's free-play side: the week's songs as the free-play list would show them,
// editing each song's icon and colour and whether the week shows in free play. It holds the
// main week screen's record itself and loads and saves through WeekEditorState's statics.
class WeekEditorFreeplayState : public MusicBeatState {
public:
    explicit WeekEditorFreeplayState(const Dynamic& weekFile = Dynamic());

    Dynamic weekFile;
    std::shared_ptr<FlxSprite> bg;
    std::shared_ptr<FlxTypedGroup<Alphabet>> grpSongs;
    std::vector<std::shared_ptr<HealthIcon>> iconArray;
    int curSelected = 0;
    std::shared_ptr<FlxUITabMenu> UI_box;
    std::vector<std::shared_ptr<FlxUIInputText>> blockPressWhileTypingOn;
    std::shared_ptr<FlxUINumericStepper> bgColorStepperR;
    std::shared_ptr<FlxUINumericStepper> bgColorStepperG;
    std::shared_ptr<FlxUINumericStepper> bgColorStepperB;
    std::shared_ptr<FlxUIInputText> iconInputText;
    std::shared_ptr<FlxUICheckBox> hideFreeplayCheckbox;

    void update(double elapsed) override;
    void create() override;
    void getEvent(const std::string& name, const Dynamic& sender, const Dynamic& data,
                  const std::vector<Dynamic>& params = {}) override;

    void addEditorBox();
    void addFreeplayUI();
    void changeSelection(int change = 0);
    void updateBG();

    // The colour text "Copy Color" puts on the clipboard, and what "Paste Color" does with one.
    std::string copiedColor() const;
    void pasteColor(const std::string& text);
    std::string notice() const;

private:
    // The selected song's row, made a full [name, icon, colour] row; null when the week has no
    // songs.
    DynArray* selectedRow();

    std::shared_ptr<MenuNotice> notice_;
    // An icon name was typed since the field last lost the focus.
    bool iconTyped_ = false;
};
