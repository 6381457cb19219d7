// The chart editor's Section tab: the shown section's focus, flags, beats and tempo, and the
// buttons that copy, paste, clear, swap, duplicate and mirror its notes.

#include "editors/ChartingState.h"

#include <cmath>

#include "Conductor.h"
#include "core/Dynamic.h"
#include "flixel/text/FlxText.h"
#include "ui/FlxButton.h"
#include "ui/FlxUI.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUITabMenu.h"

namespace {

bool flagOf(const Dynamic& v) {
    if (v.isBool()) return v.asBool();
    if (v.isNumber()) return std::trunc(v.toFloat()) != 0;
    return false;
}

DynArray* rowsOf(const Dynamic& section) {
    const Dynamic rows = section["sectionNotes"];
    return rows.isArray() ? &rows.asArray() : nullptr;
}

// A note row with every element written out, so the copy stands apart from the row it came from.
Dynamic noteCopy(const Dynamic& r, double time) {
    return Dynamic::array(DynArray{Dynamic(time), r.at(1), r.at(2), r.at(3)});
}

// [[name, value 1, value 2], ...] copied entry by entry.
Dynamic eventsCopy(const Dynamic& list) {
    DynArray out;
    if (list.isArray())
        for (const Dynamic& e : list.asArray()) out.push_back(Dynamic::array(DynArray{e.at(0), e.at(1), e.at(2)}));
    return Dynamic::array(std::move(out));
}

// An event entry lies in [start, end) by its time; one without a time lies nowhere.
bool within(const Dynamic& entry, double start, double end) {
    const Dynamic t = entry.at(0);
    return t.isNumber() && t.toFloat() >= start && t.toFloat() < end;
}

int columnOf(const Dynamic& r) {
    const Dynamic c = r.at(1);
    return c.isNumber() ? int(c.toInt()) : 0;
}

void setColumn(const Dynamic& r, int column) {
    if (r.isArray() && r.asArray().size() > 1) r.asArray()[1] = Dynamic(column);
}

}  // namespace

