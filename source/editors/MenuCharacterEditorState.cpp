/*
 * Edits one JSON record, characterFile, and previews it in one of three story-menu slots. Arrow
 * keys, text events, the flip box and the stepper write into the record; reloadSelectedCharacter
 * and updateOffset read it back onto the slot that curTypeSelected picks, so a save writes the
 * record and not the sprite's state. create has to build the record, the slots, txtOffsets and the
 * checkboxes before updateCharTypeBox draws the first preview. Loading swaps in a whole new
 * record, then refreshes preview and widgets from it. The dialog's outcomes arrive in the onLoad
 * and onSave methods, which pass them on to _file.
 */
#include "editors/MenuCharacterEditorState.h"

#include "DiscordClient.h"
#include "MenuCharacter.h"
#include "MenuNotice.h"
#include "Paths.h"
#include "editors/EditorFileDialog.h"
#include "editors/EditorKeys.h"
#include "editors/MasterEditorMenu.h"

#include "core/ClassBuilder.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/StringTools.h"
#include "flixel/FlxSprite.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "gfx/FlxAtlasFrames.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"
#include "sys/FileReference.h"
#include "ui/FlxButton.h"
#include "ui/FlxUI.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUITabMenu.h"
#include "ui/FlxUIText.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

using EditorKeys::justPressed;
using EditorKeys::pressed;

std::shared_ptr<FlxUIText> label(double x, double y, const std::string& text) {
    auto out = std::make_shared<FlxUIText>(x, y, 0, text);
    out->color = 0xFF202020;
    return out;
}

// A value that is missing or not a string reads as "", so a number stored under "image" is not
// converted. Only the value is checked: the record itself has to be an object.
std::string textOf(const Dynamic& record, const char* key) {
    const Dynamic& v = record.asObject().get(key);
    return v.isString() ? v.asString() : std::string();
}

// Anything that is not a number at that index reads as 0: no list, a short list or a string. A
// position of [12] therefore reads as 12 and 0.
double numberAt(const Dynamic& list, size_t i) {
    if (!list.isArray() || i >= list.asArray().size() || !list.asArray()[i].isNumber()) return 0;
    return list.asArray()[i].toFloat();
}

const char* const HELP_TEXT = "Arrow Keys - Change Offset (Hold shift for 10x speed)\n\t\t\t\n"
                              "Space - Play \"Start Press\" animation (Boyfriend Character Type)";

}  // namespace

MenuCharacterEditorState::MenuCharacterEditorState() = default;
MenuCharacterEditorState::~MenuCharacterEditorState() = default;

// Each call builds a new record with its own position array, so pixels moved in one record cannot
// reach the defaults that onLoadComplete fills gaps from.
Dynamic MenuCharacterEditorState::defaultCharacterFile() {
    Dynamic file = Dynamic::object();
    DynObject& o = file.asObject();
    o.set("idle_anim", Dynamic("M Dad Idle"));
    o.set("image", Dynamic("Menu_Dad"));
    o.set("position", Dynamic::array(DynArray{Dynamic(0), Dynamic(0)}));
    o.set("flipX", Dynamic(false));
    o.set("scale", Dynamic(1.0));
    o.set("confirm_anim", Dynamic("M Dad Idle"));
    return file;
}

// Takes what follows the last underscore, or the whole name when there is none, then lowers it and
// drops its spaces: " Menu_Big Dad " is trimmed, cut to "Big Dad" and becomes "bigdad". A name
// that ends in an underscore leaves an empty stem, which goes to EditorFileDialog::suggestedName
// as it is.
std::string MenuCharacterEditorState::suggestedFileName(const std::string& image) {
    const std::string trimmed = StringTools::trim(image);
    const size_t underscore = trimmed.rfind('_');
    std::string stem = underscore == std::string::npos ? trimmed : trimmed.substr(underscore + 1);
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold for non-ASCII bytes.
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    stem.erase(std::remove(stem.begin(), stem.end(), ' '), stem.end());
    return EditorFileDialog::suggestedName(stem);
}

// Gives a borrowed pointer; the group keeps ownership. It is null before create has made the group
// and when curTypeSelected, which can also be set by name, is out of range. The negative test has
// to come before the cast to size_t, which would turn -1 into a huge index.
MenuCharacter* MenuCharacterEditorState::selectedSlot() const {
    if (!grpWeekCharacters || curTypeSelected < 0 || size_t(curTypeSelected) >= grpWeekCharacters->members.size())
        return nullptr;
    return grpWeekCharacters->members[size_t(curTypeSelected)].get();
}

