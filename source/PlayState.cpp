#include "PlayState.h"

#include "core/Log.h"

void PlayState::addTextToDebug(const std::string& text, FlxColor)
{
	trace(text);
}
