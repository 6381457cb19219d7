/*
 * Drives the week editor and its free play page with clicks, typed text and prepared file dialog
 * answers, and checks that the edits reach both the week record and the preview. Copies of the
 * record share one object, so a test can take it once and go on reading what the panels write. The
 * file name, the hand-off of a loaded week and the file reference are static and outlive a screen,
 * which is why the fixture resets state around each test. Dialog answers are queued before the
 * click that asks for them, and screen pointers are dropped before most moves to another screen.
 */
#include "editors/EditorFixture.h"

#include "Alphabet.h"
#include "FreeplayState.h"
#include "MenuCharacter.h"
#include "MenuItem.h"
#include "StoryMenuState.h"
#include "WeekData.h"
#include "core/Json.h"
#include "editors/MenuCharacterEditorState.h"
#include "editors/WeekEditorFreeplayState.h"
#include "editors/WeekEditorState.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "sys/Clipboard.h"
#include "ui/FlxUIButton.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUITabMenu.h"

namespace {

class WeekEditor : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        resetWeekEditor();
    }
    // Clears the file reference and the hand-off even when a test stopped halfway, so the next
    // test does not inherit them. This comes before the base is torn down.
    void TearDown() override {
        WeekEditorState::_file.end();
        WeekEditorState::loadedWeek = Dynamic();
        EditorTest::TearDown();
    }

    std::shared_ptr<WeekEditorState> open() { return openFromHub<WeekEditorState>("Week Editor"); }

    // A song row is [name, icon, [red, green, blue]], so ["Alpha","pico",[146,113,253]] gives
    // "Alpha". `songs` has to be an array of non-empty rows.
    static std::vector<std::string> names(const Dynamic& week) {
        std::vector<std::string> out;
        for (const Dynamic& row : week["songs"].asArray()) out.push_back(row.asArray()[0].asString());
        return out;
    }
    // The row as compact JSON, which compares name, icon and colour in one go. The index must
    // exist.
    static std::string rowJson(const Dynamic& week, size_t i) { return Json::stringify(week["songs"].asArray()[i]); }
};

}  // namespace

