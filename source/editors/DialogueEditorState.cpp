/*
 * Runs a screen that edits a list of dialogue lines and previews the selected one with portrait,
 * speech bubble and typed text. The document lives in dialogueFile, and curSelected and curAnim
 * index its lines and the portrait's animations. changeText carries a record into the widgets and
 * then the preview, while the checkbox callback, getEvent and the W/S keys carry edits back into
 * the record. The preview helpers read the widgets rather than the record, so the widgets must be
 * filled first. Loading and saving go through _file, which holds one dialog at a time and must be
 * released by each outcome.
 */
#include "editors/DialogueEditorState.h"

#include "ClientPrefs.h"
#include "DialogueBoxVexel.h"
#include "DialogueCharacter.h"
#include "DiscordClient.h"
#include "MenuNotice.h"
#include "Paths.h"
#include "TypedAlphabet.h"
#include "editors/EditorFileDialog.h"
#include "editors/EditorKeys.h"
#include "editors/MasterEditorMenu.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "core/StringTools.h"
#include "flixel/FlxSprite.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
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
#include <cmath>
#include <tuple>

namespace {

using EditorKeys::justPressed;

// Values in a loaded file may have any type, so anything that is not a string reads as "" here
// instead of reaching asString.
std::string textOf(const Dynamic& value) { return value.isString() ? value.asString() : std::string(); }

// A panel caption, dark so that it reads on the light panel.
std::shared_ptr<FlxUIText> caption(double x, double y, const std::string& text) {
    auto out = std::make_shared<FlxUIText>(x, y, 0, text);
    out->color = 0xFF202020;
    return out;
}

// Spans the screen with a margin of 10 on both sides, hence the width less 20, and stays put when
// the camera scrolls.
std::shared_ptr<FlxText> screenText(double y, int size, const std::string& text) {
    auto out = std::make_shared<FlxText>(10, y, FlxG::width - 20, text, size);
    out->setFormat(Paths::font("vcr.ttf"), size, FlxColor::WHITE, FlxTextAlign::LEFT, FlxTextBorderStyle::OUTLINE,
                   FlxColor::BLACK);
    out->scrollFactor.set(0, 0);
    return out;
}

// Why a loaded document cannot be edited, or "" when it can: the editor shows and edits its
// lines in place, so "dialogue" must be a list of line records.
std::string unusableDialogue(const Dynamic& doc) {
    // An empty list is refused because changeText reads a current line straight away. The fields
    // inside a line are not checked here: textOf and the isNumber test in changeText give a
    // missing or mistyped one a fallback.
    const Dynamic list = doc["dialogue"];
    if (!list.isArray()) return "\"dialogue\" is not a list of lines";
    if (list.asArray().empty()) return "\"dialogue\" holds no lines";
    for (const Dynamic& line : list.asArray())
        if (!line.isObject()) return "\"dialogue\" holds an entry that is not a line";
    return "";
}

}  // namespace

DialogueEditorState::DialogueEditorState() = default;

DialogueEditorState::~DialogueEditorState() = default;

// --- the screen ---------------------------------------------------------------------------------