void MenuCharacterEditorState::create() {
    // Set first, because addCharacterUI fills its text fields from this record.
    characterFile = defaultCharacterFile();
    DiscordClient::changePresence("Menu Character Editor", "Editting: " + textOf(characterFile, "image"));

    const double W = FlxG::width;
    grpWeekCharacters = std::make_shared<FlxTypedGroup<MenuCharacter>>();
    for (size_t i = 0; i < 3; ++i) {
        // The slots stand a quarter of the screen apart: at a width of 1280 their x values are
        // 170, 490 and 810.
        auto slot = std::make_shared<MenuCharacter>(W * 0.25 * double(1 + i) - 150, defaultCharacters[i]);
        slot->y += 70;
        slot->alpha = 0.2;
        grpWeekCharacters->add(slot);
    }

    // Added ahead of the slots so that the characters are drawn in front of the band.
    auto band = std::make_shared<FlxSprite>(0, 56);
    band->makeGraphic(int(W), 386, 0xFFF9CF51);
    add(band);
    add(grpWeekCharacters);

    txtOffsets = std::make_shared<FlxText>(20, 10, 0, "[0, 0]", 32);
    txtOffsets->setFormat("VCR OSD Mono", 32, FlxColor::WHITE, FlxTextAlign::CENTER);
    txtOffsets->alpha = 0.7;
    add(txtOffsets);

    auto tipText = std::make_shared<FlxText>(0, 540, W, HELP_TEXT, 16);
    tipText->setFormat(Paths::font("vcr.ttf"), 16, FlxColor::WHITE, FlxTextAlign::CENTER);
    tipText->scrollFactor = FlxPoint(0, 0);
    add(tipText);

    addEditorBox();

    // Added after the boxes and buttons, so a message is drawn over them.
    notice_ = MenuNotice::forEditor("MenuCharacterEditorState");
    add(notice_);

    if (FlxG::mouse) FlxG::mouse->setVisible(true);
    // Runs the whole chain once: checkboxes, default characters, the record on the selected slot,
    // then the offset text. Moved above addEditorBox or the making of txtOffsets, it would use
    // null pointers.
    updateCharTypeBox();
    MusicBeatState::create();
}

// The dialog helper was given this editor's pointer, so it is told to leave before the base class
// tears the state down.
void MenuCharacterEditorState::destroy() {
    _file.leave();
    MusicBeatState::destroy();
}

void MenuCharacterEditorState::addEditorBox() {
    UI_typebox =
        std::make_shared<FlxUITabMenu>(nullptr, std::vector<StrNameLabel>{{"Character Type", "Character Type"}}, true);
    // Resized before it is placed, since y is worked out from the box's height. A box 180 high on
    // a screen of 720 lands at y 490.
    UI_typebox->resize(120, 180);
    UI_typebox->x = 100;
    UI_typebox->y = FlxG::height - UI_typebox->height - 50;
    UI_typebox->scrollFactor = FlxPoint(0, 0);
    // addTypeUI hangs its tab on UI_typebox, so the box has to exist by now; the same holds for
    // addCharacterUI and UI_mainbox.
    addTypeUI();
    add(UI_typebox);

    UI_mainbox = std::make_shared<FlxUITabMenu>(nullptr, std::vector<StrNameLabel>{{"Character", "Character"}}, true);
    UI_mainbox->resize(240, 180);
    UI_mainbox->x = FlxG::width - UI_mainbox->width - 100;
    UI_mainbox->y = FlxG::height - UI_mainbox->height - 50;
    UI_mainbox->scrollFactor = FlxPoint(0, 0);
    addCharacterUI();
    add(UI_mainbox);

    auto loadButton = std::make_shared<FlxButton>(0, 480, "Load Character", [this] { loadCharacter(); });
    // Centring overwrites x, so the shift has to follow it. With the two shifts of 60 the buttons
    // end up 120 pixels apart; in the other order both would sit in the middle, one over the
    // other.
    loadButton->screenCenter(FlxAxes::X);
    loadButton->x -= 60;
    add(loadButton);

    auto saveButton = std::make_shared<FlxButton>(0, 480, "Save Character", [this] { saveCharacter(); });
    saveButton->screenCenter(FlxAxes::X);
    saveButton->x += 60;
    add(saveButton);
}

