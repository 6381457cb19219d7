/*
 * Drives the chart editor with simulated keys, clicks, wheel turns and file dialogs, then checks
 * the chart data, the saved files, the sounds and the states that follow. A test opens a chart
 * through the fixture, sends input, and runs frames so that the editor can take the input up
 * before anything is read back. The chart is a tree of dynamic values shared by handle, so the
 * tests compare identities to tell the same object from an equal copy. The song position, the
 * snap, the section and the vortex switch live in globals or statics, which is why tests set them
 * before relying on them. Several tests go on into free play, the song or a new editor to prove
 * that a chart survives the trip.
 */
#include "editors/ChartEditorFixture.h"

#include "AttachedSprite.h"
#include "Conductor.h"
#include "MenuNotice.h"
#include "Song.h"
#include "core/Json.h"
#include "editors/MasterEditorMenu.h"
#include "editors/Prompt.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxCamera.h"
#include "gfx/BitmapData.h"
#include "input/FlxMouse.h"
#include "support/StandInDialog.h"
#include "sys/FileDialog.h"
#include "sys/FileReference.h"
#include "ui/FlxButton.h"
#include "ui/FlxUICheckBox.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"
#include "ui/FlxUITabMenu.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <tuple>

namespace {

// Reads in binary mode so that the layout checks see the exact bytes, line breaks included. A file
// that can't be opened gives an empty string and no error, so a caller has to check for emptiness
// before using front() or back().
std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Adds a scripted file dialog to the editor fixture, and input helpers that work in the editor's
// world coordinates. The dialog backend and the difficulty list are global, so both are put back
// after a test.
class ChartEditing : public ChartEditor {
protected:
    void SetUp() override {
        ChartEditor::SetUp();
        // A fresh dialog per test starts with no answers and no recorded requests, so indexes such
        // as requests[0] count from the test's own first save.
        dialog = std::make_shared<StandInDialog>();
        FileDialog::setBackend(dialog);
        // The copy is needed because one test overwrites the global list to choose which chart
        // file a difficulty loads.
        difficulties = CoolUtil::difficulties;
    }
    void TearDown() override {
        // The backend is cleared before the base fixture shuts down, so the global no longer
        // points to this test's dialog while the rest is taken apart.
        FileDialog::setBackend(nullptr);
        CoolUtil::difficulties = difficulties;
        ChartEditor::TearDown();
    }

    // A left click at a point of the editor's world, with the keys given held.
    void clickAt(double wx, double wy, std::initializer_list<SDL_Keycode> held = {}) {
        // The camera follows the song position, so a frame has to pass before its scroll is read.
        // With an old scroll the world point would turn into the wrong screen point and the click
        // would land on another row.
        run(1);
        const FlxPoint scroll = FlxG::camera->scroll;
        const int sx = int(std::lround(wx - scroll.x)), sy = int(std::lround(wy - scroll.y));
        for (SDL_Keycode k : held) harness->keyDown(k);
        harness->mouseMove(sx, sy);
        // The move gets a frame of its own before the press, so that the pointer's world position
        // and the placing marker are up to date when the button goes down.
        run(1);
        // These two checks stop a misplaced click from showing up later as a puzzling chart error.
        // The expected value is cut to an int, so callers should pass whole world coordinates.
        EXPECT_EQ(FlxG::mouse->x(), int(wx));
        EXPECT_EQ(FlxG::mouse->y(), int(wy));
        harness->mouseButton(sx, sy, SDL_BUTTON_LEFT, true);
        run(1);
        // Button and keys are released only after the frame that saw the press, so the editor sees
        // the modifiers together with the click. The last frame lets the release register, and the
        // next click counts as a new one.
        harness->mouseButton(sx, sy, SDL_BUTTON_LEFT, false);
        for (SDL_Keycode k : held) harness->keyUp(k);
        run(1);
    }

    // Holds the keys over one frame, then lets go.
    void chord(std::initializer_list<SDL_Keycode> keys) {
        // All keys go down before the frame runs, so the editor meets them as one combination and
        // not as separate presses.
        for (SDL_Keycode k : keys) harness->keyDown(k);
        run(1);
        for (SDL_Keycode k : keys) harness->keyUp(k);
        run(1);
    }

    // The returned handle refers to the chart's own list, not to a copy. Clearing it changes the
    // open chart, and its identity can be compared with what the editor holds.
    Dynamic rowsOf(int sec) const { return editor->_song["notes"].at(sec)["sectionNotes"]; }

    std::filesystem::path inGame(const std::string& rel) const { return harness->folder().root() / rel; }

    // Builds the answer of a user who picked a file. The parent folder is created here, so a save
    // to this path fails only if the test wants it to. The file itself is not made.
    FileDialogResult chosen(const std::string& rel) {
        std::filesystem::create_directories(inGame(rel).parent_path());
        return {FileDialogResult::Kind::Chosen, inGame(rel).string(), ""};
    }

    // The notice may not exist yet, and an empty string then stands for no message, so searches
    // for a text in it fail cleanly.
    std::string noticeLine() const { return editor->notice ? editor->notice->line() : std::string(); }

    std::shared_ptr<StandInDialog> dialog;
    std::vector<std::string> difficulties;
};

// The Charting tab's "Disable Autoscroll", checked, as that tab makes it.
void disableAutoScroll(ChartingState& editor) {
    // The box is built by hand and put in the editor's field, so a test can turn autoscroll off
    // without opening the tab.
    editor.disableAutoScrolling = std::make_shared<FlxUICheckBox>(0, 0, "", "", "Disable Autoscroll");
    editor.disableAutoScrolling->setChecked(true);
}

// The first section at 120 beats a minute: a step is 125 ms and a cell 40 pixels.
Dynamic tutorialAt120() { return chartOf(120, {sectionOf(4, true), sectionOf(4, true)}); }

}  // namespace

