/*
 * Drives the chart editor's tabs with simulated mouse, keyboard and text input, then compares the
 * chart the editor holds in `_song` with the expected rows. A test builds a chart from plain rows,
 * opens the editor on it, shows a tab, works its widgets and reads the chart back, often a second
 * time through the autosave. Rows are shared rather than copied, so a test can alter the chart
 * directly between clicks and see what the editor does with it. The widget helpers find controls
 * by label, name or position on a tab, and clicks run whole frames, so the order of clicks, key
 * taps and checks matters.
 */
#include "editors/ChartTabsFixture.h"

#include "Conductor.h"
#include "FlxUIDropDownHeader.h"
#include "FlxUIDropDownMenuCustom.h"
#include "HealthIcon.h"
#include "MenuNotice.h"
#include "Note.h"
#include "core/Json.h"
#include "core/StringTools.h"
#include "editors/Prompt.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxCamera.h"
#include "input/FlxMouse.h"
#include "support/StandInDialog.h"
#include "sys/FileDialog.h"
#include "sys/FileSystem.h"
#include "ui/FlxButton.h"
#include "ui/FlxUI.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUISpriteButton.h"
#include "ui/FlxUITabMenu.h"

#include <SDL.h>

#include <filesystem>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A note row is time, column, sustain, always three entries. The tests use that length to tell it
// from an event row, which has two.
Dynamic note(double time, int column, double sustain = 0) {
    return row({Dynamic(time), Dynamic(column), Dynamic(sustain)});
}
// The second entry is a list of events, each a name with two values, because one moment can carry
// several. This helper fills the list with a single event, so its name is at `.at(1).at(0).at(0)`
// and its first value at `.at(1).at(0).at(1)`.
Dynamic event(double time, const std::string& name, const std::string& v1 = "", const std::string& v2 = "") {
    return row({Dynamic(time), row({row({Dynamic(name), Dynamic(v1), Dynamic(v2)})})});
}

// Meant for note rows: entry 1 of an event row is a list, not a column.
std::vector<int> columnsOf(const Dynamic& rows) {
    std::vector<int> out;
    for (const Dynamic& r : rows.asArray()) out.push_back(r.at(1).toInt());
    return out;
}

// Works for note and event rows alike, since both keep the time in entry 0. The chart's order is
// kept, so a comparison also checks where rows were inserted.
std::vector<double> timesOf(const Dynamic& rows) {
    std::vector<double> out;
    for (const Dynamic& r : rows.asArray()) out.push_back(r.at(0).toFloat());
    return out;
}

class ChartSongAndSectionTabs : public ChartTabs {
protected:
    // The dialog backend is set through a static call and so outlives a single test. TearDown puts
    // it back to null, so that the next test does not inherit this one's dialog.
    void SetUp() override {
        ChartTabs::SetUp();
        dialog = std::make_shared<StandInDialog>();
        FileDialog::setBackend(dialog);
    }
    void TearDown() override {
        FileDialog::setBackend(nullptr);
        ChartTabs::TearDown();
    }

    // The game running on the main menu, before the editor opens, so files can be laid out.
    void startGameFolder() {
        FlxTransitionableState::skipNextTransOut = true;
        start<MainMenuState>();
        FlxG::save.bind("rhymba", "tunesmith42");
    }

    // The game folder's assets as a folder of its own, linking every built-in entry but those
    // named, so that a test can add built-in files or leave some out. The links are removed
    // with the folder; what they point at stays.
    void ownAssets(const std::vector<std::string>& without, const std::vector<std::string>& ownDirs) {
        namespace fs = std::filesystem;
        const fs::path link = harness->folder().root() / "assets";
        // The target must be read before the link is removed. `read_symlink` throws when the path
        // is not a symbolic link, so this helper can run once per test: afterwards `assets` is a
        // real folder.
        const fs::path built = fs::read_symlink(link);
        fs::remove(link);
        fs::create_directory(link);
        for (const auto& entry : fs::directory_iterator(built)) {
            const std::string name = entry.path().filename().string();
            // Checked before `ownDirs`, so a name given in both lists is left out.
            if (std::find(without.begin(), without.end(), name) != without.end()) continue;
            if (std::find(ownDirs.begin(), ownDirs.end(), name) != ownDirs.end()) {
                // A real folder whose entries are linked one by one. New files written into it
                // land in the test's own folder, while the built-in entries still show beside
                // them. Only this one level is opened up; folders further down stay links.
                fs::create_directory(link / name);
                for (const auto& inner : fs::directory_iterator(entry.path()))
                    fs::create_symlink(inner.path(), link / name / inner.path().filename());
                continue;
            }
            fs::create_symlink(entry.path(), link / name);
        }
        // The folder was rebuilt through std::filesystem, behind the back of FileSystem, so
        // whatever that has cached about `assets` must be dropped before the editor lists files.
        FileSystem::invalidateCache();
    }

    // A left click at a point of the picture.
    void clickScreen(int x, int y, std::initializer_list<SDL_Keycode> held = {}) {
        // The held keys go down before the press and come up after the release, so the editor sees
        // the modifier for the whole click.
        for (SDL_Keycode k : held) harness->keyDown(k);
        harness->mouseMove(x, y);
        // Move, press and release each get a frame of their own. A press and release inside one
        // frame could pass unseen by code that polls the mouse once per frame.
        run(1);
        harness->mouseButton(x, y, SDL_BUTTON_LEFT, true);
        run(1);
        harness->mouseButton(x, y, SDL_BUTTON_LEFT, false);
        for (SDL_Keycode k : held) harness->keyUp(k);
        run(1);
    }
    // Aims at the middle of the sprite as it stands on the screen: a sprite at x 100 that is 40
    // wide is clicked at x 120.
    void clickOn(const FlxSprite& s) {
        const FlxPoint p = s.getScreenPosition(nullptr);
        clickScreen(int(p.x + s.width / 2), int(p.y + s.height / 2));
    }
    // Ctrl+click on a row drawn on the grid selects it.
    void selectAt(double time, int gridColumn) {
        // Grid column 0 holds the events, so a note's lane is one less than its grid column: grid
        // column 3 is lane 2. With 40-pixel cells the click lands at x 140, the middle of the cell
        // from 120 to 160, and 5 pixels below the row's top edge.
        clickWorld(ChartingState::GRID_SIZE * gridColumn + 20, editor->getYfromStrum(time) + 5, {SDLK_LCTRL});
    }

