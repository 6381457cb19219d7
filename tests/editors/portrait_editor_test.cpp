/*
 * Drives the dialogue portrait editor through its widgets, keys and file dialogs, and checks what
 * reaches the JSON document, the portraits, the labels and the saved files. Each test opens the
 * editor from the hub and then works on that one running state, so the steps within a test build
 * on each other. Input is followed by frames before its effect is checked, and an answer for a
 * file dialog is queued before the action that asks for it. The last test carries its saved
 * portrait into the dialogue editor and then into a song, linked by file names on disk.
 */
#include "editors/DialogueEditorsFixture.h"

#include "DialogueBoxVexel.h"
#include "DialogueCharacter.h"
#include "TypedAlphabet.h"
#include "editors/DialogueCharacterEditorState.h"
#include "editors/DialogueEditorState.h"

#include "FlxUIDropDownMenuCustom.h"
#include "core/Json.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "ui/FlxButton.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUITabMenu.h"

namespace {

class PortraitEditor : public DialogueEditorsTest {
protected:
    std::shared_ptr<DialogueCharacterEditorState> open() {
        return openFromHub<DialogueCharacterEditorState>("Dialogue Portrait Editor");
    }

    // Calls onUp directly on each button of the tab whose label matches, so the tab need not be
    // the selected one and no mouse is involved. A label that matches nothing is passed over
    // silently; a renamed button shows up only in the checks that follow.
    static void press(DialogueCharacterEditorState& e, const std::string& tab, const std::string& button) {
        for (const auto& m : e.UI_mainbox->getTabGroup(tab)->members())
            if (auto b = std::dynamic_pointer_cast<FlxButton>(m); b && b->text() == button) b->onUp();
    }

    // Returns a reference into the character's current document, so a change made through it is
    // seen by the editor. Call it anew after a load rather than keep the reference, as the
    // document may have been replaced.
    static DynArray& anims(DialogueCharacterEditorState& e) { return e.character->jsonFile["animations"].asArray(); }

    // The frame lets the editor notice the new tab before the caller checks anything.
    void toTab(DialogueCharacterEditorState& e, const std::string& tab) {
        e.UI_mainbox->setSelectedTabId(tab);
        run(1);
    }

    // Shift goes down before the key and up after it, so the key's own frame sees both held.
    void withShift(SDL_Keycode key) {
        harness->keyDown(SDLK_LSHIFT);
        tap(key);
        harness->keyUp(SDLK_LSHIFT);
    }
};

}  // namespace

