// The character editor's panels: the Settings, Character and Animations pages and their widgets'
// events.

#include "editors/CharacterEditorState.h"

#include <functional>
#include <utility>

#include "Character.h"
#include "ClientPrefs.h"
#include "CoolUtil.h"
#include "HealthIcon.h"
#include "editors/CharacterEditorStateInternal.h"

#include "FlxUIDropDownMenuCustom.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Std.h"
#include "core/StringTools.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxCamera.h"
#include "ui/FlxButton.h"
#include "ui/FlxUI.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUITabMenu.h"
#include "ui/FlxUIText.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

using namespace CharacterEditorInternal;

namespace {

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }

// The indices field: two or more comma-separated pieces, each a non-negative whole number.
std::vector<int> indicesFrom(const std::string& text) {
    // The result stays empty when there are no indices to use, and addAnimationTo then registers
    // the animation by prefix alone.
    std::vector<int> out;
    const std::string trimmed = StringTools::trim(text);
    std::vector<std::string> pieces;
    size_t start = 0;
    // Splits at each comma and keeps empty pieces, so "0,,2,-1" gives four pieces, of which 0 and
    // 2 are used in the end.
    for (;;) {
        const size_t comma = trimmed.find(',', start);
        pieces.push_back(trimmed.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // A lone number is not taken as an index list, but "5," has two pieces, the second empty, and
    // gives the single index 5.
    if (pieces.size() < 2) return out;
    for (const std::string& piece : pieces) {
        if (piece.empty()) continue;
        const std::optional<int> n = Std::parseInt(piece);
        // Pieces that are no number or are negative are dropped without a message, and the rest
        // keep their order.
        if (n && *n >= 0) out.push_back(*n);
    }
    return out;
}

// A panel label, dark like the check boxes' own, so it reads on the light box.
std::shared_ptr<FlxUIText> label(double x, double y, const std::string& text) {
    auto out = std::make_shared<FlxUIText>(x, y, 0, text);
    out->color = 0xFF202020;
    return out;
}

// A stepper whose field is narrow enough for the steppers placed 60 pixels apart to leave each
// other's buttons uncovered.
std::shared_ptr<FlxUINumericStepper> narrowStepper(double x, double y, double step, double value, double min,
                                                   double max, double fieldWidth) {
    auto field = std::make_shared<FlxUIInputText>(0, 0, fieldWidth, "", 8);
    // The 0 after the range is the number of decimals, so these steppers show whole numbers.
    return std::make_shared<FlxUINumericStepper>(x, y, step, value, min, max, 0, FlxUINumericStepper::STACK_HORIZONTAL,
                                                 field);
}

}  // namespace

// --- the panels ---------------------------------------------------------------------------------

void CharacterEditorState::addSettingsUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_box.get());
    tab->name = "Settings";

    auto characterLabel = label(10, 12, "Character:");
    playableCheck_ = std::make_shared<FlxUICheckBox>(10, 60, "", "", "Playable Character", 100);
    // A name that starts with "bf" is taken to be a player. The character drop-down below uses the
    // same rule.
    playableCheck_->setChecked(StringTools::startsWith(daAnim, "bf"));
    playableCheck_->callback = [this] {
        // The click turns the character's own state over and does not read the box, so the box
        // must already match the character's side. That is why the drop-down's callback puts the
        // tick back after a refused load.
        char_->isPlayer = !char_->isPlayer;
        char_->flipX = !char_->flipX;
        updatePointerPos();
        reloadBGs();
        // The ghost copies the result instead of flipping itself, so the two cannot drift apart.
        ghostChar->flipX = char_->flipX;
    };

    charDropDown = std::make_shared<FlxUIDropDownMenuCustom>(
        10, 30, FlxUIDropDownMenuCustom::makeStrIdLabelArray({""}, true), [this](const std::string& id) {
            // The id is the index in characterList, as text. Anything unreadable or out of range
            // is ignored.
            const std::optional<int> index = Std::parseInt(id);
            if (!index || *index < 0 || size_t(*index) >= characterList.size()) return;
            // loadChar reads the name from daAnim, so it is set first; loadChar sets it back if
            // the file is refused.
            daAnim = characterList[size_t(*index)];
            const bool player = StringTools::startsWith(daAnim, "bf");
            const bool wasChecked = playableCheck_->checked();
            playableCheck_->setChecked(player);
            // A load that succeeds replaces char_ with a new object, so the same pointer
            // afterwards means refusal. Holding the old one also keeps its address from being used
            // again for the new character.
            const std::shared_ptr<Character> before = char_;
            loadChar(!playableCheck_->checked());
            // Refused (its file is broken): the box shows the side of the character still on screen.
            if (char_ == before) playableCheck_->setChecked(wasChecked);
            updatePresence();
            // Reads the folders again, which picks up files added since, and selects daAnim
            // whether or not the load went through.
            reloadCharacterDropDown();
        });
    charDropDown->set_selectedLabel(daAnim);
    reloadCharacterDropDown();

    // Opens the current character's file again, so edits not saved are lost. If the file is now
    // broken, the edited character stays.
    auto reloadCharacter = std::make_shared<FlxButton>(140, 20, "Reload Char", [this] {
        loadChar(!playableCheck_->checked());
        reloadCharacterDropDown();
    });

    auto templateCharacter = std::make_shared<FlxButton>(140, 50, "Load Template", [this] {
        // The text is parsed and converted in full before anything is changed, so a failure leaves
        // the character as it was.
        JsonResult parsed = Json::parse(TemplateCharacter);
        if (!parsed.ok()) {
            trace("CharacterEditorState: the template is not JSON: " + parsed.error);
            return;
        }
        std::string why;
        const std::optional<CharacterFile> file = CharacterFile::fromDynamic(parsed.value, why);
        if (!file) return;
        // The ghost gets the same record as the character, because its drop-down looks animations
        // up in the ghost's own animationsArray.
        for (Character* c : {char_.get(), ghostChar.get()}) {
            // Cleared first, or the offsets of animations the template lacks would stay in the
            // list on screen.
            c->animOffsets.clear();
            c->animationsArray = file->animations;
            for (const CharacterAnimation& a : c->animationsArray) {
                // An animation without offsets is given 0, 0.
                const std::vector<double> o = a.offsets.value_or(std::vector<double>());
                c->addOffset(a.anim, at(o, 0), at(o, 1));
            }
            if (!c->animationsArray.empty()) c->playAnim(c->animationsArray[0].anim, true);
            c->singDuration = file->sing_duration;
            c->positionArray = file->position;
            c->cameraPosition = file->camera_position;
            c->imageFile = file->image;
            c->jsonScale = file->scale;
            c->noAntialiasing = file->no_antialiasing;
            c->originalFlipX = file->flip_x;
            c->healthIcon = file->healthicon;
            c->healthColorArray = file->healthbar_colors;
            placeCharacter(*c);
        }
        // Must follow the loop: it loads the sheet from the new imageFile and registers the new
        // animations on it.
        reloadCharacterImage();
        reloadCharacterDropDown();
        // Brings the widgets into line with the template's values, which so far are only in the
        // character.
        reloadCharacterOptions();
        resetHealthBarColor();
        updatePointerPos();
        genBoyOffsets();
    });
    templateCharacter->color = FlxColor::RED;
    templateCharacter->label->color = FlxColor::WHITE;

    tab->add(characterLabel);
    tab->add(playableCheck_);
    tab->add(reloadCharacter);
    // Added after the check box that stands below it, so that the open list is drawn over the box.
    tab->add(charDropDown);
    tab->add(templateCharacter);
    UI_box->addGroup(tab);
}

