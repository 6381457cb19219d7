/*
 * Drives the character editor through its real screens, entering from the hub, or from a running
 * song with key 8, and then working it by keys, by direct calls to widget callbacks, and by the
 * mouse at drawn positions. Input and dialog answers take effect as frames pass, so a test acts,
 * runs frames and then looks at the editor's fields, the files on disk or the picture. A save
 * needs its answer queued on the fixture's dialog before saveCharacter is called. Files under
 * mods/ must be written before the screen that reads them opens, or before the character list is
 * refreshed.
 */
#include "editors/EditorFixture.h"

#include "BGSprite.h"
#include "CoolUtil.h"
#include "editors/CharacterEditorState.h"
#include "editors/EditorFileDialog.h"
#include "editors/MasterEditorMenu.h"

#include "FlxUIDropDownMenuCustom.h"
#include "MainMenuState.h"
#include "core/Json.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "support/StandInDialog.h"
#include "sys/FileDialog.h"
#include "sys/FileReference.h"
#include "ui/FlxButton.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUITabMenu.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The character editor's tests, the editor opened as every editor test opens it.
class CharacterEditor : public EditorTest {
protected:
    // The editor as the hub opens it: key 7 on the main menu, down to "Character Editor", Enter.
    std::shared_ptr<CharacterEditorState> openFromHub() {
        // The base class is named because this method hides its template of the same name: an
        // unqualified call with a type argument would find this non-template first and not
        // compile. The result is null when the hub or the editor did not come up, so callers
        // assert on it before use.
        return EditorTest::openFromHub<CharacterEditorState>("Character Editor");
    }

    // A mod's own "dad": the built-in file with keys of the mod's own, at the top and in an
    // animation record, and the idle's offsets at [5, -3].
    static Dynamic moddedDad() {
        // This helper returns a value, so it can only use EXPECT here: the ASSERT macros return
        // from the function without one. A parse error is therefore reported, but the function
        // runs on.
        JsonResult builtIn = Json::parse(readAll("assets/characters/dad.json"));
        EXPECT_TRUE(builtIn.ok()) << builtIn.error;
        Dynamic doc = builtIn.value;
        doc.asObject().set("modNote", Dynamic("kept by the editor"));
        // Taken by reference so that the edits to the idle's record land in the document that is
        // returned.
        DynArray& anims = doc["animations"].asArray();
        for (Dynamic& a : anims) {
            if (a["anim"].asString() != "idle") continue;
            a.asObject().set("offsets", Dynamic::array(DynArray{Dynamic(5), Dynamic(-3)}));
            a.asObject().set("sparkle", Dynamic(true));
        }
        return doc;
    }

    // Shift goes down before the tap and up after it, so it is held in the frame that sees the
    // arrow. With it one press moves the offset by 10 instead of 1.
    void arrow(SDL_Keycode key, bool shift = false) {
        if (shift) harness->keyDown(SDLK_LSHIFT);
        tap(key);
        if (shift) harness->keyUp(SDLK_LSHIFT);
    }

    // Returns a reference and so cannot stop the test on a missing name. It records the failure
    // and hands back an empty record, which is static so that the reference outlives the call.
    const CharacterAnimation& animNamed(CharacterEditorState& e, const std::string& name) {
        const CharacterAnimation* found = e.findAnimationByName(name);
        EXPECT_NE(found, nullptr) << name;
        static CharacterAnimation none;
        return found ? *found : none;
    }
};

}  // namespace

