// Placing, removing and selecting the chart's rows from the grid, sustains, and the Note and
// Events tabs' view of the selection.

#include "editors/ChartingState.h"

#include <algorithm>
#include <cmath>

#include "Conductor.h"
#include "FlxUIDropDownMenuCustom.h"
#include "core/Reflect.h"
#include "core/Std.h"
#include "editors/ChartEdits.h"
#include "editors/ChartingStateInternal.h"
#include "editors/EditorKeys.h"
#include "input/FlxKey.h"
#include "input/FlxMouse.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"

namespace {

// Rows are compared by identity, not by content, so two rows holding the same values still count
// as different ones. A null on either side gives false: a deletion that removed nothing cannot
// drop the selection.
bool isSelected(const Dynamic& row, const Dynamic& selected) {
    return !row.isNull() && !selected.isNull() && row.identity() == selected.identity();
}

// A null becomes the visible text "null", so a field showing a missing value differs from one
// holding an empty string.
std::string plainNumber(const Dynamic& value) { return value.isNull() ? std::string("null") : Std::string(value); }

}  // namespace

// Each argument that is given replaces the value worked out from the mouse and the current type.
// The keyboard path in doANoteThing passes all three, so the pointer's place has no effect there.
void ChartingState::addNote(std::optional<double> strum, std::optional<int> data, std::optional<int> type) {
    // The cursor's height is scaled by the section's beats (a factor of 1 for four beats, 0.75 for
    // three). The result counts from the section's start, hence the start time added to it.
    double noteStrum = getStrumTime(dummyArrow->y * (getSectionBeats() * 0.25), false) + sectionStartTime();
    const double mx = FlxG::mouse ? FlxG::mouse->x() : 0;
    // The grid's first column belongs to events. With the pointer inside it the floor gives -1, in
    // the next column 0, and so on; the tests below take anything under 0 as an event.
    int noteData = int(std::floor((mx - GRID_SIZE) / GRID_SIZE));
    int daType = currentType;
    if (strum) noteStrum = *strum;
    if (data) noteData = *data;
    if (type) daType = *type;

    const Dynamic typeName = noteTypeName(daType);
    if (noteData > -1) {
        Dynamic row = ChartEdits::addNote(_song, curSec, noteStrum, noteData, typeName);
        // No row was made, so the old selection stays and nothing is redrawn.
        if (row.isNull()) return;
        curSelectedNote = row;
    } else {
        int n = 0;
        if (eventDropDown) {
            n = Std::parseInt(eventDropDown->selectedId()).value_or(0);
        }
        // The menu's id is an index into eventStuff; an index outside the list gives an empty
        // event name instead of a read past its end.
        const std::string name = n >= 0 && n < int(eventStuff.size()) ? eventStuff[size_t(n)].first : std::string();
        const std::string value1 = value1InputText ? value1InputText->text() : std::string();
        const std::string value2 = value2InputText ? value2InputText->text() : std::string();
        curSelectedNote = ChartEdits::addEvent(_song, noteStrum, name, value1, value2);
        // Set before changeEventSelected runs, because that method works from the index left by
        // the previous selection.
        curEventSelected = 0;
    }
    changeEventSelected();

    // With Control held, a second note goes to the same lane of the other side: column 1 also
    // fills 5, and 6 also fills 2. Its row is not kept, so the first note stays selected.
    if (EditorKeys::pressed(FlxKey::CONTROL) && noteData > -1)
        ChartEdits::addNote(_song, curSec, noteStrum, (noteData + 4) % 8, typeName);

    if (strumTimeInputText) strumTimeInputText->setText(plainNumber(curSelectedNote.at(0)));
    updateGrid();
    updateNoteUI();
}

