/*
 * Runs the screen on which a dialogue portrait is edited, with a speech bubble and typed text as a
 * preview. The portrait's record, character->jsonFile, is the shared state: the widgets write into
 * it, reloadCharacter applies it to the portrait and to two tinted ghosts, and the file callbacks
 * replace it or save it as text. The ghosts show the loop and the idle form of one animation on
 * top of each other, so that their offsets can be lined up. The tab chosen in the main box
 * switches between preview and offsets, which update notices and applyTab carries out. create
 * makes the sprites before the panels, because the panels read the record while they are built.
 */
#include "editors/DialogueCharacterEditorState.h"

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

#include "FlxUIDropDownMenuCustom.h"
#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "core/Std.h"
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
#include "sys/Clipboard.h"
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

// Anything that is not a string reads as an empty one, so a missing or mistyped entry in a file
// shows as an empty field.
std::string textOf(const Dynamic& value) { return value.isString() ? value.asString() : std::string(); }

std::shared_ptr<FlxUIText> caption(double x, double y, const std::string& text) {
    auto out = std::make_shared<FlxUIText>(x, y, 0, text);
    out->color = 0xFF202020;
    return out;
}

// Element `i` of an offset pair; what the file does not hold there counts as 0.
double offsetAt(const Dynamic& pair, int i) {
    const Dynamic v = pair.at(i);
    return v.isNumber() && std::isfinite(v.toFloat()) ? v.toFloat() : 0.0;
}

// Writes element `i` of the record's pair `key`, making it a pair of numbers first as needed.
void putOffset(const Dynamic& record, const std::string& key, int i, double value) {
    // Nothing writes the pair back after the edit: this counts on pair sharing its array with the
    // record. For the same reason a new array is stored in the record before it is filled.
    Dynamic pair = record[key];
    if (!pair.isArray()) {
        pair = Dynamic::array();
        record.asObject().set(key, pair);
    }
    DynArray& list = pair.asArray();
    while (list.size() < 2) list.push_back(Dynamic(0));
    list[size_t(i)] = Dynamic(value);
}

// Formats a pair for the offset lines, such as [3,-12]. An entry that is not a finite number
// prints as 0, and a value that is no array prints as [].
std::string pairText(const Dynamic& pair) {
    std::string out = "[";
    if (pair.isArray())
        for (size_t i = 0; i < pair.asArray().size(); ++i)
            out += (i ? "," : "") + Std::formatFloat(offsetAt(pair, int(i)));
    return out + "]";
}

// A scale that is missing, not a number, not finite, zero or negative counts as 1, so the portrait
// does not vanish or flip because of its file.
double scaleOf(const Dynamic& file) {
    const double scale = file["scale"].isNumber() ? file["scale"].toFloat() : 1.0;
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

// Why a loaded portrait cannot be edited, or "" when it can.
std::string unusablePortrait(const Dynamic& doc) {
    // A missing list is accepted, since animationList creates one on demand, and so are null
    // entries, which read as having no name. Other values that are not objects are refused here,
    // before the record replaces the one on screen.
    const Dynamic list = doc["animations"];
    if (list.isNull()) return "";
    if (!list.isArray()) return "\"animations\" is not a list";
    for (const Dynamic& anim : list.asArray())
        if (!anim.isNull() && !anim.isObject()) return "\"animations\" holds an entry that is not an animation";
    return "";
}

// Builds an outlined text that stays in place when a camera scrolls.
std::shared_ptr<FlxText> hudText(double x, double y, double width, int size, FlxTextAlign align) {
    auto out = std::make_shared<FlxText>(x, y, width, "", size);
    out->setFormat(Paths::font("vcr.ttf"), size, FlxColor::WHITE, align, FlxTextBorderStyle::OUTLINE, FlxColor::BLACK);
    out->scrollFactor.set(0, 0);
    return out;
}

}  // namespace

DialogueCharacterEditorState::DialogueCharacterEditorState() = default;

DialogueCharacterEditorState::~DialogueCharacterEditorState() = default;

// --- the screen ---------------------------------------------------------------------------------