TEST_F(PortraitEditor, TheHubOpensTheDefaultPortraitAndTheCameraKeysMoveAndZoomIt) {
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    DialogueCharacterEditorState& e = *editor;
    EXPECT_EQ(e.UI_mainbox->selected_tab_id(), "Character");
    EXPECT_TRUE(e.rightCheckbox->checked());
    EXPECT_FALSE(e.leftCheckbox->checked() || e.centerCheckbox->checked());
    EXPECT_EQ(e.tipText->text(), DialogueCharacterEditorState::TIP_TEXT_MAIN);
    // The lengths are pinned as well, so a change to the wording of either help text has to change
    // its number here.
    EXPECT_EQ(DialogueCharacterEditorState::TIP_TEXT_MAIN.size(), 136u);
    EXPECT_EQ(DialogueCharacterEditorState::TIP_TEXT_OFFSET.size(), 251u);
    // The label counts from 1 while curAnim counts from 0: index 0 of two animations reads "1 /
    // 2".
    EXPECT_EQ(e.animText->text(), "Animation: talk (1 / 2) - Press W or S to scroll");
    EXPECT_DOUBLE_EQ(e.character->x, 1280 - e.character->width - 100);
    EXPECT_EQ(e.character->jsonFile.identity(), e.ghostLoop->jsonFile.identity()) << "one document for all three";
    EXPECT_DOUBLE_EQ(e.UI_typebox->x, 900);
    EXPECT_DOUBLE_EQ(e.UI_mainbox->x, 1020);
    EXPECT_GT(e.daText->letters.size(), 0u);
    harness->dumpPicture("_fresh");

    // J with Shift for half a second: about 600 pixels right; the bubble follows.
    const double startX = e.character->x, boxX = e.box->x;
    harness->keyDown(SDLK_LSHIFT);
    harness->keyDown(SDLK_j);
    // 600 pixels over 30 frames is 20 a frame. One frame too many would give 620, which the
    // tolerance below does not let through.
    run(30);
    harness->keyUp(SDLK_j);
    harness->keyUp(SDLK_LSHIFT);
    run(1);
    EXPECT_NEAR(e.character->x - startX, 600, 1e-6);
    EXPECT_NEAR(e.box->x - boxX, 600, 1e-6);
    EXPECT_DOUBLE_EQ(e.ghostLoop->x, e.character->x);

    // Q held stops at 0.1, E never passes 1; H hides the bubble and R brings all back.
    harness->keyDown(SDLK_q);
    runFor(4);
    harness->keyUp(SDLK_q);
    // The comparison is exact, so the zoom has to be clamped to its limit; stopping at the last
    // step before it would fail.
    EXPECT_DOUBLE_EQ(e.camGame->zoom, 0.1);
    harness->keyDown(SDLK_e);
    runFor(4);
    harness->keyUp(SDLK_e);
    EXPECT_DOUBLE_EQ(e.camGame->zoom, 1);
    tap(SDLK_h);
    EXPECT_FALSE(e.hudGroup->visible);
    tap(SDLK_r);
    EXPECT_TRUE(e.hudGroup->visible);
    EXPECT_DOUBLE_EQ(e.mainGroup->x, 0);
    EXPECT_DOUBLE_EQ(e.character->x, startX);

    // W and S pick the animation in this tab, wrapping.
    tap(SDLK_w);
    EXPECT_EQ(e.curAnim, 1);
    tap(SDLK_s);
    EXPECT_EQ(e.curAnim, 0);

    tap(SDLK_ESCAPE);
    EXPECT_TRUE(e.transitioning);
    EXPECT_DOUBLE_EQ(FlxG::sound->music->volume(), 1);
    // Escape only starts the way out. The hub becomes the current state some frames later, hence
    // the wait.
    runFor(1.0);
    EXPECT_NE(current<MasterEditorMenu>(), nullptr);
}

