/*
 * Works the chart editor's Charting tab with clicks, drags and keys, and checks that boxes, editor
 * fields and saved values agree. The option boxes write to the record held by FlxG::save in
 * memory; it reaches the disk only when something flushes it, and the next editor opened takes its
 * options from it. The tests therefore look at a setting in up to three places: the widget, the
 * record in memory and the slot read again from disk. `editor` may be used only after openOn, and
 * input needs frames to run before its effect is read.
 */
#include "editors/ChartTabsFixture.h"

#include "core/FlxSave.h"
#include "editors/EditorPlayState.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "gfx/BitmapData.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUISlider.h"

namespace {

// Paired by index with optionBoxes(), so the two lists must be reordered together. The first test
// also expects index 1, chart_waveformVoices, to be the one option left off and writes this as `i
// != 1`; moving that key means changing those checks.
const std::vector<std::string> OPTION_KEYS = {"chart_waveformInst", "chart_waveformVoices", "mouseScrollingQuant",
                                              "chart_vortex",       "ignoreWarnings",       "chart_playSoundBf",
                                              "chart_playSoundDad", "chart_metronome",      "chart_noAutoScroll"};

class ChartOptionsTab : public ChartTabs {
protected:
    // The boxes of the nine options, in the order of OPTION_KEYS.
    std::vector<FlxUICheckBox*> optionBoxes() const {
        // The pointers are borrowed from the current editor, so the list has to be fetched again
        // once another editor is opened.
        return {editor->waveformUseInstrumental.get(),
                editor->waveformUseVoices.get(),
                editor->mouseScrollingQuant.get(),
                editor->check_vortex.get(),
                editor->check_warnings.get(),
                editor->playSoundBf.get(),
                editor->playSoundDad.get(),
                editor->metronome.get(),
                editor->disableAutoScrolling.get()};
    }

    // For a box picked out by its caption. A miss records a failure and returns null, so the
    // caller has to stop on null before it dereferences the result. Members of the tab that are
    // not check boxes fail the cast and are passed over.
    std::shared_ptr<FlxUICheckBox> boxLabelled(const std::string& label) {
        for (const auto& member : editor->UI_box->getTabGroup("Charting")->members())
            if (auto box = std::dynamic_pointer_cast<FlxUICheckBox>(member); box && box->text() == label) return box;
        ADD_FAILURE() << "no box " << label;
        return nullptr;
    }

    // Insists on a real boolean: an absent key or a number records a failure as well as reading as
    // false, so an expected false cannot pass merely because nothing was stored.
    static bool stored(const Dynamic& data, const std::string& key) {
        const Dynamic v = data[key];
        EXPECT_TRUE(v.isBool()) << key;
        return v.isBool() && v.asBool();
    }

    // The slot as it is on disk.
    static Dynamic onDisk() {
        // A second FlxSave bound to the same slot reads the file itself. Looking at FlxG::save
        // would show the values in memory, whether or not they had been flushed.
        FlxSave slot;
        EXPECT_TRUE(slot.bind("rhymba", "tunesmith42"));
        return slot.data;
    }

    int beatLines() const {
        // Recognises a beat line by its look, one pixel high with this exact corner colour, so
        // changing how the grid draws the lines means changing this too. Sprites that are absent
        // or have no bitmap are skipped before their pixels are read.
        int n = 0;
        for (const auto& s : editor->gridLayer->members)
            if (s && s->height == 1 && s->pixels() && s->pixels()->getPixel32(0, 0) == 0x44FF0000u) ++n;
        return n;
    }
};

}  // namespace

