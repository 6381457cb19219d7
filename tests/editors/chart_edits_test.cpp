/*
 * Runs single chart edits on small songs given as JSON text and compares the song's text
 * afterwards, with no editor opened. Most tests are tables: a case holds its input or an edit to
 * call, with the text expected, and a loop at the end parses a fresh song, applies the edit and
 * compares. Since the comparison is of written-out text, the order of rows, the number of elements
 * in a row and an added null all count. Edits that are given a row instead of the song rely on the
 * row being a shared handle, so that changing it changes the song it was fetched from.
 */
#include "editors/ChartEdits.h"

#include "core/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace {

// Two sections of notes and three events: the song every edit below starts from.
const char* const SONG = R"({
    "bpm": 150,
    "notes": [
        {"sectionNotes": [[0, 1, 0], [250, 5, 100, "Alt Animation"]]},
        {"sectionNotes": [[1000, 3, 0]]}
    ],
    "events": [[100, [["Hey!", "BF", "0.6"]]], [900, [["Hey!", "", ""]]], [1200, [["Kill Henchmen", "", ""]]]]
})";

// Parses anew on each call, so what one case does to its song cannot reach the next case or the
// `original` it is measured against.
Dynamic song() { return Json::parse(SONG).value; }

// Gives the compact form the expected strings are written in: no spaces, and a whole number
// without a fraction, so a 3.0 put into a song reads back as 3.
std::string text(const Dynamic& value) { return Json::stringify(value); }

// Note row `i` of section `sec`, as the editor holds its selection: the row in the song itself.
Dynamic note(const Dynamic& song, int sec, int i) { return song["notes"].at(sec)["sectionNotes"].at(i); }

}  // namespace