TEST_F(PortraitEditor, TheAnimationsTabNudgesOffsetsOnTheGhostsAndHCyclesThem) {
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    DialogueCharacterEditorState& e = *editor;
    toTab(e, "Animations");
    EXPECT_DOUBLE_EQ(e.ghostLoop->alpha, 0.6);
    EXPECT_DOUBLE_EQ(e.character->alpha, 0) << "only the ghosts show";
    EXPECT_TRUE(e.offsetLoopText->visible);
    EXPECT_FALSE(e.animText->visible);
    EXPECT_EQ(e.tipText->text(), DialogueCharacterEditorState::TIP_TEXT_OFFSET);

    const Dynamic talk = anims(e)[0];
    // The entry in the list and this variable hold the same object, so the editor sees the change.
    // One number instead of two sets up the short pair that the arrow keys meet below.
    talk.asObject().set("idle_offsets", Dynamic::array(DynArray{Dynamic(4)}));
    struct Nudge {
        SDL_Keycode key;
        bool shift;
        std::string loop, idle;
    };
    // The rows add up, so their order matters. Shift makes a step 10 instead of 1: W takes the
    // loop's y from 0 to 1, then Shift+S takes it to 1 - 10 = -9. Up lengthens the idle pair from
    // [4] to [4,1], and Right lowers its x to 3.
    for (const Nudge& k : {Nudge{SDLK_a, true, "[10,0]", "[4]"}, Nudge{SDLK_w, false, "[10,1]", "[4]"},
                           Nudge{SDLK_s, true, "[10,-9]", "[4]"}, Nudge{SDLK_UP, false, "[10,-9]", "[4,1]"},
                           Nudge{SDLK_RIGHT, false, "[10,-9]", "[3,1]"}}) {
        if (k.shift) withShift(k.key);
        else tap(k.key);
        EXPECT_EQ(e.offsetLoopText->text(), "Loop: " + k.loop);
        EXPECT_EQ(e.offsetIdleText->text(), "Idle: " + k.idle) << "a short pair is read as 0 and lengthened";
    }
    EXPECT_EQ(e.curAnim, 0) << "W and S move the offset here, not the animation";
    // The numbers in the document must also reach the sprites: 10 is the x of [10,-9], and 1 is
    // the y of [3,1].
    EXPECT_DOUBLE_EQ(e.ghostLoop->offset.x, 10);
    EXPECT_DOUBLE_EQ(e.ghostIdle->offset.y, 1);
    run(1);
    harness->dumpPicture("_ghosts");

    // H: mode 1 hides the red ghost; a tab change resets the mode but not what is hidden.
    struct Mode {
        bool loopVisible, idleVisible;
        double loopAlpha, idleAlpha;
    };
    tap(SDLK_h);
    EXPECT_FALSE(e.ghostLoop->visible);
    EXPECT_DOUBLE_EQ(e.ghostIdle->alpha, 1);
    toTab(e, "Character");
    toTab(e, "Animations");
    EXPECT_EQ(e.currentGhosts, 0);
    EXPECT_FALSE(e.ghostLoop->visible);
    // The mode went back to 0 with the tab change, so the first H gives mode 1 a second time. A
    // ghost shown alone is opaque while the hidden one stays at 0.6, and the third H brings both
    // back at 0.6.
    for (const Mode& k : {Mode{false, true, 0.6, 1}, Mode{true, false, 1, 0.6}, Mode{true, true, 0.6, 0.6}}) {
        tap(SDLK_h);
        EXPECT_EQ(e.ghostLoop->visible, k.loopVisible) << e.currentGhosts;
        EXPECT_EQ(e.ghostIdle->visible, k.idleVisible) << e.currentGhosts;
        EXPECT_DOUBLE_EQ(e.ghostLoop->alpha, k.loopAlpha);
        EXPECT_DOUBLE_EQ(e.ghostIdle->alpha, k.idleAlpha);
    }

    // While a field has the focus the keys only type; Enter gives the focus up.
    e.animationInputText->setHasFocus(true);
    type("ad");
    EXPECT_EQ(e.offsetLoopText->text(), "Loop: [10,-9]");
    // The mute keys are taken away while typing, or a character meant for the field could silence
    // the game.
    EXPECT_TRUE(FlxG::sound->muteKeys.empty());
    tap(SDLK_RETURN);
    EXPECT_FALSE(e.animationInputText->hasFocus());
    // An open list holds the keys back too.
    e.animationDropDown->showList(true);
    // If the open list let this key through, the text would read [11,-9].
    tap(SDLK_a);
    EXPECT_EQ(e.offsetLoopText->text(), "Loop: [10,-9]");
    e.animationDropDown->showList(false);
}