void DialogueCharacterEditorState::create() {
    persistentUpdate = true;
    persistentDraw = true;
    camGame = std::make_shared<FlxCamera>();
    camGame->bgColor = 0xFF808080;
    camHUD = std::make_shared<FlxCamera>();
    camHUD->bgColor = 0x00000000;
    // The reset makes camGame the first camera. camHUD is added without being a default draw
    // target, so whatever belongs on it has to name it in its cameras, and its clear background
    // lets the picture below show through.
    FlxG::cameras.reset(camGame);
    FlxG::cameras.add(camHUD, false);
    FlxG::cameras.setDefaultDrawTarget(camGame, true);

    mainGroup = std::make_shared<FlxSpriteGroup>();
    mainGroup->cameras = {camGame};
    // In spite of its name this group is drawn by camGame, so the bubble and the text zoom
    // together with the portrait. The help texts, the panels and the notice are on camHUD and keep
    // their size.
    hudGroup = std::make_shared<FlxSpriteGroup>();
    hudGroup->cameras = {camGame};
    add(mainGroup);
    add(hudGroup);

    character = std::make_shared<DialogueCharacter>();
    character->scrollFactor.set(0, 0);
    mainGroup->add(character);

    // The loop ghost is red and the idle ghost blue. They start at alpha 0, and applyTab brings
    // them up on the Animations tab.
    for (auto* ghost : {&ghostLoop, &ghostIdle}) {
        *ghost = std::make_shared<DialogueCharacter>();
        (*ghost)->alpha = 0;
        (*ghost)->color = ghost == &ghostLoop ? 0xFFFF0000 : 0xFF0000FF;
        (*ghost)->isGhost = true;
        (*ghost)->jsonFile = character->jsonFile;
        (*ghost)->cameras = {camGame};
        add(*ghost);
    }

    box = std::make_shared<FlxSprite>(70, 370);
    box->setFrames(Paths::getSparrowAtlas("speech_bubble"));
    box->scrollFactor.set(0, 0);
    box->antialiasing = ClientPrefs::globalAntialiasing;
    box->animation->addByPrefix("normal", "speech bubble normal", 24);
    box->animation->addByPrefix("center", "speech bubble middle", 24);
    box->animation->play("normal", true);
    // The bubble is drawn at 90 percent of its width, and updateHitbox then makes its size match
    // the new scale.
    box->setGraphicSize(std::trunc(box->width * 0.9));
    box->updateHitbox();
    hudGroup->add(box);

    tipText = hudText(10, 10, FlxG::width - 20, 16, FlxTextAlign::RIGHT);
    tipText->setText(TIP_TEXT_MAIN);
    offsetLoopText = hudText(10, 10, 0, 32, FlxTextAlign::LEFT);
    offsetLoopText->visible = false;
    offsetIdleText = hudText(10, 46, 0, 32, FlxTextAlign::LEFT);
    offsetIdleText->visible = false;
    // This overlaps the two offset lines above, which is fine because applyTab shows either this
    // text or those.
    animText = hudText(10, 22, FlxG::width - 20, 24, FlxTextAlign::LEFT);
    for (const auto& text : {tipText, offsetLoopText, offsetIdleText, animText}) {
        text->cameras = {camHUD};
        add(text);
    }

    // notice_ does not exist yet at this point, which is why reloadCharacter tests it before
    // showing a message.
    reloadCharacter();
    updateTextBox();

    daText = std::make_shared<TypedAlphabet>(DialogueBoxVexel::DEFAULT_TEXT_X, DialogueBoxVexel::DEFAULT_TEXT_Y, "",
                                             0.05, false);
    daText->set_scaleX(0.7);
    daText->set_scaleY(0.7);
    daText->set_text(DEFAULT_TEXT);
    hudGroup->add(daText);

    addEditorBox();
    // What the editor has to say about a file: along the bottom, left of the panels.
    notice_ = MenuNotice::forEditor("DialogueCharacterEditorState");
    notice_->cameras = {camHUD};
    add(notice_);
    if (FlxG::mouse) FlxG::mouse->setVisible(true);
    // This needs the three side boxes, so it comes after addEditorBox. It also loads the portrait
    // again, now with notice_ in place to report an image name that cannot be used.
    updateCharTypeBox();
    MusicBeatState::create();
}

void DialogueCharacterEditorState::destroy() {
    // The file dialog is left first, while the members of this state still exist.
    _file.leave();
    MusicBeatState::destroy();
}

// Places the two panels side by side, 50 pixels above the bottom edge: the type box covers x 900
// to 1020, and the main box starts there and ends at 1220. Each box is created before its tabs,
// which take it as their parent.
void DialogueCharacterEditorState::addEditorBox() {
    UI_typebox =
        std::make_shared<FlxUITabMenu>(nullptr, std::vector<StrNameLabel>{{"Character Type", "Character Type"}}, true);
    UI_typebox->resize(120, 180);
    UI_typebox->x = 900;
    UI_typebox->y = FlxG::height - UI_typebox->height - 50;
    UI_typebox->scrollFactor.set(0, 0);
    UI_typebox->cameras = {camHUD};
    addTypeUI();
    add(UI_typebox);

    UI_mainbox = std::make_shared<FlxUITabMenu>(
        nullptr, std::vector<StrNameLabel>{{"Animations", "Animations"}, {"Character", "Character"}}, true);
    UI_mainbox->resize(200, 250);
    UI_mainbox->x = UI_typebox->x + 120;
    UI_mainbox->y = FlxG::height - UI_mainbox->height - 50;
    UI_mainbox->scrollFactor.set(0, 0);
    UI_mainbox->cameras = {camHUD};
    addAnimationsUI();
    addCharacterUI();
    add(UI_mainbox);
    UI_mainbox->setSelectedTabId("Character");
    // lastTab is set to the tab just opened, so the first update sees no change and does not run
    // applyTab.
    lastTab = UI_mainbox->selected_tab_id();
}

void DialogueCharacterEditorState::addTypeUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_typebox.get());
    tab->name = "Character Type";
    // The three boxes work as one choice. A click stores its side in the record and
    // updateCharTypeBox then sets all three from it, so clicking the box that is already checked
    // leaves it checked.
    auto sideBox = [this](double y, const std::string& label, const std::string& side) {
        return std::make_shared<FlxUICheckBox>(10, y, "", "", label, 100, std::vector<Dynamic>{}, [this, side] {
            character->jsonFile.asObject().set("dialogue_pos", Dynamic(side));
            updateCharTypeBox();
        });
    };
    leftCheckbox = sideBox(20, "Left", "left");
    centerCheckbox = sideBox(60, "Center", "center");
    rightCheckbox = sideBox(100, "Right", "right");
    tab->add(leftCheckbox);
    tab->add(centerCheckbox);
    tab->add(rightCheckbox);
    UI_typebox->addGroup(tab);
}

