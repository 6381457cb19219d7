#pragma once

#include <functional>
#include <memory>

#include "flixel/system/FlxState.h"
#include "support/GameHarness.h"

// A state that runs a set-up function in create(), for scenes built by a test.
class DisplayScene : public FlxState {
public:
    explicit DisplayScene(std::function<void(FlxState&)> setup) : setup_(std::move(setup)) {}
    void create() override {
        if (setup_) setup_(*this);
    }

private:
    std::function<void(FlxState&)> setup_;
};

constexpr int SCENE_W = 320;
constexpr int SCENE_H = 180;

inline std::unique_ptr<GameHarness> startScene(std::function<void(FlxState&)> setup) {
    return std::make_unique<GameHarness>([setup] { return std::make_shared<DisplayScene>(setup); }, SCENE_W, SCENE_H);
}
