// The chart editor's Section tab: the shown section's focus, flags, beats and tempo, and the
// buttons that copy, paste, clear, swap, duplicate and mirror its notes (editors/ChartEdits).

#include "editors/ChartingState.h"

#include <cmath>

#include "Conductor.h"
#include "core/Dynamic.h"
#include "editors/ChartEdits.h"
#include "flixel/text/FlxText.h"
#include "ui/FlxButton.h"
#include "ui/FlxUI.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUITabMenu.h"

namespace {

// Reads a chart flag that may be missing or stored as a number. Numbers are cut to whole ones
// first, so 1 is true and 0.5 is false; null, text and other kinds count as false.
bool flagOf(const Dynamic& v) {
    if (v.isBool()) return v.asBool();
    if (v.isNumber()) return std::trunc(v.toFloat()) != 0;
    return false;
}

}  // namespace

// Builds the page once and fills it from the section shown at that moment. The controls kept as
// members can be refreshed later; the ones that stay local are reached only by the button
// callbacks that capture them.
void ChartingState::addSectionUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_box.get());
    tab->name = "Section";

    // Steps of one beat, from 1 to 6, though two decimals are kept so that a typed fraction is not
    // lost.
    stepperBeats = std::make_shared<FlxUINumericStepper>(10, 100, 1, 4, 1, 6, 2);
    stepperBeats->name = "section_beats";
    auto beatsLabel = std::make_shared<FlxText>(stepperBeats->x, stepperBeats->y - 15, 0, "Beats per Section:");
    // Dark like the check boxes' labels, so it reads on the light box.
    beatsLabel->color = 0xFF202020;

    check_mustHitSection = std::make_shared<FlxUICheckBox>(10, 15, "", "", "Must hit section", 100);
    check_mustHitSection->name = "check_mustHit";
    check_gfSection = std::make_shared<FlxUICheckBox>(10, check_mustHitSection->y + 22, "", "", "GF section", 100);
    check_gfSection->name = "check_gf";
    check_altAnim =
        std::make_shared<FlxUICheckBox>(check_gfSection->x + 120, check_gfSection->y, "", "", "Alt Animation", 100);
    check_altAnim->name = "check_altAnim";
    check_changeBPM = std::make_shared<FlxUICheckBox>(10, stepperBeats->y + 30, "", "", "Change BPM", 100);
    check_changeBPM->name = "check_changeBPM";

    stepperSectionBPM =
        std::make_shared<FlxUINumericStepper>(10, check_changeBPM->y + 20, 1, Conductor::bpm, 0, 999, 1);
    stepperSectionBPM->name = "section_bpm";

    // What Paste and Clear act on, and how far back Copy last section reaches: read on click.
    auto check_includeNotes = std::make_shared<FlxUICheckBox>(10, 215, "", "", "Notes", 100);
    auto check_includeEvents = std::make_shared<FlxUICheckBox>(110, 215, "", "", "Events", 100);
    auto stepperCopyLast = std::make_shared<FlxUINumericStepper>(110, 285, 1, 1, -999, 999, 0);

    auto copyButton = std::make_shared<FlxButton>(10, 190, "Copy Section", [this] { copySection(); });
    // The callback shares ownership of the two boxes, which are locals here. They are read at the
    // click, so Paste and Clear follow the ticks as they stand then.
    auto pasteButton = std::make_shared<FlxButton>(
        copyButton->x + 100, copyButton->y, "Paste Section", [this, check_includeNotes, check_includeEvents] {
            pasteSection(check_includeNotes->checked(), check_includeEvents->checked());
        });
    auto clearButton = std::make_shared<FlxButton>(
        pasteButton->x + 100, pasteButton->y, "Clear", [this, check_includeNotes, check_includeEvents] {
            clearSection(check_includeNotes->checked(), check_includeEvents->checked());
        });
    clearButton->color = 0xFFFF0000;
    clearButton->label->color = 0xFFFFFFFF;

    auto swapButton =
        std::make_shared<FlxButton>(10, check_includeNotes->y + 40, "Swap section", [this] { swapSection(); });
    auto copyLastButton =
        std::make_shared<FlxButton>(10, swapButton->y + 30, "Copy last section", [this, stepperCopyLast] {
            // A positive number reaches back and a negative one takes a later section;
            // copyLastSection treats 0 as nothing to do.
            copyLastSection(int(std::trunc(stepperCopyLast->value())));
        });
    copyLastButton->setGraphicSize(80, 30);
    // Resizing the graphic does not resize the clickable area; without this call the button would
    // react to its old size.
    copyLastButton->updateHitbox();
    auto duetButton = std::make_shared<FlxButton>(10, copyLastButton->y + 45, "Duet Notes", [this] { duetNotes(); });
    auto mirrorButton =
        std::make_shared<FlxButton>(duetButton->x + 100, duetButton->y, "Mirror Notes", [this] { mirrorNotes(); });

    // The section may lack any of these fields, which is why each goes through flagOf instead of
    // being read as a boolean.
    const Dynamic sec = section(curSec);
    check_mustHitSection->setChecked(flagOf(sec["mustHitSection"]));
    check_gfSection->setChecked(flagOf(sec["gfSection"]));
    check_altAnim->setChecked(flagOf(sec["altAnim"]));
    check_changeBPM->setChecked(flagOf(sec["changeBPM"]));
    stepperBeats->setValue(getSectionBeats());
    // Must come after the Change BPM box is set, since it reads that box back. The section's own
    // tempo is shown only if the flag is on and the value is a number; otherwise the current tempo
    // is.
    stepperSectionBPM->setValue(check_changeBPM->checked() && sec["bpm"].isNumber() ? sec["bpm"].toFloat()
                                                                                    : Conductor::bpm);
    // Set once here, so Paste and Clear act on both notes and events until a box is unticked.
    check_includeNotes->setChecked(true);
    check_includeEvents->setChecked(true);

    blockPressWhileTypingOnStepper.push_back(stepperBeats);
    blockPressWhileTypingOnStepper.push_back(stepperSectionBPM);
    blockPressWhileTypingOnStepper.push_back(stepperCopyLast);

    tab->add(beatsLabel);
    tab->add(stepperBeats);
    tab->add(stepperSectionBPM);
    tab->add(check_mustHitSection);
    tab->add(check_gfSection);
    tab->add(check_altAnim);
    tab->add(check_changeBPM);
    tab->add(copyButton);
    tab->add(pasteButton);
    tab->add(clearButton);
    tab->add(check_includeNotes);
    tab->add(check_includeEvents);
    tab->add(swapButton);
    tab->add(stepperCopyLast);
    tab->add(copyLastButton);
    tab->add(duetButton);
    tab->add(mirrorButton);
    UI_box->addGroup(tab);
}

