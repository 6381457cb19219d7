#include "stages/StageFixture.h"

#include "Boyfriend.h"
#include "Character.h"
#include "CutsceneHandler.h"

#include <filesystem>

#include "core/FlxPoint.h"
#include "flixel/FlxObject.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/group/FlxTypedGroup.h"
#include "flixel/system/FlxCameraFrontEnd.h"

// The war week's openings, as a story week opens its songs, on the cutscene runner frame by frame.
class TankIntroTest : public StageTest {
protected:
    PlayState& startSong(const std::string& song, bool lowQuality = false, bool storyMode = true) {
        return startStage("tank", lowQuality, song, storyMode);
    }

    std::shared_ptr<CutsceneHandler> runner(PlayState& ps) {
        for (const auto& member : ps.members)
            if (auto r = std::dynamic_pointer_cast<CutsceneHandler>(member)) return r;
        return nullptr;
    }

    // Runs until the cutscene's clock reaches `time` (its first frame does not count), in frames
    // of a tenth of a second with the world camera's drawing left out: the cues and the
    // animations run on the frame time, and the war stage is slow to draw in software.
    void until(CutsceneHandler& cutscene, double time) {
        FlxG::camera->visible = false;
        int guard = 0;
        while (cutscene.cutsceneTime < time - 1e-9 && guard++ < 600) harness->step(1, 0.1);
        FlxG::camera->visible = true;
    }
};

TEST_F(TankIntroTest, UghTalksBeepsAndHandsOverToTheCountdown) {
    PlayState& ps = startSong("Ugh");
    const double zoom = ps.defaultCamZoom;
    auto cutscene = runner(ps);
    ASSERT_NE(cutscene, nullptr);
    EXPECT_EQ(cutscene->endTime, 12);
    EXPECT_EQ(cutscene->music, "DISTORTO");
    ASSERT_EQ(cutscene->objects.size(), 6u);
    auto talker = cutscene->objects[0];
    EXPECT_EQ(anim(*talker), "wellWell");
    EXPECT_EQ(talker->x, -20);
    EXPECT_EQ(talker->y, 320);
    EXPECT_NEAR(FlxG::camera->zoom, zoom * 1.2, 1e-9);
    EXPECT_EQ(ps.dadGroup->alpha, 0.00001);
    EXPECT_FALSE(ps.camHUD->visible);
    EXPECT_EQ(ps.camFollow->x, ps.dad->x + 280);
    EXPECT_EQ(ps.camFollow->y, ps.dad->y + 170);
    EXPECT_EQ(ps.precacheList["wellWellWell"], "sound");
    EXPECT_EQ(ps.precacheList["killYou"], "sound");
    EXPECT_EQ(ps.precacheList["bfBeep"], "sound");

    const double followX = ps.camFollow->x;
    until(*cutscene, 3.02);
    EXPECT_EQ(ps.camFollow->x, followX + 750);
    until(*cutscene, 4.52);
    EXPECT_EQ(ps.boyfriend->animation->curAnim()->name, "singUP");
    EXPECT_TRUE(ps.boyfriend->specialAnim);
    until(*cutscene, 6.02);
    EXPECT_EQ(ps.camFollow->x, followX);
    EXPECT_EQ(anim(*talker), "killYou");

    // The end step: the opponent and the HUD are back, the sprites are gone with the runner.
    until(*cutscene, 11.9);
    EXPECT_EQ(ps.dadGroup->alpha, 0.00001);
    harness->step(10);
    EXPECT_EQ(ps.dadGroup->alpha, 1);
    EXPECT_TRUE(ps.camHUD->visible);
    EXPECT_EQ(runner(ps), nullptr);
    EXPECT_FALSE(talker->exists);
}

TEST_F(TankIntroTest, GunsGirlfriendStaysSadUntilTheEnd) {
    PlayState& ps = startSong("Guns");
    auto cutscene = runner(ps);
    ASSERT_NE(cutscene, nullptr);
    EXPECT_EQ(cutscene->endTime, 11.5);
    auto talker = cutscene->objects[0];
    EXPECT_EQ(talker->x, 20);
    EXPECT_EQ(talker->y, 330);
    EXPECT_EQ(anim(*talker), "tightBars");
    until(*cutscene, 4.05);
    EXPECT_EQ(ps.gf->animation->curAnim()->name, "sad");
    // Each finished animation of hers is followed by "sad" again.
    ps.gf->playAnim("sad", true);
    ps.gf->animation->curAnim()->finish();
    harness->step(3, 0.1);
    EXPECT_EQ(ps.gf->animation->curAnim()->name, "sad");
    until(*cutscene, 11.6);
    harness->step(2);
    EXPECT_EQ(runner(ps), nullptr);
    EXPECT_FALSE(static_cast<bool>(ps.gf->animation->finishCallback));
}

