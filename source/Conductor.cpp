#include "Conductor.h"

#include "PlayState.h"
#include "Rating.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "core/Std.h"

#include <cmath>
#include <string>

// The settings' default of ten frames, as a constant so that it is in place before any other
// start-up code can read it; a song recomputes it from the loaded setting.
double Conductor::safeZoneOffset = 10.0 / 60 * 1000;

namespace {

// Floors into 32 bits without the undefined behaviour of a plain cast on huge or NaN values.
int floorToInt(double value) { return Std::toInt32(std::floor(value)); }

// A tempo read from a chart: a finite, positive number, else nothing usable.
bool readTempo(const Dynamic& value, double& out) {
    if (!value.isNumber()) return false;
    out = value.toFloat();
    return Conductor::isUsableTempo(out);
}

// By-name writes of the tempo statics set one value alone (scripts rely on that), but never one
// that later divisions cannot use.
void setTempoStatic(double& target, const char* name, double value) {
    if (!std::isfinite(value) || value <= 0) {
        trace(std::string("Conductor.") + name + ": ignored unusable value " + Std::string(Dynamic(value)));
        return;
    }
    target = value;
}

}  // namespace

bool Conductor::isUsableTempo(double value) { return std::isfinite(value) && value > 0; }

void Conductor::changeBPM(double newBpm) {
    if (!isUsableTempo(newBpm)) {
        trace("Conductor.changeBPM: ignored tempo " + Std::string(Dynamic(newBpm)) + ", keeping " +
              Std::string(Dynamic(bpm)));
        return;
    }
    bpm = newBpm;
    crochet = calculateCrochet(bpm);
    stepCrochet = crochet / 4;
}

double Conductor::calculateCrochet(double tempo) { return 60 / tempo * 1000; }

void Conductor::mapBPMChanges(const Dynamic& song) {
    bpmChangeMap.clear();

    double curBPM = 0;
    if (!readTempo(song["bpm"], curBPM)) {
        // Counting time at a tempo of 0 would put every later change at an infinite time.
        trace("Conductor.mapBPMChanges: chart tempo " + Std::string(song["bpm"]) + " is unusable, counting at " +
              Std::string(Dynamic(bpm)));
        curBPM = bpm;
    }
    int totalSteps = 0;
    double totalPos = 0;

    Dynamic notes = song["notes"];
    const int sectionCount = notes.isArray() ? static_cast<int>(notes.asArray().size()) : 0;
    for (int i = 0; i < sectionCount; i++) {
        const Dynamic section = notes.at(i);
        if (section["changeBPM"].toBool()) {
            const Dynamic sectionBpm = section["bpm"];
            double newBpm = 0;
            if (!readTempo(sectionBpm, newBpm)) {
                trace("Conductor.mapBPMChanges: section " + std::to_string(i) + " changes to unusable tempo " +
                      Std::string(sectionBpm) + ", keeping " + Std::string(Dynamic(curBPM)));
            } else if (newBpm != curBPM) {
                curBPM = newBpm;
                bpmChangeMap.push_back(std::make_shared<BpmChange>(
                    BpmChange{totalSteps, totalPos, curBPM, calculateCrochet(curBPM) * 0.25}));
            }
        }

        // A negative length would run time backwards and break the map's order.
        const int deltaSteps = std::max(0, floorToInt(getSectionBeats(song, i) * 4 + 0.5));
        totalSteps += deltaSteps;
        totalPos += calculateCrochet(curBPM) * 0.25 * deltaSteps;
    }
    trace("new BPM map BUDDY " +
          Std::string(DynamicConvert<std::vector<std::shared_ptr<BpmChange>>>::toDynamic(bpmChangeMap)));
}

namespace {

// The record a lookup gives when no entry applies.
BpmChange& defaultChange() {
    static BpmChange change;
    change = BpmChange{0, 0, Conductor::bpm, Conductor::stepCrochet};
    return change;
}

// The last entry at or before the position along one of the entry's times; null when none.
template <class Key> const std::shared_ptr<BpmChange>* lastEntryAt(double position, Key key) {
    const std::shared_ptr<BpmChange>* found = nullptr;
    for (const std::shared_ptr<BpmChange>& change : Conductor::bpmChangeMap)
        if (change && key(*change) <= position) found = &change;
    return found;
}

double bySongTime(const BpmChange& c) { return c.songTime; }

double byStepTime(const BpmChange& c) { return c.stepTime; }

// By name a lookup gives the entry itself, or a record of its own when none applies.
Dynamic lookupByName(const std::shared_ptr<BpmChange>* found) {
    if (found) return dynamicOf(*found);
    return dynamicOf(std::make_shared<BpmChange>(defaultChange()));
}

}  // namespace

BpmChange& Conductor::getBPMFromSeconds(double time) {
    const std::shared_ptr<BpmChange>* found = lastEntryAt(time, bySongTime);
    return found ? **found : defaultChange();
}

BpmChange& Conductor::getBPMFromStep(double step) {
    const std::shared_ptr<BpmChange>* found = lastEntryAt(step, byStepTime);
    return found ? **found : defaultChange();
}

double Conductor::beatToSeconds(double beat) {
    const double step = beat * 4;
    const BpmChange& lastChange = getBPMFromStep(step);
    return lastChange.songTime + (step - lastChange.stepTime) / (lastChange.bpm / 60) / 4 * 1000;
}

double Conductor::getStep(double time) {
    const BpmChange& lastChange = getBPMFromSeconds(time);
    return lastChange.stepTime + (time - lastChange.songTime) / lastChange.stepCrochet;
}