    std::shared_ptr<FlxUI> page(const std::string& name) { return editor->UI_box->getTabGroup(name); }

    // Collects the tab's direct members that are a T or derive from it, in the order they were
    // added. Tests rely on that order when they pick a widget by index. Asking for FlxText also
    // returns the input fields, which derive from it.
    template <class T> std::vector<std::shared_ptr<T>> widgets(const std::string& tab) {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& m : page(tab)->members())
            if (auto w = std::dynamic_pointer_cast<T>(m)) out.push_back(w);
        return out;
    }
    // Finds a box by its visible label; the first match wins. A missing label records a failure
    // without stopping the test and yields null, which `tick` checks for.
    std::shared_ptr<FlxUICheckBox> box(const std::string& tab, const std::string& label) {
        for (const auto& b : widgets<FlxUICheckBox>(tab))
            if (b->text() == label) return b;
        ADD_FAILURE() << "no box " << label;
        return nullptr;
    }
    // Finds a stepper by its `name`, not by a caption, and reports a missing one as `box` does.
    std::shared_ptr<FlxUINumericStepper> stepper(const std::string& tab, const std::string& name) {
        for (const auto& w : widgets<FlxUINumericStepper>(tab))
            if (w->name == name) return w;
        ADD_FAILURE() << "no stepper " << name << " on " << tab;
        return nullptr;
    }
    // When no button has the caption, nothing is clicked.
    void press(const std::string& tab, const std::string& caption) {
        if (auto b = button(tab, caption)) clickOn(*b);
    }
    // The click flips the box, so the result depends on its state before. The assertion leaves
    // only this helper, not the calling test.
    void tick(const std::shared_ptr<FlxUICheckBox>& b) {
        ASSERT_NE(b, nullptr);
        clickOn(*b->box);
    }
    // Goes through the plus button click by click, so each step raises the stepper's own change
    // event as it would for a player. Setting the value directly would skip the code under test.
    void stepUp(FlxUINumericStepper& s, int times = 1) {
        for (int i = 0; i < times; ++i) clickOn(*s.button_plus);
    }
    void stepDown(FlxUINumericStepper& s, int times = 1) {
        for (int i = 0; i < times; ++i) clickOn(*s.button_minus);
    }

    // The player clicks into the field, selects all of it and types `text` over it; the field
    // keeps the focus.
    void typeOver(FlxUIInputText& field, const std::string& text) {
        clickOn(field);
        ASSERT_TRUE(field.hasFocus());
        harness->keyDown(SDLK_LCTRL);
        // A frame with Ctrl already down, so that the A that follows is read as "select all" and
        // not as a letter.
        run(1);
        tap(SDLK_a);
        harness->keyUp(SDLK_LCTRL);
        run(1);
        // An empty text cannot be sent as typed input, so the selection is deleted with Backspace
        // instead.
        if (text.empty()) {
            tap(SDLK_BACKSPACE);
            return;
        }
        // The whole text arrives as one input event, so the field changes once and not letter by
        // letter. The event is zeroed first and the copy stops one byte short of the buffer, which
        // keeps the text terminated; anything longer is cut off.
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text.c_str(), sizeof e.text.text - 1);
        harness->push(e);
        run(1);
    }
    // A click on an empty part of the tab box takes the focus away.
    void leaveField(FlxUIInputText& field) {
        clickScreen(900, 430);
        EXPECT_FALSE(field.hasFocus());
    }

    // The returned value refers to the chart's own rows. Several tests write through it to change
    // the chart without a click.
    Dynamic rowsOf(int sec) const { return editor->_song["notes"].at(sec)["sectionNotes"]; }
    Dynamic sec(int i) const { return editor->_song["notes"].at(i); }
    Dynamic events() const { return editor->_song["events"]; }

    // What the autosave holds, written now.
    Dynamic autosaved() {
        // Writing and parsing the JSON gives a copy separate from the live chart, so it shows what
        // would really be restored, and later edits do not reach it. The call overwrites any
        // earlier autosave, which matters to a test that wants to load one.
        editor->autosaveSong();
        JsonResult parsed = Json::parse(FlxG::save.data["autosave"].asString());
        EXPECT_TRUE(parsed.ok());
        return parsed.value["song"];
    }

    // Kept here so that tests can read which file requests the editor made.
    std::shared_ptr<StandInDialog> dialog;
};

// Six sections of four beats at 100 beats a minute: a step is 150 ms, a section 2400 ms.
Dynamic sixSections(std::vector<Dynamic> section2Notes, std::vector<Dynamic> eventRows) {
    std::vector<Dynamic> sections;
    // The given notes all go into section 2, which runs from 4800 to 7200 ms; the other five
    // sections start empty. Row times are not checked against that range, so callers must choose
    // them to fit.
    for (int i = 0; i < 6; ++i) sections.push_back(sectionOf(4, true, i == 2 ? section2Notes : std::vector<Dynamic>{}));
    return chartOf(100, sections, eventRows);
}

}  // namespace

TEST_F(ChartSongAndSectionTabs, TheTwoTabsAsThePlayerSeesThem) {
    openOn(sixSections({note(4900, 0), note(5200, 5, 300)}, {event(4800, "Hey!", "BF", "0.6")}));
    ASSERT_NE(editor, nullptr);
    showTab("Song");
    run(2);
    keep("_song_tab");
    // The captions read on the box.
    for (const auto& t : widgets<FlxText>("Song"))
        if (!std::dynamic_pointer_cast<FlxUIInputText>(t)) {
            // The mask removes the alpha byte: 0xFF000000 becomes 0. The rest is compared as a
            // single number, so the red byte mostly decides; a dark caption passes and a white
            // one, 0xFFFFFF, fails. Input fields are left out, as they are not captions.
            EXPECT_LT(t->color & 0xFFFFFF, 0x808080u) << t->text();
        }
    // The stage list open over the tab.
    clickOn(*editor->stageDropDown->header->button);
    run(2);
    keep("_stage_list_open");
    clickScreen(900, 430);
    showTab("Section");
    // Each D moves one section on, so two reach section 2, where the notes are.
    tap(SDLK_d);
    tap(SDLK_d);
    run(2);
    keep("_section_tab");
}