TEST_F(CharacterEditor, TheHubOpensItOnBfWithItsThreeCamerasAndEscapeGoesBackToTheHubWithItsMusic) {
    auto editor = openFromHub();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->daAnim, "bf");
    EXPECT_FALSE(editor->goToPlayState);
    ASSERT_EQ(FlxG::cameras.list.size(), 3u);
    EXPECT_EQ(FlxG::cameras.list[0], editor->camEditor);
    EXPECT_EQ(FlxG::camera, editor->camEditor);
    EXPECT_TRUE(editor->char_->isPlayer) << "a name beginning with bf is loaded on the player's side";
    EXPECT_TRUE(editor->char_->debugMode);
    EXPECT_DOUBLE_EQ(editor->char_->x, editor->char_->positionArray[0] + 300 + 100);

    // The normal stage, 670 further left for a player.
    ASSERT_EQ(editor->bgLayer->length(), 2);
    // Without the shift of 670 the two sprites would stand at x = -300 and -350, so these numbers
    // show that the player's side was taken into account.
    EXPECT_DOUBLE_EQ(editor->bgLayer->members[0]->x, -970);
    EXPECT_DOUBLE_EQ(editor->bgLayer->members[0]->y, -300);
    EXPECT_DOUBLE_EQ(editor->bgLayer->members[1]->x, -1020);
    EXPECT_EQ(editor->changeBGbutton->text(), "Pixel BG");

    EXPECT_DOUBLE_EQ(editor->UI_box->x, 1005);
    EXPECT_DOUBLE_EQ(editor->UI_characterbox->x, 905);
    EXPECT_EQ(editor->UI_characterbox->selected_tab_id(), "Character");
    EXPECT_EQ(editor->imageInputText->text(), editor->char_->imageFile);
    EXPECT_NE(std::find(editor->characterList.begin(), editor->characterList.end(), "bf"), editor->characterList.end())
        << "the built-in characters are offered";
    EXPECT_EQ(editor->charDropDown->selectedLabel(), "bf");
    EXPECT_FALSE(editor->dumbTexts->members.empty());
    EXPECT_EQ(editor->textAnim->text(), editor->char_->animationsArray[0].anim);
    harness->dumpPicture("_bf");

    // The pixel stage and back: twice gives the normal stage and its caption again.
    editor->changeBGbutton->onUp();
    // Four sprites, not six: the pixel stage replaces the two of the normal one instead of being
    // added to them. The count of 2 after the second press checks the same on the way back.
    ASSERT_EQ(editor->bgLayer->length(), 4);
    EXPECT_DOUBLE_EQ(editor->bgLayer->members[0]->x, -435);
    EXPECT_DOUBLE_EQ(editor->bgLayer->members[0]->y, -220);
    EXPECT_DOUBLE_EQ(editor->bgLayer->members[1]->x, -770);
    EXPECT_DOUBLE_EQ(editor->bgLayer->members[3]->x, -1150);
    EXPECT_EQ(editor->changeBGbutton->text(), "Regular BG");
    run(2);
    harness->dumpPicture("_pixel");
    editor->changeBGbutton->onUp();
    EXPECT_EQ(editor->bgLayer->length(), 2);
    EXPECT_EQ(editor->changeBGbutton->text(), "Pixel BG");

    // Zoom stops at exactly 3 and 0.1; R puts 1 back.
    harness->keyDown(SDLK_e);
    // Held well past the time needed, so the check meets the limit itself. A zoom that merely
    // stepped past 3 and stopped would fail the comparison below.
    runFor(2);
    harness->keyUp(SDLK_e);
    run(1);
    EXPECT_DOUBLE_EQ(FlxG::camera->zoom, 3);
    harness->dumpPicture("_zoomed");
    // Held twice as long as E, because the way down from 3 to 0.1 is longer than the way up from 1
    // to 3.
    harness->keyDown(SDLK_q);
    runFor(4);
    harness->keyUp(SDLK_q);
    run(1);
    EXPECT_DOUBLE_EQ(FlxG::camera->zoom, 0.1);
    tap(SDLK_r);
    EXPECT_DOUBLE_EQ(FlxG::camera->zoom, 1);

    // I and K held together move up only.
    const double y0 = editor->camFollow->y, x0 = editor->camFollow->x;
    harness->keyDown(SDLK_i);
    harness->keyDown(SDLK_k);
    run(1);
    harness->keyUp(SDLK_i);
    harness->keyUp(SDLK_k);
    run(1);
    EXPECT_LT(editor->camFollow->y, y0);
    EXPECT_DOUBLE_EQ(editor->camFollow->x, x0);

    // A save dialog still open when the editor is left: the file is still written.
    dialog->hold = true;
    // Queued before the save is asked for. With hold set, the answer waits until answerHeld is
    // called, which here happens only after the editor has been left.
    dialog->answers.push_back(chosen("late.json"));
    editor->saveCharacter();
    // Drops the test's own reference. Otherwise the test would keep the editor alive after the
    // switch, and the late answer would not show that a save can finish without its screen.
    editor.reset();

    tap(SDLK_ESCAPE);
    runFor(0.6 + 0.2);
    EXPECT_NE(current<MasterEditorMenu>(), nullptr) << "opened from the hub, Escape goes back to it";
    dialog->answerHeld();
    run(2);
    EXPECT_TRUE(std::filesystem::exists("late.json"));
    ASSERT_NE(FlxG::sound->music, nullptr);
    EXPECT_TRUE(FlxG::sound->music->playing()) << "\"freakyMenu\" starts again";
}