void MenuCharacterEditorState::addTypeUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_typebox.get());
    // Has to equal the name in the box's tab list, which is how the tab menu matches a group to
    // its tab.
    tab->name = "Character Type";

    // Makes the three boxes behave like radio buttons: a click stores the type, and
    // updateCharTypeBox sets all three again. Clicking the box that is already on therefore turns
    // it back on. The type is captured by value because the callback outlives this call.
    auto choose = [this](int type) {
        return [this, type] {
            curTypeSelected = type;
            updateCharTypeBox();
        };
    };
    opponentCheckbox = std::make_shared<FlxUICheckBox>(10, 20, "", "", "Opponent", 100);
    opponentCheckbox->callback = choose(0);
    boyfriendCheckbox =
        std::make_shared<FlxUICheckBox>(opponentCheckbox->x, opponentCheckbox->y + 40, "", "", "Boyfriend", 100);
    boyfriendCheckbox->callback = choose(1);
    girlfriendCheckbox =
        std::make_shared<FlxUICheckBox>(boyfriendCheckbox->x, boyfriendCheckbox->y + 40, "", "", "Girlfriend", 100);
    girlfriendCheckbox->callback = choose(2);

    tab->add(opponentCheckbox);
    tab->add(boyfriendCheckbox);
    tab->add(girlfriendCheckbox);
    UI_typebox->addGroup(tab);
}

// Each row is placed from the one above it, so moving the image field moves the rest: the fields
// stand at y 20, 55 and 90, the flip box and the reload button at 120.
void MenuCharacterEditorState::addCharacterUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_mainbox.get());
    tab->name = "Character";

    imageInputText = std::make_shared<FlxUIInputText>(10, 20, 80, textOf(characterFile, "image"), 8);
    blockPressWhileTypingOn.push_back(imageInputText);
    idleInputText =
        std::make_shared<FlxUIInputText>(10, imageInputText->y + 35, 100, textOf(characterFile, "idle_anim"), 8);
    blockPressWhileTypingOn.push_back(idleInputText);
    confirmInputText =
        std::make_shared<FlxUIInputText>(10, idleInputText->y + 35, 100, textOf(characterFile, "confirm_anim"), 8);
    blockPressWhileTypingOn.push_back(confirmInputText);

    flipXCheckbox = std::make_shared<FlxUICheckBox>(10, confirmInputText->y + 30, "", "", "Flip X", 100);
    // Writes to the sprite as well as to the record, so the flip shows at once without loading the
    // sheet again. The record is updated even when no slot is selected.
    flipXCheckbox->callback = [this] {
        if (MenuCharacter* slot = selectedSlot()) slot->flipX = flipXCheckbox->checked();
        characterFile.asObject().set("flipX", Dynamic(flipXCheckbox->checked()));
    };
    auto reloadImageButton = std::make_shared<FlxButton>(140, confirmInputText->y + 30, "Reload Char",
                                                         [this] { reloadSelectedCharacter(); });
    // Steps by 0.05 from a start of 1, between 0.1 and 30, with two decimals. Its changes come in
    // through getEvent, not through a callback.
    scaleStepper = std::make_shared<FlxUINumericStepper>(140, imageInputText->y, 0.05, 1, 0.1, 30, 2);

    tab->add(label(10, imageInputText->y - 18, "Image file name:"));
    tab->add(label(10, idleInputText->y - 18, "Idle animation on the .XML:"));
    tab->add(label(scaleStepper->x, scaleStepper->y - 18, "Scale:"));
    tab->add(flipXCheckbox);
    tab->add(reloadImageButton);
    tab->add(label(10, confirmInputText->y - 18, "Start Press animation on the .XML:"));
    tab->add(imageInputText);
    tab->add(idleInputText);
    tab->add(confirmInputText);
    tab->add(scaleStepper);
    UI_mainbox->addGroup(tab);
}

// Brings the checkboxes in line with curTypeSelected and then redraws all slots. A value outside 0
// to 2 leaves the boxes off, and with three slots none of them shows the record.
void MenuCharacterEditorState::updateCharTypeBox() {
    opponentCheckbox->setChecked(false);
    boyfriendCheckbox->setChecked(false);
    girlfriendCheckbox->setChecked(false);
    switch (curTypeSelected) {
        case 0:
            opponentCheckbox->setChecked(true);
            break;
        case 1:
            boyfriendCheckbox->setChecked(true);
            break;
        case 2:
            girlfriendCheckbox->setChecked(true);
            break;
        default:
            break;
    }
    updateCharacters();
}