void DialogueCharacterEditorState::addAnimationsUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_mainbox.get());
    tab->name = "Animations";

    // The ids of this list are positions in animationArray. It starts with one blank entry and
    // gets its real ones from reloadAnimationsDropDown at the end of this method.
    animationDropDown = std::make_shared<FlxUIDropDownMenuCustom>(
        10, 30, FlxUIDropDownMenuCustom::makeStrIdLabelArray({""}, true), [this](const std::string& id) {
            const std::optional<int> index = Std::parseInt(id);
            // An id that is no number or lies outside the array is ignored, and so below is a name
            // that is not registered, such as the blank entry of an empty list.
            if (!index || *index < 0 || size_t(*index) >= animationArray.size()) return;
            const std::string name = animationArray[size_t(*index)];
            const auto found = character->dialogueAnimations.find(name);
            if (found == character->dialogueAnimations.end()) return;
            const Dynamic anim = found->second;
            // The second argument chooses the idle form, so the two ghosts show both halves of the
            // same animation.
            ghostLoop->playAnim(name);
            ghostIdle->playAnim(name, true);
            curSelectedAnim = name;
            showOffsets(anim);
            animationInputText->setText(textOf(anim["anim"]));
            loopInputText->setText(textOf(anim["loop_name"]));
            idleInputText->setText(textOf(anim["idle_name"]));
        });

    animationInputText = std::make_shared<FlxUIInputText>(15, 85, 80, "", 8);
    loopInputText = std::make_shared<FlxUIInputText>(15, animationInputText->y + 35, 150, "", 8);
    idleInputText = std::make_shared<FlxUIInputText>(15, loopInputText->y + 40, 150, "", 8);
    for (const auto& field : {animationInputText, loopInputText, idleInputText})
        blockPressWhileTypingOn.push_back(field);

    // The portrait and both ghosts each keep registered animations of their own, so all three have
    // to read the list again after it changes.
    auto reregister = [this] {
        for (const auto& c : {character, ghostLoop, ghostIdle}) c->reloadAnimations();
    };
    // Updates the animation if its trimmed name is registered and appends a new one otherwise. An
    // update replaces the two XML names and keeps the offsets; a new entry starts with offsets of
    // 0.
    auto addUpdate = std::make_shared<FlxButton>(10, idleInputText->y + 30, "Add/Update", [this, reregister] {
        const std::string name = StringTools::trim(animationInputText->text());
        DynArray& list = animationList();
        if (character->dialogueAnimations.count(name)) {
            for (const Dynamic& anim : list) {
                if (!anim.isObject() || StringTools::trim(textOf(anim["anim"])) != name) continue;
                anim.asObject().set("loop_name", Dynamic(loopInputText->text()));
                anim.asObject().set("idle_name", Dynamic(idleInputText->text()));
                break;
            }
            reregister();
            // The ghosts are started again when they show the edited animation, so that they play
            // from the frames just registered.
            if (curSelectedAnim == name) {
                ghostLoop->playAnim(name);
                ghostIdle->playAnim(name, true);
            }
            return;
        }
        Dynamic anim = Dynamic::object();
        DynObject& o = anim.asObject();
        // The order files written by the editor have always had.
        o.set("loop_name", Dynamic(loopInputText->text()));
        o.set("idle_offsets", Dynamic::array(DynArray{Dynamic(0), Dynamic(0)}));
        o.set("idle_name", Dynamic(idleInputText->text()));
        o.set("anim", Dynamic(name));
        o.set("loop_offsets", Dynamic::array(DynArray{Dynamic(0), Dynamic(0)}));
        list.push_back(anim);
        // The label is remembered because refilling the list replaces its entries; adding an
        // animation should not change which one is selected.
        const std::string selected = animationDropDown->selectedLabel();
        reregister();
        reloadAnimationsDropDown();
        animationDropDown->set_selectedLabel(selected);
    });
    // Removes the first entry with the typed name and returns straight after it, so the loop does
    // not go on over a list that has just been shortened. An unknown name changes nothing and
    // keeps the typed text.
    auto remove = std::make_shared<FlxButton>(100, addUpdate->y, "Remove", [this, reregister] {
        const std::string name = StringTools::trim(animationInputText->text());
        DynArray& list = animationList();
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i].isObject() || StringTools::trim(textOf(list[i]["anim"])) != name) continue;
            const std::string selected = animationDropDown->selectedLabel();
            list.erase(list.begin() + long(i));
            reregister();
            reloadAnimationsDropDown();
            // If the removed animation was the selected one, the ghosts move on to the first that
            // is left; otherwise they go on showing theirs.
            if (!list.empty() && selected == name) {
                const std::string first = animName(0);
                ghostLoop->playAnim(first);
                ghostIdle->playAnim(first, true);
            }
            animationDropDown->set_selectedLabel(selected);
            animationInputText->setText("");
            loopInputText->setText("");
            idleInputText->setText("");
            return;
        }
    });

    tab->add(caption(10, animationDropDown->y - 18, "Animations:"));
    tab->add(caption(15, animationInputText->y - 18, "Animation name:"));
    tab->add(caption(15, loopInputText->y - 18, "Loop name on .XML file:"));
    tab->add(caption(15, idleInputText->y - 18, "Idle/Finished name on .XML file:"));
    tab->add(animationInputText);
    tab->add(loopInputText);
    tab->add(idleInputText);
    tab->add(addUpdate);
    tab->add(remove);
    // The drop-down list is added last so that its open panel is drawn over the fields below it.
    tab->add(animationDropDown);
    UI_mainbox->addGroup(tab);
    reloadAnimationsDropDown();
}

