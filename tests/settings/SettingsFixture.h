#pragma once

#include "Achievements.h"
#include "ClientPrefs.h"
#include "Main.h"
#include "PlayerSettings.h"
#include "TitleState.h"
#include "support/SettingsSnapshot.h"
#include "support/TestGameFolder.h"

#include "core/FlxSave.h"
#include "core/Reflect.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "input/FlxGamepadManager.h"
#include "input/FlxInputContext.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Every test gets its own save folder, its own devices and the settings as they are at program
// start; whatever a test changes in the statics is put back afterwards.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<TestGameFolder>();
        FlxInputContext::set(&keys, &mouse, &pads);
        FlxG::keys = &keys;
        FlxG::mouse = &mouse;
        FlxG::gamepads = &pads;
        FlxG::sound = &sound;
        FlxG::updateFramerate = 60;
        FlxG::drawFramerate = 60;
        FlxG::save = FlxSave();
        ASSERT_TRUE(FlxG::save.bind("rhymba", "tunesmith42"));
        PlayerSettings::reset();
        titleKeys = {TitleState::muteKeys, TitleState::volumeDownKeys, TitleState::volumeUpKeys};
    }

    // The settings as at program start again, as a new run of the game would have them.
    void restoreDefaults() { snapshot.restore(); }

    void TearDown() override {
        restoreDefaults();
        TitleState::muteKeys = titleKeys[0];
        TitleState::volumeDownKeys = titleKeys[1];
        TitleState::volumeUpKeys = titleKeys[2];
        PlayerSettings::reset();
        Main::fpsVar = nullptr;
        Achievements::achievementsMap.clear();
        Achievements::henchmenDeath = 0;
        FlxG::save = FlxSave();
        FlxG::sound = nullptr;
        FlxG::keys = nullptr;
        FlxG::mouse = nullptr;
        FlxG::gamepads = nullptr;
        FlxInputContext::set(nullptr, nullptr, nullptr);
        folder.reset();
    }

    // The loop's order: events, then each device's update; actions are read after that.
    void frame(std::initializer_list<SDL_Event> events = {}) {
        for (const SDL_Event& e : events) {
            keys.onEvent(e);
            pads.onEvent(e);
        }
        keys.update();
        mouse.update();
        pads.update();
    }

    static Dynamic readSlot(const std::string& name) {
        FlxSave save;
        save.bind(name, "tunesmith42");
        return save.data;
    }

    static void writeSlot(const std::string& name, std::initializer_list<std::pair<const char*, Dynamic>> values) {
        FlxSave save;
        ASSERT_TRUE(save.bind(name, "tunesmith42"));
        for (const auto& [key, value] : values) save.data.asObject().set(key, value);
        ASSERT_TRUE(save.flush());
    }

    // The main slot as the title screen binds it, read again from disk.
    static void rebindMain() {
        FlxG::save = FlxSave();
        ASSERT_TRUE(FlxG::save.bind("rhymba", "tunesmith42"));
    }

    static Dynamic list(std::initializer_list<Dynamic> items) { return Dynamic::array(DynArray(items)); }

    SettingsSnapshot snapshot;
    std::unique_ptr<TestGameFolder> folder;
    std::vector<std::vector<int>> titleKeys;
    FlxKeyboard keys;
    FlxMouse mouse;
    FlxGamepadManager pads;
    FlxSoundFrontEnd sound;
};