// Each edit as a song in and a song out: what the Section tab, the grid and the file menu do to
// the chart record, with nothing of the screen around them.
TEST(ChartEdits, EachEditChangesTheSongAsItSays) {
    // A null `notesOut` or `eventsOut` says that the list must come out as it stood in SONG, so a
    // case spells out only what its edit changes, yet both lists are compared each time.
    struct Case {
        const char* name;
        std::function<void(Dynamic&)> edit;
        const char* notesOut;
        const char* eventsOut;
    };
    // Times from 0 to 1000: the events at 100 and 900 fall inside and the one at 1200 outside,
    // which is why the copy and clear cases act on two of the three events.
    const ChartEdits::Span firstSection{0, 1000};
    // A side is four columns wide. Swapping moves a note to the same place on the other side, so
    // column 1 becomes 5 and 5 becomes 1; mirroring reverses the order within a side, so 1 becomes
    // 2 and 5 becomes 6. A duet keeps the rows it finds and appends twins in the swapped columns.
    const Case cases[] = {
        {"paste the first section onto the second, 1000 ms on",
         [&](Dynamic& s) {
             const Dynamic clip = ChartEdits::copySection(s, 0, firstSection);
             // The 1000 is added to each copied time: notes at 0 and 250 land at 1000 and 1250,
             // events at 100 and 900 at 1100 and 1900. Copies go on the end without sorting, which
             // leaves 1100 after 1200, and a note of three elements gains a null fourth. The two
             // flags choose notes and events, in that order.
             ChartEdits::pasteSection(s, 1, clip, 1000, true, true);
         },
         R"([{"sectionNotes":[[0,1,0],[250,5,100,"Alt Animation"]]},)"
         R"({"sectionNotes":[[1000,3,0],[1000,1,0,null],[1250,5,100,"Alt Animation"]]}])",
         R"([[100,[["Hey!","BF","0.6"]]],[900,[["Hey!","",""]]],[1200,[["Kill Henchmen","",""]]],)"
         R"([1100,[["Hey!","BF","0.6"]]],[1900,[["Hey!","",""]]]])"},
        {"paste events only",
         [&](Dynamic& s) {
             const Dynamic clip = ChartEdits::copySection(s, 0, firstSection);
             // Only the notes flag differs from the case above, so the second section must keep
             // its single row while the events still arrive.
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
             // The call takes a time, a column and a type but no sustain, so the new row starts
             // with a sustain of 0. The returned row is checked here, the list it joined by
             // `notesOut`.
             const Dynamic row = ChartEdits::addNote(s, 1, 1500, 6, Dynamic("Hurt Note"));
             EXPECT_EQ(text(row), R"([1500,6,0,"Hurt Note"])");
         },
         R"([{"sectionNotes":[[0,1,0],[250,5,100,"Alt Animation"]]},{"sectionNotes":[[1000,3,0],[1500,6,0,"Hurt Note"]]}])",
         nullptr},
        {"a note for a section that is not there",
         [&](Dynamic& s) { EXPECT_TRUE(ChartEdits::addNote(s, 7, 1500, 6, Dynamic()).isNull()); }, nullptr, nullptr},
        {"add an event",
         [&](Dynamic& s) {
             // The row is appended although 500 lies before 900; putting events in order of time
             // is left to sortEvents.
             const Dynamic row = ChartEdits::addEvent(s, 500, "Play Animation", "hey", "bf");
             EXPECT_EQ(text(row), R"([500,[["Play Animation","hey","bf"]]])");
         },
         nullptr,
         R"([[100,[["Hey!","BF","0.6"]]],[900,[["Hey!","",""]]],[1200,[["Kill Henchmen","",""]]],)"
         R"([500,[["Play Animation","hey","bf"]]]])"},
        {"delete a note by its time and column",
         [&](Dynamic& s) {
             // A note is found by time and column together. There is a note at 250, but in column
             // 5, so asking for column 1 returns null and must take nothing out; the next call
             // returns the row it removed.
             EXPECT_TRUE(ChartEdits::deleteNote(s, 0, 250, 1).isNull()) << "the wrong column";
             EXPECT_EQ(text(ChartEdits::deleteNote(s, 0, 250, 5)), R"([250,5,100,"Alt Animation"])");
         },
         R"([{"sectionNotes":[[0,1,0]]},{"sectionNotes":[[1000,3,0]]}])", nullptr},
        {"delete an event by its time",
         [&](Dynamic& s) {
             // An event is found by its time alone, and 1 ms off is already a miss: 901 does not
             // take the row at 900.
             EXPECT_TRUE(ChartEdits::deleteEvent(s, 901).isNull());
             EXPECT_EQ(text(ChartEdits::deleteEvent(s, 900)), R"([900,[["Hey!","",""]]])");
         },
         nullptr, R"([[100,[["Hey!","BF","0.6"]]],[1200,[["Kill Henchmen","",""]]]])"},
        {"clear the song's notes", [&](Dynamic& s) { ChartEdits::clearNotes(s); },
         R"([{"sectionNotes":[]},{"sectionNotes":[]}])", nullptr},
        {"clear the song's events", [&](Dynamic& s) { ChartEdits::clearEvents(s); }, nullptr, "[]"},
        {"add a section of three beats", [&](Dynamic& s) { ChartEdits::addSection(s, 3); },
         R"([{"sectionNotes":[[0,1,0],[250,5,100,"Alt Animation"]]},{"sectionNotes":[[1000,3,0]]},)"
         R"({"sectionBeats":3,"bpm":150,"changeBPM":false,"mustHitSection":true,"gfSection":false,)"
         R"("sectionNotes":[],"typeOfSection":0,"altAnim":false}])",
         nullptr},
        {"move a note, and one to a time that is not a number",
         [&](Dynamic& s) {
             ChartEdits::setTime(note(s, 0, 1), 300);
             // JSON has no way to write NaN, so a time that is not a number has to end up as 0 in
             // the row.
             ChartEdits::setTime(note(s, 1, 0), std::nan(""));
         },
         R"([{"sectionNotes":[[0,1,0],[300,5,100,"Alt Animation"]]},{"sectionNotes":[[0,3,0]]}])", nullptr},
        {"move an event", [&](Dynamic& s) { ChartEdits::setTime(s["events"].at(2), 950); }, nullptr,
         R"([[100,[["Hey!","BF","0.6"]]],[900,[["Hey!","",""]]],[950,[["Kill Henchmen","",""]]]])"},
        {"lengthen a note's sustain; an event row has none",
         [&](Dynamic& s) {
             EXPECT_TRUE(ChartEdits::setSustain(note(s, 0, 0), 400));
             // An event row is a time and a list of entries, with no third element to hold a
             // sustain. The call answers false, and the null `eventsOut` checks that the row was
             // not lengthened to make room.
             EXPECT_FALSE(ChartEdits::setSustain(s["events"].at(0), 400));
         },
         R"([{"sectionNotes":[[0,1,400],[250,5,100,"Alt Animation"]]},{"sectionNotes":[[1000,3,0]]}])", nullptr},
        {"retype a note without a type and one with a type",
         [&](Dynamic& s) {
             // A row of three elements grows a fourth for its type. A null type overwrites the
             // fourth element and leaves the row at four; taking the element out altogether is
             // what nameNoteTypes does.
             ChartEdits::setNoteType(note(s, 0, 0), Dynamic("Hurt Note"));
             ChartEdits::setNoteType(note(s, 0, 1), Dynamic());
         },
         R"([{"sectionNotes":[[0,1,0,"Hurt Note"],[250,5,100,null]]},{"sectionNotes":[[1000,3,0]]}])", nullptr},
        {"change an event's name and values; a row's missing entry changes nothing",
         [&](Dynamic& s) {
             const Dynamic first = s["events"].at(0);
             // The first number picks the entry within the row and the second the element within
             // the entry: 0 is the name, 1 and 2 are the values.
             EXPECT_TRUE(ChartEdits::setEventField(first, 0, 0, Dynamic("Play Animation")));
             EXPECT_TRUE(ChartEdits::setEventField(first, 0, 2, Dynamic("1")));
             EXPECT_TRUE(ChartEdits::setEventField(s["events"].at(1), 0, 1, Dynamic("GF")));
             // The row has one entry, so 1 is past its end and -1 before its start, and a note row
             // holds a column number where the list of entries would be. Each call answers false
             // and writes nothing.
             EXPECT_FALSE(ChartEdits::setEventField(first, 1, 1, Dynamic("x")));
             EXPECT_FALSE(ChartEdits::setEventField(first, -1, 1, Dynamic("x")));
             EXPECT_FALSE(ChartEdits::setEventField(note(s, 0, 0), 0, 1, Dynamic("x")));
         },
         R"([{"sectionNotes":[[0,1,0],[250,5,100,"Alt Animation"]]},{"sectionNotes":[[1000,3,0]]}])",
         R"([[100,[["Play Animation","BF","1"]]],[900,[["Hey!","GF",""]]],[1200,[["Kill Henchmen","",""]]]])"},
        {"add an entry to an event row, then take the first out",
         [&](Dynamic& s) {
             // One handle serves all the calls below, so the entry that addEventEntry appends can
             // be seen through `row` at once.
             const Dynamic row = s["events"].at(0);
             ChartEdits::addEventEntry(row);
             EXPECT_EQ(text(row), R"([100,[["Hey!","BF","0.6"],["","",""]]])");
             EXPECT_FALSE(ChartEdits::removeEventEntry(s, row, 5)) << "no such entry";
             // False means here that the row is still in the song, not that nothing was removed:
             // entry 0 is gone and the blank entry has taken its place. True is the answer when
             // the last entry goes and takes the row with it, as in the final case of this table.
             EXPECT_FALSE(ChartEdits::removeEventEntry(s, row, 0)) << "the row keeps its other entry";
         },
         nullptr, R"([[100,[["","",""]]],[900,[["Hey!","",""]]],[1200,[["Kill Henchmen","",""]]]])"},
        {"sort the events by time, rows of one time as they stood",
         [&](Dynamic& s) {
             // The times 100, 900 and 1200 become 950, 900 and 900. "Hey!" stood before "Kill
             // Henchmen" among the two rows now at 900, and only a stable sort is sure to keep
             // them so.
             ChartEdits::setTime(s["events"].at(2), 900);
             ChartEdits::setTime(s["events"].at(0), 950);
             ChartEdits::sortEvents(s);
         },
         nullptr, R"([[900,[["Hey!","",""]]],[900,[["Kill Henchmen","",""]]],[950,[["Hey!","BF","0.6"]]]])"},
        {"take out an event row's only entry: the row goes",
         [&](Dynamic& s) { EXPECT_TRUE(ChartEdits::removeEventEntry(s, s["events"].at(1), 0)); }, nullptr,
         R"([[100,[["Hey!","BF","0.6"]]],[1200,[["Kill Henchmen","",""]]]])"},
    };
    const Dynamic original = song();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dynamic s = song();
        c.edit(s);
        // The pointer is tested before a string is made of it, because std::string must not be
        // built from a null pointer.
        EXPECT_EQ(text(s["notes"]), c.notesOut ? std::string(c.notesOut) : text(original["notes"]));
        EXPECT_EQ(text(s["events"]), c.eventsOut ? std::string(c.eventsOut) : text(original["events"]));
    }
}

