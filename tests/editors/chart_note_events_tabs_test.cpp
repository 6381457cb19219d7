#include "editors/ChartTabsFixture.h"

#include "Paths.h"
#include "ui/FlxUIInputText.h"
#include "ui/FlxUINumericStepper.h"

namespace {

const double STEP = 100;  // at 150 beats a minute

Dynamic eventRow(double time, std::vector<Dynamic> entries) {
    return row({Dynamic(time), Dynamic::array(DynArray(entries.begin(), entries.end()))});
}
Dynamic entry(const std::string& name, const std::string& v1 = "", const std::string& v2 = "") {
    return row({Dynamic(name), Dynamic(v1), Dynamic(v2)});
}

std::vector<std::string> namesOf(const Dynamic& row) {
    std::vector<std::string> out;
    for (const Dynamic& e : row.at(1).asArray()) out.push_back(e.at(0).toString());
    return out;
}

class ChartNoteAndEventTabs : public ChartTabs {
protected:
    void TearDown() override {
        Paths::currentModDirectory.clear();
        ChartTabs::TearDown();
    }

    // Ctrl+click on the drawn row at that time: selects it.
    void selectAt(double time, int gridColumn) {
        clickWorld(gridColumn * ChartingState::GRID_SIZE + 20, time / STEP * ChartingState::GRID_SIZE + 20,
                   {SDLK_LCTRL});
    }

    std::string selectedEventLine() const { return editor->selectedEventText->text(); }
};

}  // namespace

TEST_F(ChartNoteAndEventTabs, TheTypeListPutsTheModsOwnTypesAfterTheBuiltInOnesOnceEach) {
    FlxTransitionableState::skipNextTransOut = true;
    start<MainMenuState>();
    FlxG::save.bind("rhymba", "tunesmith42");
    // The common folder first, then the current mod's; a name met again, a built-in name, a
    // folder, another ending or another case, and a bare ".lua" add nothing.
    writeFile("mods/custom_notetypes/Zap Note.lua", "");
    writeFile("mods/custom_notetypes/Hurt Note.lua", "");
    writeFile("mods/custom_notetypes/Shout.LUA", "");
    writeFile("mods/custom_notetypes/notes.txt", "");
    writeFile("mods/custom_notetypes/.lua", "");
    writeFile("mods/custom_notetypes/Folder.lua/inside.lua", "");
    writeFile("mods/testmod/custom_notetypes/Zap Note.lua", "");
    writeFile("mods/testmod/custom_notetypes/Bounce.lua", "");
    writeFile("mods/testmod/pack.json", R"({"name": "testmod"})");
    writeFile("modsList.txt", "testmod|1\n");
    Paths::currentModDirectory = "testmod";

    openOn(chartOf(150, {sectionOf(4, true,
                                   {row({Dynamic(0.0), Dynamic(1), Dynamic(0.0), Dynamic("Hey!")}),
                                    row({Dynamic(400.0), Dynamic(2), Dynamic(0.0)})})}));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(labels(*editor->noteTypeDropDown),
              (std::vector<std::string>{"", "1. Alt Animation", "2. Hey!", "3. Hurt Note", "4. GF Sing",
                                        "5. No Animation", "6. Zap Note", "7. Bounce"}));
    EXPECT_EQ(editor->noteTypeMap.at("Bounce"), 7);
    EXPECT_EQ(editor->noteTypeIntMap.at(6), "Zap Note");
    EXPECT_EQ(editor->noteTypeDropDown->selectedLabel(), "");
    EXPECT_EQ(editor->stepperSusLength->name, "note_susLength");
    EXPECT_DOUBLE_EQ(editor->stepperSusLength->max, STEP * 64);

    showTab("Note");
    keep("_note_tab");
    // Selecting a typed note shows its type; one without a type leaves the list as it was.
    selectAt(0, 2);
    EXPECT_EQ(editor->noteTypeDropDown->selectedLabel(), "2. Hey!");
    EXPECT_EQ(editor->currentType, 2);
    EXPECT_EQ(editor->strumTimeInputText->text(), "0");

    // Choosing a custom type retypes the selected note by its bare name and draws its number.
    choose(*editor->noteTypeDropDown, "6. Zap Note");
    EXPECT_EQ(editor->currentType, 6);
    EXPECT_EQ(editor->curSelectedNote.at(3).toString(), "Zap Note");
    ASSERT_EQ(editor->curRenderedNoteType->length(), 1);
    EXPECT_EQ(editor->curRenderedNoteType->members[0]->text(), "6");

    // The routed widgets take what is typed and clicked (what that does to the row is the
    // widget router's).
    typeInto(*editor->strumTimeInputText, "12abc");
    EXPECT_EQ(editor->strumTimeInputText->text(), "12abc");
    clickMiddleOf(*editor->stepperSusLength->button_plus);
    EXPECT_DOUBLE_EQ(editor->stepperSusLength->value(), STEP / 2);

    selectAt(400, 3);
    EXPECT_EQ(editor->curSelectedNote.asArray().size(), 3u);
    EXPECT_EQ(editor->noteTypeDropDown->selectedLabel(), "6. Zap Note");
    EXPECT_EQ(editor->strumTimeInputText->text(), "400");

    // The empty entry clears the type; a note placed next gets the current type.
    selectAt(0, 2);
    choose(*editor->noteTypeDropDown, "");
    EXPECT_TRUE(editor->_song["notes"].at(0)["sectionNotes"].at(0).asArray().size() == 3u)
        << "an empty type leaves the row when it is drawn";
    choose(*editor->noteTypeDropDown, "7. Bounce");
    clickWorld(5 * ChartingState::GRID_SIZE + 20, 8 * ChartingState::GRID_SIZE + 20);
    const Dynamic placed = editor->curSelectedNote;
    EXPECT_DOUBLE_EQ(placed.at(0).toFloat(), 800);
    EXPECT_EQ(placed.at(3).toString(), "Bounce");
    keep("_typed_notes");
}

