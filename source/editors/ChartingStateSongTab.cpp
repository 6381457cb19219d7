// The chart editor's Song tab: the chart-wide values (title, voices, tempo, speed, characters,
// stage, textures) and the buttons that save, reload and clear the chart.

#include "editors/ChartingState.h"

#include <set>

#include "Character.h"
#include "Conductor.h"
#include "CoolUtil.h"
#include "FlxUIDropDownMenuCustom.h"
#include "MenuNotice.h"
#include "Note.h"
#include "Paths.h"
#include "core/Std.h"
#include "core/StringTools.h"
#include "editors/ChartEdits.h"
#include "editors/Prompt.h"
#include "flixel/FlxObject.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "sys/FileSystem.h"
#include "ui/FlxButton.h"
#include "ui/FlxUI.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUITabMenu.h"

namespace {

// Shared by each button wrapped in `asked`, so the wording has to fit both reloading and clearing.
const char* const CLEAR_WARNING = "This action will clear current progress.\n\nProceed?";

// A key without text gives an empty string, so the fields and menus below can be filled without
// testing for it first.
std::string textOf(const Dynamic& song, const char* key) { return Note::chartText(song, key).value_or(""); }

// The folders a list of characters or stages is gathered from, mods first. Folder names come
// from the mod list: each is joined through the confinement.
std::vector<std::string> scanFolders(const std::string& kind) {
    // The order decides where a name lands in the menus, as scanInto keeps the first occurrence.
    // One folder may turn up twice, for instance when the current mod is also a global one;
    // scanInto's set of seen names makes that harmless.
    std::vector<std::string> folders = {Paths::confine("mods/", "", kind),
                                        Paths::confine("mods/", Paths::currentModDirectory, kind),
                                        Paths::getPreloadPath(kind)};
    for (const std::string& mod : Paths::getGlobalMods()) folders.push_back(Paths::confine("mods/", mod, kind));
    return folders;
}

// Appends the "<name>.json" files of the folders not yet seen, in the listing's order.
void scanInto(std::vector<std::string>& list, std::set<std::string>& seen, const std::string& kind, bool skipDead) {
    for (const std::string& folder : scanFolders(kind)) {
        // A mod need not have a folder of this kind, so empty and absent paths are passed over
        // without an error.
        if (folder.empty() || !FileSystem::isDirectory(folder)) continue;
        for (const std::string& entry : FileSystem::readDirectory(folder)) {
            // Folder and entry are joined with nothing between them, which is why `kind` is passed
            // with its closing slash. Subfolders are not searched, even one whose name ends in
            // .json.
            if (FileSystem::isDirectory(folder + entry) || !StringTools::endsWith(entry, ".json")) continue;
            // Drops the five characters of ".json": "bf.json" has seven, leaving "bf".
            const std::string name = entry.substr(0, entry.size() - 5);
            // Death variants are not characters one picks for a song.
            if (skipDead && StringTools::endsWith(name, "-dead")) continue;
            // The insertion reports true only for a name not met before, so one call both tests
            // and records it.
            if (seen.insert(name).second) list.push_back(name);
        }
    }
}

std::vector<std::string> characterNames() {
    // The list file is taken as written, repeats included.
    std::vector<std::string> list = CoolUtil::coolTextFile(Paths::txt("characterList"));
    // The set is filled from the list file first, so a character named there is not added again
    // when its file is found on disk.
    std::set<std::string> seen(list.begin(), list.end());
    scanInto(list, seen, "characters/", true);
    // With nothing on disk the lists would offer nothing to pick; the default character always
    // loads.
    if (list.empty()) list.push_back(Character::DEFAULT_CHARACTER);
    return list;
}

std::vector<std::string> stageNames() {
    std::vector<std::string> list;
    std::set<std::string> seen;
    // Unlike the characters, a stage repeated in the list file is kept once only, at its first
    // place.
    for (const std::string& line : CoolUtil::coolTextFile(Paths::txt("stageList")))
        if (seen.insert(line).second) list.push_back(line);
    scanInto(list, seen, "stages/", false);
    // Keeps at least one entry in the menu when neither the list file nor the folders give a
    // stage.
    if (list.empty()) list.push_back("stage");
    return list;
}

// Dark like the check boxes' labels, so it reads on the light box.
std::shared_ptr<FlxText> caption(double x, double y, const std::string& text) {
    auto out = std::make_shared<FlxText>(x, y, 0, text);
    out->color = 0xFF202020;
    return out;
}

}  // namespace