// Follows notes from the mouse click through the saved file into the song. Cells are 40 pixels and
// steps 125 ms, so y 90 is row 2, which is 250 ms, and x 130 is grid column 3. Grid column 0 holds
// events, which makes that chart column 2.
TEST_F(ChartEditing, NotesPlacedWithTheMouseAndSavedArePlayedByFreePlayAtTheirTimes) {
    openOn(tutorialAt120());
    ASSERT_NE(editor, nullptr);

    // Grid column 3 (chart column 2), the marker on the third row: 250 ms.
    clickAt(130, 90);
    ASSERT_EQ(rowsOf(0).asArray().size(), 1u);
    EXPECT_DOUBLE_EQ(rowsOf(0).at(0).at(0).toFloat(), 250);
    EXPECT_EQ(rowsOf(0).at(0).at(1).toInt(), 2);
    EXPECT_DOUBLE_EQ(rowsOf(0).at(0).at(2).toFloat(), 0);
    EXPECT_EQ(editor->curSelectedNote.identity(), rowsOf(0).at(0).identity()) << "a placed note is selected";
    EXPECT_TRUE(editor->dummyArrow->visible);

    // CONTROL places the same note on the other side too; the first of the two stays selected.
    clickAt(250, 170, {SDLK_LCTRL});
    // The first note plus the pair makes three. Here x 250 is grid column 6, so chart column 5,
    // and its partner is four columns away on the other side, column 1. Row 4 gives both 500 ms.
    ASSERT_EQ(rowsOf(0).asArray().size(), 3u);
    EXPECT_EQ(rowsOf(0).at(1).at(1).toInt(), 5);
    EXPECT_EQ(rowsOf(0).at(2).at(1).toInt(), 1);
    EXPECT_DOUBLE_EQ(rowsOf(0).at(2).at(0).toFloat(), 500);
    EXPECT_EQ(editor->curSelectedNote.identity(), rowsOf(0).at(1).identity());

    // E lengthens the selected note by a step, Q shortens it, never below nothing.
    tap(SDLK_e);
    tap(SDLK_e);
    // Two steps of 125 ms make 250, and Q takes one off again. The 125 ms left here is the sustain
    // looked for in the song at the end.
    EXPECT_DOUBLE_EQ(rowsOf(0).at(1).at(2).toFloat(), 250);
    tap(SDLK_q);
    EXPECT_DOUBLE_EQ(rowsOf(0).at(1).at(2).toFloat(), 125);

    // The event column: an event row with the empty name.
    clickAt(20, 250);
    const Dynamic events = editor->_song["events"];
    ASSERT_EQ(events.asArray().size(), 1u);
    // At x 20 the click is in column 0, and y 250 is row 6, so the event falls at 6 * 125 = 750
    // ms.
    EXPECT_DOUBLE_EQ(events.at(0).at(0).toFloat(), 750);
    EXPECT_EQ(Json::stringify(events.at(0).at(1)), R"([["","",""]])");

    // A click on a note takes it away; a second click in its cell puts it back.
    clickAt(135, 95);
    // The point 135, 95 lies in the same cell as the first click at 130, 90, so it hits that note.
    // Clicking twice restores the 250 ms note that the free play check needs.
    EXPECT_EQ(rowsOf(0).asArray().size(), 2u);
    clickAt(135, 95);
    EXPECT_EQ(rowsOf(0).asArray().size(), 3u);
    run(2);
    keep("_placed");

    // Saved where free play finds the song's chart.
    dialog->answers = {chosen("mods/data/tutorial/tutorial.json")};
    // The answer has to be queued before the save asks for it. The frames after the call let the
    // editor take the answer up and close its file before the test reads it.
    editor->saveLevel();
    run(2);
    ASSERT_EQ(dialog->requests.size(), 1u);
    EXPECT_EQ(dialog->requests[0].suggestedName, "tutorial.json");
    EXPECT_FALSE(editor->_file.isOpen());
    const std::string saved = readText(inGame("mods/data/tutorial/tutorial.json"));
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.front(), '{');
    EXPECT_EQ(saved.back(), '}') << "no line break at the end";
    // Thirteen characters cover the opening brace, the line break, one tab and the song key with
    // its brace, which pins both the wrapper object and the tab indent.
    EXPECT_EQ(saved.substr(0, 13), "{\n\t\"song\": {\n");
    EXPECT_EQ(noticeLine(), "Saved as mods/data/tutorial/tutorial.json") << "a saved chart says where it went";

    // Free play reads the saved chart, and the song has exactly those notes.
    FlxTransitionableState::skipNextTransOut = true;
    FlxG::switchState(std::make_shared<FreeplayState>());
    runFor(1);
    auto menu = current<FreeplayState>();
    ASSERT_NE(menu, nullptr);
    int tutorialRow = -1;
    for (size_t i = 0; i < menu->songs.size(); ++i)
        if (menu->songs[i]->songName == "Tutorial") tutorialRow = int(i);
    ASSERT_GE(tutorialRow, 0);
    // The selection is moved with real key presses. The limit of 40 ends the loop if the row can't
    // be reached, so a fault shows up as a failed check and not as a hang.
    for (int i = 0; FreeplayState::curSelected != tutorialRow && i < 40; ++i) tap(SDLK_DOWN);
    tap(SDLK_RETURN);
    runFor(0.8);
    auto game = current<PlayState>();
    ASSERT_NE(game, nullptr);
    struct Head {
        double time;
        int lane;
        bool player;
        double sustain;
    };
    // Only the note heads are collected. A sustain adds pieces of its own to the list, and
    // counting those would hide whether exactly three notes arrived.
    std::vector<Head> heads;
    for (const auto& n : game->unspawnNotes)
        if (!n->isSustainNote) heads.push_back({n->strumTime, n->noteData, n->mustPress, n->sustainLength});
    // Two notes share the time 500, so time alone gives no fixed order. Lane and side break the
    // tie, with the opponent first because false sorts before true, and the expected table is
    // written in that order.
    std::sort(heads.begin(), heads.end(), [](const Head& a, const Head& b) {
        return std::tie(a.time, a.lane, a.player) < std::tie(b.time, b.lane, b.player);
    });
    ASSERT_EQ(heads.size(), 3u);
    // Column 5 of a section the player leads is the opponent's lane 1, with the sustain given.
    const Head expected[] = {{250, 2, true, 0}, {500, 1, false, 125}, {500, 1, true, 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(heads[i].time, expected[i].time, 1e-6) << i;
        EXPECT_EQ(heads[i].lane, expected[i].lane) << i;
        EXPECT_EQ(heads[i].player, expected[i].player) << i;
        EXPECT_DOUBLE_EQ(heads[i].sustain, expected[i].sustain) << i;
    }
}

// Covers clicks that meet existing rows, where the modifier decides what happens: CONTROL selects,
// ALT sets the type, and a plain click removes. Rows are built by hand so that their identities
// are known beforehand.
TEST_F(ChartEditing, ClicksOnDrawnRowsSelectRetypeAndRemoveThem) {
    const Dynamic twinA = row({Dynamic(250.0), Dynamic(2), Dynamic(0.0)});
    const Dynamic twinB = row({Dynamic(250.0), Dynamic(2), Dynamic(0.0)});
    // One row with two events at 750 ms. It shows that removing a marker drops the row as a whole
    // and not just one of its events.
    const Dynamic pair = row({Dynamic(750.0), row({row({Dynamic("Hey!"), Dynamic("BF"), Dynamic("")}),
                                                   row({Dynamic("Set GF Speed"), Dynamic("2"), Dynamic("")})})});
    const Dynamic single = row({Dynamic(1000.0), row({row({Dynamic("Hey!"), Dynamic(""), Dynamic("")})})});
    openOn(chartOf(120, {sectionOf(4, true, {twinA, twinB}), sectionOf(4, true)}, {pair, single}));
    ASSERT_NE(editor, nullptr);

    // Two identical rows: each call selects the other one in turn.
    const auto sprites = rendered(*editor->curRenderedNotes);
    ASSERT_FALSE(sprites.empty());
    const auto twin = sprites[0];
    // The twins hold equal values, so only identity can tell which one is selected. Three calls
    // show the turn going from A to B and back to A.
    const void* expected[] = {twinA.identity(), twinB.identity(), twinA.identity()};
    for (const void* e : expected) {
        editor->selectNote(*twin);
        EXPECT_EQ(editor->curSelectedNote.identity(), e);
    }
    // A CONTROL click over both reaches each of them once and changes no rows.
    clickAt(130, 90, {SDLK_LCTRL});
    // The selection stood at A before the click. Two sprites lie under the pointer, so it passes
    // to B and back to A; had only one been handled, B would be selected here.
    EXPECT_EQ(editor->curSelectedNote.identity(), twinA.identity());
    EXPECT_EQ(rowsOf(0).asArray().size(), 2u);

    // ALT retypes a note, and only selects an event.
    editor->currentType = 3;
    clickAt(130, 90, {SDLK_LALT});
    // The type goes in as a fourth element of the note row, so the test makes sure there is a row
    // before it reads index 3.
    ASSERT_TRUE(editor->curSelectedNote.isArray());
    EXPECT_EQ(editor->curSelectedNote.at(3).toString(), "Hurt Note");
    clickAt(20, 330, {SDLK_LALT});
    // Here y 330 is row 8, and 8 * 125 = 1000 ms is the time of the single event row.
    EXPECT_EQ(editor->curSelectedNote.identity(), single.identity());
    EXPECT_EQ(single.asArray().size(), 2u) << "an event row keeps its form";
    EXPECT_EQ(editor->curEventSelected, 0);

    // A plain click on an event marker removes its row with every event in it.
    clickAt(20, 250);
    // Row 6 is 750 ms, the row with two events. One row remains, and its identity shows that the
    // right one went.
    ASSERT_EQ(editor->_song["events"].asArray().size(), 1u);
    EXPECT_EQ(editor->_song["events"].at(0).identity(), single.identity());

    // A plain click on two stacked notes removes both, one row each.
    clickAt(130, 90);
    EXPECT_EQ(rowsOf(0).asArray().size(), 0u);
    // Either the selection was cleared or it still points to the event chosen before. What it must
    // not hold is one of the notes just removed.
    EXPECT_TRUE(editor->curSelectedNote.isNull() || editor->curSelectedNote.identity() == single.identity());
}

