/*
 * Drives the chart editor with key presses and chart data, then compares its fields, drawn objects
 * and screen pixels with worked values. Two tests reach the editor through menus; the others build
 * or load a chart and hand it to openOn, which leaves the screen in the fixture's editor member.
 * The editor works on the very chart object it is given, so a test can alter that object after
 * opening and ask for a redraw. The current section and last song belong to the ChartingState
 * class rather than to one editor, so some tests set them by hand before checking.
 */
#include "editors/ChartEditorFixture.h"

#include "HealthIcon.h"
#include "LoadingState.h"
#include "Note.h"
#include "Song.h"
#include "editors/ChartingState.h"
#include "editors/MasterEditorMenu.h"

#include "flixel/system/FlxCamera.h"
#include "flixel/text/FlxText.h"

#include <cmath>

TEST_F(ChartEditor, KeySevenOnTheMainMenuOpensTheHubWhoseChartEntryMakesANewChart) {
    FlxTransitionableState::skipNextTransOut = true;
    start<MainMenuState>();
    FlxG::save.bind("rhymba", "tunesmith42");
    run(1);
    tap(SDLK_7);
    runFor(0.6 + 0.2);
    auto hub = current<MasterEditorMenu>();
    ASSERT_NE(hub, nullptr) << "key 7 opens the editors' menu";
    runFor(0.8);
    EXPECT_EQ(hub->options, (std::vector<std::string>{"Week Editor", "Menu Character Editor", "Dialogue Editor",
                                                      "Dialogue Portrait Editor", "Character Editor", "Chart Editor"}));
    EXPECT_EQ(hub->directoryTxt->text(), "< NO MOD DIRECTORY LOADED >");
    ASSERT_EQ(hub->grpTexts->length(), 6);
    EXPECT_DOUBLE_EQ(hub->grpTexts->members[0]->alpha, 1);
    EXPECT_DOUBLE_EQ(hub->grpTexts->members[1]->alpha, 0.6);
    keep("_hub");

    tap(SDLK_UP);
    // The hub has six entries, so moving up from index 0 lands on index 5, the chart entry that
    // the return key then opens.
    EXPECT_EQ(hub->curSelected, 5) << "up from the first entry wraps to the last";
    runFor(0.5);
    tap(SDLK_RETURN);
    runFor(0.6 + 0.2);
    auto chart = current<ChartingState>();
    ASSERT_NE(chart, nullptr);
    runFor(0.8);
    ASSERT_TRUE(PlayState::SONG.isObject());
    // Compares object identity, not content: an equal copy would fail here, because edits made
    // through _song must be visible through PlayState::SONG.
    EXPECT_EQ(PlayState::SONG.identity(), chart->_song.identity()) << "the editor edits the shared chart";
    EXPECT_EQ(chart->_song["song"].toString(), "Test");
    EXPECT_DOUBLE_EQ(chart->_song["bpm"].toFloat(), 150);
    // Opening a chart appends one section, so two sections here mean the new chart brought one of
    // its own.
    EXPECT_EQ(chart->_song["notes"].asArray().size(), 2u);
    EXPECT_EQ(CoolUtil::difficulties, CoolUtil::defaultDifficulties);
    EXPECT_EQ(chart->zoomTxt->text(), "Zoom: 1 / 1");
    keep("_new_chart");

    tap(SDLK_BACKSPACE);
    runFor(0.6 + 0.2);
    EXPECT_NE(current<MasterEditorMenu>(), nullptr) << "backspace returns to the editors' menu";
    EXPECT_FALSE(PlayState::chartingMode);
}

