/*
 * Shows the gameplay modifiers as a column of rows over a dimmed background and changes them with
 * the menu controls. The constructor makes the groups, has getOptions fill optionsArray, then
 * gives each row a label plus either a checkbox or a value text. The row's index in optionsArray
 * ties these together: it is the ID of the checkbox or text and is compared with curSelected.
 * changeSelection sets curOption, which update reads to turn input into GameplayOption::setValue
 * calls, after which the text or checkbox is redrawn from the stored value. holdTime and holdValue
 * carry a held key from frame to frame.
 */
#include "GameplayChangersSubstate.h"

#include "Alphabet.h"
#include "AttachedText.h"
#include "CheckboxThingie.h"
#include "ClientPrefs.h"
#include "Controls.h"
#include "GameplayOption.h"
#include "Paths.h"

#include "core/ClassBuilder.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"

#include <algorithm>
#include <cmath>

namespace {
// Rounds halves upward: roundTo(1.237, 2) takes 123.7 + 0.5, floors it to 124 and returns 1.24.
double roundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::floor(value * scale + 0.5) / scale;
}

// Limits may be null, so callers pass the number that stands for "no limit" or "no value" as the
// fallback.
double numberOf(const Dynamic& value, double fallback) { return value.isNumber() ? value.toFloat() : fallback; }

void playSound(const char* name) { FlxG::sound->play(Paths::sound(name)); }
}  // namespace

GameplayChangersSubstate::GameplayChangersSubstate() {
    auto bg = std::make_shared<FlxSprite>();
    bg->makeGraphic(FlxG::width, FlxG::height, 0xFF000000);
    bg->alpha = 0.6;
    add(bg);

    grpOptions = std::make_shared<FlxTypedGroup<Alphabet>>();
    add(grpOptions);
    grpTexts = std::make_shared<FlxTypedGroup<AttachedText>>();
    add(grpTexts);
    checkboxGroup = std::make_shared<FlxTypedGroup<CheckboxThingie>>();
    add(checkboxGroup);

    // The rows must exist before the loop below, which builds one label for each of them.
    getOptions();

    for (size_t i = 0; i < optionsArray.size(); ++i) {
        GameplayOption& option = *optionsArray[i];
        auto label = std::make_shared<Alphabet>(200, 360, option.name, true);
        label->isMenuItem = true;
        label->set_scaleX(0.8);
        label->set_scaleY(0.8);
        label->targetY = static_cast<int>(i);
        grpOptions->add(label);

        if (option.type == "bool") {
            label->x += 110;
            label->startPosition.x += 110;
            label->snapToPosition();
            const Dynamic value = option.getValue();
            // A stored value that is missing or not a bool counts as unchecked.
            auto box = std::make_shared<CheckboxThingie>(label->x - 105, label->y, value.isBool() && value.asBool());
            box->sprTracker = label;
            box->offsetX -= 32;
            box->offsetY = -120;
            box->ID = static_cast<int>(i);
            checkboxGroup->add(box);
        } else {
            label->snapToPosition();
            auto valueText = std::make_shared<AttachedText>(option.valueText(), label->width, -72, true, 0.8);
            valueText->sprTracker = label;
            valueText->copyAlpha = true;
            // Bool rows have no value text, so a text's place in grpTexts is not its row number;
            // the ID keeps the row number for changeSelection.
            valueText->ID = static_cast<int>(i);
            grpTexts->add(valueText);
            // Must come before updateTextFrom below, which writes through the child set here.
            option.setChild(valueText);
        }
        updateTextFrom(option);
    }

    // A change of 0 keeps row 0 but sets curOption, the label offsets and the dimming for the
    // first frame; it also plays the scroll sound.
    changeSelection();
    reloadCheckboxes();
}

// Changes the pattern and the upper limit, not the stored speed or its text. Callers lower a speed
// above the new limit and refresh the text themselves.
void GameplayChangersSubstate::pairScrollSpeed(GameplayOption& speed, bool constant) {
    speed.displayFormat = constant ? "%v" : "%vX";
    speed.maxValue = Dynamic(constant ? 6 : 3);
}

