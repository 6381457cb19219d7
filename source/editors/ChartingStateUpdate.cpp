// The chart editor's frame: the song clock and strum line, autoscroll, the mouse on the grid,
// the keys, the playback rate, the information text, receptors, hit sounds and the metronome.

#include "editors/ChartingState.h"

#include <array>
#include <cmath>

#include "AttachedSprite.h"
#include "Conductor.h"
#include "CoolUtil.h"
#include "FlxUIDropDownMenuCustom.h"
#include "LoadingState.h"
#include "Note.h"
#include "Paths.h"
#include "PlayState.h"
#include "SongChoice.h"
#include "StageData.h"
#include "StrumNote.h"
#include "TitleState.h"
#include "core/DynamicConvert.h"
#include "core/FlxColor.h"
#include "core/FlxMath.h"
#include "core/Std.h"
#include "editors/ChartEdits.h"
#include "editors/ChartingStateInternal.h"
#include "editors/EditorKeys.h"
#include "editors/EditorPlayState.h"
#include "editors/MasterEditorMenu.h"
#include "flixel/FlxObject.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/tweens/FlxEase.h"
#include "flixel/tweens/FlxTween.h"
#include "input/FlxKey.h"
#include "input/FlxMouse.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUITabMenu.h"

using EditorKeys::justPressed;
using EditorKeys::pressed;

namespace {

// The index of a key is the chart column it stands for: ONE is column 0 and EIGHT is column 7.
// handleKeys hands that index to doANoteThing, and vortexStep compares it with the column of the
// selected row.
constexpr int NUMBER_KEYS[8] = {FlxKey::ONE,  FlxKey::TWO, FlxKey::THREE, FlxKey::FOUR,
                                FlxKey::FIVE, FlxKey::SIX, FlxKey::SEVEN, FlxKey::EIGHT};

// A box that has not been built counts as unchecked, so update and playbackPass can ask without a
// null test of their own.
bool checked(const std::shared_ptr<FlxUICheckBox>& box) { return box && box->checked(); }

// The snap point before or after a beat, counted from the snap point nearest to it.
double snapBeat(double beat, int quantization, bool previous) {
    // The snap points per beat are a quarter of the quantization: 16 gives 4 points, 0.25 beat
    // apart. From beat 2.3 the nearest point is 2.25, so the next one is 2.5 and the previous one
    // 2.0. From beat 2.4 the count starts at 2.5 and the next is 2.75.
    const double s = quantization * 0.25;
    const double nearest = CoolUtil::quantize(beat, s);
    return previous ? nearest - 1 / s : nearest + 1 / s;
}

}  // namespace

// Turns a note's side-relative column into its place on the grid: a note whose mustPress differs
// from the section's mustHitSection moves four columns right. A noteData of 2 stays 2 when the two
// agree and becomes 6 when they differ. Event notes have a negative noteData and keep it, which
// playbackPass uses to recognise them.
int ChartingState::chartColumn(const Note& note) const {
    int c = note.noteData;
    if (note.noteData > -1 && note.mustPress != section(curSec)["mustHitSection"].toBool()) c += 4;
    return c;
}

// True while a registered drop-down list has its panel unfolded. update then skips handleKeys, so
// a key meant for the list does not also edit the chart.
bool ChartingState::listOpen() const {
    for (const auto& list : blockPressWhileScrolling)
        if (list && list->dropPanel && list->dropPanel->visible) return true;
    return false;
}

// Brings the music's clock back to 0 when it lies outside the track, pausing in both cases;
// running past the end also resets the section view through changeSection. A time equal to 0 or to
// the length is left alone. update calls this twice, because the keys may move the clock in
// between.
void ChartingState::keepInSong() {
    if (!FlxG::sound->music) return;
    if (musicTime() < 0) {
        pauseMusic();
        setMusicTime(0);
    } else if (musicTime() > musicLength()) {
        pauseMusic();
        setMusicTime(0);
        changeSection();
    }
}

