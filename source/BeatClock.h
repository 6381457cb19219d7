#pragma once

#include <cmath>

// The step, beat and section clock of every screen and overlay, driven by the song position of
// the song clock. Screens count sections of the loaded chart as well; overlays do not.
class BeatClock {
public:
    virtual ~BeatClock() = default;

    int curSection = 0;
    // The step at which section curSection ends; 0 or less: not yet computed.
    int stepsToDo = 0;
    int curStep = 0;
    int curBeat = 0;
    double curDecStep = 0;
    double curDecBeat = 0;

    virtual void stepHit();
    virtual void beatHit() {}
    virtual void sectionHit() {}

    void updateCurStep();
    void updateBeat();
    void updateSection();
    void rollbackSection();
    // Beats of section curSection of the loaded chart (4 when it has none).
    double getBeatsOnSection() const;

protected:
    // Moves the clock to the song position: stepHit for a new step above 0, then, when sections
    // are counted and a chart is loaded, the sections passed forward or the one moved back to.
    void tickClock(bool countSections);

private:
    int sectionSteps() const;
};

// round(x) as the clock uses it: floor(x + 0.5).
inline int clockRound(double x) { return static_cast<int>(std::floor(x + 0.5)); }
