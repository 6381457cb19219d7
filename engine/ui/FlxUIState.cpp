#include "ui/FlxUIState.h"

#include "flixel/FlxG.h"
#include "flixel/FlxSubState.h"

void FlxUIState::getEvent(const std::string&, const Dynamic&, const Dynamic&, const std::vector<Dynamic>&)
{
}

void FlxUIState::dispatchEvent(const std::string& name, const Dynamic& sender, const Dynamic& data,
	const std::vector<Dynamic>& params)
{
	std::shared_ptr<FlxState> state = FlxG::state();
	while (state)
	{
		// The sub-state link is read before the call: a handler may close it.
		std::shared_ptr<FlxState> next = state->subState;
		if (auto* ui = dynamic_cast<FlxUIState*>(state.get()))
			ui->getEvent(name, sender, data, params);
		state = next;
	}
}