// One frame in a fixed order: clock and strum line, autoscroll, mouse, keys, then clock and strum
// line again, rate, text, note playback and metronome. lastConductorPos holds the position of the
// previous full frame until the end, since playback and metronome both compare against it.
void ChartingState::update(double elapsed) {
    curStep = recalculateSteps();

    keepInSong();
    Conductor::songPosition = musicTime();
    // The title field has no branch in getEvent; its text is copied into the chart here on each
    // frame instead.
    if (UI_songTitle) ChartEdits::setSongField(_song, "song", Dynamic(UI_songTitle->text()));
    strumLineUpdateY();
    for (const auto& receptor : strumLineNotes->members)
        if (receptor) receptor->y = strumLine->y;
    if (FlxG::mouse) FlxG::mouse->setVisible(true);
    camPos->y = strumLine->y;

    // The strum line has reached the foot of the grid once its rounded-up y equals the grid
    // height: with a height of 640, y 639.2 already counts. A following section is created first
    // if the chart has none, so that there is one to show. Upwards there is a margin of 10 pixels
    // before the view steps back.
    if (!checked(disableAutoScrolling)) {
        if (int(std::ceil(strumLine->y)) >= gridBG->height) {
            if (section(curSec + 1).isNull()) addSection();
            changeSection(curSec + 1, false);
        } else if (strumLine->y < -10) {
            changeSection(curSec - 1, false);
        }
    }

    if (FlxG::mouse) {
        const double mx = FlxG::mouse->x(), my = FlxG::mouse->y();
        // The lower edge comes from the beats of the current section, not from gridBG's own
        // height. A section of 4 beats at zoom factor 1 is 16 cells high, and a pointer below that
        // places nothing.
        const bool inside = mx > gridBG->x && mx < gridBG->x + gridBG->width && my > gridBG->y &&
                            my < gridBG->y + GRID_SIZE * getSectionBeats() * 4 * zoomFactor();
        dummyArrow->visible = inside;
        if (inside) {
            dummyArrow->x = std::floor(mx / GRID_SIZE) * GRID_SIZE;
            // The height of one snap cell: at quantization 16 it is one grid cell, at 8 two cells
            // and at 32 half a cell. SHIFT skips the rounding and lets the marker follow the
            // pointer.
            const double g = GRID_SIZE / (quantization * 0.0625);
            dummyArrow->y = pressed(FlxKey::SHIFT) ? my : std::floor(my / g) * g;
        }
        // Clicks are handled after the marker has been updated, because clickPass uses its
        // visibility to tell whether the pointer is on the grid.
        if (FlxG::mouse->justPressed()) clickPass();
    }

    // The focused field is looked up once, before any key is handled. ENTER in a text field
    // therefore just drops the focus and does not reach handleKeys in the same frame, where it
    // would start the song.
    const std::shared_ptr<FlxUIInputText> typing = EditorKeys::typingIn();
    if (!typing && !listOpen()) {
        handleKeys();
        // BACKSPACE left for the hub: the frame ends there.
        if (leaving_) return;
    } else if (typing && justPressed(FlxKey::ENTER)) {
        typing->setHasFocus(false);
    }

    // The chart's bpm is overwritten from tempBpm on each frame that gets this far, so a tempo
    // edit has to go through tempBpm; a value written to the chart alone would be lost here.
    ChartEdits::setSongField(_song, "bpm", Dynamic(tempBpm));
    quant->visible = vortex;
    strumLineNotes->visible = vortex;

    // The wheel and the keys may have moved the music since the first pass, so the clock is
    // checked and the strum line, camera and receptors are placed again. Without this the frame
    // would show the old time.
    keepInSong();
    Conductor::songPosition = musicTime();
    strumLineUpdateY();
    camPos->y = strumLine->y;
    const bool playing = FlxG::sound->music && FlxG::sound->music->playing();
    for (const auto& receptor : strumLineNotes->members) {
        if (!receptor) continue;
        receptor->y = strumLine->y;
        receptor->alpha = playing ? 1 : 0.35;
    }

    // The rate keys work while a text field has the keys too.
    const bool shift = pressed(FlxKey::SHIFT);
    // With SHIFT held the rate changes by 0.01 on every frame the bracket is down; without it, by
    // 0.01 per press.
    const bool slower = shift ? pressed(FlxKey::LBRACKET) : justPressed(FlxKey::LBRACKET);
    const bool faster = shift ? pressed(FlxKey::RBRACKET) : justPressed(FlxKey::RBRACKET);
    if (slower) playbackSpeed -= 0.01;
    if (faster) playbackSpeed += 0.01;
    // This comes after the steps above so that ALT with a bracket ends at exactly 1, whatever the
    // step did.
    if (pressed(FlxKey::ALT) && (pressed(FlxKey::LBRACKET) || pressed(FlxKey::RBRACKET) ||
                                 justPressed(FlxKey::LBRACKET) || justPressed(FlxKey::RBRACKET)))
        playbackSpeed = 1;
    // The rate is held between 0.5 and 3 before both tracks receive it; instrumental and vocals
    // need the same pitch to stay together.
    if (playbackSpeed <= 0.5) playbackSpeed = 0.5;
    if (playbackSpeed >= 3) playbackSpeed = 3;
    if (FlxG::sound->music) FlxG::sound->music->setPitch(playbackSpeed);
    if (vocals) vocals->setPitch(playbackSpeed);

    // The beat is cut to four characters, not rounded: 12.375 shows as 12.3.
    const std::string beat = Std::string(Dynamic(curDecBeat)).substr(0, 4);
    bpmTxt->setText(Std::string(Dynamic(FlxMath::roundDecimal(Conductor::songPosition / 1000, 2))) + " / " +
                    Std::string(Dynamic(FlxMath::roundDecimal(musicLength() / 1000, 2))) +
                    "\nSection: " + std::to_string(curSec) + "\n\nBeat: " + beat +
                    "\n\nStep: " + std::to_string(curStep) + "\n\nBeat Snap: " + std::to_string(quantization) + "th");

    // This must run before lastConductorPos is moved on, as it treats the notes between the old
    // and the new position as just played.
    playbackPass(elapsed);

    if (checked(metronome) && metronomeStepper && metronomeOffsetStepper &&
        lastConductorPos != Conductor::songPosition && metronomeStepper->value() > 0) {
        // The beat length in seconds. At 120 beats per minute it is 0.5, so moving from 990 to
        // 1010 ms with offset 0 goes from beat 1 to beat 2 and ticks. Moving backwards over a beat
        // ticks too, and crossing several beats in one frame gives a single tick. The test for a
        // value above 0 keeps this division valid.
        const double interval = 60 / metronomeStepper->value();
        const double offset = metronomeOffsetStepper->value();
        const auto a = int64_t(std::floor((Conductor::songPosition + offset) / interval / 1000));
        const auto b = int64_t(std::floor((lastConductorPos + offset) / interval / 1000));
        if (a != b) FlxG::sound->play(Paths::sound("Metronome_Tick"));
    }
    lastConductorPos = Conductor::songPosition;

    MusicBeatState::update(elapsed);
}