TEST_F(ChartNoteAndEventTabs, EventsOfOneRowAreSteppedAddedAndRemoved) {
    FlxTransitionableState::skipNextTransOut = true;
    start<MainMenuState>();
    FlxG::save.bind("rhymba", "tunesmith42");
    writeFile("mods/custom_events/Screen Flash.txt", "Value 1: colour\nValue 2: seconds");
    writeFile("mods/custom_events/readme.txt", "not an event");
    writeFile("mods/custom_events/Screen Flash.lua", "");

    openOn(chartOf(
        150, {sectionOf(4, true), sectionOf(4, true)},
        {eventRow(0, {entry("Hey!", "BF", "0.6")}),
         eventRow(800, {entry("Set GF Speed", "1"), entry("Play Animation", "hey", "Dad"), entry("Add Camera Zoom")}),
         eventRow(1200, {})}));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->eventStuff.size(), 17u);
    EXPECT_EQ(editor->eventStuff[16].first, "Screen Flash");
    EXPECT_EQ(editor->eventStuff[16].second, "Value 1: colour\nValue 2: seconds");
    EXPECT_EQ(labels(*editor->eventDropDown).back(), "Screen Flash");
    EXPECT_EQ(selectedEventLine(), "Selected Event: None");
    EXPECT_EQ(editor->descText->text(), "");

    showTab("Events");
    const Dynamic events = editor->_song["events"];

    // A row of three: ">" wraps to the first, "<" to the last, "+" adds after the shown one.
    selectAt(800, 0);
    const Dynamic three = editor->curSelectedNote;
    ASSERT_EQ(three.identity(), events.at(1).identity());
    EXPECT_EQ(selectedEventLine(), "Selected Event: 3 / 3") << "a row is selected at its last event";
    pressButton("Events", ">");
    EXPECT_EQ(selectedEventLine(), "Selected Event: 1 / 3");
    EXPECT_EQ(editor->eventDropDown->selectedLabel(), "Set GF Speed");
    EXPECT_EQ(editor->value1InputText->text(), "1");
    pressButton("Events", "<");
    EXPECT_EQ(selectedEventLine(), "Selected Event: 3 / 3");
    EXPECT_EQ(editor->eventDropDown->selectedLabel(), "Add Camera Zoom");
    EXPECT_EQ(editor->descText->text(), editor->eventStuff[6].second);
    pressButton("Events", ">");
    EXPECT_EQ(selectedEventLine(), "Selected Event: 1 / 3");
    pressButton("Events", "+");
    EXPECT_EQ(selectedEventLine(), "Selected Event: 2 / 4");
    EXPECT_EQ(namesOf(three), (std::vector<std::string>{"Set GF Speed", "Play Animation", "Add Camera Zoom", ""}));
    EXPECT_EQ(editor->value1InputText->text(), "hey") << "the old second entry is shown";

    // "-" on the last shows the one before; on the first shows the new first.
    pressButton("Events", "<");
    pressButton("Events", "<");
    EXPECT_EQ(selectedEventLine(), "Selected Event: 4 / 4");
    pressButton("Events", "-");
    EXPECT_EQ(selectedEventLine(), "Selected Event: 3 / 3");
    pressButton("Events", ">");
    pressButton("Events", "-");
    EXPECT_EQ(selectedEventLine(), "Selected Event: 1 / 2");
    EXPECT_EQ(namesOf(three), (std::vector<std::string>{"Play Animation", "Add Camera Zoom"}));
    keep("_events_tab");

    typeInto(*editor->value1InputText, "bf");
    EXPECT_EQ(editor->value1InputText->text(), "bf");
    typeInto(*editor->value2InputText, "1.5");
    EXPECT_EQ(editor->value2InputText->text(), "1.5");

    // A mod's own event is chosen like the built-in ones: its name into the shown entry, its
    // text as the description; the marker's label lists both names.
    choose(*editor->eventDropDown, "Screen Flash");
    EXPECT_EQ(namesOf(three), (std::vector<std::string>{"Screen Flash", "Add Camera Zoom"}));
    EXPECT_EQ(editor->descText->text(), "Value 1: colour\nValue 2: seconds");
    bool labelled = false;
    for (const auto& label : editor->curRenderedNoteType->members)
        if (label && label->text() == "2 Events:\nScreen Flash, Add Camera Zoom") labelled = true;
    EXPECT_TRUE(labelled);

    // A row of one: "+" gives two and shows the new one; "-" twice removes the whole row.
    selectAt(0, 0);
    const Dynamic one = editor->curSelectedNote;
    EXPECT_EQ(selectedEventLine(), "Selected Event: 1 / 1");
    EXPECT_EQ(editor->value2InputText->text(), "0.6");
    pressButton("Events", "+");
    EXPECT_EQ(selectedEventLine(), "Selected Event: 2 / 2");
    EXPECT_EQ(editor->value1InputText->text(), "");
    pressButton("Events", "-");
    EXPECT_EQ(selectedEventLine(), "Selected Event: 1 / 1");
    pressButton("Events", "-");
    EXPECT_TRUE(editor->curSelectedNote.isNull());
    EXPECT_EQ(selectedEventLine(), "Selected Event: None");
    ASSERT_EQ(events.asArray().size(), 2u) << "the row went with its last event";
    for (const Dynamic& r : events.asArray()) EXPECT_NE(r.identity(), one.identity());
    // With nothing selected the buttons change nothing.
    pressButton("Events", "+");
    pressButton("Events", "-");
    EXPECT_EQ(events.asArray().size(), 2u);

    // A row read with an empty list is drawn and shown as one empty event, which then fills in.
    bool emptyLabel = false;
    for (const auto& label : editor->curRenderedNoteType->members)
        if (label && label->text() == "Event:  (1200 ms)\nValue 1: \nValue 2: ") emptyLabel = true;
    EXPECT_TRUE(emptyLabel);
    selectAt(1200, 0);
    EXPECT_EQ(selectedEventLine(), "Selected Event: 1 / 1");
    EXPECT_EQ(editor->eventDropDown->selectedLabel(), "");
    choose(*editor->eventDropDown, "Hey!");
    EXPECT_EQ(namesOf(events.at(1)), (std::vector<std::string>{"Hey!"}));
}
