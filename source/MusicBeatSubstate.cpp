#include "MusicBeatSubstate.h"

#include "Controls.h"
#include "MusicBeatState.h"
#include "PlayerSettings.h"

MusicBeatSubstate::MusicBeatSubstate() = default;

Controls& MusicBeatSubstate::get_controls() const
{
	return *PlayerSettings::player1->controls;
}

void MusicBeatSubstate::update(double elapsed)
{
	const int oldStep = curStep;
	updateCurStep();
	updateBeat();
	if (oldStep != curStep && curStep > 0)
		stepHit();
	FlxSubState::update(elapsed);
}

void MusicBeatSubstate::updateCurStep()
{
	StepPosition p = songStepPosition();
	curDecStep = p.decStep;
	curStep = p.step;
}

void MusicBeatSubstate::updateBeat()
{
	curBeat = static_cast<int>(std::floor(curStep / 4.0));
	curDecBeat = curDecStep / 4;
}

void MusicBeatSubstate::stepHit()
{
	if (curStep % 4 == 0)
		beatHit();
}
