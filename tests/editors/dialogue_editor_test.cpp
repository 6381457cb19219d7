/*
 * Drives the dialogue editor from the hub menu with key taps, typed text, direct calls and queued
 * file dialog answers, then checks the document, the widgets and the speech bubble against each
 * other. The document is a JSON value whose "dialogue" list holds the lines; the tests read and
 * edit it in place, so they can tell what was stored from what is merely shown. Frames have to be
 * run between an action and its check wherever the editor reacts in its update, a dialog answers
 * or a transition plays. Portraits and dialogue files are written to disk by the tests that need
 * them.
 */
#include "editors/DialogueEditorsFixture.h"

#include "DialogueBoxVexel.h"
#include "DialogueCharacter.h"
#include "TitleState.h"
#include "TypedAlphabet.h"
#include "editors/DialogueEditorState.h"

#include "core/Json.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "ui/FlxButton.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUITabMenu.h"

namespace {

// Adds helpers but no state of its own: each test keeps the pointer that open() returns and passes
// the editor to the helpers.
class DialogueEditor : public DialogueEditorsTest {
protected:
    std::shared_ptr<DialogueEditorState> open() { return openFromHub<DialogueEditorState>("Dialogue Editor"); }

    // A mod's portrait on the built-in portrait sheet, on `side`, with the expressions "talk"
    // and "angry".
    static void writePortrait(const std::string& name, const std::string& side) {
        // The side is spliced in between two raw strings, so it must be plain text without quotes.
        // "talk" comes first and "angry" second.
        writeFile("mods/images/dialogue/" + name + ".json", R"({"image": "bf_portrait", "dialogue_pos": ")" + side +
                                                                R"(", "scale": 1, "position": [0, 0], "animations": [
            {"anim": "talk", "loop_name": "bf talk", "idle_name": "bf idle", "loop_offsets": [0, 0], "idle_offsets": [0, 0]},
            {"anim": "angry", "loop_name": "bf shout", "idle_name": "bf glare", "loop_offsets": [0, 0], "idle_offsets": [0, 0]}]})");
    }

    // This is a reference into the live document, not a copy. Setting a key through it changes the
    // record alone; a test that needs the editor to show the change calls changeText() afterwards.
    static DynArray& lines(DialogueEditorState& e) { return e.dialogueFile["dialogue"].asArray(); }

    static std::string lineText(DialogueEditorState& e, int i) { return lines(e)[size_t(i)]["text"].toString(); }

    // Loads `path` through the load button's dialog.
    void load(DialogueEditorState& e, const std::string& path) {
        // The answer is queued before the dialog is requested, and a frame is run before the
        // caller looks at the outcome.
        dialog->answers.push_back(chosen(path));
        e.loadDialogue();
        run(1);
    }

    void press(DialogueEditorState& e, const std::string& button) {
        for (const auto& m : e.UI_box->getTabGroup("Dialogue Line")->members())
            if (auto b = std::dynamic_pointer_cast<FlxButton>(m); b && b->text() == button) b->onUp();
    }
};

}  // namespace