// Needs char_ and leHealthIcon, whose values fill the widgets. Most widgets are placed from ones
// made earlier, so the order of creation matters: the icon field is at y 30 + 35 = 65, the sing
// stepper at 65 + 45 = 110 and the scale stepper at 110 + 40 = 150. Moving one moves those that
// follow from it.
void CharacterEditorState::addCharacterUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_characterbox.get());
    tab->name = "Character";

    imageInputText = std::make_shared<FlxUIInputText>(15, 30, 200, "characters/BOYFRIEND", 8);
    auto reloadImage =
        std::make_shared<FlxButton>(imageInputText->x + 210, imageInputText->y - 3, "Reload Image", [this] {
            // The name is taken from the field again at the click, so the sheet loaded is the one
            // the field shows.
            char_->imageFile = imageInputText->text();
            reloadCharacterImage();
            if (char_->animation->curAnim()) char_->playAnim(char_->animation->name(), true);
        });
    auto decideIconColor = std::make_shared<FlxButton>(reloadImage->x, reloadImage->y + 30, "Get Icon Color", [this] {
        // The colour comes packed, and each part is shifted down and masked: 0xFF31B0D1 gives 49,
        // 176 and 209.
        const uint32_t c = CoolUtil::dominantColor(*leHealthIcon);
        healthColorStepperR->setValue((c >> 16) & 0xFF);
        healthColorStepperG->setValue((c >> 8) & 0xFF);
        healthColorStepperB->setValue(c & 0xFF);
        // The change events are sent by hand, because it is through getEvent that a stepper's
        // value reaches healthColorArray and the bar. Each event carries one channel, so all three
        // are needed.
        getEvent(FlxUINumericStepper::CHANGE_EVENT, dynamicOf(healthColorStepperR), Dynamic());
        getEvent(FlxUINumericStepper::CHANGE_EVENT, dynamicOf(healthColorStepperG), Dynamic());
        getEvent(FlxUINumericStepper::CHANGE_EVENT, dynamicOf(healthColorStepperB), Dynamic());
    });
    healthIconInputText =
        std::make_shared<FlxUIInputText>(15, imageInputText->y + 35, 75, leHealthIcon->getCharacter(), 8);
    singDurationStepper = std::make_shared<FlxUINumericStepper>(15, healthIconInputText->y + 45, 0.1, 4, 0, 999, 1);
    // The lower limit of 0.05 keeps the scale above zero, where the character would have no size.
    scaleStepper = std::make_shared<FlxUINumericStepper>(15, singDurationStepper->y + 40, 0.1, 1, 0.05, 10, 1);
    flipXCheckBox =
        std::make_shared<FlxUICheckBox>(singDurationStepper->x + 80, singDurationStepper->y, "", "", "Flip X", 50);
    // A player is shown with the file's flip inverted, so inverting it again gives the value the
    // file holds.
    flipXCheckBox->setChecked(char_->isPlayer ? !char_->flipX : char_->flipX);
    // Turns over the flip that is saved, then works out the one shown. For a player, a click that
    // takes originalFlipX from false to true takes flipX from true to false.
    flipXCheckBox->callback = [this] {
        char_->originalFlipX = !char_->originalFlipX;
        char_->flipX = char_->isPlayer ? !char_->originalFlipX : char_->originalFlipX;
        ghostChar->flipX = char_->flipX;
    };
    noAntialiasingCheckBox =
        std::make_shared<FlxUICheckBox>(flipXCheckBox->x, flipXCheckBox->y + 40, "", "", "No Antialiasing", 80);
    noAntialiasingCheckBox->setChecked(char_->noAntialiasing);
    noAntialiasingCheckBox->callback = [this] {
        // Smoothing needs both the character and the player's preference to allow it. Only
        // noAntialiasing is saved, so the preference does not get into the file.
        char_->antialiasing = !noAntialiasingCheckBox->checked() && ClientPrefs::globalAntialiasing;
        char_->noAntialiasing = noAntialiasingCheckBox->checked();
        ghostChar->antialiasing = char_->antialiasing;
    };
    // The position steppers move by 10, and a missing entry in the list starts them at 0.
    positionXStepper =
        narrowStepper(flipXCheckBox->x + 110, flipXCheckBox->y, 10, at(char_->positionArray, 0), -9000, 9000, 28);
    positionYStepper =
        narrowStepper(positionXStepper->x + 60, positionXStepper->y, 10, at(char_->positionArray, 1), -9000, 9000, 28);
    positionCameraXStepper =
        narrowStepper(positionXStepper->x, positionXStepper->y + 40, 10, at(char_->cameraPosition, 0), -9000, 9000, 28);
    positionCameraYStepper =
        narrowStepper(positionYStepper->x, positionYStepper->y + 40, 10, at(char_->cameraPosition, 1), -9000, 9000, 28);
    auto saveCharacterButton = std::make_shared<FlxButton>(reloadImage->x, noAntialiasingCheckBox->y + 40,
                                                           "Save Character", [this] { saveCharacter(); });
    // The three colour steppers share the Save button's row, 65 pixels apart, and are held to 0 to
    // 255.
    healthColorStepperR =
        narrowStepper(singDurationStepper->x, saveCharacterButton->y, 20, at(char_->healthColorArray, 0), 0, 255, 32);
    healthColorStepperG = narrowStepper(singDurationStepper->x + 65, saveCharacterButton->y, 20,
                                        at(char_->healthColorArray, 1), 0, 255, 32);
    healthColorStepperB = narrowStepper(singDurationStepper->x + 130, saveCharacterButton->y, 20,
                                        at(char_->healthColorArray, 2), 0, 255, 32);

    // Each label stands 18 pixels above the widget it names and takes its place from it, so this
    // comes after all the widgets are made.
    for (const auto& [x, y, text] : std::vector<std::tuple<double, double, std::string>>{
             {15, imageInputText->y - 18, "Image file name:"},
             {15, healthIconInputText->y - 18, "Health icon name:"},
             {15, singDurationStepper->y - 18, "Sing Animation length:"},
             {15, scaleStepper->y - 18, "Scale:"},
             {positionXStepper->x, positionXStepper->y - 18, "Character X/Y:"},
             {positionCameraXStepper->x, positionCameraXStepper->y - 18, "Camera X/Y:"},
             {healthColorStepperR->x, healthColorStepperR->y - 18, "Health bar R/G/B:"}})
        tab->add(label(x, y, text));
    tab->add(imageInputText);
    tab->add(reloadImage);
    tab->add(decideIconColor);
    tab->add(healthIconInputText);
    tab->add(singDurationStepper);
    tab->add(scaleStepper);
    tab->add(flipXCheckBox);
    tab->add(noAntialiasingCheckBox);
    tab->add(positionXStepper);
    tab->add(positionYStepper);
    tab->add(positionCameraXStepper);
    tab->add(positionCameraYStepper);
    tab->add(healthColorStepperR);
    tab->add(healthColorStepperG);
    tab->add(healthColorStepperB);
    tab->add(saveCharacterButton);
    UI_characterbox->addGroup(tab);
}