// The steps build on one another: the must-hit box is already off when the gf box is ticked, and
// the note kept for comparison is taken after both redraws.
TEST_F(ChartSongAndSectionTabs, SectionWidgetsWriteTheShownSection) {
    openOn(sixSections({note(4900, 0)}, {}));
    ASSERT_NE(editor, nullptr);
    showTab("Section");
    tap(SDLK_d);
    tap(SDLK_d);
    ASSERT_EQ(ChartingState::curSec, 2);
    EXPECT_EQ(editor->stepperBeats->name, "section_beats");
    EXPECT_EQ(editor->check_mustHitSection->name, "check_mustHit");

    // Must hit: the section, its notes' sides and the heads at once.
    const std::string leftBefore = editor->leftIcon->getCharacter();
    tick(editor->check_mustHitSection);
    EXPECT_FALSE(sec(2)["mustHitSection"].toBool());
    EXPECT_NE(editor->leftIcon->getCharacter(), leftBefore) << "the heads trade places";
    ASSERT_FALSE(editor->curRenderedNotes->members.empty());
    // Column 0 belongs to the side the section must hit. With the flag off that is no longer the
    // player, so the redrawn note must not be one to press.
    EXPECT_FALSE(editor->curRenderedNotes->members[0]->mustPress) << "the grid was refilled";

    tick(editor->check_gfSection);
    EXPECT_TRUE(sec(2)["gfSection"].toBool());
    EXPECT_EQ(editor->leftIcon->getCharacter(), "gf");
    tick(editor->check_altAnim);
    EXPECT_TRUE(sec(2)["altAnim"].toBool());

    // Change BPM writes only the flag: the grid, the tempo stepper and the clock stay.
    const auto noteBefore = editor->curRenderedNotes->members[0];
    const double stepperBefore = editor->stepperSectionBPM->value();
    const size_t changesBefore = Conductor::bpmChangeMap.size();
    tick(editor->check_changeBPM);
    EXPECT_TRUE(sec(2)["changeBPM"].toBool());
    // A refill would put new note objects in the group, so finding the same object in first place
    // shows that the grid was left alone.
    EXPECT_EQ(editor->curRenderedNotes->members[0], noteBefore);
    EXPECT_EQ(editor->stepperSectionBPM->value(), stepperBefore);
    EXPECT_EQ(Conductor::bpmChangeMap.size(), changesBefore);

    stepUp(*editor->stepperSectionBPM, 2);
    // One click adds 1. The stepper starts from the value it showed before the box was ticked, so
    // the section's own tempo ends exactly 2 above it.
    EXPECT_DOUBLE_EQ(sec(2)["bpm"].toFloat(), stepperBefore + 2);
    const double gridBefore = editor->gridBG->height;
    stepUp(*editor->stepperBeats);
    // One click takes the section from 4 to 5 beats, which is 20 steps in place of 16, so the grid
    // background must grow.
    EXPECT_DOUBLE_EQ(sec(2)["sectionBeats"].toFloat(), 5);
    EXPECT_GT(editor->gridBG->height, gridBefore) << "the grid was rebuilt at the new length";

    // Another section shows its own values; the chart keeps what was set.
    tap(SDLK_d);
    // Section 3 never had its flags changed, so the widgets must go back to its values and not
    // keep those just set for section 2.
    EXPECT_TRUE(editor->check_mustHitSection->checked());
    EXPECT_FALSE(editor->check_altAnim->checked());
    const Dynamic saved = autosaved();
    EXPECT_FALSE(saved["notes"].at(2)["mustHitSection"].toBool());
    EXPECT_TRUE(saved["notes"].at(2)["gfSection"].toBool());
    EXPECT_TRUE(saved["notes"].at(2)["altAnim"].toBool());
    EXPECT_TRUE(saved["notes"].at(2)["changeBPM"].toBool());
    EXPECT_DOUBLE_EQ(saved["notes"].at(2)["sectionBeats"].toFloat(), 5);
    EXPECT_TRUE(saved["notes"].at(3)["mustHitSection"].toBool());
}

// Follows one clipboard through an empty paste, a full paste, a paste of notes alone and a clear.
// Later counts depend on the earlier steps.
TEST_F(ChartSongAndSectionTabs, CopyPasteAndClearMoveNotesAndEventsBySections) {
    // Section 2 runs from 4800 to 7200 ms.
    openOn(sixSections({note(4900, 0), note(5200, 5, 300)},
                       {event(4800, "Hey!", "BF", "0.6"), event(6000, "Add Camera Zoom"), event(7200, "Hey!", "GF"),
                        event(100, "Hey!")}));
    ASSERT_NE(editor, nullptr);
    showTab("Section");
    // Pasting before any copy must leave both the notes and the four events untouched.
    press("Section", "Paste Section");
    EXPECT_EQ(rowsOf(0).asArray().size(), 0u) << "nothing copied yet";
    EXPECT_EQ(events().asArray().size(), 4u);

    tap(SDLK_d);
    tap(SDLK_d);
    press("Section", "Copy Section");
    // A later change of a copied row shows in the paste: the clipboard holds the rows.
    rowsOf(2).asArray()[1].asArray()[2] = Dynamic(450.0);
    for (int i = 0; i < 3; ++i) tap(SDLK_d);
    ASSERT_EQ(ChartingState::curSec, 5);
    press("Section", "Paste Section");
    // The rows move by the distance between the sections: from 2 to 5 is three sections of 2400
    // ms, so 4900 becomes 12100.
    EXPECT_EQ(timesOf(rowsOf(5)), (std::vector<double>{4900 + 7200, 5200 + 7200}));
    EXPECT_EQ(columnsOf(rowsOf(5)), (std::vector<int>{0, 5}));
    EXPECT_DOUBLE_EQ(rowsOf(5).at(1).at(2).toFloat(), 450);
    // Two of the four events lie in section 2: 4800, exactly at its start, and 6000. The one at
    // 7200 already belongs to section 3. Copies are appended, so they sit at indexes 4 and 5 and
    // the list is not sorted by time.
    ASSERT_EQ(events().asArray().size(), 6u);
    EXPECT_DOUBLE_EQ(events().at(4).at(0).toFloat(), 4800 + 7200);
    EXPECT_EQ(events().at(4).at(1).at(0).at(1).toString(), "BF");
    EXPECT_DOUBLE_EQ(events().at(5).at(0).toFloat(), 6000 + 7200);
    // Notes and events are drawn in the same group, so two pasted notes and two pasted events make
    // four members.
    EXPECT_EQ(editor->curRenderedNotes->members.size(), 4u) << "the grid shows the pasted notes and events";
    // The pasted rows are new: changing them leaves the copied section alone.
    rowsOf(5).asArray()[0].asArray()[1] = Dynamic(3);
    EXPECT_EQ(columnsOf(rowsOf(2)), (std::vector<int>{0, 5}));

    // Events unchecked: only notes.
    tick(box("Section", "Events"));
    EXPECT_FALSE(box("Section", "Events")->checked());
    EXPECT_TRUE(box("Section", "Notes")->checked());
    press("Section", "Paste Section");
    // Pasting adds to the section instead of replacing it, so the same two notes pasted twice give
    // four rows.
    EXPECT_EQ(rowsOf(5).asArray().size(), 4u);
    EXPECT_EQ(events().asArray().size(), 6u);

    // Clear with both boxes: the shown section's notes and events go; an event at the next
    // section's start stays, one at the section's own start goes.
    tick(box("Section", "Events"));
    for (int i = 0; i < 3; ++i) tap(SDLK_a);
    ASSERT_EQ(ChartingState::curSec, 2);
    press("Section", "Clear");
    EXPECT_EQ(rowsOf(2).asArray().size(), 0u);
    std::vector<double> left = timesOf(events());
    EXPECT_EQ(left, (std::vector<double>{7200, 100, 4800 + 7200, 6000 + 7200}));
    const Dynamic saved = autosaved();
    EXPECT_EQ(saved["notes"].at(2)["sectionNotes"].asArray().size(), 0u);
    EXPECT_EQ(saved["notes"].at(5)["sectionNotes"].asArray().size(), 4u);
    EXPECT_EQ(saved["events"].asArray().size(), 4u);
}