TEST_F(WeekEditor, TheHubOpensAFreshDefaultWeekShownAsTheStoryMenuWouldAndTypingHoldsTheKeysBack) {
    // What an earlier visit left behind: a name and a loaded week no screen took.
    WeekEditorState::weekFileName = "old";
    // A complete week that differs in its title, so the title checked below tells whether the
    // leftover was taken.
    Dynamic stale = WeekData::createWeekFile();
    stale.asObject().set("storyName", Dynamic("Stale"));
    WeekEditorState::loadedWeek = stale;

    auto editor = open();
    ASSERT_NE(editor, nullptr);
    // Gives the title time to glide; the check for a y near 480 depends on it.
    runFor(1);
    EXPECT_EQ(WeekEditorState::weekFileName, "week1");
    EXPECT_EQ(editor->weekFile["storyName"].asString(), "Your New Week") << "a stale hand-off is not taken";
    EXPECT_EQ(editor->weekFileInputText->text(), "week1");
    EXPECT_EQ(editor->songsInputText->text(),
              names(editor->weekFile)[0] + ", " + names(editor->weekFile)[1] + ", " + names(editor->weekFile)[2]);
    EXPECT_EQ(editor->txtWeekTitle->text(), "YOUR NEW WEEK");
    // Aligned to the right with a 10 px margin: a title 300 px wide would start at 1280 - 310 =
    // 970.
    EXPECT_DOUBLE_EQ(editor->txtWeekTitle->x, 1280 - (editor->txtWeekTitle->width + 10));
    EXPECT_TRUE(editor->weekThing->visible) << "storymenu/week1 exists";
    EXPECT_FALSE(editor->missingFileText->visible);
    // The image is centred and the lock stands 10 px to its right: for a width of 400 the image is
    // at 440 and the lock at 850.
    EXPECT_DOUBLE_EQ(editor->weekThing->x, (1280 - editor->weekThing->width) / 2);
    EXPECT_DOUBLE_EQ(editor->lock->x, editor->weekThing->x + editor->weekThing->width + 10);
    EXPECT_DOUBLE_EQ(editor->lock->y, editor->weekThing->y);
    EXPECT_NEAR(editor->weekThing->y, 480, 1) << "the title glides to its row";
    EXPECT_DOUBLE_EQ(editor->UI_box->x, 1030);
    EXPECT_EQ(editor->UI_box->selected_tab_id(), "Week");
    EXPECT_EQ(editor->blockPressWhileTypingOn.size(), 10u);
    ASSERT_EQ(editor->grpWeekCharacters->members.size(), 3u);
    const double xs[] = {170, 490, 810};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(*editor->grpWeekCharacters->members[i]->character,
                  editor->weekFile["weekCharacters"].asArray()[i].asString());
        EXPECT_NEAR(editor->grpWeekCharacters->members[i]->x, xs[i], 0.01);
    }
    std::string tracks;
    for (const std::string& n : names(editor->weekFile)) tracks += n + "\n";
    // The lambda takes an unsigned char because toupper is not defined for the negative values a
    // plain char can hold. The expected list has a line break after the last name too.
    std::transform(tracks.begin(), tracks.end(), tracks.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    EXPECT_EQ(editor->txtTracklist->text(), tracks);
    harness->dumpPicture("_default");

    // A name without a title image: the missing-file line in its place.
    typeInto(*editor->weekFileInputText, " nosuchweek ");
    // The blanks around the typed name are gone before it is used to look for the image.
    EXPECT_EQ(WeekEditorState::weekFileName, "nosuchweek");
    EXPECT_FALSE(editor->weekThing->visible);
    EXPECT_TRUE(editor->missingFileText->visible);
    EXPECT_EQ(editor->missingFileText->text(), "MISSING FILE: images/storymenu/nosuchweek.png");
    // The hidden image still has its position, and the missing-file line is placed from it, 36 px
    // lower.
    EXPECT_DOUBLE_EQ(editor->missingFileText->y, editor->weekThing->y + 36);
    run(2);
    harness->dumpPicture("_missing");

    // While a field has the focus Escape and the sound keys do nothing; Enter ends the typing.
    editor->displayNameInputText->setHasFocus(true);
    run(1);
    EXPECT_TRUE(FlxG::sound->muteKeys.empty());
    tap(SDLK_ESCAPE);
    // Longer than the 0.8 s that leaving for the hub is given further down, so an Escape that got
    // through would have changed the screen by now.
    runFor(1);
    EXPECT_EQ(current<WeekEditorState>(), editor);
    tap(SDLK_RETURN);
    EXPECT_FALSE(editor->displayNameInputText->hasFocus());
    EXPECT_FALSE(FlxG::sound->muteKeys.empty());
    editor.reset();
    tap(SDLK_ESCAPE);
    runFor(0.6 + 0.2);
    EXPECT_NE(current<MasterEditorMenu>(), nullptr);
    ASSERT_NE(FlxG::sound->music, nullptr);
    EXPECT_TRUE(FlxG::sound->music->playing());
    EXPECT_DOUBLE_EQ(FlxG::sound->music->volume(), 1);
}

