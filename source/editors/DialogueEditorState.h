#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MusicBeatState.h"
#include "core/Dynamic.h"
#include "editors/EditorFileDialog.h"

class DialogueCharacter;
class FileReference;
class MenuNotice;
class FlxSprite;
class FlxText;
class FlxUICheckBox;
class FlxUIInputText;
class FlxUINumericStepper;
class FlxUITabMenu;
class TypedAlphabet;
struct FileEvent;

// The dialogue editor: a dialogue file written line by line (speaker, text, bubble, typing speed
// and sound) against a preview that shows each line as a song's dialogue box does. Opened from
// the editors' menu, to which Escape returns; files go through the load and save dialogs.
class DialogueEditorState : public MusicBeatState {
public:
    static inline std::string DEFAULT_TEXT = "coolswag";
    static inline double DEFAULT_SPEED = 0.05;
    static inline std::string DEFAULT_BUBBLETYPE = "normal";

    DialogueEditorState();
    ~DialogueEditorState() override;

    std::shared_ptr<DialogueCharacter> character;
    std::shared_ptr<FlxSprite> box;
    std::shared_ptr<TypedAlphabet> daText;
    std::shared_ptr<FlxText> selectedText;
    std::shared_ptr<FlxText> animText;
    Dynamic defaultLine;
    Dynamic dialogueFile;
    std::shared_ptr<FlxUITabMenu> UI_box;
    std::shared_ptr<FlxUIInputText> characterInputText;
    std::shared_ptr<FlxUIInputText> lineInputText;
    std::shared_ptr<FlxUICheckBox> angryCheckbox;
    std::shared_ptr<FlxUINumericStepper> speedStepper;
    std::shared_ptr<FlxUIInputText> soundInputText;
    int curSelected = 0;
    int curAnim = 0;
    std::vector<std::shared_ptr<FlxUIInputText>> blockPressWhileTypingOn;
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
    void addDialogueLineUI();
    Dynamic copyDefaultLine() const;

    void changeText(int add = 0);
    void reloadCharacter();
    void reloadText(bool skip);
    void updateTextBox();
    void characterAnimSpeed();

    void loadDialogue();
    void onLoadComplete(const FileEvent& event);
    void onLoadCancel(const FileEvent& event);
    void onLoadError(const FileEvent& event);
    void saveDialogue();
    void onSaveComplete(const FileEvent& event);
    void onSaveCancel(const FileEvent& event);
    void onSaveError(const FileEvent& event);

    // The last thing the editor had to say on screen (a file it refused, a save that failed), ""
    // when there is none.
    std::string notice() const;

private:
    // The current line's record (an object, never null once the screen stands).
    Dynamic currentLine() const;
    int lineCount() const;
    // The portrait file's "animations" list (empty when it has none).
    const DynArray& animations() const;
    std::string animName(int index) const;
    void writeAnimText(const std::string& name);

    std::shared_ptr<MenuNotice> notice_;
};