// Builds the Character tab and fills its widgets from the current record. The lower controls take
// their position from those above, so moving the image field moves the steppers and buttons too.
void DialogueCharacterEditorState::addCharacterUI() {
    auto tab = std::make_shared<FlxUI>(Dynamic(), UI_mainbox.get());
    tab->name = "Character";
    const Dynamic& file = character->jsonFile;

    imageInputText = std::make_shared<FlxUIInputText>(10, 30, 80, textOf(file["image"]), 8);
    blockPressWhileTypingOn.push_back(imageInputText);
    xStepper = std::make_shared<FlxUINumericStepper>(imageInputText->x, imageInputText->y + 50, 10, 0, -2000, 2000, 0);
    yStepper = std::make_shared<FlxUINumericStepper>(imageInputText->x + 80, xStepper->y, 10, 0, -2000, 2000, 0);
    scaleStepper = std::make_shared<FlxUINumericStepper>(xStepper->x, xStepper->y + 50, 0.05, 1, 0.1, 10, 2);
    // Values are copied into the steppers only where the record holds numbers; otherwise the
    // defaults stay, 0 for the position and 1 for the scale.
    const Dynamic position = file["position"];
    if (position.at(0).isNumber()) xStepper->setValue(position.at(0).toFloat());
    if (position.at(1).isNumber()) yStepper->setValue(position.at(1).toFloat());
    if (file["scale"].isNumber()) scaleStepper->setValue(file["scale"].toFloat());

    auto noAntialiasing =
        std::make_shared<FlxUICheckBox>(scaleStepper->x + 80, scaleStepper->y, "", "", "No Antialiasing", 100);
    noAntialiasing->setChecked(file["no_antialiasing"].isBool() && file["no_antialiasing"].asBool());
    // The box is captured as a raw pointer because the box owns this callback: a shared pointer
    // would make it own itself and it would not be freed.
    noAntialiasing->callback = [this, box = noAntialiasing.get()] {
        character->jsonFile.asObject().set("no_antialiasing", Dynamic(box->checked()));
        character->antialiasing = !box->checked();
    };
    // Typing an image name just stores it (see getEvent), so this button is what loads the
    // picture.
    auto reload = std::make_shared<FlxButton>(10, scaleStepper->y + 60, "Reload Image", [this] { reloadCharacter(); });
    auto load = std::make_shared<FlxButton>(reload->x + 100, reload->y, "Load Character", [this] { loadCharacter(); });
    auto save = std::make_shared<FlxButton>(load->x, reload->y - 25, "Save Character", [this] { saveCharacter(); });

    tab->add(caption(10, imageInputText->y - 18, "Image file name:"));
    tab->add(caption(10, xStepper->y - 18, "Position Offset:"));
    tab->add(caption(10, scaleStepper->y - 18, "Scale:"));
    tab->add(imageInputText);
    tab->add(xStepper);
    tab->add(yStepper);
    tab->add(scaleStepper);
    tab->add(noAntialiasing);
    tab->add(reload);
    tab->add(load);
    tab->add(save);
    UI_mainbox->addGroup(tab);
}

// --- the frame ----------------------------------------------------------------------------------