TEST_F(DialogueEditor, TheHubOpensAOneLineDocumentTypingInTheBubbleAndEscapeGoesBack) {
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText->text(), "Line: (1 / 1) - Press A or D to scroll");
    EXPECT_EQ(editor->animText->text(), "Animation: talk (1 / 2) - Press W or S to scroll");
    EXPECT_EQ(editor->characterInputText->text(), "bf");
    EXPECT_EQ(editor->lineInputText->text(), "coolswag");
    EXPECT_DOUBLE_EQ(editor->speedStepper->value(), 0.05);
    EXPECT_EQ(editor->soundInputText->text(), "");
    EXPECT_FALSE(editor->angryCheckbox->checked());
    EXPECT_EQ(editor->box->animation->name(), "normal");
    EXPECT_FALSE(editor->box->flipX) << "the default portrait stands on the right";
    EXPECT_DOUBLE_EQ(editor->UI_box->x, 1280 - 250 - 10);
    EXPECT_DOUBLE_EQ(editor->UI_box->y, 10);
    EXPECT_EQ(uint32_t(FlxG::camera->bgColor), 0xFF808080u);
    const Dynamic line = lines(*editor)[0];
    // Comparing the text rather than single values also pins the order of the keys and the way the
    // numbers are written.
    EXPECT_EQ(Json::stringify(line),
              R"({"portrait":"bf","expression":"talk","text":"coolswag","boxState":"normal","speed":0.05,"sound":""})");
    harness->dumpPicture("_fresh");

    // Space types the line again from its start; the portrait talks while it types.
    tap(SDLK_SPACE);
    EXPECT_FALSE(editor->daText->finishedText);
    EXPECT_TRUE(editor->character->animationIsLoop());
    // Eight letters at a delay of 0.05 take about 0.4 seconds, so 1.5 seconds leaves ample room.
    // The portrait is checked only after a further half second, because its return to idle is a
    // separate step from the text being finished.
    runFor(1.5);
    EXPECT_TRUE(editor->daText->finishedText);
    runFor(0.5);
    EXPECT_FALSE(editor->character->animationIsLoop()) << "typed out, the portrait rests on its idle";

    tap(SDLK_ESCAPE);
    // Leaving is not immediate: the flag is set on the key press, while the menu becomes the
    // current state only after the transition has had time to play.
    EXPECT_TRUE(editor->transitioning);
    EXPECT_DOUBLE_EQ(FlxG::sound->music->volume(), 1);
    runFor(1.0);
    EXPECT_NE(current<MasterEditorMenu>(), nullptr);
}

TEST_F(DialogueEditor, LineKeysInsertRemoveAndWrap) {
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    DialogueEditorState& e = *editor;
    // Three lines "a", "b", "c", made with P and the line field.
    auto name = [&](const std::string& text) { lines(e)[size_t(e.curSelected)].asObject().set("text", Dynamic(text)); };
    // The text goes straight into the record of the selected line. P selects the line it makes,
    // which is why the next call names the new line and not the old one.
    name("a");
    tap(SDLK_p);
    name("b");
    tap(SDLK_p);
    name("c");
    ASSERT_EQ(lines(e).size(), 3u);
    // If P inserted one shared default record, naming the third line would rename the second as
    // well.
    EXPECT_NE(lines(e)[1].identity(), lines(e)[2].identity()) << "each new line is a record of its own";

    struct Case {
        const char* what;
        std::vector<SDL_Keycode> keys;
        int selected;
        std::string texts;
    };
    const Case cases[] = {
        {"D on the last line goes to the first", {SDLK_d}, 0, "abc"},
        {"A on the first goes to the last", {SDLK_a}, 2, "abc"},
        {"P on line 2 of 3 makes line 3", {SDLK_a, SDLK_p}, 2, "abcoolswagc"},
        {"O on the last of several wraps to the first", {SDLK_d, SDLK_o}, 0, "abcoolswag"},
        {"O on the only line leaves one default line", {SDLK_o, SDLK_o, SDLK_o}, 0, "coolswag"},
    };
    for (const Case& k : cases) {
        for (SDL_Keycode key : k.keys) tap(key);
        std::string texts;
        for (int i = 0; i < int(lines(e).size()); ++i) texts += lineText(e, i);
        EXPECT_EQ(e.curSelected, k.selected) << k.what;
        EXPECT_EQ(texts, k.texts) << k.what;
        // The names were written past the field, so it can match here only if moving, inserting
        // and removing each refresh it from the selected record.
        EXPECT_EQ(e.lineInputText->text(), lineText(e, e.curSelected)) << k.what;
    }
    EXPECT_EQ(e.selectedText->text(), "Line: (1 / 1) - Press A or D to scroll");

    // S and W pick the expression and write it into the line.
    tap(SDLK_s);
    // Over the next three taps the index goes 0, 1, 0, 1, so both the second S and the W cross an
    // end of the list.
    EXPECT_EQ(lines(e)[0]["expression"].toString(), "angry");
    EXPECT_EQ(e.animText->text(), "Animation: angry (2 / 2) - Press W or S to scroll");
    tap(SDLK_s);
    EXPECT_EQ(lines(e)[0]["expression"].toString(), "talk") << "S wraps to the first";
    tap(SDLK_w);
    EXPECT_EQ(lines(e)[0]["expression"].toString(), "angry") << "W wraps to the last";
}

