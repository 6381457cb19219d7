#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MusicBeatState.h"
#include "core/Dynamic.h"
#include "editors/EditorFileDialog.h"
#include "flixel/group/FlxTypedGroup.h"

class FileReference;
class MenuNotice;
class FlxText;
class FlxUICheckBox;
class FlxUIInputText;
class FlxUINumericStepper;
class FlxUITabMenu;
class MenuCharacter;
struct FileEvent;

// The menu-character editor: one story-menu character file shown in the slot of its type
// (opponent, boyfriend, girlfriend) beside the game's own characters in the other two, its
// offset moved with the arrows, saved and opened through the dialogs.
class MenuCharacterEditorState : public MusicBeatState {
public:
    MenuCharacterEditorState();
    ~MenuCharacterEditorState() override;

    std::shared_ptr<FlxTypedGroup<MenuCharacter>> grpWeekCharacters;
    Dynamic characterFile;
    std::shared_ptr<FlxText> txtOffsets;
    std::vector<std::string> defaultCharacters = {"dad", "bf", "gf"};
    std::shared_ptr<FlxUITabMenu> UI_typebox;
    std::shared_ptr<FlxUITabMenu> UI_mainbox;
    std::vector<std::shared_ptr<FlxUIInputText>> blockPressWhileTypingOn;
    std::shared_ptr<FlxUICheckBox> opponentCheckbox;
    std::shared_ptr<FlxUICheckBox> boyfriendCheckbox;
    std::shared_ptr<FlxUICheckBox> girlfriendCheckbox;
    int curTypeSelected = 0;
    std::shared_ptr<FlxUIInputText> imageInputText;
    std::shared_ptr<FlxUIInputText> idleInputText;
    std::shared_ptr<FlxUIInputText> confirmInputText;
    std::shared_ptr<FlxUINumericStepper> scaleStepper;
    std::shared_ptr<FlxUICheckBox> flipXCheckbox;
    // The file dialog's reference, by name `_file`.
    EditorFileDialog _file{this};
    std::shared_ptr<FileReference> fileReference() const { return _file.reference(); }

    void create() override;
    void update(double elapsed) override;
    void getEvent(const std::string& name, const Dynamic& sender, const Dynamic& data,
                  const std::vector<Dynamic>& params = {}) override;
    void destroy() override;

    void updateCharTypeBox();
    void updateCharacters();
    void reloadSelectedCharacter();
    void updateOffset();
    void addEditorBox();
    void addTypeUI();
    void addCharacterUI();

    void loadCharacter();
    void onLoadComplete(const FileEvent& event);
    void onLoadCancel(const FileEvent& event);
    void onLoadError(const FileEvent& event);
    void saveCharacter();
    void onSaveComplete(const FileEvent& event);
    void onSaveCancel(const FileEvent& event);
    void onSaveError(const FileEvent& event);

    // The record the editor starts with.
    static Dynamic defaultCharacterFile();
    // The name a save suggests for the sheet name `image`: "Menu_Dad" gives "dad.json".
    static std::string suggestedFileName(const std::string& image);
    // What the editor last had to say about a file, "" when nothing.
    std::string notice() const;

private:
    // The selected slot, or null.
    MenuCharacter* selectedSlot() const;

    std::shared_ptr<MenuNotice> notice_;
};