// The text fields, the framerate and the loop box hold a draft. They reach the character only
// through Add/Update, while Remove reads just the name.
void CharacterEditorState::addAnimationsUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_characterbox.get());
    tab->name = "Animations";

    animationInputText = std::make_shared<FlxUIInputText>(15, 85, 80, "", 8);
    animationNameInputText =
        std::make_shared<FlxUIInputText>(animationInputText->x, animationInputText->y + 35, 150, "", 8);
    animationIndicesInputText =
        std::make_shared<FlxUIInputText>(animationNameInputText->x, animationNameInputText->y + 40, 250, "", 8);
    animationNameFramerate =
        std::make_shared<FlxUINumericStepper>(animationInputText->x + 170, animationInputText->y, 1, 24, 0, 240, 0);
    animationLoopCheckBox = std::make_shared<FlxUICheckBox>(
        animationNameInputText->x + 170, animationNameInputText->y - 1, "", "", "Should it Loop?", 100);

    animationDropDown = std::make_shared<FlxUIDropDownMenuCustom>(
        15, animationInputText->y - 55, FlxUIDropDownMenuCustom::makeStrIdLabelArray({""}, true),
        [this](const std::string& id) {
            // The id is the index in animationsArray. Out-of-range ids are ignored, among them
            // that of the "NO ANIMATIONS" entry, which stands when the list is empty.
            const std::optional<int> index = Std::parseInt(id);
            if (!index || *index < 0 || size_t(*index) >= char_->animationsArray.size()) return;
            // Choosing an entry only fills the fields; the animation on screen goes on.
            const CharacterAnimation& a = char_->animationsArray[size_t(*index)];
            animationInputText->setText(a.anim);
            animationNameInputText->setText(a.name);
            animationLoopCheckBox->setChecked(a.loop);
            animationNameFramerate->setValue(a.fps);
            // Written as comma-separated numbers, the form indicesFrom reads: {0, 1, 2} becomes
            // "0,1,2".
            animationIndicesInputText->setText(joined(a.indices));
        });

    ghostDropDown = std::make_shared<FlxUIDropDownMenuCustom>(
        animationDropDown->x + 150, animationInputText->y - 55,
        FlxUIDropDownMenuCustom::makeStrIdLabelArray({""}, true), [this](const std::string& id) {
            // Id 0 is the blank entry, and an id that cannot be read counts as it, so both leave
            // the ghost hidden.
            const int index = Std::parseInt(id).value_or(0);
            ghostChar->visible = false;
            char_->alpha = 1;
            // The ghost's own list, read within its length.
            if (index > 0 && size_t(index) <= ghostChar->animationsArray.size()) {
                ghostChar->visible = true;
                // The blank entry puts the ids one ahead of the array: id 3 plays entry 2.
                ghostChar->playAnim(ghostChar->animationsArray[size_t(index - 1)].anim, true);
                // The character is made slightly see-through while a ghost shows, with the same
                // value as in reloadGhost.
                char_->alpha = 0.85;
            }
        });

    auto addUpdateButton = std::make_shared<FlxButton>(70, animationIndicesInputText->y + 30, "Add/Update",
                                                       [this] { addUpdateAnimation(); });

    auto removeButton =
        std::make_shared<FlxButton>(180, animationIndicesInputText->y + 30, "Remove", [this] { removeAnimation(); });

    for (const auto& [x, y, text] : std::vector<std::tuple<double, double, std::string>>{
             {animationDropDown->x, animationDropDown->y - 18, "Animations:"},
             {ghostDropDown->x, ghostDropDown->y - 18, "Animation Ghost:"},
             {animationInputText->x, animationInputText->y - 18, "Animation name:"},
             {animationNameFramerate->x, animationNameFramerate->y - 18, "Framerate:"},
             {animationNameInputText->x, animationNameInputText->y - 18, "Animation on .XML/.TXT file:"},
             {animationIndicesInputText->x, animationIndicesInputText->y - 18, "ADVANCED - Animation Indices:"}})
        tab->add(label(x, y, text));
    tab->add(animationInputText);
    tab->add(animationNameInputText);
    tab->add(animationIndicesInputText);
    tab->add(animationNameFramerate);
    tab->add(animationLoopCheckBox);
    tab->add(addUpdateButton);
    tab->add(removeButton);
    // The drop-downs go in after the fields that stand below them, so that an open list is drawn
    // over those.
    tab->add(ghostDropDown);
    tab->add(animationDropDown);
    UI_characterbox->addGroup(tab);
}

