#include "stages/StageFixture.h"

#include "Achievements.h"
#include "BackgroundDancer.h"
#include "BackgroundGirls.h"
#include "Boyfriend.h"
#include "Character.h"
#include "PhillyGlowGradient.h"
#include "PhillyGlowParticle.h"
#include "PlayerValues.h"
#include "audio/AudioDevice.h"

#include "core/FlxSave.h"
#include "flixel/group/FlxTypedGroup.h"
#include "flixel/sound/FlxSound.h"
#include "gfx/BlendMode.h"

#include <cmath>

// The stage's moving parts, frame by frame: the frame steps run as the frame update runs them,
// once per frame with that frame's time.
class StageBehaviourTest : public StageTest {
protected:
    // The songs' music mixes on a loopback device rendered with each frame, so the song clock
    // follows the frames and not the machine's load.
    static constexpr int RATE = 44100;

    void SetUp() override {
        ASSERT_TRUE(AudioDevice::instance().openLoopback(RATE, 2));
        StageTest::SetUp();
        henchmen = Achievements::henchmenDeath;
        ClientPrefs::violence = true;
        ClientPrefs::camZooms = true;
    }
    void TearDown() override {
        Achievements::henchmenDeath = henchmen;
        StageTest::TearDown();
        AudioDevice::instance().close();
    }

    void frames(int count, double elapsed = GameHarness::FRAME) {
        for (int i = 0; i < count; ++i) {
            AudioDevice::instance().renderSamples(static_cast<int>(std::lround(elapsed * RATE)));
            harness->step(1, elapsed);
        }
    }

    // Frames until the song has reached `ms` (its count-in runs on the frame time, the song itself
    // on the music's clock).
    void untilSongAt(double ms, double elapsed = 1.0 / 30) {
        int guard = 0;
        while (Conductor::songPosition < ms && guard++ < 2000) frames(1, elapsed);
        ASSERT_GE(Conductor::songPosition, ms);
    }

    void beat(int number) {
        play().curBeat = number;
        play().stageBeatHit();
    }

    int henchmen = 0;
};

TEST_F(StageBehaviourTest, PhillyWindowChangesColourEveryFourBeatsAndFades) {
    PlayState& ps = startStage("philly", false);
    FlxG::random.setInitialSeed(11);
    int last = -1;
    for (int b = 0; b < 80; ++b) {
        const FlxColor before = ps.phillyWindow->color;
        ps.phillyWindow->alpha = 0.3;
        beat(b);
        if (b % 4 != 0) {
            EXPECT_EQ(ps.phillyWindow->color, before);
            EXPECT_EQ(ps.phillyWindow->alpha, 0.3);
            continue;
        }
        ASSERT_GE(ps.curLight, 0);
        EXPECT_NE(ps.curLight, last) << "beat " << b;
        last = ps.curLight;
        EXPECT_EQ(ps.phillyWindow->color, ps.phillyLightsColors[size_t(ps.curLight)]);
        EXPECT_EQ(ps.phillyWindow->alpha, 1);
    }
    // Faded by the beat length each frame: 600 ms beats, 1/60 s frames: 0.015 a frame.
    Conductor::changeBPM(100);
    ps.phillyWindow->alpha = 1;
    frames(10);
    EXPECT_NEAR(ps.phillyWindow->alpha, 1 - 10 * 0.6 / 60 * 1.5, 1e-9);
}