TEST_F(ChartEditor, ShiftAcceptInFreePlayOpensTheHighlightedChartWithItsNotesDrawn) {
    auto menu = openFromMainMenu<FreeplayState>(1);
    ASSERT_NE(menu, nullptr);
    tap(SDLK_DOWN);  // Rovidiv
    // Shift goes down a frame before return and is released after it, so the accept press is seen
    // while shift is already held.
    harness->keyDown(SDLK_LSHIFT);
    run(1);
    tap(SDLK_RETURN);
    harness->keyUp(SDLK_LSHIFT);
    runFor(0.6 + 0.2);
    // The editor is reached by keys here, not by openOn, so the test has to fill the fixture's
    // member itself before using it.
    editor = current<ChartingState>();
    ASSERT_NE(editor, nullptr) << "shift with accept opens the chart editor";
    runFor(0.8);
    EXPECT_EQ(editor->_song["song"].toString(), "Rovidiv");
    EXPECT_EQ(editor->currentSongName, "rovidiv");

    // To the first section with notes, by the next-section key.
    for (int i = 0; i < 40 && editor->curRenderedNotes->length() == 0; ++i) tap(SDLK_d);
    // The search above gives up after 40 taps, so a chart without notes fails at the assertion
    // below instead of looping forever.
    const auto notes = rendered(*editor->curRenderedNotes);
    ASSERT_FALSE(notes.empty());
    run(2);
    const Dynamic rows = editor->_song["notes"].at(ChartingState::curSec)["sectionNotes"];
    int drawn = 0;
    for (const auto& n : notes) {
        // Event markers share the group with the notes but carry a negative noteData. They have no
        // row in sectionNotes, so counting them would break the comparison after the loop.
        if (n->noteData < 0) continue;
        ++drawn;
        EXPECT_FALSE(isGridColour(pixelOf(*n))) << "a note at " << n->strumTime << " ms is drawn over the grid";
    }
    EXPECT_EQ(drawn, int(rows.asArray().size()));
    // Cells without notes show the grid: the event column beside the first note, one cell up.
    EXPECT_TRUE(isGridColour(harness->pixel(int(onScreen(*editor->gridBG).x + 20), int(onScreen(*notes[0]).y - 20))) ||
                notes[0]->y < 40);
    keep("_rovidiv");
}

TEST_F(ChartEditor, SectionsAndZoomChangeByTheirKeys) {
    // The chart is read as the game reads it: with the game started and its libraries loaded.
    FlxTransitionableState::skipNextTransOut = true;
    start<MainMenuState>();
    FlxG::save.bind("rhymba", "tunesmith42");
    JsonResult chart = Song::loadFromJson("dad-aduder", "dad-aduder");
    ASSERT_TRUE(chart.ok()) << chart.error;
    // Counted before opening, because the editor appends its extra section to this same chart
    // object.
    const size_t sections = chart.value["notes"].asArray().size();
    openOn(chart.value);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->_song["notes"].asArray().size(), sections + 1) << "opening appends one section";

    tap(SDLK_d);
    EXPECT_EQ(ChartingState::curSec, 1);
    EXPECT_NEAR(FlxG::sound->music->time(), editor->sectionStartTime(), 1);
    harness->keyDown(SDLK_LSHIFT);
    run(1);
    tap(SDLK_d);
    harness->keyUp(SDLK_LSHIFT);
    run(1);
    // Shift makes the key step four sections: 1 becomes 5.
    EXPECT_EQ(ChartingState::curSec, 5);
    tap(SDLK_a);
    EXPECT_EQ(ChartingState::curSec, 4);
    // Setting the field alone redraws nothing; changeSection brings the display to section 0
    // before the wrap is tested.
    ChartingState::curSec = 0;
    editor->changeSection(0);
    tap(SDLK_a);
    // With the appended section the count is sections + 1, so the last index equals the original
    // count.
    EXPECT_EQ(ChartingState::curSec, int(sections)) << "back from the first section shows the last";
    tap(SDLK_d);
    EXPECT_EQ(ChartingState::curSec, 0) << "past the last section shows the first";

    // One key press and the state expected after it. Each row starts from the zoom the previous
    // row left, so their order matters. The zoom field is an index into the zoom steps, and height
    // is the grid height for a four-beat section.
    struct Case {
        SDL_Keycode key;
        int zoom;
        const char* readOut;
        double height;
    };
    // Starting from index 2, z lowers the index and x raises it. The repeated z row checks that
    // index 0 is a stop and does not wrap.
    const Case cases[] = {
        {SDLK_z, 1, "Zoom: 2 / 1", 320}, {SDLK_z, 0, "Zoom: 4 / 1", 160}, {SDLK_z, 0, "Zoom: 4 / 1", 160},
        {SDLK_x, 1, "Zoom: 2 / 1", 320}, {SDLK_x, 2, "Zoom: 1 / 1", 640}, {SDLK_x, 3, "Zoom: 1 / 2", 1280},
    };
    for (const Case& c : cases) {
        tap(c.key);
        EXPECT_EQ(editor->curZoom, c.zoom);
        EXPECT_EQ(editor->zoomTxt->text(), c.readOut);
        // Heights in the table assume four beats and are scaled to the section's own: at index 2 a
        // three-beat section would give 640 * 3 / 4 = 480.
        EXPECT_DOUBLE_EQ(editor->gridBG->height, c.height * editor->getSectionBeats() / 4);
    }
    // The cases end at index 3, so seven presses reach index 10; the eighth repeats the last text
    // because the zoom stops there.
    const char* readOuts[] = {"Zoom: 1 / 3",  "Zoom: 1 / 4",  "Zoom: 1 / 6",  "Zoom: 1 / 8",
                              "Zoom: 1 / 12", "Zoom: 1 / 16", "Zoom: 1 / 24", "Zoom: 1 / 24"};
    for (const char* expected : readOuts) {
        tap(SDLK_x);
        EXPECT_EQ(editor->zoomTxt->text(), expected);
    }
    EXPECT_EQ(editor->curZoom, 10);
    // The grid is drawn on screen below the strum line at the deepest zoom too.
    run(2);
    const FlxPoint grid = onScreen(*editor->gridBG);
    // x + 60 is the middle of the second column, the first one for notes, since the event column
    // fills the first 40 pixels.
    EXPECT_TRUE(isGridColour(harness->pixel(int(grid.x + 60), 600)));
    keep("_deepest_zoom");
}

