/*
 * Changes a chart held as a Dynamic record: notes sit in lists inside the sections, events in one
 * list on the song. A Dynamic that holds an array or object is a handle to shared data, so an edit
 * made through a const reference or a local handle lands in the chart itself. Where a row must
 * stand apart, as in pasting or duetting, the row copying helpers make a new one first. Rows tell
 * their kind by shape: a null third element marks an event, and in a copied section a negative
 * second element does.
 */
#include "editors/ChartEdits.h"

#include <algorithm>
#include <cmath>

namespace ChartEdits {

namespace {

// The local handle dies on return, but the section still holds the same list, so the pointer stays
// good until sectionNotes is replaced. Null when the section has no list.
const DynArray* rowsIn(const Dynamic& song, int sec) {
    const Dynamic rows = song["notes"].at(sec)["sectionNotes"];
    return rows.isArray() ? &rows.asArray() : nullptr;
}

// The song is the caller's to change, and so are its lists.
DynArray* rowsOf(Dynamic& song, int sec) { return const_cast<DynArray*>(rowsIn(song, sec)); }

// Takes the first row that `matches` out of `rows` and gives it back.
template <class Match> Dynamic removeFirst(DynArray& rows, Match matches) {
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (!it->isArray() || !matches(*it)) continue;
        Dynamic removed = *it;
        rows.erase(it);
        return removed;
    }
    return Dynamic();
}

// A row standing apart from the one it came from, with every element it holds: a mod's chart may
// keep more in a row than the editor knows of. At least `least` elements, the missing ones null.
Dynamic rowCopy(const Dynamic& r, size_t least) {
    // Copies one level: a number or text put into the copy leaves the source row alone, while an
    // array kept inside the row would still be shared.
    DynArray out = r.isArray() ? r.asArray() : DynArray();
    if (out.size() < least) out.resize(least);
    return Dynamic::array(std::move(out));
}

// A note row [time, column, sustain, type, ...] moved to `time`.
Dynamic noteCopy(const Dynamic& r, double time) {
    Dynamic copy = rowCopy(r, 4);
    copy.asArray()[0] = Dynamic(time);
    return copy;
}

// [[name, value 1, value 2, ...], ...] copied entry by entry.
Dynamic eventsCopy(const Dynamic& list) {
    DynArray out;
    if (list.isArray())
        for (const Dynamic& e : list.asArray()) out.push_back(rowCopy(e, 3));
    return Dynamic::array(std::move(out));
}

// An event entry lies in the span by its time; one without a time lies nowhere.
bool within(const Dynamic& entry, Span span) {
    // With a span of [2000, 4000) an entry at 4000 belongs to the next section, so neighbouring
    // spans do not both claim it. A NaN time fails the comparisons and lies nowhere.
    const Dynamic t = entry.at(0);
    return t.isNumber() && t.toFloat() >= span.start && t.toFloat() < span.end;
}

int columnOf(const Dynamic& r) {
    const Dynamic c = r.at(1);
    return c.isNumber() ? int(c.toInt()) : 0;
}

void setColumn(Dynamic& r, int column) {
    if (r.isArray() && r.asArray().size() > 1) r.asArray()[1] = Dynamic(column);
}

// Element i of a row, the row grown to hold it when shorter.
void setElement(const Dynamic& row, size_t i, Dynamic value) {
    if (!row.isArray()) return;
    DynArray& items = row.asArray();
    // Growing fills the gap with nulls: setting element 3 of [500, 2] gives [500, 2, null, value].
    if (items.size() <= i) items.resize(i + 1);
    items[i] = std::move(value);
}

Dynamic emptyEvent() { return Dynamic::array({Dynamic(""), Dynamic(""), Dynamic("")}); }

void setIn(const Dynamic& record, const char* key, const Dynamic& value) {
    if (record.isObject()) record.asObject().set(key, value);
}

// The song's list under `key`, made when it has none.
Dynamic listOf(Dynamic& song, const char* key) {
    Dynamic list = song[key];
    if (!list.isArray()) {
        list = Dynamic::array();
        // The new list is stored before it is returned, so what the caller appends shows in the
        // song. A song that is no object cannot hold it, and the appends then reach just the
        // returned list.
        setIn(song, key, list);
    }
    return list;
}

}  // namespace

