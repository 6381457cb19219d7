/*
 * Passes a widget event along the chain of sub-states, starting at the current state, and skips
 * those that are not a FlxUIState.
 */
#include "ui/FlxUIState.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxSubState.h"

// Does nothing, so a state overrides it only if it wants events.
void FlxUIState::getEvent(const std::string&, const Dynamic&, const Dynamic&, const std::vector<Dynamic>&) {}

void FlxUIState::dispatchEvent(const std::string& name, const Dynamic& sender, const Dynamic& data,
                               const std::vector<Dynamic>& params) {
    std::shared_ptr<FlxState> state = FlxG::state();
    while (state) {
        // The sub-state link is read before the call: a handler may close it.
        std::shared_ptr<FlxState> next = state->subState;
        if (auto* ui = dynamic_cast<FlxUIState*>(state.get())) ui->getEvent(name, sender, data, params);
        state = next;
    }
}

REFLECT_CLASS(FlxUIState, "flixel.addons.ui.FlxUIState", FlxTransitionableState)
    .constructor<>()
    .methodFn("getEvent", 4, [](FlxUIState& self, std::vector<Dynamic>& args) {
        // A fourth argument that is not an array gives an empty list.
        std::vector<Dynamic> params;
        if (argAt(args, 3).isArray()) params = argAt(args, 3).asArray();
        self.getEvent(textOr(args, 0), argAt(args, 1), argAt(args, 2), params);
        return Dynamic();
    });
