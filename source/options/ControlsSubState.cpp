/*
 * Shows the key bindings, two keys per action, and lets the player replace them. Rows come from
 * optionShit, the keys from ClientPrefs::keyBinds, and the two key columns are kept in grpInputs
 * and grpInputsAlt. update() has two modes: it moves through the rows, or, while rebindingKey is
 * set, waits for the key to store. Each change to the bindings is followed by reloadKeys(), which
 * rebuilds both columns from keyBinds.
 */
#include "options/ControlsSubState.h"

#include "Alphabet.h"
#include "AttachedText.h"
#include "ClientPrefs.h"
#include "Controls.h"
#include "InputFormatter.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "core/DynamicConvert.h"
#include "core/Log.h"
#include "core/Std.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"

namespace {
void playSound(const char* name) { FlxG::sound->play(Paths::sound(name)); }
}  // namespace

// The length of a row decides its kind: one string is a heading or a spacer that cannot be
// selected, two are a label and the action's name in keyBinds. Labels may repeat, but two rows
// with the same action would edit the same binding.
const std::vector<std::vector<std::string>> ControlsSubState::ROWS = {
    {"NOTES"},
    {"Left", "note_left"},
    {"Down", "note_down"},
    {"Up", "note_up"},
    {"Right", "note_right"},
    {""},
    {"UI"},
    {"Left", "ui_left"},
    {"Down", "ui_down"},
    {"Up", "ui_up"},
    {"Right", "ui_right"},
    {""},
    {"Reset", "reset"},
    {"Accept", "accept"},
    {"Back", "back"},
    {"Pause", "pause"},
    {""},
    {"VOLUME"},
    {"Mute", "volume_mute"},
    {"Up", "volume_up"},
    {"Down", "volume_down"},
    {""},
    {"DEBUG"},
    {"Key 1", "debug_1"},
    {"Key 2", "debug_2"},
};

// Returns the stored pair itself, so writing to it changes the binding. A missing action is
// created, and a short entry is padded with NONE so that both indexes exist.
std::vector<int>& ControlsSubState::pairOf(const std::string& action) {
    std::vector<int>& pair = ClientPrefs::keyBinds[action];
    if (pair.size() < 2) pair.resize(2, FlxKey::NONE);
    return pair;
}

// Looks up with find(), so merely displaying an action adds nothing to keyBinds; a missing action
// or slot reads as NONE.
int ControlsSubState::codeAt(const std::string& action, size_t index) {
    const auto it = ClientPrefs::keyBinds.find(action);
    if (it == ClientPrefs::keyBinds.end() || index >= it->second.size()) return FlxKey::NONE;
    return it->second[index];
}

// curSelected is static, so a reopened menu starts on the row it was left on; a negative value is
// replaced by the first row with bindings.
ControlsSubState::ControlsSubState() : optionShit(ROWS) {
    auto bg = std::make_shared<FlxSprite>();
    bg->loadGraphic(Paths::image("menuDesat"));
    bg->color = 0xFFEA71FD;
    bg->screenCenter();
    bg->antialiasing = ClientPrefs::globalAntialiasing;
    add(bg);

    grpOptions = std::make_shared<FlxTypedGroup<Alphabet>>();
    add(grpOptions);

    // Added to this object's own copy, so ROWS stays as it is. The reset row is always the last
    // one.
    optionShit.push_back({""});
    optionShit.push_back({defaultKey});

    for (int i = 0; i < static_cast<int>(optionShit.size()); ++i) {
        // True for headings, spacers and the reset row, which is centred and has no key texts
        // although it can be selected.
        const bool isCentered = unselectableCheck(i, true);
        const bool isDefaultKey = optionShit[static_cast<size_t>(i)][0] == defaultKey;
        auto optionText =
            std::make_shared<Alphabet>(200, 300, optionShit[static_cast<size_t>(i)][0], !isCentered || isDefaultKey);
        optionText->isMenuItem = true;
        if (isCentered) {
            optionText->screenCenter(FlxAxes::X);
            optionText->y -= 55;
            optionText->startPosition.y -= 55;
        }
        optionText->changeX = false;
        optionText->distancePerItem.y = 60;
        optionText->targetY = i - curSelected;
        // Comes before addBindTexts(), which places the key texts by the label's current position.
        optionText->snapToPosition();
        grpOptions->add(optionText);

        if (!isCentered) {
            addBindTexts(optionText, i);
            // Labels made before this point used the old value for targetY; changeSelection()
            // below sets it again for all of them.
            if (curSelected < 0) curSelected = i;
        }
    }
    changeSelection();
}

