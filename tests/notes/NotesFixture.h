#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ClientPrefs.h"
#include "Conductor.h"
#include "Paths.h"
#include "PlayState.h"

#include "core/Json.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "support/GameHarness.h"
#include "support/ResolverReset.h"
#include "support/SettingsSnapshot.h"
#include "sys/Assets.h"

// A running game on an empty screen with the generated "shared" library as the current level,
// so notes, receptors and splashes find our sheets; the settings and song statics they read are
// put back to their defaults around every test.
class NotesTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = GameHarness::start<FlxState>();
        Assets::reset();
        Assets::init();
        Assets::loadLibrary("shared");
        Paths::setCurrentLevel("shared");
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
        PlayState::isPixelStage = false;
        PlayState::instance = nullptr;
        Paths::currentModDirectory.clear();
        ClientPrefs::arrowHSV = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        ClientPrefs::downScroll = false;
        ClientPrefs::middleScroll = false;
        ClientPrefs::noteOffset = 0;
        ClientPrefs::globalAntialiasing = true;
        Conductor::changeBPM(100);
        Conductor::songPosition = 0;
        Conductor::safeZoneOffset = 10.0 / 60 * 1000;
    }

    // A chart record holding just the given JSON keys.
    static void setChart(const std::string& json) {
        JsonResult parsed = Json::parse(json);
        ASSERT_TRUE(parsed.ok()) << json;
        PlayState::SONG = parsed.value;
    }

    FlxState& state() { return *FlxG::state(); }

    // Declared before the harness, so the settings are written back after the game has gone.
    SettingsSnapshot settings;
    std::unique_ptr<GameHarness> harness;
};
