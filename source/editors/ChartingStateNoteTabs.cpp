// The chart editor's Note and Events tabs: the selected note's sustain, time and type with the
// mods' own note types, and the events of a selected row with the mods' own events.

#include "editors/ChartingState.h"

#include <algorithm>

#include "Conductor.h"
#include "FlxUIDropDownMenuCustom.h"
#include "Paths.h"
#include "core/Std.h"
#include "core/StringTools.h"
#include "editors/ChartEdits.h"
#include "sys/FileSystem.h"
#include "ui/FlxButton.h"
#include "ui/FlxUI.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUITabMenu.h"

namespace {

// The folders a kind of mod content is looked for in, in order: the common mods folder, the
// current mod's, then each globally running mod's. Folder names come from the mod list, so
// each is joined through the confinement.
std::vector<std::string> modContentFolders(const std::string& sub) {
    std::vector<std::string> folders = {Paths::confine("mods/", "", sub)};
    // With no current mod the name is empty, and this push would only repeat the common folder
    // above.
    if (!Paths::currentModDirectory.empty())
        folders.push_back(Paths::confine("mods/", Paths::currentModDirectory, sub));
    // Order decides who wins: the callers keep the first file of a given name, so the common
    // folder beats the current mod, and that beats the global ones.
    for (const std::string& mod : Paths::getGlobalMods()) folders.push_back(Paths::confine("mods/", mod, sub));
    return folders;
}

// The names of the files `folder` holds that end with `ending`, without it, in listing order.
template <class Take> void eachFileEndingWith(const std::string& folder, const std::string& ending, Take take) {
    // A mod without this kind of content has no such folder, which simply yields no names.
    if (folder.empty() || !FileSystem::isDirectory(folder)) return;
    for (const std::string& entry : FileSystem::readDirectory(folder)) {
        // Path and entry are joined with no separator, so `folder` has to end in a slash. The
        // directory test keeps out a subfolder that happens to be called "x.lua".
        if (FileSystem::isDirectory(folder + entry) || !StringTools::endsWith(entry, ending)) continue;
        // `take` gets the full file name and the bare one: "Spin.lua" with ".lua" is cut to 8 - 4
        // = 4 characters, "Spin". The ending was matched above, so the subtraction cannot go below
        // zero.
        take(entry, entry.substr(0, entry.size() - ending.size()));
    }
}

// An event row is [time, [entries]], while a note has a number in second place. The array test
// comes first, so a null selection answers false before anything is indexed.
bool isEventRow(const Dynamic& row) { return row.isArray() && row.asArray().size() < 3 && row.at(1).isArray(); }

// Dark, as on the other editors' pages: the kit's page is light.
constexpr FlxColor CAPTION_COLOUR = 0xFF202020;

std::shared_ptr<FlxText> caption(double x, double y, const std::string& text) {
    auto made = std::make_shared<FlxText>(x, y, 0, text);
    made->color = CAPTION_COLOUR;
    return made;
}

}  // namespace

// --- note types ---------------------------------------------------------------------------------

std::vector<std::string> ChartingState::loadNoteTypes() {
    // Both maps are refilled from key 0, so stale entries have to go first; a name left over would
    // also make the duplicate test below drop a mod's type.
    noteTypeMap.clear();
    noteTypeIntMap.clear();
    std::vector<std::string> names;
    int key = 0;
    // Keeps the list index, the number and the name in step: names[k], noteTypeIntMap[k] and
    // noteTypeMap[name] == k describe the same type.
    auto take = [&](const std::string& name) {
        names.push_back(name);
        noteTypeMap[name] = key;
        noteTypeIntMap[key] = name;
        ++key;
    };
    // The built-in types go first so that their numbers stay fixed whatever mods are present: with
    // the six listed in the header they take 0 to 5, and the first mod type gets 6.
    for (const std::string& name : noteTypeList) take(name);
    for (const std::string& folder : modContentFolders("custom_notetypes/"))
        eachFileEndingWith(folder, ".lua", [&](const std::string&, const std::string& name) {
            // A mod file named like a built-in type, or like one from an earlier folder, gets no
            // second number.
            if (!noteTypeMap.count(name)) take(name);
        });
    return names;
}

