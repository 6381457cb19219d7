#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MusicBeatState.h"
#include "core/Dynamic.h"
#include "editors/EditorFileDialog.h"
#include "flixel/group/FlxTypedGroup.h"

class Character;
class FileReference;
class FlxButton;
class FlxCamera;
class FlxObject;
class FlxSprite;
class FlxText;
class FlxUICheckBox;
class FlxUIDropDownMenuCustom;
class FlxUIInputText;
class FlxUINumericStepper;
class FlxUITabMenu;
class HealthIcon;
class MenuNotice;
struct CharacterAnimation;
struct FileEvent;

// The character editor: one character file edited against a live preview (its animations and
// their offsets, sheet, scale, placement, camera point, icon and bar colour), saved through the
// save dialog. Opened from the editors' menu, or from a song on its opponent, to which Escape
// then returns.
class CharacterEditorState : public MusicBeatState {
public:
    explicit CharacterEditorState(const std::string& daAnim = "spooky", bool goToPlayState = true);
    ~CharacterEditorState() override;

    std::shared_ptr<Character> char_;
    std::shared_ptr<Character> ghostChar;
    std::shared_ptr<FlxText> textAnim;
    std::shared_ptr<FlxTypedGroup<FlxSprite>> bgLayer;
    std::shared_ptr<FlxTypedGroup<Character>> charLayer;
    std::shared_ptr<FlxTypedGroup<FlxText>> dumbTexts;
    int curAnim = 0;
    std::string daAnim = "spooky";
    bool goToPlayState = true;
    std::shared_ptr<FlxObject> camFollow;
    std::shared_ptr<FlxUITabMenu> UI_box;
    std::shared_ptr<FlxUITabMenu> UI_characterbox;
    std::shared_ptr<FlxCamera> camEditor;
    std::shared_ptr<FlxCamera> camHUD;
    std::shared_ptr<FlxCamera> camMenu;
    std::shared_ptr<FlxButton> changeBGbutton;
    std::shared_ptr<HealthIcon> leHealthIcon;
    std::vector<std::string> characterList;
    std::shared_ptr<FlxSprite> cameraFollowPointer;
    std::shared_ptr<FlxSprite> healthBarBG;
    bool onPixelBG = false;
    double OFFSET_X = 300;
    std::string TemplateCharacter;
    std::shared_ptr<FlxUIDropDownMenuCustom> charDropDown;
    std::shared_ptr<FlxUIInputText> imageInputText;
    std::shared_ptr<FlxUIInputText> healthIconInputText;
    std::shared_ptr<FlxUINumericStepper> singDurationStepper;
    std::shared_ptr<FlxUINumericStepper> scaleStepper;
    std::shared_ptr<FlxUINumericStepper> positionXStepper;
    std::shared_ptr<FlxUINumericStepper> positionYStepper;
    std::shared_ptr<FlxUINumericStepper> positionCameraXStepper;
    std::shared_ptr<FlxUINumericStepper> positionCameraYStepper;
    std::shared_ptr<FlxUICheckBox> flipXCheckBox;
    std::shared_ptr<FlxUICheckBox> noAntialiasingCheckBox;
    std::shared_ptr<FlxUINumericStepper> healthColorStepperR;
    std::shared_ptr<FlxUINumericStepper> healthColorStepperG;
    std::shared_ptr<FlxUINumericStepper> healthColorStepperB;
    std::shared_ptr<FlxUIDropDownMenuCustom> ghostDropDown;
    std::shared_ptr<FlxUIDropDownMenuCustom> animationDropDown;
    std::shared_ptr<FlxUIInputText> animationInputText;
    std::shared_ptr<FlxUIInputText> animationNameInputText;
    std::shared_ptr<FlxUIInputText> animationIndicesInputText;
    std::shared_ptr<FlxUINumericStepper> animationNameFramerate;
    std::shared_ptr<FlxUICheckBox> animationLoopCheckBox;
    // The save dialog's reference, by name `_file`.
    EditorFileDialog _file{this};
    std::shared_ptr<FileReference> fileReference() const { return _file.reference(); }

    void update(double elapsed) override;
    void create() override;
    void getEvent(const std::string& name, const Dynamic& sender, const Dynamic& data,
                  const std::vector<Dynamic>& params = {}) override;
    void destroy() override;

    void reloadBGs();
    void updatePointerPos();
    void updatePresence();
    std::string ClipboardAdd(const std::string& prefix = "");

    void loadChar(bool asOpponent, bool rebuildOffsetList = true);
    void reloadCharacterImage();
    void reloadCharacterOptions();
    void reloadCharacterDropDown();
    void reloadAnimationDropDown();
    void reloadGhost();
    void genBoyOffsets();
    // The first animation record named `name`, or null.
    CharacterAnimation* findAnimationByName(const std::string& name);
    void resetHealthBarColor();

    void addSettingsUI();
    void addCharacterUI();
    void addAnimationsUI();
    // The Animations page's buttons: the animation named in the page's fields made or replaced
    // (keeping its offsets and a mod's own keys), or taken away.
    void addUpdateAnimation();
    void removeAnimation();

    void saveCharacter();
    void onSaveComplete(const FileEvent& event);
    void onSaveCancel(const FileEvent& event);
    void onSaveError(const FileEvent& event);

    // The record saveCharacter offers: the known keys in their order, then the keys of the opened
    // file that the editor does not know.
    Dynamic characterRecord() const;
    // The last thing the editor had to say on screen (a save that failed, a file it would not
    // open), "" when there is none.
    std::string notice() const;
    // Whether the "Playable Character" box is ticked.
    bool playableCheck() const;

private:
    // Reads daAnim's file; false (with the reason shown) when one exists but is not a character
    // file, so that the character on screen stays as it is.
    bool readOpenedFile();
    // The index of the first animation of the list whose frames exist, or -1.
    int firstPlayableAnimation() const;
    void addAnimationTo(Character& target, const CharacterAnimation& anim) const;
    void tintHealthBar();
    void placeCharacter(Character& target) const;

    // The Character page's edits of the character, each named as the widget that asks for it.
    void setHealthIcon(const std::string& icon);
    void setImageFile(const std::string& image);
    void setScale(double scale);
    void setSingDuration(double steps);
    // `axis` 0 is x, 1 is y.
    void setPosition(size_t axis, double value);
    void setCameraPosition(size_t axis, double value);
    // `channel` 0 is red, 1 green, 2 blue.
    void setHealthColor(size_t channel, double value);

    std::shared_ptr<FlxUICheckBox> playableCheck_;
    // The chosen colour filling the frame's inside, where a song draws its bar: the frame's own
    // inside is dark, so its tint alone would hardly show.
    std::shared_ptr<FlxSprite> healthBarFill_;
    std::shared_ptr<MenuNotice> notice_;
    // The opened file's keys that the editor does not know, in their order (an object).
    Dynamic unknownKeys_;
};
