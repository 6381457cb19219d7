/*
 * Edits the hue, saturation and brightness shift of four arrows, sending each change to
 * ClientPrefs, the arrow's shader and the number on screen together. The constructor builds the
 * page, and update() then runs it in two modes split by changingNote: moving over a grid of four
 * rows by three values, or changing the picked cell. That cell is curSelected and typeSelected,
 * which are static and so outlast the page, while curValue is its working copy with fractions. A
 * move must reload curValue before updateValue() runs, because that method writes curValue into
 * whichever cell is selected.
 */
#include "options/NotesSubState.h"

#include "Alphabet.h"
#include "ClientPrefs.h"
#include "ColorSwap.h"
#include "Controls.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"

#include <cmath>
#include <string>

namespace {
constexpr int NOTES = 4;
// Indexed by row, so this order has to match the rows of arrowHSV: entry 2 is drawn with the shift
// stored in arrowHSV[2].
const char* const NOTE_PREFIXES[NOTES] = {"purple0", "blue0", "green0", "red0"};

void playSound(const char* name) { FlxG::sound->play(Paths::sound(name)); }

// Four columns of three values whatever the store was handed, so the page never reads past an
// end.
void padArrowHSV() {
    auto& hsv = ClientPrefs::arrowHSV;
    // Both resizes only grow: a missing row starts empty and is then filled with zeros, while
    // stored values and extra entries stay as they are.
    if (hsv.size() < NOTES) hsv.resize(NOTES);
    for (auto& column : hsv)
        if (column.size() < 3) column.resize(3, 0);
}
}  // namespace

NotesSubState::NotesSubState() {
    // Has to run before the loop below, which indexes four rows of three values without checking.
    padArrowHSV();

    auto bg = std::make_shared<FlxSprite>();
    bg->loadGraphic(Paths::image("menuDesat"));
    bg->color = 0xFFEA71FD;
    bg->screenCenter();
    bg->antialiasing = ClientPrefs::globalAntialiasing;
    add(bg);

    // The y of 0 is a placeholder; changeSelection() moves the band behind the selected row.
    blackBG = std::make_shared<FlxSprite>(posX - 25, 0);
    blackBG->makeGraphic(870, 200, 0xFF000000);
    blackBG->alpha = 0.4;
    add(blackBG);

    grpNotes = std::make_shared<FlxTypedGroup<FlxSprite>>();
    add(grpNotes);
    grpNumbers = std::make_shared<FlxTypedGroup<Alphabet>>();
    add(grpNumbers);

    for (int i = 0; i < NOTES; ++i) {
        // Rows start at y 35, 200, 365 and 530. With posX at 230 the numbers of a row sit at x
        // 480, 705 and 930.
        const double yPos = 165 * i + 35;
        const auto& column = ClientPrefs::arrowHSV[static_cast<size_t>(i)];
        for (int j = 0; j < 3; ++j) {
            auto number =
                std::make_shared<Alphabet>(0, yPos + 60, std::to_string(column[static_cast<size_t>(j)]), true);
            number->x = posX + (225 * j) + 250;
            // Numbers go in row by row, so the one for row i and value j is member i * 3 + j. The
            // other methods find numbers by that formula, for example row 2, brightness at 2 * 3 +
            // 2 = 8.
            grpNumbers->add(number);
        }

        auto note = std::make_shared<FlxSprite>(posX, yPos);
        note->setFrames(Paths::getSparrowAtlas("NOTE_assets"));
        note->animation->addByPrefix("idle", NOTE_PREFIXES[i]);
        note->animation->play("idle");
        note->antialiasing = ClientPrefs::globalAntialiasing;
        grpNotes->add(note);

        auto swap = std::make_shared<ColorSwap>();
        note->shader = swap->ensureShader();
        // The store holds whole degrees and percents and the shader takes fractions: a hue of 90
        // becomes 0.25 and a saturation of -50 becomes -0.5. setShaderInput() uses the same
        // divisors, so change both together.
        swap->set_hue(column[0] / 360.0);
        swap->set_saturation(column[1] / 100.0);
        swap->set_brightness(column[2] / 100.0);
        shaderArray.push_back(swap);
    }

    hsbText = std::make_shared<Alphabet>(0, 0, "Hue    Saturation  Brightness", false);
    hsbText->x = posX + 560;
    hsbText->set_scaleX(0.6);
    hsbText->set_scaleY(0.6);
    add(hsbText);

    // Comes last because it touches the numbers, the shaders, the heading and the dark band, which
    // must all exist by then.
    changeSelection();
}

