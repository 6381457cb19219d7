/*
 * Lays out a settings page from a list of options and turns key presses into new option values.
 * build() makes one label per option plus a check box for a bool or a value text for other types,
 * and ties them to the option through its index. From then on update() moves the selection and
 * edits the selected option: the value is stored first, then its display is refreshed and change()
 * is called. A held key works on holdValue and holdTime, which live on between frames.
 */
#include "options/BaseOptionsMenu.h"

#include "Alphabet.h"
#include "AttachedText.h"
#include "Character.h"
#include "CheckboxThingie.h"
#include "ClientPrefs.h"
#include "Controls.h"
#include "DiscordClient.h"
#include "Paths.h"
#include "options/Option.h"

#include "core/ClassBuilder.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"

#include <algorithm>
#include <cmath>

namespace {
void playSound(const char* name) { FlxG::sound->play(Paths::sound(name)); }

// Meant for single steps: an overshoot lands on the opposite end and is not carried over, so with
// 5 entries -1 and -2 both give 4, and 5 gives 0. The callers rule out a count of 0 beforehand.
int wrapIndex(int index, int count) {
    if (index < 0) return count - 1;
    if (index >= count) return 0;
    return index;
}
}  // namespace

BaseOptionsMenu::BaseOptionsMenu() {}

// Only queues the option. Its label and value display are made in build(), so every option has to
// be added before that call.
void BaseOptionsMenu::addOption(const std::shared_ptr<Option>& option) { optionsArray.push_back(option); }

void BaseOptionsMenu::build() {
    holdValue = 0;
    holdTime = 0;
    // Counted in updates, not seconds: the first five updates ignore value keys and reset, so the
    // key press that opened the page does not also edit its first row.
    nextAccept = 5;
    boyfriend.reset();
    curSelected = 0;
    curOption.reset();
    if (title.empty()) title = "Options";
    if (rpcTitle.empty()) rpcTitle = "Options Menu";

    DiscordClient::changePresence(rpcTitle, "");

    auto bg = std::make_shared<FlxSprite>();
    bg->loadGraphic(Paths::image("menuDesat"));
    bg->color = 0xFFEA71FD;
    bg->screenCenter();
    bg->antialiasing = ClientPrefs::globalAntialiasing;
    add(bg);

    grpOptions = std::make_shared<FlxTypedGroup<Alphabet>>();
    add(grpOptions);
    grpTexts = std::make_shared<FlxTypedGroup<AttachedText>>();
    add(grpTexts);
    checkboxGroup = std::make_shared<FlxTypedGroup<CheckboxThingie>>();
    add(checkboxGroup);

    // A single black pixel that changeSelection() stretches behind the description. It is added
    // before descText because members draw in the order they were added, which keeps the text on
    // top.
    descBox = std::make_shared<FlxSprite>();
    descBox->makeGraphic(1, 1, 0xFF000000);
    descBox->alpha = 0.6;
    add(descBox);

    auto titleText = std::make_shared<Alphabet>(75, 40, title, true);
    titleText->set_scaleX(0.6);
    titleText->set_scaleY(0.6);
    titleText->alpha = 0.4;
    add(titleText);

    descText = std::make_shared<FlxText>(50, 600, 1180, "", 32);
    descText->setFormat(Paths::font("vcr.ttf"), 32, 0xFFFFFFFF, FlxTextAlign::CENTER, FlxTextBorderStyle::OUTLINE,
                        0xFF000000);
    descText->scrollFactor.set(0, 0);
    descText->setBorderSize(2.4);
    add(descText);

    const int count = static_cast<int>(optionsArray.size());
    for (int i = 0; i < count; ++i) {
        const std::shared_ptr<Option>& option = optionsArray[static_cast<size_t>(i)];
        auto label = std::make_shared<Alphabet>(290, 260, option->name, false);
        label->isMenuItem = true;
        label->targetY = i;
        grpOptions->add(label);

        if (option->get_type() == "bool") {
            auto checkbox = std::make_shared<CheckboxThingie>(label->x - 105, label->y, option->getValue().toBool());
            checkbox->sprTracker = label;
            // The row index. reloadCheckboxes() uses it to find the option again.
            checkbox->ID = i;
            checkboxGroup->add(checkbox);
        } else {
            label->x -= 80;
            label->startPosition.x -= 80;
            auto valueText = std::make_shared<AttachedText>(Option::textOf(option->getValue()), label->width + 80);
            valueText->sprTracker = label;
            valueText->copyAlpha = true;
            // The row index again, compared with curSelected in changeSelection() to brighten the
            // selected value.
            valueText->ID = i;
            grpTexts->add(valueText);
            option->setChild(valueText);
        }

        // One preview serves the whole page and is made for the first option that wants it. It
        // starts hidden; changeSelection() shows it on the rows that ask for it.
        if (option->showBoyfriend && !boyfriend) reloadBoyfriend();
        updateTextFrom(option);
    }

    // A step of 0 selects the first row and fills in curOption, the description and the
    // highlighting. On a page without options it returns early and curOption stays null, which
    // update() checks for.
    changeSelection();
    reloadCheckboxes();
}