TEST_F(StageBehaviourTest, TrainWaitsItsCooldownThenPassesAtTwentyFourSteps) {
    PlayState& ps = startStage("philly", false);
    // A pass needs more than eight beats counted since the last.
    for (int b = 0; b < 8; ++b) beat(b * 8 + 4);
    EXPECT_EQ(ps.trainCooldown, 8);
    EXPECT_FALSE(ps.trainMoving);

    ASSERT_NE(ps.gf, nullptr);
    ps.trainStart();
    EXPECT_TRUE(ps.trainMoving);
    EXPECT_TRUE(ps.trainSound->playing());
    const int cooldown = ps.trainCooldown;
    beat(9);
    EXPECT_EQ(ps.trainCooldown, cooldown);  // not counted during a pass

    // The train starts moving once its sound has played 4.7 s.
    int waited = 0;
    while (!ps.startedMoving && waited < 600) {
        EXPECT_EQ(ps.phillyTrain->x, 2000);
        frames(1);
        ++waited;
    }
    ASSERT_TRUE(ps.startedMoving);
    EXPECT_GE(ps.trainSound->time(), 4700);
    EXPECT_EQ(ps.gf->animation->curAnim()->name, "hairBlow");
    EXPECT_TRUE(ps.gf->specialAnim);

    // One step a frame at most: a 1/20 s frame steps every frame, a 1/30 s frame every second.
    double x = ps.phillyTrain->x;
    frames(1, 1.0 / 20);
    EXPECT_NE(ps.phillyTrain->x, x);
    x = ps.phillyTrain->x;
    frames(1, 1.0 / 20);
    EXPECT_NE(ps.phillyTrain->x, x);
    int moved = 0;
    for (int i = 0; i < 6; ++i) {
        x = ps.phillyTrain->x;
        frames(1, 1.0 / 30);
        if (ps.phillyTrain->x != x) ++moved;
    }
    EXPECT_EQ(moved, 3);

    // Eight cars come by, then the train runs out and everything is put back.
    int guard = 0;
    while (ps.trainMoving && guard++ < 2000) frames(1, 1.0 / 20);
    EXPECT_FALSE(ps.trainMoving);
    EXPECT_EQ(ps.trainCars, 8);
    EXPECT_FALSE(ps.startedMoving);
    EXPECT_FALSE(ps.trainFinishing);
    EXPECT_EQ(ps.phillyTrain->x, FlxG::width + 200);
    EXPECT_EQ(ps.gf->animation->curAnim()->name, "hairFall");
    EXPECT_FALSE(ps.gf->danced);
}

TEST_F(StageBehaviourTest, MallCrowdCheersForTheHeyTime) {
    // After the count-in, whose ticks make the crowd dance whatever it is doing.
    PlayState& ps = startStage("mall", false, "Tutorial", false, R"([[3300, [["Hey!", "", "0.6"]]]])");
    int waited = 0;
    while (ps.heyTimer <= 0 && waited++ < 400) frames(1);
    EXPECT_FALSE(ps.startingSong);
    EXPECT_EQ(anim(*ps.bottomBoppers), "hey");
    EXPECT_EQ(ps.heyTimer, 0.6);
    beat(1);  // the cheer is not cut short by the beat
    EXPECT_EQ(anim(*ps.bottomBoppers), "hey");
    frames(35);
    EXPECT_EQ(anim(*ps.bottomBoppers), "hey");
    frames(2);
    EXPECT_EQ(ps.heyTimer, 0);
    EXPECT_EQ(anim(*ps.bottomBoppers), "Bottom Level Boppers Idle");

    // A duration that is not a number, or not above 0, is 0.6.
    for (const char* value : {"", "soon", "0", "-2"}) {
        ps.triggerEventNote("Hey!", "GF", value);
        EXPECT_EQ(ps.heyTimer, 0.6) << value;
    }
    ps.heyTimer = 0.01;
    frames(1);
    EXPECT_EQ(ps.heyTimer, 0);
}

TEST_F(StageBehaviourTest, MallAndTankAndSchoolPropsDanceOnTheBeat) {
    {
        PlayState& ps = startStage("mall", false);
        frames(30);
        beat(1);
        for (const auto& bopper : {ps.upperBoppers, ps.bottomBoppers, ps.santa})
            EXPECT_EQ(bopper->animation->curAnim()->curFrame(), 0);
    }
    {
        PlayState& ps = startStage("school", false);
        const bool dir = ps.bgGirls->danceDir;
        beat(1);
        EXPECT_NE(ps.bgGirls->danceDir, dir);
        const bool pissed = ps.bgGirls->isPissed;
        ps.triggerEventNote("BG Freaks Expression", "", "");
        EXPECT_NE(ps.bgGirls->isPissed, pissed);
    }
    {
        PlayState& ps = startStage("limo", false);
        const bool dir = ps.grpLimoDancers->members[0]->danceDir;
        FlxG::random.setInitialSeed(3);
        beat(1);
        EXPECT_NE(ps.grpLimoDancers->members[0]->danceDir, dir);
    }
}