TEST_F(ChartEditing, RateSnapWheelAndTabKeysFollowTheirSteps) {
    openOn(tutorialAt120());
    ASSERT_NE(editor, nullptr);

    // Each case sets its own starting rate, so the cases don't depend on one another. A bracket
    // key moves the rate by 0.01 and stops at 0.5 and 3: from 2.995 a full step would give 3.005,
    // and the result is 3. ALT with either bracket returns the rate to 1.
    struct RateCase {
        double before;
        std::vector<SDL_Keycode> keys;
        double after;
    };
    const RateCase rates[] = {
        {0.51, {SDLK_LEFTBRACKET}, 0.5},          {0.5, {SDLK_LEFTBRACKET}, 0.5},
        {2.995, {SDLK_RIGHTBRACKET}, 3},          {2.0, {SDLK_LALT, SDLK_LEFTBRACKET}, 1},
        {0.7, {SDLK_LALT, SDLK_RIGHTBRACKET}, 1},
    };
    for (const RateCase& c : rates) {
        editor->playbackSpeed = c.before;
        for (SDL_Keycode k : c.keys) harness->keyDown(k);
        run(1);
        for (SDL_Keycode k : c.keys) harness->keyUp(k);
        EXPECT_NEAR(editor->playbackSpeed, c.after, 1e-9) << c.before;
        run(1);
    }
    // The last case ended at rate 1, and the music's pitch has to have followed it.
    EXPECT_NEAR(FlxG::sound->music->pitch(), 1, 1e-6);
    editor->playbackSpeed = 1;
    harness->keyDown(SDLK_LSHIFT);
    harness->keyDown(SDLK_RIGHTBRACKET);
    // At 0.01 a frame, 60 frames add 0.6 to the starting rate of 1.
    run(60);
    harness->keyUp(SDLK_RIGHTBRACKET);
    harness->keyUp(SDLK_LSHIFT);
    EXPECT_NEAR(editor->playbackSpeed, 1.6, 1e-9) << "SHIFT raises the rate in every frame it is held";
    run(1);
    editor->playbackSpeed = 1;

    // RIGHT past the finest snap wraps to the coarsest; LEFT back again.
    ChartingState::curQuant = 10;
    // The snap is kept twice, as an index and as the divisor it stands for, and both have to be
    // set together: 10 goes with 192, 0 with 4, and 3 with 16.
    ChartingState::quantization = 192;
    tap(SDLK_RIGHT);
    EXPECT_EQ(ChartingState::quantization, 4);
    // The snap marker's picture is chosen by the index, so frame 0 shows that the index wrapped
    // along with the divisor.
    EXPECT_EQ(editor->quant->animation->curAnim()->curFrame(), 0);
    tap(SDLK_LEFT);
    EXPECT_EQ(ChartingState::quantization, 192);
    ChartingState::curQuant = 3;
    // A snap of 16 divides four beats into sixteen, a quarter of a beat each. At 120 beats a
    // minute that is 125 ms, the grid behind the wheel checks that follow.
    ChartingState::quantization = 16;

    // The wheel with snapping at beat 2.1 goes back to the snap before beat 2: 1.75.
    editor->mouseQuant = true;
    FlxG::sound->music->setTime(1050);
    run(1);
    harness->mouseWheel(1);
    run(1);
    // Beat 1.75 at 500 ms a beat is 875 ms.
    EXPECT_NEAR(FlxG::sound->music->time(), 875, 1);
    harness->mouseWheel(-1);
    run(1);
    EXPECT_NEAR(FlxG::sound->music->time(), 1000, 1) << "down from 1.75 goes to 2";
    // Without snapping one notch is 0.8 of a step back.
    editor->mouseQuant = false;
    FlxG::sound->music->setTime(1000);
    run(1);
    harness->mouseWheel(1);
    run(1);
    // A step is 125 ms and 0.8 of it is 100, so 1000 goes to 900. The result is off the snap grid,
    // which shows that no rounding took place.
    EXPECT_NEAR(FlxG::sound->music->time(), 900, 1);

    // TAB runs over the first three tabs only.
    editor->UI_box->setSelectedTab(2);
    // From index 2 the next tab is 0 again, and SHIFT runs the same ring backwards from 0 to 2.
    tap(SDLK_TAB);
    EXPECT_EQ(editor->UI_box->selected_tab(), 0);
    chord({SDLK_LSHIFT, SDLK_TAB});
    EXPECT_EQ(editor->UI_box->selected_tab(), 2);

    // W with SHIFT held for a second: 2800 ms back; kept at the song's start.
    FlxG::sound->music->setTime(3000);
    run(1);
    harness->keyDown(SDLK_LSHIFT);
    harness->keyDown(SDLK_w);
    run(60);
    harness->keyUp(SDLK_w);
    harness->keyUp(SDLK_LSHIFT);
    run(1);
    EXPECT_NEAR(FlxG::sound->music->time(), 200, 2);
    // The text starts with the position in seconds, so 200 ms reads as 0.2, and the blank after it
    // makes sure no further digit follows.
    EXPECT_EQ(editor->bpmTxt->text().substr(0, 4), "0.2 ");

    // SPACE plays and pauses.
    tap(SDLK_SPACE);
    EXPECT_TRUE(FlxG::sound->music->playing());
    tap(SDLK_SPACE);
    EXPECT_FALSE(FlxG::sound->music->playing());
}