void BaseOptionsMenu::changeSelection(int change) {
    const int count = static_cast<int>(optionsArray.size());
    if (count == 0) return;
    curSelected = wrapIndex(curSelected + change, count);

    const std::shared_ptr<Option>& selected = optionsArray[static_cast<size_t>(curSelected)];
    descText->setText(selected->description);
    // Centring needs the height of the new text, so it follows setText(). On a 720-pixel screen a
    // text 40 high is centred at 340 and ends up at 610.
    descText->screenCenter(FlxAxes::Y);
    descText->y += 270;

    int k = 0;
    for (const auto& label : grpOptions->members) {
        if (!label) continue;
        // Distance from the selected row: with row 2 selected, rows 0 to 4 get -2 to 2, and 0
        // marks the bright one.
        label->targetY = k - curSelected;
        label->alpha = label->targetY == 0 ? 1.0 : 0.6;
        ++k;
    }
    for (const auto& text : grpTexts->members) {
        if (!text) continue;
        text->alpha = text->ID == curSelected ? 1.0 : 0.6;
    }

    // Leaves a margin of 10 pixels left, right and above the text and 15 below. updateHitbox() has
    // to follow setGraphicSize(), which changes only the scale, so that the position refers to the
    // stretched box.
    descBox->setPosition(descText->x - 10, descText->y - 10);
    descBox->setGraphicSize(std::floor(descText->width + 20), std::floor(descText->height + 25));
    descBox->updateHitbox();

    if (boyfriend) boyfriend->visible = selected->showBoyfriend;
    curOption = selected;
    playSound("scrollMenu");
}

void BaseOptionsMenu::updateTextFrom(const std::shared_ptr<Option>& option) {
    if (option) option->set_text(option->formatText());
}

void BaseOptionsMenu::reloadCheckboxes() {
    for (const auto& checkbox : checkboxGroup->members) {
        if (!checkbox || checkbox->ID < 0 || checkbox->ID >= static_cast<int>(optionsArray.size())) continue;
        checkbox->set_daValue(optionsArray[static_cast<size_t>(checkbox->ID)]->getValue().toBool());
    }
}

// Replaces the preview and carries its visibility over. The old one leaves the group before
// destroy(), so the group never holds a destroyed sprite.
void BaseOptionsMenu::reloadBoyfriend() {
    bool wasVisible = false;
    if (boyfriend) {
        wasVisible = boyfriend->visible;
        boyfriend->kill();
        remove(boyfriend);
        boyfriend->destroy();
    }
    boyfriend = std::make_shared<Character>(840, 170, "bf", true);
    boyfriend->setGraphicSize(std::floor(boyfriend->width * 0.75));
    boyfriend->updateHitbox();
    boyfriend->dance();
    // Index 1 is just above the background at 0 and below the labels and texts.
    insert(1, boyfriend);
    boyfriend->visible = wasVisible;
}

// The sound marks the end of a scroll, so it is played only if the key was held past the half
// second at which scrolling starts.
void BaseOptionsMenu::clearHold() {
    if (holdTime > 0.5) playSound("scrollMenu");
    holdTime = 0;
}

// A null bound means no limit on that side. holdValue keeps the clamped but unrounded number, so
// small steps add up while a key is held: at 0.2 per frame an int option going up from 3 still
// shows 3 after two frames and 4 after three.
void BaseOptionsMenu::storeHoldValue() {
    const std::shared_ptr<Option>& option = curOption;
    if (!option->minValue.isNull() && holdValue < option->minValue.toFloat()) holdValue = option->minValue.toFloat();
    else if (!option->maxValue.isNull() && holdValue > option->maxValue.toFloat())
        holdValue = option->maxValue.toFloat();

    const std::string type = option->get_type();
    if (type == "int") {
        option->setValue(Dynamic(static_cast<int>(std::floor(holdValue + 0.5))));
    } else {
        // With 2 decimals the power is 100, so 0.237 becomes 23.7, rounds to 24 and is stored as
        // 0.24.
        const double power = std::pow(10.0, option->decimals);
        option->setValue(Dynamic(std::floor(holdValue * power + 0.5) / power));
    }
}