// The drawn note is matched to its chart row by time, plus column for a note. The selection is
// dropped only if the removed row is the selected one, since it would otherwise point at a row no
// longer in the chart.
void ChartingState::deleteNote(const Note& note) {
    if (note.noteData > -1) {
        const Dynamic removed = ChartEdits::deleteNote(_song, curSec, note.strumTime, chartColumn(note));
        if (isSelected(removed, curSelectedNote)) curSelectedNote = Dynamic();
    } else {
        const Dynamic removed = ChartEdits::deleteEvent(_song, note.strumTime);
        if (isSelected(removed, curSelectedNote)) {
            curSelectedNote = Dynamic();
            // With the selection now null, this resets the event index and sets the label to None;
            // updateNoteUI then returns early, so the text fields keep their last contents.
            changeEventSelected();
        }
    }
    updateGrid();
}

void ChartingState::selectNote(const Note& note) {
    // The selected row is skipped in both searches, so with two rows on one spot, repeated clicks
    // alternate between them. If no other row matches, the selection stays as it was.
    const void* current = curSelectedNote.isNull() ? nullptr : curSelectedNote.identity();
    if (note.noteData > -1) {
        const int column = chartColumn(note);
        const Dynamic rows = section(curSec)["sectionNotes"];
        if (rows.isArray()) {
            for (const Dynamic& row : rows.asArray()) {
                if (!row.isArray() || row.identity() == current) continue;
                if (row.asArray().size() > 2 && ChartEdits::rowAt(row, note.strumTime, column)) {
                    curSelectedNote = row;
                    break;
                }
            }
        }
    } else {
        const Dynamic events = _song["events"];
        static const DynArray none;
        for (const Dynamic& row : events.isArray() ? events.asArray() : none) {
            if (!row.isArray() || row.identity() == current || !ChartEdits::rowAt(row, note.strumTime)) continue;
            curSelectedNote = row;
            const Dynamic list = row.at(1);
            // A newly selected event row opens on its last entry: three entries give index 2. An
            // empty list gives -1, which changeEventSelected brings back into range.
            curEventSelected = list.isArray() ? int(list.asArray().size()) - 1 : 0;
            break;
        }
    }
    changeEventSelected();
    updateGrid();
    updateNoteUI();
}

// Toggles a note at a receptor: a drawn note of that lane under it is deleted, otherwise one is
// added at the given time. A column without a receptor skips the search and goes straight to
// adding.
void ChartingState::doANoteThing(double cs, int d, int style) {
    bool delnote = false;
    if (d >= 0 && d < strumLineNotes->length()) {
        const auto& receptor = strumLineNotes->members[size_t(d)];
        // One pixel inside the receptor's left edge and the strum line. The x tells the two sides
        // apart, as the lane test below uses d % 4 and columns 2 and 6 both look for lane 2.
        const FlxPoint point(receptor->x + 1, strumLine->y + 1);
        // The drawn notes are gathered first: removing one rebuilds the group.
        std::shared_ptr<Note> under;
        for (const auto& note : curRenderedNotes->members)
            if (note && note->exists && note->alive && note->overlapsPoint(point) && note->noteData == d % 4) {
                // Shared ownership keeps the note alive while deleteNote, which takes it by
                // reference, redraws the grid.
                under = note;
                break;
            }
        if (under) {
            deleteNote(*under);
            delnote = true;
        }
    }
    if (!delnote) addNote(cs, d, style);
}

void ChartingState::changeNoteSustain(double value) {
    // Skips a row whose third value is null. The length stops at zero: 50 changed by -100 gives 0,
    // not -50.
    if (!curSelectedNote.at(2).isNull())
        ChartEdits::setSustain(curSelectedNote, std::max(curSelectedNote.at(2).toFloat() + value, 0.0));
    updateNoteUI();
    updateGrid();
}

// One entry is pushed for each section, whatever it holds, so an index in the result is also the
// section's index.
std::vector<Dynamic> ChartingState::getNotes() const {
    std::vector<Dynamic> noteData;
    const Dynamic notes = _song["notes"];
    if (notes.isArray())
        for (const Dynamic& sec : notes.asArray()) noteData.push_back(sec["sectionNotes"]);
    return noteData;
}

int ChartingState::sortByTime(const Dynamic& obj1, const Dynamic& obj2) { return ChartEdits::byTime(obj1, obj2); }