TEST_F(DialogueEditor, FieldsWriteTheLineAndHoldTheKeysWhileTyping) {
    // These two cover the center and left sides; the built-in "bf" covers the right.
    writePortrait("mothcenter", "center");
    writePortrait("mothleft", "left");
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    DialogueEditorState& e = *editor;

    // The line field: letters that are keys type text; Enter adds the line break mark and keeps
    // the focus; the sound keys are off meanwhile.
    e.lineInputText->setHasFocus(true);
    // The expected text needs the typing to land after "coolswag", so the caret is put at its end
    // first.
    e.lineInputText->setCaretIndex(int(e.lineInputText->text().size()));
    run(1);
    EXPECT_TRUE(FlxG::sound->muteKeys.empty());
    // The string contains W, A, S, D, O and P, each of which would scroll, insert or remove if the
    // editor still took it as a command.
    type(" wasd op");
    tap(SDLK_RETURN);
    EXPECT_TRUE(e.lineInputText->hasFocus());
    // The mark is two characters, a backslash and the letter n, not a real newline. It is in the
    // field at this point, while the record checked below holds only the typed text.
    EXPECT_EQ(e.lineInputText->text(), "coolswag wasd op\\n");
    EXPECT_EQ(lines(e).size(), 1u) << "P and O did nothing";
    EXPECT_EQ(lines(e)[0]["text"].toString(), "coolswag wasd op") << "the typed text reached the line";
    EXPECT_TRUE(e.daText->finishedText) << "an edited text shows whole";

    // The character field: Enter ends the focus, and the sound keys come back next frame.
    e.lineInputText->setHasFocus(false);
    e.characterInputText->setHasFocus(true);
    // Setting the text fills in the first four letters, and the caret goes after them. Typing the
    // rest is what sends the full name through the field's change handling into the record.
    e.characterInputText->setText("moth");
    e.characterInputText->setCaretIndex(4);
    type("center");
    EXPECT_EQ(lines(e)[0]["portrait"].toString(), "mothcenter");
    tap(SDLK_RETURN);
    EXPECT_FALSE(e.characterInputText->hasFocus());
    run(1);
    EXPECT_EQ(FlxG::sound->muteKeys, TitleState::muteKeys);

    // The bubble by the portrait's side and the angry box.
    struct Side {
        std::string portrait;
        bool angry;
        std::string anim;
        bool flipped;
    };
    for (const Side& k : {Side{"mothcenter", false, "center", false}, Side{"mothcenter", true, "center-angry", false},
                          Side{"mothleft", true, "angry", true}, Side{"bf", false, "normal", false}}) {
        lines(e)[0].asObject().set("portrait", Dynamic(k.portrait));
        // The line is shown before the box is ticked, because showing a line also sets the box
        // from the record and could undo the tick.
        e.changeText();
        e.angryCheckbox->setChecked(k.angry);
        // The callback comes after the new state is set, since it has to carry that state into
        // boxState and the bubble.
        e.angryCheckbox->callback();
        EXPECT_EQ(e.box->animation->name(), k.anim) << k.portrait;
        EXPECT_EQ(e.box->flipX, k.flipped) << k.portrait;
        EXPECT_EQ(lines(e)[0]["boxState"].toString(), k.angry ? "angry" : "normal");
    }
    lines(e)[0].asObject().set("portrait", Dynamic("mothcenter"));
    e.changeText();
    runFor(1.2);
    harness->dumpPicture("_center");

    // The speed: the stepper's value goes into the line; 0 is kept (and, typing nothing, leaves
    // the talking speed as it was); slow speeds talk at 12 fps.
    struct Speed {
        double value;
        double stored;
        double fps;
    };
    // Zero comes first, while the rate is still the 24 of the default speed; after the 0.2 row it
    // would keep 12 instead. Going from 0.05 to 0.1 lowers the rate by 4.8, and the same slope
    // would reach 9.6 at 0.2, so the 12 expected there is a lower limit.
    for (const Speed& k : {Speed{0, 0, 24}, Speed{0.1, 0.1, 19.2}, Speed{0.2, 0.2, 12}, Speed{0.05, 0.05, 24}}) {
        e.speedStepper->setValue(k.value);
        e.getEvent(FlxUINumericStepper::CHANGE_EVENT, dynamicOf(e.speedStepper), Dynamic());
        EXPECT_DOUBLE_EQ(lines(e)[0]["speed"].toFloat(), k.stored);
        EXPECT_DOUBLE_EQ(e.daText->delay, k.stored);
        ASSERT_NE(e.character->animation->curAnim(), nullptr);
        EXPECT_NEAR(e.character->animation->curAnim()->frameRate(), k.fps, 1e-9) << k.value;
    }

    // The sound field: an empty sound stays empty while typed, becomes "dialogue" when shown.
    e.soundInputText->setHasFocus(true);
    type("pop");
    EXPECT_EQ(lines(e)[0]["sound"].toString(), "pop");
    EXPECT_EQ(e.daText->sound, "pop");
    e.soundInputText->setHasFocus(false);
}