void DialogueEditorState::create() {
    persistentUpdate = true;
    persistentDraw = true;
    FlxG::camera->bgColor = 0xFF808080;

    // The template has to be filled before copyDefaultLine is called, which happens a few lines
    // below for the first line of the new document.
    defaultLine = Dynamic::object();
    DynObject& d = defaultLine.asObject();
    d.set("portrait", Dynamic(DialogueCharacter::DEFAULT_CHARACTER));
    d.set("expression", Dynamic("talk"));
    d.set("text", Dynamic(DEFAULT_TEXT));
    d.set("boxState", Dynamic(DEFAULT_BUBBLETYPE));
    d.set("speed", Dynamic(0.05));
    d.set("sound", Dynamic(""));
    dialogueFile = Dynamic::object();
    dialogueFile.asObject().set("dialogue", Dynamic::array(DynArray{copyDefaultLine()}));

    // Sprites are drawn in the order they are added, so the portrait lies behind the bubble and
    // the typed text, added last, lies over both.
    character = std::make_shared<DialogueCharacter>();
    character->scrollFactor.set(0, 0);
    add(character);

    box = std::make_shared<FlxSprite>(70, 370);
    box->setFrames(Paths::getSparrowAtlas("speech_bubble"));
    box->scrollFactor.set(0, 0);
    box->antialiasing = ClientPrefs::globalAntialiasing;
    box->animation->addByPrefix("normal", "speech bubble normal", 24);
    box->animation->addByPrefix("angry", "AHH speech bubble", 24);
    box->animation->addByPrefix("center", "speech bubble middle", 24);
    box->animation->addByPrefix("center-angry", "AHH Speech Bubble middle", 24);
    box->animation->play("normal", true);
    // Scaling alone leaves the hitbox at the old size, so updateHitbox has to follow.
    box->setGraphicSize(std::trunc(box->width * 0.9));
    box->updateHitbox();
    add(box);

    // The panel must exist before changeText runs below, since that writes to its fields and reads
    // them back.
    addEditorBox();
    if (FlxG::mouse) FlxG::mouse->setVisible(true);

    add(screenText(10, 16,
                   "Press O to remove the current dialogue line, Press P to add another line after the current one."));
    selectedText = screenText(32, 24, "");
    add(selectedText);
    animText = screenText(62, 24, "");
    add(animText);
    // What the editor has to say about a file: below the panel, out of the preview's way.
    notice_ = MenuNotice::forEditor("DialogueEditorState");
    add(notice_);

    daText = std::make_shared<TypedAlphabet>(DialogueBoxVexel::DEFAULT_TEXT_X, DialogueBoxVexel::DEFAULT_TEXT_Y,
                                             DEFAULT_TEXT, 0.05, false);
    daText->set_scaleX(0.7);
    daText->set_scaleY(0.7);
    add(daText);

    // Fills the panel and the preview from the first line. It touches the portrait, bubble, panel,
    // labels and typed text, so it can only run once all of them have been made.
    changeText();
    MusicBeatState::create();
}

void DialogueEditorState::destroy() {
    // An open dialog holds handlers that belong to this screen, so it is let go before the base
    // class tears the screen down. A pending load is cancelled, while a pending save is kept
    // elsewhere until its answer comes.
    _file.leave();
    MusicBeatState::destroy();
}

void DialogueEditorState::addEditorBox() {
    UI_box =
        std::make_shared<FlxUITabMenu>(nullptr, std::vector<StrNameLabel>{{"Dialogue Line", "Dialogue Line"}}, true);
    // The size is set first because x is worked out from the width: on a screen 1280 wide, 1280 -
    // 250 - 10 puts the panel at 1020.
    UI_box->resize(250, 210);
    UI_box->x = FlxG::width - UI_box->width - 10;
    UI_box->y = 10;
    UI_box->scrollFactor.set(0, 0);
    UI_box->alpha = 0.8;
    addDialogueLineUI();
    add(UI_box);
}