void MenuCharacterEditorState::updateCharacters() {
    // Stops at the shorter of the two lists, as both can be reached by name and need not stay the
    // same length.
    for (size_t i = 0; i < grpWeekCharacters->members.size() && i < defaultCharacters.size(); ++i) {
        MenuCharacter& slot = *grpWeekCharacters->members[i];
        slot.alpha = 0.2;
        // reloadSelectedCharacter puts other frames on a slot without changing its character name,
        // so the name does not tell what the slot shows. Blanking it keeps changeCharacter from
        // finding the default name already in place.
        slot.character = std::string();
        slot.changeCharacter(defaultCharacters[i]);
    }
    // Comes last: the loop has just dimmed every slot and given it a default character, and this
    // puts the record back on the selected one at full alpha.
    reloadSelectedCharacter();
}

// Rebuilds the selected slot from the record alone. It is called after a change of type, scale or
// file and by the "Reload Char" button, and does nothing when no slot is selected.
void MenuCharacterEditorState::reloadSelectedCharacter() {
    MenuCharacter* slot = selectedSlot();
    if (!slot) return;
    slot->alpha = 1;
    // The frames go first, since addByPrefix looks its prefix up among the names of the frames now
    // on the sprite.
    slot->setFrames(Paths::getSparrowAtlas("menucharacters/" + textOf(characterFile, "image")));
    slot->animation->addByPrefix("idle", textOf(characterFile, "idle_anim"), 24);
    // Only type 1, the boyfriend, gets this animation. It does not loop, so it can finish, which
    // is what update waits for before going back to "idle".
    if (curTypeSelected == 1) slot->animation->addByPrefix("confirm", textOf(characterFile, "confirm_anim"), 24, false);

    const Dynamic& flip = characterFile.asObject().get("flipX");
    // A flipX that is not a bool counts as false, just as a scale that is not a number counts as 1
    // below.
    slot->flipX = flip.isBool() && flip.asBool();
    const Dynamic& scale = characterFile.asObject().get("scale");
    const double factor = scale.isNumber() ? scale.toFloat() : 1;
    slot->scale.set(factor, factor);
    // Needs the new scale, and sets the sprite's offset itself: a frame 100 wide at scale 2 gets
    // an offset x of -50. That is why updateOffset has to run after it, to put the record's pair
    // back.
    slot->updateHitbox();
    slot->animation->play("idle");
    updateOffset();
    DiscordClient::changePresence("Menu Character Editor", "Editting: " + textOf(characterFile, "image"));
}

// A sprite's offset is subtracted from its position when drawn, so larger numbers move the
// character left and up. The text shows the stored array itself, or [0,0] when there is none,
// matching the zeros numberAt gives.
void MenuCharacterEditorState::updateOffset() {
    const Dynamic& position = characterFile.asObject().get("position");
    if (MenuCharacter* slot = selectedSlot()) slot->offset.set(numberAt(position, 0), numberAt(position, 1));
    txtOffsets->setText(position.isArray() ? Json::stringify(position) : std::string("[0,0]"));
}