TEST_F(ChartOptionsTab, TheNineOptionsAreKeptInTheSaveSlotAndOpenTheNextEditor) {
    openOn(chartOf(150, {sectionOf(4, true), sectionOf(4, true)}));
    ASSERT_NE(editor, nullptr);
    for (const std::string& key : OPTION_KEYS) EXPECT_FALSE(stored(FlxG::save.data, key)) << "absent keys become false";
    for (FlxUICheckBox* box : optionBoxes()) EXPECT_FALSE(box->checked()) << box->text();
    EXPECT_FALSE(onDisk()["chart_vortex"].isBool()) << "the page writes nothing to disk";

    showTab("Charting");
    keep("_charting_tab");

    // The waveform boxes exclude each other, and unchecking the checked one leaves both off.
    tick(*editor->waveformUseInstrumental);
    EXPECT_TRUE(stored(FlxG::save.data, "chart_waveformInst"));
    tick(*editor->waveformUseVoices);
    EXPECT_FALSE(editor->waveformUseInstrumental->checked());
    EXPECT_FALSE(stored(FlxG::save.data, "chart_waveformInst"));
    EXPECT_TRUE(stored(FlxG::save.data, "chart_waveformVoices"));
    tick(*editor->waveformUseVoices);
    EXPECT_FALSE(editor->waveformUseInstrumental->checked());
    EXPECT_FALSE(editor->waveformUseVoices->checked());
    EXPECT_FALSE(stored(FlxG::save.data, "chart_waveformInst"));
    EXPECT_FALSE(stored(FlxG::save.data, "chart_waveformVoices"));

    // The others take effect at once.
    EXPECT_EQ(beatLines(), 0);
    tick(*editor->check_vortex);
    EXPECT_TRUE(ChartingState::vortex);
    EXPECT_EQ(beatLines(), 3) << "the grid shows the beat lines of vortex mode";
    tick(*editor->check_warnings);
    EXPECT_TRUE(editor->ignoreWarnings);
    tick(*editor->mouseScrollingQuant);
    EXPECT_TRUE(editor->mouseQuant);
    // The instrumental waveform is switched on again here, after both were left off above. That
    // makes the voices waveform, index 1, the only option still off, as the loops below expect.
    for (auto* box : {editor->playSoundBf.get(), editor->playSoundDad.get(), editor->metronome.get(),
                      editor->disableAutoScrolling.get(), editor->waveformUseInstrumental.get()})
        tick(*box);
    for (size_t i = 0; i < OPTION_KEYS.size(); ++i)
        EXPECT_EQ(stored(FlxG::save.data, OPTION_KEYS[i]), i != 1) << OPTION_KEYS[i];
    EXPECT_FALSE(onDisk()["chart_vortex"].isBool()) << "the page never flushes the slot";

    // Leaving for the test play writes the autosave, which flushes the slot with the options.
    tap(SDLK_ESCAPE);
    runFor(0.6 + 0.2);
    ASSERT_NE(current<EditorPlayState>(), nullptr);
    const Dynamic disk = onDisk();
    for (size_t i = 0; i < OPTION_KEYS.size(); ++i) EXPECT_EQ(stored(disk, OPTION_KEYS[i]), i != 1) << OPTION_KEYS[i];

    // A new editor shows them and runs by them.
    ChartingState::vortex = false;
    // `vortex` is static and would have kept its value from the first editor. Having been cleared
    // just above, it can be true again below only if the new editor takes it from the saved
    // options.
    openOn(editor->_song);
    ASSERT_NE(editor, nullptr);
    const auto boxes = optionBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i]->checked(), i != 1) << boxes[i]->text();
    EXPECT_TRUE(ChartingState::vortex);
    EXPECT_TRUE(editor->ignoreWarnings);
    EXPECT_TRUE(editor->mouseQuant);
    EXPECT_EQ(beatLines(), 3);
    EXPECT_FALSE(editor->check_mute_inst->checked()) << "muting is not kept";
}

TEST_F(ChartOptionsTab, StoredValuesOfOtherKindsReadByTheirWholePart) {
    Dynamic record = Dynamic::object();
    record.asObject().set("chart_waveformInst", Dynamic(true));
    record.asObject().set("chart_waveformVoices", Dynamic(true));
    // The whole part decides: 2 counts as on, 0.5 has a whole part of 0 and counts as off, and
    // "yes" is not a number and counts as off too.
    record.asObject().set("mouseScrollingQuant", Dynamic(2));
    record.asObject().set("chart_metronome", Dynamic(0.5));
    record.asObject().set("chart_noAutoScroll", Dynamic("yes"));
    FlxTransitionableState::skipNextTransOut = true;
    start<MainMenuState>();
    // The record has to be on disk before bind reads the slot, and the slot bound before the
    // editor opens and takes its options from it.
    writeMainSave(record);
    FlxG::save.bind("rhymba", "tunesmith42");
    openOn(chartOf(150, {sectionOf(4, true)}));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->waveformUseInstrumental->checked());
    EXPECT_TRUE(editor->waveformUseVoices->checked()) << "both stay checked until one is clicked";
    EXPECT_TRUE(editor->mouseScrollingQuant->checked());
    EXPECT_TRUE(editor->mouseQuant);
    EXPECT_FALSE(editor->metronome->checked());
    EXPECT_FALSE(editor->disableAutoScrolling->checked());
    EXPECT_EQ(FlxG::save.data["mouseScrollingQuant"].toInt(), 2) << "a value of another kind is left as it is";
    EXPECT_EQ(FlxG::save.data["chart_noAutoScroll"].toString(), "yes");
    showTab("Charting");
    // Unchecking one waveform box clears the other as well, so from both checked a single click
    // leaves both off.
    tick(*editor->waveformUseInstrumental);
    EXPECT_FALSE(editor->waveformUseInstrumental->checked());
    EXPECT_FALSE(editor->waveformUseVoices->checked());
}

