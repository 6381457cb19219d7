// The chart editor's Charting tab: the editor's own options (nine of them kept in the main save
// slot), the tracks' muting and volumes, the metronome and the playback rate.

#include "editors/ChartingState.h"

#include "core/DynamicConvert.h"
#include "editors/ChartingStateInternal.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "ui/FlxUI.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUISlider.h"
#include "ui/FlxUITabMenu.h"

namespace {

std::shared_ptr<FlxUICheckBox> box(double x, double y, const std::string& label, int labelWidth = 100) {
    return std::make_shared<FlxUICheckBox>(x, y, "", "", label, labelWidth);
}

// Dark, as on the other editors' pages: the kit's page is light.
constexpr FlxColor CAPTION_COLOUR = 0xFF202020;

// The width of 0 lets the text size itself, so a caption is never wrapped.
std::shared_ptr<FlxText> caption(double x, double y, const std::string& text) {
    auto made = std::make_shared<FlxText>(x, y, 0, text);
    made->color = CAPTION_COLOUR;
    return made;
}

// The option under `key`: an absent key is first written false (in memory only).
bool option(const char* key) {
    // The next line needs an object to write into. Anything else held there is replaced by an
    // empty one, so this must stay ahead of the asObject call.
    if (!FlxG::save.data.isObject()) FlxG::save.data = Dynamic::object();
    DynObject& data = FlxG::save.data.asObject();
    if (data.get(key).isNull()) data.set(key, Dynamic(false));
    return ChartingOptions::savedOption(key);
}

// Kept for the next flush of the slot, which the autosave or a settings save makes.
void store(const char* key, bool value) {
    // The same guard as in option: a click can then store its value whatever the slot held before.
    if (!FlxG::save.data.isObject()) FlxG::save.data = Dynamic::object();
    FlxG::save.data.asObject().set(key, Dynamic(value));
}

// A box that shows the option under `key` and stores its state there on each click.
std::shared_ptr<FlxUICheckBox> optionBox(double x, double y, const std::string& label, const char* key,
                                         std::function<void()> after = nullptr, int labelWidth = 100) {
    auto made = box(x, y, label, labelWidth);
    // The box takes its state from the save before the callback is attached, so building the tab
    // does not run `after`.
    made->setChecked(option(key));
    // The callback is held by the box itself. A shared pointer captured in it would make the box
    // own itself and never be freed; the plain pointer is valid for as long as the callback
    // exists.
    FlxUICheckBox* self = made.get();
    // Only the pointer in `key` is captured, not its text, so callers must pass a string that
    // outlives the box. The literals used in this tab do.
    made->callback = [self, key, after = std::move(after)] {
        // Stored before `after` runs, because the follow-up actions below read the option back
        // from the save and would otherwise get the old value.
        store(key, self->checked());
        if (after) after();
    };
    return made;
}

}  // namespace

