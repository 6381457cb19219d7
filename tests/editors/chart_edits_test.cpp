#include "editors/ChartEdits.h"

#include "core/Json.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Two sections of notes and three events: the song every edit below starts from.
const char* const SONG = R"({
    "notes": [
        {"sectionNotes": [[0, 1, 0], [250, 5, 100, "Alt Animation"]]},
        {"sectionNotes": [[1000, 3, 0]]}
    ],
    "events": [[100, [["Hey!", "BF", "0.6"]]], [900, [["Hey!", "", ""]]], [1200, [["Kill Henchmen", "", ""]]]]
})";

Dynamic song() { return Json::parse(SONG).value; }

std::string text(const Dynamic& value) { return Json::stringify(value); }

}  // namespace

// Each edit as a song in and a song out: what the Section tab, the grid and the file menu do to
// the chart record, with nothing of the screen around them.
TEST(ChartEdits, EachEditChangesTheSongAsItSays) {
    struct Case {
        const char* name;
        std::function<void(Dynamic&)> edit;
        const char* notesOut;
        const char* eventsOut;
    };
    const ChartEdits::Span firstSection{0, 1000};
    const Case cases[] = {
        {"paste the first section onto the second, 1000 ms on",
         [&](Dynamic& s) {
             const Dynamic clip = ChartEdits::copySection(s, 0, firstSection);
             ChartEdits::pasteSection(s, 1, clip, 1000, true, true);
         },
         R"([{"sectionNotes":[[0,1,0],[250,5,100,"Alt Animation"]]},)"
         R"({"sectionNotes":[[1000,3,0],[1000,1,0,null],[1250,5,100,"Alt Animation"]]}])",
         R"([[100,[["Hey!","BF","0.6"]]],[900,[["Hey!","",""]]],[1200,[["Kill Henchmen","",""]]],)"
         R"([1100,[["Hey!","BF","0.6"]]],[1900,[["Hey!","",""]]]])"},
        {"paste events only",
         [&](Dynamic& s) {
             const Dynamic clip = ChartEdits::copySection(s, 0, firstSection);
             ChartEdits::pasteSection(s, 1, clip, 1000, false, true);
         },
         R"([{"sectionNotes":[[0,1,0],[250,5,100,"Alt Animation"]]},{"sectionNotes":[[1000,3,0]]}])",
         R"([[100,[["Hey!","BF","0.6"]]],[900,[["Hey!","",""]]],[1200,[["Kill Henchmen","",""]]],)"
         R"([1100,[["Hey!","BF","0.6"]]],[1900,[["Hey!","",""]]]])"},
        {"clear the first section's notes and events",
         [&](Dynamic& s) { ChartEdits::clearSection(s, 0, firstSection, true, true); },
         R"([{"sectionNotes":[]},{"sectionNotes":[[1000,3,0]]}])", R"([[1200,[["Kill Henchmen","",""]]]])"},
        {"clear the first section's events only",
         [&](Dynamic& s) { ChartEdits::clearSection(s, 0, firstSection, false, true); },
         R"([{"sectionNotes":[[0,1,0],[250,5,100,"Alt Animation"]]},{"sectionNotes":[[1000,3,0]]}])",
         R"([[1200,[["Kill Henchmen","",""]]]])"},
        {"swap the first section's sides", [&](Dynamic& s) { ChartEdits::swapSection(s, 0); },
         R"([{"sectionNotes":[[0,5,0],[250,1,100,"Alt Animation"]]},{"sectionNotes":[[1000,3,0]]}])", nullptr},
        {"copy the last section into the second, 1000 ms on",
         [&](Dynamic& s) { ChartEdits::copyLastSection(s, 0, 1, 1000, firstSection); },
         R"([{"sectionNotes":[[0,1,0],[250,5,100,"Alt Animation"]]},)"
         R"({"sectionNotes":[[1000,3,0],[1000,1,0,null],[1250,5,100,"Alt Animation"]]}])",
         R"([[100,[["Hey!","BF","0.6"]]],[900,[["Hey!","",""]]],[1200,[["Kill Henchmen","",""]]],)"
         R"([1100,[["Hey!","BF","0.6"]]],[1900,[["Hey!","",""]]]])"},
        {"duet the first section", [&](Dynamic& s) { ChartEdits::duetNotes(s, 0); },
         R"([{"sectionNotes":[[0,1,0],[250,5,100,"Alt Animation"],[0,5,0,null],[250,1,100,"Alt Animation"]]},)"
         R"({"sectionNotes":[[1000,3,0]]}])",
         nullptr},
        {"mirror the first section", [&](Dynamic& s) { ChartEdits::mirrorNotes(s, 0); },
         R"([{"sectionNotes":[[0,2,0],[250,6,100,"Alt Animation"]]},{"sectionNotes":[[1000,3,0]]}])", nullptr},
        {"add a note to the second section",
         [&](Dynamic& s) {
             const Dynamic row = ChartEdits::addNote(s, 1, 1500, 6, Dynamic("Hurt Note"));
             EXPECT_EQ(text(row), R"([1500,6,0,"Hurt Note"])");
         },
         R"([{"sectionNotes":[[0,1,0],[250,5,100,"Alt Animation"]]},{"sectionNotes":[[1000,3,0],[1500,6,0,"Hurt Note"]]}])",
         nullptr},
        {"a note for a section that is not there",
         [&](Dynamic& s) { EXPECT_TRUE(ChartEdits::addNote(s, 7, 1500, 6, Dynamic()).isNull()); }, nullptr, nullptr},
        {"add an event",
         [&](Dynamic& s) {
             const Dynamic row = ChartEdits::addEvent(s, 500, "Play Animation", "hey", "bf");
             EXPECT_EQ(text(row), R"([500,[["Play Animation","hey","bf"]]])");
         },
         nullptr,
         R"([[100,[["Hey!","BF","0.6"]]],[900,[["Hey!","",""]]],[1200,[["Kill Henchmen","",""]]],)"
         R"([500,[["Play Animation","hey","bf"]]]])"},
        {"delete a note by its time and column",
         [&](Dynamic& s) {
             EXPECT_TRUE(ChartEdits::deleteNote(s, 0, 250, 1).isNull()) << "the wrong column";
             EXPECT_EQ(text(ChartEdits::deleteNote(s, 0, 250, 5)), R"([250,5,100,"Alt Animation"])");
         },
         R"([{"sectionNotes":[[0,1,0]]},{"sectionNotes":[[1000,3,0]]}])", nullptr},
        {"delete an event by its time",
         [&](Dynamic& s) {
             EXPECT_TRUE(ChartEdits::deleteEvent(s, 901).isNull());
             EXPECT_EQ(text(ChartEdits::deleteEvent(s, 900)), R"([900,[["Hey!","",""]]])");
         },
         nullptr, R"([[100,[["Hey!","BF","0.6"]]],[1200,[["Kill Henchmen","",""]]]])"},
        {"clear the song's notes", [&](Dynamic& s) { ChartEdits::clearNotes(s); },
         R"([{"sectionNotes":[]},{"sectionNotes":[]}])", nullptr},
        {"clear the song's events", [&](Dynamic& s) { ChartEdits::clearEvents(s); }, nullptr, "[]"},
    };
    const Dynamic original = song();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dynamic s = song();
        c.edit(s);
        EXPECT_EQ(text(s["notes"]), c.notesOut ? std::string(c.notesOut) : text(original["notes"]));
        EXPECT_EQ(text(s["events"]), c.eventsOut ? std::string(c.eventsOut) : text(original["events"]));
    }
}

// A song read from a file may lack a list or hold a row of the wrong kind: the edits pass over
// what is not there rather than fail.
TEST(ChartEdits, AMissingListOrAStrayRowChangesNothingElse) {
    Dynamic s = Json::parse(R"({"notes": [{"sectionNotes": [7, [null, 2, 0], [0, 2, 0]]}, {}]})").value;
    EXPECT_TRUE(ChartEdits::deleteEvent(s, 0).isNull());
    EXPECT_TRUE(ChartEdits::deleteNote(s, 1, 0, 2).isNull());
    EXPECT_EQ(text(ChartEdits::deleteNote(s, 0, 0, 2)), "[0,2,0]") << "the row without a time matches nothing";
    ChartEdits::swapSection(s, 1);
    ChartEdits::mirrorNotes(s, 0);
    EXPECT_EQ(text(s["notes"]), R"([{"sectionNotes":[7,[null,1,0]]},{}])");
    const Dynamic row = ChartEdits::addEvent(s, 10, "Hey!", "", "");
    EXPECT_EQ(text(s["events"]), R"([[10,[["Hey!","",""]]]])") << "the list is made when the song has none";
    EXPECT_EQ(row.identity(), s["events"].at(0).identity());
}
