#pragma once

#include <memory>
#include <string>

#include "AttachedSprite.h"
#include "Boyfriend.h"
#include "Character.h"
#include "Conductor.h"
#include "HealthIcon.h"
#include "LoadingState.h"
#include "Note.h"
#include "PlayState.h"
#include "Rating.h"
#include "Song.h"
#include "core/Type.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/text/FlxText.h"
#include "menus/MenusFixture.h"
#include "support/SettingsSnapshot.h"

// A song run as the menus start one: the chart in PlayState.SONG, the mode and difficulty set,
// then a new gameplay state switched to in the game with the built-in libraries loaded.
class GameplayTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        PlayerSettings::init();
        resetPlayStatics();
        harness = GameHarness::start<FlxState>();
        loadLibraries();
    }
    void TearDown() override {
        harness.reset();
        resetPlayStatics();
        MenusTest::TearDown();
    }

    static void resetPlayStatics() {
        PlayState::SONG = Dynamic();
        PlayState::isStoryMode = false;
        PlayState::storyWeek = 0;
        PlayState::storyPlaylist.clear();
        PlayState::storyDifficulty = 1;
        PlayState::prevCamFollow = nullptr;
        PlayState::prevCamFollowPos = nullptr;
        PlayState::changedDifficulty = false;
        PlayState::chartingMode = false;
        PlayState::campaignScore = 0;
        PlayState::campaignMisses = 0;
        PlayState::seenCutscene = false;
        PlayState::deathCounter = 0;
        PlayState::startOnTime = 0;
        PlayState::curStage.clear();
        PlayState::isPixelStage = false;
        PlayState::lastRating = nullptr;
        PlayState::lastCombo = nullptr;
        PlayState::lastScore.clear();
    }

    // Sets a gameplay modifier as the modifiers screen stores it.
    static void setModifier(const std::string& key, const Dynamic& value) {
        if (!ClientPrefs::gameplaySettings.isMap())
            ClientPrefs::gameplaySettings = Dynamic::map(DynMap::KeyKind::String);
        ClientPrefs::gameplaySettings.asMap().set(Dynamic(key), value);
    }

    // The song `chart` of `folder` (the chart loader's arguments) in free play.
    void play(const std::string& chart, const std::string& folder) { openSong(chart, folder); }
    void openSong(const std::string& chart, const std::string& folder) {
        leaveSongKeepingSettings(*harness);
        const JsonResult loaded = Song::loadFromJson(chart, folder);
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        PlayState::SONG = loaded.value;
        FlxTransitionableState::skipNextTransOut = true;
        FlxG::switchState(LoadingState::getNextState(std::make_shared<PlayState>()));
        run(1);
        state = current<PlayState>();
        ASSERT_NE(state, nullptr);
    }

    // A chart written into mods/data/<song>/<song>.json: a chart record with the given sections
    // (JSON text of the "notes" list) and events, at 100 BPM (a 150 ms step).
    static void writeChart(const std::string& song, const std::string& sections, const std::string& events = "[]",
                           double speed = 1) {
        writeFile("mods/data/" + song + "/" + song + ".json",
                  R"({"song": {"song": ")" + song + R"(", "bpm": 100, "speed": )" + std::to_string(speed) +
                      R"(, "needsVoices": false, "player1": "bf", "player2": "dad", "gfVersion": "gf",
                      "stage": "stage", "validScore": true, "events": )" +
                      events + R"(, "notes": )" + sections + "}}");
    }

    std::shared_ptr<PlayState> state;
};