TEST_F(ChartEditor, GridSizesAndSectionStartsFollowBeatsZoomAndTempoChanges) {
    openOn(chartOf(150, {sectionOf(4, true), sectionOf(4, true, {}, 100), sectionOf(3, true), sectionOf(4, true)}));
    ASSERT_NE(editor, nullptr);
    // Nine cells of 40 pixels: one event column and eight note columns. The height is 4 beats * 4
    // steps * 40 = 640.
    EXPECT_EQ(editor->gridBG->width, 360);
    EXPECT_EQ(editor->gridBG->height, 640);
    EXPECT_EQ(editor->nextGridBG->y, 640);
    EXPECT_DOUBLE_EQ(editor->sectionStartTime(), 0);
    // At 150 beats a minute a beat lasts 400 ms, so four beats end at 1600. Section 1 runs at 100,
    // or 600 ms a beat, and adds 2400 to give 4000.
    EXPECT_DOUBLE_EQ(editor->sectionStartTime(1), 1600);
    EXPECT_DOUBLE_EQ(editor->sectionStartTime(2), 4000) << "a change applies to its own section";
    editor->curZoom = 0;
    editor->updateZoom();
    EXPECT_EQ(editor->gridBG->height, 160);
    // Back to index 2 first, so that the 480 below reflects only the beats: 3 * 4 * 40.
    editor->curZoom = 2;
    editor->updateZoom();
    editor->changeSection(2);
    EXPECT_EQ(editor->gridBG->height, 480) << "three beats";
    EXPECT_DOUBLE_EQ(editor->sectionStartTime(), 4000);
    EXPECT_DOUBLE_EQ(Conductor::bpm, 100) << "the shown section's tempo is the clock's";
    // An index past the last section falls back to four beats.
    EXPECT_DOUBLE_EQ(editor->getSectionBeats(99), 4);
}