void DialogueCharacterEditorState::update(double elapsed) {
    MusicBeatState::camBeat = FlxG::camera;
    // After ESCAPE the state keeps running until the switch, but takes no more keys.
    if (transitioning) {
        MusicBeatState::update(elapsed);
        return;
    }

    // Makes the portrait talk while text is being typed: a loop animation that has ended starts
    // again. Once the text is complete, the loop form gives way to the idle form of the same
    // animation.
    if (FlxAnimation* current = character->animation->curAnim()) {
        if (daText->finishedText) {
            if (character->animationIsLoop()) character->playAnim(current->name, true);
        } else if (current->finished) {
            current->restart();
        }
    }

    // While a text field has the focus, letters belong to it, so the frame ends before the
    // shortcuts; ENTER gives the keys back. An open animation list ends the frame in the same way
    // below.
    if (const std::shared_ptr<FlxUIInputText> typing = EditorKeys::typingIn()) {
        if (justPressed(FlxKey::ENTER)) typing->setHasFocus(false);
        MusicBeatState::update(elapsed);
        return;
    }
    if (animationDropDown->dropPanel && animationDropDown->dropPanel->visible) {
        MusicBeatState::update(elapsed);
        return;
    }

    const std::string& tab = UI_mainbox->selected_tab_id();
    if (justPressed(FlxKey::SPACE) && tab == "Character") {
        // A portrait without animations has nothing to play.
        if (!animationList().empty()) character->playAnim(animName(curAnim));
        // Starts the typed text over together with the animation, so that the talking can be
        // watched again from its beginning.
        daText->resetDialogue();
        updateTextBox();
    }

    const bool shift = pressed(FlxKey::SHIFT);
    // SHIFT pans four times as fast, 1200 instead of 300 pixels per second, and moves offsets by
    // 10 pixels instead of 1 per press.
    const double speed = shift ? 1200 : 300;
    const double step = shift ? 10 : 1;
    // The keys move the view and the picture goes the other way: J, for left, raises x and so
    // shifts the portrait right.
    if (pressed(FlxKey::J)) mainGroup->x += speed * elapsed;
    if (pressed(FlxKey::I)) mainGroup->y += speed * elapsed;
    if (pressed(FlxKey::L)) mainGroup->x -= speed * elapsed;
    if (pressed(FlxKey::K)) mainGroup->y -= speed * elapsed;

    // Offsets can be moved only for a selected animation that is still registered; the selection
    // may name one that Remove has taken away.
    if (tab == "Animations" && curSelectedAnim && character->dialogueAnimations.count(*curSelectedAnim)) {
        const Dynamic anim = character->dialogueAnimations[*curSelectedAnim];
        bool moved = false;
        const int loopKeys[] = {FlxKey::A, FlxKey::W, FlxKey::D, FlxKey::S};
        const int idleKeys[] = {FlxKey::LEFT, FlxKey::UP, FlxKey::RIGHT, FlxKey::DOWN};
        // The key order left, up, right, down makes i % 2 the element, 0 for x and 1 for y. A
        // larger offset draws a sprite further left and up, hence the positive signs for those
        // keys. SHIFT with D is i = 2, which lowers x by 10.
        const double signs[] = {1, 1, -1, -1};
        for (const auto& [keys, pairKey] : {std::pair{loopKeys, "loop_offsets"}, std::pair{idleKeys, "idle_offsets"}}) {
            for (int i = 0; i < 4; ++i) {
                if (!justPressed(keys[i])) continue;
                const int element = i % 2;
                putOffset(anim, pairKey, element, offsetAt(anim[pairKey], element) + signs[i] * step);
                moved = true;
            }
        }
        if (moved) {
            showOffsets(anim);
            // The new offsets are set on the ghosts directly, so the change shows at once without
            // starting their animations again.
            ghostLoop->offset.set(offsetAt(anim["loop_offsets"], 0), offsetAt(anim["loop_offsets"], 1));
            ghostIdle->offset.set(offsetAt(anim["idle_offsets"], 0), offsetAt(anim["idle_offsets"], 1));
        }
    }

    if (pressed(FlxKey::Q) && camGame->zoom > 0.1)
        camGame->zoom = std::max(0.1, camGame->zoom - elapsed * camGame->zoom);
    // Zooming is proportional to the zoom itself and so feels even at any size: at 0.5, a frame of
    // 0.016 s leads to 0.508. The limits are 0.1 and 1.
    if (pressed(FlxKey::E) && camGame->zoom < 1) camGame->zoom = std::min(1.0, camGame->zoom + elapsed * camGame->zoom);

    if (justPressed(FlxKey::H)) {
        if (tab == "Animations") {
            // H goes round three views: 0 shows both ghosts at 0.6, 1 the idle ghost alone and 2
            // the loop ghost alone, each of those at full alpha.
            if (++currentGhosts > 2) currentGhosts = 0;
            ghostLoop->visible = currentGhosts != 1;
            ghostIdle->visible = currentGhosts != 2;
            ghostLoop->alpha = currentGhosts == 2 ? 1 : 0.6;
            ghostIdle->alpha = currentGhosts == 1 ? 1 : 0.6;
        } else {
            hudGroup->visible = !hudGroup->visible;
        }
    }
    // Brings back the view that panning, zooming and H have changed; the record is not touched.
    if (justPressed(FlxKey::R)) {
        camGame->zoom = 1;
        mainGroup->setPosition(0, 0);
        hudGroup->visible = true;
    }

    // A tab change is found by comparing ids once per frame, so applyTab runs one time per change
    // and not on every frame.
    if (tab != lastTab) {
        applyTab();
        lastTab = tab;
        currentGhosts = 0;
    }

    if (tab == "Character" && (justPressed(FlxKey::W) || justPressed(FlxKey::S))) {
        for (const auto& [key, sign] : {std::pair{FlxKey::W, 1}, std::pair{FlxKey::S, -1}}) {
            const int count = int(animationList().size());
            if (!justPressed(key) || count == 0) continue;
            // W goes back and S forward, wrapping at both ends: with three animations, W at index
            // 0 leads to 2 and S at 2 leads to 0.
            curAnim -= sign;
            if (curAnim < 0) curAnim = count - 1;
            else if (curAnim >= count) curAnim = 0;
            const std::string name = animName(curAnim);
            // The animation starts in its idle form if the text is already complete and in its
            // loop form while it is still being typed.
            if (character->dialogueAnimations.count(name)) character->playAnim(name, daText->finishedText);
        }
        writeAnimText();
    }

    if (justPressed(FlxKey::ESCAPE)) {
        MusicBeatState::switchState(std::make_shared<MasterEditorMenu>());
        FlxG::sound->playMusic(Paths::music("freakyMenu"), 1);
        transitioning = true;
    }

    // Panning wrote just the group's own x and y, so its members are brought up to date before the
    // portrait's position is read for the ghosts. In the other order the ghosts would trail one
    // frame behind.
    mainGroup->syncMembers();
    ghostLoop->setPosition(character->x, character->y);
    ghostIdle->setPosition(character->x, character->y);
    hudGroup->setPosition(mainGroup->x, mainGroup->y);
    MusicBeatState::update(elapsed);
}

// Switches the screen between its two views. On the Animations tab the portrait and the bubble
// become transparent and the ghosts and offset lines appear; on the other tab it is the reverse,
// and the text and the current animation start over.
void DialogueCharacterEditorState::applyTab() {
    const bool offsets = UI_mainbox->selected_tab_id() == "Animations";
    hudGroup->alpha = offsets ? 0 : 1;
    mainGroup->alpha = offsets ? 0 : 1;
    ghostLoop->alpha = ghostIdle->alpha = offsets ? 0.6 : 0;
    tipText->setText(offsets ? TIP_TEXT_OFFSET : TIP_TEXT_MAIN);
    offsetLoopText->visible = offsets;
    offsetIdleText->visible = offsets;
    animText->visible = !offsets;
    if (offsets) {
        currentGhosts = 0;
        return;
    }
    updateTextBox();
    daText->resetDialogue();
    // Remove may have shortened the list while the other tab was open, so curAnim is brought back
    // into range before it is used. An empty list leaves it at 0 and plays nothing.
    const int count = int(animationList().size());
    if (curAnim < 0) curAnim = count - 1;
    else if (curAnim >= count) curAnim = 0;
    if (count > 0) character->playAnim(animName(curAnim));
    writeAnimText();
}