// Adds the animation described by the fields, or replaces the one of the same name: the old record
// is taken out and a new one is made, keeping the offsets and extra keys of the old.
void CharacterEditorState::addUpdateAnimation() {
    const std::vector<int> indices = indicesFrom(animationIndicesInputText->text());
    std::vector<CharacterAnimation>& list = char_->animationsArray;
    // curAnim is an index, and the loop below shifts the list, so the name it stands for is copied
    // first.
    const std::string shown =
        curAnim >= 0 && size_t(curAnim) < list.size() ? list[size_t(curAnim)].anim : std::string();
    const std::string name = animationInputText->text();

    // A new animation starts at 0, 0; when one is replaced, its own offsets take over below.
    std::optional<std::vector<double>> offsets = std::vector<double>{0, 0};
    Dynamic extra;
    // Runs from the end, so that erasing an entry does not move those still to be visited. If
    // several share the name, all go, and the offsets kept are those of the earliest.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].anim != name) continue;
        offsets = list[i].offsets;
        // A mod's own keys of the record go with it to the updated one.
        if (list[i].extra.isObject()) extra = list[i].extra;
        // The old animation must leave the controller before one of the same name is added with
        // other frames.
        if (char_->animation->exists(name)) char_->animation->remove(name);
        list.erase(list.begin() + std::ptrdiff_t(i));
    }

    CharacterAnimation made;
    made.anim = name;
    made.name = animationNameInputText->text();
    // The stepper holds a double and the record a whole number of frames per second.
    made.fps = roundHalfUp(animationNameFramerate->value());
    made.loop = animationLoopCheckBox->checked();
    made.indices = indices;
    made.offsets = offsets;
    made.extra = extra;
    addAnimationTo(*char_, made);
    // Offsets already set for this name are left alone, so an update does not undo the placing
    // done so far.
    if (!char_->animOffsets.count(made.anim)) char_->addOffset(made.anim, 0, 0);
    // An updated animation moves to the end: updating idle in idle, left, right gives left, right,
    // idle. Indices taken before this point no longer fit the list.
    list.push_back(made);

    // The picture changes only if the animation on screen is the one edited. If the new prefix or
    // indices match no frames, the first playable animation is shown instead, and curAnim follows
    // it.
    if (shown == name) {
        if (hasFrames(*char_, name)) {
            char_->playAnim(name, true);
        } else {
            const int first = firstPlayableAnimation();
            // With nothing playable the index is -1, and nothing is played.
            if (first >= 0) {
                char_->playAnim(list[size_t(first)].anim, true);
                curAnim = first;
            }
        }
    }
    // Also passes the new list on to the ghost, by way of reloadGhost.
    reloadAnimationDropDown();
    genBoyOffsets();
    trace("Added/Updated animation: " + name);
}