// Builds the page in order of position, as many controls take their place from an earlier one;
// moving one shifts those that follow. The members are read again by later callbacks, while the
// locals live on through the page and the callbacks' captures.
void ChartingState::addSongUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_box.get());
    tab->name = "Song";

    // Editing the title changes nothing in this method by itself; Reload Audio reads the text when
    // clicked.
    UI_songTitle = std::make_shared<FlxUIInputText>(10, 10, 70, textOf(_song, "song"), 8);
    blockPressWhileTypingOn.push_back(UI_songTitle);

    auto check_voices = std::make_shared<FlxUICheckBox>(10, 25, "", "", "Has voice track", 100);
    check_voices->setChecked(_song["needsVoices"].toBool());
    // The plain pointer avoids the box owning itself through its own callback. Each click is
    // written straight into the chart.
    check_voices->callback = [this, box = check_voices.get()] {
        ChartEdits::setSongField(_song, "needsVoices", Dynamic(box->checked()));
    };

    // Work is thrown away only after the question, unless the warnings are off.
    auto asked = [this](std::function<void()> action) {
        // The action is copied into the callback, because it runs long after addSongUI has
        // returned.
        return [this, action] {
            // The warnings setting is read at the click, not when the button is built, so a change
            // in the Charting tab applies to the next prompt.
            openSubState(std::make_shared<Prompt>(CLEAR_WARNING, 0, action, nullptr, ignoreWarnings));
        };
    };

    auto saveButton = std::make_shared<FlxButton>(110, 8, "Save", [this] { saveLevel(); });
    auto reloadSong = std::make_shared<FlxButton>(saveButton->x + 90, saveButton->y, "Reload Audio", [this] {
        // The typed title is turned into its path form and stored before loadSong is called. The
        // waveform comes last, as the audio it draws has just been replaced.
        currentSongName = Paths::formatToSongPath(UI_songTitle->text());
        loadSong();
        updateWaveform();
    });
    // The title is read from the chart when the action runs, not from the text field, so a title
    // typed but not yet stored in the chart is not what gets loaded.
    auto reloadSongJson = std::make_shared<FlxButton>(reloadSong->x, saveButton->y + 30, "Reload JSON",
                                                      asked([this] { loadJson(textOf(_song, "song")); }));
    auto loadAutosaveBtn = std::make_shared<FlxButton>(reloadSongJson->x, reloadSongJson->y + 30, "Load Autosave",
                                                       [this] { loadAutosave(); });
    auto loadEventJson = std::make_shared<FlxButton>(loadAutosaveBtn->x, loadAutosaveBtn->y + 30, "Load Events",
                                                     [this] { loadEvents(); });
    auto saveEventsBtn = std::make_shared<FlxButton>(110, reloadSongJson->y, "Save Events", [this] { saveEvents(); });

    auto clear_events = std::make_shared<FlxButton>(320, 310, "Clear events", asked([this] { clearEvents(); }));
    clear_events->color = 0xFFFF0000;
    clear_events->label->color = 0xFFFFFFFF;
    auto clear_notes =
        std::make_shared<FlxButton>(320, clear_events->y + 30, "Clear notes", asked([this] { clearSong(); }));
    clear_notes->color = 0xFFFF0000;
    clear_notes->label->color = 0xFFFFFFFF;

    auto stepperBPM = std::make_shared<FlxUINumericStepper>(10, 70, 1, 1, 1, 400, 3);
    // The construction value of 1 is a placeholder. The tempo shown is the Conductor's current
    // one, not the chart's bpm field.
    stepperBPM->setValue(Conductor::bpm);
    stepperBPM->name = "song_bpm";
    blockPressWhileTypingOnStepper.push_back(stepperBPM);

    auto stepperSpeed = std::make_shared<FlxUINumericStepper>(10, stepperBPM->y + 35, 0.1, 1, 0.1, 10, 1);
    // Taken from the chart; the stepper allows 0.1 to 10 in steps of 0.1.
    stepperSpeed->setValue(_song["speed"].toFloat());
    stepperSpeed->name = "song_speed";
    blockPressWhileTypingOnStepper.push_back(stepperSpeed);

    // Held by shared pointer because the menu callbacks use the lists after this function ends.
    // The three character menus share one list, so the folders are scanned once for them.
    const auto characters = std::make_shared<std::vector<std::string>>(characterNames());
    const auto stages = std::make_shared<std::vector<std::string>>(stageNames());
    // A choice writes the chosen name under the chart key; the characters also move the heads.
    auto chooser = [this](std::shared_ptr<std::vector<std::string>> names, const char* key, bool heads) {
        return [this, names, key, heads](const std::string& id) {
            // The ids are the positions given by makeStrIdLabelArray, so "3" means the fourth
            // name. They fit only the list the menu was built from, which is why the callback
            // holds that same list.
            const std::optional<int> index = Std::parseInt(id);
            // Text that is not a number, a negative index and one past the end are all ignored,
            // leaving the chart as it was. The sign is tested before the cast, which would turn a
            // negative into a huge index.
            if (!index || *index < 0 || size_t(*index) >= names->size()) return;
            ChartEdits::setSongField(_song, key, Dynamic((*names)[size_t(*index)]));
            if (heads) updateHeads();
        };
    };
    // Capturing by reference is enough, since this helper is called only inside addSongUI. The
    // callback that stays with the menu comes from `chooser`, which captures by value.
    auto dropDown = [&](double x, double y, const std::shared_ptr<std::vector<std::string>>& names, const char* key,
                        bool heads) {
        auto menu = std::make_shared<FlxUIDropDownMenuCustom>(
            x, y, FlxUIDropDownMenuCustom::makeStrIdLabelArray(*names, true), chooser(names, key, heads));
        // Shows the chart's own value at the start. The label is set from the text rather than an
        // index, so a name missing from the scanned list needs no special case here.
        menu->set_selectedLabel(textOf(_song, key));
        return menu;
    };
    // The menus stack from the steppers: with the tempo at 70 and the speed at 105, this one lies
    // at 150, the next two at 190 and 230, and the note texture field at 280.
    auto player1DropDown = dropDown(10, stepperSpeed->y + 45, characters, "player1", true);
    blockPressWhileScrolling.push_back(player1DropDown);
    auto gfVersionDropDown = dropDown(player1DropDown->x, player1DropDown->y + 40, characters, "gfVersion", true);
    blockPressWhileScrolling.push_back(gfVersionDropDown);
    auto player2DropDown = dropDown(player1DropDown->x, gfVersionDropDown->y + 40, characters, "player2", true);
    blockPressWhileScrolling.push_back(player2DropDown);
    // The stage menu sits beside the first character menu and passes false, since a change of
    // stage does not touch the heads.
    stageDropDown = dropDown(player1DropDown->x + 140, player1DropDown->y, stages, "stage", false);
    blockPressWhileScrolling.push_back(stageDropDown);

    noteSkinInputText = std::make_shared<FlxUIInputText>(player2DropDown->x, player2DropDown->y + 50, 150,
                                                         textOf(_song, "arrowSkin"), 8);
    blockPressWhileTypingOn.push_back(noteSkinInputText);
    noteSplashesInputText = std::make_shared<FlxUIInputText>(noteSkinInputText->x, noteSkinInputText->y + 35, 150,
                                                             textOf(_song, "splashSkin"), 8);
    blockPressWhileTypingOn.push_back(noteSplashesInputText);

    auto reloadNotesButton = std::make_shared<FlxButton>(
        noteSplashesInputText->x + 5, noteSplashesInputText->y + 20, "Change Notes", [this] {
            // A texture that cannot be found would leave every note without a picture: the
            // chart keeps the one in use, and the author is told why.
            const std::string skin = noteSkinInputText->text();
            // A chart without the field and one holding an empty value are different cases;
            // remembering which it was lets a failed change be undone exactly.
            const bool had = _song.isObject() && _song.asObject().has("arrowSkin");
            // Must be read before the field is overwritten on the next line, as it is the only
            // copy of the old texture name.
            const Dynamic before = _song["arrowSkin"];
            // The new name goes into the chart before the trial note is made, so that the note is
            // built while the chart names the new texture.
            ChartEdits::setSongField(_song, "arrowSkin", Dynamic(skin));
            const auto probe = Note::make(0, 0, nullptr, false, true);
            // Having frames is not enough: the note must also have a current animation, so a sheet
            // without the needed animation is refused too.
            const bool found = probe->frames() && probe->animation->curAnim();
            // Destroyed only after the result is held in `found`, which no longer depends on the
            // note. It was never added to a group, so nothing else would clean it up.
            probe->destroy();
            if (!found) {
                // Puts back the earlier value, or removes the field if there was none, so a
                // refused texture leaves no trace in the chart.
                if (had) ChartEdits::setSongField(_song, "arrowSkin", before);
                else ChartEdits::removeSongField(_song, "arrowSkin");
                notice->show("No note texture \"" + skin + "\" (images/" + skin +
                             ".png and .xml): the notes keep theirs.");
            }
            // Runs for both outcomes, after any restoring, so the grid is drawn with whichever
            // texture the chart ended up with.
            updateGrid();
        });

    tab->add(UI_songTitle);
    tab->add(check_voices);
    tab->add(clear_events);
    tab->add(clear_notes);
    tab->add(saveButton);
    tab->add(saveEventsBtn);
    tab->add(reloadSong);
    tab->add(reloadSongJson);
    tab->add(loadAutosaveBtn);
    tab->add(loadEventJson);
    tab->add(stepperBPM);
    tab->add(stepperSpeed);
    tab->add(reloadNotesButton);
    tab->add(noteSkinInputText);
    tab->add(noteSplashesInputText);
    tab->add(caption(10, stepperBPM->y - 15, "Song BPM:"));
    tab->add(caption(stepperBPM->x + 100, stepperBPM->y - 15, "Song Offset:"));
    tab->add(caption(10, stepperSpeed->y - 15, "Song Speed:"));
    tab->add(caption(player2DropDown->x, player2DropDown->y - 15, "Opponent:"));
    tab->add(caption(gfVersionDropDown->x, gfVersionDropDown->y - 15, "Girlfriend:"));
    tab->add(caption(player1DropDown->x, player1DropDown->y - 15, "Boyfriend:"));
    tab->add(caption(stageDropDown->x, stageDropDown->y - 15, "Stage:"));
    tab->add(caption(noteSkinInputText->x, noteSkinInputText->y - 15, "Note Texture:"));
    tab->add(caption(noteSplashesInputText->x, noteSplashesInputText->y - 15, "Note Splashes Texture:"));
    // The menus are added last so that their open lists are drawn over the fields and captions.
    // Among the stacked ones the lowest comes first, so a list opening downwards from a higher
    // menu covers the menus beneath it.
    tab->add(player2DropDown);
    tab->add(gfVersionDropDown);
    tab->add(player1DropDown);
    tab->add(stageDropDown);

    UI_box->addGroup(tab);
    // Not part of the page: this also makes the camera follow camPos, so skipping or moving
    // addSongUI changes the view as well. It is tested first because there may be no camera.
    if (FlxG::camera) FlxG::camera->follow(camPos);
}
