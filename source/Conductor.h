#pragma once

#include "core/Dynamic.h"
#include "core/DynamicConvert.h"

#include <memory>
#include <vector>

class Note;
class Rating;

// One entry of the tempo map: the tempo in force from a step (and the song time it falls on).
// Entries are shared: a lookup hands out the entry itself, and scripts edit it by name.
struct BpmChange {
    int stepTime = 0;
    double songTime = 0;
    double bpm = 0;
    double stepCrochet = 0;
};

// The one song clock: the current tempo with its beat and step lengths, the song position, the
// hit window and the tempo map of the loaded chart. Static members only; times are in ms.
class Conductor {
public:
    static inline double bpm = 100;
    static inline double crochet = 600;
    static inline double stepCrochet = 150;
    static inline double songPosition = 0;
    static inline double lastSongPos = 0;
    static inline double offset = 0;
    static double safeZoneOffset;
    static inline std::vector<std::shared_ptr<BpmChange>> bpmChangeMap;

    // A tempo that is 0, negative or not finite is refused: the current tempo stays.
    static void changeBPM(double newBpm);
    static double calculateCrochet(double bpm);
    static void mapBPMChanges(const Dynamic& song);

    // The entry in force, itself; when none applies, a default record at the current tempo from
    // the start of the song, refilled by every lookup (the step clock asks each frame).
    static BpmChange& getBPMFromSeconds(double time);
    static BpmChange& getBPMFromStep(double step);
    static double beatToSeconds(double beat);
    static double getStep(double time);
    static double getStepRounded(double time);
    static double getBeat(double time);
    static int getBeatRounded(double time);
    static double getCrotchetAtTime(double time);
    static double getSectionBeats(const Dynamic& song, int section);

    // The grade of a hit with timing error `diff`, from the running gameplay state's grade list;
    // none when no gameplay state runs or its list is empty. The note is not consulted.
    static std::shared_ptr<Rating> judgeNote(const Note* note, double diff = 0);

    // Whether a tempo can be used to divide by.
    static bool isUsableTempo(double value);
};

// The map by name: its entries themselves; a written list takes entries as they are and makes
// new ones of records.
template <> struct DynamicConvert<std::vector<std::shared_ptr<BpmChange>>> {
    static Dynamic toDynamic(const std::vector<std::shared_ptr<BpmChange>>& map);
    static std::vector<std::shared_ptr<BpmChange>> fromDynamic(const Dynamic& value);
};