TEST_F(PortraitEditor, ThePanelsEditTheListTheSideAndThePlacement) {
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    DialogueCharacterEditorState& e = *editor;

    // Add/Update on an existing name (typed with spaces) changes only its two sheet names.
    e.animationInputText->setText("  talk ");
    e.loopInputText->setText("bf shout");
    e.idleInputText->setText("bf glare");
    // Offsets other than zero show that an update keeps them; an entry built afresh would have
    // [0,0].
    anims(e)[0].asObject().set("loop_offsets", Dynamic::array(DynArray{Dynamic(3), Dynamic(4)}));
    press(e, "Animations", "Add/Update");
    // Still two entries, so the spaces around the typed name were dropped before it was looked up.
    ASSERT_EQ(anims(e).size(), 2u);
    EXPECT_EQ(Json::stringify(anims(e)[0]["loop_offsets"]), "[3,4]");
    EXPECT_EQ(anims(e)[0]["loop_name"].toString(), "bf shout");
    EXPECT_EQ(anims(e)[0]["anim"].toString(), "talk");
    // A new name adds an entry at [0, 0]; the list keeps its selected label.
    e.animationDropDown->onClickItem(1);
    e.animationInputText->setText("wink");
    press(e, "Animations", "Add/Update");
    ASSERT_EQ(anims(e).size(), 3u);
    // The entry is compared as text, so the order of its keys counts as well as their values. The
    // two sheet names come from the fields, which still hold what was typed for talk.
    EXPECT_EQ(Json::stringify(anims(e)[2]), R"({"loop_name":"bf shout","idle_offsets":[0,0],"idle_name":"bf glare",)"
                                            R"("anim":"wink","loop_offsets":[0,0]})");
    EXPECT_EQ(e.animationArray, (std::vector<std::string>{"talk", "angry", "wink"}));
    EXPECT_EQ(e.animationDropDown->selectedLabel(), "angry");

    // Remove the selected one: the ghosts play the first left, the fields empty.
    e.animationInputText->setText("angry");
    // The entry to remove is named by the text field, which is why the field is filled first, here
    // and in the loop below.
    press(e, "Animations", "Remove");
    EXPECT_EQ(e.animationArray, (std::vector<std::string>{"talk", "wink"}));
    EXPECT_EQ(e.ghostLoop->animation->name(), "talk");
    EXPECT_EQ(e.animationInputText->text(), "");
    // Removing every animation leaves one empty entry, and the keys that need one do nothing.
    for (const char* name : {"talk", "wink"}) {
        e.animationInputText->setText(name);
        press(e, "Animations", "Remove");
    }
    EXPECT_EQ(e.animationArray, (std::vector<std::string>{""}));
    for (SDL_Keycode key : {SDLK_SPACE, SDLK_w, SDLK_s}) tap(key);
    // Changing tabs and reloading also run with no animation left, and must end with an empty
    // label rather than leave the editor.
    toTab(e, "Animations");
    toTab(e, "Character");
    e.reloadCharacter();
    EXPECT_EQ(e.animText->text(), "");
    // Compares the state object itself: the same editor is still running, not one opened again.
    EXPECT_EQ(current<DialogueCharacterEditorState>(), editor);

    // The side boxes act as one choice and place the portrait.
    struct Side {
        std::shared_ptr<FlxUICheckBox> box;
        std::string pos;
        std::string bubble;
        bool flipped;
    };
    e.xStepper->setValue(30);
    // The value is set from code, so the change event is sent by hand. The 30 stays in force for
    // every row below.
    e.getEvent(FlxUINumericStepper::CHANGE_EVENT, dynamicOf(e.xStepper), Dynamic());
    for (const Side& k :
         {Side{e.centerCheckbox, "center", "center", false}, Side{e.leftCheckbox, "left", "normal", true},
          Side{e.leftCheckbox, "left", "normal", true}, Side{e.rightCheckbox, "right", "normal", false}}) {
        // Imitates a click: the box flips first, then its callback runs. The second left row
        // clicks a box that is already ticked, so the flip clears it and the callback has to tick
        // it again.
        k.box->setChecked(!k.box->checked());
        k.box->callback();
        EXPECT_EQ(e.character->jsonFile["dialogue_pos"].toString(), k.pos);
        EXPECT_EQ(int(e.leftCheckbox->checked()) + int(e.centerCheckbox->checked()) + int(e.rightCheckbox->checked()),
                  1);
        EXPECT_TRUE(k.box->checked()) << k.pos;
        // The centre has a bubble of its own, while left and right share the normal one and differ
        // only in the flip.
        EXPECT_EQ(e.box->animation->name(), k.bubble) << k.pos;
        EXPECT_EQ(e.box->flipX, k.flipped) << k.pos;
        const double w = e.character->width;
        // The place before the stepper's offset: centred on 640, at -60 on the left, or 100 pixels
        // short of the right edge at 1280. A centred portrait 200 wide stands at 540, and at 570
        // with the 30 added.
        const double x = k.pos == "center" ? 640 - w / 2 : k.pos == "left" ? -60 : 1280 - w - 100;
        EXPECT_DOUBLE_EQ(e.character->x, x + 30) << k.pos;
    }
    // The scale stepper rebuilds the portraits at their new size.
    const double before = e.character->width;
    e.scaleStepper->setValue(0.5);
    e.getEvent(FlxUINumericStepper::CHANGE_EVENT, dynamicOf(e.scaleStepper), Dynamic());
    // The document's scale multiplies a base factor of 0.7. A frame 401 wide gives 401 * 0.7 * 0.5
    // = 140.35, cut to 140, and one pixel either way is accepted.
    EXPECT_NEAR(e.character->width, std::trunc(e.character->frameWidth * 0.7 * 0.5), 1);
    EXPECT_LT(e.character->width, before);
    EXPECT_DOUBLE_EQ(e.ghostIdle->width, e.character->width);

    // A typed image changes the document at once; one that would leave the folders is not read.
    e.imageInputText->setHasFocus(true);
    e.imageInputText->setText("");
    type("../../x");
    EXPECT_EQ(e.character->jsonFile["image"].toString(), "../../x");
    e.imageInputText->setHasFocus(false);
    press(e, "Character", "Reload Image");
    EXPECT_NE(e.notice().find("not an image name"), std::string::npos) << e.notice();
    EXPECT_GT(e.character->numFrames(), 0) << "the portrait keeps its picture";
}