TEST_F(TankIntroTest, StressResetsTheCameraTwiceAndPutsTheForegroundBack) {
    for (bool low : {false, true}) {
        SCOPED_TRACE(low ? "low quality" : "normal quality");
        PlayState& ps = startSong("Stress", low);
        // The set-up's places, before the intro lowered the foreground by 100.
        std::vector<double> foregroundY;
        for (const auto& fg : ps.foregroundSprites->members) foregroundY.push_back(fg->y - 100);
        auto cutscene = runner(ps);
        ASSERT_NE(cutscene, nullptr);
        EXPECT_EQ(cutscene->endTime, 35.5);
        EXPECT_EQ(ps.gfGroup->alpha, 0.00001);
        EXPECT_EQ(ps.boyfriendGroup->alpha, 0.00001);
        for (size_t i = 0; i < foregroundY.size(); ++i)
            EXPECT_EQ(ps.foregroundSprites->members[i]->y, foregroundY[i] + 100);
        auto turning = cutscene->objects[3];
        EXPECT_EQ(anim(*turning), "dieBitch");
        EXPECT_TRUE(turning->animation->curAnim()->paused);
        // In low quality there is no girl at gunpoint: the turning one stands in view at once.
        EXPECT_EQ(turning->alpha, low ? 1.0 : 0.00001);
        EXPECT_EQ(cutscene->objects[2]->numFrames() > 0, !low);
        EXPECT_GT(cutscene->objects[4]->numFrames(), 0);  // the rescue's atlas

        // The turn: the girl's two parts, then the rescue with the player group back and the catch,
        // then the girlfriend group once the rescue has played.
        auto pico = cutscene->objects[4];
        until(*cutscene, 15.3);
        EXPECT_EQ(turning->alpha, 1);
        EXPECT_EQ(anim(*turning), "dieBitch");
        EXPECT_FALSE(turning->animation->curAnim()->paused);
        int guard = 0;
        while (anim(*turning) == "dieBitch" && guard++ < 100) harness->step(1, 0.1);
        EXPECT_EQ(anim(*turning), "getRektLmao");
        EXPECT_EQ(turning->offset.x, 224);
        EXPECT_EQ(turning->offset.y, 445);
        guard = 0;
        while (turning->visible && guard++ < 100) harness->step(1, 0.1);
        EXPECT_FALSE(turning->visible);
        EXPECT_EQ(pico->alpha, 1);
        EXPECT_EQ(anim(*pico), "anim");
        EXPECT_EQ(ps.boyfriendGroup->alpha, 1);
        EXPECT_FALSE(cutscene->objects[5]->visible);  // the stand-in player
        EXPECT_EQ(ps.boyfriend->animation->curAnim()->name, "bfCatch");
        EXPECT_EQ(ps.gfGroup->alpha, 0.00001);
        guard = 0;
        while (pico->visible && guard++ < 200) harness->step(1, 0.1);
        EXPECT_FALSE(pico->visible);
        EXPECT_EQ(ps.gfGroup->alpha, 1);
        EXPECT_FALSE(static_cast<bool>(pico->animation->finishCallback));
        EXPECT_LT(cutscene->cutsceneTime, 31.2);

        until(*cutscene, 17.52);
        EXPECT_EQ(ps.camFollow->x, 630);
        EXPECT_EQ(ps.camFollowPos->x, 630);
        EXPECT_EQ(FlxG::camera->zoom, 0.8);
        for (size_t i = 0; i < foregroundY.size(); ++i)
            EXPECT_EQ(ps.foregroundSprites->members[i]->y, foregroundY[i] + 100);
        until(*cutscene, 31.25);
        EXPECT_EQ(ps.cameraSpeed, 12);
        until(*cutscene, 32.22);
        EXPECT_EQ(ps.cameraSpeed, 1);
        for (size_t i = 0; i < foregroundY.size(); ++i) EXPECT_EQ(ps.foregroundSprites->members[i]->y, foregroundY[i]);
        until(*cutscene, 35.6);
        harness->step(2);
        EXPECT_EQ(runner(ps), nullptr);
        EXPECT_EQ(ps.dadGroup->alpha, 1);
    }
}

// A tank intro without a girlfriend (a mod's stage file hides her), or for a song that is none
// of the three, still hands over.
TEST_F(TankIntroTest, NoGirlfriendOrAnotherSongEndsSafely) {
    harness->folder().writeFile("mods/stages/tank.json", R"({"directory": "week7", "defaultZoom": 0.9,
        "isPixelStage": false, "boyfriend": [810, 100], "girlfriend": [200, 85], "opponent": [20, 100],
        "hide_girlfriend": true})");
    PlayState& ps = startSong("Stress");
    ASSERT_EQ(ps.gf, nullptr);
    auto cutscene = runner(ps);
    ASSERT_NE(cutscene, nullptr);
    until(*cutscene, 36);
    harness->step(2);
    EXPECT_EQ(runner(ps), nullptr);
    EXPECT_TRUE(ps.camHUD->visible);

    std::filesystem::remove(harness->folder().root() / "mods/stages/tank.json");
    FileSystem::invalidateCache();
    PlayState& other = startSong("Tutorial", false, false);
    other.tankIntro();
    harness->step(3);
    EXPECT_EQ(runner(other), nullptr);
    EXPECT_TRUE(other.camHUD->visible);
}