TEST_F(CharacterEditor, OffsetsMovedByKeysAndSavedThroughTheDialogLoadInTheSongAndKeepTheModsKeys) {
    // Must be on disk before the song starts, since the song builds its opponent from this file
    // and the editor is then opened on that opponent.
    writeFile("mods/characters/dad.json", Json::stringifyPretty(moddedDad()));
    writeChart("editsong", R"([{"sectionBeats": 4, "mustHitSection": false, "sectionNotes": []}])");
    play("editsong", "editsong");
    runFor(1);

    tap(SDLK_8);
    runFor(0.6 + 0.2);
    auto editor = current<CharacterEditorState>();
    ASSERT_NE(editor, nullptr) << "key 8 in a song opens the character editor";
    runFor(0.8);
    EXPECT_EQ(editor->daAnim, "dad");
    EXPECT_TRUE(editor->goToPlayState);
    EXPECT_FALSE(editor->char_->isPlayer);

    // Select the idle, then: Left gives [6, -3], Shift+Down [6, -13]; T gives [0, 0] without
    // replaying; then Right twice and Up leave [-2, 1].
    std::vector<CharacterAnimation>& list = editor->char_->animationsArray;
    // Looked up by name so that the test does not depend on the order of the file's animations.
    // curAnim is an index into this list, hence the distance from its beginning below.
    const auto idle = std::find_if(list.begin(), list.end(), [](const auto& a) { return a.anim == "idle"; });
    ASSERT_NE(idle, list.end());
    editor->curAnim = int(idle - list.begin());
    tap(SDLK_SPACE);
    // The offset counts against the movement: Left adds to x and Down takes from y. From the
    // file's [5, -3], Left gives 5 + 1 = 6, and Down with Shift gives -3 - 10 = -13.
    arrow(SDLK_LEFT);
    EXPECT_EQ(*animNamed(*editor, "idle").offsets, (std::vector<double>{6, -3}));
    arrow(SDLK_DOWN, true);
    EXPECT_EQ(*animNamed(*editor, "idle").offsets, (std::vector<double>{6, -13}));
    // The pair is kept twice: in the animation's record, and in animOffsets under the animation's
    // name. A key press has to change both, or the saved file and the character on screen would
    // disagree.
    EXPECT_EQ(editor->char_->animOffsets["idle"], (std::vector<double>{6, -13}));
    EXPECT_DOUBLE_EQ(editor->char_->offset.x, 6) << "the animation is replayed with its new offset";
    tap(SDLK_t);
    EXPECT_EQ(*animNamed(*editor, "idle").offsets, (std::vector<double>{0, 0}));
    EXPECT_DOUBLE_EQ(editor->char_->offset.x, 6) << "T does not replay the animation";
    arrow(SDLK_RIGHT);
    arrow(SDLK_RIGHT);
    arrow(SDLK_UP);
    EXPECT_EQ(*animNamed(*editor, "idle").offsets, (std::vector<double>{-2, 1}));
    // The list's members can be null and their order is not fixed here, so the line is searched
    // for by its full text. Note the format: no space after the comma.
    bool listed = false;
    for (const auto& line : editor->dumbTexts->members)
        if (line && line->text() == "idle: [-2,1]") listed = true;
    EXPECT_TRUE(listed) << "the offset list shows the new pair";
    harness->dumpPicture("_dad_offsets");

    // Save: the stand-in answers the mod's own file.
    dialog->answers.push_back(chosen("mods/characters/dad.json"));
    editor->saveCharacter();
    ASSERT_EQ(dialog->requests.size(), 1u);
    EXPECT_EQ(dialog->requests[0].suggestedName, "dad.json");
    EXPECT_TRUE(editor->_file.isOpen()) << "the answer comes between frames";
    run(1);
    EXPECT_FALSE(editor->_file.isOpen());
    // An empty notice is how the editor reports that nothing went wrong; failed loads and saves
    // leave their text there.
    EXPECT_EQ(editor->notice(), "");

    const std::string saved = readAll("mods/characters/dad.json");
    JsonResult doc = Json::parse(saved);
    ASSERT_TRUE(doc.ok()) << doc.error;
    // Compared as a list, so the order counts as well as the names: the editor's own keys in a
    // fixed order, then the mod's key at the end. A new key in the saved format has to be added
    // here in its place.
    EXPECT_EQ(doc.value.asObject().keys(),
              (std::vector<std::string>{"animations", "no_antialiasing", "image", "position", "healthicon", "flip_x",
                                        "healthbar_colors", "camera_position", "sing_duration", "scale", "modNote"}));
    EXPECT_EQ(doc.value["modNote"].asString(), "kept by the editor");
    EXPECT_NE(saved.find("\n\t\"animations\": ["), std::string::npos) << "one tab per level";
    bool sparkleKept = false;
    for (const Dynamic& a : doc.value["animations"].asArray())
        if (a["anim"].asString() == "idle") sparkleKept = a["sparkle"].isBool() && a["sparkle"].asBool();
    EXPECT_TRUE(sparkleKept) << "a key of the mod's own inside an animation record survives";

    // Back to the song: a new gameplay state, whose opponent has the saved offsets.
    tap(SDLK_ESCAPE);
    runFor(0.6 + 0.2);
    auto song = current<PlayState>();
    ASSERT_NE(song, nullptr) << "opened from a song, Escape starts a new gameplay state";
    // The fixture's state is the song from before the editor. A different object means that the
    // song was built again and so read the file just saved; the old one would still hold [5, -3].
    EXPECT_NE(song, state);
    runFor(0.5);
    ASSERT_NE(song->dad, nullptr);
    EXPECT_EQ(song->dad->animOffsets["idle"], (std::vector<double>{-2, 1}));
}