void DialogueCharacterEditorState::updateCharTypeBox() {
    // All three are cleared first, so at most one ends up checked; a side with another name leaves
    // all of them empty.
    for (const auto& b : {leftCheckbox, centerCheckbox, rightCheckbox}) b->setChecked(false);
    const std::string side = character->dialoguePos();
    if (side == "center") centerCheckbox->setChecked(true);
    else if (side == "left") leftCheckbox->setChecked(true);
    else if (side == "right") rightCheckbox->setChecked(true);
    // The side decides where the portrait stands and how the bubble looks, so both are laid out
    // again.
    reloadCharacter();
    updateTextBox();
}

// Sets the bubble for the side: left mirrors the normal picture, center has an animation of its
// own, and anything else uses the normal one as it is. The offsets come last, when flip and
// animation are settled.
void DialogueCharacterEditorState::updateTextBox() {
    box->flipX = false;
    std::string anim = "normal";
    const std::string side = character->dialoguePos();
    if (side == "left") box->flipX = true;
    else if (side == "center") anim = "center";
    box->animation->play(anim, true);
    DialogueBoxVexel::updateBoxOffsets(*box);
}

// --- rebuilding ---------------------------------------------------------------------------------

DynArray& DialogueCharacterEditorState::animationList() {
    // Creates what is missing, first the record and then its list, so callers get a list they can
    // add to. The returned reference points into the array kept in the record, not into the local
    // variable, so it must not be used after jsonFile has been replaced.
    Dynamic& file = character->jsonFile;
    if (!file.isObject()) file = Dynamic::object();
    Dynamic list = file["animations"];
    if (!list.isArray()) {
        list = Dynamic::array();
        file.asObject().set("animations", list);
    }
    return list.asArray();
}

// An index outside the list gives an empty name, as does an entry without a text name, so callers
// need not check first.
std::string DialogueCharacterEditorState::animName(int index) {
    const DynArray& list = animationList();
    return index >= 0 && size_t(index) < list.size() ? textOf(list[size_t(index)]["anim"]) : std::string();
}

void DialogueCharacterEditorState::writeAnimText() {
    const size_t count = animationList().size();
    // An empty list shows no counter rather than an entry that is not there.
    if (count == 0) {
        animText->setText("");
        return;
    }
    // curAnim counts from 0 and the text from 1: index 0 of three shows as 1 / 3.
    animText->setText("Animation: " + animName(curAnim) + " (" + std::to_string(curAnim + 1) + " / " +
                      std::to_string(count) + ") - Press W or S to scroll");
}

void DialogueCharacterEditorState::showOffsets(const Dynamic& anim) {
    offsetLoopText->setText("Loop: " + pairText(anim["loop_offsets"]));
    offsetIdleText->setText("Idle: " + pairText(anim["idle_offsets"]));
}

// Applies the record to the portrait and both ghosts, then places the portrait and goes back to
// the first animation. It runs after a change of side, position, scale or image and after loading
// a file, so each of these resets curAnim.
void DialogueCharacterEditorState::reloadCharacter() {
    const Dynamic file = character->jsonFile;
    const std::string image = textOf(file["image"]);
    // The image name comes from a field or a file: it is looked up only inside the game's folders.
    const bool usable = !image.empty() && !Paths::confine("assets/", "", "images/dialogue/" + image).empty();
    // The order matters: animations are registered from the frames, so the new picture has to be
    // set first. Without a usable image name the old frames stay and the rest is still applied.
    for (const auto& c : {character, ghostLoop, ghostIdle}) {
        if (usable) c->setFrames(Paths::getSparrowAtlas("dialogue/" + image));
        c->jsonFile = file;
        c->reloadAnimations();
        // The size is taken from the unscaled width of a frame, so loading repeatedly does not add
        // up earlier scales. updateHitbox then gives the width used for placing the portrait
        // below.
        c->setGraphicSize(std::trunc(c->frameWidth * DialogueCharacter::DEFAULT_SCALE * scaleOf(file)));
        c->updateHitbox();
    }
    if (!usable && notice_)
        notice_->show(
            (image.empty() ? std::string("the portrait names no image") : "\"" + image + "\" is not an image name") +
            "; the portrait keeps its old picture");

    character->x = DialogueBoxVexel::LEFT_CHAR_X;
    character->y = DialogueBoxVexel::DEFAULT_CHAR_Y;
    const std::string side = character->dialoguePos();
    // Centres the portrait by its scaled width: 400 pixels on a screen 1280 wide gives x 440.
    if (side == "center") character->x = FlxG::width * 0.5 - character->width * 0.5;
    else if (side == "right") character->x = FlxG::width - character->width + DialogueBoxVexel::RIGHT_CHAR_X;
    // The record's own offset and the current pan are added on top, so a reload does not pull the
    // portrait away from the rest of a moved scene.
    character->x += character->position(0) + mainGroup->x;
    character->y += character->position(1) + mainGroup->y;

    curAnim = 0;
    const DynArray& list = animationList();
    if (!list.empty()) {
        const std::string first = animName(0);
        character->playAnim(first);
        curSelectedAnim = first;
        // An entry of the list need not be registered, so the ghosts and the offset lines follow
        // only when the name is found.
        const auto found = character->dialogueAnimations.find(first);
        if (found != character->dialogueAnimations.end()) {
            ghostLoop->playAnim(first);
            ghostIdle->playAnim(first, true);
            showOffsets(found->second);
        }
    }
    writeAnimText();
    DiscordClient::changePresence("Dialogue Character Editor", "Editting: " + image);
}