// A mod's chart may keep more in a row than the editor knows of: every copy of a row keeps all of
// it, a note's fifth element and an event entry's fourth alike.
TEST(ChartEdits, EveryCopyKeepsTheElementsOfARowItDoesNotKnow) {
    // The second section starts empty and there is a single event, so whatever the edits leave in
    // that section, or at event index 1, is a copy. A copy rebuilt from the known elements alone
    // would lose "mine".
    const char* const extra = R"({"notes": [{"sectionNotes": [[250, 5, 100, "Alt Animation", "mine"]]},
        {"sectionNotes": []}], "events": [[100, [["Hey!", "BF", "0.6", "mine"]]]]})";
    struct Case {
        const char* name;
        std::function<void(Dynamic&)> edit;
        const char* secondSection;
        const char* addedEvent;
    };
    const ChartEdits::Span first{0, 1000};
    const Case cases[] = {
        {"copy the last section", [&](Dynamic& s) { ChartEdits::copyLastSection(s, 0, 1, 1000, first); },
         R"([[1250,5,100,"Alt Animation","mine"]])", R"([1100,[["Hey!","BF","0.6","mine"]]])"},
        {"copy and paste a section",
         [&](Dynamic& s) { ChartEdits::pasteSection(s, 1, ChartEdits::copySection(s, 0, first), 1000, true, true); },
         R"([[1250,5,100,"Alt Animation","mine"]])", R"([1100,[["Hey!","BF","0.6","mine"]]])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dynamic s = Json::parse(extra).value;
        c.edit(s);
        EXPECT_EQ(text(s["notes"].at(1)["sectionNotes"]), c.secondSection);
        EXPECT_EQ(text(s["events"].at(1)), c.addedEvent);
    }
    // A duet puts its copy in the section it reads from, so it is checked apart from the table,
    // which looks at the second section. The twin follows the original at index 1, its column
    // moved from 5 to 1.
    Dynamic s = Json::parse(extra).value;
    ChartEdits::duetNotes(s, 0);
    EXPECT_EQ(text(note(s, 0, 1)), R"([250,1,100,"Alt Animation","mine"])") << "a duet's twin";
}

