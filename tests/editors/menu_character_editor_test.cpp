/*
 * Drives the menu character editor through its running screen: keys, ticks, typed text and dialog
 * answers go in, and the preview slots, offset text, character record and notice are read back.
 * Each test is one long session in which later steps build on the state left by earlier ones, so
 * their order matters. The first covers the type boxes, the arrows and keyboard focus; the second
 * follows the record from typing and loading to the saved file.
 */
#include "editors/EditorFixture.h"

#include "MenuCharacter.h"
#include "core/Json.h"
#include "editors/MenuCharacterEditorState.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/text/FlxText.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUITabMenu.h"

namespace {

class MenuCharacterEditor : public EditorTest {
protected:
    std::shared_ptr<MenuCharacterEditorState> open() {
        return openFromHub<MenuCharacterEditorState>("Menu Character Editor");
    }
    // The index matches curTypeSelected: 0 is the opponent's slot, 1 the boyfriend's. It refers to
    // the live preview, so checks fetch it afresh instead of keeping it across a rebuild.
    MenuCharacter& slot(MenuCharacterEditorState& e, size_t i) { return *e.grpWeekCharacters->members[i]; }
    void arrow(SDL_Keycode key, bool shift = false) {
        if (shift) harness->keyDown(SDLK_LSHIFT);
        tap(key);
        if (shift) harness->keyUp(SDLK_LSHIFT);
    }
    // Does what a click does in two halves: the box flips, then its callback runs and sees the new
    // state. On a box already ticked the callback therefore finds it unticked, and the editor has
    // to tick it again.
    void choose(MenuCharacterEditorState& e, FlxUICheckBox& box) {
        box.setChecked(!box.checked());
        box.callback();
        run(1);
        (void)e;
    }
};

}  // namespace