// Acts on all notes under the pointer: CONTROL selects, ALT selects and retypes, and a plain click
// deletes. With no note there, a click on the grid adds one.
void ChartingState::clickPass() {
    const double mx = FlxG::mouse->x(), my = FlxG::mouse->y();
    // What lies under the pointer is gathered first: every operation below rebuilds the group.
    std::vector<std::shared_ptr<Note>> hit;
    for (const auto& note : curRenderedNotes->members)
        if (note && note->exists && note->alive && note->overlapsPoint(FlxPoint(mx, my))) hit.push_back(note);

    if (hit.empty()) {
        if (dummyArrow->visible) addNote();
        return;
    }
    // The list owns its notes through shared pointers, so a note stays valid here even after an
    // earlier turn of the loop has rebuilt the group.
    for (const auto& note : hit) {
        if (pressed(FlxKey::CONTROL)) {
            selectNote(*note);
        } else if (pressed(FlxKey::ALT)) {
            selectNote(*note);
            // An event row has no type; retyping it would break its form.
            if (curSelectedNote.isArray() && curSelectedNote.asArray().size() > 2)
                ChartEdits::setNoteType(curSelectedNote, noteTypeName(currentType));
            updateGrid();
        } else {
            deleteNote(*note);
        }
    }
}

// Goes over the drawn notes once per frame: it pulses the selected one, dims those the song has
// reached, and for those reached since the last frame lights the receptor and plays the hit sound.
void ChartingState::playbackPass(double elapsed) {
    // Limits hit sounds to one per lane in a frame. Columns 1 and 5 share lane 1, so notes on both
    // at the same time sound once.
    std::array<bool, 4> laneSounded{};
    const bool playing = FlxG::sound->music && FlxG::sound->music->playing();
    const DynArray* selected = curSelectedNote.isArray() ? &curSelectedNote.asArray() : nullptr;
    for (const auto& note : curRenderedNotes->members) {
        if (!note || !note->exists || !note->alive) continue;
        note->alpha = 1;
        // The selection is a chart row, not a sprite, so its note is found by equal time and
        // column. A row with fewer than three elements is an event and matches a note with a
        // negative column.
        if (selected && !selected->empty() && selected->at(0).isNumber() &&
            selected->at(0).toFloat() == note->strumTime) {
            const int column = chartColumn(*note);
            const bool isEvent = selected->size() < 3;
            const bool same =
                isEvent ? column < 0
                        : (selected->size() > 1 && selected->at(1).isNumber() && selected->at(1).toInt() == column);
            if (same) {
                colorSine += elapsed;
                // The brightness swings between 0.4 and 1.0 over two seconds: colorSine 0.5 gives
                // 1.0 and 1.5 gives 0.4.
                const double v = 0.7 + std::sin(M_PI * colorSine) * 0.3;
                note->color = FlxColor::fromRGBFloat(v, v, v, 0.999);
            }
        }
        if (note->strumTime > Conductor::songPosition) continue;
        note->alpha = 0.4;
        // A note counts as just reached when it lies after the last position and not after the
        // current one. Going from 1000 to 1016 ms plays a note at 1016 but not one at 1000, which
        // the previous frame had. Paused music and event notes stop here, dimmed but silent.
        if (!(note->strumTime > lastConductorPos && playing && note->noteData > -1)) continue;
        const int lane = note->noteData % 4;
        const int c = chartColumn(*note);
        if (c >= 0 && c < strumLineNotes->length()) {
            if (const auto& receptor = strumLineNotes->members[size_t(c)]) {
                receptor->playAnim("confirm", true);
                // The sustain is in milliseconds and the reset time in seconds: 300 ms keeps the
                // receptor lit for 0.45 s.
                receptor->resetAnim = note->sustainLength / 1000 + 0.15;
            }
        }
        if (!laneSounded[size_t(lane)] &&
            ((checked(playSoundBf) && note->mustPress) || (checked(playSoundDad) && !note->mustPress))) {
            // A chart whose player1 is "gf" uses GF_1 to GF_4, picked by lane; others share one
            // hit sound. The pan depends on noteData, with values below 4 to the left.
            const bool gf = Note::chartText(_song, "player1") == "gf";
            const std::string sound = gf ? "GF_" + std::to_string(lane + 1) : "hitsound";
            if (auto played = FlxG::sound->play(Paths::sound(sound))) played->setPan(note->noteData < 4 ? -0.3 : 0.3);
            laneSounded[size_t(lane)] = true;
        }
    }
}