// The two notes share a time but sit on different sides, columns 2 and 6, and one has a sustain
// while the other has none. The receptors are indexed by chart column, so members 2 and 6 should
// light and member 1 should not.
TEST_F(ChartEditing, PlaybackLightsTheReceptorsOfPassedNotes) {
    openOn(chartOf(120, {sectionOf(4, true,
                                   {row({Dynamic(250.0), Dynamic(2), Dynamic(500.0)}),
                                    row({Dynamic(250.0), Dynamic(6), Dynamic(0.0)})}),
                         sectionOf(4, true)}));
    ASSERT_NE(editor, nullptr);
    ChartingState::vortex = true;
    run(1);
    EXPECT_TRUE(editor->strumLineNotes->visible);
    tap(SDLK_SPACE);
    // Stops soon after the notes at 250 ms. The note without a sustain lights its receptor only
    // briefly, so a later look could miss it. The frame limit ends the loop if the song doesn't
    // play.
    for (int i = 0; i < 120 && FlxG::sound->music->time() < 270; ++i) run(1);
    auto anim = [&](int i) { return editor->strumLineNotes->members[size_t(i)]->animation->name(); };
    EXPECT_EQ(anim(2), "confirm");
    EXPECT_EQ(anim(6), "confirm");
    EXPECT_EQ(anim(1), "static");
    for (const auto& n : rendered(*editor->curRenderedNotes)) EXPECT_DOUBLE_EQ(n->alpha, 0.4) << "passed notes dim";
    keep("_playing");
    tap(SDLK_SPACE);
}

// The song stays paused, so both presses act at the same position. The first finds no note there
// and places one, and the second finds that note and removes it.
TEST_F(ChartEditing, VortexNumberKeysToggleANoteAtTheStrumLine) {
    openOn(tutorialAt120());
    ASSERT_NE(editor, nullptr);
    ChartingState::vortex = true;
    // 300 ms lies between the grid times 250 and 375, so a snapped note could not pass the time
    // check below.
    FlxG::sound->music->setTime(300);
    run(2);
    tap(SDLK_3);
    ASSERT_EQ(rowsOf(0).asArray().size(), 1u);
    EXPECT_NEAR(rowsOf(0).at(0).at(0).toFloat(), 300, 1) << "at the song's position, not snapped";
    EXPECT_EQ(rowsOf(0).at(0).at(1).toInt(), 2);
    tap(SDLK_3);
    EXPECT_EQ(rowsOf(0).asArray().size(), 0u) << "the same key takes it away again";
}

// A number key held through the vortex's arrow steps draws out the sustain of the note it placed,
// to a step short of where the song stops; never shorter than nothing.
TEST_F(ChartEditing, VortexNumberKeyHeldThroughArrowStepsLengthensItsNote) {
    openOn(tutorialAt120());
    ASSERT_NE(editor, nullptr);
    ChartingState::vortex = true;
    run(2);
    harness->keyDown(SDLK_3);
    run(1);
    ASSERT_EQ(rowsOf(0).asArray().size(), 1u);
    // Lengthening works on the selected note, so the rest of the test depends on the new note
    // being the selected one.
    ASSERT_EQ(editor->curSelectedNote.identity(), rowsOf(0).at(0).identity());
    const double placed = rowsOf(0).at(0).at(0).toFloat();
    // Moves one step down with the arrow key, waits some frames for the position to settle, and
    // returns where the song came to rest. Measuring the position keeps the check true to the
    // actual steps taken.
    auto stepDown = [&] {
        tap(SDLK_DOWN);
        run(12);
        return FlxG::sound->music->time();
    };
    stepDown();
    EXPECT_DOUBLE_EQ(rowsOf(0).at(0).at(2).toFloat(), 0) << "one step on is no longer than the note";
    stepDown();
    const double at = stepDown();
    // For a note at 0 and a song resting at 375 ms after three steps, the sustain is 375 - 0 - 125
    // = 250 ms. The placed time is cut to whole milliseconds first, which the tolerance of 1 also
    // allows for.
    EXPECT_NEAR(rowsOf(0).at(0).at(2).toFloat(), at - std::trunc(placed) - 125, 1);
    EXPECT_GT(rowsOf(0).at(0).at(2).toFloat(), 0);
    harness->keyUp(SDLK_3);
    run(1);
    // The length is read after the key is released, and one more step must leave it alone even
    // though the note is still in the chart.
    const double kept = rowsOf(0).at(0).at(2).toFloat();
    stepDown();
    EXPECT_DOUBLE_EQ(rowsOf(0).at(0).at(2).toFloat(), kept) << "let go, the steps leave the sustain";
    EXPECT_EQ(rowsOf(0).asArray().size(), 1u);
}

// The chart is made to be easy to damage: its events are out of order and it carries a key the
// editor doesn't know. Both have to come back unchanged.
TEST_F(ChartEditing, TheAutosaveIsOneLineThatReadsBackAsTheSameChart) {
    Dynamic chart = chartOf(120, {sectionOf(4, true, {row({Dynamic(250.0), Dynamic(2), Dynamic(0.0)})})},
                            {row({Dynamic(900.0), row({row({Dynamic("Hey!"), Dynamic(""), Dynamic("")})})}),
                             row({Dynamic(100.0), row({row({Dynamic("Hey!"), Dynamic(""), Dynamic("")})})})});
    chart.asObject().set("somethingNew", Dynamic("kept"));
    openOn(chart);
    ASSERT_NE(editor, nullptr);
    editor->autosaveSong();
    const Dynamic stored = FlxG::save.data["autosave"];
    ASSERT_TRUE(stored.isString());
    const std::string text = stored.asString();
    EXPECT_EQ(text.rfind("{\"song\":", 0), 0u);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    JsonResult back = Song::parseJSONshit(text);
    ASSERT_TRUE(back.ok()) << back.error;
    // Reading a chart sets validScore to true. The next line puts the editor's own value back, so
    // that the text comparison reacts to other differences only.
    EXPECT_TRUE(back.value["validScore"].toBool());
    back.value.asObject().set("validScore", editor->_song["validScore"]);
    EXPECT_EQ(Json::stringify(back.value), Json::stringify(editor->_song));
    EXPECT_DOUBLE_EQ(back.value["events"].at(0).at(0).toFloat(), 900) << "the autosave sorts nothing";

    // Load Autosave puts it in place and builds the editor anew.
    rowsOf(0).asArray().clear();
    // The open chart's first section was just emptied, so the one row found later can only have
    // come from the autosave.
    editor->loadAutosave();
    runFor(1.5);
    auto fresh = current<ChartingState>();
    ASSERT_NE(fresh, nullptr);
    // The fixture still holds the old editor, so its address can't be reused and a different
    // pointer does mean a new state.
    EXPECT_NE(fresh, editor);
    EXPECT_EQ(fresh->_song["notes"].at(0)["sectionNotes"].asArray().size(), 1u);
    EXPECT_EQ(fresh->_song["somethingNew"].toString(), "kept");
}