// One note per column, one step apart, makes every column's new place visible at once. Times stay
// fixed, so only the columns need comparing.
TEST_F(ChartSongAndSectionTabs, SwapMirrorAndDuetRearrangeTheColumns) {
    std::vector<Dynamic> rows;
    for (int c = 0; c < 8; ++c) rows.push_back(note(4800 + 150 * c, c));
    openOn(sixSections(rows, {}));
    ASSERT_NE(editor, nullptr);
    showTab("Section");
    tap(SDLK_d);
    tap(SDLK_d);
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7};

    press("Section", "Swap section");
    // Swap moves each note four columns over, wrapping at eight: 1 becomes 5 and 5 becomes 1. A
    // second swap therefore restores the chart.
    EXPECT_EQ(columnsOf(rowsOf(2)), (std::vector<int>{4, 5, 6, 7, 0, 1, 2, 3}));
    press("Section", "Swap section");
    EXPECT_EQ(columnsOf(rowsOf(2)), all);

    press("Section", "Mirror Notes");
    // Mirror works inside each side of four: on the left 0 trades with 3 and 1 with 2, on the
    // right 4 trades with 7 and 5 with 6. No note changes side, and a second mirror undoes the
    // first.
    EXPECT_EQ(columnsOf(rowsOf(2)), (std::vector<int>{3, 2, 1, 0, 7, 6, 5, 4}));
    press("Section", "Mirror Notes");
    EXPECT_EQ(columnsOf(rowsOf(2)), all);

    // Duet: each note gets a twin on the other side; the originals stay.
    rowsOf(2).asArray().resize(2);
    // After the cut to two rows both notes are on the left; moving the second to column 5 leaves
    // one on each side, so the duet is tested in both directions.
    rowsOf(2).asArray()[1].asArray()[1] = Dynamic(5);
    press("Section", "Duet Notes");
    // The twins follow the originals: 0 gains 4, and 5 gains 1, each at its original's time.
    EXPECT_EQ(columnsOf(rowsOf(2)), (std::vector<int>{0, 5, 4, 1}));
    EXPECT_EQ(timesOf(rowsOf(2)), (std::vector<double>{4800, 4950, 4800, 4950}));
    EXPECT_EQ(columnsOf(autosaved()["notes"].at(2)["sectionNotes"]), (std::vector<int>{0, 5, 4, 1}));
}

TEST_F(ChartSongAndSectionTabs, CopyLastSectionCopiesFromSectionsBackAndMakesMissingOnes) {
    // Section 2 holds a note and an event; section 3 is shown.
    openOn(sixSections({note(4900, 1)}, {event(5000, "Hey!", "BF")}));
    ASSERT_NE(editor, nullptr);
    showTab("Section");
    auto steppers = widgets<FlxUINumericStepper>("Section");
    std::shared_ptr<FlxUINumericStepper> distance;
    // This stepper is the one on the tab without a name, so the empty name is what identifies it.
    // Giving it a name, or adding another unnamed stepper to the tab, would break this search.
    for (const auto& s : steppers)
        if (s->name.empty()) distance = s;
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(distance->value(), 1);
    for (int i = 0; i < 3; ++i) tap(SDLK_d);
    press("Section", "Copy last section");
    // With section 3 shown and a distance of 1, rows come from section 2 and move by one section:
    // the note from 4900 to 7300, the event from 5000 to 7400.
    EXPECT_EQ(timesOf(rowsOf(3)), (std::vector<double>{4900 + 2400}));
    EXPECT_EQ(timesOf(events()), (std::vector<double>{5000, 5000 + 2400}));

    // Value 0 does nothing.
    stepDown(*distance);
    EXPECT_EQ(distance->value(), 0);
    press("Section", "Copy last section");
    EXPECT_EQ(rowsOf(3).asArray().size(), 1u);

    // From section 0 ten sections on: the chart (seven sections) grows to reach section 10.
    for (int i = 0; i < 3; ++i) tap(SDLK_a);
    ASSERT_EQ(ChartingState::curSec, 0);
    // Written straight into the chart so that section 0 has something to copy.
    rowsOf(0).asArray().push_back(note(300, 2));
    typeOver(*distance->text_field, "10");
    leaveField(*distance->text_field);
    EXPECT_EQ(distance->value(), 10);
    press("Section", "Copy last section");
    // The distance is larger than the shown section's number, so the rows land in section 10
    // itself rather than in the shown section 0. Sections 0 to 10 make eleven, and the note at 300
    // moves by ten sections to 24300.
    ASSERT_EQ(editor->_song["notes"].asArray().size(), 11u);
    EXPECT_EQ(timesOf(rowsOf(10)), (std::vector<double>{300 + 10 * 2400}));
    EXPECT_EQ(events().asArray().size(), 2u) << "no events before section 0";

    // From a section past the end (negative distance on the last one): nothing to copy.
    for (int i = 0; i < 10; ++i) tap(SDLK_d);
    ASSERT_EQ(ChartingState::curSec, 10);
    typeOver(*distance->text_field, "-3");
    leaveField(*distance->text_field);
    // Section 10 less a distance of -3 would be section 13, past the last of the eleven. The press
    // must neither add sections nor touch the one row already here.
    press("Section", "Copy last section");
    EXPECT_EQ(editor->_song["notes"].asArray().size(), 11u);
    EXPECT_EQ(rowsOf(10).asArray().size(), 1u);
    EXPECT_EQ(autosaved()["notes"].asArray().size(), 11u);
}