// Handles the editor's shortcuts; update calls it when no text field has the focus and no list is
// open. BACKSPACE returns at once with leaving_ set, which makes update stop too. ESCAPE and ENTER
// request their switch and run on through the rest.
void ChartingState::handleKeys() {
    auto music = FlxG::sound->music;
    const bool shift = pressed(FlxKey::SHIFT), control = pressed(FlxKey::CONTROL);

    if (justPressed(FlxKey::ESCAPE)) {
        autosaveSong();
        MusicBeatState::switchState(
            LoadingState::getNextState(std::make_shared<EditorPlayState>(sectionStartTime()), false));
    }
    if (justPressed(FlxKey::ENTER)) {
        autosaveSong();
        if (FlxG::mouse) FlxG::mouse->setVisible(false);
        // The song, the song choice and the stage directory are set before PlayState is
        // constructed and handed to the loader.
        PlayState::SONG = _song;
        SongChoice::moveOn(_song, SongChoice::difficulty());
        if (music) music->stop();
        if (vocals) vocals->stop();
        StageData::loadDirectory(_song);
        MusicBeatState::switchState(LoadingState::getNextState(std::make_shared<PlayState>(), false));
    }
    // A selected event row has a column of -1 or less, or no number there, so Q and E leave it
    // alone.
    const bool noteSelected =
        curSelectedNote.isArray() && curSelectedNote.at(1).isNumber() && curSelectedNote.at(1).toFloat() > -1;
    if (justPressed(FlxKey::E) && noteSelected) changeNoteSustain(Conductor::stepCrochet);
    if (justPressed(FlxKey::Q) && noteSelected) changeNoteSustain(-Conductor::stepCrochet);

    if (justPressed(FlxKey::BACKSPACE)) {
        PlayState::chartingMode = false;
        leaving_ = true;
        MusicBeatState::switchState(std::make_shared<MasterEditorMenu>());
        FlxG::sound->playMusic(Paths::music("freakyMenu"));
        if (FlxG::mouse) FlxG::mouse->setVisible(false);
        return;
    }

    if (justPressed(FlxKey::Z) && control) undo();
    // Z alone zooms out and CONTROL with Z undoes, so the zoom branch has to rule CONTROL out.
    // curZoom stays a valid index into zoomList at both ends.
    if (justPressed(FlxKey::Z) && curZoom > 0 && !control) {
        --curZoom;
        updateZoom();
    }
    if (justPressed(FlxKey::X) && curZoom < int(zoomList.size()) - 1) {
        ++curZoom;
        updateZoom();
    }

    if (justPressed(FlxKey::TAB)) {
        int tab = UI_box->selected_tab();
        if (shift) {
            --tab;
            if (tab < 0) tab = 2;
        } else {
            ++tab;
            if (tab >= 3) tab = 0;
        }
        UI_box->setSelectedTab(tab);
    }

    if (justPressed(FlxKey::SPACE) && music) {
        if (music->playing()) {
            music->pause();
            if (vocals) vocals->pause();
        } else {
            // The vocals are set to the instrumental's time and started before the instrumental
            // resumes, so that both continue from one point.
            if (vocals) {
                vocals->play();
                vocals->pause();
                vocals->setTime(music->time());
                vocals->play();
            }
            music->play();
        }
    }

    if (justPressed(FlxKey::R) && !pressed(FlxKey::ALT)) resetSection(shift);

    const int wheel = FlxG::mouse ? FlxG::mouse->wheel() : 0;
    if (wheel != 0) {
        pauseMusic();
        // A positive wheel value moves back in time. The snapped branch moves one snap point
        // however large the value is; the free one moves 0.8 of a step per unit. Despite its name,
        // the result of beatToSeconds is used as a music time, which is in milliseconds.
        if (mouseQuant) setMusicTime(Conductor::beatToSeconds(snapBeat(curDecBeat, quantization, wheel > 0)));
        else setMusicTime(musicTime() - wheel * Conductor::stepCrochet * 0.8);
        syncVocals();
    }

    const bool up = pressed(FlxKey::W), down = pressed(FlxKey::S);
    if (up || down) {
        pauseMusic();
        // The base speed is 700 ms of song per second of holding, about 11.7 ms per frame at 60
        // frames per second. CONTROL takes precedence over SHIFT when both are held.
        const double factor = control ? 0.25 : shift ? 4 : 1;
        const double amount = 700 * FlxG::elapsed * factor;
        setMusicTime(up ? musicTime() - amount : musicTime() + amount);
        syncVocals();
    }

    const bool arrowStep = justPressed(FlxKey::UP) || justPressed(FlxKey::DOWN);
    // Outside vortex mode the arrows jump straight to the snap point. In vortex mode vortexStep
    // does this further down, after LEFT or RIGHT may have changed the quantization.
    if (arrowStep && !vortex) {
        pauseMusic();
        updateCurStep();
        setMusicTime(Conductor::beatToSeconds(snapBeat(curDecBeat, quantization, pressed(FlxKey::UP))));
    }

    const int style = shift ? 3 : currentType;
    const double conductorTime = Conductor::songPosition;

    if (justPressed(FlxKey::RIGHT)) {
        // curQuant wraps at both ends of the list, and quantization is set from it at once so that
        // the two agree.
        ++curQuant;
        if (curQuant > int(quantizations.size()) - 1) curQuant = 0;
        quantization = quantizations[size_t(curQuant)];
    }
    if (justPressed(FlxKey::LEFT)) {
        --curQuant;
        if (curQuant < 0) curQuant = int(quantizations.size()) - 1;
        quantization = quantizations[size_t(curQuant)];
    }
    // curQuant is passed as the start frame, so the marker shows the picture that belongs to the
    // chosen snap.
    quant->animation->play("q", true, false, curQuant);

    if (vortex) {
        for (int i = 0; i < 8; ++i)
            if (justPressed(NUMBER_KEYS[i])) doANoteThing(conductorTime, i, style);
        if (arrowStep) vortexStep();
    }

    const int shiftThing = shift ? 4 : 1;
    if (justPressed(FlxKey::D)) changeSection(curSec + shiftThing);
    if (justPressed(FlxKey::A)) {
        if (curSec <= 0) changeSection(sectionCount() - 1);
        else changeSection(curSec - shiftThing);
    }
}

