#pragma once

#include <functional>
#include <utility>

#include "flixel/system/FlxState.h"

// A screen whose contents a test lays out when the game creates it, so that drawing tests run
// through the real frame loop on a scene of their own.
class ScriptedState : public FlxState {
public:
    explicit ScriptedState(std::function<void(FlxState&)> setup) : setup_(std::move(setup)) {}
    void create() override {
        if (setup_) setup_(*this);
    }

private:
    std::function<void(FlxState&)> setup_;
};