// The folders are laid out before the editor opens, since the lists are filled from what is on
// disk by then. The files cover a repeated entry, a name found both in the list and on disk, a
// `-dead` variant and a folder whose name ends in `.json`.
TEST_F(ChartSongAndSectionTabs, TheCharacterAndStageListsComeFromTheListFilesAndTheFolders) {
    startGameFolder();
    ownAssets({}, {"data"});
    writeFile("assets/data/characterList.txt", "dad\nlisted\nlisted\n");
    writeFile("assets/data/stageList.txt", "stage\nlimo\nstage\n");
    writeFile("mods/characters/modguy.json", "{}");
    writeFile("mods/characters/modguy-dead.json", "{}");
    writeFile("mods/characters/dad.json", "{}");
    writeFile("mods/characters/folder.json/inner.json", "{}");
    writeFile("mods/stages/stage-dead.json", "{}");
    writeFile("mods/stages/limo.json", "{}");
    openOn(sixSections({}, {}));
    ASSERT_NE(editor, nullptr);
    showTab("Song");
    auto menus = widgets<FlxUIDropDownMenuCustom>("Song");
    ASSERT_EQ(menus.size(), 4u);
    // Added last, in the order Opponent, Girlfriend, Boyfriend, stage.
    auto opponent = menus[0], boyfriend = menus[2];
    ASSERT_EQ(menus[3], editor->stageDropDown);

    const std::vector<std::string> characters = labels(*boyfriend);
    ASSERT_GE(characters.size(), 5u);
    // A name repeated inside the character list file stays repeated, but a file on disk whose name
    // is already listed adds nothing: `dad.json` gives no second "dad".
    EXPECT_EQ(std::vector<std::string>(characters.begin(), characters.begin() + 4),
              (std::vector<std::string>{"dad", "listed", "listed", "modguy"}))
        << "the list file as written, then the mods' files";
    EXPECT_EQ(std::count(characters.begin(), characters.end(), "dad"), 1);
    EXPECT_EQ(std::count(characters.begin(), characters.end(), "bf"), 1) << "the built-in characters follow";
    for (const std::string& name : characters) {
        // Character names ending in "-dead" are held back. `folder.json` is a directory and not a
        // character file, so it must not show up as "folder".
        EXPECT_FALSE(StringTools::endsWith(name, "-dead")) << name;
        EXPECT_NE(name, "folder");
    }
    EXPECT_EQ(labels(*opponent), characters);
    EXPECT_EQ(boyfriend->selectedLabel(), "bf");
    EXPECT_EQ(opponent->selectedLabel(), "dad");

    const std::vector<std::string> stages = labels(*editor->stageDropDown);
    ASSERT_GE(stages.size(), 3u);
    // Stages differ from characters in two ways: repeats within the list file are dropped, and a
    // name ending in "-dead" is kept. `limo.json` adds nothing, as limo is already listed.
    EXPECT_EQ(std::vector<std::string>(stages.begin(), stages.begin() + 3),
              (std::vector<std::string>{"stage", "limo", "stage-dead"}));
    EXPECT_EQ(std::count(stages.begin(), stages.end(), "stage"), 1) << "a stage listed twice is offered once";
    EXPECT_EQ(std::count(stages.begin(), stages.end(), "limo"), 1);
    EXPECT_NE(std::find(stages.begin(), stages.end(), "tank"), stages.end());

    // A choice writes the chart; a character also moves the heads, a stage does not.
    const std::string rightBefore = editor->rightIcon->getCharacter();
    choose(*opponent, "bf-car");
    EXPECT_EQ(editor->_song["player2"].toString(), "bf-car");
    // The shown section is a must-hit one, so the player's head is on the left and the opponent's
    // on the right. Changing the opponent must change the right head.
    EXPECT_NE(editor->rightIcon->getCharacter(), rightBefore);
    choose(*editor->stageDropDown, "tank");
    EXPECT_EQ(editor->_song["stage"].toString(), "tank");
    choose(*menus[1], "listed");
    EXPECT_EQ(editor->_song["gfVersion"].toString(), "listed");
    keep("_lists");
    const Dynamic saved = autosaved();
    EXPECT_EQ(saved["player2"].toString(), "bf-car");
    EXPECT_EQ(saved["stage"].toString(), "tank");
}

// The `characters` folder is missing before the editor opens, so the character lists must fall
// back to a single usable entry rather than stay empty.
TEST_F(ChartSongAndSectionTabs, WithNoCharactersOnDiskTheListsOfferTheDefaultOne) {
    startGameFolder();
    ownAssets({"characters"}, {});
    openOn(sixSections({}, {}));
    ASSERT_NE(editor, nullptr);
    auto menus = widgets<FlxUIDropDownMenuCustom>("Song");
    ASSERT_EQ(menus.size(), 4u);
    EXPECT_EQ(labels(*menus[0]), (std::vector<std::string>{"bf"}));
    // Only the characters were taken away, so the stage list is still filled.
    EXPECT_EQ(labels(*editor->stageDropDown).size(), 9u);
    showTab("Song");
    // Choosing the only entry must still write the chart, whose opponent was someone else before.
    choose(*menus[0], "bf");
    EXPECT_EQ(editor->_song["player2"].toString(), "bf");
}