TEST_F(WeekEditor, PanelEditsGoIntoTheWeekAndThePreview) {
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    // Shares its object with the editor's record, so the checks below see each edit without
    // fetching the week again.
    Dynamic week = editor->weekFile;
    // An icon and a fourth character are planted first, so that the checks below can show that
    // editing names and the three character fields leaves them alone.
    week["songs"].asArray()[0].asArray()[1] = Dynamic("pico");
    week["weekCharacters"].asArray().push_back(Dynamic("a mod's fourth"));

    // Songs by position: names trimmed, rows dropped from the end, new rows with "dad".
    struct Case {
        const char* typed;
        std::vector<std::string> names;
    };
    // The cases run in order on the same week, each starting from the rows the one before left:
    // three rows, then two, then four, then three. In the last one the empty name between the
    // commas keeps its row, so "Delta" stays third instead of moving up.
    const Case cases[] = {
        {"  Alpha ,Beta ,  Gamma ", {"Alpha", "Beta", "Gamma"}},
        {"Alpha, Beta", {"Alpha", "Beta"}},
        {"Alpha, Beta, Gamma, Delta", {"Alpha", "Beta", "Gamma", "Delta"}},
        {"Alpha,,Delta", {"Alpha", "", "Delta"}},
    };
    for (const Case& c : cases) {
        typeInto(*editor->songsInputText, c.typed);
        EXPECT_EQ(names(week), c.names) << c.typed;
    }
    EXPECT_EQ(rowJson(week, 0), R"(["Alpha","pico",[146,113,253]])") << "a renamed song keeps its icon";
    typeInto(*editor->songsInputText, "Alpha, Beta, Gamma, Delta");
    // The last case left three rows, so the fourth is new here and gets the default icon and
    // colour.
    EXPECT_EQ(rowJson(week, 3), R"(["Delta","dad",[146,113,253]])");
    EXPECT_EQ(editor->txtTracklist->text(), "ALPHA\nBETA\nGAMMA\nDELTA\n");

    // One character field rewrites all three; an empty name hides that character.
    editor->opponentInputText->setText("spooky");
    typeInto(*editor->girlfriendInputText, "");
    // The order is opponent, boyfriend, girlfriend, then whatever the file held beyond them. The
    // typing was in the girlfriend's field, yet "spooky" is written as well because the three
    // fields are stored together.
    EXPECT_EQ(Json::stringify(week["weekCharacters"]), R"(["spooky","bf","","a mod's fourth"])");
    EXPECT_FALSE(editor->grpWeekCharacters->members[2]->visible);
    EXPECT_EQ(*editor->grpWeekCharacters->members[0]->character, "spooky");

    typeInto(*editor->backgroundInputText, "halloween");
    EXPECT_TRUE(editor->bgSprite->visible);
    typeInto(*editor->displayNameInputText, " Spooky Night ");
    // The record keeps the typed case without the outer blanks; the upper case belongs to the
    // preview's title alone.
    EXPECT_EQ(week["storyName"].asString(), "Spooky Night");
    EXPECT_EQ(editor->txtWeekTitle->text(), "SPOOKY NIGHT");
    typeInto(*editor->difficultiesInputText, "Easy, Hard");
    EXPECT_EQ(week["difficulties"].asString(), "Easy, Hard");
    typeInto(*editor->weekFileInputText, "week2");
    EXPECT_EQ(WeekEditorState::weekFileName, "week2");
    EXPECT_FALSE(week.asObject().has("weekFileName")) << "the file name is not part of the week";
    run(2);
    harness->dumpPicture("_edited");

    typeInto(*editor->backgroundInputText, "nothere");
    EXPECT_FALSE(editor->bgSprite->visible) << "a background without a picture shows the plain band";

    // The lock box: the lock and the dimming of "Hidden until Unlocked" follow it.
    clickOn(*editor->UI_box->getTab("Other"));
    EXPECT_EQ(editor->UI_box->selected_tab_id(), "Other");
    // The week starts unlocked, so the first click locks it and the second unlocks it. `locked` is
    // the state expected after the click, and startUnlocked is its opposite.
    for (bool locked : {true, false}) {
        clickOn(*editor->lockedCheckbox->box);
        EXPECT_EQ(editor->lockedCheckbox->checked(), locked);
        EXPECT_EQ(week["startUnlocked"].asBool(), !locked);
        EXPECT_EQ(editor->lock->visible, locked);
        EXPECT_DOUBLE_EQ(editor->hiddenUntilUnlockCheckbox->alpha, locked ? 1.0 : 0.4);
        if (locked) harness->dumpPicture("_locked");
    }
    // The loop ended unlocked, so this box is dimmed to 0.4 at this point and still takes the
    // click.
    clickOn(*editor->hiddenUntilUnlockCheckbox->box);
    EXPECT_TRUE(week["hiddenUntilUnlocked"].asBool()) << "stored even for a week that is not locked";
}

TEST_F(WeekEditor, LoadTakesAWeekFileOnTheNextFrameAndSaveKeepsItsOwnKeys) {
    // The first file has characters and a name, plus a key the editor does not know. The second
    // has a null name, and the third breaks off inside an array, so it does not parse.
    writeFile("picked/week2.json", R"({"weekCharacters": ["dad"], "weekName": "Two", "modKey": {"a": 1}})");
    writeFile("picked/notaweek.json", R"({"weekCharacters": ["dad"], "weekName": null})");
    writeFile("picked/broken.json", R"({"weekCharacters": [)");
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    const Dynamic before = editor->weekFile;

    // Files that are not weeks change nothing, and say so.
    for (const char* file : {"picked/notaweek.json", "picked/broken.json"}) {
        // Queued before the click, so the answer is there when the button asks for a file.
        dialog->answers.push_back(chosen(file));
        click("Load Week");
        run(1);
        EXPECT_TRUE(WeekEditorState::loadError) << file;
        EXPECT_FALSE(WeekEditorState::_file.isOpen());
        // Compares the identity of the object: a refused file must not put another record in the
        // editor's hands.
        EXPECT_EQ(editor->weekFile.objectPtr(), before.objectPtr()) << file;
        EXPECT_EQ(WeekEditorState::weekFileName, "week1");
        EXPECT_NE(editor->notice().find(std::filesystem::path(file).filename().string()), std::string::npos)
            << editor->notice();
    }
    run(1);
    harness->dumpPicture("_refused");

    // A bare week: taken as it is; the missing songs and characters show as empty fields.
    dialog->answers.push_back(chosen("picked/week2.json"));
    click("Load Week");
    EXPECT_FALSE(WeekEditorState::loadError);
    EXPECT_EQ(WeekEditorState::weekFileName, "week2");
    EXPECT_EQ(editor->weekFile["weekName"].asString(), "Two");
    EXPECT_TRUE(WeekEditorState::loadedWeek.isNull()) << "taken over by the running screen";
    EXPECT_EQ(editor->notice(), "");
    EXPECT_EQ(editor->weekFileInputText->text(), "week2");
    EXPECT_EQ(editor->songsInputText->text(), "");
    EXPECT_EQ(editor->boyfriendInputText->text(), "");
    EXPECT_EQ(editor->txtTracklist->text(), "");
    EXPECT_FALSE(editor->grpWeekCharacters->members[1]->visible);
    EXPECT_TRUE(editor->lockedCheckbox->checked()) << "no startUnlocked: locked";

    // Saved as held, under the loaded name; the mod's key survives.
    dialog->answers.push_back(chosen("picked/saved.json"));
    click("Save Week");
    ASSERT_FALSE(dialog->requests.empty());
    EXPECT_EQ(dialog->requests.back().suggestedName, "week2.json");
    EXPECT_FALSE(WeekEditorState::_file.isOpen());
    JsonResult saved = Json::parse(readAll("picked/saved.json"));
    ASSERT_TRUE(saved.ok()) << saved.error;
    // Compares the order of the keys as well, and shows that no defaults were added: `songs` is
    // absent although the panel had an empty field for it.
    EXPECT_EQ(saved.value.asObject().keys(), (std::vector<std::string>{"weekCharacters", "weekName", "modKey"}));
    EXPECT_EQ(saved.value["modKey"]["a"].toInt(), 1);
    EXPECT_NE(readAll("picked/saved.json").find("\n\t\"weekName\""), std::string::npos) << "one tab per level";

    // A write that fails is shown.
    dialog->answers.push_back({FileDialogResult::Kind::Failed, "", "the disk is full"});
    click("Save Week");
    run(1);
    // The dialog's own message has to reach the notice, so the author learns why nothing was
    // saved.
    EXPECT_NE(editor->notice().find("the disk is full"), std::string::npos) << editor->notice();
    harness->dumpPicture("_save_failed");
}

TEST_F(WeekEditor, TheFreeplayViewEditsIconsAndColoursOfTheSameWeek) {
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    Dynamic week = editor->weekFile;
    // A colour that needs repair, with fractions, one value too large and the third missing.
    // Selecting the song further down turns 300.4 into 255, 12.5 into 13 and the gap into 0.
    week["songs"].asArray()[1].asArray()[2] = Dynamic::array(DynArray{Dynamic(300.4), Dynamic(12.5)});
    click("Freeplay");
    editor.reset();
    auto view = settle<WeekEditorFreeplayState>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->weekFile.objectPtr(), week.objectPtr()) << "the same record, not a copy";
    EXPECT_EQ(view->curSelected, 0);
    EXPECT_EQ(view->iconInputText->text(), "dad");
    // The mask drops the top byte and leaves red, green and blue: the default 146, 113, 253 is 92,
    // 71, FD in hexadecimal.
    EXPECT_EQ(uint32_t(view->bg->color) & 0xFFFFFF, 0x9271FDu);
    EXPECT_DOUBLE_EQ(view->UI_box->x, 1280 - 250 - 100);
    harness->dumpPicture("_freeplay");

    // Up from the first is the last; down from the last the first.
    tap(SDLK_UP);
    // With three songs, up from 0 gives 2, and the two downs that follow go to 0 and then 1. That
    // selects the song with the odd colour, which the paste and stepper checks rely on.
    EXPECT_EQ(view->curSelected, 2);
    tap(SDLK_DOWN);
    tap(SDLK_DOWN);
    EXPECT_EQ(view->curSelected, 1);
    EXPECT_EQ(rowJson(week, 1), R"([")" + names(week)[1] + R"(","dad",[255,13,0]])")
        << "a colour out of range or short becomes three whole bytes once selected";

    // Paste: the first three numbers, each within 0..255; fewer change nothing.
    struct Paste {
        const char* clip;
        int r, g, b;
    };
    // The cases build on each other. "-20" counts as 20, "0x10" is read as hexadecimal 16 and
    // "3xyz" as 3. The last text holds only two numbers, so the colour of the second case stays.
    const Paste pastes[] = {{"300, -20, 12", 255, 20, 12}, {" 0x10,2,3xyz ", 16, 2, 3}, {"1, 2, word", 16, 2, 3}};
    for (const Paste& p : pastes) {
        Clipboard::setText(p.clip);
        view->pasteColor(Clipboard::getText());
        EXPECT_EQ(Json::stringify(week["songs"].asArray()[1].asArray()[2]),
                  "[" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "]")
            << p.clip;
    }
    EXPECT_EQ(view->copiedColor(), "16,2,3");

    // The green stepper's minus button, clicked: 20 less, in the song and on the background.
    clickOn(*view->bgColorStepperG->button_minus);
    // Green was 2, so a step of 20 down stops at 0 instead of going to -18. The background then
    // shows 10, 00, 03 in hexadecimal.
    EXPECT_EQ(Json::stringify(week["songs"].asArray()[1].asArray()[2]), "[16,0,3]");
    EXPECT_EQ(uint32_t(view->bg->color) & 0xFFFFFF, 0x100003u);

    // The icon follows the typing; the check box hides the week from free play.
    typeInto(*view->iconInputText, "pico");
    EXPECT_EQ(week["songs"].asArray()[1].asArray()[1].asString(), "pico");
    EXPECT_EQ(view->iconArray[1]->getCharacter(), "pico");
    view->hideFreeplayCheckbox->setChecked(true);
    // Called directly after the box is set, to run the code that stores the tick in the week.
    view->hideFreeplayCheckbox->callback();
    EXPECT_TRUE(week["hideFreeplay"].asBool());

    // A week loaded here replaces the view at once, without a wipe.
    writeFile("picked/other.json", R"({"weekCharacters": ["dad", "bf", "gf"], "weekName": "Other", "songs": []})");
    dialog->answers.push_back(chosen("picked/other.json"));
    click("Load Week");
    run(1);
    auto fresh = current<WeekEditorFreeplayState>();
    ASSERT_NE(fresh, nullptr);
    // The load made a new screen rather than refilling this one. `view` is still held, so both
    // objects are alive and their addresses can be compared.
    EXPECT_NE(fresh, view);
    EXPECT_EQ(fresh->weekFile["weekName"].asString(), "Other");
    EXPECT_EQ(fresh->grpSongs->members.size(), 1u) << "a week without songs shows one empty row";
    run(2);
    harness->dumpPicture("_no_songs");
    // With a single row both directions have to stay at 0, also when that row stands for no song.
    for (SDL_Keycode key : {SDLK_UP, SDLK_DOWN, SDLK_UP}) {
        tap(key);
        EXPECT_EQ(fresh->curSelected, 0);
    }
    typeInto(*fresh->iconInputText, "x");
    EXPECT_TRUE(fresh->weekFile["songs"].asArray().empty()) << "with no song there is nothing to edit";
    view.reset();
    fresh.reset();

    // "Story Mode" goes back to the main screen on the record as edited here.
    click("Story Mode");
    auto back = settle<WeekEditorState>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->weekFile["weekName"].asString(), "Other");
    // The name comes from the picked file, other.json, without its extension, and holds across the
    // change of screens.
    EXPECT_EQ(WeekEditorState::weekFileName, "other");
}