// For the reset row the answer is the flag itself. Navigation passes false and may stop there;
// code that needs a row with bindings passes true and skips it. An index out of range counts as
// unselectable.
bool ControlsSubState::unselectableCheck(int num, bool checkDefaultKey) const {
    if (num < 0 || num >= static_cast<int>(optionShit.size())) return true;
    const auto& row = optionShit[static_cast<size_t>(num)];
    if (!row.empty() && row[0] == defaultKey) return checkDefaultKey;
    return row.size() < 2;
}

// The row must have an action, that is, two strings. Both columns grow by one entry per call, so
// the same index means the same row in each.
void ControlsSubState::addBindTexts(const std::shared_ptr<Alphabet>& optionText, int num) {
    const std::string& action = optionShit[static_cast<size_t>(num)][1];

    auto text1 = std::make_shared<AttachedText>(InputFormatter::getKeyName(codeAt(action, 0)), 400, -55);
    text1->setPosition(optionText->x + 400, optionText->y - 55);
    text1->sprTracker = optionText;
    grpInputs.push_back(text1);
    add(text1);

    auto text2 = std::make_shared<AttachedText>(InputFormatter::getKeyName(codeAt(action, 1)), 650, -55);
    text2->setPosition(optionText->x + 650, optionText->y - 55);
    text2->sprTracker = optionText;
    grpInputsAlt.push_back(text2);
    add(text2);
}

void ControlsSubState::reloadKeys() {
    for (auto* list : {&grpInputs, &grpInputsAlt}) {
        while (!list->empty()) {
            // This copy keeps the text alive after erase() drops the list's pointer, as remove()
            // and destroy() still need it.
            std::shared_ptr<AttachedText> item = list->front();
            item->kill();
            list->erase(list->begin());
            remove(item);
            item->destroy();
        }
    }
    trace("Reloaded keys: " +
          Std::string(DynamicConvert<std::map<std::string, std::vector<int>>>::toDynamic(ClientPrefs::keyBinds)));

    // Counts empty slots too, so that i stays equal to the row's index in optionShit.
    int i = 0;
    for (const auto& text : grpOptions->members) {
        if (text && !unselectableCheck(i, true)) addBindTexts(text, i);
        ++i;
    }
    // The new texts have not been dimmed or brightened yet.
    highlight();
}

void ControlsSubState::highlight() {
    for (const auto& text : grpInputs) text->alpha = 0.6;
    for (const auto& text : grpInputsAlt) text->alpha = 0.6;

    int i = 0;
    for (const auto& item : grpOptions->members) {
        if (!item) {
            ++i;
            continue;
        }
        item->targetY = i - curSelected;
        if (!unselectableCheck(i)) {
            item->alpha = 0.6;
            if (item->targetY == 0) {
                item->alpha = 1;
                // Finds the key text by the label it follows, so no column index is needed. The
                // reset row has no key text, and nothing in the columns lights up for it.
                for (const auto& text : curAlt ? grpInputsAlt : grpInputs)
                    if (text->sprTracker.lock() == item) text->alpha = 1;
            }
        }
        ++i;
    }
}

// Steps until it reaches a selectable row, wrapping at both ends. Down from row 4 (note_right)
// passes the spacer and the "UI" heading and stops at 7 (ui_left); up from row 1 passes "NOTES"
// and wraps to the reset row.
void ControlsSubState::changeSelection(int change) {
    const int count = static_cast<int>(optionShit.size());
    do {
        curSelected += change;
        if (curSelected < 0) curSelected = count - 1;
        if (curSelected >= count) curSelected = 0;
        // A step of 0 on a row that cannot be chosen moves on by one, so the loop always ends.
        if (change == 0) change = 1;
    } while (unselectableCheck(curSelected));

    highlight();
    playSound("scrollMenu");
}

// On the reset row the number equals the column size, so the range check fails and no text is
// recoloured, but the column still switches for the next row.
void ControlsSubState::changeAlt() {
    curAlt = !curAlt;
    const int num = getInputTextNum();
    if (num >= 0 && num < static_cast<int>(grpInputs.size())) {
        grpInputs[static_cast<size_t>(num)]->alpha = curAlt ? 0.6 : 1;
        grpInputsAlt[static_cast<size_t>(num)]->alpha = curAlt ? 1 : 0.6;
    }
    playSound("scrollMenu");
}