TEST_F(MenuCharacterEditor, OpensOnDadInTheOpponentSlotAndTheArrowsMoveItsOffset) {
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->curTypeSelected, 0);
    EXPECT_TRUE(editor->opponentCheckbox->checked());
    EXPECT_DOUBLE_EQ(slot(*editor, 0).alpha, 1);
    EXPECT_GT(slot(*editor, 0).numFrames(), 0) << "Menu_Dad's sheet";
    EXPECT_EQ(slot(*editor, 0).animation->name(), "idle");
    for (size_t i : {1u, 2u}) EXPECT_DOUBLE_EQ(slot(*editor, i).alpha, 0.2);
    EXPECT_EQ(*slot(*editor, 1).character, "bf");
    EXPECT_EQ(editor->txtOffsets->text(), "[0,0]");
    EXPECT_DOUBLE_EQ(editor->UI_typebox->x, 100);
    EXPECT_DOUBLE_EQ(editor->UI_mainbox->x, 1280 - 240 - 100);
    int helpTexts = 0;
    for (const auto& m : editor->members)
        if (auto t = std::dynamic_pointer_cast<FlxText>(m); t && t->y == 540) {
            ++helpTexts;
            EXPECT_EQ(t->text(), "Arrow Keys - Change Offset (Hold shift for 10x speed)\n\t\t\t\n"
                                 "Space - Play \"Start Press\" animation (Boyfriend Character Type)");
        }
    // Without this count the loop above would pass even if no text stood at that height.
    EXPECT_EQ(helpTexts, 1);
    harness->dumpPicture("_start");

    // Each arrow once; Shift is ten.
    struct Move {
        SDL_Keycode key;
        bool shift;
        const char* shown;
    };
    // The offsets add up from row to row: Shift+Left makes x 10, Up makes y 1, Down takes it back
    // to 0, and Right lowers x to 9.
    const Move moves[] = {{SDLK_LEFT, true, "[10,0]"},
                          {SDLK_UP, false, "[10,1]"},
                          {SDLK_DOWN, false, "[10,0]"},
                          {SDLK_RIGHT, false, "[9,0]"}};
    for (const Move& m : moves) {
        arrow(m.key, m.shift);
        EXPECT_EQ(editor->txtOffsets->text(), m.shown);
    }
    // A sprite's offset is subtracted from its position when drawn, which is why Left raises x and
    // Right lowers it.
    EXPECT_DOUBLE_EQ(slot(*editor, 0).offset.x, 9) << "drawn 9 pixels left";

    // Space plays "confirm" only for the boyfriend type.
    tap(SDLK_SPACE);
    EXPECT_EQ(slot(*editor, 0).animation->name(), "idle");
    choose(*editor, *editor->boyfriendCheckbox);
    EXPECT_EQ(editor->curTypeSelected, 1);
    EXPECT_FALSE(editor->opponentCheckbox->checked());
    EXPECT_DOUBLE_EQ(slot(*editor, 0).alpha, 0.2);
    EXPECT_EQ(*slot(*editor, 0).character, "dad") << "the opponent slot shows the game's own character again";
    EXPECT_DOUBLE_EQ(slot(*editor, 1).alpha, 1);
    choose(*editor, *editor->boyfriendCheckbox);
    EXPECT_TRUE(editor->boyfriendCheckbox->checked()) << "the ticked box stays ticked";
    tap(SDLK_SPACE);
    EXPECT_EQ(slot(*editor, 1).animation->name(), "confirm");
    runFor(3);
    EXPECT_EQ(slot(*editor, 1).animation->name(), "idle") << "back to idle when it has played";

    // Typing holds the keys back until Enter.
    editor->imageInputText->setHasFocus(true);
    run(1);
    tap(SDLK_LEFT);
    tap(SDLK_ESCAPE);
    // Longer than the 0.8 s that leaving takes below, so an Escape wrongly accepted while typing
    // would already have changed the screen.
    runFor(1);
    EXPECT_EQ(editor->txtOffsets->text(), "[9,0]");
    EXPECT_EQ(current<MenuCharacterEditorState>(), editor);
    tap(SDLK_RETURN);
    // Drops the test's own reference first, so that it does not keep the old screen alive after
    // the switch.
    editor.reset();
    tap(SDLK_ESCAPE);
    runFor(0.6 + 0.2);
    EXPECT_NE(current<MasterEditorMenu>(), nullptr);
    ASSERT_NE(FlxG::sound->music, nullptr);
    EXPECT_TRUE(FlxG::sound->music->playing());
}