// Appends the rows in screen order and does not clear optionsArray first, so a second call would
// add them again. Constructing a GameplayOption also stores its default when the settings have no
// value for its key.
void GameplayChangersSubstate::getOptions() {
    auto row = [this](const std::string& name, const std::string& key, const std::string& type, const Dynamic& def,
                      const std::optional<std::vector<std::string>>& values = std::nullopt) {
        auto option = std::make_shared<GameplayOption>(name, key, type, def, values);
        optionsArray.push_back(option);
        return option;
    };

    // Made before the speed row, because its stored value decides that row's limit and pattern.
    // The labels "Scroll Type" and "Scroll Speed" are also looked up in update, so renaming one
    // means changing it there too.
    auto scrollType = row("Scroll Type", "scrolltype", "string", Dynamic(std::string("multiplicative")),
                          std::vector<std::string>{"multiplicative", "constant"});

    auto speed = row("Scroll Speed", "scrollspeed", "float", Dynamic(1));
    // Units per second while a key is held: at 2.0, going from 1 to 3 takes one second once the
    // hold has started.
    speed->scrollSpeed = 2.0;
    speed->minValue = Dynamic(0.35);
    speed->changeValue = 0.05;
    speed->decimals = 2;
    const Dynamic type = scrollType->getValue();
    pairScrollSpeed(*speed, type.isString() && type.asString() == "constant");

    auto rate = row("Playback Rate", "songspeed", "float", Dynamic(1));
    rate->scrollSpeed = 1;
    rate->minValue = Dynamic(0.5);
    rate->maxValue = Dynamic(3.0);
    rate->changeValue = 0.05;
    rate->displayFormat = "%vX";
    rate->decimals = 2;

    // Keeps the default of one decimal, which is enough for steps of 0.1.
    auto gain = row("Health Gain Multiplier", "healthgain", "float", Dynamic(1));
    gain->scrollSpeed = 2.5;
    gain->minValue = Dynamic(0);
    gain->maxValue = Dynamic(5);
    gain->changeValue = 0.1;
    gain->displayFormat = "%vX";

    auto loss = row("Health Loss Multiplier", "healthloss", "float", Dynamic(1));
    loss->scrollSpeed = 2.5;
    loss->minValue = Dynamic(0.5);
    loss->maxValue = Dynamic(5);
    loss->changeValue = 0.1;
    loss->displayFormat = "%vX";

    row("Instakill on Miss", "instakill", "bool", Dynamic(false));
    row("Practice Mode", "practice", "bool", Dynamic(false));
    row("Botplay", "botplay", "bool", Dynamic(false));
}

// Matches the label on screen, not the settings key. The first match wins, and null means no such
// row.
std::shared_ptr<GameplayOption> GameplayChangersSubstate::getOptionByName(const std::string& name) const {
    for (const auto& option : optionsArray)
        if (option && option->name == name) return option;
    return nullptr;
}

