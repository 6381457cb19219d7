#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MusicBeatState.h"
#include "core/Dynamic.h"
#include "editors/EditorFileDialog.h"
#include "flixel/group/FlxSpriteGroup.h"

class DialogueCharacter;
class FileReference;
class MenuNotice;
class FlxCamera;
class FlxSprite;
class FlxText;
class FlxUICheckBox;
class FlxUIDropDownMenuCustom;
class FlxUIInputText;
class FlxUINumericStepper;
class FlxUITabMenu;
class TypedAlphabet;
struct FileEvent;

// The dialogue portrait editor: one portrait file (sheet, side, scale, placement and its
// expressions with their offsets) edited against the portrait as a dialogue box shows it, with
// two tinted ghosts for lining up the talking and the idle frames. Opened from the editors' menu,
// to which Escape returns; files go through the load and save dialogs.
class DialogueCharacterEditorState : public MusicBeatState {
public:
    static inline std::string DEFAULT_TEXT = "Lorem ipsum dolor sit amet";
    static inline std::string TIP_TEXT_MAIN = "JKLI - Move camera (Hold Shift to move 4x faster)\n\t\nQ/E - Zoom out/in"
                                              "\n\t\nR - Reset Camera\n\t\nH - Toggle Speech Bubble\n\t\nSpace - Reset "
                                              "text";
    static inline std::string TIP_TEXT_OFFSET =
        "JKLI - Move camera (Hold Shift to move 4x faster)\n\t\nQ/E - Zoom out/in\n\t\nR - Reset Camera\n\t\nH - "
        "Toggle Ghosts\n\t\nWASD - Move Looping animation offset (Red)\n\t\nArrow Keys - Move Idle/Finished animation "
        "offset (Blue)\n\t\nHold Shift to move offsets 10x faster";

    DialogueCharacterEditorState();
    ~DialogueCharacterEditorState() override;

    std::shared_ptr<FlxSprite> box;
    std::shared_ptr<TypedAlphabet> daText;
    std::shared_ptr<FlxText> tipText;
    std::shared_ptr<FlxText> offsetLoopText;
    std::shared_ptr<FlxText> offsetIdleText;
    std::shared_ptr<FlxText> animText;
    std::shared_ptr<FlxCamera> camGame;
    std::shared_ptr<FlxCamera> camHUD;
    std::shared_ptr<FlxSpriteGroup> mainGroup;
    std::shared_ptr<FlxSpriteGroup> hudGroup;
    std::shared_ptr<DialogueCharacter> character;
    std::shared_ptr<DialogueCharacter> ghostLoop;
    std::shared_ptr<DialogueCharacter> ghostIdle;
    int curAnim = 0;
    std::shared_ptr<FlxUITabMenu> UI_typebox;
    std::shared_ptr<FlxUITabMenu> UI_mainbox;
    std::shared_ptr<FlxUICheckBox> leftCheckbox;
    std::shared_ptr<FlxUICheckBox> centerCheckbox;
    std::shared_ptr<FlxUICheckBox> rightCheckbox;
    std::optional<std::string> curSelectedAnim;
    std::vector<std::string> animationArray;
    std::shared_ptr<FlxUIDropDownMenuCustom> animationDropDown;
    std::shared_ptr<FlxUIInputText> animationInputText;
    std::shared_ptr<FlxUIInputText> loopInputText;
    std::shared_ptr<FlxUIInputText> idleInputText;
    std::shared_ptr<FlxUIInputText> imageInputText;
    std::shared_ptr<FlxUINumericStepper> scaleStepper;
    std::shared_ptr<FlxUINumericStepper> xStepper;
    std::shared_ptr<FlxUINumericStepper> yStepper;
    std::vector<std::shared_ptr<FlxUIInputText>> blockPressWhileTypingOn;
    int currentGhosts = 0;
    std::string lastTab = "Character";
    bool transitioning = false;
    // The file dialog's reference, by name `_file`.
    EditorFileDialog _file{this};
    std::shared_ptr<FileReference> fileReference() const { return _file.reference(); }

    void update(double elapsed) override;
    void create() override;
    void getEvent(const std::string& name, const Dynamic& sender, const Dynamic& data,
                  const std::vector<Dynamic>& params = {}) override;
    void destroy() override;

    void addEditorBox();
    void addTypeUI();
    void addAnimationsUI();
    void addCharacterUI();
    void updateCharTypeBox();
    void updateTextBox();
    void reloadCharacter();
    void reloadAnimationsDropDown();

    void loadCharacter();
    void onLoadComplete(const FileEvent& event);
    void onLoadCancel(const FileEvent& event);
    void onLoadError(const FileEvent& event);
    void saveCharacter();
    void onSaveComplete(const FileEvent& event);
    void onSaveCancel(const FileEvent& event);
    void onSaveError(const FileEvent& event);

    static std::string ClipboardAdd(const std::string& prefix = "");
    // The name the save dialog offers for the image field's text.
    static std::string suggestedName(const std::string& image);

    // The last thing the editor had to say on screen (a file it refused, a save that failed), ""
    // when there is none.
    std::string notice() const;

private:
    // The document's "animations" list, made a list first when it is not one.
    DynArray& animationList();
    std::string animName(int index);
    void writeAnimText();
    void showOffsets(const Dynamic& anim);
    void applyTab();

    std::shared_ptr<MenuNotice> notice_;
};