TEST_F(MenuCharacterEditor, PanelsLoadAndSaveThroughTheDialogs) {
    writeFile("picked/bf.json", Json::stringifyPretty(Json::parse(R"({"idle_anim": "M BF Idle",
        "confirm_anim": "M BF HEY", "image": "Menu_BF", "position": [2.7, -3.9], "flipX": true, "modKey": 5})")
                                                          .value));
    // Two different refusals: this one parses but lacks most of a character's fields, the next is
    // cut off and does not parse at all.
    writeFile("picked/half.json", R"({"idle_anim": "M GF Idle"})");
    writeFile("picked/broken.json", R"({"idle_anim": )");
    auto editor = open();
    ASSERT_NE(editor, nullptr);

    // Suggested names from the image field.
    dialog->answers.push_back({FileDialogResult::Kind::Cancelled, "", ""});
    click("Save Character");
    // A cancelled dialog still leaves its request behind, so the suggested name can be read
    // without writing a file.
    ASSERT_EQ(dialog->requests.size(), 1u);
    EXPECT_EQ(dialog->requests[0].suggestedName, "dad.json");
    // "Menu_BF" becomes "bf.json" further down, losing its prefix. Here a space follows "Menu"
    // instead of the underscore, so the word stays; the spaces go and the letters are lowered.
    EXPECT_EQ(MenuCharacterEditorState::suggestedFileName(" Menu Girl Friend "), "menugirlfriend.json");

    // Typing changes the record but not the preview until "Reload Char" or the scale.
    typeInto(*editor->imageInputText, "Menu_BF");
    typeInto(*editor->idleInputText, "M BF Idle");
    EXPECT_EQ(editor->characterFile["image"].asString(), "Menu_BF");
    // Unlike the typed fields, the flip reaches both slot and record at once, before any reload.
    editor->flipXCheckbox->setChecked(true);
    editor->flipXCheckbox->callback();
    EXPECT_TRUE(slot(*editor, 0).flipX);
    EXPECT_TRUE(editor->characterFile["flipX"].asBool());
    click("Reload Char");
    EXPECT_EQ(slot(*editor, 0).animation->name(), "idle");
    EXPECT_GT(slot(*editor, 0).numFrames(), 0);

    // The scale's plus button: a step of 0.05, and the slot rebuilt from the record at once.
    const double width = slot(*editor, 0).width;
    // The width was taken after the reload, so both measurements are of the same sheet and differ
    // by the scale alone.
    clickOn(*editor->scaleStepper->button_plus);
    EXPECT_DOUBLE_EQ(editor->characterFile["scale"].toFloat(), 1.05);
    EXPECT_DOUBLE_EQ(slot(*editor, 0).scale.x, 1.05);
    EXPECT_NEAR(slot(*editor, 0).width, width * 1.05, 1);

    // Files that are not menu characters change nothing and say so.
    const Dynamic before = editor->characterFile;
    for (const char* file : {"picked/half.json", "picked/broken.json"}) {
        dialog->answers.push_back(chosen(file));
        click("Load Character");
        // Compares identity, not contents: the editor must still hold the very object it had
        // before the click.
        EXPECT_EQ(editor->characterFile.objectPtr(), before.objectPtr()) << file;
        EXPECT_NE(editor->notice().find(std::filesystem::path(file).filename().string()), std::string::npos)
            << editor->notice();
    }
    harness->dumpPicture("_refused");

    // A good file: fields follow it, the flip box keeps its state, fractions stay until an arrow.
    editor->flipXCheckbox->setChecked(false);
    dialog->answers.push_back(chosen("picked/bf.json"));
    click("Load Character");
    EXPECT_EQ(editor->notice(), "");
    EXPECT_EQ(editor->idleInputText->text(), "M BF Idle");
    EXPECT_EQ(editor->confirmInputText->text(), "M BF HEY");
    EXPECT_TRUE(slot(*editor, 0).flipX);
    // The box was unticked above without its callback. The file's true flipX reaches the slot, but
    // loading leaves the box alone, so the two may disagree.
    EXPECT_FALSE(editor->flipXCheckbox->checked());
    // The record stood at 1.05 before this load, so the old scale must not carry over.
    EXPECT_DOUBLE_EQ(editor->characterFile["scale"].toFloat(), 1) << "a missing scale is the starting one";
    EXPECT_EQ(editor->txtOffsets->text(), "[2.7,-3.9]");
    EXPECT_EQ(slot(*editor, 0).animation->getByName("confirm"), nullptr) << "no confirm in the opponent slot";
    // Both axes are cut although only y moves: 2.7 becomes 2, and -3.9 becomes -3, then -2 with
    // the step. Rounding down would have given -3.
    tap(SDLK_UP);
    EXPECT_EQ(editor->txtOffsets->text(), "[2,-2]") << "cut toward zero, then the step";
    harness->dumpPicture("_loaded");

    // Saved with its own key; a failed write is shown.
    dialog->answers.push_back(chosen("picked/saved.json"));
    click("Save Character");
    EXPECT_EQ(dialog->requests.back().suggestedName, "bf.json");
    JsonResult saved = Json::parse(readAll("picked/saved.json"));
    ASSERT_TRUE(saved.ok()) << saved.error;
    // The extra key from the loaded file has to survive the edit and the save.
    EXPECT_EQ(saved.value["modKey"].toInt(), 5);
    EXPECT_EQ(Json::stringify(saved.value["position"]), "[2,-2]");
    // Here the dialog itself reports the failure and gives no path; its message has to reach the
    // notice.
    dialog->answers.push_back({FileDialogResult::Kind::Failed, "", "the disk is full"});
    click("Save Character");
    EXPECT_NE(editor->notice().find("the disk is full"), std::string::npos) << editor->notice();
}
