#include "MusicBeatState.h"

#include "ClientPrefs.h"
#include "Conductor.h"
#include "Controls.h"
#include "CustomFadeTransition.h"
#include "PlayState.h"
#include "PlayerSettings.h"
#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"

#include <algorithm>

StepPosition songStepPosition()
{
	BpmChange change = Conductor::getBPMFromSeconds(Conductor::songPosition);
	double steps = ((Conductor::songPosition - ClientPrefs::noteOffset) - change.songTime) / change.stepCrochet;
	StepPosition p;
	p.decStep = change.stepTime + steps;
	p.step = change.stepTime + static_cast<int>(std::floor(steps));
	return p;
}

MusicBeatState::MusicBeatState() = default;

Controls& MusicBeatState::get_controls() const
{
	return *PlayerSettings::player1->controls;
}

void MusicBeatState::create()
{
	camBeat = FlxG::camera;
	const bool skip = FlxTransitionableState::skipNextTransOut;
	FlxUIState::create();
	if (!skip)
		openSubState(std::make_shared<CustomFadeTransition>(0.7, true));
	FlxTransitionableState::skipNextTransOut = false;
}

void MusicBeatState::update(double elapsed)
{
	const int oldStep = curStep;
	updateCurStep();
	updateBeat();
	if (oldStep != curStep)
	{
		if (curStep > 0)
			stepHit();
		if (!PlayState::SONG.isNull())
		{
			if (oldStep < curStep)
				updateSection();
			else
				rollbackSection();
		}
	}
	if (FlxG::save.isBound() && FlxG::save.data.isObject())
		FlxG::save.data.asObject().set("fullscreen", FlxG::fullscreen());
	FlxUIState::update(elapsed);
}

void MusicBeatState::updateCurStep()
{
	StepPosition p = songStepPosition();
	curDecStep = p.decStep;
	curStep = p.step;
}

void MusicBeatState::updateBeat()
{
	curBeat = static_cast<int>(std::floor(curStep / 4.0));
	curDecBeat = curDecStep / 4;
}

void MusicBeatState::stepHit()
{
	if (curStep % 4 == 0)
		beatHit();
}

double MusicBeatState::getBeatsOnSection() const
{
	Dynamic section = PlayState::SONG["notes"].at(curSection);
	if (section.isNull())
		return 4;
	Dynamic beats = section["sectionBeats"];
	return beats.isNumber() ? beats.toFloat() : 4;
}

// Steps of section curSection. A chart can hold any number here: a negative length counts as
// none, so that the section loop always moves forward, and absurd lengths are capped before they
// can overflow the step count.
int MusicBeatState::sectionSteps() const
{
	double beats = getBeatsOnSection();
	if (!std::isfinite(beats))
		beats = 4;
	return clockRound(std::clamp(beats, 0.0, 1.0e6) * 4);
}

void MusicBeatState::updateSection()
{
	if (stepsToDo < 1)
		stepsToDo = sectionSteps();
	while (curStep >= stepsToDo)
	{
		++curSection;
		stepsToDo += sectionSteps();
		sectionHit();
	}
}

void MusicBeatState::rollbackSection()
{
	if (curStep < 0)
		return;
	const int lastSection = curSection;
	curSection = 0;
	stepsToDo = 0;
	Dynamic notes = PlayState::SONG["notes"];
	const int count = notes.isArray() ? static_cast<int>(notes.asArray().size()) : 0;
	for (int i = 0; i < count; ++i)
	{
		if (notes.at(i).isNull())
			continue;
		stepsToDo += sectionSteps();
		if (stepsToDo > curStep)
			break;
		++curSection;
	}
	if (curSection > lastSection)
		sectionHit();
}

void MusicBeatState::switchState(std::shared_ptr<FlxState> nextState)
{
	MusicBeatState* current = getState();
	if (FlxTransitionableState::skipNextTransIn || !current)
	{
		FlxTransitionableState::skipNextTransIn = false;
		FlxG::switchState(std::move(nextState));
		return;
	}
	current->openSubState(std::make_shared<CustomFadeTransition>(0.6, false));
	if (nextState.get() == current)
		CustomFadeTransition::finishCallback = [] { FlxG::resetState(); };
	else
		CustomFadeTransition::finishCallback = [nextState] { FlxG::switchState(nextState); };
}

void MusicBeatState::resetState()
{
	switchState(FlxG::state());
}

MusicBeatState* MusicBeatState::getState()
{
	return dynamic_cast<MusicBeatState*>(FlxG::state().get());
}