double Conductor::getStepRounded(double time) {
    const BpmChange& lastChange = getBPMFromSeconds(time);
    return lastChange.stepTime + floorToInt(time - lastChange.songTime) / lastChange.stepCrochet;
}

double Conductor::getBeat(double time) { return getStep(time) / 4; }

int Conductor::getBeatRounded(double time) { return floorToInt(getStepRounded(time) / 4); }

double Conductor::getCrotchetAtTime(double time) { return getBPMFromSeconds(time).stepCrochet * 4; }

double Conductor::getSectionBeats(const Dynamic& song, int section) {
    const Dynamic beats = song["notes"].at(section)["sectionBeats"];
    // A section length that is not a finite number has no length to count; the default stands in.
    if (!beats.isNumber() || !std::isfinite(beats.toFloat())) return 4;
    return beats.toFloat();
}

std::shared_ptr<Rating> Conductor::judgeNote(const Note*, double diff) {
    if (!PlayState::instance) return nullptr;
    const auto& data = PlayState::instance->ratingsData;
    if (data.empty()) return nullptr;
    for (size_t i = 0; i + 1 < data.size(); i++) {
        const Rating* rating = data[i].get();
        if (rating && rating->hitWindow && diff <= *rating->hitWindow) return data[i];
    }
    return data.back();
}

Dynamic
DynamicConvert<std::vector<std::shared_ptr<BpmChange>>>::toDynamic(const std::vector<std::shared_ptr<BpmChange>>& map) {
    DynArray out;
    out.reserve(map.size());
    for (const std::shared_ptr<BpmChange>& change : map) out.push_back(dynamicOf(change));
    return Dynamic::array(std::move(out));
}

std::vector<std::shared_ptr<BpmChange>>
DynamicConvert<std::vector<std::shared_ptr<BpmChange>>>::fromDynamic(const Dynamic& value) {
    std::vector<std::shared_ptr<BpmChange>> map;
    if (!value.isArray()) return map;
    for (const Dynamic& entry : value.asArray()) {
        std::shared_ptr<BpmChange> change = dynamicShared<BpmChange>(entry);
        if (!change) {
            // A record without a step or song time cannot be placed in the map.
            if (entry["stepTime"].isNull() || entry["songTime"].isNull()) continue;
            change = std::make_shared<BpmChange>(BpmChange{entry["stepTime"].toInt(), entry["songTime"].toFloat(),
                                                           entry["bpm"].toFloat(), entry["stepCrochet"].toFloat()});
        }
        // An entry that cannot divide is kept out, as a tempo change to it would be.
        if (!Conductor::isUsableTempo(change->bpm) || !Conductor::isUsableTempo(change->stepCrochet)) continue;
        map.push_back(std::move(change));
    }
    return map;
}

REFLECT_CLASS(BpmChange, "BpmChange")
    .constructor<>()
    .field(REFLECTED(BpmChange::stepTime))
    .field(REFLECTED(BpmChange::songTime))
    .field(REFLECTED(BpmChange::bpm))
    .field(REFLECTED(BpmChange::stepCrochet));

REFLECT_CLASS(Conductor, "Conductor")
    .constructor<>()
    .staticProperty(
        "bpm", +[]() { return Conductor::bpm; }, +[](double v) { setTempoStatic(Conductor::bpm, "bpm", v); },
        MOVED_BY_GAME)
    .staticProperty(
        "crochet", +[]() { return Conductor::crochet; },
        +[](double v) { setTempoStatic(Conductor::crochet, "crochet", v); }, MOVED_BY_GAME)
    .staticProperty(
        "stepCrochet", +[]() { return Conductor::stepCrochet; },
        +[](double v) { setTempoStatic(Conductor::stepCrochet, "stepCrochet", v); }, MOVED_BY_GAME)
    .staticField(REFLECTED(Conductor::songPosition), MOVED_BY_GAME)
    .staticField(REFLECTED(Conductor::lastSongPos), MOVED_BY_GAME)
    .staticField(REFLECTED(Conductor::offset), MOVED_BY_GAME)
    .staticField(REFLECTED(Conductor::safeZoneOffset), MOVED_BY_GAME)
    .staticField(REFLECTED(Conductor::bpmChangeMap), MOVED_BY_GAME)
    .staticMethod(REFLECTED(Conductor::changeBPM))
    .staticMethod(REFLECTED(Conductor::calculateCrochet))
    .staticMethod(REFLECTED(Conductor::mapBPMChanges))
    .staticMethodFn("getBPMFromSeconds", 1,
                    [](std::vector<Dynamic>& args) {
                        return lookupByName(lastEntryAt(numberOr(args, 0, 0), bySongTime));
                    })
    .staticMethodFn("getBPMFromStep", 1,
                    [](std::vector<Dynamic>& args) {
                        return lookupByName(lastEntryAt(numberOr(args, 0, 0), byStepTime));
                    })
    .staticMethod(REFLECTED(Conductor::beatToSeconds))
    .staticMethod(REFLECTED(Conductor::getStep))
    .staticMethod(REFLECTED(Conductor::getStepRounded))
    .staticMethod(REFLECTED(Conductor::getBeat))
    .staticMethod(REFLECTED(Conductor::getBeatRounded))
    .staticMethod(REFLECTED(Conductor::getCrotchetAtTime))
    .staticMethod(REFLECTED(Conductor::getSectionBeats))
    .staticMethodFn("judgeNote", 2, [](std::vector<Dynamic>& args) {
        const Dynamic diff = argAt(args, 1);
        return dynamicOf(Conductor::judgeNote(nullptr, diff.isNull() ? 0 : diff.toFloat()));
    });