// A fresh press moves the value by one changeValue. Once the key has been held for more than half
// a second, the value glides at scrollSpeed units per second instead. String options react to
// presses only.
void BaseOptionsMenu::changeValueRow(double elapsed) {
    Controls& c = controls();
    const std::string type = curOption->get_type();
    if (c.UI_LEFT() || c.UI_RIGHT()) {
        const bool pressed = c.UI_LEFT_P() || c.UI_RIGHT_P();
        if (holdTime > 0.5 || pressed) {
            if (pressed) {
                if (type == "int" || type == "float" || type == "percent") {
                    // Starts from the stored value, which drops whatever fraction an earlier
                    // scroll left in holdValue.
                    const double step =
                        c.UI_LEFT() ? -curOption->changeValue.toFloat() : curOption->changeValue.toFloat();
                    holdValue = curOption->getValue().toFloat() + step;
                    storeHoldValue();
                } else if (type == "string") {
                    const int count = curOption->options ? static_cast<int>(curOption->options->size()) : 0;
                    if (count > 0) {
                        // After a reset curOption can be -1. Right then gives the first entry, and
                        // left gives -2, which wraps to the last.
                        const int index =
                            wrapIndex(c.UI_LEFT_P() ? curOption->curOption - 1 : curOption->curOption + 1, count);
                        curOption->curOption = index;
                        curOption->setValue(Dynamic((*curOption->options)[static_cast<size_t>(index)]));
                    }
                }
                updateTextFrom(curOption);
                curOption->change();
                playSound("scrollMenu");
            } else if (type != "string") {
                holdValue += curOption->scrollSpeed * elapsed * (c.UI_LEFT() ? -1 : 1);
                storeHoldValue();
                updateTextFrom(curOption);
                curOption->change();
            }
        }
        if (type != "string") holdTime += elapsed;
    } else if (c.UI_LEFT_R() || c.UI_RIGHT_R()) {
        clearHold();
    }
}

// Puts back the defaults of every option on the page, not just the selected one.
void BaseOptionsMenu::resetRows() {
    for (const auto& option : optionsArray) {
        option->setValue(option->defaultValue);
        if (option->get_type() != "bool") {
            if (option->get_type() == "string" && option->options) {
                const std::string value = Option::textOf(option->getValue());
                const auto it = std::find(option->options->begin(), option->options->end(), value);
                // Left and right step from this index, so it has to follow the restored value; -1
                // means the default is not in the list.
                option->curOption = it == option->options->end() ? -1 : static_cast<int>(it - option->options->begin());
            }
            updateTextFrom(option);
        }
        option->change();
    }
    playSound("cancelMenu");
    reloadCheckboxes();
}

// The selection moves before values are handled, so a value key pressed in the same frame acts on
// the newly selected row.
void BaseOptionsMenu::update(double elapsed) {
    Controls& c = controls();
    if (c.UI_UP_P()) changeSelection(-1);
    if (c.UI_DOWN_P()) changeSelection(1);

    if (c.BACK()) {
        close();
        playSound("cancelMenu");
    }

    if (nextAccept <= 0 && curOption) {
        if (curOption->get_type() == "bool") {
            if (c.ACCEPT()) {
                playSound("scrollMenu");
                curOption->setValue(Dynamic(!curOption->getValue().toBool()));
                curOption->change();
                reloadCheckboxes();
            }
        } else {
            changeValueRow(elapsed);
        }
        if (c.RESET()) resetRows();
    }

    // Starts the idle dance again whenever the preview's current animation has run out.
    if (boyfriend && boyfriend->animation->curAnim() && boyfriend->animation->curAnim()->finished) boyfriend->dance();

    if (nextAccept > 0) nextAccept -= 1;
    MusicBeatSubstate::update(elapsed);
}

// Registers the class and its members by name. The 0 after changeSelection repeats the default
// argument in the header, so keep the two equal.
REFLECT_CLASS(BaseOptionsMenu, "options.BaseOptionsMenu", MusicBeatSubstate)
    .field(REFLECTED(BaseOptionsMenu::curOption))
    .field(REFLECTED(BaseOptionsMenu::curSelected))
    .field(REFLECTED(BaseOptionsMenu::optionsArray))
    .field(REFLECTED(BaseOptionsMenu::grpOptions))
    .field(REFLECTED(BaseOptionsMenu::checkboxGroup))
    .field(REFLECTED(BaseOptionsMenu::grpTexts))
    .field(REFLECTED(BaseOptionsMenu::boyfriend))
    .field(REFLECTED(BaseOptionsMenu::descBox))
    .field(REFLECTED(BaseOptionsMenu::descText))
    .field(REFLECTED(BaseOptionsMenu::title))
    .field(REFLECTED(BaseOptionsMenu::rpcTitle))
    .field(REFLECTED(BaseOptionsMenu::nextAccept))
    .field(REFLECTED(BaseOptionsMenu::holdTime))
    .field(REFLECTED(BaseOptionsMenu::holdValue))
    .method(REFLECTED(BaseOptionsMenu::addOption))
    .method(REFLECTED(BaseOptionsMenu::changeSelection), 0)
    .method(REFLECTED(BaseOptionsMenu::updateTextFrom))
    .method(REFLECTED(BaseOptionsMenu::reloadCheckboxes))
    .method(REFLECTED(BaseOptionsMenu::reloadBoyfriend))
    .method(REFLECTED(BaseOptionsMenu::clearHold))
    .method(REFLECTED(BaseOptionsMenu::update));