// Undo only drops the last recorded step and redo does nothing: the editor has never restored a
// step, and the keys that reach them keep doing just that.
void ChartingState::undo() {
    // Calling pop_back on an empty container is undefined, hence the test.
    if (!undos.empty()) undos.pop_back();
}

void ChartingState::redo() {}

// An unknown number gives null, which addNote passes on as the note's type. The lookup uses find,
// so asking never adds an entry to the map.
Dynamic ChartingState::noteTypeName(int number) const {
    const auto name = noteTypeIntMap.find(number);
    return name == noteTypeIntMap.end() ? Dynamic() : Dynamic(name->second);
}

// Moves through the entries of the selected event row and refreshes the tab. A row of fewer than
// three values counts as an event; anything else resets the index to 0.
void ChartingState::changeEventSelected(int change) {
    const bool eventRow = curSelectedNote.isArray() && curSelectedNote.asArray().size() < 3;
    const Dynamic list = eventRow ? curSelectedNote.at(1) : Dynamic();
    // A row read with an empty list shows as one empty event, which the tab can then fill in.
    if (eventRow && list.isArray() && list.asArray().empty()) ChartEdits::addEventEntry(curSelectedNote);
    // The list is tested again through the handle taken before the entry was added, so this relies
    // on that handle seeing the added entry.
    if (eventRow && list.isArray() && !list.asArray().empty()) {
        const int length = int(list.asArray().size());
        curEventSelected += change;
        // Overshoot wraps to the opposite end: with three entries, 2 plus 1 becomes 0, and 0 minus
        // 1 becomes 2. The label counts from one, so index 0 reads "1 / 3".
        if (curEventSelected < 0) curEventSelected = length - 1;
        else if (curEventSelected >= length) curEventSelected = 0;
        if (selectedEventText)
            selectedEventText->setText("Selected Event: " + std::to_string(curEventSelected + 1) + " / " +
                                       std::to_string(length));
    } else {
        curEventSelected = 0;
        if (selectedEventText) selectedEventText->setText("Selected Event: None");
    }
    updateNoteUI();
}

void ChartingState::updateNoteUI() {
    // With nothing selected the fields are left alone rather than cleared.
    if (!curSelectedNote.isArray()) return;
    const DynArray& row = curSelectedNote.asArray();
    if (row.size() > 2 && !row[2].isNull()) {
        if (stepperSusLength) stepperSusLength->setValue(row[2].toFloat());
        // A row of only three values carries no type, so the current type and its menu stay as
        // they were.
        if (row.size() > 3) {
            const auto found = row[3].isNull() ? noteTypeMap.end() : noteTypeMap.find(Std::string(row[3]));
            // Selecting a note also changes currentType, which addNote uses for the next note
            // placed. A null or unknown type name gives 0, shown as a blank label.
            currentType = found == noteTypeMap.end() ? 0 : found->second;
            if (noteTypeDropDown) {
                if (currentType <= 0) noteTypeDropDown->set_selectedLabel(std::string());
                else noteTypeDropDown->set_selectedLabel(std::to_string(currentType) + ". " + Std::string(row[3]));
            }
        }
    } else {
        const Dynamic entry = curSelectedNote.at(1).at(curEventSelected);
        if (eventDropDown) {
            eventDropDown->set_selectedLabel(plainNumber(entry.at(0)));
            // Read after the label is set, so the id belongs to the event just shown. Index 0 or
            // an id that is not a number leaves the description unchanged.
            const int n = Std::parseInt(eventDropDown->selectedId()).value_or(-1);
            if (descText && n > 0 && n < int(eventStuff.size())) descText->setText(eventStuff[size_t(n)].second);
        }
        if (value1InputText) value1InputText->setText(plainNumber(entry.at(1)));
        if (value2InputText) value2InputText->setText(plainNumber(entry.at(2)));
    }
    if (strumTimeInputText) strumTimeInputText->setText(plainNumber(row.empty() ? Dynamic() : row[0]));
}