// A song read from a file may lack a list or hold a row of the wrong kind: the edits pass over
// what is not there rather than fail.
TEST(ChartEdits, AMissingListOrAStrayRowChangesNothingElse) {
    // Section 0 holds a bare number, a row whose time is null and an ordinary row; section 1 has
    // no note list, and the song has no events.
    Dynamic s = Json::parse(R"({"notes": [{"sectionNotes": [7, [null, 2, 0], [0, 2, 0]]}, {}]})").value;
    EXPECT_TRUE(ChartEdits::deleteEvent(s, 0).isNull());
    EXPECT_TRUE(ChartEdits::deleteNote(s, 1, 0, 2).isNull());
    // Both array rows are in column 2, so the time alone tells them apart. If null were read as 0,
    // the row before the right one would be taken.
    EXPECT_EQ(text(ChartEdits::deleteNote(s, 0, 0, 2)), "[0,2,0]") << "the row without a time matches nothing";
    ChartEdits::swapSection(s, 1);
    ChartEdits::mirrorNotes(s, 0);
    // Swapping section 1 must not give it an empty list, and mirroring section 0 passes over the 7
    // while still moving the row with the null time from column 2 to 1.
    EXPECT_EQ(text(s["notes"]), R"([{"sectionNotes":[7,[null,1,0]]},{}])");
    const Dynamic row = ChartEdits::addEvent(s, 10, "Hey!", "", "");
    EXPECT_EQ(text(s["events"]), R"([[10,[["Hey!","",""]]]])") << "the list is made when the song has none";
    // Comparing identity instead of text shows that the caller gets the row in the list and not a
    // copy, so later edits through it reach the song.
    EXPECT_EQ(row.identity(), s["events"].at(0).identity());
}