void DialogueEditorState::addDialogueLineUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_box.get());
    // The tab menu matches a group to its tab by this name, so it must equal the tab's name given
    // in addEditorBox.
    tab->name = "Dialogue Line";

    characterInputText = std::make_shared<FlxUIInputText>(10, 20, 80, DialogueCharacter::DEFAULT_CHARACTER, 8);
    blockPressWhileTypingOn.push_back(characterInputText);
    // Each row is placed relative to the one above, so moving one moves the rest: character at 20,
    // speed at 60, sound at 100, text at 135 and the buttons at 160. The stepper moves by 0.005
    // between 0 and 0.5 with three decimals.
    speedStepper = std::make_shared<FlxUINumericStepper>(10, characterInputText->y + 40, 0.005, 0.05, 0, 0.5, 3);
    // The checkbox writes to the record from its own callback, which is why getEvent has no case
    // for it.
    angryCheckbox = std::make_shared<FlxUICheckBox>(
        speedStepper->x + 120, speedStepper->y, "", "", "Angry Textbox", 200, std::vector<Dynamic>{}, [this] {
            updateTextBox();
            currentLine().asObject().set("boxState", Dynamic(angryCheckbox->checked() ? "angry" : "normal"));
        });
    soundInputText = std::make_shared<FlxUIInputText>(10, speedStepper->y + 40, 150, "", 8);
    blockPressWhileTypingOn.push_back(soundInputText);
    lineInputText = std::make_shared<FlxUIInputText>(10, soundInputText->y + 35, 200, DEFAULT_TEXT, 8);
    blockPressWhileTypingOn.push_back(lineInputText);
    auto loadButton =
        std::make_shared<FlxButton>(20, lineInputText->y + 25, "Load Dialogue", [this] { loadDialogue(); });
    auto saveButton =
        std::make_shared<FlxButton>(loadButton->x + 120, loadButton->y, "Save Dialogue", [this] { saveDialogue(); });

    tab->add(caption(10, speedStepper->y - 18, "Interval/Speed (ms):"));
    tab->add(caption(10, characterInputText->y - 18, "Character:"));
    tab->add(caption(10, soundInputText->y - 18, "Sound file name:"));
    tab->add(caption(10, lineInputText->y - 18, "Text:"));
    tab->add(characterInputText);
    tab->add(angryCheckbox);
    tab->add(speedStepper);
    tab->add(soundInputText);
    tab->add(lineInputText);
    tab->add(loadButton);
    tab->add(saveButton);
    UI_box->addGroup(tab);
}

// Builds a new object on every call, so that lines added from the template never share one record
// and editing one leaves the others alone.
Dynamic DialogueEditorState::copyDefaultLine() const {
    Dynamic line = Dynamic::object();
    DynObject& o = line.asObject();
    for (const char* key : {"portrait", "expression", "text", "boxState", "speed"}) o.set(key, defaultLine[key]);
    o.set("sound", Dynamic(""));
    return line;
}

// --- the frame ----------------------------------------------------------------------------------

void DialogueEditorState::update(double elapsed) {
    if (transitioning) {
        MusicBeatState::update(elapsed);
        return;
    }

    // While the text is still typing, a finished animation is restarted so the portrait keeps
    // talking. Once the text is done, only a looping animation is played again, with the flag that
    // tells playAnim the text has finished.
    if (character && character->animation->curAnim()) {
        FlxAnimation* current = character->animation->curAnim();
        if (daText->finishedText) {
            if (character->animationIsLoop() && current->finished) character->playAnim(current->name, true);
        } else if (current->finished) {
            current->restart();
        }
    }

    // While a field has focus, letters such as O, P, W or A belong to the text, so this returns
    // before the shortcuts below. The base update still runs first, so the rest of the screen
    // keeps working.
    if (const std::shared_ptr<FlxUIInputText> typing = EditorKeys::typingIn()) {
        if (justPressed(FlxKey::ENTER)) {
            if (typing == lineInputText) {
                // The sprite font's line break, typed as its two characters.
                lineInputText->setText(lineInputText->text() + "\\n");
                lineInputText->setCaretIndex(lineInputText->caretIndex() + 2);
            } else {
                typing->setHasFocus(false);
            }
        }
        MusicBeatState::update(elapsed);
        return;
    }

    // Types the line out again from its start.
    if (justPressed(FlxKey::SPACE)) reloadText(false);
    if (justPressed(FlxKey::ESCAPE)) {
        MusicBeatState::switchState(std::make_shared<MasterEditorMenu>());
        FlxG::sound->playMusic(Paths::music("freakyMenu"), 1);
        transitioning = true;
    }
    // Each entry pairs an animation key with a line key. Lines move by the opposite of the step,
    // so W goes to the previous animation and D to the next line, while S goes to the next
    // animation and A to the previous line.
    for (const auto& [animKey, lineKey, step] : {std::tuple{FlxKey::W, FlxKey::D, -1}, {FlxKey::S, FlxKey::A, 1}}) {
        const bool animPressed = justPressed(animKey), linePressed = justPressed(lineKey);
        if (animPressed) {
            const int count = int(animations().size());
            if (count > 0) {
                // The remainder of a negative number is negative in C++, so count is added before
                // the second remainder. With 3 animations, going back from 0 gives (-1 + 3) % 3 =
                // 2, and going on from 2 gives 0.
                curAnim = ((curAnim + step) % count + count) % count;
                const std::string name = animName(curAnim);
                // An animation that is listed but was not registered on the portrait is still
                // shown in the label, yet it is neither played nor stored as the line's
                // expression.
                if (character->dialogueAnimations.count(name)) {
                    character->playAnim(name, daText->finishedText);
                    currentLine().asObject().set("expression", Dynamic(name));
                }
                writeAnimText(name);
            }
        }
        if (linePressed) changeText(-step);
    }
    if (justPressed(FlxKey::O)) {
        // The index stays where it is, so the following line slides into view. Removing the last
        // of 3 lines leaves index 2 with 2 lines, which changeText wraps to 0. A list that runs
        // empty gets a default line, as the editor needs at least one.
        DynArray& lines = dialogueFile["dialogue"].asArray();
        if (curSelected >= 0 && size_t(curSelected) < lines.size()) lines.erase(lines.begin() + curSelected);
        if (lines.empty()) lines.push_back(copyDefaultLine());
        changeText();
    } else if (justPressed(FlxKey::P)) {
        DynArray& lines = dialogueFile["dialogue"].asArray();
        // The new line goes right after the current one, or at the end when the current one is
        // last, and changeText(1) then selects it.
        lines.insert(lines.begin() + std::min<size_t>(size_t(curSelected) + 1, lines.size()), copyDefaultLine());
        changeText(1);
    }
    MusicBeatState::update(elapsed);
}