void MenuCharacterEditorState::update(double elapsed) {
    // Read once, before ENTER takes the focus away, so the frame in which ENTER ends the typing
    // still counts as typing and no shortcut fires in it.
    const std::shared_ptr<FlxUIInputText> typing = EditorKeys::typingIn();
    if (typing && justPressed(FlxKey::ENTER)) typing->setHasFocus(false);
    if (!typing) {
        // There is no return after the switch, so the rest of this update still runs on this
        // editor.
        if (justPressed(FlxKey::ESCAPE)) {
            MusicBeatState::switchState(std::make_shared<MasterEditorMenu>());
            FlxG::sound->playMusic(Paths::music("freakyMenu"));
        }

        const int step = pressed(FlxKey::SHIFT) ? 10 : 1;
        // Each row holds a key, the index in the pair and a direction. LEFT adds because the
        // offset is subtracted when drawn: with shift, LEFT turns [5, 0] into [15, 0] and the
        // character moves 10 pixels left. Two arrows pressed in one frame are both applied, the
        // second to the result of the first.
        const int moves[][3] = {
            {FlxKey::LEFT, 0, 1}, {FlxKey::RIGHT, 0, -1}, {FlxKey::UP, 1, 1}, {FlxKey::DOWN, 1, -1}};
        for (const auto& move : moves) {
            if (!justPressed(move[0])) continue;
            // The pair is kept in whole pixels once it is moved; a pair that is not one is
            // started again from [0, 0].
            DynObject& record = characterFile.asObject();
            const Dynamic position = record.get("position");
            // Truncation goes toward zero: [12.7, -3.5] starts from 12 and -3, and RIGHT makes it
            // [11, -3].
            const int x = int(std::trunc(numberAt(position, 0))), y = int(std::trunc(numberAt(position, 1)));
            int pair[2] = {x, y};
            pair[move[1]] += step * move[2];
            // The write goes through the local Dynamic, so it counts on that sharing its array
            // with the record; elements after the second are kept. A shorter array such as [7] is
            // replaced by a new pair that still starts from the 7: LEFT gives [8, 0].
            if (position.isArray() && position.asArray().size() >= 2) {
                position.asArray()[0] = Dynamic(pair[0]);
                position.asArray()[1] = Dynamic(pair[1]);
            } else {
                record.set("position", Dynamic::array(DynArray{Dynamic(pair[0]), Dynamic(pair[1])}));
            }
            updateOffset();
        }
        // Limited to type 1 because no other slot is given a "confirm" animation. The true
        // restarts it from the first frame when it is already playing.
        if (justPressed(FlxKey::SPACE) && curTypeSelected == 1) {
            if (MenuCharacter* slot = selectedSlot()) slot->animation->play("confirm", true);
        }
    }

    // Runs while a field has the focus too, and whichever type is selected. curAnim is tested
    // first, so the name is only asked for when there is an animation.
    if (grpWeekCharacters->members.size() > 1) {
        MenuCharacter& boyfriend = *grpWeekCharacters->members[1];
        if (boyfriend.animation->curAnim() && boyfriend.animation->name() == "confirm" &&
            boyfriend.animation->finished())
            boyfriend.animation->play("idle", true);
    }
    MusicBeatState::update(elapsed);
}

// Tells the widgets apart by address, not by name. Text changes only go into the record, so a
// half-typed sheet name is not loaded; the preview follows with "Reload Char". A new scale is
// shown at once.
void MenuCharacterEditorState::getEvent(const std::string& name, const Dynamic& sender, const Dynamic&,
                                        const std::vector<Dynamic>&) {
    DynObject& record = characterFile.asObject();
    if (name == FlxUIInputText::CHANGE_EVENT) {
        FlxUIInputText* field = dynamicPtr<FlxUIInputText>(sender);
        if (!field) return;
        if (field == imageInputText.get()) record.set("image", Dynamic(field->text()));
        else if (field == idleInputText.get()) record.set("idle_anim", Dynamic(field->text()));
        else if (field == confirmInputText.get()) record.set("confirm_anim", Dynamic(field->text()));
    } else if (name == FlxUINumericStepper::CHANGE_EVENT) {
        FlxUINumericStepper* stepper = dynamicPtr<FlxUINumericStepper>(sender);
        // The null test is needed beside the comparison: before scaleStepper is made, a sender of
        // another type would give two null pointers that compare equal.
        if (stepper != scaleStepper.get() || !stepper) return;
        record.set("scale", Dynamic(stepper->value()));
        reloadSelectedCharacter();
    }
}

// --- loading and saving -------------------------------------------------------------------------

void MenuCharacterEditorState::loadCharacter() {
    // Only starts the dialog; the chosen file arrives later in onLoadComplete.
    if (_file.load() == EditorFileDialog::Started::Refused) notice_->show(EditorFileDialog::ALREADY_OPEN);
}