void GameplayChangersSubstate::update(double elapsed) {
    Controls& c = controls();
    if (c.UI_UP_P()) changeSelection(-1);
    if (c.UI_DOWN_P()) changeSelection(1);

    if (c.BACK()) {
        close();
        ClientPrefs::saveSettings();
        playSound("cancelMenu");
    }

    // nextAccept starts at 5 and drops by one per update, so the first five updates skip this
    // block and the sixth can act. Moving and leaving are handled above and do not wait.
    if (nextAccept <= 0 && curOption) {
        GameplayOption& option = *curOption;
        // get_type also writes the normalised name back to the option, so the comparisons below
        // use one spelling for aliases such as "integer".
        const std::string type = option.get_type();
        if (type == "bool") {
            if (c.ACCEPT()) {
                playSound("scrollMenu");
                const Dynamic value = option.getValue();
                option.setValue(Dynamic(!(value.isBool() && value.asBool())));
                option.change();
                reloadCheckboxes();
            }
        } else if (c.UI_LEFT() || c.UI_RIGHT()) {
            const bool pressed = c.UI_LEFT_P() || c.UI_RIGHT_P();
            const double lo = numberOf(option.minValue, -INFINITY);
            const double hi = numberOf(option.maxValue, INFINITY);
            // A fresh press makes one step at once; holding on starts the continuous change after
            // half a second.
            if (holdTime > 0.5 || pressed) {
                if (pressed) {
                    if (type == "string") {
                        const int count = option.options ? static_cast<int>(option.options->size()) : 0;
                        // Wraps at both ends: with two entries, right from 1 gives 2 and then 0,
                        // left from 0 gives -1 and then 1. With no entries nothing is stored.
                        int num = option.curOption + (c.UI_LEFT_P() ? -1 : 1);
                        if (num < 0) num = count - 1;
                        else if (num >= count) num = 0;
                        option.curOption = num;
                        if (count > 0) option.setValue(Dynamic((*option.options)[static_cast<size_t>(num)]));
                        // The speed row depends on this one. Going back to multiplicative lowers
                        // the limit from 6 to 3, so a stored 4.5 becomes 3; going to constant
                        // raises it and needs no cut.
                        if (option.name == "Scroll Type") {
                            if (auto speed = getOptionByName("Scroll Speed")) {
                                const Dynamic now = option.getValue();
                                const bool constant = now.isString() && now.asString() == "constant";
                                pairScrollSpeed(*speed, constant);
                                if (!constant && numberOf(speed->getValue(), 0) > 3) speed->setValue(Dynamic(3));
                                updateTextFrom(*speed);
                            }
                        }
                    } else {
                        const double step = c.UI_LEFT() ? -option.changeValue : option.changeValue;
                        // Starts from the stored value, so a hold that grows out of this press
                        // continues from what is shown.
                        holdValue = numberOf(option.getValue(), 0) + step;
                        // For the speed row, left from 0.35 gives 0.3, which is brought back to
                        // 0.35.
                        if (lo > holdValue) holdValue = lo;
                        else if (holdValue > hi) holdValue = hi;
                        if (type == "int") {
                            holdValue = std::floor(holdValue + 0.5);
                            option.setValue(Dynamic(static_cast<int>(holdValue)));
                        } else {
                            // Removes the binary noise that repeated steps of 0.05 would otherwise
                            // build up in the stored value.
                            holdValue = roundTo(holdValue, option.decimals);
                            option.setValue(Dynamic(holdValue));
                        }
                    }
                    updateTextFrom(option);
                    option.change();
                    playSound("scrollMenu");
                } else if (type != "string") {
                    const double d = c.UI_LEFT() ? -1 : 1;
                    // holdValue stays unrounded between frames. At 60 frames a second a speed of
                    // 2.0 moves it about 0.033 per frame, less than one step of 0.05, and rounding
                    // it here would distort the pace.
                    holdValue = std::max(lo, std::min(hi, holdValue + d * option.scrollSpeed * elapsed));
                    if (type == "int") {
                        option.setValue(Dynamic(static_cast<int>(std::floor(holdValue + 0.5))));
                    } else {
                        const double step = option.changeValue;
                        const double r = step != 0 ? std::fmod(holdValue, step) : 0;
                        // Stores the step above holdValue: at 1.12 with step 0.05, r is 0.02 and
                        // next is 1.15. The limits are applied again because this move up can pass
                        // the maximum. A step of 0 skips fmod, which would give NaN.
                        const double next = std::max(lo, std::min(hi, holdValue + step - r));
                        option.setValue(Dynamic(roundTo(next, option.decimals)));
                    }
                    updateTextFrom(option);
                    option.change();
                }
            }
            // List rows do not count hold time, so they move one entry per press however long the
            // key is down.
            if (type != "string") holdTime += elapsed;
        } else if (c.UI_LEFT_R() || c.UI_RIGHT_R()) {
            clearHold();
        }

        // Resets every row, not just the selected one, and does so whichever row type is selected.
        if (c.RESET()) {
            for (const auto& row : optionsArray) {
                GameplayOption& each = *row;
                each.setValue(each.defaultValue);
                if (each.get_type() != "bool") {
                    if (each.get_type() == "string") {
                        const std::string text = each.getValue().isString() ? each.getValue().asString() : "";
                        // Stays -1 when the default is not in the list; the next press to the
                        // right then lands on entry 0.
                        int index = -1;
                        if (each.options) {
                            auto found = std::find(each.options->begin(), each.options->end(), text);
                            if (found != each.options->end()) index = static_cast<int>(found - each.options->begin());
                        }
                        each.curOption = index;
                    }
                    updateTextFrom(each);
                }
                // The scroll type row comes earlier in optionsArray and is back to multiplicative
                // by now, so the speed takes that pairing. The text is written again because the
                // pattern may have changed since the update above: "1" becomes "1X".
                if (each.name == "Scroll Speed") {
                    pairScrollSpeed(each, false);
                    if (numberOf(each.getValue(), 0) > 3) each.setValue(Dynamic(3));
                    updateTextFrom(each);
                }
                each.change();
            }
            playSound("cancelMenu");
            reloadCheckboxes();
        }
    }

    // Counted down after the check above, so the frame that brings it to 0 is still a waiting one.
    if (nextAccept > 0) --nextAccept;
    MusicBeatSubstate::update(elapsed);
}