TEST_F(ChartEditing, BrokenOrMissingFilesKeepTheOpenChartAndSayWhy) {
    openOn(chartOf(120, {sectionOf(4, true, {row({Dynamic(250.0), Dynamic(2), Dynamic(0.0)})}), sectionOf(4, true)},
                   {row({Dynamic(100.0), row({row({Dynamic("Hey!"), Dynamic(""), Dynamic("")})})})}));
    ASSERT_NE(editor, nullptr);
    // Two records of the open chart: the identity catches a chart that was replaced, and the text
    // catches one that was changed in place.
    const void* open = editor->_song.identity();
    const std::string before = Json::stringify(editor->_song);

    // Waits long enough for a state change to finish before it looks, since a reload that was
    // wrongly started would not show at once. Then the editor, the global chart and the text must
    // be as before, and the notice must name the reason.
    auto expectKept = [&](const std::string& what, const std::string& inLine) {
        runFor(1.5);
        EXPECT_EQ(current<ChartingState>(), editor) << what;
        EXPECT_EQ(PlayState::SONG.identity(), open) << what;
        EXPECT_EQ(Json::stringify(editor->_song), before) << what;
        EXPECT_NE(noticeLine().find(inLine), std::string::npos) << what << ": " << noticeLine();
    };

    editor->loadJson("no such song");
    expectKept("missing chart", "Could not reload the chart");
    // The text breaks off inside an array, so the file exists but can't be parsed. The notice is
    // expected to name the file.
    writeFile("mods/data/tutorial/tutorial.json", "{\"song\": [1, 2");
    editor->loadJson("Tutorial");
    expectKept("broken chart", "tutorial.json");

    FlxG::save.data.asObject().set("autosave", Dynamic());
    editor->loadAutosave();
    expectKept("no autosave", "no autosave");
    // This autosave is valid JSON but has no song object, so it passes the parser and has to be
    // turned down for its shape.
    FlxG::save.data.asObject().set("autosave", Dynamic("{\"notes\": []}"));
    editor->loadAutosave();
    expectKept("autosave without a chart", "not a chart");

    writeFile("mods/data/tutorial/events.json", "{\"song\": {\"events\": [[1, ");
    editor->loadEvents();
    expectKept("broken events", "Could not load the events");
    run(2);
    keep("_notice");

    // A title that would leave the data folder reaches no file.
    editor->_song.asObject().set("song", Dynamic(".."));
    editor->loadEvents();
    // The title is put back before the comparison, so the text check covers the events and
    // everything else the call might have touched.
    editor->_song.asObject().set("song", Dynamic("Tutorial"));
    EXPECT_EQ(Json::stringify(editor->_song), before);

    // A good events file replaces every event and leaves the notes.
    writeFile("mods/data/tutorial/events.json",
              R"({"song": {"events": [[400, [["Hey!", "", ""]]], [800, [["Set GF Speed", "2", ""]]]]}})");
    editor->loadEvents();
    // One event was there before and the file has two. Two and not three shows that the list was
    // replaced and not added to.
    ASSERT_EQ(editor->_song["events"].asArray().size(), 2u);
    EXPECT_DOUBLE_EQ(editor->_song["events"].at(1).at(0).toFloat(), 800);
    EXPECT_EQ(rowsOf(0).asArray().size(), 1u);

    // Clearing: the notes of every section, or the events, and nothing else.
    editor->clearEvents();
    EXPECT_EQ(editor->_song["events"].asArray().size(), 0u);
    EXPECT_EQ(rowsOf(0).asArray().size(), 1u);
    editor->clearSong();
    EXPECT_EQ(rowsOf(0).asArray().size(), 0u);
    // The test gave two sections and the editor opened with three. Clearing the notes empties the
    // sections but leaves their number alone.
    EXPECT_EQ(editor->_song["notes"].asArray().size(), 3u);

    // A chart that reads: the editor starts again on it. The difficulty names the file.
    writeFile("mods/data/tutorial/tutorial.json",
              R"({"song": {"song": "Tutorial", "bpm": 100, "notes": [{"sectionNotes": [[0, 1, 0]]}]}})");
    // The two files differ in tempo, 90 here and 100 in the plain one, so the tempo of the loaded
    // chart tells which file was read.
    writeFile("mods/data/tutorial/tutorial-hard.json",
              R"({"song": {"song": "Tutorial", "bpm": 90, "notes": [{"sectionNotes": [[0, 1, 0]]}]}})");
    struct Difficulty {
        int index;
        double bpm;
    };
    CoolUtil::difficulties = CoolUtil::defaultDifficulties;  // as free play leaves them
    // Index 2 reads the hard file and index 1 the plain one. Index 7 lies outside the list and
    // falls back to the plain file.
    for (const Difficulty& d : {Difficulty{2, 90}, Difficulty{1, 100}, Difficulty{7, 100}}) {
        PlayState::storyDifficulty = d.index;
        editor->loadJson("Tutorial");
        runFor(1.5);
        auto fresh = current<ChartingState>();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, editor);
        EXPECT_DOUBLE_EQ(fresh->_song["bpm"].toFloat(), d.bpm) << d.index;
        // The next round has to call the editor that is now running, and it needs this one as the
        // old pointer to compare with.
        editor = fresh;
    }
}

// The comparison gives -1, 0 or 1. An integer 100 equals a floating 100, and a row with no time
// counts as time 0, so it ties with 0 and comes before 5.
TEST_F(ChartEditing, RowsSortByTimeAndUndoLeavesTheChartAsItIs) {
    struct Case {
        Dynamic a, b;
        int order;
    };
    const Case cases[] = {
        {row({Dynamic(100.0), Dynamic(1)}), row({Dynamic(200.0), Dynamic(1)}), -1},
        {row({Dynamic(200.0), Dynamic(1)}), row({Dynamic(100.0), Dynamic(1)}), 1},
        {row({Dynamic(100.0)}), row({Dynamic(100)}), 0},
        {row({}), row({Dynamic(0.0)}), 0},
        {row({}), row({Dynamic(5.0)}), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChartingState::sortByTime(c.a, c.b), c.order) << Json::stringify(c.a) << Json::stringify(c.b);

    openOn(chartOf(120, {sectionOf(4, true, {row({Dynamic(250.0), Dynamic(2), Dynamic(0.0)})}), sectionOf(4, true)}));
    ASSERT_NE(editor, nullptr);
    // Two sections were given and the opened chart has three, so three lists come back. The
    // identity check shows that a change to such a list changes the chart.
    const std::vector<Dynamic> lists = editor->getNotes();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].identity(), rowsOf(0).identity()) << "the chart's own lists";
    const std::string before = Json::stringify(editor->_song);
    chord({SDLK_LCTRL, SDLK_z});
    EXPECT_EQ(Json::stringify(editor->_song), before);
    // Z alone is a zoom key, so CONTROL has to keep it from acting as one. The value 2 is the zoom
    // the editor opens with.
    EXPECT_EQ(editor->curZoom, 2) << "CONTROL+Z is no zoom";
}