// --- the buttons' edits ---------------------------------------------------------------------------

void ChartingState::copySection() {
    // The time range runs from this section's start to the next one's.
    notesCopied = ChartEdits::copySection(_song, curSec, {sectionStartTime(), sectionStartTime(1)});
    // The source index is kept with the copy because pasteSection works out the time shift from
    // it; the two must be set together.
    sectionToCopy = curSec;
}

void ChartingState::pasteSection(bool notes, bool events) {
    // Covers both nothing copied yet and a copy that came out empty, and leaves the grid undrawn
    // as nothing changed.
    if (!notesCopied.isArray() || notesCopied.asArray().empty()) return;
    // The distance in sections times the steps per section times a step's length. Copied from
    // section 3 and pasted in 5, with four beats at 120 BPM (125 ms a step), that is 2 * 16 * 125
    // = 4000 ms; pasting into an earlier section gives a negative shift.
    const double shift = (curSec - sectionToCopy) * (getSectionBeats() * 4) * Conductor::stepCrochet;
    ChartEdits::pasteSection(_song, curSec, notesCopied, shift, notes, events);
    updateGrid();
}

void ChartingState::clearSection(bool notes, bool events) {
    // Uses the same start and end times as copySection, so both cover the same stretch of the
    // song.
    ChartEdits::clearSection(_song, curSec, {sectionStartTime(), sectionStartTime(1)}, notes, events);
    updateGrid();
    // The Note and Events fields are refreshed as well as the grid, since the rows they describe
    // may have been affected.
    updateNoteUI();
}

void ChartingState::swapSection() {
    // The edit is made in the chart, and the grid is only a picture of it: without the updateGrid
    // that follows, the old notes would stay on screen.
    ChartEdits::swapSection(_song, curSec);
    updateGrid();
}

// Copies the section `back` places before the target into it. A negative count takes a later one:
// from section 3, -2 reads section 5.
void ChartingState::copyLastSection(int back) {
    // With a count of 0 the source and the target would be the same section.
    if (back == 0) return;
    // Near the start of the chart the target moves forward so that the source is never below 0: in
    // section 1 with a count of 4, section 0 is copied into section 4.
    const int target = std::max(curSec, back);
    const int source = target - back;
    // Copying forward past the chart's end makes the sections it lands in; copying from a
    // section that does not exist copies nothing.
    if (source < 0 || source >= sectionCount()) return;
    while (target >= sectionCount()) addSection();
    // Worked out after the loop above, because the target's beats can be read only once that
    // section exists. The sign follows the count: 2 at four beats and 125 ms a step moves notes
    // 4000 ms later, -2 the same amount earlier.
    const double shift = (getSectionBeats(target) * 4) * back * Conductor::stepCrochet;
    ChartEdits::copyLastSection(_song, source, target, shift, {sectionStartTime(-back), sectionStartTime(1 - back)});
    updateGrid();
}

void ChartingState::duetNotes() {
    ChartEdits::duetNotes(_song, curSec);
    updateGrid();
}

void ChartingState::mirrorNotes() {
    ChartEdits::mirrorNotes(_song, curSec);
    updateGrid();
}