// Glides the music to the next or previous snap point and, while a number key is held, stretches
// the selected note to reach it.
void ChartingState::vortexStep() {
    pauseMusic();
    updateCurStep();
    const double target = Conductor::beatToSeconds(snapBeat(curDecBeat, quantization, pressed(FlxKey::UP)));
    if (auto music = FlxG::sound->music) {
        // The tween's functions hold the sound weakly: they do not keep it alive, and they do
        // nothing once it is gone.
        std::weak_ptr<FlxSound> weak = music;
        TweenOptions options;
        options.ease = FlxEase::circOut;
        FlxTween::tween(music.get(),
                        {TweenField{"time",
                                    [weak] {
                                        auto m = weak.lock();
                                        return m ? m->time() : 0.0;
                                    },
                                    [weak](double v) {
                                        if (auto m = weak.lock()) m->setTime(v);
                                    },
                                    target}},
                        0.1, options);
    }
    syncVocals();

    if (!curSelectedNote.isArray()) return;
    bool anyHeld = false;
    for (int key : NUMBER_KEYS) anyHeld = anyHeld || pressed(key);
    if (!anyHeld) return;
    const Dynamic column = curSelectedNote.at(1);
    // The sustain ends one step before the target. With a step of 125 ms, a note at 1000.7 and a
    // target of 1500, t is 500 and the sustain 375. The target is used, not the music's time,
    // because the glide has only begun.
    const double t = target - std::trunc(curSelectedNote.at(0).toFloat());
    for (int i = 0; i < 8; ++i) {
        if (!pressed(NUMBER_KEYS[i]) || !column.isNumber() || column.toInt() != i) continue;
        // A sustain shorter than nothing would draw upwards and play backwards.
        ChartEdits::setSustain(curSelectedNote, std::max(0.0, t - Conductor::stepCrochet));
    }
    updateGrid();
    updateNoteUI();
}