TEST_F(ChartEditing, SavesOfferTheFilesInTheirLayoutAndAFailureIsShown) {
    Dynamic chart = chartOf(120, {sectionOf(4, true)},
                            {row({Dynamic(900.0), row({row({Dynamic("Hey!"), Dynamic(""), Dynamic("")})})}),
                             row({Dynamic(100.0), row({row({Dynamic("Hey!"), Dynamic("BF"), Dynamic("")})})})});
    chart.asObject().set("unknownToTheEditor", Dynamic::array({Dynamic(1), Dynamic("two")}));
    openOn(chart);
    ASSERT_NE(editor, nullptr);

    struct Name {
        const char* song;
        const char* file;
    };
    // The title becomes a bare file name: lower case, blanks and slashes turned into dashes, the
    // question mark dropped and the exclamation mark kept. The last case loses one leading dot as
    // well, and with no slash left it can't lead into another folder.
    for (const Name& n : {Name{"Dad Aduder", "dad-aduder.json"}, Name{"Who Are You?!", "who-are-you!.json"},
                          Name{"../../up/out", ".-..-up-out.json"}}) {
        editor->_song.asObject().set("song", Dynamic(n.song));
        dialog->answers = {{FileDialogResult::Kind::Cancelled, "", ""}};
        editor->saveLevel();
        run(2);
        EXPECT_EQ(dialog->requests.back().suggestedName, n.file);
        EXPECT_FALSE(editor->_file.isOpen()) << "a cancelled dialog is closed";
    }
    // The events started as 900 and 100, and the three dialogs were cancelled. The chart is sorted
    // all the same, because the sort works on the open chart and doesn't wait for a file to be
    // chosen.
    EXPECT_DOUBLE_EQ(editor->_song["events"].at(0).at(0).toFloat(), 100) << "the save sorts the chart's events";

    editor->_song.asObject().set("song", Dynamic("Tutorial"));
    dialog->answers = {chosen("out/chart.json")};
    editor->saveLevel();
    run(2);
    const std::string text = readText(inGame("out/chart.json"));
    JsonResult parsed = Json::parse(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    // A key the editor doesn't know has to pass through the save with its mixed array intact, or
    // charts made for other tools would lose data.
    EXPECT_EQ(Json::stringify(parsed.value["song"]["unknownToTheEditor"]), R"([1,"two"])");
    // The notes key stands at two tabs, a section's brace at three and the section's own keys at
    // four, so one search pins the indent over three levels.
    EXPECT_NE(text.find("\n\t\t\"notes\": [\n\t\t\t{\n\t\t\t\t\""), std::string::npos) << "a tab per level";
    EXPECT_EQ(text.back(), '}');

    editor->_song.asObject().set("events", Dynamic::array());
    dialog->answers = {chosen("out/events.json")};
    editor->saveEvents();
    run(2);
    EXPECT_EQ(dialog->requests.back().suggestedName, "events.json");
    // The events file holds the song wrapper with the events alone, and an empty list is written
    // on one line. No break follows the last brace.
    EXPECT_EQ(readText(inGame("out/events.json")), "{\n\t\"song\": {\n\t\t\"events\": []\n\t}\n}");

    // A write that fails says so.
    std::ofstream(inGame("out/blocker")) << "x";
    // The blocker just written is a plain file, so a path that uses it as a folder can't be opened
    // for writing. The dialog reports success, which leaves the write itself as the step that
    // fails.
    dialog->answers = {{FileDialogResult::Kind::Chosen, inGame("out/blocker/inside.json").string(), ""}};
    editor->saveLevel();
    run(2);
    EXPECT_FALSE(editor->_file.isOpen());
    EXPECT_NE(noticeLine().find("not saved"), std::string::npos) << noticeLine();
    run(2);
    keep("_save_failed");

    // While a dialog is open a second one does not open.
    editor->notice->show("");
    // The notice was emptied first, so the message found below must come from the refused request.
    // Holding the answer keeps the first dialog open while the second save is tried.
    dialog->hold = true;
    dialog->answers = {chosen("out/second.json")};
    const size_t asked = dialog->requests.size();
    editor->saveLevel();
    editor->saveEvents();
    // Two saves were asked for but one request reached the dialog, so the second was refused
    // before it got that far.
    EXPECT_EQ(dialog->requests.size(), asked + 1);
    EXPECT_NE(noticeLine().find("already open"), std::string::npos) << noticeLine();
    dialog->answerHeld();
    run(2);
    EXPECT_FALSE(editor->_file.isOpen());
    EXPECT_EQ(readText(inGame("out/second.json")).substr(0, 13), "{\n\t\"song\": {\n") << "the first one's file";
}

TEST_F(ChartEditing, ThePromptAsksBeforeTheActionAndCanBeSkipped) {
    openOn(tutorialAt120());
    ASSERT_NE(editor, nullptr);
    int ran = 0;
    // Opens a prompt whose accept action counts in ran. The cancel action is null, so the No
    // button has to work without one. With acceptAtOnce the action runs and the prompt closes
    // within the two frames.
    auto open = [&](bool acceptAtOnce, std::optional<std::string> question) {
        auto prompt = std::make_shared<Prompt>(
            question, 0, [&] { ++ran; }, nullptr, acceptAtOnce);
        editor->openSubState(prompt);
        run(2);
        return prompt;
    };
    auto skipped = open(true, "This action will clear current progress.\n\nProceed?");
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(skipped->panel, nullptr) << "nothing is shown";
    EXPECT_EQ(editor->subState, nullptr);

    auto prompt = open(false, "This action will clear current progress.\n\nProceed?");
    EXPECT_EQ(ran, 1);
    ASSERT_NE(prompt->panel, nullptr);
    // The panel is 300 wide, so from 490 it reaches 790 and its middle is 640, half of 1280. That
    // is also why the centres of the two buttons must add up to 1280. The backing starts two
    // pixels further left.
    EXPECT_EQ(prompt->panel->x, 490);
    EXPECT_EQ(prompt->panel->y, 285);
    EXPECT_EQ(prompt->panelbg->x, 488);
    EXPECT_EQ(prompt->buttonAccept->y, 405);
    EXPECT_NEAR(prompt->buttonAccept->x + prompt->buttonAccept->width / 2 + prompt->buttonNo->x +
                    prompt->buttonNo->width / 2,
                1280, 1)
        << "the buttons stand symmetrically about the middle";
    struct Px {
        int x, y;
        bool painted;
    };
    const int W = 300;
    // Samples the rounded corners on both sides of their edge. On row 1 painting starts between
    // columns 7 and 8, and it ends between 292 and 293, so eight columns are cut at the left and
    // seven at the right. The corners are not mirror images.
    for (const Px& p : {Px{0, 0, false}, Px{0, 9, false}, Px{1, 9, true}, Px{8, 1, true}, Px{7, 1, false},
                        Px{W - 8, 1, true}, Px{W - 7, 1, false}}) {
        const uint32_t c = prompt->panel->pixels()->getPixel32(p.x, p.y);
        // The top byte of the colour is its alpha, so any value but zero there counts as painted,
        // whatever the colour.
        EXPECT_EQ(c >> 24 != 0, p.painted) << p.x << "," << p.y;
    }
    tap(SDLK_RETURN);
    tap(SDLK_ESCAPE);
    EXPECT_EQ(editor->subState, prompt) << "the keys neither confirm nor cancel";
    run(2);
    keep("_prompt");

    // Clicks the middle of a button. The button's own position is used as the screen point, with
    // no scroll taken off as clickAt does for the world. The pointer rests on the button for a
    // frame before the press.
    auto clickButton = [&](const FlxButton& b) {
        const int x = int(b.x + b.width / 2), y = int(b.y + b.height / 2);
        harness->mouseMove(x, y);
        run(1);
        harness->mouseButton(x, y, SDL_BUTTON_LEFT, true);
        run(1);
        harness->mouseButton(x, y, SDL_BUTTON_LEFT, false);
        run(2);
    };
    clickButton(*prompt->buttonNo);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(editor->subState, nullptr);
    // A prompt without a question text must still open and accept, which brings the count to 2.
    auto again = open(false, std::nullopt);
    clickButton(*again->buttonAccept);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(editor->subState, nullptr);
}

TEST_F(ChartEditing, EnterPlaysTheChartAfterAutosavingIt) {
    openOn(chartOf(120, {sectionOf(4, true, {row({Dynamic(250.0), Dynamic(2), Dynamic(0.0)})}), sectionOf(4, true)}));
    ASSERT_NE(editor, nullptr);
    // Emptied first, so a string found there after ENTER must have been written by that key.
    FlxG::save.data.asObject().set("autosave", Dynamic());

    clickAt(290, 250);
    // Taken after the click, so it includes the new note in grid column 7, row 6. The played chart
    // has to match this state and not the one that was opened.
    const std::string chart = Json::stringify(editor->_song);
    tap(SDLK_RETURN);
    EXPECT_TRUE(FlxG::save.data["autosave"].isString());
    runFor(1.5);
    auto game = current<PlayState>();
    ASSERT_NE(game, nullptr);
    EXPECT_NE(PlayState::SONG.identity(), editor->_song.identity()) << "the song plays a copy";
    EXPECT_EQ(Json::stringify(PlayState::SONG), chart) << "of the edited chart";
    int heads = 0;
    // Notes move from the waiting list to the live group as their time comes near, so both are
    // counted to make the total independent of how far the song has run. The live group can have
    // empty slots, hence the null test.
    for (const auto& n : game->unspawnNotes) heads += n->isSustainNote ? 0 : 1;
    for (const auto& n : game->notes->members) heads += n && !n->isSustainNote ? 1 : 0;
    EXPECT_EQ(heads, 2) << "waiting or already on their way";
}

// The song played from the editor plays a copy: what its scripts do to their chart is theirs, and
// the editor opened from the song (its chart key) has the chart as its author left it.
TEST_F(ChartEditing, TheChartComesBackFromItsPlayAsTheAuthorLeftIt) {
    openOn(chartOf(120, {sectionOf(4, true, {row({Dynamic(250.0), Dynamic(2), Dynamic(0.0)})}), sectionOf(4, true)}));
    ASSERT_NE(editor, nullptr);
    // The script attacks the chart in two ways, by replacing fields through Haxe code and by
    // setting the tempo through the property call. Either would reach the author's chart if the
    // song shared it.
    writeFile("mods/scripts/hack.lua", R"(
function onCreatePost()
    runHaxeCode([[PlayState.SONG.notes = []; PlayState.SONG.song = 'HACKED';]])
    setPropertyFromClass('PlayState', 'SONG.bpm', 999)
end
)");
    const Dynamic authors = editor->_song;
    const std::string chart = Json::stringify(authors);
    tap(SDLK_RETURN);
    runFor(1.5);
    auto game = current<PlayState>();
    ASSERT_NE(game, nullptr);
    // Proves that the script really ran. Without this, an unchanged author's chart would show
    // nothing.
    EXPECT_EQ(PlayState::SONG["song"].toString(), "HACKED") << "the song's own copy is the scripts'";
    EXPECT_EQ(Json::stringify(authors), chart);

    tap(SDLK_7);
    std::shared_ptr<ChartingState> back;
    // Runs until the editor appears, since the way back takes a varying number of frames, and
    // gives up after 240.
    for (int i = 0; i < 240 && !back; ++i) {
        run(1);
        back = current<ChartingState>();
    }
    ASSERT_NE(back, nullptr);
    // The editor opens the very object it had before, not a copy that happens to be equal.
    EXPECT_EQ(back->_song.identity(), authors.identity());
    // As the editor opens a chart: sections added up to the song's length, the author's kept.
    EXPECT_EQ(back->_song["song"].toString(), "Tutorial");
    EXPECT_EQ(back->_song["bpm"].toFloat(), 120);
    ASSERT_TRUE(back->_song["notes"].isArray());
    EXPECT_EQ(Json::stringify(back->_song["notes"].at(0)["sectionNotes"]), "[[250,2,0]]");
}

TEST_F(ChartEditing, TheMetronomeTicksOnItsOwnBeatsAndEachLaneSoundsOncePerFrame) {
    openOn(chartOf(120, {sectionOf(4, true,
                                   {row({Dynamic(1250.0), Dynamic(1), Dynamic(0.0)}),
                                    row({Dynamic(1250.0), Dynamic(5), Dynamic(0.0)})}),
                         sectionOf(4, true)}));
    ASSERT_NE(editor, nullptr);
    // The Charting tab's widgets, as that tab makes them.
    editor->metronome = std::make_shared<FlxUICheckBox>(0, 0, "", "", "Metronome Enabled");
    editor->metronome->setChecked(true);
    // The arguments after the position are step, start value, least, greatest and decimals. The
    // start value of 120 beats a minute gives the 500 ms beat the cases count on, and the offset
    // stepper below starts at 0.
    editor->metronomeStepper = std::make_shared<FlxUINumericStepper>(0, 0, 5, 120, 1, 1500, 1);
    editor->metronomeOffsetStepper = std::make_shared<FlxUINumericStepper>(0, 0, 25, 0, 0, 1000, 1);

    struct Case {
        double to;
        int ticks;
    };
    // Crossing a 500 ms beat ticks, either way; moving within one does not.
    const Case cases[] = {{400, 0}, {600, 1}, {900, 0}, {1100, 1}, {700, 1}, {650, 0}};
    for (const Case& c : cases) {
        run(30);  // the last tick has ended; the paused position stays
        ASSERT_EQ(playing("Metronome_Tick"), 0);
        FlxG::sound->music->setTime(c.to);
        run(1);
        EXPECT_EQ(playing("Metronome_Tick"), c.ticks) << c.to;
    }

    editor->metronome->setChecked(false);
    editor->playSoundBf = std::make_shared<FlxUICheckBox>(0, 0, "", "", "Play Sound (Boyfriend notes)");
    editor->playSoundDad = std::make_shared<FlxUICheckBox>(0, 0, "", "", "Play Sound (Opponent notes)");
    editor->playSoundBf->setChecked(true);
    editor->playSoundDad->setChecked(true);
    // Starts 100 ms before the two notes at 1250. Their columns 1 and 5 are the same lane on
    // different sides, and with both boxes checked each could sound alone.
    FlxG::sound->music->setTime(1150);
    run(30);
    tap(SDLK_SPACE);
    int most = 0;
    for (int i = 0; i < 30; ++i) {
        run(1);
        // Keeps the highest number heard at once over the 30 frames. A look at the end could miss
        // the sounds, and a sum over frames would count one sound many times.
        most = std::max(most, playing("hitsound"));
    }
    EXPECT_EQ(most, 1) << "two notes of one lane crossing together sound once";
    tap(SDLK_SPACE);
}

TEST_F(ChartEditing, AFocusedTextFieldTakesTheKeysButNotTheMouseOrTheRate) {
    openOn(tutorialAt120());
    ASSERT_NE(editor, nullptr);
    // A field of the tabs, as they list theirs.
    auto field = std::make_shared<FlxUIInputText>(0, 0, 100, "", 8);
    // The editor checks the fields in this list for focus, so a field outside it would not hold
    // the keys back.
    editor->blockPressWhileTypingOn.push_back(field);
    field->setHasFocus(true);
    run(1);
    EXPECT_TRUE(FlxG::sound->muteKeys.empty()) << "typing a 0 does not mute";
    EXPECT_TRUE(FlxG::sound->volumeUpKeys.empty());

    // Without a focused field these keys would zoom, go to the next section and start the song.
    // The zoom, section and playing checks below show that none of it happened.
    tap(SDLK_z);
    tap(SDLK_d);
    tap(SDLK_SPACE);
    EXPECT_EQ(editor->curZoom, 2);
    EXPECT_EQ(ChartingState::curSec, 0);
    EXPECT_FALSE(FlxG::sound->music->playing());
    editor->playbackSpeed = 1;
    tap(SDLK_RIGHTBRACKET);
    EXPECT_NEAR(editor->playbackSpeed, 1.01, 1e-9) << "the rate keys still work";
    clickAt(130, 90);
    EXPECT_EQ(rowsOf(0).asArray().size(), 1u) << "clicks still place";

    tap(SDLK_RETURN);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_NE(current<ChartingState>(), nullptr) << "ENTER only took the focus away";
    // The volume keys were emptied while typing and have to come back once the focus is gone, or
    // the player could no longer mute.
    EXPECT_EQ(FlxG::sound->muteKeys, TitleState::muteKeys);

    // A stepper's own field is typed into as well, and ENTER leaves it the same way.
    ASSERT_NE(editor->stepperSusLength, nullptr);
    // The test registers nothing for this field, unlike the one above, because the editor made the
    // stepper itself.
    const auto stepperField = editor->stepperSusLength->text_field;
    ASSERT_NE(stepperField, nullptr);
    stepperField->setHasFocus(true);
    run(1);
    EXPECT_TRUE(FlxG::sound->muteKeys.empty());
    tap(SDLK_RETURN);
    EXPECT_FALSE(stepperField->hasFocus());
    EXPECT_NE(current<ChartingState>(), nullptr) << "ENTER did not play the chart";
    EXPECT_EQ(FlxG::sound->muteKeys, TitleState::muteKeys);
}

TEST_F(ChartEditing, PlayingPastTheLastSectionAppendsOneAndShowsIt) {
    openOn(chartOf(120, {sectionOf(4, true)}));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->_song["notes"].asArray().size(), 2u);
    // A section of four beats lasts 2000 ms, so 3800 is in section 1, 200 ms before its end.
    // Playing for about 12 frames crosses into section 2, which doesn't exist yet.
    FlxG::sound->music->setTime(3800);
    run(2);
    EXPECT_EQ(ChartingState::curSec, 1) << "the shown section follows the song";
    tap(SDLK_SPACE);
    for (int i = 0; i < 60 && ChartingState::curSec < 2; ++i) run(1);
    EXPECT_EQ(ChartingState::curSec, 2);
    EXPECT_EQ(editor->_song["notes"].asArray().size(), 3u);
    EXPECT_TRUE(FlxG::sound->music->playing()) << "the song goes on";
    tap(SDLK_SPACE);
}

