// The chart editor's answer to its tab widgets' events: check boxes by their label, steppers by
// their name, text fields by which field they are. Buttons, drop-down lists and the Charting
// tab's boxes act on their own.

#include "editors/ChartingState.h"

#include <cmath>

#include "Conductor.h"
#include "core/Std.h"
#include "editors/ChartEdits.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"

// The id tells the kind of widget and the sender is cast to match; a sender of another type is
// ignored. Each kind returns after its branch, so one event has at most one effect.
void ChartingState::getEvent(const std::string& id, const Dynamic& sender, const Dynamic&,
                             const std::vector<Dynamic>&) {
    if (id == FlxUICheckBox::CLICK_EVENT) {
        auto* box = dynamicPtr<FlxUICheckBox>(sender);
        if (!box) return;
        const std::string& label = box->text();
        // These names must equal the label texts given to the boxes. Rewording a label on one side
        // alone would make its box do nothing here.
        if (label == "Must hit section") {
            ChartEdits::setSectionField(_song, curSec, "mustHitSection", Dynamic(box->checked()));
            // Which half of the grid a note is drawn in depends on mustHitSection (see
            // chartColumn), so the notes and the heads are drawn again.
            updateGrid();
            updateHeads();
        } else if (label == "GF section") {
            ChartEdits::setSectionField(_song, curSec, "gfSection", Dynamic(box->checked()));
            updateGrid();
            updateHeads();
        } else if (label == "Change BPM") {
            ChartEdits::setSectionField(_song, curSec, "changeBPM", Dynamic(box->checked()));
        } else if (label == "Alt Animation") {
            ChartEdits::setSectionField(_song, curSec, "altAnim", Dynamic(box->checked()));
        }
        return;
    }

    if (id == FlxUINumericStepper::CHANGE_EVENT) {
        auto* stepper = dynamicPtr<FlxUINumericStepper>(sender);
        if (!stepper) return;
        const std::string& name = stepper->name;
        const double value = stepper->value();
        if (name == "section_beats") {
            ChartEdits::setSectionField(_song, curSec, "sectionBeats", Dynamic(value));
            // The number of beats sets the height of the section, so the grid layer itself is
            // rebuilt and not just the notes on it.
            reloadGridLayer();
        } else if (name == "song_speed") {
            ChartEdits::setSongField(_song, "speed", Dynamic(value));
        } else if (name == "song_bpm") {
            // The chart's own tempo follows on the next frame.
            tempBpm = value;
            Conductor::mapBPMChanges(_song);
            Conductor::changeBPM(value);
        } else if (name == "note_susLength") {
            // When setSustain returns false the grid is left as drawn.
            if (!ChartEdits::setSustain(curSelectedNote, value)) return;
            updateGrid();
        } else if (name == "section_bpm") {
            ChartEdits::setSectionField(_song, curSec, "bpm", Dynamic(value));
            updateGrid();
        } else if (name == "inst_volume") {
            // Both volumes go to the playing sounds and are not written to the chart.
            if (FlxG::sound && FlxG::sound->music) FlxG::sound->music->setVolume(value);
        } else if (name == "voices_volume") {
            if (vocals) vocals->setVolume(value);
        }
        return;
    }

    if (id == FlxUIInputText::CHANGE_EVENT) {
        auto* field = dynamicPtr<FlxUIInputText>(sender);
        if (!field) return;
        // Text fields are told apart by pointer, so a field that is replaced by a new object must
        // also be stored in its member to be recognised.
        if (field == noteSplashesInputText.get()) {
            ChartEdits::setSongField(_song, "splashSkin", Dynamic(field->text()));
        } else if (field == value1InputText.get() || field == value2InputText.get()) {
            // The two value fields share one path: index 1 or 2 picks the value within the event
            // numbered curEventSelected.
            if (!ChartEdits::setEventField(curSelectedNote, curEventSelected, field == value1InputText.get() ? 1 : 2,
                                           Dynamic(field->text())))
                return;
            updateGrid();
        } else if (field == strumTimeInputText.get()) {
            // Without a selected row there is nothing whose time could be set.
            if (!curSelectedNote.isArray()) return;
            ChartEdits::setTime(curSelectedNote, Std::parseFloat(field->text()));
            updateGrid();
        }
        return;
    }

    // The rate slider writes playbackSpeed through its own binding; its event changes nothing.
}