// Goes by the name typed in the field, not by the drop-down's choice. A name not in the list does
// nothing.
void CharacterEditorState::removeAnimation() {
    std::vector<CharacterAnimation>& list = char_->animationsArray;
    const std::string name = animationInputText->text();
    auto found = std::find_if(list.begin(), list.end(), [&](const CharacterAnimation& a) { return a.anim == name; });
    if (found == list.end()) return;
    FlxAnimation* current = char_->animation->curAnim();
    // Must be found out before the removal below, which takes the animation out of the controller.
    const bool wasShown = current && current->name == found->anim;
    if (char_->animation->exists(found->anim)) char_->animation->remove(found->anim);
    char_->animOffsets.erase(found->anim);
    // Erased last, because found points into the list and the lines above still read the name
    // through it.
    list.erase(found);
    // Something else must be shown in place of the removed animation; with the list now empty
    // there is nothing to play.
    if (wasShown && !list.empty()) char_->playAnim(list.front().anim, true);
    reloadAnimationDropDown();
    genBoyOffsets();
    trace("Removed animation: " + name);
}

// Passes a widget's change on to the setter for that value. Events that come before there is a
// character are dropped.
void CharacterEditorState::getEvent(const std::string& name, const Dynamic& sender, const Dynamic&,
                                    const std::vector<Dynamic>&) {
    if (!char_) return;
    if (name == FlxUIInputText::CHANGE_EVENT) {
        // The sender is compared by address. The text fields of the Animations page match neither
        // test, and so change nothing until Add/Update or Remove reads them.
        FlxUIInputText* field = dynamicPtr<FlxUIInputText>(sender);
        if (field && field == healthIconInputText.get()) setHealthIcon(field->text());
        else if (field && field == imageInputText.get()) setImageFile(field->text());
        return;
    }
    if (name != FlxUINumericStepper::CHANGE_EVENT) return;
    FlxUINumericStepper* stepper = dynamicPtr<FlxUINumericStepper>(sender);
    if (!stepper) return;
    // Pairs each stepper with its edit. A widget not yet built is null here and cannot match,
    // since the sender is known not to be null. The framerate stepper is left out because
    // Add/Update reads it. A new stepper that edits the character needs a row here.
    const std::pair<FlxUINumericStepper*, std::function<void(double)>> edits[] = {
        {scaleStepper.get(), [this](double v) { setScale(v); }},
        {positionXStepper.get(), [this](double v) { setPosition(0, v); }},
        {positionYStepper.get(), [this](double v) { setPosition(1, v); }},
        {singDurationStepper.get(), [this](double v) { setSingDuration(v); }},
        {positionCameraXStepper.get(), [this](double v) { setCameraPosition(0, v); }},
        {positionCameraYStepper.get(), [this](double v) { setCameraPosition(1, v); }},
        {healthColorStepperR.get(), [this](double v) { setHealthColor(0, v); }},
        {healthColorStepperG.get(), [this](double v) { setHealthColor(1, v); }},
        {healthColorStepperB.get(), [this](double v) { setHealthColor(2, v); }},
    };
    for (const auto& [widget, edit] : edits)
        if (widget == stepper) {
            edit(stepper->value());
            return;
        }
}