// Turns the selected row into an index in the key columns by counting the rows with an action
// above it: row 7 (ui_left) has four, so its texts are at index 4.
int ControlsSubState::getInputTextNum() const {
    int num = 0;
    for (int i = 0; i < curSelected && i < static_cast<int>(optionShit.size()); ++i)
        if (optionShit[static_cast<size_t>(i)].size() > 1) ++num;
    return num;
}

void ControlsSubState::update(double elapsed) {
    Controls& c = controls();
    if (!rebindingKey) {
        if (c.UI_UP_P()) changeSelection(-1);
        if (c.UI_DOWN_P()) changeSelection(1);
        if (c.UI_LEFT_P() || c.UI_RIGHT_P()) changeAlt();

        if (c.BACK()) {
            // Hands the edited bindings on before the menu closes.
            ClientPrefs::reloadControls();
            close();
            playSound("cancelMenu");
        }

        if (c.ACCEPT() && nextAccept <= 0) {
            // Tested first because this row is selectable but has no action, so it must not reach
            // the rebinding branch.
            if (optionShit[static_cast<size_t>(curSelected)][0] == defaultKey) {
                ClientPrefs::keyBinds = ClientPrefs::defaultKeys;
                reloadKeys();
                changeSelection();
                playSound("confirmMenu");
            } else if (!unselectableCheck(curSelected)) {
                bindingTime = 0;
                rebindingKey = true;
                const int num = getInputTextNum();
                auto& column = curAlt ? grpInputsAlt : grpInputs;
                // Hides the old key while a new one is awaited.
                if (num < static_cast<int>(column.size())) column[static_cast<size_t>(num)]->alpha = 0;
                playSound("scrollMenu");
            }
        }
    } else {
        // Reached from the update after the one that set rebindingKey, so the accept press that
        // began the rebinding is not taken as the new key. -1 means no key was pressed or there is
        // no keyboard.
        const int keyPressed = FlxG::keys ? FlxG::keys->firstJustPressed() : -1;
        if (keyPressed != -1) {
            std::vector<int>& pair = pairOf(optionShit[static_cast<size_t>(curSelected)][1]);
            const size_t index = curAlt ? 1 : 0;
            const size_t other = 1 - index;
            pair[index] = keyPressed;
            // An action never keeps one key twice: with A and D bound, choosing A for the second
            // slot leaves NONE and A. Other actions are not compared, so note_left and ui_left may
            // share a key.
            if (pair[other] == pair[index]) pair[other] = FlxKey::NONE;
            reloadKeys();
            playSound("confirmMenu");
            rebindingKey = false;
        }

        bindingTime += elapsed;
        // After more than five seconds without a key the wait ends, and the old key is shown again
        // with its binding unchanged.
        if (bindingTime > 5) {
            const int num = getInputTextNum();
            auto& column = curAlt ? grpInputsAlt : grpInputs;
            if (num < static_cast<int>(column.size())) column[static_cast<size_t>(num)]->alpha = 1;
            playSound("scrollMenu");
            rebindingKey = false;
            bindingTime = 0;
        }
    }

    if (nextAccept > 0) nextAccept -= 1;
    MusicBeatSubstate::update(elapsed);
}

// The selected row and column are registered as static fields, because they belong to the class
// and outlast each menu.
REFLECT_CLASS(ControlsSubState, "options.ControlsSubState", MusicBeatSubstate)
    .constructor<>()
    .staticField(REFLECTED(ControlsSubState::curSelected))
    .staticField(REFLECTED(ControlsSubState::curAlt))
    .staticField(REFLECTED(ControlsSubState::defaultKey))
    .field(REFLECTED(ControlsSubState::optionShit))
    .field(REFLECTED(ControlsSubState::grpOptions))
    .field(REFLECTED(ControlsSubState::grpInputs))
    .field(REFLECTED(ControlsSubState::grpInputsAlt))
    .field(REFLECTED(ControlsSubState::rebindingKey))
    .field(REFLECTED(ControlsSubState::nextAccept))
    .field(REFLECTED(ControlsSubState::bindingTime))
    .method(REFLECTED(ControlsSubState::unselectableCheck), false)
    .method(REFLECTED(ControlsSubState::changeSelection), 0)
    .method(REFLECTED(ControlsSubState::changeAlt))
    .method(REFLECTED(ControlsSubState::getInputTextNum))
    .method(REFLECTED(ControlsSubState::addBindTexts))
    .method(REFLECTED(ControlsSubState::reloadKeys));
