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
class FlxSprite;
class FlxText;
class FlxUICheckBox;
class FlxUIInputText;
class FlxUITabMenu;
class MenuCharacter;
class MenuItem;
struct FileEvent;

// The week editor: one week file edited against a copy of the story menu (band, background,
// title image and lock, the three characters, track list and title). Its free-play side is
// WeekEditorFreeplayState; both screens hold the same record and load and save through the
// statics here.
class WeekEditorState : public MusicBeatState {
public:
    // No week: a fresh default week under the name "week1".
    explicit WeekEditorState(const Dynamic& weekFile = Dynamic());

    std::shared_ptr<FlxText> txtWeekTitle;
    std::shared_ptr<FlxSprite> bgSprite;
    std::shared_ptr<FlxSprite> lock;
    std::shared_ptr<FlxText> txtTracklist;
    std::shared_ptr<FlxTypedGroup<MenuCharacter>> grpWeekCharacters;
    std::shared_ptr<MenuItem> weekThing;
    std::shared_ptr<FlxText> missingFileText;
    Dynamic weekFile;
    std::shared_ptr<FlxUITabMenu> UI_box;
    std::vector<std::shared_ptr<FlxUIInputText>> blockPressWhileTypingOn;
    std::shared_ptr<FlxUIInputText> songsInputText;
    std::shared_ptr<FlxUIInputText> backgroundInputText;
    std::shared_ptr<FlxUIInputText> displayNameInputText;
    std::shared_ptr<FlxUIInputText> weekNameInputText;
    std::shared_ptr<FlxUIInputText> weekFileInputText;
    std::shared_ptr<FlxUIInputText> opponentInputText;
    std::shared_ptr<FlxUIInputText> boyfriendInputText;
    std::shared_ptr<FlxUIInputText> girlfriendInputText;
    std::shared_ptr<FlxUICheckBox> hideCheckbox;
    std::shared_ptr<FlxUIInputText> weekBeforeInputText;
    std::shared_ptr<FlxUIInputText> difficultiesInputText;
    std::shared_ptr<FlxUICheckBox> lockedCheckbox;
    std::shared_ptr<FlxUICheckBox> hiddenUntilUnlockCheckbox;

    static inline std::string weekFileName = "week1";
    // A week the last load accepted, waiting for the next frame of whichever week screen runs.
    static inline Dynamic loadedWeek;
    static inline bool loadError = false;
    // The dialog of both week screens, by name `_file`.
    static EditorFileDialog _file;
    static std::shared_ptr<FileReference> fileReference() { return _file.reference(); }
    // What a load or save has to say (a refused file, a failed write, a week without songs), on
    // whichever screen runs when the dialog answers; "" takes an earlier word away.
    static void tell(const std::string& line);

    void update(double elapsed) override;
    void create() override;
    void getEvent(const std::string& name, const Dynamic& sender, const Dynamic& data,
                  const std::vector<Dynamic>& params = {}) override;

    void addEditorBox();
    void addWeekUI();
    void addOtherUI();
    void reloadAllShit();
    void updateText();
    void reloadBG();
    void reloadWeekThing();
    void recalculateStuffPosition();

    static void loadWeek();
    static void onLoadComplete(const FileEvent& event);
    static void onLoadCancel(const FileEvent& event);
    static void onLoadError(const FileEvent& event);
    static void saveWeek(const Dynamic& weekFile);
    static void onSaveComplete(const FileEvent& event);
    static void onSaveCancel(const FileEvent& event);
    static void onSaveError(const FileEvent& event);

    // The text the notice line shows now.
    std::string notice() const;

    // Shared with the free-play view: the song rows of a week (null when it has none), the
    // text of element `i` of a row ("" when absent), and whether an image exists in the mod
    // folders or the asset libraries.
    static DynArray* songRows(const Dynamic& week);
    static std::string rowText(const Dynamic& row, size_t i);
    static bool imageExists(const std::string& key);

private:
    std::shared_ptr<MenuNotice> notice_;
};