void NotesSubState::update(double elapsed) {
    Controls& c = controls();
    if (changingNote) {
        // A tap moves the value by one. Once a direction has been held for half a second, the
        // other branch takes over and the value runs continuously until release.
        if (holdTime < 0.5) {
            if (c.UI_LEFT_P()) {
                updateValue(-1);
                playSound("scrollMenu");
            } else if (c.UI_RIGHT_P()) {
                updateValue(1);
                playSound("scrollMenu");
            } else if (c.RESET()) {
                resetValue(curSelected, typeSelected);
                playSound("scrollMenu");
            }
            if (c.UI_LEFT_R() || c.UI_RIGHT_R()) holdTime = 0;
            else if (c.UI_LEFT() || c.UI_RIGHT()) holdTime += elapsed;
        } else {
            // Units per second. Hue spans 360 units at 90 and the others span 200 at 50, so either
            // range takes four seconds to cross. At 60 updates a second, hue moves 1.5 per update,
            // and curValue keeps the fraction.
            const double speed = typeSelected == 0 ? 90 : 50;
            if (c.UI_LEFT()) updateValue(-elapsed * speed);
            else if (c.UI_RIGHT()) updateValue(elapsed * speed);
            if (c.UI_LEFT_R() || c.UI_RIGHT_R()) {
                playSound("scrollMenu");
                holdTime = 0;
            }
        }
    } else {
        if (c.UI_UP_P()) {
            changeSelection(-1);
            playSound("scrollMenu");
        }
        if (c.UI_DOWN_P()) {
            changeSelection(1);
            playSound("scrollMenu");
        }
        if (c.UI_LEFT_P()) {
            changeType(-1);
            playSound("scrollMenu");
        }
        if (c.UI_RIGHT_P()) {
            changeType(1);
            playSound("scrollMenu");
        }
        if (c.RESET()) {
            // Outside editing, reset clears the whole row; while editing it clears just the
            // selected value.
            for (int i = 0; i < 3; ++i) resetValue(curSelected, i);
            playSound("scrollMenu");
        }
        // nextAccept starts at 5 and drops by one per update, so accept is ignored during the
        // first five updates. A press still active from opening the page therefore does not start
        // editing.
        if (c.ACCEPT() && nextAccept <= 0) {
            playSound("scrollMenu");
            changingNote = true;
            holdTime = 0;
            const int selected = curSelected * 3 + typeSelected;
            int k = 0;
            for (const auto& number : grpNumbers->members) {
                if (number) number->alpha = k == selected ? 1.0 : 0.0;
                ++k;
            }
            k = 0;
            for (const auto& note : grpNotes->members) {
                if (note) note->alpha = k == curSelected ? 1.0 : 0.0;
                ++k;
            }
            // Leaves before the check below, which would see the same accept press with
            // changingNote already true and end editing in the update that began it.
            MusicBeatSubstate::update(elapsed);
            return;
        }
    }

    // Back closes the page from the grid, but while editing, back and accept both just return to
    // the grid. Values were stored as they changed, so leaving does not undo them.
    // changeSelection() brings back the rows and numbers hidden during editing.
    if (c.BACK() || (changingNote && c.ACCEPT())) {
        if (!changingNote) close();
        else changeSelection();
        changingNote = false;
        playSound("cancelMenu");
    }

    // Counts updates, not seconds.
    if (nextAccept > 0) nextAccept -= 1;
    MusicBeatSubstate::update(elapsed);
}

void NotesSubState::highlightNumbers() {
    const int selected = curSelected * 3 + typeSelected;
    int k = 0;
    for (const auto& number : grpNumbers->members) {
        if (number) number->alpha = k == selected ? 1.0 : 0.6;
        // Empty slots are counted too, which keeps k equal to the row * 3 + type position.
        ++k;
    }
}

void NotesSubState::changeSelection(int change) {
    // Wraps at both ends: -1 becomes 3 and 4 becomes 0. A change of 0 keeps the row and just
    // refreshes the page.
    curSelected += change;
    if (curSelected < 0) curSelected = NOTES - 1;
    if (curSelected >= NOTES) curSelected = 0;

    // Load first, then update: with the order swapped, updateValue() would store the previous
    // cell's value in the newly selected one.
    curValue = ClientPrefs::arrowHSV[static_cast<size_t>(curSelected)][static_cast<size_t>(typeSelected)];
    updateValue();
    highlightNumbers();

    int k = 0;
    for (const auto& note : grpNotes->members) {
        if (!note) continue;
        note->alpha = 0.6;
        note->scale.set(0.75, 0.75);
        if (k == curSelected) {
            note->alpha = 1;
            note->scale.set(1, 1);
            hsbText->y = note->y - 70;
            blackBG->y = note->y - 20;
        }
        ++k;
    }
    playSound("scrollMenu");
}

