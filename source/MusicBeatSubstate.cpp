#include "MusicBeatSubstate.h"

#include "Controls.h"
#include "PlayerSettings.h"

#include "core/ClassBuilder.h"

MusicBeatSubstate::MusicBeatSubstate() = default;

namespace
{
Dynamic controlsByName(const MusicBeatSubstate&)
{
	if (!PlayerSettings::player1 || !PlayerSettings::player1->controls)
		return Dynamic();
	return dynamicOf(PlayerSettings::player1->controls);
}
} // namespace

Controls& MusicBeatSubstate::get_controls() const
{
	return *PlayerSettings::player1->controls;
}

void MusicBeatSubstate::update(double elapsed)
{
	tickClock(false);
	FlxSubState::update(elapsed);
}

REFLECT_CLASS(MusicBeatSubstate, "MusicBeatSubstate", FlxSubState)
	.constructor<>()
	.field("lastBeat", &MusicBeatSubstate::lastBeat)
	.field("lastStep", &MusicBeatSubstate::lastStep)
	.field("curStep", &MusicBeatSubstate::curStep)
	.field("curBeat", &MusicBeatSubstate::curBeat)
	.field("curDecStep", &MusicBeatSubstate::curDecStep)
	.field("curDecBeat", &MusicBeatSubstate::curDecBeat)
	.propertyFn("controls", [](MusicBeatSubstate& self) { return controlsByName(self); }, nullptr)
	.method("update", &MusicBeatSubstate::update)
	.method("stepHit", &MusicBeatSubstate::stepHit)
	.method("beatHit", &MusicBeatSubstate::beatHit)
	.method("updateBeat", &MusicBeatSubstate::updateBeat)
	.method("updateCurStep", &MusicBeatSubstate::updateCurStep)
	.methodFn("get_controls", 0, [](MusicBeatSubstate& self, std::vector<Dynamic>&) { return controlsByName(self); });
