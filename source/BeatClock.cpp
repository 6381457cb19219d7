#include "BeatClock.h"

#include "ClientPrefs.h"
#include "Conductor.h"
#include "PlayState.h"

#include <algorithm>

void BeatClock::tickClock(bool countSections) {
    const int oldStep = curStep;
    updateCurStep();
    updateBeat();
    if (oldStep == curStep) return;
    if (curStep > 0) stepHit();
    if (countSections && !PlayState::SONG.isNull()) {
        if (oldStep < curStep) updateSection();
        else rollbackSection();
    }
}

void BeatClock::updateCurStep() {
    // The tempo change is the one in force at the raw position; the player's offset moves only
    // the step count.
    const BpmChange& change = Conductor::getBPMFromSeconds(Conductor::songPosition);
    const double steps = ((Conductor::songPosition - ClientPrefs::noteOffset) - change.songTime) / change.stepCrochet;
    curDecStep = change.stepTime + steps;
    curStep = change.stepTime + static_cast<int>(std::floor(steps));
}

void BeatClock::updateBeat() {
    curBeat = static_cast<int>(std::floor(curStep / 4.0));
    curDecBeat = curDecStep / 4;
}

void BeatClock::stepHit() {
    if (curStep % 4 == 0) beatHit();
}

double BeatClock::getBeatsOnSection() const {
    Dynamic section = PlayState::SONG["notes"].at(curSection);
    if (section.isNull()) return 4;
    Dynamic beats = section["sectionBeats"];
    return beats.isNumber() ? beats.toFloat() : 4;
}

// Steps of section curSection. A chart can hold any number here: a negative length counts as
// none, so that the section loop always moves forward, and absurd lengths are capped before they
// can overflow the step count.
int BeatClock::sectionSteps() const {
    double beats = getBeatsOnSection();
    if (!std::isfinite(beats)) beats = 4;
    return clockRound(std::clamp(beats, 0.0, 1.0e6) * 4);
}

void BeatClock::updateSection() {
    if (stepsToDo < 1) stepsToDo = sectionSteps();
    while (curStep >= stepsToDo) {
        ++curSection;
        stepsToDo += sectionSteps();
        sectionHit();
    }
}

void BeatClock::rollbackSection() {
    if (curStep < 0) return;
    const int lastSection = curSection;
    curSection = 0;
    stepsToDo = 0;
    Dynamic notes = PlayState::SONG["notes"];
    const int count = notes.isArray() ? static_cast<int>(notes.asArray().size()) : 0;
    for (int i = 0; i < count; ++i) {
        if (notes.at(i).isNull()) continue;
        stepsToDo += sectionSteps();
        if (stepsToDo > curStep) break;
        ++curSection;
    }
    if (curSection > lastSection) sectionHit();
}