void ChartingState::addNoteUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_box.get());
    tab->name = "Note";

    // The range is the tempo's when the tab is built and stays so.
    stepperSusLength =
        std::make_shared<FlxUINumericStepper>(10, 25, Conductor::stepCrochet / 2, 0, 0, Conductor::stepCrochet * 64);
    stepperSusLength->setValue(0);
    stepperSusLength->name = "note_susLength";
    blockPressWhileTypingOnStepper.push_back(stepperSusLength);

    strumTimeInputText = std::make_shared<FlxUIInputText>(10, 65, 180, "0");
    blockPressWhileTypingOn.push_back(strumTimeInputText);

    std::vector<std::string> shown = loadNoteTypes();
    // Only the labels are numbered, as in "1. Alt Animation"; the maps keep the plain names. Type
    // 0 is the empty name and stays a blank row.
    for (size_t i = 1; i < shown.size(); ++i) shown[i] = std::to_string(i) + ". " + shown[i];
    noteTypeDropDown = std::make_shared<FlxUIDropDownMenuCustom>(
        10, 105, FlxUIDropDownMenuCustom::makeStrIdLabelArray(shown, true), [this](const std::string& id) {
            // The id is the row's index in the list, which equals the type number. It is
            // remembered before the selection is checked, so a choice made with no note selected
            // still counts.
            currentType = Std::parseInt(id).value_or(0);
            // Only a note has a number of 0 or more in second place; an event row holds an array
            // there and is left untouched.
            if (!curSelectedNote.isArray() || !curSelectedNote.at(1).isNumber() || curSelectedNote.at(1).toFloat() < 0)
                return;
            ChartEdits::setNoteType(curSelectedNote, noteTypeName(currentType));
            updateGrid();
        });
    blockPressWhileScrolling.push_back(noteTypeDropDown);

    tab->add(caption(10, 10, "Sustain length:"));
    tab->add(caption(10, 50, "Strum time (in miliseconds):"));
    tab->add(caption(10, 90, "Note type:"));
    tab->add(stepperSusLength);
    tab->add(strumTimeInputText);
    tab->add(noteTypeDropDown);
    UI_box->addGroup(tab);
}

// --- events -------------------------------------------------------------------------------------

void ChartingState::loadCustomEvents() {
    // Unlike loadNoteTypes, nothing is cleared here: a second call on the same editor would append
    // the mods' events again.
    std::vector<std::string> taken;
    for (const std::string& folder : modContentFolders("custom_events/"))
        eachFileEndingWith(folder, ".txt", [&](const std::string& entry, const std::string& name) {
            // Returning leaves only this callback, so the scan goes on with the next file.
            if (entry == "readme.txt" || std::find(taken.begin(), taken.end(), name) != taken.end()) return;
            taken.push_back(name);
            // The file's text becomes the event's description. One that cannot be read still lists
            // its event, with an empty description.
            eventStuff.emplace_back(name, FileSystem::getText(folder + entry, FileKind::TEXT).value_or(""));
        });
}

void ChartingState::setAllLabelsOffset(FlxButton& button, double x, double y) {
    for (FlxPoint& point : button.labelOffsets) point = FlxPoint(x, y);
}