TEST_F(ChartEditing, WhenTheInstrumentalEndsTheEditorGoesBackToTheFirstSectionAndPlaysOn) {
    openOn(tutorialAt120());
    ASSERT_NE(editor, nullptr);
    // With autoscroll off, the return to section 0 can't be the view just following the song, so
    // it has to come from the handling of the song's end.
    disableAutoScroll(*editor);
    const double length = FlxG::sound->music->length();
    // The loop below takes a time under 1000 as the sign that the song started over, which means
    // something only if the song is longer than that.
    ASSERT_GT(length, 1000);
    editor->changeSection(1);
    FlxG::sound->music->setTime(length - 150);
    run(1);
    tap(SDLK_SPACE);
    for (int i = 0; i < 60 && FlxG::sound->music->time() > 1000; ++i) run(1);
    run(2);
    EXPECT_EQ(ChartingState::curSec, 0);
    EXPECT_TRUE(FlxG::sound->music->playing()) << "the song plays on from its start";
    EXPECT_LT(FlxG::sound->music->time(), 1000);
    ASSERT_NE(editor->vocals, nullptr);
    // A song may come without a voice track. The sound object must exist even then, but it can
    // only be asked to play if it has data.
    if (editor->vocals->hasData()) {
        EXPECT_TRUE(editor->vocals->playing());
    }
    tap(SDLK_SPACE);
}