// Runs on each change of the text, so the icon and the presence follow the typing, and half-typed
// names are tried too.
void CharacterEditorState::setHealthIcon(const std::string& icon) {
    leHealthIcon->changeIcon(icon);
    char_->healthIcon = icon;
    updatePresence();
}

// Only notes the name. The sheet is loaded by the next reloadCharacterImage, from the Reload Image
// button or a change of scale.
void CharacterEditorState::setImageFile(const std::string& image) { char_->imageFile = image; }

void CharacterEditorState::setScale(double scale) {
    // Comes before the width is read, so that the new scale is applied to the sheet as freshly
    // loaded. It also clears the ghost's label, so changing the scale hides the ghost.
    reloadCharacterImage();
    char_->jsonScale = scale;
    // The target width is cut to whole pixels: 401 wide at scale 1.5 gives 601. The height follows
    // in proportion.
    char_->setGraphicSize(std::trunc(char_->width * char_->jsonScale));
    // setGraphicSize changes only the scale; the hitbox has to be brought up to the new size
    // separately.
    char_->updateHitbox();
    // The ghost takes the character's jsonScale, as its own is not updated here.
    ghostChar->setGraphicSize(std::trunc(ghostChar->width * char_->jsonScale));
    ghostChar->updateHitbox();
    reloadGhost();
    updatePointerPos();
    if (char_->animation->curAnim()) char_->playAnim(char_->animation->name(), true);
}

void CharacterEditorState::setSingDuration(double steps) { char_->singDuration = steps; }

void CharacterEditorState::setPosition(size_t axis, double value) {
    // Lengthens a short list with zeros: setting axis 1 to 350 on an empty list gives {0, 350}.
    // The entry read just below therefore exists.
    put(char_->positionArray, axis, value);
    // The same sum as in placeCharacter; if they differed, the character would jump when next
    // loaded.
    if (axis == 0) char_->x = char_->positionArray[0] + OFFSET_X + 100;
    else char_->y = char_->positionArray[1];
    updatePointerPos();
}

// The character stays where it is; only the pointer is brought up to date.
void CharacterEditorState::setCameraPosition(size_t axis, double value) {
    put(char_->cameraPosition, axis, value);
    updatePointerPos();
}

void CharacterEditorState::setHealthColor(size_t channel, double value) {
    // Channels 0, 1 and 2 are red, green and blue, in the order tintHealthBar reads them. The list
    // must be written first, because the tint is made from it and not from the steppers.
    put(char_->healthColorArray, channel, roundHalfUp(value));
    tintHealthBar();
}