TEST_F(StageBehaviourTest, FastCarPassesAndParksWhateverTheFrameTime) {
    PlayState& ps = startStage("limo", true);
    ps.resetFastCar();
    EXPECT_EQ(ps.fastCar->x, -12600);
    EXPECT_GE(ps.fastCar->y, 140);
    EXPECT_LE(ps.fastCar->y, 250);
    EXPECT_TRUE(ps.fastCarCanDrive);

    for (double elapsed : {GameHarness::FRAME, 0.0, 1e-9}) {
        harness->step(1, elapsed);
        ps.fastCarDrive();
        EXPECT_TRUE(std::isfinite(ps.fastCar->velocity.x)) << elapsed;
        EXPECT_GE(ps.fastCar->velocity.x, 170 * 3 / 0.1);
        EXPECT_LE(ps.fastCar->velocity.x, 220 * 3 * 240.0);
        EXPECT_FALSE(ps.fastCarCanDrive);
        ps.resetFastCar();
    }
    // The set-up put the car on the stage (behind the girlfriend), where it is updated.
    ASSERT_EQ(ps.indexOf(ps.fastCar), ps.indexOf(ps.gfGroup) - 1);
    harness->step();
    ps.fastCarDrive();
    EXPECT_NEAR(ps.fastCar->velocity.x / (3 * 60), std::round(ps.fastCar->velocity.x / (3 * 60)), 1e-6);
    const double x = ps.fastCar->x;
    frames(10);
    EXPECT_GT(ps.fastCar->x, x);  // driven by its velocity
    frames(115);
    EXPECT_EQ(ps.fastCar->x, -12600);
    EXPECT_EQ(ps.fastCar->velocity.x, 0);
    EXPECT_TRUE(ps.fastCarCanDrive);
    EXPECT_EQ(ps.carTimer, nullptr);
}

TEST_F(StageBehaviourTest, HenchmenKillRunsItsStatesAndPutsTheLimoBack) {
    PlayState& ps = startStage("limo", false);
    frames(40);  // the blood made with the stage plays once and goes
    EXPECT_EQ(ps.grpLimoParticles->length(), 0);

    ps.killHenchmen();
    EXPECT_EQ(ps.limoKillingState, 1);
    EXPECT_EQ(Achievements::henchmenDeath, henchmen + 1);
    // The game's record goes to the player's own save, not to what the song's scripts may have changed.
    EXPECT_EQ(PlayerValues::mainSave().data["henchmenDeath"].toInt(), henchmen + 1);
    EXPECT_TRUE(ps.limoMetalPole->visible);
    EXPECT_EQ(ps.limoMetalPole->x, -400);
    ps.killHenchmen();  // a second call during the run does nothing
    EXPECT_EQ(Achievements::henchmenDeath, henchmen + 1);

    std::vector<int> states{1};
    bool sawParticles = false;
    for (int i = 0; i < 600 && !(states.back() == 0 && states.size() > 1); ++i) {
        frames(1);
        if (ps.grpLimoParticles->length() >= 4) sawParticles = true;
        if (ps.limoKillingState != states.back()) states.push_back(ps.limoKillingState);
        if (ps.limoKillingState > 2) {
            for (int d = 0; d < 5; ++d)
                EXPECT_EQ(ps.grpLimoDancers->members[size_t(d)]->x, 370 * d + ps.bgLimo->x + 280);
        }
    }
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 4, 0}));
    EXPECT_TRUE(sawParticles);
    EXPECT_EQ(ps.bgLimo->x, -150);
    EXPECT_FALSE(ps.limoMetalPole->visible);
    EXPECT_EQ(ps.limoMetalPole->x, -500);

    // Particles go once their animation has played.
    frames(60);
    EXPECT_EQ(ps.grpLimoParticles->length(), 0);

    // Back in state 0 the dancers stand on the limousine again and can be hit again.
    ps.killHenchmen();
    EXPECT_EQ(ps.limoKillingState, 1);
    EXPECT_EQ(Achievements::henchmenDeath, henchmen + 2);
}

