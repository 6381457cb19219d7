#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Dynamic.h"
#include "ui/FlxUIState.h"

// A screen holding widgets the way the editors hold theirs, which writes down every widget event
// that reaches its getEvent, in order.
class KitScreen : public FlxUIState {
public:
    struct Event {
        std::string name;
        Dynamic sender;
        Dynamic data;
        std::vector<Dynamic> params;
    };
    std::vector<Event> events;
    // A number field the slider tests bind to by name.
    double playbackSpeed = 1;
    // Runs in create, to build the widgets of one test.
    std::function<void(KitScreen&)> build;

    void create() override;
    void getEvent(const std::string& name, const Dynamic& sender, const Dynamic& data,
                  const std::vector<Dynamic>& params) override;
};