void DialogueCharacterEditorState::reloadAnimationsDropDown() {
    animationArray.clear();
    // Each entry adds one label, an empty one if it has no text name, so positions in
    // animationArray match those in the record's list. The drop-down ids depend on that.
    for (const Dynamic& anim : animationList()) animationArray.push_back(textOf(anim["anim"]));
    if (animationArray.empty()) animationArray.push_back("");
    animationDropDown->setData(FlxUIDropDownMenuCustom::makeStrIdLabelArray(animationArray, true));
}

// --- widget events ------------------------------------------------------------------------------

void DialogueCharacterEditorState::getEvent(const std::string& name, const Dynamic& sender, const Dynamic&,
                                            const std::vector<Dynamic>&) {
    // Does nothing until create has made the portrait whose record the events change.
    if (!character) return;
    if (name == FlxUIInputText::CHANGE_EVENT) {
        // A new image name is stored but not loaded, since most of the names passed through while
        // typing do not exist yet; the Reload Image button loads it.
        if (dynamicPtr<FlxUIInputText>(sender) == imageInputText.get())
            character->jsonFile.asObject().set("image", Dynamic(imageInputText->text()));
        return;
    }
    if (name != FlxUINumericStepper::CHANGE_EVENT) return;
    FlxUINumericStepper* stepper = dynamicPtr<FlxUINumericStepper>(sender);
    if (!stepper) return;
    const Dynamic& file = character->jsonFile;
    // The steppers are told apart by pointer. One that is none of these three returns before the
    // reload, which would reset the current animation for nothing.
    if (stepper == scaleStepper.get()) file.asObject().set("scale", Dynamic(stepper->value()));
    else if (stepper == xStepper.get()) putOffset(file, "position", 0, stepper->value());
    else if (stepper == yStepper.get()) putOffset(file, "position", 1, stepper->value());
    else return;
    reloadCharacter();
}

// --- files --------------------------------------------------------------------------------------

void DialogueCharacterEditorState::loadCharacter() {
    // This just opens the dialog; the chosen file arrives later through onLoadComplete. While
    // another dialog is open the request is refused and the notice says so.
    if (_file.load() == EditorFileDialog::Started::Refused) notice_->show(EditorFileDialog::ALREADY_OPEN);
}

void DialogueCharacterEditorState::onLoadComplete(const FileEvent&) {
    // An event that arrives when no dialog of this state is open is ignored.
    if (!_file.isOpen()) return;
    // The file is examined in full before anything changes: a failure leaves the record and the
    // screen as they were, and the notice tells why.
    const EditorFileDialog::LoadResult result = _file.takeChosen({"dialogue_pos"}, unusablePortrait);
    if (!result) {
        notice_->show(result.shownWhy + "; the portrait on screen stays");
        return;
    }
    notice_->hide();
    // The record is replaced first, as everything after it is rebuilt from it: pictures, animation
    // list, side boxes, bubble and text.
    character->jsonFile = result.loaded->record;
    reloadCharacter();
    reloadAnimationsDropDown();
    updateCharTypeBox();
    updateTextBox();
    daText->resetDialogue();
    const Dynamic& doc = character->jsonFile;
    imageInputText->setText(textOf(doc["image"]));
    // The widgets get the values in effect, not the raw entries, so a file with an unusable scale
    // shows 1 here.
    scaleStepper->setValue(scaleOf(doc));
    xStepper->setValue(character->position(0));
    yStepper->setValue(character->position(1));
}

void DialogueCharacterEditorState::onLoadCancel(const FileEvent&) { _file.loadCancelled(); }

void DialogueCharacterEditorState::onLoadError(const FileEvent&) { _file.loadFailed(); }

// Makes a file name from the image name: trimmed, cut at the first underscore, in lower case and
// without spaces. "Big Foe_Dialogue" becomes "bigfoe"; a name without an underscore is used whole.
std::string DialogueCharacterEditorState::suggestedName(const std::string& image) {
    std::string stem = StringTools::trim(image);
    stem = stem.substr(0, stem.find('_'));
    // The parameter is unsigned because tolower is not defined for negative values, which a plain
    // char can have for letters outside ASCII.
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    stem.erase(std::remove(stem.begin(), stem.end(), ' '), stem.end());
    return EditorFileDialog::suggestedName(stem);
}

void DialogueCharacterEditorState::saveCharacter() {
    // The text comes from the record, into which the widgets have already written their changes,
    // while the suggested name comes from the image field. A second dialog is refused here just as
    // when loading.
    if (_file.save(EditorFileDialog::toText(character->jsonFile), suggestedName(imageInputText->text())) ==
        EditorFileDialog::Started::Refused)
        notice_->show(EditorFileDialog::ALREADY_OPEN);
}

void DialogueCharacterEditorState::onSaveComplete(const FileEvent&) { _file.end(); }

void DialogueCharacterEditorState::onSaveCancel(const FileEvent&) { _file.end(); }

// A failed save ends the dialog as well, and the text that endFailedSave returns is shown in the
// notice.
void DialogueCharacterEditorState::onSaveError(const FileEvent& event) { notice_->show(_file.endFailedSave(event)); }