TEST_F(StageBehaviourTest, OneLongFrameHitsEveryDancerItPasses) {
    PlayState& ps = startStage("limo", false);
    frames(40);
    ps.killHenchmen();
    frames(1, 0.1);
    ps.stageUpdate(0.4);  // the pole moves 2500 px in all: its light passes all five dancers
    EXPECT_TRUE(ps.limoCorpse->visible);
    EXPECT_TRUE(ps.limoCorpseTwo->visible);
    EXPECT_EQ(ps.grpLimoParticles->length(), 8);
    for (int d = 0; d < 5; ++d) EXPECT_GE(ps.grpLimoDancers->members[size_t(d)]->x, 2 * FlxG::width);
    const auto& head = ps.grpLimoParticles->members[2];
    EXPECT_EQ(head->animation->getNameList(), std::vector<std::string>{"hench head spin PINK"});
    const auto& blood = ps.grpLimoParticles->members[3];
    EXPECT_TRUE(blood->flipX);
    EXPECT_EQ(blood->angle, -57.5);
    EXPECT_EQ(ps.grpLimoParticles->members[4]->animation->getNameList(),
              std::vector<std::string>{"hench leg spin 2 PINK"});
}

TEST_F(StageBehaviourTest, NoKillWithoutViolenceOrInLowQuality) {
    {
        ClientPrefs::violence = false;
        PlayState& ps = startStage("limo", false);
        ps.triggerEventNote("Kill Henchmen", "", "");
        EXPECT_EQ(ps.limoKillingState, 0);
        ClientPrefs::violence = true;
    }
    {
        PlayState& ps = startStage("limo", true);
        ps.triggerEventNote("Kill Henchmen", "", "");
        frames(5);
        EXPECT_EQ(ps.limoKillingState, 0);
    }
    EXPECT_EQ(Achievements::henchmenDeath, henchmen);
}

TEST_F(StageBehaviourTest, TankRollsAlongItsArcExceptInACutscene) {
    PlayState& ps = startStage("tank", false);
    ps.tankSpeed = 6;
    ps.tankAngle = 10;
    frames(30);
    const double angle = 10 + 30 * GameHarness::FRAME * 6;
    EXPECT_NEAR(ps.tankAngle, angle, 1e-9);
    const double radians = (angle + 180) * M_PI / 180;
    EXPECT_NEAR(ps.tankGround->x, 400 + std::cos(radians) * 1500, 1e-6);
    EXPECT_NEAR(ps.tankGround->y, 1300 + std::sin(radians) * 1100, 1e-6);
    EXPECT_NEAR(ps.tankGround->angle, angle - 75, 1e-9);

    ps.inCutscene = true;
    const double x = ps.tankGround->x;
    frames(10);
    EXPECT_EQ(ps.tankGround->x, x);
    EXPECT_NEAR(ps.tankAngle, angle, 1e-9);
    ps.inCutscene = false;
    ps.moveTank();  // no time: placed where it is
    EXPECT_EQ(ps.tankGround->x, x);

    // The watchtower and the foreground dance on the beat.
    frames(30);
    beat(1);
    EXPECT_EQ(ps.tankWatchtower->animation->curAnim()->curFrame(), 0);
    for (const auto& fg : ps.foregroundSprites->members) EXPECT_FALSE(fg->animation->curAnim()->finished);
}

