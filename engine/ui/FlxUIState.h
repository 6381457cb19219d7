#pragma once

#include <string>
#include <vector>

#include "core/Dynamic.h"
#include "flixel/system/FlxTransitionableState.h"

// A state that receives the events of its widgets ("click_check_box", "change_numeric_stepper",
// ...) by name.
class FlxUIState : public FlxTransitionableState {
public:
    virtual void getEvent(const std::string& name, const Dynamic& sender, const Dynamic& data,
                          const std::vector<Dynamic>& params = {});

    // Delivers a widget event to the current state and to each open sub-state above it that is a
    // FlxUIState, innermost last.
    static void dispatchEvent(const std::string& name, const Dynamic& sender, const Dynamic& data,
                              const std::vector<Dynamic>& params = {});
};