TEST_F(ChartOptionsTab, MutingVolumesAndTheRateSliderBoundByName) {
    openOn(chartOf(150, {sectionOf(4, true)}));
    ASSERT_NE(editor, nullptr);
    auto& music = *FlxG::sound->music;
    EXPECT_NEAR(editor->instVolume->value(), 0.6, 1e-9) << "the instrumental starts at 0.6";
    EXPECT_NEAR(editor->voicesVolume->value(), 1, 1e-9);
    EXPECT_EQ(editor->instVolume->name, "inst_volume");
    EXPECT_EQ(editor->voicesVolume->name, "voices_volume");
    EXPECT_NEAR(editor->metronomeStepper->value(), 150, 1e-9) << "the metronome starts at the chart's tempo";
    EXPECT_NEAR(editor->metronomeOffsetStepper->value(), 0, 1e-9);
    // The list is searched by pointer, so it has to hold these very steppers; one added to the tab
    // but not to the list would fail here.
    for (const auto& stepper :
         {editor->metronomeStepper, editor->metronomeOffsetStepper, editor->instVolume, editor->voicesVolume})
        EXPECT_NE(std::find(editor->blockPressWhileTypingOnStepper.begin(),
                            editor->blockPressWhileTypingOnStepper.end(), stepper),
                  editor->blockPressWhileTypingOnStepper.end());
    showTab("Charting");

    tick(*editor->check_mute_inst);
    EXPECT_DOUBLE_EQ(music.volume(), 0);
    tick(*editor->check_mute_inst);
    // The stepper has not been touched and still stands at 0.6, so a volume of 1 shows that
    // unmuting does not bring back the earlier level.
    EXPECT_DOUBLE_EQ(music.volume(), 1) << "unmuting gives full volume whatever the stepper shows";
    auto muteVocals = boxLabelled("Mute Vocals (in editor)");
    ASSERT_NE(muteVocals, nullptr);
    tick(*muteVocals);
    EXPECT_DOUBLE_EQ(editor->vocals->volume(), 0);
    tick(*muteVocals);
    EXPECT_DOUBLE_EQ(editor->vocals->volume(), 1);

    // The steppers step by a tenth within 0..1 (what they do to the tracks is the router's).
    clickMiddleOf(*editor->instVolume->button_minus);
    EXPECT_NEAR(editor->instVolume->value(), 0.5, 1e-9);
    // The voices start at 1, the top of the range, so three presses of plus must leave the value
    // where it is.
    for (int i = 0; i < 3; ++i) clickMiddleOf(*editor->voicesVolume->button_plus);
    EXPECT_NEAR(editor->voicesVolume->value(), 1, 1e-9);

    // The slider follows the rate keys, and dragging it writes the rate the tracks play at.
    auto& slider = *editor->sliderRate;
    EXPECT_EQ(slider.nameLabel->text(), "Playback Rate");
    EXPECT_EQ(slider.varString, "playbackSpeed");
    tap(SDLK_RIGHTBRACKET);
    EXPECT_NEAR(editor->playbackSpeed, 1.01, 1e-9);
    // The key changes the editor's rate first; the slider picks it up on a later update, so a
    // frame has to run before its value is read.
    run(1);
    EXPECT_NEAR(slider.value(), 1.01, 1e-9);
    const double handleAtRate = slider.handle->x;
    struct Drag {
        double toX;
        double rate;
    };
    // Both targets lie 60 pixels beyond an end of the slider, so the rate has to stop at the
    // limits, 0.5 and 3. The drag to 3 comes last, which leaves the handle to the right of where
    // it stood at 1.01.
    for (const Drag& d : {Drag{slider.body->x - 60, 0.5}, Drag{slider.body->x + slider.body->width + 60, 3}}) {
        const int y = int(slider.handle->y + slider.handle->height / 2);
        // The handle's place is read afresh in each round, since the drag before has moved it.
        // Moving, pressing, dragging and releasing get a frame each, so that the slider meets them
        // one after another as a real drag.
        harness->mouseMove(int(slider.handle->x + 1), y);
        run(1);
        harness->mouseButton(int(slider.handle->x + 1), y, SDL_BUTTON_LEFT, true);
        run(1);
        harness->mouseMove(int(d.toX), y);
        run(1);
        harness->mouseButton(int(d.toX), y, SDL_BUTTON_LEFT, false);
        run(1);
        EXPECT_NEAR(editor->playbackSpeed, d.rate, 1e-9);
        // The pitch is checked beside the field to show that the dragged rate reaches the playing
        // track and is not merely stored.
        EXPECT_NEAR(music.pitch(), d.rate, 1e-9);
    }
    EXPECT_GT(slider.handle->x, handleAtRate);
    keep("_rate_at_3");
}