TEST_F(StageBehaviourTest, LightningStrikesFlashAndWaitTheirOffset) {
    PlayState& ps = startStage("spooky", false);
    const double zoom = FlxG::camera->zoom;
    ps.curBeat = 12;
    ps.lightningStrikeShit();
    EXPECT_EQ(anim(*ps.halloweenBG), "halloweem bg lightning strike");
    EXPECT_EQ(ps.lightningStrikeBeat, 12);
    EXPECT_GE(ps.lightningOffset, 8);
    EXPECT_LE(ps.lightningOffset, 24);
    EXPECT_NEAR(FlxG::camera->zoom, zoom + 0.015, 1e-9);
    EXPECT_EQ(ps.halloweenWhite->alpha, 0.4);
    EXPECT_EQ(anim(*ps.boyfriend), "scared");
    frames(5);
    EXPECT_NEAR(ps.halloweenWhite->alpha, 0.5, 1e-9);
    frames(30);
    EXPECT_EQ(ps.halloweenWhite->alpha, 0);

    // No strike before the offset has gone by, however often the chance falls.
    const int strikeBeat = ps.lightningStrikeBeat;
    for (int b = strikeBeat + 1; b <= strikeBeat + ps.lightningOffset; ++b) beat(b);
    EXPECT_EQ(ps.lightningStrikeBeat, strikeBeat);
    int b = strikeBeat + ps.lightningOffset + 1;
    while (ps.lightningStrikeBeat == strikeBeat && b < strikeBeat + 500) beat(b++);
    EXPECT_GT(ps.lightningStrikeBeat, strikeBeat + 8);

    ClientPrefs::flashing = false;
    ps.halloweenWhite->alpha = 0;
    ps.lightningStrikeShit();
    EXPECT_EQ(ps.halloweenWhite->alpha, 0);
}

TEST_F(StageBehaviourTest, GhoulsShowOnTheirEventUntilTheirAnimationEnds) {
    PlayState& ps = startStage("schoolEvil", false);
    ps.triggerEventNote("Trigger BG Ghouls", "", "");
    EXPECT_TRUE(ps.bgGhouls->visible);
    frames(2);
    EXPECT_TRUE(ps.bgGhouls->visible);
    frames(60);
    EXPECT_FALSE(ps.bgGhouls->visible);
}

// The spotlight of the first week's stage, made because the chart has its event: "2" before any
// "1" only moves it, "1" lights the opponent and zooms in, "3" blinks over to the player, "0"
// puts it all out and lets the smoke fade.
TEST_F(StageBehaviourTest, DadbattleSpotlightFollowsTheSingersAndGoes) {
    PlayState& ps =
        startStage("stage", false, "Tutorial", false,
                   R"([[3300, [["Dadbattle Spotlight", "2", ""]]], [3900, [["Dadbattle Spotlight", "1", ""]]],
                                   [4500, [["Dadbattle Spotlight", "3", ""]]], [5100, [["Dadbattle Spotlight", "0", ""]]]])");
    ASSERT_NE(ps.dadbattleBlack, nullptr);
    ASSERT_NE(ps.dadbattleLight, nullptr);
    ASSERT_EQ(ps.dadbattleSmokes->length(), 2);
    // Over the characters, all hidden until the first "1".
    EXPECT_GT(ps.indexOf(ps.dadbattleBlack), ps.indexOf(ps.boyfriendGroup));
    EXPECT_GT(ps.indexOf(ps.dadbattleLight), ps.indexOf(ps.dadbattleBlack));
    EXPECT_GT(ps.indexOf(ps.dadbattleSmokes), ps.indexOf(ps.dadbattleLight));
    for (const auto& part : std::vector<std::shared_ptr<FlxSprite>>{ps.dadbattleBlack, ps.dadbattleLight})
        EXPECT_FALSE(part->visible);
    EXPECT_FALSE(ps.dadbattleSmokes->visible);
    EXPECT_EQ(ps.dadbattleLight->blend, BlendMode::ADD);
    const double zoom = ps.defaultCamZoom;
    auto standsUnder = [&](const Character& who) {
        const FlxSprite& light = *ps.dadbattleLight;
        EXPECT_NEAR(light.x, who.getGraphicMidpoint().x - light.width / 2, 1e-6);
        EXPECT_NEAR(light.y, who.y + who.height - light.height + 50, 1e-6);
    };

    untilSongAt(3300);
    standsUnder(*ps.dad);
    EXPECT_FALSE(ps.dadbattleBlack->visible);
    EXPECT_FALSE(ps.dadbattleLight->visible);
    EXPECT_EQ(ps.defaultCamZoom, zoom);

    untilSongAt(3900);
    EXPECT_TRUE(ps.dadbattleBlack->visible);
    EXPECT_TRUE(ps.dadbattleLight->visible);
    EXPECT_TRUE(ps.dadbattleSmokes->visible);
    EXPECT_NEAR(ps.defaultCamZoom, zoom + 0.12, 1e-9);
    EXPECT_EQ(ps.dadbattleLight->alpha, 0);
    frames(5, 1.0 / 30);  // past the 0.12 s blink
    EXPECT_EQ(ps.dadbattleLight->alpha, 0.375);
    standsUnder(*ps.dad);

    untilSongAt(4500);
    EXPECT_EQ(ps.dadbattleLight->alpha, 0);
    standsUnder(*ps.boyfriend);
    frames(5, 1.0 / 30);  // past the 0.12 s blink
    EXPECT_EQ(ps.dadbattleLight->alpha, 0.375);
    EXPECT_NEAR(ps.defaultCamZoom, zoom + 0.12, 1e-9);

    untilSongAt(5100);
    EXPECT_FALSE(ps.dadbattleBlack->visible);
    EXPECT_FALSE(ps.dadbattleLight->visible);
    EXPECT_NEAR(ps.defaultCamZoom, zoom, 1e-9);
    EXPECT_TRUE(ps.dadbattleSmokes->visible);
    frames(36, 1.0 / 30);  // past the 1 s fade
    EXPECT_EQ(ps.dadbattleSmokes->alpha, 0);
    EXPECT_FALSE(ps.dadbattleSmokes->visible);
}