// Checks are placed right after each action because the widgets differ in when they reach the
// chart: some at once, the tempo a frame later, the note texture only on a button press.
TEST_F(ChartSongAndSectionTabs, SongWidgetsWriteTheChart) {
    openOn(sixSections({note(4900, 0)}, {event(100, "Hey!")}));
    ASSERT_NE(editor, nullptr);
    showTab("Song");

    typeOver(*editor->UI_songTitle, "My Song: Remix!");
    run(1);
    EXPECT_EQ(editor->_song["song"].toString(), "My Song: Remix!");
    tick(box("Song", "Has voice track"));
    EXPECT_FALSE(editor->_song["needsVoices"].toBool());

    // The tempo: the clock at once, the chart on the next frame.
    auto steppers = widgets<FlxUINumericStepper>("Song");
    ASSERT_EQ(steppers.size(), 2u);
    EXPECT_EQ(steppers[0]->name, "song_bpm");
    EXPECT_EQ(steppers[1]->name, "song_speed");
    EXPECT_EQ(steppers[0]->value(), 100);
    // No extra frame may run between this click and the checks below, or the brief state in which
    // the clock and `tempBpm` say 101 and the chart still says 100 would be gone.
    clickOn(*steppers[0]->button_plus);
    EXPECT_DOUBLE_EQ(Conductor::bpm, 101);
    EXPECT_DOUBLE_EQ(editor->tempBpm, 101);
    EXPECT_DOUBLE_EQ(editor->_song["bpm"].toFloat(), 100);
    run(1);
    EXPECT_DOUBLE_EQ(editor->_song["bpm"].toFloat(), 101);
    stepUp(*steppers[1], 2);
    // Compared with a tolerance because tenths have no exact binary form and the steps add up
    // their rounding.
    EXPECT_NEAR(editor->_song["speed"].toFloat(), 1.2, 1e-9);

    // The note texture waits for "Change Notes"; the splash texture is written as typed, with
    // nothing selected.
    ASSERT_TRUE(editor->curSelectedNote.isNull());
    typeOver(*editor->noteSkinInputText, "NOTE_assets");
    // The typed name is in the field but must not reach the chart yet; the splash texture below
    // shows the opposite rule.
    EXPECT_EQ(editor->_song["arrowSkin"].toString(), "");
    typeOver(*editor->noteSplashesInputText, "mySplashes");
    EXPECT_EQ(editor->_song["splashSkin"].toString(), "mySplashes");
    press("Song", "Change Notes");
    EXPECT_EQ(editor->_song["arrowSkin"].toString(), "NOTE_assets");

    const Dynamic saved = autosaved();
    EXPECT_EQ(saved["song"].toString(), "My Song: Remix!");
    EXPECT_FALSE(saved["needsVoices"].toBool());
    EXPECT_DOUBLE_EQ(saved["bpm"].toFloat(), 101);
    EXPECT_EQ(saved["splashSkin"].toString(), "mySplashes");
    EXPECT_EQ(saved["arrowSkin"].toString(), "NOTE_assets");

    // Saving offers the chart and the events through the dialog.
    press("Song", "Save");
    press("Song", "Save Events");
    // The requests are recorded in order: the chart first, then the events.
    ASSERT_EQ(dialog->requests.size(), 2u);
    EXPECT_EQ(dialog->requests[1].suggestedName, "events.json");

    // Reload Audio looks for the song under the typed title.
    press("Song", "Reload Audio");
    // The title is turned into a folder-style name: lower case, with the space and the colon each
    // becoming a dash, hence the double dash in the middle, and the closing exclamation mark
    // dropped.
    EXPECT_EQ(editor->currentSongName, "my-song--remix");
    EXPECT_EQ(current<ChartingState>(), editor);
}

// Runs in one sitting across several editors. Loading and reloading open a new editor state, so
// `editor` must be fetched again after each before it is used.
TEST_F(ChartSongAndSectionTabs, TheClearingButtonsAskFirstUnlessWarningsAreOff) {
    openOn(sixSections({note(4900, 0)}, {event(100, "Hey!")}));
    ASSERT_NE(editor, nullptr);
    showTab("Song");
    // A section setting other than its notes, set so that clearing the notes can be shown to leave
    // it alone.
    sec(2).asObject().set("altAnim", Dynamic(true));

    // The song's events file replaces the chart's events, without asking.
    writeFile("mods/data/tutorial/events.json", R"({"song": {"events": [[500, [["Hey!", "GF", "1"]]]]}})");
    press("Song", "Load Events");
    EXPECT_EQ(editor->subState, nullptr);
    // One event, not two: the file's events take the place of the chart's own event at 100 ms
    // instead of joining it.
    ASSERT_EQ(events().asArray().size(), 1u);
    EXPECT_DOUBLE_EQ(events().at(0).at(0).toFloat(), 500);
    EXPECT_EQ(events().at(0).at(1).at(0).at(1).toString(), "GF");

    press("Song", "Clear notes");
    auto prompt = std::dynamic_pointer_cast<Prompt>(editor->subState);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->theText, "This action will clear current progress.\n\nProceed?");
    EXPECT_EQ(rowsOf(2).asArray().size(), 1u) << "nothing goes before the answer";
    run(2);
    clickOn(*prompt->buttonAccept);
    run(2);
    EXPECT_EQ(editor->subState, nullptr);
    EXPECT_EQ(rowsOf(2).asArray().size(), 0u);
    EXPECT_EQ(events().asArray().size(), 1u) << "the events stay";
    // The sections themselves remain and only their note lists are emptied. The chart was opened
    // with six; the seventh was added by the editor.
    EXPECT_EQ(editor->_song["notes"].asArray().size(), 7u);
    EXPECT_TRUE(sec(2)["altAnim"].toBool());

    editor->ignoreWarnings = true;
    press("Song", "Clear events");
    run(2);
    EXPECT_EQ(editor->subState, nullptr);
    EXPECT_EQ(events().asArray().size(), 0u);
    EXPECT_EQ(autosaved()["events"].asArray().size(), 0u);

    // The autosave comes back in a new editor.
    sec(3)["sectionNotes"].asArray().push_back(note(7300, 4));
    // The note is saved and then removed from the live chart, so if it is there after loading it
    // can only have come from the autosave.
    editor->autosaveSong();
    sec(3)["sectionNotes"].asArray().clear();
    const auto before = editor;
    press("Song", "Load Autosave");
    // Long enough for the switch to the new editor state to finish before it is looked up.
    runFor(1.5);
    editor = current<ChartingState>();
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor, before);
    EXPECT_EQ(rowsOf(3).asArray().size(), 1u);

    // Reload JSON reads the song's own chart.
    editor->ignoreWarnings = true;
    showTab("Song");
    const auto reloaded = editor;
    press("Song", "Reload JSON");
    runFor(1.5);
    editor = current<ChartingState>();
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor, reloaded);
    EXPECT_NE(editor->_song["notes"].asArray().size(), 8u) << "the tutorial's chart, not the edited one";

    // Accepted in the prompt, the reload happens too.
    editor->ignoreWarnings = false;
    showTab("Song");
    const auto asked = editor;
    press("Song", "Reload JSON");
    run(2);
    auto question = std::dynamic_pointer_cast<Prompt>(editor->subState);
    ASSERT_NE(question, nullptr);
    clickOn(*question->buttonAccept);
    runFor(1.5);
    ASSERT_NE(current<ChartingState>(), nullptr);
    EXPECT_NE(current<ChartingState>(), asked);
}