// --- the preview --------------------------------------------------------------------------------

Dynamic DialogueEditorState::currentLine() const { return dialogueFile["dialogue"].at(curSelected); }

int DialogueEditorState::lineCount() const {
    const Dynamic list = dialogueFile["dialogue"];
    return list.isArray() ? int(list.asArray().size()) : 0;
}

// The result refers to the list inside the portrait's document, so fetch it again after
// reloadCharacterJson instead of keeping it. The static empty list gives callers something to
// refer to when there is no portrait or no list.
const DynArray& DialogueEditorState::animations() const {
    static const DynArray none;
    if (!character) return none;
    const Dynamic list = character->jsonFile["animations"];
    return list.isArray() ? list.asArray() : none;
}

// An index outside the list, or an entry whose "anim" is not a string, gives "".
std::string DialogueEditorState::animName(int index) const {
    const DynArray& list = animations();
    return index >= 0 && size_t(index) < list.size() ? textOf(list[size_t(index)]["anim"]) : std::string();
}

void DialogueEditorState::writeAnimText(const std::string& name) {
    animText->setText("Animation: " + name + " (" + std::to_string(curAnim + 1) + " / " +
                      std::to_string(animations().size()) + ") - Press W or S to scroll");
}

// Moves the selection by add, wrapping at both ends, and rebuilds panel and preview from the
// record. With 0 it refreshes the current line, and also brings the index back into range after
// the list has shrunk or been replaced.
void DialogueEditorState::changeText(int add) {
    const int count = lineCount();
    curSelected += add;
    if (curSelected < 0) curSelected = count - 1;
    else if (curSelected >= count) curSelected = 0;

    // The widgets are filled before anything else because the text delay, reloadText,
    // updateTextBox and characterAnimSpeed all take their values from them.
    Dynamic line = currentLine();
    characterInputText->setText(textOf(line["portrait"]));
    lineInputText->setText(textOf(line["text"]));
    angryCheckbox->setChecked(textOf(line["boxState"]) == "angry");
    speedStepper->setValue(line["speed"].isNumber() ? line["speed"].toFloat() : 0);

    if (line["sound"].isNull()) line.asObject().set("sound", Dynamic(""));
    soundInputText->setText(textOf(line["sound"]));

    daText->delay = speedStepper->value();
    daText->sound = soundInputText->text();
    // A blank sound falls back to "dialogue" for the preview only; the record keeps what it had.
    if (StringTools::trim(daText->sound).empty()) daText->sound = "dialogue";

    // The old index belongs to the previous portrait's list. It is reset before the reload because
    // reloadCharacter and reloadText both use it on the new list.
    curAnim = 0;
    character->reloadCharacterJson(characterInputText->text());
    reloadCharacter();
    reloadText(false);
    updateTextBox();

    const DynArray& list = animations();
    if (!list.empty()) {
        // The first animation whose name equals the saved expression wins. Without a match curAnim
        // stays 0, so the portrait's first animation is shown and the record keeps its expression.
        const std::string expression = textOf(line["expression"]);
        for (size_t i = 0; i < list.size(); ++i)
            if (!list[i].isNull() && textOf(list[i]["anim"]) == expression) {
                curAnim = int(i);
                break;
            }
        character->playAnim(animName(curAnim), daText->finishedText);
        writeAnimText(animName(curAnim));
    } else {
        animText->setText("ERROR! NO ANIMATIONS FOUND");
    }

    characterAnimSpeed();
    selectedText->setText("Line: (" + std::to_string(curSelected + 1) + " / " + std::to_string(count) +
                          ") - Press A or D to scroll");
}