// Harmless on bool rows, which have no child to receive the text.
void GameplayChangersSubstate::updateTextFrom(GameplayOption& option) { option.set_text(option.valueText()); }

// Continuous changes are silent, so a hold that got past half a second is closed with one sound.
// Zeroing holdTime makes the next hold wait again.
void GameplayChangersSubstate::clearHold() {
    if (holdTime > 0.5) playSound("scrollMenu");
    holdTime = 0;
}

// Moves the selection and wraps to the other end: with the eight rows of getOptions, up from 0
// selects 7 and down from 7 selects 0.
void GameplayChangersSubstate::changeSelection(int change) {
    const int count = static_cast<int>(optionsArray.size());
    curSelected += change;
    if (curSelected < 0) curSelected = count - 1;
    if (curSelected >= count) curSelected = 0;

    int index = 0;
    for (const auto& label : grpOptions->members) {
        if (!label) continue;
        // The offset from the selected row: 0 for that row, negative above it, positive below.
        label->targetY = index - curSelected;
        label->alpha = 0.6;
        if (label->targetY == 0) label->alpha = 1;
        ++index;
    }
    for (const auto& text : grpTexts->members) {
        if (!text) continue;
        text->alpha = text->ID == curSelected ? 1 : 0.6;
    }
    // Null when there are no rows, which update tests before using it.
    curOption = count > 0 ? optionsArray[static_cast<size_t>(curSelected)] : nullptr;
    playSound("scrollMenu");
}

// Redraws the boxes from the settings, finding each box's row by its ID. Called after any change
// of a bool value, since setValue does not touch the checkbox.
void GameplayChangersSubstate::reloadCheckboxes() {
    for (const auto& box : checkboxGroup->members) {
        if (!box || box->ID < 0 || box->ID >= static_cast<int>(optionsArray.size())) continue;
        const Dynamic value = optionsArray[static_cast<size_t>(box->ID)]->getValue();
        box->set_daValue(value.isBool() && value.asBool());
    }
}

REFLECT_CLASS(GameplayChangersSubstate, "GameplayChangersSubstate", MusicBeatSubstate)
    .constructor<>()
    .field(REFLECTED(GameplayChangersSubstate::curOption))
    .field(REFLECTED(GameplayChangersSubstate::curSelected))
    .field(REFLECTED(GameplayChangersSubstate::optionsArray))
    .field(REFLECTED(GameplayChangersSubstate::grpOptions))
    .field(REFLECTED(GameplayChangersSubstate::checkboxGroup))
    .field(REFLECTED(GameplayChangersSubstate::grpTexts))
    .field(REFLECTED(GameplayChangersSubstate::nextAccept))
    .field(REFLECTED(GameplayChangersSubstate::holdTime))
    .field(REFLECTED(GameplayChangersSubstate::holdValue))
    .method(REFLECTED(GameplayChangersSubstate::getOptions))
    .method(REFLECTED(GameplayChangersSubstate::getOptionByName))
    .method(REFLECTED(GameplayChangersSubstate::changeSelection), 0)
    .method(REFLECTED(GameplayChangersSubstate::reloadCheckboxes))
    .method(REFLECTED(GameplayChangersSubstate::clearHold))
    .method(REFLECTED(GameplayChangersSubstate::update));
