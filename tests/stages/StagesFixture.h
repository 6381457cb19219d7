#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ClientPrefs.h"
#include "Conductor.h"
#include "Paths.h"
#include "PlayState.h"

#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "support/GameHarness.h"
#include "support/ResolverReset.h"
#include "support/SettingsSnapshot.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

// A running game on an empty screen with the generated libraries loaded and `level` as the
// current one, so a stage's own pictures, sheets and sounds are found. Settings the stages read
// are put back around every test.
class StagePiecesTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = GameHarness::start<FlxState>();
        Assets::reset();
        Assets::init();
        for (const char* library : {"default", "shared", "week2", "week3", "week4", "week5", "week6", "week7"})
            Assets::loadLibrary(library);
        resetStatics();
        harness->step();
    }

    void TearDown() override {
        resetStatics();
        harness.reset();
        Assets::reset();
        resetResolver();
    }

    static void resetStatics() {
        PlayState::SONG = Dynamic();
        PlayState::instance = nullptr;
        Paths::currentModDirectory.clear();
        Paths::globalMods.clear();
        ClientPrefs::globalAntialiasing = true;
        ClientPrefs::flashing = true;
        ClientPrefs::lowQuality = false;
        Conductor::changeBPM(100);
        Conductor::songPosition = 0;
    }

    void level(const std::string& library) { Paths::setCurrentLevel(library); }

    FlxState& state() { return *FlxG::state(); }

    // Declared before the harness, so the settings are written back after the game has gone.
    SettingsSnapshot settings;
    std::unique_ptr<GameHarness> harness;
};
