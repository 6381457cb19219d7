#pragma once

#include "core/Dynamic.h"

#include <map>
#include <string>

// The chart editor's edits of a chart record, apart from the screen that offers them: the
// Song and Section tabs', the notes and events placed and removed on the grid, and the whole
// song cleared. The editor gives each the record (`_song`), the section and the times it works out
// from the chart's tempo; each changes only the record, and the editor redraws its grid after.
namespace ChartEdits {

// A stretch of the song in milliseconds: [start, end).
struct Span {
    double start = 0;
    double end = 0;
};

// What Copy Section keeps: the notes of section `sec` as they are, then each event in `span` as
// a row [time, -1, [[name, value 1, value 2], ...]].
Dynamic copySection(const Dynamic& song, int sec, Span span);
// Adds the kept notes (when `notes`) to section `sec` and the kept events (when `events`) to the
// song, each `shift` ms later than it was copied.
void pasteSection(Dynamic& song, int sec, const Dynamic& clip, double shift, bool notes, bool events);
// Empties section `sec` of its notes (when `notes`) and the song of its events in `span` (when
// `events`).
void clearSection(Dynamic& song, int sec, Span span, bool notes, bool events);
// Moves each note of section `sec` to the other side's same lane.
void swapSection(Dynamic& song, int sec);
// Copies the notes of section `source` into section `target` and the events in `sourceSpan`,
// each `shift` ms later. Both sections must exist.
void copyLastSection(Dynamic& song, int source, int target, double shift, Span sourceSpan);
// Gives each note of section `sec` a twin on the other side.
void duetNotes(Dynamic& song, int sec);
// Turns each note of section `sec` to the mirrored lane of its own side.
void mirrorNotes(Dynamic& song, int sec);

// Whether a row lies at exactly `time` (a NaN matches nothing), and in `column`: how the notes
// drawn on the grid find their rows.
bool rowAt(const Dynamic& row, double time);
bool rowAt(const Dynamic& row, double time, int column);

// A row the grid draws: an event row (no sustain), or a note row in one of the eight columns. A
// note row of a column past them (a mod's chart may hold one) has no cell on the grid: drawn, it
// would land on the tab box, where a click meant for a widget would delete it. The row stays in
// the chart.
bool inLanes(const Dynamic& row);

// Adds the note row [time, column, 0, type] to section `sec` and gives it back; null when the
// section has no note list.
Dynamic addNote(Dynamic& song, int sec, double time, int column, const Dynamic& type);
// Adds the event row [time, [[name, value 1, value 2]]] to the song (its list made when it has
// none) and gives it back.
Dynamic addEvent(Dynamic& song, double time, const std::string& name, const std::string& value1,
                 const std::string& value2);
// Removes the first note row of section `sec` at exactly `time` in `column`, the first event
// row at exactly `time`; each gives back the row removed, null when none matched.
Dynamic deleteNote(Dynamic& song, int sec, double time, int column);
Dynamic deleteEvent(Dynamic& song, double time);
// Empties every section of its notes; sets the song's events to an empty list.
void clearNotes(Dynamic& song);
void clearEvents(Dynamic& song);

// A field of the song itself (title, tempo, speed, characters, stage, skins, voices), or of
// section `sec`; each changes nothing when the record is not an object (a chart may be any
// value a file or a script gave it). The song's field taken out again: a note texture that
// could not be found, where the chart had none before.
void setSongField(Dynamic& song, const char* key, const Dynamic& value);
void removeSongField(Dynamic& song, const char* key);
void setSectionField(Dynamic& song, int sec, const char* key, const Dynamic& value);
// The song's events in place of its own (an events file loaded into the chart).
void setEvents(Dynamic& song, const Dynamic& events);
// Empty note and event lists for a chart read without them: the other edits add to those lists.
void giveLists(Dynamic& song);

// Rows by their time (element 0; one that is not a number counts as 0): -1, 0 or 1. The song's
// events put in that order, rows of the same time kept as they stand, as a save writes them.
int byTime(const Dynamic& a, const Dynamic& b);
void sortEvents(Dynamic& song);

// Appends a section of `sectionBeats` beats at the song's tempo, on the player's side, with no
// notes (the song's section list made when it has none).
void addSection(Dynamic& song, double sectionBeats);

// The selected row's parts, as the Note and Events tabs and the grid change them; `row` is a row
// of the song, changed where it stands.
// Element 0, the time; a time that is not a number is 0.
void setTime(const Dynamic& row, double time);
// Element 2 of a note row (three elements or more); false, changing nothing, for another row.
bool setSustain(const Dynamic& note, double length);
// Element 3, the note's type (a name, or null), the row grown to hold it.
void setNoteType(const Dynamic& note, const Dynamic& type);
// Field `field` (0 the name, 1 and 2 the values) of entry `entry` of an event row, the entry
// grown to hold it; false, changing nothing, when the row has no such entry.
bool setEventField(const Dynamic& row, int entry, int field, const Dynamic& value);
// Appends the empty entry ["", "", ""] to an event row.
void addEventEntry(const Dynamic& row);
// Takes entry `entry` out of an event row; the row's last entry goes with the row itself, out of
// the song's events, as a row never keeps an empty list. True when the row went.
bool removeEventEntry(Dynamic& song, const Dynamic& row, int entry);

// Gives each note row of section `sec` that the grid draws a type name in place of what older charts hold: a fourth
// element that is not a text becomes `names`' entry for it read as a number (a missing one
// counts as 0; null when `names` has none), and a null or empty name is taken out of the row.
// The editor names the rows of the sections it shows, so its drawing reads them as they are.
void nameNoteTypes(Dynamic& song, int sec, const std::map<int, std::string>& names);

}  // namespace ChartEdits