// `first` and `hey` are the rows the chart itself holds, so after each edit the test can read them
// directly without looking them up again.
TEST_F(ChartSongAndSectionTabs, TextFieldsAndSteppersOfTheOtherTabsEditTheSelection) {
    // 120 beats a minute: a step is 125 ms and a cell 40 pixels.
    const Dynamic first = note(250, 2, 0);
    // Two events share one moment, so the test can tell an edit of the shown event from an edit of
    // its neighbour.
    const Dynamic hey = row({Dynamic(750.0), row({row({Dynamic("Hey!"), Dynamic("BF"), Dynamic("")}),
                                                  row({Dynamic("Set GF Speed"), Dynamic("2"), Dynamic("")})})});
    openOn(chartOf(120, {sectionOf(4, true, {first}), sectionOf(4, true)}, {hey}));
    ASSERT_NE(editor, nullptr);
    const std::string before = Json::stringify(editor->_song);

    // Nothing selected: the chart stays.
    showTab("Events");
    for (auto f : {editor->value1InputText, editor->value2InputText}) {
        typeOver(*f, "77");
        leaveField(*f);
    }
    showTab("Note");
    auto sustain = stepper("Note", "note_susLength");
    ASSERT_NE(sustain, nullptr);
    typeOver(*editor->strumTimeInputText, "77");
    leaveField(*editor->strumTimeInputText);
    stepUp(*sustain);
    // The whole chart is compared as text, so a stray write anywhere in it would show.
    EXPECT_EQ(Json::stringify(editor->_song), before);

    // A note: the time as read from the start of the text, the sustain; not the values.
    selectAt(250, 3);
    // Compares identity, not content: the selection must be the chart's own row, or edits would go
    // to a copy.
    ASSERT_EQ(editor->curSelectedNote.identity(), first.identity());
    struct Typed {
        const char* text;
        double time;
    };
    // The longest number at the start of the text counts: leading spaces are skipped, an exponent
    // is read, so "-3e2x" gives -300, and the rest is ignored. Text without a number gives 0, and
    // so does 1e999, which is too large for a double.
    for (const Typed& t : {Typed{"12.5", 12.5}, Typed{"12abc", 12}, Typed{"  -3e2x", -300}, Typed{"abc", 0},
                           Typed{"", 0}, Typed{"1e999", 0}}) {
        typeOver(*editor->strumTimeInputText, t.text);
        EXPECT_DOUBLE_EQ(first.at(0).toFloat(), t.time) << t.text;
    }
    // The time goes back to 250 so that the note lies in its section again for the grid checks
    // that follow.
    typeOver(*editor->strumTimeInputText, "250");
    leaveField(*editor->strumTimeInputText);
    EXPECT_EQ(rowsOf(0).asArray().size(), 1u) << "the row stays where it is";
    stepUp(*sustain, 2);
    EXPECT_DOUBLE_EQ(first.at(2).toFloat(), sustain->value());
    EXPECT_GT(first.at(2).toFloat(), 0);
    EXPECT_EQ(editor->curRenderedSustains->members.size(), 1u) << "the grid shows the tail";
    showTab("Events");
    typeOver(*editor->value1InputText, "oops");
    leaveField(*editor->value1InputText);
    // The event value fields must not write into a note row: it keeps its three entries and its
    // column.
    EXPECT_EQ(first.asArray().size(), 3u);
    EXPECT_EQ(first.at(1).toInt(), 2);

    // An event row: the shown event's values, not the sustain; the time as for notes.
    selectAt(750, 0);
    // Grid column 0 is the event column, so the selection is the event row, again the very same
    // object.
    ASSERT_EQ(editor->curSelectedNote.identity(), hey.identity());
    // Shows the second event of the row, "Set GF Speed". Indexes start at 0.
    editor->curEventSelected = 1;
    typeOver(*editor->value1InputText, "3");
    typeOver(*editor->value2InputText, "0.5");
    leaveField(*editor->value2InputText);
    EXPECT_EQ(hey.at(1).at(1).at(1).toString(), "3");
    EXPECT_EQ(hey.at(1).at(1).at(2).toString(), "0.5");
    EXPECT_EQ(hey.at(1).at(0).at(1).toString(), "BF") << "only the shown event";
    // The row has two events, so index 5 points at none. Typing must then change nothing and must
    // not lengthen the list.
    editor->curEventSelected = 5;
    typeOver(*editor->value1InputText, "past");
    leaveField(*editor->value1InputText);
    EXPECT_EQ(hey.at(1).asArray().size(), 2u);
    EXPECT_EQ(hey.at(1).at(1).at(1).toString(), "3");
    showTab("Note");
    stepUp(*sustain);
    // A sustain would be entry 2 of the row, which an event row lacks; the stepper must not create
    // it.
    EXPECT_EQ(hey.asArray().size(), 2u) << "an event row has no sustain";
    typeOver(*editor->strumTimeInputText, "800");
    leaveField(*editor->strumTimeInputText);
    EXPECT_DOUBLE_EQ(hey.at(0).toFloat(), 800);

    const Dynamic saved = autosaved();
    EXPECT_DOUBLE_EQ(saved["events"].at(0).at(0).toFloat(), 800);
    EXPECT_EQ(saved["events"].at(0).at(1).at(1).at(2).toString(), "0.5");
    EXPECT_DOUBLE_EQ(saved["notes"].at(0)["sectionNotes"].at(0).at(2).toFloat(), first.at(2).toFloat());
}

