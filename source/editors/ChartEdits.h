#pragma once

#include "core/Dynamic.h"

// The Section tab's edits of a chart record, apart from the screen that offers them. The editor
// gives each the record (`_song`), the section and the times it works out from the chart's
// tempo; each changes only the record, and the editor redraws its grid after.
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
void pasteSection(const Dynamic& song, int sec, const Dynamic& clip, double shift, bool notes, bool events);
// Empties section `sec` of its notes (when `notes`) and the song of its events in `span` (when
// `events`).
void clearSection(const Dynamic& song, int sec, Span span, bool notes, bool events);
// Moves each note of section `sec` to the other side's same lane.
void swapSection(const Dynamic& song, int sec);
// Copies the notes of section `source` into section `target` and the events in `sourceSpan`,
// each `shift` ms later. Both sections must exist.
void copyLastSection(const Dynamic& song, int source, int target, double shift, Span sourceSpan);
// Gives each note of section `sec` a twin on the other side.
void duetNotes(const Dynamic& song, int sec);
// Turns each note of section `sec` to the mirrored lane of its own side.
void mirrorNotes(const Dynamic& song, int sec);

}  // namespace ChartEdits