// Older charts give a note's type as its number in the Note tab's list; the rows the editor shows
// are named before they are drawn, and a note of no type keeps no type element.
TEST(ChartEdits, NoteTypeNumbersBecomeTheirNames) {
    // There is no entry for 9, so a row of that type is treated like one of type 0 and loses the
    // type.
    const std::map<int, std::string> names = {{0, ""}, {1, "Alt Animation"}, {2, "Hey!"}, {6, "Spooky"}};
    struct Case {
        const char* row;
        const char* named;
    };
    // Numbers and booleans are looked up by their whole part, so 1.7 and true both count as 1,
    // while a string such as "2" is already a name and stays. In the row that begins with null,
    // the unknown 9 turns into null too, and the search for a null to remove meets the time first.
    const Case cases[] = {
        {R"([0,1,0,2])", R"([0,1,0,"Hey!"])"},
        {R"([0,1,0,6])", R"([0,1,0,"Spooky"])"},
        {R"([0,1,0,"2"])", R"([0,1,0,"2"])"},
        {R"([0,1,0,"Hurt Note"])", R"([0,1,0,"Hurt Note"])"},
        {R"([0,1,0])", R"([0,1,0])"},
        {R"([0,1,0,0])", R"([0,1,0])"},
        {R"([0,1,0,""])", R"([0,1,0])"},
        {R"([0,1,0,null])", R"([0,1,0])"},
        {R"([0,1,0,9])", R"([0,1,0])"},
        {R"([0,1,0,true])", R"([0,1,0,"Alt Animation"])"},
        {R"([0,1,0,1.7])", R"([0,1,0,"Alt Animation"])"},
        // The first element equal to the empty name is the one taken out.
        {R"([null,1,0,9])", R"([1,0,null])"},
        {R"([0,1,0,0,"extra"])", R"([0,1,0,"extra"])"},
        // Rows the grid does not draw keep what they hold.
        {R"([0,9,0,2])", R"([0,9,0,2])"},
        {R"([0,-1,"Hey!","BF",""])", R"([0,-1,"Hey!","BF",""])"},
        {R"([0,[["Hey!","",""]]])", R"([0,[["Hey!","",""]]])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Dynamic s = Json::parse(std::string(R"({"notes": [{"sectionNotes": [)") + c.row + "]}]}").value;
        ChartEdits::nameNoteTypes(s, 0, names);
        EXPECT_EQ(text(note(s, 0, 0)), c.named);
    }
    // Neither a section without a note list nor an index past the last section may fail or add
    // anything to the song.
    Dynamic none = Json::parse(R"({"notes": [{}]})").value;
    ChartEdits::nameNoteTypes(none, 0, names);
    ChartEdits::nameNoteTypes(none, 3, names);
    EXPECT_EQ(text(none), R"({"notes":[{}]})");
}

// The Song and Section tabs' own fields, and the lists a chart read without them is given: each
// written where it says, and a record that is not an object (a section past the last, a chart a
// script made a number) is left as it is.
TEST(ChartEdits, SongAndSectionFieldsAreWrittenWhereTheySay) {
    Dynamic s = song();
    ChartEdits::setSongField(s, "song", Dynamic("My Song"));
    ChartEdits::setSongField(s, "bpm", Dynamic(121.5));
    ChartEdits::setSongField(s, "arrowSkin", Dynamic("NOTE_pixel"));
    ChartEdits::removeSongField(s, "arrowSkin");
    ChartEdits::removeSongField(s, "noSuchField");
    ChartEdits::setSectionField(s, 1, "mustHitSection", Dynamic(false));
    ChartEdits::setSectionField(s, 1, "sectionBeats", Dynamic(3.0));
    // The song has sections 0 and 1 only, so 2 and -1 name none. The text compared below shows
    // that no section is added for them and that neither write lands in another section.
    ChartEdits::setSectionField(s, 2, "altAnim", Dynamic(true));
    ChartEdits::setSectionField(s, -1, "altAnim", Dynamic(true));
    EXPECT_EQ(text(s["song"]), R"("My Song")");
    EXPECT_EQ(text(s["bpm"]), "121.5");
    // A key left behind with a null value would still be in the object, so the check asks for the
    // key itself.
    EXPECT_FALSE(s.asObject().has("arrowSkin"));
    EXPECT_EQ(text(s["notes"]), R"([{"sectionNotes":[[0,1,0],[250,5,100,"Alt Animation"]]},)"
                                R"({"sectionNotes":[[1000,3,0]],"mustHitSection":false,"sectionBeats":3}])");

    const Dynamic loaded = Json::parse(R"([[5, [["Hey!", "", ""]]]])").value;
    ChartEdits::setEvents(s, loaded);
    EXPECT_EQ(s["events"].identity(), loaded.identity()) << "the loaded list is the chart's own";

    // A value of the wrong kind counts as a missing list: the 3 is replaced by an empty list, and
    // the absent events get one too.
    Dynamic bare = Json::parse(R"({"notes": 3})").value;
    ChartEdits::giveLists(bare);
    EXPECT_EQ(text(bare), R"({"notes":[],"events":[]})");
    Dynamic full = song();
    const void* notes = full["notes"].identity();
    ChartEdits::giveLists(full);
    EXPECT_EQ(full["notes"].identity(), notes) << "lists already there are kept";

    // An array is among these because it is no more a record with named fields than a number or a
    // string is. Comparing with a fresh parse of the same text shows that none of the five calls
    // changed the value or turned it into an object.
    for (const char* other : {"7", "null", R"("chart")", "[1, 2]"}) {
        SCOPED_TRACE(other);
        Dynamic chart = Json::parse(other).value;
        ChartEdits::setSongField(chart, "song", Dynamic("x"));
        ChartEdits::removeSongField(chart, "song");
        ChartEdits::setSectionField(chart, 0, "altAnim", Dynamic(true));
        ChartEdits::setEvents(chart, Dynamic::array());
        ChartEdits::giveLists(chart);
        EXPECT_EQ(text(chart), text(Json::parse(other).value));
    }
}