// Volumes are compared with the stepper's starting value and not with fixed numbers, so the test
// does not depend on the default volume.
TEST_F(ChartSongAndSectionTabs, TheVolumeSteppersSetTheTracksAndTheRateSliderChangesNothingHere) {
    openOn(sixSections({}, {}));
    ASSERT_NE(editor, nullptr);
    showTab("Charting");
    auto inst = stepper("Charting", "inst_volume");
    auto voices = stepper("Charting", "voices_volume");
    ASSERT_NE(inst, nullptr);
    ASSERT_NE(voices, nullptr);
    const double start = inst->value();
    ASSERT_NEAR(FlxG::sound->music->volume(), start, 1e-9);
    stepDown(*inst);
    EXPECT_NEAR(FlxG::sound->music->volume(), start - 0.1, 1e-9);
    tick(editor->check_mute_inst);
    ASSERT_TRUE(editor->check_mute_inst->checked());
    EXPECT_EQ(FlxG::sound->music->volume(), 0) << "muted by the box";
    stepUp(*inst);
    EXPECT_NEAR(FlxG::sound->music->volume(), start, 1e-9) << "audible again at the stepper's value";
    // Stepping the volume makes the track audible although the mute box stays ticked: the stepper
    // writes its value without asking the box.
    EXPECT_TRUE(editor->check_mute_inst->checked());
    ASSERT_NE(editor->vocals, nullptr);
    const double voicesStart = voices->value();
    stepDown(*voices);
    EXPECT_NEAR(editor->vocals->volume(), voicesStart - 0.1, 1e-9);

    // Events the router does not know, or from widgets it does not route, change nothing.
    const std::string before = Json::stringify(editor->_song);
    // From here the router is called directly, with senders and event names that clicks on the
    // real tabs would not produce: a box outside the tabs, a stepper without a name, an unlisted
    // event, a null sender and a detached text field.
    auto stray = std::make_shared<FlxUICheckBox>(0, 0, "", "", "Notes");
    editor->getEvent(FlxUICheckBox::CLICK_EVENT, dynamicOf(stray), Dynamic(true));
    auto unnamed = std::make_shared<FlxUINumericStepper>(0, 0, 1, 3);
    editor->getEvent(FlxUINumericStepper::CHANGE_EVENT, dynamicOf(unnamed), Dynamic(3.0));
    editor->getEvent("click_dropdown", dynamicOf(editor->stageDropDown), Dynamic("0"));
    editor->getEvent("change_slider", Dynamic(), Dynamic(2.0));
    editor->getEvent(FlxUIInputText::CHANGE_EVENT, dynamicOf(std::make_shared<FlxUIInputText>()), Dynamic("x"));
    EXPECT_EQ(Json::stringify(editor->_song), before);
}

// A failed change must leave three things as they were: the chart's texture, the notes' pictures
// and their place on the grid. The player learns of it from a notice that names the texture typed.
TEST_F(ChartSongAndSectionTabs, ANoteTextureThatCannotBeFoundKeepsTheOneInUseAndSaysSo) {
    openOn(chartOf(100, {sectionOf(4, true, {row({300, 1, 0}), row({600, 6, 0})})}));
    ASSERT_NE(editor, nullptr);
    run(2);
    const std::string before = editor->_song["arrowSkin"].toString();
    typeOver(*editor->noteSkinInputText, "NO_SUCH_NOTES");
    press("Song", "Change Notes");
    run(2);
    harness->dumpPicture();
    EXPECT_EQ(editor->_song["arrowSkin"].toString(), before) << "the chart keeps its texture";
    ASSERT_NE(editor->notice, nullptr);
    EXPECT_NE(editor->notice->line().find("NO_SUCH_NOTES"), std::string::npos) << editor->notice->line();
    EXPECT_GT(editor->notice->band->y, FlxG::height / 2.0) << "the notice stands at the screen's foot";
    const auto notes = rendered(*editor->curRenderedNotes);
    ASSERT_EQ(notes.size(), 2u);
    for (const auto& note : notes) {
        EXPECT_NE(note->frames(), nullptr) << "every note keeps its picture";
        // Reads the picture where the note stands; the grid's own colour there would mean that the
        // note has frames but was not drawn.
        EXPECT_FALSE(isGridColour(pixelOf(*note))) << "and is drawn over the grid";
    }

    // A texture that exists is taken as before.
    typeOver(*editor->noteSkinInputText, "NOTE_assets");
    press("Song", "Change Notes");
    // The earlier failure must not block a later change to a texture that can be found.
    EXPECT_EQ(editor->_song["arrowSkin"].toString(), "NOTE_assets");
}

// The lanes are columns 0 to 7, so 9 lies past the right edge and -1 before the left one. Such
// rows stay in the chart as data but get no sprite, so a click cannot hit them.
TEST_F(ChartSongAndSectionTabs, ANoteOfAColumnPastTheLanesIsNeitherDrawnNorDeletedByAClickOnTheTabs) {
    openOn(chartOf(100, {sectionOf(4, true, {row({0, 9, 0}), row({150, -1, 0}), row({300, 2, 0})})}));
    ASSERT_NE(editor, nullptr);
    run(2);
    harness->dumpPicture();
    const auto notes = rendered(*editor->curRenderedNotes);
    ASSERT_EQ(notes.size(), 1u) << "only the note of a lane is drawn";
    EXPECT_EQ(notes[0]->noteData, 2);
    for (const auto& note : notes) {
        // Both edges of the drawn note must lie within the grid's background, so that it cannot
        // overlap the tabs beside it.
        EXPECT_GE(note->x, editor->gridBG->x);
        EXPECT_LE(note->x + note->width, editor->gridBG->x + editor->gridBG->width);
    }
    // Where the column-9 note would have stood: on the tab box.
    clickWorld(9 * ChartingState::GRID_SIZE + ChartingState::GRID_SIZE + 20, 20);
    EXPECT_EQ(rowsOf(0).asArray().size(), 3u) << "the rows stay in the chart";
    EXPECT_EQ(rowsOf(0).at(0).at(1).toInt(), 9);
}