void DialogueEditorState::reloadCharacter() {
    const Dynamic& file = character->jsonFile;
    const std::string image = textOf(file["image"]);
    // The name comes from a field or a file: it is looked up only inside the game's folders.
    if (!image.empty() && !Paths::confine("assets/", "", "images/dialogue/" + image).empty())
        character->setFrames(Paths::getSparrowAtlas("dialogue/" + image));
    character->reloadAnimations();
    // A portrait file without a usable scale is drawn at its own size rather than vanishing.
    double scale = file["scale"].isNumber() ? file["scale"].toFloat() : 1.0;
    if (!std::isfinite(scale) || scale <= 0) scale = 1.0;
    // The width is cut to whole pixels and the height follows in proportion. updateHitbox must
    // come before the placing below, which reads the scaled width.
    character->setGraphicSize(std::trunc(character->frameWidth * DialogueCharacter::DEFAULT_SCALE * scale));
    character->updateHitbox();

    character->x = DialogueBoxVexel::LEFT_CHAR_X;
    character->y = DialogueBoxVexel::DEFAULT_CHAR_Y;
    // The left position set above stands for any side other than "center" or "right". A centred
    // portrait 300 wide on a screen 1280 wide lands at 640 - 150 = 490, and the portrait file's
    // own offset is then added.
    const std::string side = character->dialoguePos();
    if (side == "center") character->x = FlxG::width / 2.0 - character->width / 2;
    else if (side == "right") character->x = FlxG::width - character->width + DialogueBoxVexel::RIGHT_CHAR_X;
    character->x += character->position(0);
    character->y += character->position(1);

    character->playAnim();
    characterAnimSpeed();
    if (character->animation->curAnim() && curAnim >= 0 && size_t(curAnim) < animations().size())
        writeAnimText(animName(curAnim));
    else animText->setText("ERROR! NO ANIMATIONS FOUND");
}

// Restarts the typed text from the text field. With skip the whole text appears at once, as used
// while the author types; otherwise it is typed out again, and the portrait plays its current
// animation if the delay is above 0.
void DialogueEditorState::reloadText(bool skip) {
    std::string text = lineInputText->text();
    // An empty field is previewed as a single space, while the record keeps the empty text.
    if (text.empty()) text = " ";
    daText->set_text(text);
    daText->resetDialogue();
    if (skip) {
        daText->finishText();
    } else if (daText->delay > 0) {
        if (curAnim >= 0 && size_t(curAnim) < animations().size()) character->playAnim(animName(curAnim));
        characterAnimSpeed();
    }
    // The height is set afresh before the shift for more than two rows, so repeated calls do not
    // push the text further up.
    daText->y = DialogueBoxVexel::DEFAULT_TEXT_Y;
    if (daText->rows > 2) daText->y -= DialogueBoxVexel::LONG_TEXT_ADD;

    std::string state = lineInputText->text();
    if (state.empty()) state = "(Empty)";
    // Pads a very short status: "a" becomes "a" and three spaces.
    if (state.size() < 3) state += "   ";
    DiscordClient::changePresence("Dialogue Editor", state);
}

