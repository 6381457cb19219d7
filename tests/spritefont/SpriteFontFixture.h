#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "flixel/FlxState.h"
#include "support/GameHarness.h"

// A running game on an empty screen, so that letters find the generated font sheet and sounds
// have a sound service to play on.
class SpriteFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = GameHarness::start<FlxState>();
        harness->step();
    }
    void TearDown() override { harness.reset(); }

    std::unique_ptr<GameHarness> harness;
};
