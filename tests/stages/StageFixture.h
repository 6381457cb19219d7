#pragma once

#include "stages/StagesFixture.h"

#include "BGSprite.h"
#include "GameOverSubstate.h"
#include "PlayerSettings.h"

#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxTransitionableState.h"
#include "gfx/FlxFramesCollection.h"
#include "gfx/FlxGraphic.h"

// The gameplay screen running on one of the built-in stages, its props made as the song set-up
// makes them.
class StageTest : public StagePiecesTest {
protected:
    void TearDown() override {
        FlxTransitionableState::skipNextTransOut = false;
        PlayState::curStage.clear();
        GameOverSubstate::characterName = "bf-dead";
        GameOverSubstate::deathSoundName = "zvk_loss_sfx";
        GameOverSubstate::loopSoundName = "gameOver";
        GameOverSubstate::endSoundName = "gameOverEnd";
        StagePiecesTest::TearDown();
    }

    PlayState& startStage(const std::string& stage, bool lowQuality = false, const std::string& library = "shared") {
        if (!PlayerSettings::player1) PlayerSettings::init();
        ClientPrefs::lowQuality = lowQuality;
        level(library);
        PlayState::curStage = stage;
        FlxTransitionableState::skipNextTransOut = true;
        auto play = std::make_shared<PlayState>();
        FlxG::switchState(play);
        harness->step();
        play->buildStage();
        harness->step();
        return *play;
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
