#pragma once

#include "Achievements.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "CustomFadeTransition.h"
#include "DiscordClient.h"
#include "FlashingState.h"
#include "FreeplayState.h"
#include "MainMenuState.h"
#include "Paths.h"
#include "PlayerSettings.h"
#include "StoryMenuState.h"
#include "TitleState.h"
#include "support/GameHarness.h"
#include "support/Libraries.h"
#include "support/ResolverReset.h"
#include "support/SettingsSnapshot.h"

#include "audio/AudioDevice.h"
#include "audio/SoundBuffer.h"
#include "core/ClassInfo.h"
#include "core/FlxSave.h"
#include "core/Reflect.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxTransitionableState.h"
#include "flixel/text/FlxText.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"
#include "sys/WallClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A run of the game from a given first screen: its own game folder and save, the audio on a
// loopback device rendered in step with the frames (so the music clock is exact), and every
// static the menus keep across screens as it is at program start.
class MenusTest : public ::testing::Test {
protected:
    static constexpr int RATE = 44100;

    void SetUp() override {
        ASSERT_TRUE(AudioDevice::instance().openLoopback(RATE, 2));
        resetMenuStatics();
    }

    // What a new process starts with, for the statics the menus keep across screens.
    void resetMenuStatics() {
        TitleState::initialized = false;
        TitleState::closedState = false;
        TitleState::playJingle = false;
        FlashingState::leftState = false;
        MainMenuState::curSelected = 0;
        Achievements::achievementsMap.clear();
        Achievements::henchmenDeath = 0;
        StoryMenuState::weekCompleted.clear();
        FlxTransitionableState::skipNextTransIn = false;
        FlxTransitionableState::skipNextTransOut = false;
        CustomFadeTransition::finishCallback = nullptr;
        // No presence client threads in tests.
        DiscordClient::isInitialized = true;
        Conductor::songPosition = 0;
        FlxG::save = FlxSave();
    }

    void TearDown() override {
        harness.reset();
        resetResolver();
        Assets::reset();
        WallClock::clearFake();
        CustomFadeTransition::finishCallback = nullptr;
        FlxTransitionableState::skipNextTransIn = false;
        FlxTransitionableState::skipNextTransOut = false;
        restorePrefs();
        PlayerSettings::reset();
        Achievements::achievementsMap.clear();
        Achievements::henchmenDeath = 0;
        FlxG::save = FlxSave();
        DiscordClient::isInitialized = false;
        AudioDevice::instance().close();
    }

    // The game with the built-in asset libraries loaded, then T as its first screen (created and
    // updated once).
    template <class T> void start() {
        harness = GameHarness::start<FlxState>();
        loadLibraries();
        FlxG::switchState(std::make_shared<T>());
        run(1);
    }

    // The game as the program starts it: the asset libraries loaded, then the game object with
    // the title screen as its first screen. `beforeStart` runs in the game folder first (to lay
    // out saves and mods).
    void startGame(const std::function<void()>& beforeStart = nullptr) {
        harness = std::make_unique<GameHarness>([] { return std::make_shared<TitleState>(); }, 1280, 720,
                                                [&] {
                                                    if (beforeStart) beforeStart();
                                                    loadLibraries();
                                                });
        run(1);
    }

    // The next start of the program in the same game folder and save home.
    // From the first screen of the program to free play, with the default keys: the warning's
    // accept when it is shown, the title's accept twice (the intro, then leaving), the main
    // menu's down and accept.
    void startToFreePlay(bool warning) {
        if (warning) {
            ASSERT_NE(current<FlashingState>(), nullptr);
            tap(SDLK_RETURN);
            runFor(1.6);
        }
        ASSERT_NE(current<TitleState>(), nullptr);
        runFor(1.1);
        tap(SDLK_RETURN);
        runFor(0.5);
        tap(SDLK_RETURN);
        runFor(2.5);
        ASSERT_NE(current<MainMenuState>(), nullptr);
        tap(SDLK_DOWN);
        EXPECT_EQ(MainMenuState::curSelected, 1);
        tap(SDLK_RETURN);
        runFor(2.5);
        EXPECT_NE(current<FreeplayState>(), nullptr);
    }

    void restartProgram() {
        harness->restartGame([] { return std::make_shared<TitleState>(); },
                             [this] {
                                 restorePrefs();
                                 PlayerSettings::reset();
                                 resetMenuStatics();
                                 loadLibraries();
                             });
        run(1);
    }

    static void loadLibraries() {
        loadDefaultLibraries();
        resetResolver();
    }

    // The save slot of the settings, written before the game starts.
    static void writeMainSave(const Dynamic& record) {
        FlxSave slot;
        ASSERT_TRUE(slot.bind("rhymba", "tunesmith42"));
        slot.data = record;
        ASSERT_TRUE(slot.flush());
    }

    // A player who has answered the flashing-lights warning before.
    static void answeredWarning() {
        Dynamic record = Dynamic::object();
        record.asObject().set("flashing", Dynamic(true));
        writeMainSave(record);
    }

    // Relative to the game folder, which is the working directory while the game runs.
    static void writeFile(const std::filesystem::path& path, const std::string& contents) {
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
        FileSystem::invalidateCache();
    }

    void restorePrefs() { prefs.restore(); }

    // Frames of `elapsed` seconds, each with its share of audio rendered first.
    void run(int frames, double elapsed = GameHarness::FRAME) {
        for (int i = 0; i < frames; ++i) {
            AudioDevice::instance().renderSamples(static_cast<int>(std::lround(elapsed * RATE)));
            harness->step(1, elapsed);
        }
    }
    void runFor(double seconds, double elapsed = GameHarness::FRAME) {
        run(static_cast<int>(std::ceil(seconds / elapsed - 1e-9)), elapsed);
    }
    void tap(SDL_Keycode key) {
        harness->keyDown(key);
        run(1);
        harness->keyUp(key);
        run(1);
    }

    template <class T> std::shared_ptr<T> current() { return std::dynamic_pointer_cast<T>(FlxG::state()); }

    // Local wall-clock time, as the menus read it.
    static int64_t localMs(int year, int month, int day, int hour, int minute) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_isdst = -1;
        return static_cast<int64_t>(std::mktime(&t)) * 1000;
    }

    // Declared before the harness, so the settings are written back after the game has gone.
    SettingsSnapshot prefs;
    std::unique_ptr<GameHarness> harness;
};
