#pragma once

#include "support/SettingsSnapshot.h"

#include "stages/StagesFixture.h"

#include "BGSprite.h"
#include "GameOverSubstate.h"
#include "LoadingState.h"
#include "PlayerSettings.h"
#include "Song.h"

#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxTransitionableState.h"
#include "gfx/FlxFramesCollection.h"
#include "gfx/FlxGraphic.h"

// The gameplay screen playing a song on one of the built-in stages, started as the menus start it.
class StageTest : public StagePiecesTest {
protected:
    void TearDown() override {
        FlxTransitionableState::skipNextTransOut = false;
        PlayState::curStage.clear();
        PlayState::isStoryMode = false;
        PlayState::seenCutscene = false;
        PlayState::storyPlaylist.clear();
        PlayState::isPixelStage = false;
        GameOverSubstate::characterName = "bf-dead";
        GameOverSubstate::deathSoundName = "zvk_loss_sfx";
        GameOverSubstate::loopSoundName = "gameOver";
        GameOverSubstate::endSoundName = "gameOverEnd";
        StagePiecesTest::TearDown();
    }

    // The players of the built-in charts on each stage; the girlfriend is left to the song set-up.
    static std::pair<std::string, std::string> castOf(const std::string& stage) {
        if (stage == "spooky") return {"bf", "spooky"};
        if (stage == "philly") return {"bf", "pico"};
        if (stage == "limo") return {"bf-car", "mom-car"};
        if (stage == "mall") return {"bf-christmas", "parents-christmas"};
        if (stage == "mallEvil") return {"bf-christmas", "monster-christmas"};
        if (stage == "school") return {"bf-pixel", "senpai"};
        if (stage == "schoolEvil") return {"bf-pixel", "spirit"};
        if (stage == "tank") return {"bf", "tankman"};
        return {"bf", "dad"};
    }

    // A small chart of `song` naming `stage`, written into the game folder's mods (so it is read
    // before the built-in one of that name) at 100 BPM, a 600 ms beat; the music is the song's own.
    // `events` is the JSON text of the chart's event list.
    void writeStageChart(const std::string& song, const std::string& stage, const std::string& events = "[]") {
        const auto [player1, player2] = castOf(stage);
        const std::string folder = Paths::formatToSongPath(song);
        harness->folder().writeFile("mods/data/" + folder + "/" + folder + ".json",
                                    R"({"song": {"song": ")" + song + R"(", "bpm": 100, "speed": 1,
            "needsVoices": false, "player1": ")" +
                                        player1 + R"(", "player2": ")" + player2 + R"(", "gfVersion": "", "stage": ")" +
                                        stage + R"(", "validScore": true, "events": )" + events +
                                        R"(, "notes": [{"sectionNotes": [], "lengthInSteps": 16,
            "mustHitSection": true}]}})");
        FileSystem::invalidateCache();
    }

    // The song started as the menus start one: its chart read into PlayState.SONG, then a new
    // gameplay state switched to through the loading step (which picks the stage's library).
    PlayState& startStage(const std::string& stage, bool lowQuality = false, const std::string& song = "Tutorial",
                          bool storyMode = false, const std::string& events = "[]") {
        if (!PlayerSettings::player1) PlayerSettings::init();
        leaveSongKeepingSettings(*harness);
        ClientPrefs::lowQuality = lowQuality;
        writeStageChart(song, stage, events);
        const JsonResult chart = Song::loadFromJson(Paths::formatToSongPath(song), Paths::formatToSongPath(song));
        EXPECT_TRUE(chart.ok()) << chart.error;
        PlayState::SONG = chart.value;
        PlayState::isStoryMode = storyMode;
        PlayState::seenCutscene = false;
        if (storyMode) PlayState::storyPlaylist = {song};
        FlxTransitionableState::skipNextTransOut = true;
        FlxG::switchState(LoadingState::getNextState(std::make_shared<PlayState>()));
        harness->step();
        return play();
    }

    PlayState& play() { return *std::dynamic_pointer_cast<PlayState>(FlxG::state()); }

    static std::string imageOf(const FlxSprite& s) {
        std::shared_ptr<FlxGraphic> g = s.graphic;
        if (!g && s.frames()) g = s.frames()->parent;
        return g ? g->key() : std::string();
    }

    static std::string anim(const FlxSprite& s) {
        return s.animation->curAnim() ? s.animation->curAnim()->name : std::string("(none)");
    }

    // Frames the stage roughly as the play screen does and keeps the picture for a person.
    void screenshot(const std::string& name, double zoom, double x, double y) {
        FlxG::camera->zoom = zoom;
        FlxG::camera->focusOn(FlxPoint(x, y));
        harness->step(2);
        harness->dumpPicture("-" + name);
    }
};