// The train stage's light show, made because the chart has its event: on, another colour, the
// particles, off, and off again.
TEST_F(StageBehaviourTest, PhillyGlowLightsTheStreetInItsColours) {
    PlayState& ps = startStage("philly", false, "Tutorial", false,
                               R"([[3300, [["Philly Glow", "1", ""]]], [3600, [["Philly Glow", "1", ""]]],
                                   [3900, [["Philly Glow", "2", ""]]], [4200, [["Philly Glow", "0", ""]]],
                                   [4500, [["Philly Glow", "0", ""]]]])");
    ASSERT_NE(ps.blammedLightsBlack, nullptr);
    ASSERT_NE(ps.phillyWindowEvent, nullptr);
    ASSERT_NE(ps.phillyGlowGradient, nullptr);
    ASSERT_NE(ps.phillyGlowParticles, nullptr);
    // Between the stage's window and its street, in front of the train's track.
    EXPECT_EQ(ps.indexOf(ps.phillyStreet), ps.indexOf(ps.blammedLightsBlack) + 4);
    EXPECT_LT(ps.indexOf(ps.phillyTrain), ps.indexOf(ps.blammedLightsBlack));
    for (const auto& part :
         std::vector<std::shared_ptr<FlxSprite>>{ps.blammedLightsBlack, ps.phillyWindowEvent, ps.phillyGlowGradient})
        EXPECT_FALSE(part->visible);
    EXPECT_FALSE(ps.phillyGlowParticles->visible);
    EXPECT_EQ(ps.curLightEvent, -1);

    // Waits for the frame that switches the show on, with the zoom it started from.
    auto frameOfEvent = [&](auto changed) {
        double zoomBefore = 0;
        int guard = 0;
        do {
            zoomBefore = FlxG::camera->zoom;
            frames(1, 1.0 / 30);
        } while (!changed() && guard++ < 400);
        return zoomBefore;
    };
    double zoomBefore = frameOfEvent([&] { return ps.curLightEvent >= 0; });
    const int first = ps.curLightEvent;
    EXPECT_NEAR(FlxG::camera->zoom, zoomBefore + 0.5, 1e-9);
    EXPECT_TRUE(ps.blammedLightsBlack->visible);
    EXPECT_EQ(ps.blammedLightsBlack->alpha, 1);
    EXPECT_TRUE(ps.phillyWindowEvent->visible);
    EXPECT_TRUE(ps.phillyGlowGradient->visible);
    EXPECT_TRUE(ps.phillyGlowParticles->visible);
    auto litIn = [&](int index) {
        const FlxColor color = ps.phillyLightsColors[size_t(index)];
        EXPECT_EQ(ps.phillyGlowGradient->color, color);
        EXPECT_EQ(ps.phillyWindowEvent->color, color);
        EXPECT_EQ(ps.phillyStreet->color, FlxColor::fromHSB(color.hue(), color.saturation(), color.brightness() / 2));
        const FlxColor tint = FlxColor::fromHSB(color.hue(), color.saturation() * 0.75, color.brightness());
        for (const Character* who :
             std::initializer_list<const Character*>{ps.boyfriend.get(), ps.gf.get(), ps.dad.get()})
            EXPECT_EQ(who->color, tint);
    };
    litIn(first);

    zoomBefore = frameOfEvent([&] { return ps.curLightEvent != first; });
    EXPECT_NE(ps.curLightEvent, first);
    EXPECT_NEAR(FlxG::camera->zoom, zoomBefore, 0.01);  // already on: a soft flash, no zoom
    litIn(ps.curLightEvent);

    frameOfEvent([&] { return ps.phillyGlowParticles->length() > 0; });
    const int count = ps.phillyGlowParticles->length();
    EXPECT_GE(count, 3 * 8);
    EXPECT_LE(count, 3 * 12);
    EXPECT_EQ(count % 3, 0);
    for (const auto& particle : ps.phillyGlowParticles->members)
        EXPECT_EQ(particle->color, ps.phillyLightsColors[size_t(ps.curLightEvent)]);

    zoomBefore = frameOfEvent([&] { return ps.curLightEvent < 0; });
    EXPECT_NEAR(FlxG::camera->zoom, zoomBefore + 0.5, 1e-9);
    EXPECT_FALSE(ps.blammedLightsBlack->visible);
    EXPECT_FALSE(ps.phillyGlowGradient->visible);
    EXPECT_FALSE(ps.phillyGlowParticles->visible);
    EXPECT_EQ(ps.phillyStreet->color, FlxColor::WHITE);
    for (const Character* who : std::initializer_list<const Character*>{ps.boyfriend.get(), ps.gf.get(), ps.dad.get()})
        EXPECT_EQ(who->color, FlxColor::WHITE);

    // Off while already off: nothing, not even the zoom.
    const double zoomOff = FlxG::camera->zoom;
    untilSongAt(4600);
    EXPECT_LE(FlxG::camera->zoom, zoomOff + 1e-9);
    EXPECT_EQ(ps.curLightEvent, -1);
}

// Chart events and stage steps raised where their props do not exist do nothing.
TEST_F(StageBehaviourTest, StageEventsWithoutTheirPropsDoNothing) {
    const char* events[] = {"Kill Henchmen", "Trigger BG Ghouls",   "BG Freaks Expression",
                            "Hey!",          "Dadbattle Spotlight", "Philly Glow"};
    for (const char* stage : {"stage", "tank", "mod stage"})
        for (bool low : {false, true}) {
            PlayState& ps = startStage(stage, low);
            for (const char* event : events)
                for (const char* value : {"0", "1", "2", "3", "x"}) ps.triggerEventNote(event, value, "1");
            ps.resetFastCar();
            ps.fastCarDrive();
            ps.updateTrainPos();
            ps.trainReset();
            ps.resetLimoKill();
            ps.lightningStrikeShit();
            for (int b = 0; b < 16; ++b) beat(b);
            frames(3);
            EXPECT_EQ(ps.limoKillingState, 0);
        }
    // A chart for another stage on the school: its ghouls event does nothing here.
    PlayState& school = startStage("school", false);
    school.triggerEventNote("Trigger BG Ghouls", "", "");
    EXPECT_EQ(school.bgGhouls, nullptr);
}
