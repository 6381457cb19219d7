#pragma once

#include "core/Dynamic.h"
#include "core/DynamicConvert.h"

#include <memory>
#include <vector>

class Note;
class Rating;

// One entry of the tempo map: the tempo in force from a step (and the song time it falls on).
struct BpmChange
{
	int stepTime = 0;
	double songTime = 0;
	double bpm = 0;
	double stepCrochet = 0;
};

// The one song clock: the current tempo with its beat and step lengths, the song position, the
// hit window and the tempo map of the loaded chart. Static members only; times are in ms.
class Conductor
{
public:
	static inline double bpm = 100;
	static inline double crochet = 600;
	static inline double stepCrochet = 150;
	static inline double songPosition = 0;
	static inline double lastSongPos = 0;
	static inline double offset = 0;
	static double safeZoneOffset;
	static inline std::vector<BpmChange> bpmChangeMap;

	// A tempo that is 0, negative or not finite is refused: the current tempo stays.
	static void changeBPM(double newBpm);
	static double calculateCrochet(double bpm);
	static void mapBPMChanges(const Dynamic& song);

	static BpmChange getBPMFromSeconds(double time);
	static BpmChange getBPMFromStep(double step);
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

// Tempo-map entries travel by name as records {stepTime, songTime, bpm, stepCrochet}; a record
// without a step or song time cannot be placed in the map and is dropped when a map is written.
template <> struct DynamicConvert<BpmChange>
{
	static Dynamic toDynamic(const BpmChange& change);
	static BpmChange fromDynamic(const Dynamic& value);
};

template <> struct DynamicConvert<std::vector<BpmChange>>
{
	static Dynamic toDynamic(const std::vector<BpmChange>& map);
	static std::vector<BpmChange> fromDynamic(const Dynamic& value);
};