Dynamic copySection(const Dynamic& song, int sec, Span span) {
    Dynamic kept = Dynamic::array();
    DynArray& clip = kept.asArray();
    // Note rows go in as shared handles: a note changed after copying is changed in the clip too.
    // The copy is made on pasting.
    if (const DynArray* rows = rowsIn(song, sec))
        for (const Dynamic& r : *rows) clip.push_back(r);
    const Dynamic events = song["events"];
    if (!events.isArray()) return kept;
    // The -1 sits where a note has its column and is how pasteSection knows an event. The entries
    // are copied here, so later edits of the event do not reach the clip.
    for (const Dynamic& entry : events.asArray())
        if (within(entry, span))
            clip.push_back(Dynamic::array(DynArray{entry.at(0), Dynamic(-1), eventsCopy(entry.at(1))}));
    return kept;
}

void pasteSection(Dynamic& song, int sec, const Dynamic& clip, double shift, bool notes, bool events) {
    if (!clip.isArray()) return;
    DynArray* rows = rowsOf(song, sec);
    const Dynamic list = song["events"];
    // Pasting onto the copied section grows the list being read.
    const DynArray kept = clip.asArray();
    for (const Dynamic& r : kept) {
        // Copied from a section starting at 2000 and pasted into one starting at 6000, the shift
        // is 4000 and a row at 2500 lands at 6500.
        const double t = r.at(0).toFloat() + shift;
        const Dynamic second = r.at(1);
        if (second.isNumber() && second.toFloat() < 0) {
            // Copied again, so that pasting one clip twice gives events that can be edited apart.
            if (events && list.isArray())
                list.asArray().push_back(Dynamic::array(DynArray{Dynamic(t), eventsCopy(r.at(2))}));
        } else if (notes && rows) {
            rows->push_back(noteCopy(r, t));
        }
    }
}

void clearSection(Dynamic& song, int sec, Span span, bool notes, bool events) {
    // Puts in a new list instead of emptying the old one, so a pointer taken earlier from rowsOf
    // no longer leads to the section's notes.
    if (notes) setSectionField(song, sec, "sectionNotes", Dynamic::array());
    const Dynamic list = song["events"];
    if (!events || !list.isArray()) return;
    DynArray& entries = list.asArray();
    // Runs from the back, so an erase shifts just the entries already looked at.
    for (size_t i = entries.size(); i-- > 0;)
        if (within(entries[i], span)) entries.erase(entries.begin() + std::ptrdiff_t(i));
}

void swapSection(Dynamic& song, int sec) {
    // Column 1 becomes 5, and 6 becomes (6 + 4) % 8 = 2. The second + 8 and % 8 lift a negative
    // remainder into 0 to 7: -6 gives -2, then 6.
    if (DynArray* rows = rowsOf(song, sec))
        for (Dynamic& r : *rows) setColumn(r, ((columnOf(r) + 4) % 8 + 8) % 8);
}

void copyLastSection(Dynamic& song, int source, int target, double shift, Span sourceSpan) {
    DynArray* into = rowsOf(song, target);
    if (const DynArray* from = rowsIn(song, source); from && into) {
        // Source and target may be the same section, and appending to a list while walking it
        // would invalidate the loop.
        const DynArray rows = *from;
        for (const Dynamic& r : rows) into->push_back(noteCopy(r, r.at(0).toFloat() + shift));
    }
    const Dynamic events = song["events"];
    if (!events.isArray()) return;
    // Copied for the same reason; with a small shift the new entries could also fall into the span
    // and be copied in turn.
    const DynArray before = events.asArray();
    for (const Dynamic& entry : before)
        if (within(entry, sourceSpan))
            events.asArray().push_back(
                Dynamic::array(DynArray{Dynamic(entry.at(0).toFloat() + shift), eventsCopy(entry.at(1))}));
}