TEST_F(PortraitEditor, LoadKeepsTheFileSaveOffersItsNameAndBadFilesAreRefused) {
    writeFile("picked/moth.json", R"({"image": "bf_portrait", "dialogue_pos": "center", "scale": 0.5,
        "position": [12, -4], "mine": [1, 2], "animations": [
        {"anim": "talk", "loop_name": "bf talk", "idle_name": "bf idle", "loop_offsets": [1, 2], "idle_offsets": [3, 4], "x": 1}]})");
    // The three files fail at different points: this one is not JSON, the next parses but names no
    // side, and the last has a side but a number where the list of animations belongs.
    writeFile("picked/notjson.json", "not json at all");
    writeFile("picked/noside.json", R"({"image": "bf_portrait"})");
    writeFile("picked/badlist.json", R"({"dialogue_pos": "left", "animations": 5})");
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    DialogueCharacterEditorState& e = *editor;

    dialog->answers.push_back(chosen("picked/moth.json"));
    press(e, "Character", "Load Character");
    run(1);
    EXPECT_FALSE(e._file.isOpen());
    EXPECT_TRUE(e.centerCheckbox->checked());
    EXPECT_DOUBLE_EQ(e.scaleStepper->value(), 0.5);
    EXPECT_DOUBLE_EQ(e.xStepper->value(), 12);
    EXPECT_DOUBLE_EQ(e.yStepper->value(), -4);
    EXPECT_EQ(e.imageInputText->text(), "bf_portrait");
    EXPECT_EQ(e.animationArray, (std::vector<std::string>{"talk"}));
    EXPECT_EQ(e.offsetLoopText->text(), "Loop: [1,2]");
    // Centred as usual, then moved by the x of the file's position, 12.
    EXPECT_DOUBLE_EQ(e.character->x, 640 - e.character->width / 2 + 12);

    // Identity rather than content is compared, so a refused file must leave the very same
    // document in place, not an equal copy.
    const void* kept = e.character->jsonFile.identity();
    for (const char* file : {"picked/notjson.json", "picked/noside.json", "picked/badlist.json"}) {
        dialog->answers.push_back(chosen(file));
        e.loadCharacter();
        run(1);
        EXPECT_EQ(e.character->jsonFile.identity(), kept) << file;
        EXPECT_NE(e.notice().find(std::string(file) + ": "), std::string::npos) << "its path in the game folder";
        EXPECT_EQ(e.notice().find(std::filesystem::current_path().string()), std::string::npos) << e.notice();
    }
    run(2);
    harness->dumpPicture("_refused");

    // The save name from the image field; the file keeps the keys the editor does not know.
    struct Name {
        std::string image, suggested;
    };
    // Spaces around and inside the name go and capitals become small, but an inner tab stays. The
    // moth portrait loses its ending, a path keeps only what follows the last slash, and an empty
    // name falls back to untitled.
    for (const Name& k :
         {Name{"moth_portrait", "moth.json"}, Name{" Big Moth ", "bigmoth.json"}, Name{"Tab\tMoth", "tab\tmoth.json"},
          Name{"", "untitled.json"}, Name{"../../etc/passwd", "passwd.json"}})
        EXPECT_EQ(DialogueCharacterEditorState::suggestedName(k.image), k.suggested) << k.image;
    std::filesystem::create_directories("saved");
    dialog->answers.push_back(chosen("saved/moth.json"));
    press(e, "Character", "Save Character");
    run(1);
    // The file was loaded as moth.json, yet the offer is bf.json, because the name comes from the
    // image "bf_portrait".
    EXPECT_EQ(dialog->requests.back().suggestedName, "bf.json");
    const JsonResult back = Json::parse(readAll("saved/moth.json"));
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(Json::stringify(back.value["mine"]), "[1,2]");
    EXPECT_EQ(back.value["animations"].at(0)["x"].toInt(), 1);

    // A failed dialog carries its reason as text, which has to reach the notice.
    dialog->answers.push_back({FileDialogResult::Kind::Failed, "", "read-only folder"});
    e.saveCharacter();
    run(1);
    EXPECT_NE(e.notice().find("read-only folder"), std::string::npos) << e.notice();
}