TEST_F(DialogueEditor, LoadKeepsTheFileAndSaveWritesItBackRefusingWhatItCannotEdit) {
    // The first line has no sound, a speed above the stepper's limit and a key the editor does not
    // use, and the document has a foreign key too. The checks after loading and after saving rely
    // on these.
    writeFile("picked/talk.json", R"({"mine": {"a": 1}, "dialogue": [
        {"portrait": "bf", "expression": "angry", "text": "slow one", "boxState": "angry", "speed": 0.8, "extra": true},
        {"portrait": "bf", "expression": "talk", "text": "two", "boxState": "normal", "speed": 0.05, "sound": "x"}]})");
    // Each of the next four files fails for a different reason: unparsable text, a list without
    // entries, a string in place of the list, and a list entry that is not a record.
    writeFile("picked/notjson.json", "{ nope");
    writeFile("picked/empty.json", R"({"dialogue": []})");
    writeFile("picked/text.json", R"({"dialogue": "hello"})");
    writeFile("picked/nulls.json", R"({"dialogue": [null]})");
    writeFile("picked/dialogue.txt", R"({"dialogue": [{"portrait": "bf", "text": "odd name"}]})");
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    DialogueEditorState& e = *editor;

    load(e, "picked/talk.json");
    EXPECT_EQ(dialog->requests.back().filters.at(0).extension, "json");
    EXPECT_FALSE(e._file.isOpen());
    EXPECT_EQ(e.lineInputText->text(), "slow one");
    EXPECT_DOUBLE_EQ(e.speedStepper->value(), 0.5) << "the stepper stops at its limit";
    EXPECT_DOUBLE_EQ(e.daText->delay, 0.5);
    // The stepper and the typing delay are limited to 0.5, but the limit must not flow back into
    // the record, or merely opening and saving a file would change it. The 0.8 is checked again in
    // the saved file.
    EXPECT_DOUBLE_EQ(lines(e)[0]["speed"].toFloat(), 0.8) << "the line keeps its own speed";
    EXPECT_TRUE(e.angryCheckbox->checked());
    EXPECT_EQ(e.curAnim, 1);
    EXPECT_EQ(lines(e)[0]["sound"].toString(), "") << "a line shown gains its sound";
    EXPECT_EQ(e.daText->sound, "dialogue");

    // What the editor cannot edit is refused with a line saying why; the document stays.
    const void* kept = e.dialogueFile.identity();
    struct Refusal {
        std::string file;
        std::string why;
    };
    for (const Refusal& k : {Refusal{"picked/notjson.json", "not JSON"}, Refusal{"picked/empty.json", "no lines"},
                             Refusal{"picked/text.json", "not a list"}, Refusal{"picked/nulls.json", "not a line"},
                             Refusal{"picked/missing.json", "cannot be read"}}) {
        load(e, k.file);
        // Identity is compared, not content, so even replacing the document with an equal copy
        // would fail.
        EXPECT_EQ(e.dialogueFile.identity(), kept) << k.file;
        EXPECT_NE(e.notice().find(k.why), std::string::npos) << k.file << ": " << e.notice();
        EXPECT_NE(e.notice().find(k.file + ": "), std::string::npos) << "the line names the file in the game folder";
        EXPECT_EQ(e.notice().find(std::filesystem::current_path().string()), std::string::npos) << e.notice();
        EXPECT_EQ(current<DialogueEditorState>(), editor);
    }
    EXPECT_EQ(e.lineInputText->text(), "slow one");
    run(2);
    harness->dumpPicture("_refused");

    // Saved: the suggested name, the tab layout, the keys of the mod and the gained sound.
    dialog->answers.push_back(chosen("saved/out.json"));
    std::filesystem::create_directories("saved");
    e.saveDialogue();
    run(1);
    EXPECT_EQ(dialog->requests.back().suggestedName, "dialogue.json");
    EXPECT_FALSE(e._file.isOpen());
    const std::string text = readAll("saved/out.json");
    // One tab before the key, two before the line's brace and three before its first key show the
    // nested indentation.
    EXPECT_NE(text.find("\n\t\"dialogue\": [\n\t\t{\n\t\t\t\""), std::string::npos) << text;
    const JsonResult back = Json::parse(text);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value["mine"]["a"].toInt(), 1);
    EXPECT_TRUE(back.value["dialogue"].at(0)["extra"].toBool());
    EXPECT_DOUBLE_EQ(back.value["dialogue"].at(0)["speed"].toFloat(), 0.8);
    // The first line was loaded without this key, so finding a string here shows that the sound it
    // gained on being shown was saved.
    EXPECT_TRUE(back.value["dialogue"].at(0)["sound"].isString());

    // A failed save says so.
    dialog->answers.push_back({FileDialogResult::Kind::Failed, "", "disk full"});
    e.saveDialogue();
    run(1);
    EXPECT_NE(e.notice().find("disk full"), std::string::npos) << e.notice();

    // A file picked under another name is accepted and known by its whole name.
    load(e, "picked/dialogue.txt");
    EXPECT_EQ(e.lineInputText->text(), "odd name");
    // The failed save left its message in the notice; a load that succeeds has to clear it.
    EXPECT_EQ(e.notice(), "");
}

// A dialog still open when the editor is left: its late answer still writes the file.
TEST_F(DialogueEditor, ASaveDialogLeftOpenWhenTheEditorIsLeftStillWrites) {
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    std::filesystem::create_directories("saved");
    // Holding is switched on before the save, so the queued answer waits until answerHeld()
    // releases it.
    dialog->hold = true;
    dialog->answers.push_back(chosen("saved/late.json"));
    editor->saveDialogue();
    tap(SDLK_ESCAPE);
    runFor(1.2);
    // The menu must already be current before the answer is released, otherwise the late case
    // would not be exercised. The test's own pointer keeps the editor object alive, so its file
    // state can still be read at the end.
    ASSERT_NE(current<MasterEditorMenu>(), nullptr);
    dialog->answerHeld();
    run(2);
    EXPECT_TRUE(std::filesystem::exists("saved/late.json"));
    EXPECT_FALSE(editor->_file.isOpen());
}