void ChartingState::addEventsUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_box.get());
    tab->name = "Events";
    // Has to run before the drop-down is built, since the names are copied from eventStuff and
    // each id is an index into it.
    loadCustomEvents();

    descText = caption(20, 200, eventStuff.empty() ? std::string() : eventStuff[0].first);

    std::vector<std::string> names;
    for (const auto& row : eventStuff) names.push_back(row.first);
    eventDropDown = std::make_shared<FlxUIDropDownMenuCustom>(
        20, 50, FlxUIDropDownMenuCustom::makeStrIdLabelArray(names, true), [this](const std::string& id) {
            // An id that is no number falls back to row 0; the range test then protects the
            // indexing below.
            const int n = Std::parseInt(id).value_or(0);
            if (n < 0 || n >= int(eventStuff.size())) return;
            descText->setText(eventStuff[size_t(n)].second);
            // The description has already changed by now, so events can be browsed with nothing
            // selected.
            if (curSelectedNote.isNull()) return;
            if (isEventRow(curSelectedNote))
                ChartEdits::setEventField(curSelectedNote, curEventSelected, 0, Dynamic(eventStuff[size_t(n)].first));
            updateGrid();
        });
    blockPressWhileScrolling.push_back(eventDropDown);

    value1InputText = std::make_shared<FlxUIInputText>(20, 110, 100, "");
    value2InputText = std::make_shared<FlxUIInputText>(20, 150, 100, "");
    blockPressWhileTypingOn.push_back(value1InputText);
    blockPressWhileTypingOn.push_back(value2InputText);

    auto makeButton = [this](double x, double y, const std::string& label, double w, double h,
                             std::function<void()> action) {
        auto button = std::make_shared<FlxButton>(x, y, label, std::move(action));
        // Without a size of another button to take: a square of its own height.
        if (w <= 0 || h <= 0) w = h = button->height;
        // Scaling changes only the drawn size; updateHitbox then brings width and height into
        // line, which the placing of the next button reads.
        button->setGraphicSize(int(w), int(h));
        button->updateHitbox();
        button->label->setSize(12);
        setAllLabelsOffset(*button, -30, 0);
        return button;
    };
    // The four buttons form a chain, each placed from the one before, so they must be built in
    // this order.
    auto removeButton = makeButton(eventDropDown->x + eventDropDown->width + 10, eventDropDown->y, "-", 0, 0, [this] {
        if (!isEventRow(curSelectedNote)) return;
        // On true the selection is dropped, and the steps below then run with a null row: the
        // upper clamp is skipped and the index merely stays at 0 or above.
        if (ChartEdits::removeEventEntry(_song, curSelectedNote, curEventSelected)) curSelectedNote = Dynamic();
        // Steps back to the entry before the removed one: removing index 2 of three selects 1,
        // while removing index 0 gives -1, which is raised to 0.
        --curEventSelected;
        if (curEventSelected < 0) curEventSelected = 0;
        else if (curSelectedNote.isArray() && curEventSelected >= int(curSelectedNote.at(1).asArray().size()))
            curEventSelected = int(curSelectedNote.at(1).asArray().size()) - 1;
        changeEventSelected();
        updateGrid();
    });
    removeButton->color = 0xFFFF0000;
    removeButton->label->color = 0xFFFFFFFF;

    auto addButton = makeButton(removeButton->x + removeButton->width + 10, removeButton->y, "+", removeButton->width,
                                removeButton->height, [this] {
                                    // Adds to an existing event row only; with a note or nothing
                                    // selected the button does nothing.
                                    if (!isEventRow(curSelectedNote)) return;
                                    ChartEdits::addEventEntry(curSelectedNote);
                                    changeEventSelected(1);
                                    updateGrid();
                                });
    addButton->color = 0xFF008000;
    addButton->label->color = 0xFFFFFFFF;

    auto leftButton = makeButton(addButton->x + addButton->width + 20, addButton->y, "<", addButton->width,
                                 addButton->height, [this] { changeEventSelected(-1); });
    auto rightButton = makeButton(leftButton->x + leftButton->width + 10, leftButton->y, ">", leftButton->width,
                                  leftButton->height, [this] { changeEventSelected(1); });

    // The line starts 100 left of "+" and widens with the buttons: were they 20 wide, "+" to ">"
    // would span 40 + 30 = 70, giving a field of 256.
    selectedEventText = std::make_shared<FlxText>(addButton->x - 100, addButton->y + addButton->height + 6,
                                                  (rightButton->x - addButton->x) + 186, "Selected Event: None");
    selectedEventText->setAlignment(FlxTextAlign::CENTER);
    selectedEventText->color = CAPTION_COLOUR;

    tab->add(caption(20, 30, "Event:"));
    tab->add(caption(20, 90, "Value 1:"));
    tab->add(caption(20, 130, "Value 2:"));
    tab->add(removeButton);
    tab->add(addButton);
    tab->add(leftButton);
    tab->add(rightButton);
    tab->add(selectedEventText);
    tab->add(descText);
    tab->add(value1InputText);
    tab->add(value2InputText);
    // Goes in last because later members draw over earlier ones, and the open list drops down
    // across the value fields.
    tab->add(eventDropDown);
    UI_box->addGroup(tab);
}
