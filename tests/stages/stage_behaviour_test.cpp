#include "stages/StageFixture.h"

#include "Achievements.h"
#include "BackgroundDancer.h"
#include "BackgroundGirls.h"
#include "Boyfriend.h"
#include "Character.h"

#include "core/FlxSave.h"
#include "flixel/group/FlxTypedGroup.h"
#include "flixel/sound/FlxSound.h"

#include <cmath>

// The stage's moving parts, frame by frame: the frame steps run as the frame update runs them,
// once per frame with that frame's time.
class StageBehaviourTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        henchmen = Achievements::henchmenDeath;
        ClientPrefs::violence = true;
        ClientPrefs::camZooms = true;
    }
    void TearDown() override {
        Achievements::henchmenDeath = henchmen;
        StageTest::TearDown();
    }

    void frames(int count, double elapsed = GameHarness::FRAME) {
        for (int i = 0; i < count; ++i) {
            harness->step(1, elapsed);
        }
    }

    void beat(int number) {
        play().curBeat = number;
        play().stageBeatHit();
    }

    int henchmen = 0;
};

TEST_F(StageBehaviourTest, PhillyWindowChangesColourEveryFourBeatsAndFades) {
    PlayState& ps = startStage("philly", false, "week3");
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
    PlayState& ps = startStage("philly", false, "week3");
    // A pass needs more than eight beats counted since the last.
    for (int b = 0; b < 8; ++b) beat(b * 8 + 4);
    EXPECT_EQ(ps.trainCooldown, 8);
    EXPECT_FALSE(ps.trainMoving);

    ps.gf = std::make_shared<Character>(0, 0, "gf");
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
    PlayState& ps = startStage("mall", false, "week5");
    ps.triggerEventNote("Hey!", "", "0.6");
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
        PlayState& ps = startStage("mall", false, "week5");
        frames(30);
        beat(1);
        for (const auto& bopper : {ps.upperBoppers, ps.bottomBoppers, ps.santa})
            EXPECT_EQ(bopper->animation->curAnim()->curFrame(), 0);
    }
    {
        PlayState& ps = startStage("school", false, "week6");
        const bool dir = ps.bgGirls->danceDir;
        beat(1);
        EXPECT_NE(ps.bgGirls->danceDir, dir);
        const bool pissed = ps.bgGirls->isPissed;
        ps.triggerEventNote("BG Freaks Expression", "", "");
        EXPECT_NE(ps.bgGirls->isPissed, pissed);
    }
    {
        PlayState& ps = startStage("limo", false, "week4");
        const bool dir = ps.grpLimoDancers->members[0]->danceDir;
        FlxG::random.setInitialSeed(3);
        beat(1);
        EXPECT_NE(ps.grpLimoDancers->members[0]->danceDir, dir);
    }
}

TEST_F(StageBehaviourTest, FastCarPassesAndParksWhateverTheFrameTime) {
    PlayState& ps = startStage("limo", true, "week4");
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
    // The set-up puts the car on the stage (behind the girlfriend), where it is updated.
    ps.add(ps.fastCar);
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
    PlayState& ps = startStage("limo", false, "week4");
    frames(40);  // the blood made with the stage plays once and goes
    EXPECT_EQ(ps.grpLimoParticles->length(), 0);

    ps.killHenchmen();
    EXPECT_EQ(ps.limoKillingState, 1);
    EXPECT_EQ(Achievements::henchmenDeath, henchmen + 1);
    EXPECT_EQ(FlxG::save.data["henchmenDeath"].toInt(), henchmen + 1);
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
        if (ps.limoKillingState > 2)
            for (int d = 0; d < 5; ++d)
                EXPECT_EQ(ps.grpLimoDancers->members[size_t(d)]->x, 370 * d + ps.bgLimo->x + 280);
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
    PlayState& ps = startStage("limo", false, "week4");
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
        PlayState& ps = startStage("limo", false, "week4");
        ps.triggerEventNote("Kill Henchmen", "", "");
        EXPECT_EQ(ps.limoKillingState, 0);
        ClientPrefs::violence = true;
    }
    {
        PlayState& ps = startStage("limo", true, "week4");
        ps.triggerEventNote("Kill Henchmen", "", "");
        frames(5);
        EXPECT_EQ(ps.limoKillingState, 0);
    }
    EXPECT_EQ(Achievements::henchmenDeath, henchmen);
}

TEST_F(StageBehaviourTest, TankRollsAlongItsArcExceptInACutscene) {
    PlayState& ps = startStage("tank", false, "week7");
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
    PlayState& ps = startStage("spooky", false, "week2");
    ps.boyfriend = std::make_shared<Boyfriend>(0, 0, "bf");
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
    PlayState& ps = startStage("schoolEvil", false, "week6");
    ps.triggerEventNote("Trigger BG Ghouls", "", "");
    EXPECT_TRUE(ps.bgGhouls->visible);
    frames(2);
    EXPECT_TRUE(ps.bgGhouls->visible);
    frames(60);
    EXPECT_FALSE(ps.bgGhouls->visible);
}

// Chart events and stage steps raised where their props do not exist do nothing.
TEST_F(StageBehaviourTest, StageEventsWithoutTheirPropsDoNothing) {
    const char* events[] = {"Kill Henchmen", "Trigger BG Ghouls",   "BG Freaks Expression",
                            "Hey!",          "Dadbattle Spotlight", "Philly Glow"};
    for (const char* stage : {"stage", "tank", "mod stage"})
        for (bool low : {false, true}) {
            PlayState& ps = startStage(stage, low, "week7");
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
    PlayState& school = startStage("school", false, "week6");
    school.triggerEventNote("Trigger BG Ghouls", "", "");
    EXPECT_EQ(school.bgGhouls, nullptr);
}