std::string DialogueCharacterEditorState::ClipboardAdd(const std::string& prefix) {
    std::string out = prefix;
    // Drops the v that the paste shortcut itself has typed, in either case, before the clipboard
    // text is added. "heyv" with "you" on the clipboard gives "heyyou"; a prefix that ends in
    // another letter is kept whole.
    if (!out.empty() && std::tolower(static_cast<unsigned char>(out.back())) == 'v') out.pop_back();
    std::string clip = Clipboard::getText();
    // Line feeds are taken out so that pasted text stays on one line.
    clip.erase(std::remove(clip.begin(), clip.end(), '\n'), clip.end());
    return out + clip;
}

// The line currently shown in the notice, or an empty text before create has made it.
std::string DialogueCharacterEditorState::notice() const { return notice_ ? notice_->line() : std::string(); }

// --- by name ------------------------------------------------------------------------------------

REFLECT_CLASS(DialogueCharacterEditorState, "editors.DialogueCharacterEditorState", MusicBeatState)
    .factory([](std::vector<Dynamic>&) { return std::make_shared<DialogueCharacterEditorState>(); })
    .staticField(REFLECTED(DialogueCharacterEditorState::DEFAULT_TEXT))
    .staticField(REFLECTED(DialogueCharacterEditorState::TIP_TEXT_MAIN))
    .staticField(REFLECTED(DialogueCharacterEditorState::TIP_TEXT_OFFSET))
    .field(REFLECTED(DialogueCharacterEditorState::box))
    .field(REFLECTED(DialogueCharacterEditorState::daText))
    .field(REFLECTED(DialogueCharacterEditorState::tipText))
    .field(REFLECTED(DialogueCharacterEditorState::offsetLoopText))
    .field(REFLECTED(DialogueCharacterEditorState::offsetIdleText))
    .field(REFLECTED(DialogueCharacterEditorState::animText))
    .field(REFLECTED(DialogueCharacterEditorState::camGame))
    .field(REFLECTED(DialogueCharacterEditorState::camHUD))
    .field(REFLECTED(DialogueCharacterEditorState::mainGroup))
    .field(REFLECTED(DialogueCharacterEditorState::hudGroup))
    .field(REFLECTED(DialogueCharacterEditorState::character))
    .field(REFLECTED(DialogueCharacterEditorState::ghostLoop))
    .field(REFLECTED(DialogueCharacterEditorState::ghostIdle))
    .field(REFLECTED(DialogueCharacterEditorState::curAnim))
    .field(REFLECTED(DialogueCharacterEditorState::UI_typebox))
    .field(REFLECTED(DialogueCharacterEditorState::UI_mainbox))
    .field(REFLECTED(DialogueCharacterEditorState::leftCheckbox))
    .field(REFLECTED(DialogueCharacterEditorState::centerCheckbox))
    .field(REFLECTED(DialogueCharacterEditorState::rightCheckbox))
    .field(REFLECTED(DialogueCharacterEditorState::curSelectedAnim))
    .field(REFLECTED(DialogueCharacterEditorState::animationArray))
    .field(REFLECTED(DialogueCharacterEditorState::animationDropDown))
    .field(REFLECTED(DialogueCharacterEditorState::animationInputText))
    .field(REFLECTED(DialogueCharacterEditorState::loopInputText))
    .field(REFLECTED(DialogueCharacterEditorState::idleInputText))
    .field(REFLECTED(DialogueCharacterEditorState::imageInputText))
    .field(REFLECTED(DialogueCharacterEditorState::scaleStepper))
    .field(REFLECTED(DialogueCharacterEditorState::xStepper))
    .field(REFLECTED(DialogueCharacterEditorState::yStepper))
    .field(REFLECTED(DialogueCharacterEditorState::blockPressWhileTypingOn))
    .field(REFLECTED(DialogueCharacterEditorState::currentGhosts))
    .field(REFLECTED(DialogueCharacterEditorState::lastTab))
    .field(REFLECTED(DialogueCharacterEditorState::transitioning))
    .property("_file", &DialogueCharacterEditorState::fileReference, nullptr)
    .method(REFLECTED(DialogueCharacterEditorState::addEditorBox))
    .method(REFLECTED(DialogueCharacterEditorState::addTypeUI))
    .method(REFLECTED(DialogueCharacterEditorState::addAnimationsUI))
    .method(REFLECTED(DialogueCharacterEditorState::addCharacterUI))
    .method(REFLECTED(DialogueCharacterEditorState::updateCharTypeBox))
    .method(REFLECTED(DialogueCharacterEditorState::updateTextBox))
    .method(REFLECTED(DialogueCharacterEditorState::reloadCharacter))
    .method(REFLECTED(DialogueCharacterEditorState::reloadAnimationsDropDown))
    .method(REFLECTED(DialogueCharacterEditorState::loadCharacter))
    .method(REFLECTED(DialogueCharacterEditorState::saveCharacter))
    .method(REFLECTED(DialogueCharacterEditorState::onLoadComplete))
    .method(REFLECTED(DialogueCharacterEditorState::onLoadCancel))
    .method(REFLECTED(DialogueCharacterEditorState::onLoadError))
    .method(REFLECTED(DialogueCharacterEditorState::onSaveComplete))
    .method(REFLECTED(DialogueCharacterEditorState::onSaveCancel))
    .method(REFLECTED(DialogueCharacterEditorState::onSaveError))
    .staticMethod(REFLECTED(DialogueCharacterEditorState::ClipboardAdd), std::string());