// A chart's stage and opponent written as numbers are the names "4" and "7" wherever the chart is
// read: the stage's library chosen when it loads, the stage and the opponent the song builds, and
// the character the editor opens on from the song.
TEST_F(CharacterEditor, AStageOrOpponentWrittenAsANumberIsTheSameNameOnEveryScreen) {
    // The file is named by the bare digit, so it is found only if the chart's number 7 becomes the
    // text "7". A form such as "7.0" would miss it, and the same holds for the stage's 4.json.
    writeFile("mods/characters/7.json", Json::stringifyPretty(moddedDad()));
    writeFile("mods/stages/4.json", R"({"directory": "stage-four", "defaultZoom": 0.7})");
    writeFile("mods/data/numbers/numbers.json",
              R"({"song": {"song": "numbers", "bpm": 100, "speed": 1, "needsVoices": false, "player1": "bf",
                  "player2": 7, "gfVersion": "gf", "stage": 4, "events": [],
                  "notes": [{"sectionBeats": 4, "mustHitSection": false, "sectionNotes": []}]}})");
    play("numbers", "numbers");
    // These two values are written only in 4.json, so they show that the stage's file was found
    // and read, both when the song loaded and when the stage was built, and not merely that its
    // name was kept.
    EXPECT_EQ(Paths::currentLevel, "stage-four");
    EXPECT_EQ(PlayState::curStage, "4");
    EXPECT_DOUBLE_EQ(state->defaultCamZoom, 0.7);
    ASSERT_NE(state->dad, nullptr);
    EXPECT_EQ(state->dad->curCharacter, "7");
    runFor(1);

    tap(SDLK_8);
    runFor(0.6 + 0.2);
    auto editor = current<CharacterEditorState>();
    ASSERT_NE(editor, nullptr);
    runFor(0.8);
    EXPECT_EQ(editor->daAnim, "7");
    EXPECT_EQ(editor->char_->curCharacter, "7");
}

TEST_F(CharacterEditor, ABrokenFileChangesNothingAndAFailedSaveSaysWhy) {
    // Two different ways to be unusable: this file is not JSON at all, while the next one parses
    // but holds a list where an object is needed. Both must be refused without touching the
    // editor.
    writeFile("mods/characters/broken.json", "{\"animations\": [ not json");
    writeFile("mods/characters/listed.json", "[1, 2]");
    auto editor = openFromHub();
    ASSERT_NE(editor, nullptr);
    // Kept to compare identity: the character on screen has to be the same object afterwards, not
    // a fresh one loaded from the same file.
    auto before = editor->char_;
    // A copy, so the positions looked up in the loop stay valid even if the editor rebuilds its
    // own list meanwhile.
    const auto listed = editor->characterList;
    EXPECT_EQ(listed[0], "broken") << "mods/characters comes first";

    for (const std::string name : {"broken", "listed"}) {
        const auto at = std::find(listed.begin(), listed.end(), name);
        ASSERT_NE(at, listed.end()) << name;
        // The drop-down passes the chosen row's index as text, and that index counts into
        // characterList. Calling the callback directly does what a click on the row would lead to.
        editor->charDropDown->callback(std::to_string(at - listed.begin()));
        run(1);
        EXPECT_EQ(editor->char_, before) << name << ": the character on screen stays";
        EXPECT_EQ(editor->daAnim, "bf");
        EXPECT_EQ(editor->charDropDown->selectedLabel(), "bf");
        EXPECT_TRUE(editor->playableCheck()) << "the box keeps the side of the character shown";
        EXPECT_NE(editor->notice().find("characters/" + name + ".json"), std::string::npos) << editor->notice();
        EXPECT_NE(editor->notice().find("nothing was changed"), std::string::npos);
    }
    harness->dumpPicture("_broken");

    // A file without its lists opens with them empty: no animations, and the keys that need
    // one do nothing.
    writeFile("mods/characters/bare.json", R"({"image": "characters/BOYFRIEND"})");
    // The new file is not in the list until this refresh, so the lookup below has to come after
    // it.
    editor->reloadCharacterDropDown();
    const auto& names = editor->characterList;
    const auto bare = std::find(names.begin(), names.end(), "bare");
    ASSERT_NE(bare, names.end()) << "a file added while the editor is open is listed after a refresh";
    editor->charDropDown->callback(std::to_string(bare - names.begin()));
    run(1);
    EXPECT_EQ(editor->daAnim, "bare");
    EXPECT_NE(editor->char_, before);
    EXPECT_TRUE(editor->char_->animationsArray.empty());
    EXPECT_EQ(editor->animationDropDown->selectedLabel(), "NO ANIMATIONS");
    EXPECT_EQ(editor->textAnim->text(), "");
    // The name "bare" does not begin with bf, so the character is loaded on the opponent's side
    // and the box follows.
    EXPECT_FALSE(editor->playableCheck());
    // Each of these keys works on the selected animation. With an empty list there is none, so
    // index 0 is already out of range and the keys must leave everything as it is.
    for (SDL_Keycode key : {SDLK_w, SDLK_s, SDLK_SPACE, SDLK_t, SDLK_LEFT}) tap(key);
    EXPECT_EQ(editor->curAnim, 0);
    EXPECT_EQ(editor->notice(), "") << "a good load clears the last complaint";
    before = editor->char_;

    // A write that fails is shown with its reason; a later save works.
    dialog->answers.push_back({FileDialogResult::Kind::Failed, "", "the disk is full"});
    editor->saveCharacter();
    run(1);
    EXPECT_FALSE(editor->_file.isOpen());
    EXPECT_NE(editor->notice().find("the disk is full"), std::string::npos) << editor->notice();
    harness->dumpPicture("_save_failed");
    dialog->answers.push_back({FileDialogResult::Kind::Cancelled, "", ""});
    editor->saveCharacter();
    run(1);
    EXPECT_FALSE(editor->_file.isOpen()) << "a dismissed dialog ends the save like any other";

    // The text was taken when Save was clicked: an answer that comes after the character was
    // replaced still ends that save, and its failure is still told.
    dialog->hold = true;
    dialog->answers.push_back({FileDialogResult::Kind::Failed, "", "late failure"});
    editor->saveCharacter();
    // Copied because choosing a row below loads another character while the index is still being
    // worked out from this list.
    const std::vector<std::string> now = editor->characterList;
    const auto reload = std::find(now.begin(), now.end(), "dad");
    ASSERT_NE(reload, now.end());
    editor->charDropDown->callback(std::to_string(reload - now.begin()));
    // No frame has run since the save was asked for, so the character is replaced while that save
    // is still waiting for its answer.
    EXPECT_EQ(editor->daAnim, "dad");
    dialog->answerHeld();
    run(2);
    EXPECT_NE(editor->notice().find("late failure"), std::string::npos) << editor->notice();
    EXPECT_FALSE(editor->_file.isOpen());
}