void DialogueEditorState::updateTextBox() {
    // The flip is cleared first because only a portrait on the left sets it. The side comes from
    // the loaded portrait, so this is called after the portrait's file has been read.
    box->flipX = false;
    const bool angry = angryCheckbox->checked();
    std::string anim = angry ? "angry" : "normal";
    const std::string side = character->dialoguePos();
    if (side == "center") anim = angry ? "center-angry" : "center";
    else if (side == "left") box->flipX = true;
    box->animation->play(anim, true);
    DialogueBoxVexel::updateBoxOffsets(*box);
}

void DialogueEditorState::characterAnimSpeed() {
    FlxAnimation* current = character->animation->curAnim();
    if (!current) return;
    // Slower typing gives a slower portrait. An interval of 0.05 gives 24 frames a second and 0
    // gives 24 + 0.01 * 480 = 28.8; at 0.175 the result is 12, and the clamp holds it there for
    // anything slower.
    const double rate = 24 - (speedStepper->value() - 0.05) / 5 * 480;
    current->setFrameRate(std::clamp(rate, 12.0, 48.0));
}

// --- widget events ------------------------------------------------------------------------------

void DialogueEditorState::getEvent(const std::string& name, const Dynamic& sender, const Dynamic&,
                                   const std::vector<Dynamic>&) {
    // Without a portrait, create has not yet built the preview, so there is nothing to update.
    if (!character) return;
    if (name == FlxUIInputText::CHANGE_EVENT) {
        FlxUIInputText* field = dynamicPtr<FlxUIInputText>(sender);
        if (!field) return;
        DynObject& line = currentLine().asObject();
        if (field == characterInputText.get()) {
            character->reloadCharacterJson(field->text());
            reloadCharacter();
            if (!animations().empty()) {
                // The former index may lie past the end of the new portrait's list, so the
                // selection goes back to the first animation.
                curAnim = 0;
                if (!animations()[0].isNull()) {
                    character->playAnim(animName(0), daText->finishedText);
                    writeAnimText(animName(0));
                } else {
                    animText->setText("ERROR! NO ANIMATIONS FOUND");
                }
            }
            characterAnimSpeed();
            line.set("portrait", Dynamic(field->text()));
            reloadText(false);
            updateTextBox();
        } else if (field == lineInputText.get()) {
            line.set("text", Dynamic(field->text()));
            daText->set_text(field->text());
            // Shows the full text at each keystroke instead of typing it out from the start every
            // time.
            reloadText(true);
        } else if (field == soundInputText.get()) {
            daText->finishText();
            line.set("sound", Dynamic(field->text()));
            daText->sound = field->text();
        }
        return;
    }
    if (name != FlxUINumericStepper::CHANGE_EVENT) return;
    FlxUINumericStepper* stepper = dynamicPtr<FlxUINumericStepper>(sender);
    if (!stepper || stepper != speedStepper.get()) return;
    DynObject& line = currentLine().asObject();
    double speed = stepper->value();
    // Anything below 0.001, or not finite, is stored as exactly 0, which reloadText treats as
    // having no typing delay: 0.0005 becomes 0, while one step of 0.005 is kept.
    if (!std::isfinite(speed) || speed < 0.001) speed = 0;
    line.set("speed", Dynamic(speed));
    daText->delay = speed;
    reloadText(false);
}

// --- files --------------------------------------------------------------------------------------

void DialogueEditorState::loadDialogue() {
    // Only a dialog that is already open earns a notice; one that merely failed to open has been
    // released by _file and passes silently.
    if (_file.load() == EditorFileDialog::Started::Refused) notice_->show(EditorFileDialog::ALREADY_OPEN);
}