TEST_F(ChartEditing, ANewChartFromTheHubWithoutAudioGrowsAsItsAuthorMovesThroughIt) {
    FlxTransitionableState::skipNextTransOut = true;
    start<MainMenuState>();
    FlxG::save.bind("rhymba", "tunesmith42");
    run(2);
    tap(SDLK_7);
    runFor(0.6 + 0.2 + 0.8);
    auto hub = current<MasterEditorMenu>();
    ASSERT_NE(hub, nullptr);
    tap(SDLK_UP);
    ASSERT_EQ(hub->options[size_t(hub->curSelected)], "Chart Editor");
    tap(SDLK_RETURN);
    runFor(0.6 + 0.2 + 0.8);
    editor = current<ChartingState>();
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(FlxG::sound->music && FlxG::sound->music->hasData()) << "the new chart has no audio";
    ASSERT_EQ(editor->_song["notes"].asArray().size(), 2u);
    // At 150 beats a minute a beat is 400 ms, so a section of four beats lasts 1600 ms.
    const double section = 60000.0 / 150 * 4;

    tap(SDLK_d);
    run(2);
    EXPECT_EQ(ChartingState::curSec, 1) << "D moves on";
    EXPECT_NE(editor->bpmTxt->text().find("Section: 1"), std::string::npos) << editor->bpmTxt->text();
    harness->keyDown(SDLK_s);
    run(20);
    harness->keyUp(SDLK_s);
    run(2);
    EXPECT_EQ(ChartingState::curSec, 1);
    // There is no music whose time could be read, so the position is kept by the Conductor alone.
    // Reading it some frames after the key is released shows that nothing resets it.
    EXPECT_GT(Conductor::songPosition, section) << "S moves the position on and it stays there";
    // The wheel runs past the end of the last section: autoscroll appends one and shows it.
    for (int i = 0; i < 40 && ChartingState::curSec < 2; ++i) {
        harness->mouseWheel(-1);
        run(1);
    }
    run(2);
    EXPECT_EQ(ChartingState::curSec, 2);
    ASSERT_EQ(editor->_song["notes"].asArray().size(), 3u);

    clickAt(130, 90);
    harness->dumpPicture();
    ASSERT_EQ(rowsOf(2).asArray().size(), 1u) << "a note placed in section 2";
    EXPECT_EQ(rowsOf(2).at(0).at(1).toInt(), 2);
    // Section 2 starts at 3200 ms. A note with a smaller time would belong to an earlier section
    // although it is stored in this one.
    EXPECT_GE(rowsOf(2).at(0).at(0).toFloat(), 2 * section);
    EXPECT_EQ(ChartingState::curSec, 2) << "the editor stays on it";

    // A and W come back.
    tap(SDLK_a);
    run(2);
    EXPECT_EQ(ChartingState::curSec, 1);
    // A left the view in section 1, and W held for ten frames carries the position back over the
    // 1600 ms border, so the shown section has to follow it down to 0.
    harness->keyDown(SDLK_w);
    run(10);
    harness->keyUp(SDLK_w);
    run(2);
    EXPECT_LT(Conductor::songPosition, section);
    EXPECT_EQ(ChartingState::curSec, 0);
}