TEST_F(CharacterEditor, ThePanelsEditTheAnimationListTheColourAndTheTemplate) {
    auto editor = openFromHub();
    ASSERT_NE(editor, nullptr);
    // Refers to the character now loaded. It holds only until another one is loaded, which is why
    // the character is taken afresh after Load Template near the end of this test.
    Character& c = *editor->char_;

    // Indices "0, 2,4" give [0, 2, 4]; one number without a comma gives none.
    struct Case {
        std::string text;
        std::vector<int> indices;
    };
    // The middle case shows what is dropped from a list: the empty piece, the negative number and
    // the "x" go, and 1 and 3 stay.
    for (const Case& k : {Case{"0, 2,4", {0, 2, 4}}, Case{"1,,-2,x,3", {1, 3}}, Case{"7", {}}}) {
        editor->animationInputText->setText("testAnim");
        editor->animationNameInputText->setText("BF idle dance");
        editor->animationIndicesInputText->setText(k.text);
        editor->animationNameFramerate->setValue(23.5);
        auto& members = editor->UI_characterbox->getTabGroup("Animations")->members();
        for (const auto& m : members)
            if (auto b = std::dynamic_pointer_cast<FlxButton>(m); b && b->text() == "Add/Update") b->onUp();
        // An update leaves the entry at the end of the list just as an addition does; the second
        // and third passes rely on that.
        const CharacterAnimation& made = c.animationsArray.back();
        EXPECT_EQ(made.anim, "testAnim");
        // The 99 stands in for a record with no index list, so a missing list fails the comparison
        // even in the case that expects an empty one.
        EXPECT_EQ(made.indices.value_or(std::vector<int>{99}), k.indices) << k.text;
        EXPECT_EQ(made.fps, 24) << "rounded half up";
    }
    // The loop pressed Add/Update three times with the same name, so adding without replacing
    // would count 3 here.
    EXPECT_EQ(std::count_if(c.animationsArray.begin(), c.animationsArray.end(),
                            [](const auto& a) { return a.anim == "testAnim"; }),
              1)
        << "an update replaces the entry of that name";

    // A colour out of range tints clamped and keeps the stored numbers.
    c.healthColorArray = {300, -5, 128};
    editor->resetHealthBarColor();
    // Worked through by channel: 300 is cut to 0xFF, -5 to 0x00, and 128 is 0x80, with full alpha
    // in front. Only the tint is clamped, as the next check shows.
    EXPECT_EQ(uint32_t(editor->healthBarBG->color), 0xFFFF0080u);
    EXPECT_EQ(c.healthColorArray, (std::vector<int>{300, -5, 128}));
    editor->healthColorStepperG->setValue(64);
    // The change event is sent by hand, because it is getEvent that carries the stepper's value
    // into the list. Only green may change: 300 stays out of range rather than being clamped along
    // the way.
    editor->getEvent(FlxUINumericStepper::CHANGE_EVENT, dynamicOf(editor->healthColorStepperG), Dynamic());
    EXPECT_EQ(c.healthColorArray, (std::vector<int>{300, 64, 128}));

    // "Get Icon Color" takes the icon's most frequent colour into the steppers, the list and the bar.
    const uint32_t iconColour = CoolUtil::dominantColor(*editor->leHealthIcon);
    for (const auto& m : editor->UI_characterbox->getTabGroup("Character")->members())
        if (auto b = std::dynamic_pointer_cast<FlxButton>(m); b && b->text() == "Get Icon Color") b->onUp();
    EXPECT_EQ(c.healthColorArray, (std::vector<int>{int((iconColour >> 16) & 0xFF), int((iconColour >> 8) & 0xFF),
                                                    int(iconColour & 0xFF)}));
    // The icon colour's own alpha is masked off and replaced by a full one, since the bar's tint
    // is opaque.
    EXPECT_EQ(uint32_t(editor->healthBarBG->color), 0xFF000000u | (iconColour & 0xFFFFFF));

    // "Flip X" on the player's side: the stored setting follows the box, the sprite mirrors it.
    const bool storedFlip = c.originalFlipX;
    // Setting the box does not stand for a click here, so the callback is called as well; it is
    // what passes the new setting on to the character and its ghost.
    editor->flipXCheckBox->setChecked(!editor->flipXCheckBox->checked());
    editor->flipXCheckBox->callback();
    EXPECT_EQ(c.originalFlipX, !storedFlip);
    EXPECT_EQ(c.flipX, !c.originalFlipX) << "a player is drawn mirrored against its setting";
    EXPECT_EQ(editor->ghostChar->flipX, c.flipX);

    // The ghost list: entry 0 hides it, another shows the animation one place earlier.
    editor->ghostDropDown->callback("1");
    EXPECT_TRUE(editor->ghostChar->visible);
    EXPECT_DOUBLE_EQ(c.alpha, 0.85);
    EXPECT_EQ(editor->ghostChar->animation->name(), editor->ghostChar->animationsArray[0].anim);
    editor->ghostDropDown->callback("999");
    EXPECT_FALSE(editor->ghostChar->visible) << "an entry past the ghost's list shows no ghost";
    EXPECT_DOUBLE_EQ(c.alpha, 1);

    // While a field has the focus the editor's keys (Escape too) and the sound keys are off; an
    // open character list holds Escape back as well.
    const int shown = editor->curAnim;
    editor->animationInputText->setHasFocus(true);
    // The editor takes the sound keys away during its update, so a frame has to pass after the
    // focus changes, in both directions, before they are checked.
    run(1);
    EXPECT_TRUE(FlxG::sound->muteKeys.empty());
    tap(SDLK_s);
    tap(SDLK_ESCAPE);
    EXPECT_EQ(editor->curAnim, shown);
    editor->animationInputText->setHasFocus(false);
    run(1);
    EXPECT_EQ(FlxG::sound->muteKeys, TitleState::muteKeys) << "the sound keys come back";
    editor->charDropDown->showList(true);
    tap(SDLK_ESCAPE);
    // Long enough for a switch to the hub to have finished, so an Escape that was wrongly accepted
    // would show in the next check.
    runFor(0.8);
    EXPECT_EQ(current<CharacterEditorState>(), editor) << "Escape with the character list open stays";
    editor->charDropDown->showList(false);

    // The panels take the pointer where they are drawn, whatever the zoom of the stage camera.
    for (double zoom : {1.0, 3.0}) {
        FlxG::camera->zoom = zoom;
        const bool was = editor->flipXCheckBox->checked();
        // Four pixels in from the box's corner, taken as a point on the screen. The same point is
        // used at both zooms, so at 3 it would miss if the panels were scaled with the stage.
        const int px = int(editor->flipXCheckBox->box->x + 4), py = int(editor->flipXCheckBox->box->y + 4);
        harness->mouseMove(px, py);
        run(1);
        harness->mouseButton(px, py, SDL_BUTTON_LEFT, true);
        run(1);
        harness->mouseButton(px, py, SDL_BUTTON_LEFT, false);
        run(2);
        EXPECT_NE(editor->flipXCheckBox->checked(), was) << "a click on Flip X at zoom " << zoom;
    }
    FlxG::camera->zoom = 1;

    // Load Template: the template's values, the name and the suggested file name unchanged. Its
    // text is the one mods have copied from the editor, layout and all.
    EXPECT_EQ(editor->TemplateCharacter.size(), 1163u);
    EXPECT_EQ(editor->TemplateCharacter.substr(0, 21), "{\n\t\t\t\"animations\": [\n");
    EXPECT_EQ(editor->TemplateCharacter.substr(editor->TemplateCharacter.size() - 4), "\n\t\t}");
    for (const auto& m : editor->UI_box->getTabGroup("Settings")->members())
        if (auto b = std::dynamic_pointer_cast<FlxButton>(m); b && b->text() == "Load Template") b->onUp();
    // A new reference is needed, because loading the template may replace the character that c
    // refers to.
    Character& t = *editor->char_;
    EXPECT_EQ(t.imageFile, "characters/DADDY_DEAREST");
    EXPECT_EQ(t.animationsArray.size(), 5u);
    EXPECT_EQ(t.healthColorArray, (std::vector<int>{161, 161, 161}));
    EXPECT_DOUBLE_EQ(t.singDuration, 6.1);
    EXPECT_EQ(editor->daAnim, "bf");
    EXPECT_TRUE(t.isPlayer);
    EXPECT_EQ(editor->imageInputText->text(), "characters/DADDY_DEAREST");
    dialog->answers.push_back({FileDialogResult::Kind::Cancelled, "", ""});
    editor->saveCharacter();
    ASSERT_EQ(dialog->requests.size(), 1u);
    EXPECT_EQ(dialog->requests[0].suggestedName, "bf.json");
    run(2);
    harness->dumpPicture("_template");
}