TEST_F(ChartEditor, NotesTakeTheirSideColumnsAndTheNextSectionIsDrawnInTheShownSidesLayout) {
    // Placed at 1600 ms, exactly where the second section starts, so it must be drawn with the
    // next section and not the shown one.
    const Dynamic ev = row({Dynamic(1600.0), row({row({Dynamic("Hey!"), Dynamic("BF"), Dynamic("")})})});
    const Dynamic evBefore = row({Dynamic(800.0), row({row({Dynamic("Set GF Speed"), Dynamic("2"), Dynamic("")}),
                                                       row({Dynamic("Hey!"), Dynamic(""), Dynamic("")})})});
    openOn(chartOf(150,
                   {sectionOf(4, true,
                              {row({Dynamic(0.0), Dynamic(1), Dynamic(0.0)}),
                               row({Dynamic(200.0), Dynamic(5), Dynamic(300.0), Dynamic("Hurt Note")}),
                               row({Dynamic(400.0), Dynamic(2), Dynamic(0.0), Dynamic(2)})}),
                    sectionOf(4, false,
                              {row({Dynamic(1600.0), Dynamic(5), Dynamic(0.0)}),
                               row({Dynamic(1700.0), Dynamic(1), Dynamic(0.0)})})},
                   {evBefore, ev}));
    ASSERT_NE(editor, nullptr);
    const auto cur = rendered(*editor->curRenderedNotes);
    ASSERT_EQ(cur.size(), 4u) << "three notes and one event row of the shown section";
    // The event column comes first, so column 1 sits at (1 + 1) * 40 = 80 and column 5 at (5 + 1)
    // * 40 = 240.
    EXPECT_EQ(cur[0]->x, 80);
    EXPECT_TRUE(cur[0]->mustPress);
    EXPECT_EQ(cur[1]->x, 240);
    EXPECT_FALSE(cur[1]->mustPress);
    EXPECT_EQ(cur[1]->y, 200.0 / 100 * 40) << "one step of 100 ms is one cell";
    EXPECT_EQ(cur[3]->noteData, -1);
    EXPECT_EQ(cur[3]->x, 0);
    // Only the second row has a length above zero, so only it gets a sustain.
    EXPECT_EQ(editor->curRenderedSustains->length(), 1);

    const Dynamic rows = editor->_song["notes"].at(0)["sectionNotes"];
    EXPECT_EQ(rows.at(0).asArray().size(), 3u) << "a row without a type keeps three entries";
    EXPECT_EQ(rows.at(2).at(3).toString(), "Hey!") << "an older type number becomes its name";

    std::vector<std::string> labels;
    for (const auto& l : editor->curRenderedNoteType->members)
        if (l) labels.push_back(l->text());
    // The untyped note gets no label. The two typed notes show their type's number, and the event
    // row shows its event count and names.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0], "3");
    EXPECT_EQ(labels[1], "2");
    EXPECT_EQ(labels[2], "2 Events:\nSet GF Speed, Hey!");

    const auto next = rendered(*editor->nextRenderedNotes);
    ASSERT_EQ(next.size(), 3u) << "the next section's two notes and the event at its very start";
    // Columns 0 to 3 belong to the section's own side. The next section has the opposite flag, so
    // its column 5 is drawn as column 1 and its column 1 as column 5, matching the shown section's
    // layout.
    EXPECT_EQ(next[0]->x, 80) << "column 5 of the other side's section";
    EXPECT_EQ(next[1]->x, 240);
    EXPECT_EQ(next[2]->x, 0);
    EXPECT_EQ(next[2]->strumTime, 1600);
    EXPECT_DOUBLE_EQ(next[0]->alpha, 0.6);
    run(2);
    EXPECT_FALSE(isGridColour(pixelOf(*cur[0])));
    EXPECT_FALSE(isGridColour(pixelOf(*cur[3], 0, -10))) << "the event marker is drawn in the event column";
    EXPECT_FALSE(isGridColour(pixelOf(*next[0])));
    keep("_sides");

    // The section flag swaps the sides of the same rows.
    editor->_song["notes"].at(0).asObject().set("mustHitSection", Dynamic(false));
    // Changing the flag in the data does not touch notes already drawn; updateGrid rebuilds them,
    // so the list is fetched again.
    editor->updateGrid();
    const auto swapped = rendered(*editor->curRenderedNotes);
    EXPECT_FALSE(swapped[0]->mustPress);
    EXPECT_TRUE(swapped[1]->mustPress);
}

TEST_F(ChartEditor, HeadsFollowTheSectionsSideAndUnknownOrUnsafeNamesShowTheDefaultCharactersIcon) {
    Dynamic chart = chartOf(150, {sectionOf(4, true), sectionOf(4, false)});
    chart.asObject().set("player2", Dynamic("../../../etc/passwd"));
    openOn(chart);
    ASSERT_NE(editor, nullptr);
    const std::string bfIcon = editor->loadHealthIconFromCharacter("bf");
    EXPECT_FALSE(bfIcon.empty());
    EXPECT_EQ(editor->loadHealthIconFromCharacter("/absolute"), bfIcon);
    EXPECT_EQ(editor->loadHealthIconFromCharacter("nobody-at-all"), bfIcon);
    // Both heads show the default icon here, so this case cannot tell left from right; the change
    // to dad below does.
    EXPECT_EQ(editor->leftIcon->getCharacter(), bfIcon);
    EXPECT_EQ(editor->rightIcon->getCharacter(), bfIcon);

    // Written to the test's own handle after opening; the editor sees it because both refer to one
    // object, but the heads change only on updateHeads.
    chart.asObject().set("player2", Dynamic("dad"));
    const std::string dadIcon = editor->loadHealthIconFromCharacter("dad");
    editor->updateHeads();
    EXPECT_EQ(editor->leftIcon->getCharacter(), bfIcon);
    EXPECT_EQ(editor->rightIcon->getCharacter(), dadIcon);
    tap(SDLK_d);
    EXPECT_EQ(editor->leftIcon->getCharacter(), dadIcon) << "the other side's section swaps the heads";
    EXPECT_EQ(editor->rightIcon->getCharacter(), bfIcon);
    editor->_song["notes"].at(1).asObject().set("gfSection", Dynamic(true));
    editor->updateHeads();
    // The left head stands for the section's own side, so gfSection replaces that one and leaves
    // the right head alone.
    EXPECT_EQ(editor->leftIcon->getCharacter(), "gf");
    EXPECT_EQ(editor->rightIcon->getCharacter(), bfIcon);
}