void MenuCharacterEditorState::onLoadComplete(const FileEvent&) {
    // An event that comes in while no dialog is open is ignored.
    if (!_file.isOpen()) return;
    // The two keys named here are the ones the defaults below do not fill in. Until the result is
    // known to be good characterFile stays as it was, so a bad file costs no work.
    EditorFileDialog::LoadResult result = _file.takeChosen({"idle_anim", "confirm_anim"});
    if (!result) {
        trace("MenuCharacterEditorState: not a menu-character file: " + result.why);
        notice_->show("Not a menu-character file, nothing was changed: " + result.shownWhy);
        return;
    }
    EditorFileDialog::Loaded& loaded = *result.loaded;
    // What the preview and the save need and the file leaves out comes from the starting record.
    const Dynamic defaults = defaultCharacterFile();
    DynObject& record = loaded.record.asObject();
    // Only absent or null keys are filled: a file without "scale" gets 1. A value of the wrong
    // type stays in the record, so a scale of "2" is previewed as 1 but saved as the string.
    for (const char* key : {"image", "scale", "position", "flipX"})
        if (record.get(key).isNull()) record.set(key, defaults.asObject().get(key));

    characterFile = loaded.record;
    reloadSelectedCharacter();
    imageInputText->setText(textOf(characterFile, "image"));
    idleInputText->setText(textOf(characterFile, "idle_anim"));
    confirmInputText->setText(textOf(characterFile, "confirm_anim"));
    // record refers into result, which lives to the end of this method, so it can still be read
    // after the assignment to characterFile.
    const Dynamic& scale = record.get("scale");
    if (scale.isNumber()) scaleStepper->setValue(scale.toFloat());
    // reloadSelectedCharacter returns early when no slot is selected; this call brings the offset
    // text up to date in that case too.
    updateOffset();
    notice_->hide();
}

void MenuCharacterEditorState::onLoadCancel(const FileEvent&) { _file.loadCancelled(); }

void MenuCharacterEditorState::onLoadError(const FileEvent&) { _file.loadFailed(); }

void MenuCharacterEditorState::saveCharacter() {
    // The record is turned into text when the dialog is asked for, so edits made after that belong
    // to the next save. The suggested name comes from the text field, not from the record.
    if (_file.save(EditorFileDialog::toText(characterFile), suggestedFileName(imageInputText->text())) ==
        EditorFileDialog::Started::Refused)
        notice_->show(EditorFileDialog::ALREADY_OPEN);
}

void MenuCharacterEditorState::onSaveComplete(const FileEvent&) {
    _file.end();
    notice_->hide();
}

void MenuCharacterEditorState::onSaveCancel(const FileEvent&) { _file.end(); }

// endFailedSave supplies the line to show, so the notice is set from its result and not hidden as
// after a completed save.
void MenuCharacterEditorState::onSaveError(const FileEvent& event) { notice_->show(_file.endFailedSave(event)); }

// Also "" before create has made the notice.
std::string MenuCharacterEditorState::notice() const { return notice_ ? notice_->line() : std::string(); }

// --- by name ------------------------------------------------------------------------------------

REFLECT_CLASS(MenuCharacterEditorState, "editors.MenuCharacterEditorState", MusicBeatState)
    .constructor<>()
    .field(REFLECTED(MenuCharacterEditorState::grpWeekCharacters))
    .field(REFLECTED(MenuCharacterEditorState::characterFile))
    .field(REFLECTED(MenuCharacterEditorState::txtOffsets))
    .field(REFLECTED(MenuCharacterEditorState::defaultCharacters))
    .field(REFLECTED(MenuCharacterEditorState::UI_typebox))
    .field(REFLECTED(MenuCharacterEditorState::UI_mainbox))
    .field(REFLECTED(MenuCharacterEditorState::blockPressWhileTypingOn))
    .field(REFLECTED(MenuCharacterEditorState::opponentCheckbox))
    .field(REFLECTED(MenuCharacterEditorState::boyfriendCheckbox))
    .field(REFLECTED(MenuCharacterEditorState::girlfriendCheckbox))
    .field(REFLECTED(MenuCharacterEditorState::curTypeSelected))
    .field(REFLECTED(MenuCharacterEditorState::imageInputText))
    .field(REFLECTED(MenuCharacterEditorState::idleInputText))
    .field(REFLECTED(MenuCharacterEditorState::confirmInputText))
    .field(REFLECTED(MenuCharacterEditorState::scaleStepper))
    .field(REFLECTED(MenuCharacterEditorState::flipXCheckbox))
    .property("_file", &MenuCharacterEditorState::fileReference, nullptr)
    .method(REFLECTED(MenuCharacterEditorState::updateCharTypeBox))
    .method(REFLECTED(MenuCharacterEditorState::updateCharacters))
    .method(REFLECTED(MenuCharacterEditorState::reloadSelectedCharacter))
    .method(REFLECTED(MenuCharacterEditorState::updateOffset))
    .method(REFLECTED(MenuCharacterEditorState::addEditorBox))
    .method(REFLECTED(MenuCharacterEditorState::addTypeUI))
    .method(REFLECTED(MenuCharacterEditorState::addCharacterUI))
    .method(REFLECTED(MenuCharacterEditorState::loadCharacter))
    .method(REFLECTED(MenuCharacterEditorState::saveCharacter));