// The whole way a mod author goes: a portrait made in the portrait editor and a dialogue written
// in the dialogue editor, both saved into the mod's folders, then shown in a song's dialogue box.
TEST_F(PortraitEditor, APortraitAndADialogueMadeInTheEditorsPlayInASong) {
    auto portraits = open();
    ASSERT_NE(portraits, nullptr);
    toTab(*portraits, "Character");
    portraits->leftCheckbox->setChecked(true);
    portraits->leftCheckbox->callback();
    portraits->animationInputText->setText("smile");
    portraits->loopInputText->setText("bf talk");
    portraits->idleInputText->setText("bf idle");
    press(*portraits, "Animations", "Add/Update");
    std::filesystem::create_directories("mods/images/dialogue");
    // The file's name is what ties the steps together: "moth" is typed as the character below and
    // is the name the song's box reports.
    dialog->answers.push_back(chosen("mods/images/dialogue/moth.json"));
    portraits->saveCharacter();
    run(1);
    ASSERT_TRUE(std::filesystem::exists("mods/images/dialogue/moth.json"));

    auto lines = openFromHub<DialogueEditorState>("Dialogue Editor");
    ASSERT_NE(lines, nullptr);
    lines->characterInputText->setHasFocus(true);
    lines->characterInputText->setText("");
    type("moth");
    // Enter takes the name and loads the portrait. It must come before the S keys, which would
    // otherwise be typed into the field.
    tap(SDLK_RETURN);
    EXPECT_EQ(lines->box->flipX, true) << "the new portrait stands on the left";
    // The new portrait's list is talk, angry, smile, so two steps down from the first reach smile.
    for (int i = 0; i < 2; ++i) tap(SDLK_s);
    lines->lineInputText->setHasFocus(true);
    lines->lineInputText->setText("");
    type("made in the editors");
    lines->lineInputText->setHasFocus(false);
    run(1);
    EXPECT_EQ(lines->dialogueFile["dialogue"].at(0)["expression"].toString(), "smile");
    writeChart("editor-song", "[]");
    dialog->answers.push_back(chosen("mods/data/editor-song/dialogue.json"));
    lines->saveDialogue();
    run(1);

    // The mod holds the countdown back for its dialogue, as mods with a talk before the song do.
    writeFile("mods/scripts/talk_first.lua", R"(
        local talked = false
        function onStartCountdown()
            if not talked then
                talked = true
                return Function_Stop
            end
        end)");
    play("editor-song", "editor-song");
    // The script stops the first countdown and sets talked, so the next attempt, made once the
    // dialogue has closed, goes through.
    ASSERT_FALSE(state->startedCountdown);
    state->startDialogue(DialogueBoxVexel::parseDialogue("mods/data/editor-song/dialogue.json"));
    ASSERT_NE(state->vexelDialogue, nullptr);
    runFor(2);
    auto box = state->vexelDialogue;
    ASSERT_EQ(box->arrayCharacters.size(), 1u);
    EXPECT_EQ(box->arrayCharacters[0]->curCharacter, "moth");
    // Only the start of the name is compared, since the animation playing may carry an ending
    // after "smile".
    EXPECT_EQ(box->arrayCharacters[0]->animation->name().rfind("smile", 0), 0u);
    EXPECT_TRUE(box->box->flipX);
    harness->dumpPicture("_in_song");
    // Accept finishes the line, then closes the box, and the song counts in.
    for (int i = 0; i < 2; ++i) {
        tap(SDLK_RETURN);
        // The pause keeps the two presses apart, so that each is taken as its own step.
        runFor(0.5);
    }
    runFor(2);
    EXPECT_EQ(state->vexelDialogue, nullptr);
    EXPECT_TRUE(state->startedCountdown);
}