TEST_F(ChartEditor, ATempoOfZeroOpensWithoutFaultAndKeepsItsStoredValue) {
    openOn(chartOf(0, {sectionOf(4, true, {row({Dynamic(500.0), Dynamic(1), Dynamic(0.0)})}), sectionOf(4, true, {}, 0),
                       sectionOf(4, true, {row({Dynamic(3000.0), Dynamic(2), Dynamic(0.0)})})}));
    ASSERT_NE(editor, nullptr);
    run(2);
    // Covers the three given sections, including the one with its own zero tempo. A beat length
    // divided out from zero would be infinite and would spoil start times and positions. The last
    // tap lands on the appended fourth section, where the zoom keys are then tried.
    for (int s = 0; s < 3; ++s) {
        EXPECT_TRUE(std::isfinite(editor->sectionStartTime()));
        EXPECT_GT(Conductor::stepCrochet, 0);
        for (const auto& n : rendered(*editor->curRenderedNotes)) EXPECT_TRUE(std::isfinite(n->y));
        EXPECT_TRUE(std::isfinite(editor->strumLine->y));
        tap(SDLK_d);
    }
    tap(SDLK_z);
    tap(SDLK_x);
    EXPECT_EQ(editor->_song["bpm"].toFloat(), 0) << "the chart keeps the tempo it has";
    EXPECT_EQ(editor->_song["notes"].at(1)["bpm"].toFloat(), 0);
    keep("_tempo_zero");
}

TEST_F(ChartEditor, AnEmptyChartReenteredForTheSameSongShowsItsOnlySection) {
    // Both values are set before opening to imitate an earlier visit that ended at section 5. The
    // empty chart gets just the one appended section, so the remembered index is out of range and
    // must fall to 0.
    ChartingState::lastSong = "tutorial";
    ChartingState::curSec = 5;
    openOn(chartOf(150, {}));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(ChartingState::curSec, 0);
    EXPECT_EQ(editor->_song["notes"].asArray().size(), 1u);
    run(3);
    tap(SDLK_d);
    // With a single section, next wraps straight back to index 0.
    EXPECT_EQ(ChartingState::curSec, 0);

    // Opened again on the same chart: one more section each time, the section kept.
    tap(SDLK_a);
    openOn(editor->_song);
    EXPECT_EQ(editor->_song["notes"].asArray().size(), 2u);
}

TEST_F(ChartEditor, ASectionTallerThanTheLargestPictureIsDrawnWholeAsItScrolls) {
    openOn(chartOf(150, {sectionOf(6, true, {row({Dynamic(2300.0), Dynamic(0), Dynamic(0.0)})}), sectionOf(4, true)}));
    ASSERT_NE(editor, nullptr);
    for (int i = 0; i < 8; ++i) tap(SDLK_x);
    EXPECT_EQ(editor->curZoom, 10);
    // 6 beats * 4 steps * 40 pixels * 24 = 23040, beyond the 16384 used below.
    EXPECT_EQ(editor->gridBG->height, 40 * 6 * 4 * 24);
    // The song at the note, far down the section: the camera follows the strum line there.
    FlxG::sound->music->setTime(2300);
    run(3);
    const auto notes = rendered(*editor->curRenderedNotes);
    ASSERT_EQ(notes.size(), 1u);
    // 2300 ms is 23 steps of 100 ms, so the note lies at 23 * 40 * 24 = 22080, still inside the
    // section, which ends at 2400 ms.
    EXPECT_GT(notes[0]->y, 16384);
    EXPECT_FALSE(isGridColour(pixelOf(*notes[0])));
    // Offsets of 60 pixels clear the note's 40-pixel cell, so these two probes must find bare grid
    // above it and to its lower right.
    EXPECT_TRUE(isGridColour(pixelOf(*notes[0], 0, -60)));
    EXPECT_TRUE(isGridColour(pixelOf(*notes[0], 120, 60)));
    keep("_deep_section");
}