// An icon name typed letter by letter shows each partial name's icon, but a missing icon is said
// once, for the name the author stops at.
TEST_F(WeekEditor, ATypedIconNameThatIsMissingIsSaidOnceForTheWholeName) {
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    click("Freeplay");
    editor.reset();
    auto view = settle<WeekEditorFreeplayState>();
    ASSERT_NE(view, nullptr);
    ::testing::internal::CaptureStdout();
    // Typed by hand so that each letter gets a frame of its own and the partial names "n", "no"
    // and "nop" are really shown. Ctrl+A and Backspace clear the old name first.
    view->iconInputText->setHasFocus(true);
    harness->keyDown(SDLK_LCTRL);
    run(1);
    tap(SDLK_a);
    harness->keyUp(SDLK_LCTRL);
    run(1);
    tap(SDLK_BACKSPACE);
    for (const char* letter : {"n", "o", "p", "e"}) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Copies at most one byte less than the buffer holds, and the event was zeroed, so the
        // text stays terminated.
        std::strncpy(e.text.text, letter, sizeof e.text.text - 1);
        harness->push(e);
        run(1);
    }
    EXPECT_EQ(view->iconArray[0]->getCharacter(), "nope") << "the icon follows the typing";
    const std::string whileTyping = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(whileTyping.find("HealthIcon:"), std::string::npos) << whileTyping;

    ::testing::internal::CaptureStdout();
    // Enter ends the typing. The capture was started afresh, so the count below covers only what
    // is printed from here on.
    tap(SDLK_RETURN);
    run(2);
    const std::string out = ::testing::internal::GetCapturedStdout();
    size_t lines = 0;
    // Counts the matches by searching on from one character past the last one until find returns
    // npos.
    for (size_t at = out.find("HealthIcon:"); at != std::string::npos; at = out.find("HealthIcon:", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << out;
    EXPECT_NE(out.find("images/icons/nope.png"), std::string::npos) << out;

    // A name that is found says nothing.
    ::testing::internal::CaptureStdout();
    typeInto(*view->iconInputText, "bf");
    run(2);
    const std::string found = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(found.find("HealthIcon:"), std::string::npos) << found;
}

// The whole way: a menu character and a week made in the editors and saved into a mod are played
// from story mode and listed in free play.
TEST_F(WeekEditor, AWeekAndAMenuCharacterMadeInTheEditorsPlayFromAMod) {
    // The mod, its entry in the list and the song's chart are in place before the first screen
    // opens, so the editors and menus can find them.
    writeFile("mods/testmod/pack.json", R"({"name": "testmod"})");
    writeFile("modsList.txt", "testmod|1\n");
    writeChart("heroic", R"([{"sectionBeats": 4, "mustHitSection": false, "sectionNotes": []}])");

    auto characterEditor = openFromHub<MenuCharacterEditorState>("Menu Character Editor");
    ASSERT_NE(characterEditor, nullptr);
    typeInto(*characterEditor->imageInputText, "Menu_Pico");
    typeInto(*characterEditor->idleInputText, "M Pico Idle");
    typeInto(*characterEditor->confirmInputText, "M Pico HEY");
    dialog->answers.push_back(chosen("mods/testmod/images/menucharacters/hero.json"));
    click("Save Character");
    // The suggested name is pico.json, but the answer stored it as hero.json. The week below
    // refers to the character by that chosen file name, "hero".
    EXPECT_EQ(dialog->requests.back().suggestedName, "pico.json");
    ASSERT_TRUE(std::filesystem::exists("mods/testmod/images/menucharacters/hero.json"));
    characterEditor.reset();
    tap(SDLK_ESCAPE);
    // The last 0.8 s are the hub's wipe in, during which it takes no keys; a choice made earlier
    // would be lost.
    runFor(0.6 + 0.2 + 0.8);
    auto editor = chooseInHub<WeekEditorState>("Week Editor");
    ASSERT_NE(editor, nullptr);
    typeInto(*editor->songsInputText, "Heroic");
    typeInto(*editor->opponentInputText, "hero");
    typeInto(*editor->displayNameInputText, "Hero Week");
    typeInto(*editor->weekFileInputText, "heroweek");
    // A character with frames has had its picture loaded, which shows that the file just saved in
    // the mod was found without a restart.
    EXPECT_GT(editor->grpWeekCharacters->members[0]->numFrames(), 0) << "the new menu character shows at once";
    dialog->answers.push_back(chosen("mods/testmod/weeks/heroweek.json"));
    click("Save Week");
    EXPECT_EQ(dialog->requests.back().suggestedName, "heroweek.json");
    ASSERT_TRUE(std::filesystem::exists("mods/testmod/weeks/heroweek.json"));
    editor.reset();

    // Story mode: the week is there with its character, and it plays.
    FlxTransitionableState::skipNextTransOut = true;
    // The menu's choice is static, so it is set before the menu is made; entry 0 leads to story
    // mode.
    MainMenuState::curSelected = 0;
    FlxG::switchState(std::make_shared<MainMenuState>());
    run(2);
    tap(SDLK_RETURN);
    runFor(1.0 + 0.6 + 0.1 + 0.8);
    auto story = current<StoryMenuState>();
    ASSERT_NE(story, nullptr);
    ASSERT_FALSE(story->loadedWeeks.empty());
    tap(SDLK_UP);
    // Stops the test unless the new week is the selected one, because the texts checked below and
    // the Enter that starts the song depend on it.
    ASSERT_EQ(story->loadedWeeks[size_t(StoryMenuState::curWeek)]->fileName, "heroweek");
    EXPECT_EQ(story->txtWeekTitle->text(), "HERO WEEK");
    EXPECT_EQ(story->grpWeekCharacters->members[0]->character.value_or(""), "hero");
    EXPECT_GT(story->grpWeekCharacters->members[0]->numFrames(), 0);
    EXPECT_EQ(story->txtTracklist->text(), "HEROIC\n");
    runFor(1);
    harness->dumpPicture("_story");
    tap(SDLK_RETURN);
    story.reset();
    runFor(3);
    auto song = current<PlayState>();
    ASSERT_NE(song, nullptr) << "the week's song plays";
    EXPECT_EQ(PlayState::SONG["song"].toString(), "heroic");
    song.reset();

    // Free play lists its song. The song is left first: leaving it gives back the statics as they
    // were before it, the menu's choice among them.
    FlxTransitionableState::skipNextTransOut = true;
    FlxG::switchState(std::make_shared<MainMenuState>());
    run(2);
    // Set again because the flag serves one switch only.
    FlxTransitionableState::skipNextTransOut = true;
    MainMenuState::curSelected = 1;
    FlxG::switchState(std::make_shared<MainMenuState>());
    run(2);
    tap(SDLK_RETURN);
    runFor(1.0 + 0.6 + 0.1 + 0.8);
    auto freeplay = current<FreeplayState>();
    ASSERT_NE(freeplay, nullptr);
    bool listed = false;
    // Keeps an earlier match while the rest of the list is walked. The name is compared as typed
    // in the editor, with its capital.
    for (const auto& s : freeplay->songs) listed = listed || s->songName == "Heroic";
    EXPECT_TRUE(listed);
}

TEST_F(WeekEditor, TheLockOfALoadedLockedWeekGoesWithItsTitleImage) {
    writeFile("picked/week2.json", R"({"weekCharacters": ["dad"], "weekName": "Two", "startUnlocked": false})");
    auto editor = open();
    ASSERT_NE(editor, nullptr);
    dialog->answers.push_back(chosen("picked/week2.json"));
    click("Load Week");
    run(2);
    // The starting point the rest needs: locked and with its image showing. Otherwise a hidden
    // lock further down would prove nothing.
    ASSERT_TRUE(editor->lockedCheckbox->checked());
    ASSERT_TRUE(editor->weekThing->visible);
    EXPECT_TRUE(editor->lock->visible) << "a locked week with its image shows the lock";

    typeInto(*editor->weekFileInputText, "nosuchweek");
    run(2);
    harness->dumpPicture("_missing");
    EXPECT_TRUE(editor->missingFileText->visible);
    EXPECT_FALSE(editor->lock->visible) << "no lock over the missing-file line";
    // The box ticked again while the image is missing keeps the lock away too.
    clickOn(*editor->UI_box->getTab("Other"));
    // Two clicks go through unlocked and back to locked, so the code that shows the lock runs
    // again while the image is missing.
    clickOn(*editor->lockedCheckbox->box);
    clickOn(*editor->lockedCheckbox->box);
    EXPECT_TRUE(editor->lockedCheckbox->checked());
    EXPECT_FALSE(editor->lock->visible);

    // Only the file name changes here; the box stays ticked, so the lock's return comes from the
    // image being found.
    typeInto(*editor->weekFileInputText, "week1");
    run(2);
    EXPECT_TRUE(editor->weekThing->visible);
    EXPECT_TRUE(editor->lock->visible) << "the lock comes back with the image";
}