void duetNotes(Dynamic& song, int sec) {
    DynArray* rows = rowsOf(song, sec);
    if (!rows) return;
    // Twins are gathered apart and appended after the loop, which would otherwise run over a list
    // growing under it.
    DynArray added;
    for (const Dynamic& r : *rows) {
        const int c = columnOf(r);
        Dynamic twin = rowCopy(r, 4);
        // Column 2 gets its twin in 6, and 6 in 2; sustain, type and further elements come along
        // from the copy.
        setColumn(twin, c > 3 ? c - 4 : c + 4);
        added.push_back(twin);
    }
    rows->insert(rows->end(), added.begin(), added.end());
}

void mirrorNotes(Dynamic& song, int sec) {
    if (DynArray* rows = rowsOf(song, sec))
        for (Dynamic& r : *rows) {
            const int c = columnOf(r);
            // The lane is turned within its four and the side put back: column 1 gives 3 - 1 = 2,
            // column 6 gives 3 - 2 + 4 = 5.
            setColumn(r, 3 - ((c % 4) + 4) % 4 + (c > 3 ? 4 : 0));
        }
}

bool inLanes(const Dynamic& row) {
    if (!row.isArray()) return false;
    if (row.at(2).isNull()) return true;
    const Dynamic column = row.at(1);
    return !column.isNumber() || (column.toInt() >= 0 && column.toInt() <= 7);
}

// The comparison is exact, so callers need the time as the row holds it, not one worked out anew.
bool rowAt(const Dynamic& row, double time) { return row.at(0).isNumber() && row.at(0).toFloat() == time; }

bool rowAt(const Dynamic& row, double time, int column) {
    return rowAt(row, time) && row.at(1).isNumber() && row.at(1).toFloat() == column;
}

Dynamic addNote(Dynamic& song, int sec, double time, int column, const Dynamic& type) {
    DynArray* rows = rowsOf(song, sec);
    if (!rows) return Dynamic();
    rows->push_back(Dynamic::array({Dynamic(time), Dynamic(column), Dynamic(0.0), type}));
    // The handle given back is the row standing in the chart, so setSustain or setNoteType on it
    // changes the chart.
    return rows->back();
}

Dynamic addEvent(Dynamic& song, double time, const std::string& name, const std::string& value1,
                 const std::string& value2) {
    const Dynamic events = listOf(song, "events");
    // The row goes to the end whatever its time; sortEvents is what puts the list in order.
    events.asArray().push_back(Dynamic::array(
        {Dynamic(time), Dynamic::array({Dynamic::array({Dynamic(name), Dynamic(value1), Dynamic(value2)})})}));
    return events.asArray().back();
}

Dynamic deleteNote(Dynamic& song, int sec, double time, int column) {
    DynArray* rows = rowsOf(song, sec);
    if (!rows) return Dynamic();
    return removeFirst(*rows, [&](const Dynamic& r) { return rowAt(r, time, column); });
}

Dynamic deleteEvent(Dynamic& song, double time) {
    const Dynamic events = song["events"];
    if (!events.isArray()) return Dynamic();
    return removeFirst(events.asArray(), [&](const Dynamic& r) { return rowAt(r, time); });
}

void clearNotes(Dynamic& song) {
    const Dynamic notes = song["notes"];
    if (!notes.isArray()) return;
    // A fresh list for each section: with one shared list, a note added to one section would show
    // up in the others.
    for (const Dynamic& sec : notes.asArray()) setIn(sec, "sectionNotes", Dynamic::array());
}

void clearEvents(Dynamic& song) { setEvents(song, Dynamic::array()); }

void setSongField(Dynamic& song, const char* key, const Dynamic& value) { setIn(song, key, value); }

void removeSongField(Dynamic& song, const char* key) {
    if (song.isObject()) song.asObject().remove(key);
}

void setSectionField(Dynamic& song, int sec, const char* key, const Dynamic& value) {
    setIn(song["notes"].at(sec), key, value);
}

void setEvents(Dynamic& song, const Dynamic& events) { setIn(song, "events", events); }

int byTime(const Dynamic& a, const Dynamic& b) {
    const Dynamic s = a.at(0), t = b.at(0);
    const double x = s.isNumber() ? s.toFloat() : 0, y = t.isNumber() ? t.toFloat() : 0;
    if (x < y) return -1;
    if (x > y) return 1;
    return 0;
}