namespace {

// The hue of a colour in degrees, 0 to 360.
double hueOf(int r, int g, int b) {
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    // A grey has no hue and gets 0, the same as pure red. The caller therefore checks the spread
    // between the channels separately before trusting the hue.
    if (hi == lo) return 0;
    const double d = hi - lo;
    // The largest channel picks the third of the circle and the other two place the hue within it.
    // For (201, 194, 232) blue is largest and d is 38, so h = 7 / 38 + 4 = 4.18, which is about
    // 251 degrees.
    double h = hi == r ? std::fmod((g - b) / d, 6.0) : hi == g ? (b - r) / d + 2 : (r - g) / d + 4;
    h *= 60;
    // When red is largest and blue exceeds green the value is negative: (255, 0, 64) gives about
    // -15, which is the same hue as 345.
    return h < 0 ? h + 360 : h;
}

// Takes the shorter way round the circle, for hues from 0 to 360. For 350 and 10 the plain
// difference is 340, and the distance is 360 - 340 = 20.
double hueDistance(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

}  // namespace

TEST_F(CharacterEditor, GetIconColorGivesEachBuiltInIconsBodyColour) {
    auto editor = openFromHub();
    ASSERT_NE(editor, nullptr);
    // The colour of each face as its character file paints it; not the outline's near-black.
    struct Case {
        const char* character;
        int skinR, skinG, skinB;
    };
    std::vector<std::vector<int>> found;
    for (const Case& k :
         {Case{"dad", 0xc9, 0xc2, 0xe8}, Case{"pico", 0xff, 0xe9, 0xc2}, Case{"monster", 0x2c, 0x38, 0x50}}) {
        const auto& names = editor->characterList;
        const auto at = std::find(names.begin(), names.end(), k.character);
        ASSERT_NE(at, names.end()) << k.character;
        editor->charDropDown->callback(std::to_string(at - names.begin()));
        run(1);
        // Stops the test if the load was refused; otherwise the colour below would be that of the
        // character before.
        ASSERT_EQ(editor->daAnim, k.character);
        for (const auto& m : editor->UI_characterbox->getTabGroup("Character")->members())
            if (auto b = std::dynamic_pointer_cast<FlxButton>(m); b && b->text() == "Get Icon Color") b->onUp();
        run(2);
        harness->dumpPicture(std::string("_") + k.character);
        const std::vector<int>& c = editor->char_->healthColorArray;
        ASSERT_EQ(c.size(), 3u);
        const std::string got =
            "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
        const int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
        EXPECT_GE(hi, 90) << k.character << ": not the near-black outline " << got;
        EXPECT_GE(hi - lo, 20) << k.character << ": a colour, not a grey " << got;
        // The expected hues are about 251, 38 and 220 degrees. With 15 allowed on either side the
        // ranges do not overlap, so one character's colour cannot pass for another's.
        EXPECT_LE(hueDistance(hueOf(c[0], c[1], c[2]), hueOf(k.skinR, k.skinG, k.skinB)), 15)
            << k.character << ": the face's hue " << got;
        EXPECT_EQ(uint32_t(editor->healthBarBG->color),
                  0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]));
        found.push_back(c);
    }
    EXPECT_NE(found[0], found[1]);
    EXPECT_NE(found[1], found[2]);
}

