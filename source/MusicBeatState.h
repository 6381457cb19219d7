#pragma once

#include <cmath>
#include <memory>

#include "ui/FlxUIState.h"

class Controls;
class FlxCamera;

// Base of every full screen: the step, beat and section clock driven by the song position, the
// wipe in and out of screens, and player 1's actions.
class MusicBeatState : public FlxUIState
{
public:
	MusicBeatState();

	int curSection = 0;
	// The step at which section curSection ends; 0 or less: not yet computed.
	int stepsToDo = 0;
	int curStep = 0;
	int curBeat = 0;
	double curDecStep = 0;
	double curDecBeat = 0;

	Controls& controls() const { return get_controls(); }
	Controls& get_controls() const;

	// The default camera at the time the current screen was created.
	static inline std::shared_ptr<FlxCamera> camBeat;

	void create() override;
	void update(double elapsed) override;

	virtual void stepHit();
	virtual void beatHit() {}
	virtual void sectionHit() {}

	void updateCurStep();
	void updateBeat();
	void updateSection();
	void rollbackSection();
	double getBeatsOnSection() const;
	int sectionSteps() const;

	// Leaves the current screen for nextState behind the outgoing wipe.
	static void switchState(std::shared_ptr<FlxState> nextState);
	// Restarts the current screen (a fresh instance made without arguments) behind the wipe.
	static void resetState();
	// The current screen, when it is one of ours.
	static MusicBeatState* getState();

	// What FlxG::resetState uses to make a fresh screen of class T; every screen sets its own.
	template <class T>
	static FlxStateFactory factoryOf()
	{
		return [] { return std::static_pointer_cast<FlxState>(std::make_shared<T>()); };
	}
};

// The step position of the song clock: the tempo change in effect at the raw song position, the
// player's note offset applied to the step count only. Shared by screens and overlays.
struct StepPosition
{
	double decStep = 0;
	int step = 0;
};
StepPosition songStepPosition();

// round(x) as the clock uses it: floor(x + 0.5).
inline int clockRound(double x)
{
	return static_cast<int>(std::floor(x + 0.5));
}