void NotesSubState::changeType(int change) {
    // Moves among hue 0, saturation 1 and brightness 2, wrapping at both ends, then reloads
    // curValue for the same reason as changeSelection().
    typeSelected += change;
    if (typeSelected < 0) typeSelected = 2;
    if (typeSelected > 2) typeSelected = 0;

    curValue = ClientPrefs::arrowHSV[static_cast<size_t>(curSelected)][static_cast<size_t>(typeSelected)];
    updateValue();
    highlightNumbers();
}

void NotesSubState::setShaderInput(int note, int type, int value) {
    const auto& swap = shaderArray[static_cast<size_t>(note)];
    if (type == 0) swap->set_hue(value / 360.0);
    else if (type == 1) swap->set_saturation(value / 100.0);
    else swap->set_brightness(value / 100.0);
}

void NotesSubState::resetValue(int selected, int type) {
    // The indices come from the caller and this method is also exposed by name, so out-of-range
    // pairs are dropped before they index the store.
    if (selected < 0 || selected >= NOTES || type < 0 || type > 2) return;
    // Without this, the next step would continue from the old value instead of from 0.
    curValue = 0;
    ClientPrefs::arrowHSV[static_cast<size_t>(selected)][static_cast<size_t>(type)] = 0;
    setShaderInput(selected, type, 0);
    const auto& number = grpNumbers->members[static_cast<size_t>(selected * 3 + type)];
    if (number) number->set_text("0");
}

void NotesSubState::updateValue(double change) {
    curValue += change;
    const double limit = typeSelected == 0 ? 180 : 100;
    // The limit is tested on the rounded value. A hue of 181.3 rounds to 181 and is cut to 180,
    // while 180.4 rounds to 180 and keeps its fraction, though 180 is what gets stored.
    const double rounded = std::floor(curValue + 0.5);
    if (rounded < -limit) curValue = -limit;
    else if (rounded > limit) curValue = limit;

    // floor(x + 0.5) sends halves upward for either sign: 2.5 gives 3 and -2.5 gives -2.
    const int value = static_cast<int>(std::floor(curValue + 0.5));
    ClientPrefs::arrowHSV[static_cast<size_t>(curSelected)][static_cast<size_t>(typeSelected)] = value;
    setShaderInput(curSelected, typeSelected, value);

    const auto& number = grpNumbers->members[static_cast<size_t>(curSelected * 3 + typeSelected)];
    if (!number) return;
    number->set_text(std::to_string(value));
    // Shifts the text by 20 for each letter after the first and by 10 more for a negative value.
    // With one letter per character, "-45" gets 20 * 2 + 10 = 50.
    const double shift = 20.0 * (static_cast<double>(number->letters.size()) - 1) + (value < 0 ? 10 : 0);
    for (const auto& letter : number->letters)
        if (letter) letter->offset.x += shift;
}

// The values after the methods repeat the default arguments declared in the header; keep the two
// in step.
REFLECT_CLASS(NotesSubState, "options.NotesSubState", MusicBeatSubstate)
    .constructor<>()
    .staticField(REFLECTED(NotesSubState::curSelected))
    .staticField(REFLECTED(NotesSubState::typeSelected))
    .field(REFLECTED(NotesSubState::grpNumbers))
    .field(REFLECTED(NotesSubState::grpNotes))
    .field(REFLECTED(NotesSubState::shaderArray))
    .field(REFLECTED(NotesSubState::curValue))
    .field(REFLECTED(NotesSubState::holdTime))
    .field(REFLECTED(NotesSubState::nextAccept))
    .field(REFLECTED(NotesSubState::blackBG))
    .field(REFLECTED(NotesSubState::hsbText))
    .field(REFLECTED(NotesSubState::posX))
    .field(REFLECTED(NotesSubState::changingNote))
    .method(REFLECTED(NotesSubState::changeSelection), 0)
    .method(REFLECTED(NotesSubState::changeType), 0)
    .method(REFLECTED(NotesSubState::updateValue), 0.0)
    .method(REFLECTED(NotesSubState::resetValue));