void sortEvents(Dynamic& song) {
    const Dynamic events = song["events"];
    if (!events.isArray() || events.asArray().size() <= 1) return;
    DynArray& rows = events.asArray();
    std::stable_sort(rows.begin(), rows.end(), [](const Dynamic& a, const Dynamic& b) { return byTime(a, b) < 0; });
}

void giveLists(Dynamic& song) {
    listOf(song, "notes");
    listOf(song, "events");
}

void addSection(Dynamic& song, double sectionBeats) {
    Dynamic sec = Dynamic::object();
    DynObject& o = sec.asObject();
    o.set("sectionBeats", Dynamic(sectionBeats));
    // The section keeps its own tempo value, so changing the song's bpm later leaves it as it was.
    // A bpm that is no number is passed on unchanged.
    o.set("bpm", song["bpm"].isNumber() ? Dynamic(song["bpm"].toFloat()) : song["bpm"]);
    o.set("changeBPM", Dynamic(false));
    o.set("mustHitSection", Dynamic(true));
    o.set("gfSection", Dynamic(false));
    o.set("sectionNotes", Dynamic::array());
    o.set("typeOfSection", Dynamic(0));
    o.set("altAnim", Dynamic(false));
    listOf(song, "notes").asArray().push_back(sec);
}

void setTime(const Dynamic& row, double time) { setElement(row, 0, Dynamic(std::isfinite(time) ? time : 0.0)); }

bool setSustain(const Dynamic& note, double length) {
    if (!note.isArray() || note.asArray().size() <= 2) return false;
    note.asArray()[2] = Dynamic(length);
    return true;
}

void setNoteType(const Dynamic& note, const Dynamic& type) { setElement(note, 3, type); }

bool setEventField(const Dynamic& row, int entry, int field, const Dynamic& value) {
    const Dynamic fields = row.at(1).at(entry);
    if (!fields.isArray()) return false;
    setElement(fields, size_t(field), value);
    return true;
}

void addEventEntry(const Dynamic& row) {
    const Dynamic entries = row.at(1);
    if (entries.isArray()) entries.asArray().push_back(emptyEvent());
}

bool removeEventEntry(Dynamic& song, const Dynamic& row, int entry) {
    const Dynamic entries = row.at(1);
    if (!entries.isArray()) return false;
    DynArray& list = entries.asArray();
    if (list.size() >= 2) {
        // An index outside the list takes nothing out; the row stays either way.
        if (entry >= 0 && entry < int(list.size())) list.erase(list.begin() + entry);
        return false;
    }
    const Dynamic events = song["events"];
    if (events.isArray()) {
        DynArray& rows = events.asArray();
        // Rows are matched by identity, so another event with the same time and texts stays in the
        // song.
        const void* selected = row.identity();
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const Dynamic& r) { return r.identity() == selected; }),
                   rows.end());
    }
    return true;
}

void nameNoteTypes(Dynamic& song, int sec, const std::map<int, std::string>& names) {
    DynArray* rows = rowsOf(song, sec);
    if (!rows) return;
    for (const Dynamic& r : *rows) {
        // Event rows pass inLanes too, so the null sustain is tested again to leave them alone.
        if (!inLanes(r) || r.at(2).isNull()) continue;
        if (!r.at(3).isString()) {
            // With names {1: "Alt"} a row [1000, 2, 0, 1] becomes [1000, 2, 0, "Alt"]; a type that
            // has no entry becomes null and is then taken out below.
            const auto name = names.find(r.at(3).isNull() ? 0 : r.at(3).toInt());
            setElement(r, 3, name == names.end() ? Dynamic() : Dynamic(name->second));
        }
        // Element 3 exists from here on: it was a text already, or setElement has just grown the
        // row to hold it.
        DynArray& row = r.asArray();
        if (!row[3].isNull() && !row[3].asString().empty()) continue;
        // The first element equal to the empty name goes, as the editor has always taken it out.
        const Dynamic empty = row[3];
        // The search reaches element 3 at the latest, so erase gets a valid position: [1000, 2, 0,
        // ""] ends as [1000, 2, 0].
        row.erase(std::find(row.begin(), row.end(), empty));
    }
}

}  // namespace ChartEdits