TEST_F(CharacterEditor, TheHealthBarPreviewShowsTheChosenColourAsTheBarInASongDoes) {
    auto editor = openFromHub();
    ASSERT_NE(editor, nullptr);
    const auto& bar = *editor->healthBarBG;
    // The bar's middle keeps the sample away from its edges.
    const int px = int(bar.x + bar.width / 2), py = int(bar.y + bar.height / 2);
    struct Case {
        int r, g, b;
    };
    for (const Case& k : {Case{255, 0, 0}, Case{0, 200, 80}, Case{40, 60, 255}}) {
        editor->healthColorStepperR->setValue(k.r);
        editor->healthColorStepperG->setValue(k.g);
        editor->healthColorStepperB->setValue(k.b);
        // Each stepper sends its own event, and each event carries one channel, so all three are
        // needed for the whole colour to arrive.
        for (auto* s : {&editor->healthColorStepperR, &editor->healthColorStepperG, &editor->healthColorStepperB})
            editor->getEvent(FlxUINumericStepper::CHANGE_EVENT, dynamicOf(*s), Dynamic());
        run(2);
        // Read from the picture and not from the sprite's colour field, so the check covers how
        // the tint comes out when drawn. The tolerance leaves room for small differences in the
        // drawing.
        const uint32_t shown = harness->pixel(px, py);
        EXPECT_TRUE(rgbNear(shown, 0xFF000000u | uint32_t(k.r) << 16 | uint32_t(k.g) << 8 | uint32_t(k.b), 24))
            << std::hex << shown << " for " << std::dec << k.r << ", " << k.g << ", " << k.b;
    }
    harness->dumpPicture();
}