void ChartingState::addChartingUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_box.get());
    // The page is matched to its tab in UI_box by this name, so the two must be spelled the same.
    tab->name = "Charting";

    // The two waveform boxes exclude each other: a click on either clears the other's key.
    waveformUseInstrumental = box(10, 90, "Waveform for Instrumental");
    waveformUseInstrumental->setChecked(option("chart_waveformInst"));
    waveformUseInstrumental->callback = [this] {
        // The callback uses waveformUseVoices, which is assigned only further down. That works
        // because it runs on a click, after the tab has been built.
        waveformUseVoices->setChecked(false);
        // Both keys are written before the redraw, so updateWaveform never runs with the two
        // options set at once by this click. Clicking a ticked box leaves both false.
        store("chart_waveformVoices", false);
        store("chart_waveformInst", waveformUseInstrumental->checked());
        updateWaveform();
    };
    waveformUseVoices = box(waveformUseInstrumental->x + 120, waveformUseInstrumental->y, "Waveform for Voices");
    waveformUseVoices->setChecked(option("chart_waveformVoices"));
    waveformUseVoices->callback = [this] {
        waveformUseInstrumental->setChecked(false);
        store("chart_waveformInst", false);
        store("chart_waveformVoices", waveformUseVoices->checked());
        updateWaveform();
    };

    // Unlike the option boxes, the two mute boxes store nothing in the save: they start unticked
    // each time the tab is built.
    check_mute_inst = box(10, 310, "Mute Instrumental (in editor)");
    check_mute_inst->callback = [this] {
        if (FlxG::sound && FlxG::sound->music) FlxG::sound->music->setVolume(check_mute_inst->checked() ? 0 : 1);
    };
    mouseScrollingQuant = optionBox(10, 200, "Mouse Scrolling Quantization", "mouseScrollingQuant",
                                    [this] { mouseQuant = ChartingOptions::savedOption("mouseScrollingQuant"); });
    // The box's follow-up runs on clicks only, so the member is loaded once here to match the
    // saved option from the start.
    mouseQuant = ChartingOptions::savedOption("mouseScrollingQuant");
    check_vortex = optionBox(10, 160, "Vortex Editor (BETA)", "chart_vortex", [this] {
        // The member is updated first, so the grid is rebuilt with the new setting already in
        // place.
        vortex = ChartingOptions::savedOption("chart_vortex");
        reloadGridLayer();
    });
    // The Song tab hands this member to its confirmation prompts at the moment they open, so a
    // change here affects the next one without rebuilding that tab.
    check_warnings = optionBox(10, 120, "Ignore Progress Warnings", "ignoreWarnings",
                               [this] { ignoreWarnings = ChartingOptions::savedOption("ignoreWarnings"); });

    auto check_mute_vocals = box(check_mute_inst->x + 120, check_mute_inst->y, "Mute Vocals (in editor)");
    // This box is a local, not a member, so the callback needs its own way to reach it. The plain
    // pointer avoids a box that owns itself, as in optionBox.
    FlxUICheckBox* muteVocals = check_mute_vocals.get();
    check_mute_vocals->callback = [this, muteVocals] {
        // The chart may have no voice track, so the pointer is tested on each click.
        if (vocals) vocals->setVolume(muteVocals->checked() ? 0 : 1);
    };

    playSoundBf =
        optionBox(check_mute_inst->x, check_mute_vocals->y + 30, "Play Sound (Boyfriend notes)", "chart_playSoundBf");
    playSoundDad =
        optionBox(check_mute_inst->x + 120, playSoundBf->y, "Play Sound (Opponent notes)", "chart_playSoundDad");

    metronome = optionBox(10, 15, "Metronome Enabled", "chart_metronome");
    // Starts at the song's tempo, moves in steps of 5 and is held between 1 and 1500. Nothing in
    // this method writes its value back to the chart.
    metronomeStepper = std::make_shared<FlxUINumericStepper>(15, 55, 5, _song["bpm"].toFloat(), 1, 1500, 1);
    metronomeOffsetStepper =
        std::make_shared<FlxUINumericStepper>(metronomeStepper->x + 100, metronomeStepper->y, 25, 0, 0, 1000, 1);
    blockPressWhileTypingOnStepper.push_back(metronomeStepper);
    blockPressWhileTypingOnStepper.push_back(metronomeOffsetStepper);

    disableAutoScrolling = optionBox(metronome->x + 120, metronome->y, "Disable Autoscroll (Not Recommended)",
                                     "chart_noAutoScroll", nullptr, 120);

    // Steps of 0.1 between 0 and 1. The starting value of 1 stays only when no music is loaded;
    // otherwise the next line shows the level the music really has.
    instVolume = std::make_shared<FlxUINumericStepper>(metronomeStepper->x, 270, 0.1, 1, 0, 1, 1);
    if (FlxG::sound && FlxG::sound->music) instVolume->setValue(FlxG::sound->music->volume());
    // The stepper is given a name and no callback here, so code that handles its changes must know
    // it by this name; the same holds for the voices below.
    instVolume->name = "inst_volume";
    blockPressWhileTypingOnStepper.push_back(instVolume);

    voicesVolume = std::make_shared<FlxUINumericStepper>(instVolume->x + 100, instVolume->y, 0.1, 1, 0, 1, 1);
    // Without a voice track the stepper keeps its starting value of 1.
    if (vocals) voicesVolume->setValue(vocals->volume());
    voicesVolume->name = "voices_volume";
    blockPressWhileTypingOnStepper.push_back(voicesVolume);

    // Bound by the field's name: the handle follows the rate keys too.
    sliderRate = std::make_shared<FlxUISlider>(dynamicOf(std::static_pointer_cast<ChartingState>(shared_from_this())),
                                               "playbackSpeed", 120, 120, 0.5, 3, 150, 15, 5, 0xFFFFFFFF, 0xFF000000);
    // The slider is bound to a field by name, so the heading is set apart from it; changing this
    // text does not affect the binding.
    sliderRate->nameLabel->setText("Playback Rate");

    // Later members are drawn over earlier ones, so the slider lies beneath whatever it overlaps.
    tab->add(sliderRate);
    // Captions sit 15 pixels above their field and take its position, so moving a stepper moves
    // its caption: the BPM field at 55 puts this one at 40.
    tab->add(caption(metronomeStepper->x, metronomeStepper->y - 15, "BPM:"));
    tab->add(caption(metronomeOffsetStepper->x, metronomeOffsetStepper->y - 15, "Offset (ms):"));
    tab->add(caption(instVolume->x, instVolume->y - 15, "Inst Volume"));
    tab->add(caption(voicesVolume->x, voicesVolume->y - 15, "Voices Volume"));
    tab->add(metronome);
    tab->add(disableAutoScrolling);
    tab->add(metronomeStepper);
    tab->add(metronomeOffsetStepper);
    tab->add(waveformUseInstrumental);
    tab->add(waveformUseVoices);
    tab->add(instVolume);
    tab->add(voicesVolume);
    tab->add(check_mute_inst);
    tab->add(check_mute_vocals);
    tab->add(check_vortex);
    tab->add(mouseScrollingQuant);
    tab->add(check_warnings);
    tab->add(playSoundBf);
    tab->add(playSoundDad);
    UI_box->addGroup(tab);
}