void DialogueEditorState::onLoadComplete(const FileEvent&) {
    if (!_file.isOpen()) return;
    // takeChosen releases the dialog before it reads the file, so another can be opened whether or
    // not this one is accepted.
    const EditorFileDialog::LoadResult result = _file.takeChosen({"dialogue"}, unusableDialogue);
    if (!result) {
        notice_->show(result.shownWhy + "; the dialogue on screen stays");
        return;
    }
    // The document is replaced only after every check has passed. curSelected is kept if it still
    // fits: index 1 stays in a file of 3 lines, while index 4 wraps to 0.
    dialogueFile = result.loaded->record;
    notice_->hide();
    changeText();
}

void DialogueEditorState::onLoadCancel(const FileEvent&) { _file.loadCancelled(); }

void DialogueEditorState::onLoadError(const FileEvent&) { _file.loadFailed(); }

void DialogueEditorState::saveDialogue() {
    if (_file.save(EditorFileDialog::toText(dialogueFile), "dialogue.json") == EditorFileDialog::Started::Refused)
        notice_->show(EditorFileDialog::ALREADY_OPEN);
}

// Releasing the dialog here, and in the cancel and error handlers, matters because a held one
// makes the next load or save be refused.
void DialogueEditorState::onSaveComplete(const FileEvent&) { _file.end(); }

void DialogueEditorState::onSaveCancel(const FileEvent&) { _file.end(); }

// The message needs the path held by the dialog, so endFailedSave composes it before letting the
// dialog go.
void DialogueEditorState::onSaveError(const FileEvent& event) { notice_->show(_file.endFailedSave(event)); }

// Gives "" before create has made the notice, so it can be asked at any time.
std::string DialogueEditorState::notice() const { return notice_ ? notice_->line() : std::string(); }

// --- by name ------------------------------------------------------------------------------------

REFLECT_CLASS(DialogueEditorState, "editors.DialogueEditorState", MusicBeatState)
    .factory([](std::vector<Dynamic>&) { return std::make_shared<DialogueEditorState>(); })
    .staticField(REFLECTED(DialogueEditorState::DEFAULT_TEXT))
    .staticField(REFLECTED(DialogueEditorState::DEFAULT_SPEED))
    .staticField(REFLECTED(DialogueEditorState::DEFAULT_BUBBLETYPE))
    .field(REFLECTED(DialogueEditorState::character))
    .field(REFLECTED(DialogueEditorState::box))
    .field(REFLECTED(DialogueEditorState::daText))
    .field(REFLECTED(DialogueEditorState::selectedText))
    .field(REFLECTED(DialogueEditorState::animText))
    .field(REFLECTED(DialogueEditorState::defaultLine))
    .field(REFLECTED(DialogueEditorState::dialogueFile))
    .field(REFLECTED(DialogueEditorState::UI_box))
    .field(REFLECTED(DialogueEditorState::characterInputText))
    .field(REFLECTED(DialogueEditorState::lineInputText))
    .field(REFLECTED(DialogueEditorState::angryCheckbox))
    .field(REFLECTED(DialogueEditorState::speedStepper))
    .field(REFLECTED(DialogueEditorState::soundInputText))
    .field(REFLECTED(DialogueEditorState::curSelected))
    .field(REFLECTED(DialogueEditorState::curAnim))
    .field(REFLECTED(DialogueEditorState::blockPressWhileTypingOn))
    .field(REFLECTED(DialogueEditorState::transitioning))
    .property("_file", &DialogueEditorState::fileReference, nullptr)
    .method(REFLECTED(DialogueEditorState::addEditorBox))
    .method(REFLECTED(DialogueEditorState::addDialogueLineUI))
    .method(REFLECTED(DialogueEditorState::copyDefaultLine))
    .method(REFLECTED(DialogueEditorState::changeText), 0)
    .method(REFLECTED(DialogueEditorState::reloadCharacter))
    .method(REFLECTED(DialogueEditorState::reloadText))
    .method(REFLECTED(DialogueEditorState::updateTextBox))
    .method(REFLECTED(DialogueEditorState::characterAnimSpeed))
    .method(REFLECTED(DialogueEditorState::loadDialogue))
    .method(REFLECTED(DialogueEditorState::saveDialogue));