void ChartingState::addSectionUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_box.get());
    tab->name = "Section";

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

    auto copyButton = std::make_shared<FlxButton>(10, 190, "Copy Section", [this] {
        notesCopied = Dynamic::array();
        sectionToCopy = curSec;
        DynArray& clip = notesCopied.asArray();
        if (const DynArray* rows = rowsOf(section(curSec)))
            for (const Dynamic& r : *rows) clip.push_back(r);
        const double start = sectionStartTime(), end = sectionStartTime(1);
        const Dynamic events = _song["events"];
        if (!events.isArray()) return;
        for (const Dynamic& entry : events.asArray())
            if (within(entry, start, end))
                clip.push_back(Dynamic::array(DynArray{entry.at(0), Dynamic(-1), eventsCopy(entry.at(1))}));
    });

    auto pasteButton = std::make_shared<FlxButton>(
        copyButton->x + 100, copyButton->y, "Paste Section", [this, check_includeNotes, check_includeEvents] {
            if (!notesCopied.isArray() || notesCopied.asArray().empty()) return;
            const double shift = (curSec - sectionToCopy) * (getSectionBeats() * 4) * Conductor::stepCrochet;
            DynArray* rows = rowsOf(section(curSec));
            const Dynamic events = _song["events"];
            // Pasting onto the copied section grows the list being read.
            const DynArray clip = notesCopied.asArray();
            for (const Dynamic& r : clip) {
                const double t = r.at(0).toFloat() + shift;
                const Dynamic second = r.at(1);
                if (second.isNumber() && second.toFloat() < 0) {
                    if (check_includeEvents->checked() && events.isArray())
                        events.asArray().push_back(Dynamic::array(DynArray{Dynamic(t), eventsCopy(r.at(2))}));
                } else if (check_includeNotes->checked() && rows) {
                    Dynamic copy = noteCopy(r, t);
                    if (!r.at(4).isNull()) copy.asArray().push_back(r.at(4));
                    rows->push_back(copy);
                }
            }
            updateGrid();
        });

    auto clearButton = std::make_shared<FlxButton>(
        pasteButton->x + 100, pasteButton->y, "Clear", [this, check_includeNotes, check_includeEvents] {
            const Dynamic sec = section(curSec);
            if (check_includeNotes->checked() && sec.isObject()) sec.asObject().set("sectionNotes", Dynamic::array());
            const Dynamic events = _song["events"];
            if (check_includeEvents->checked() && events.isArray()) {
                const double start = sectionStartTime(), end = sectionStartTime(1);
                DynArray& list = events.asArray();
                for (size_t i = list.size(); i-- > 0;)
                    if (within(list[i], start, end)) list.erase(list.begin() + std::ptrdiff_t(i));
            }
            updateGrid();
            updateNoteUI();
        });
    clearButton->color = 0xFFFF0000;
    clearButton->label->color = 0xFFFFFFFF;

    auto swapButton = std::make_shared<FlxButton>(10, check_includeNotes->y + 40, "Swap section", [this] {
        if (const DynArray* rows = rowsOf(section(curSec)))
            for (const Dynamic& r : *rows) setColumn(r, ((columnOf(r) + 4) % 8 + 8) % 8);
        updateGrid();
    });

    auto copyLastButton =
        std::make_shared<FlxButton>(10, swapButton->y + 30, "Copy last section", [this, stepperCopyLast] {
            const int n = int(std::trunc(stepperCopyLast->value()));
            if (n == 0) return;
            const int target = std::max(curSec, n);
            const int source = target - n;
            // Copying forward past the chart's end makes the sections it lands in; copying
            // from a section that does not exist copies nothing.
            if (source < 0 || source >= sectionCount()) return;
            while (target >= sectionCount()) addSection();
            const double shift = (getSectionBeats(target) * 4) * n * Conductor::stepCrochet;
            DynArray* into = rowsOf(section(target));
            if (const DynArray* from = rowsOf(section(source)); from && into) {
                const DynArray rows = *from;
                for (const Dynamic& r : rows) into->push_back(noteCopy(r, r.at(0).toFloat() + shift));
            }
            const double start = sectionStartTime(-n), end = sectionStartTime(1 - n);
            const Dynamic events = _song["events"];
            if (events.isArray()) {
                const DynArray before = events.asArray();
                for (const Dynamic& entry : before)
                    if (within(entry, start, end))
                        events.asArray().push_back(
                            Dynamic::array(DynArray{Dynamic(entry.at(0).toFloat() + shift), eventsCopy(entry.at(1))}));
            }
            updateGrid();
        });
    copyLastButton->setGraphicSize(80, 30);
    copyLastButton->updateHitbox();

    auto duetButton = std::make_shared<FlxButton>(10, copyLastButton->y + 45, "Duet Notes", [this] {
        DynArray* rows = rowsOf(section(curSec));
        if (!rows) return;
        DynArray added;
        for (const Dynamic& r : *rows) {
            const int c = columnOf(r);
            added.push_back(Dynamic::array(DynArray{r.at(0), Dynamic(c > 3 ? c - 4 : c + 4), r.at(2), r.at(3)}));
        }
        rows->insert(rows->end(), added.begin(), added.end());
        updateGrid();
    });

    auto mirrorButton = std::make_shared<FlxButton>(duetButton->x + 100, duetButton->y, "Mirror Notes", [this] {
        if (const DynArray* rows = rowsOf(section(curSec)))
            for (const Dynamic& r : *rows) {
                const int c = columnOf(r);
                setColumn(r, 3 - ((c % 4) + 4) % 4 + (c > 3 ? 4 : 0));
            }
        updateGrid();
    });

    const Dynamic sec = section(curSec);
    check_mustHitSection->setChecked(flagOf(sec["mustHitSection"]));
    check_gfSection->setChecked(flagOf(sec["gfSection"]));
    check_altAnim->setChecked(flagOf(sec["altAnim"]));
    check_changeBPM->setChecked(flagOf(sec["changeBPM"]));
    stepperBeats->setValue(getSectionBeats());
    stepperSectionBPM->setValue(check_changeBPM->checked() && sec["bpm"].isNumber() ? sec["bpm"].toFloat()
                                                                                    : Conductor::bpm);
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