TEST_F(CharacterEditor, ALongCharacterListStaysOnScreenAndScrollsToItsLastItem) {
    // More characters than fit below the list: the built-in ones and a mod's dozen and a half.
    for (int i = 0; i < 18; ++i)
        writeFile("mods/characters/extra" + std::to_string(10 + i) + ".json", readAll("assets/characters/dad.json"));
    // Opened after the files are written, so that its list includes them: extra10 to extra27.
    auto editor = openFromHub();
    ASSERT_NE(editor, nullptr);
    auto& list = *editor->charDropDown;
    // The 18 added characters and at least 25 others. Fewer could fit on the screen, and the
    // scrolling below would then go untested.
    ASSERT_GE(list.list.size(), 43u);
    clickOn(*list.header);
    ASSERT_TRUE(list.dropPanel->visible);
    run(1);
    harness->dumpPicture("_open");
    // Measured through the sprite's own camera, so the answer is a place on the screen whatever
    // the stage's camera does.
    auto bottomOnScreen = [&](const FlxSprite& s) { return s.getScreenPosition(s.getCamera().get()).y + s.height; };
    EXPECT_LE(bottomOnScreen(*list.dropPanel), FlxG::height) << "the open panel ends inside the screen";
    // Counted once here and used again below, for the panel's height and for the furthest scroll
    // position.
    size_t shown = 0;
    for (const auto& row : list.list)
        if (row->visible) {
            ++shown;
            EXPECT_LE(bottomOnScreen(*row), FlxG::height) << row->text();
        }
    EXPECT_LT(shown, list.list.size());
    EXPECT_DOUBLE_EQ(list.dropPanel->height, double(shown) * list.header->background->height);

    // Five notches more than there are rows, so the wheel goes on turning at the end and the list
    // has to stop by itself.
    for (size_t i = 0; i < list.list.size() + 5; ++i) {
        harness->mouseWheel(-1);
        run(1);
    }
    harness->dumpPicture("_scrolled");
    const auto& last = *list.list.back();
    ASSERT_TRUE(last.visible) << "the last item comes into the panel";
    // A row's own height can differ from the space it is given, so its height is taken off to get
    // its top and the height of one place is added. The result must meet the panel's bottom edge.
    EXPECT_DOUBLE_EQ(bottomOnScreen(last) - last.height + list.header->background->height,
                     bottomOnScreen(*list.dropPanel))
        << "no empty stretch after it";
    // currentScroll is the index of the first row shown, so at the end it equals the number of
    // rows hidden above: 43 rows with 20 shown would give 23.
    EXPECT_EQ(list.currentScroll, int(list.list.size() - shown));
    // Copied before the click, because choosing a row loads a character and the row itself may not
    // outlast that.
    const std::string lastName = last.text();
    clickOn(last);
    EXPECT_FALSE(list.dropPanel->visible);
    EXPECT_EQ(editor->daAnim, lastName);
}
