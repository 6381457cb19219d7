/*
 * Starts stages by name in low or normal quality and checks what each one leaves in the play
 * state: its display list, the fields that hold its props, its sounds and the game-over assets.
 * Seven stages are described as rows of data that one test walks, matching row i with member i, so
 * the order of the rows is part of the expectation. The two pixel stages have a test of their own
 * because their widths derive from other sprites or fixed scales. Props that are not built below
 * the characters, or that start hidden, are checked field by field. The game-over names are static
 * and outlive a stage, so some tests set them up first to prove that the next stage changes them.
 */
#include "stages/StageFixture.h"

#include "BackgroundDancer.h"
#include "BackgroundGirls.h"
#include "TankmenBG.h"

#include "core/Reflect.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/group/FlxTypedGroup.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "gfx/BlendMode.h"

#include <cmath>
#include <set>

namespace {

// One entry of a stage's display list, as its table gives it.
struct Prop {
    // A name in parentheses, such as "(dancers)", marks a group: only its place in the list and
    // its field are checked, and the numbers in its row are ignored.
    std::string image;  // images/<image>.png; "" for an object without its own picture
    double x = 0, y = 0, scrollX = 1, scrollY = 1;
    std::vector<std::string> anims = {};
    // 0 also makes a claim: the sprite's scale must then be exactly 1. A size of 1 is different,
    // as it compares the width with the frame width instead.
    double size = 0;         // width = trunc(frame width x size) when not 0
    bool optional = false;   // left out in low quality
    // Looked up by this name through Reflect, so it must match the state's field exactly; when
    // empty, the lookup is skipped.
    std::string field = {};  // the state's field that holds it
    bool flipX = false;
    // Expected antialiasing. Every row leaves it at true; the sprites that turn it off belong to
    // the pixel stages, which are checked without this table.
    bool smooth = true;
};

// The props stand in display order, back to front, starting at member 0 of the state. Both
// qualities share one list, and the filters below pick the rows that apply.
struct StageCase {
    std::string stage;
    std::vector<Prop> props;
};

// Rows are filled by position, so a new field in Prop belongs at its end, or the values here shift
// into the wrong fields. A row that needs a late field spells out the earlier ones: {}, 0 before
// the optional flag means no animations and no resizing.
const std::vector<StageCase>& stageTables() {
    static const std::vector<StageCase> tables = {
        {"stage",
         {{"stageback", -600, -200, 0.9, 0.9},
          {"stagefront", -650, 600, 0.9, 0.9, {}, 1.1},
          {"stage_light", -125, -100, 0.9, 0.9, {}, 1.1, true},
          {"stage_light", 1225, -100, 0.9, 0.9, {}, 1.1, true, "", true},
          {"stagecurtains", -500, -300, 1.3, 1.3, {}, 0.9, true}}},
        {"spooky",
         {{"halloween_bg",
           -200,
           -100,
           1,
           1,
           {"halloweem bg0", "halloweem bg lightning strike"},
           0,
           true,
           "halloweenBG"},
          {"halloween_bg_low", -200, -100, 1, 1, {}, 0, false, "halloweenBG"}}},
        {"philly",
         {{"philly/sky", -100, 0, 0.1, 0.1, {}, 0, true},
          {"philly/city", -10, 0, 0.3, 0.3, {}, 0.85},
          {"philly/window", -10, 0, 0.3, 0.3, {}, 0.85, false, "phillyWindow"},
          {"philly/behindTrain", -40, 50, 1, 1, {}, 0, true},
          {"philly/train", 2000, 360, 1, 1, {}, 0, false, "phillyTrain"},
          {"philly/street", -40, 50, 1, 1, {}, 0, false, "phillyStreet"}}},
        {"limo",
         {{"limo/limoSunset", -120, -50, 0.1, 0.1},
          {"gore/metalPole", -500, 220, 0.4, 0.4, {}, 0, true, "limoMetalPole"},
          {"limo/bgLimo", -150, 480, 0.4, 0.4, {"background limo pink"}, 0, true, "bgLimo"},
          {"gore/noooooo", -500, 90, 0.4, 0.4, {"Henchmen on rail"}, 0, true, "limoCorpse"},
          {"gore/noooooo", -500, 220, 0.4, 0.4, {"henchmen death"}, 0, true, "limoCorpseTwo"},
          {"(dancers)", 0, 0, 1, 1, {}, 0, true, "grpLimoDancers"},
          {"gore/coldHeartKiller", -500, 140, 0.4, 0.4, {}, 0, true, "limoLight"},
          {"(particles)", 0, 0, 1, 1, {}, 0, true, "grpLimoParticles"}}},
        {"mall",
         {{"christmas/bgWalls", -1000, -500, 0.2, 0.2, {}, 0.8},
          {"christmas/upperBop", -240, -90, 0.33, 0.33, {"Upper Crowd Bob"}, 0.85, true, "upperBoppers"},
          {"christmas/bgEscalator", -1100, -600, 0.3, 0.3, {}, 0.9, true},
          {"christmas/christmasTree", 370, -250, 0.4, 0.4},
          {"christmas/bottomBop", -300, 140, 0.9, 0.9, {"Bottom Level Boppers Idle", "hey"}, 1, false, "bottomBoppers"},
          {"christmas/fgSnow", -600, 700},
          {"christmas/santa", -840, 150, 1, 1, {"santa idle in fear"}, 0, false, "santa"}}},
        {"mallEvil",
         {{"christmas/evilBG", -400, -500, 0.2, 0.2, {}, 0.8},
          {"christmas/evilTree", 300, -300, 0.2, 0.2},
          {"christmas/evilSnow", -200, 700}}},
        {"tank",
         {{"tankSky", -400, -400, 0, 0},
          {"tankClouds", 0, 0, 0.1, 0.1, {}, 0, true},  // x and y are drawn at random
          {"tankMountains", -300, -20, 0.2, 0.2, {}, 1.2, true},
          {"tankBuildings", -200, 0, 0.3, 0.3, {}, 1.1, true},
          {"tankRuins", -200, 0, 0.35, 0.35, {}, 1.1},
          {"smokeLeft", -200, -100, 0.4, 0.4, {"SmokeBlurLeft"}, 0, true},
          {"smokeRight", 1100, -100, 0.4, 0.4, {"SmokeRight"}, 0, true},
          {"tankWatchtower", 100, 50, 0.5, 0.5, {"watchtower gradient color"}, 0, true, "tankWatchtower"},
          {"tankRolling", 0, 0, 0.5, 0.5, {"BG tank w lighting"}, 0, false, "tankGround"},  // placed on its path
          {"(soldiers)", 0, 0, 1, 1, {}, 0, false, "tankmanRun"},
          {"tankGround", -420, -150, 1, 1, {}, 1.15}}},
    };
    return tables;
}

bool inLowQuality(const Prop& p, const std::string& stage) {
    // The spooky stage swaps its backdrop for a still one instead of leaving it out.
    if (stage == "spooky") return p.image == "halloween_bg_low";
    return !p.optional;
}

// Both spooky backdrops share the field halloweenBG and one place in the list, so the still one
// has to be dropped here or normal quality would expect two members.
bool inNormalQuality(const Prop& p, const std::string& stage) {
    return stage == "spooky" ? p.image == "halloween_bg" : true;
}

// Where the song set-up's own layers begin: the girlfriend's group, or the limo stage's car
// parked just below it.
int setUpLayers(PlayState& ps) {
    // In normal quality the limo stage has 8 props, so the car is member 8, the girlfriend's group
    // is member 9, and the result is 8. The test gf > 0 matters because indexOf gives -1 for an
    // object that is not in the list: with gf at 0, a car outside the list would otherwise count
    // as the one just below her and the result would be -1.
    const int gf = ps.indexOf(ps.gfGroup);
    return ps.fastCar && gf > 0 && ps.indexOf(ps.fastCar) == gf - 1 ? gf - 1 : gf;
}

}  // namespace

TEST_F(StageTest, EveryStageBuildsItsTableInOrderInBothQualities) {
    for (const StageCase& c : stageTables())
        for (bool low : {false, true}) {
            SCOPED_TRACE(c.stage + (low ? " low quality" : " normal quality"));
            PlayState& ps = startStage(c.stage, low);
            std::vector<Prop> expected;
            // Filtering keeps the order of the rows, so the index in expected is also the index in
            // the state's member list.
            for (const Prop& p : c.props)
                if (low ? inLowQuality(p, c.stage) : inNormalQuality(p, c.stage)) expected.push_back(p);
            // Has to stop the test on a mismatch, since the loop below indexes the members by the
            // expected count. It catches surplus props as well as lost ones: philly has 6 in
            // normal quality and 4 in low, where the sky and behindTrain are left out.
            ASSERT_EQ(setUpLayers(ps), int(expected.size()));
            const Dynamic self = dynamicOf(std::dynamic_pointer_cast<PlayState>(FlxG::state()));
            for (size_t i = 0; i < expected.size(); ++i) {
                const Prop& p = expected[i];
                SCOPED_TRACE(p.image + " at " + std::to_string(i));
                const std::shared_ptr<FlxBasic> member = ps.members[i];
                if (!p.field.empty()) {
                    const Dynamic held = Reflect::field(self, p.field);
                    // Compares addresses, so the field must hold the very object in the display
                    // list and not a second one built alike.
                    EXPECT_EQ(dynamicPtr<FlxBasic>(held), member.get()) << p.field;
                }
                if (p.image.front() == '(') continue;
                auto sprite = std::dynamic_pointer_cast<FlxSprite>(member);
                ASSERT_NE(sprite, nullptr);
                EXPECT_NE(imageOf(*sprite).find("images/" + p.image + ".png"), std::string::npos) << imageOf(*sprite);
                EXPECT_GT(sprite->numFrames(), 0);
                // These two have no fixed spot: the clouds are placed at random, and the rolling
                // tank depends on its angle, which the settings test works out.
                if (p.image != "tankClouds" && p.image != "tankRolling") {
                    EXPECT_EQ(sprite->x, p.x);
                    EXPECT_EQ(sprite->y, p.y);
                }
                EXPECT_EQ(sprite->scrollFactor.x, p.scrollX);
                EXPECT_EQ(sprite->scrollFactor.y, p.scrollY);
                // The names are compared in order, and a row without animations demands an empty
                // list.
                EXPECT_EQ(sprite->animation->getNameList(), p.anims);
                // An animation counts only if it found pictures; a name registered with no frames
                // behind it fails here.
                for (const std::string& a : p.anims) EXPECT_GT(sprite->animation->getByName(a)->numFrames(), 0) << a;
                // For a frame 1001 wide and a size of 1.1 the product is 1101.1, so the expected
                // width is 1101. The small tolerance absorbs rounding from going through the
                // scale.
                if (p.size != 0) EXPECT_NEAR(sprite->width, std::trunc(sprite->frameWidth * p.size), 1e-6);
                else EXPECT_EQ(sprite->scale.x, 1);
                EXPECT_EQ(sprite->flipX, p.flipX);
                EXPECT_EQ(sprite->antialiasing, p.smooth);
            }
        }
}

// Each block starts another stage and takes a new reference to its state; a reference is not used
// again once the next startStage has run.
TEST_F(StageTest, PropsHeldButAddedLaterAndStageSettings) {
    {
        PlayState& ps = startStage("stage", true);
        ASSERT_NE(ps.dadbattleSmokes, nullptr);  // in low quality too, for the spotlight event
        EXPECT_EQ(ps.dadbattleSmokes->length(), 0);
        // -1 means the group exists but is not in the display list yet.
        EXPECT_EQ(ps.indexOf(ps.dadbattleSmokes), -1);
    }
    {
        PlayState& ps = startStage("spooky", false);
        ASSERT_NE(ps.halloweenWhite, nullptr);
        EXPECT_EQ(ps.halloweenWhite->x, -800);
        EXPECT_EQ(ps.halloweenWhite->scrollFactor.x, 0);
        EXPECT_EQ(ps.halloweenWhite->width, FlxG::width * 2);
        EXPECT_EQ(ps.halloweenWhite->height, FlxG::height * 2);
        EXPECT_EQ(ps.halloweenWhite->alpha, 0);
        EXPECT_EQ(ps.halloweenWhite->blend, BlendMode::ADD);
        // Over the characters.
        EXPECT_EQ(ps.indexOf(ps.halloweenWhite), ps.indexOf(ps.boyfriendGroup) + 1);
        // Indexing adds an empty entry when the name is missing, which then differs from "sound"
        // and fails as it should.
        EXPECT_EQ(ps.precacheList["thunder_1"], "sound");
        EXPECT_EQ(ps.precacheList["thunder_2"], "sound");
    }
    {
        PlayState& ps = startStage("philly", false);
        // Compared as a whole vector, so the order of the colours counts as well as their values.
        EXPECT_EQ(ps.phillyLightsColors,
                  (std::vector<FlxColor>{FlxColor(0xFF31A2FD), FlxColor(0xFF31FD8C), FlxColor(0xFFFB33F5),
                                         FlxColor(0xFFFD4531), FlxColor(0xFFFBA633)}));
        EXPECT_EQ(ps.phillyWindow->alpha, 0);
        ASSERT_NE(ps.trainSound, nullptr);
        EXPECT_FALSE(ps.trainSound->playing());
        EXPECT_GT(ps.trainSound->length(), 4700);
        EXPECT_GE(FlxG::sound->list.members.size(), 1u);
    }
    // The limo, the car and their places are the same in both qualities; the killing props and the
    // dancers exist in normal quality alone.
    for (bool low : {false, true}) {
        PlayState& ps = startStage("limo", low);
        ASSERT_NE(ps.limo, nullptr);
        ASSERT_NE(ps.fastCar, nullptr);
        // The limo between the girlfriend and the others, the car parked off screen below her.
        EXPECT_EQ(ps.indexOf(ps.limo), ps.indexOf(ps.gfGroup) + 1);
        // Together with its neighbours this fixes four members in a row: car, girlfriend's group,
        // limo, opponent's group. With 8 props below them they sit at 8, 9, 10 and 11.
        EXPECT_EQ(ps.indexOf(ps.dadGroup), ps.indexOf(ps.limo) + 1);
        EXPECT_EQ(ps.indexOf(ps.fastCar), ps.indexOf(ps.gfGroup) - 1);
        EXPECT_EQ(ps.limo->animation->getNameList(), std::vector<std::string>{"Limo stage"});
        EXPECT_TRUE(ps.limo->animation->getByName("Limo stage")->looped);
        EXPECT_TRUE(ps.fastCar->active);
        EXPECT_EQ(ps.fastCar->x, -12600);
        EXPECT_TRUE(ps.fastCarCanDrive);
        EXPECT_EQ(ps.limoKillingState, 0);
        if (low) {
            EXPECT_EQ(ps.bgLimo, nullptr);
            EXPECT_EQ(ps.grpLimoDancers, nullptr);
            EXPECT_EQ(ps.grpLimoParticles, nullptr);
            // Uses count because indexing would itself insert the entry whose absence is being
            // checked.
            EXPECT_EQ(ps.precacheList.count("dancerdeath"), 0u);
            // The checks after this point dereference the groups that were just found to be null.
            continue;
        }
        ASSERT_EQ(ps.grpLimoDancers->length(), 5);
        for (int i = 0; i < 5; ++i) {
            const auto& dancer = ps.grpLimoDancers->members[size_t(i)];
            // The dancers stand at 170, 540, 910, 1280 and 1650.
            EXPECT_EQ(dancer->x, 170 + 370 * i);
            EXPECT_EQ(dancer->y, 80);
            EXPECT_EQ(dancer->scrollFactor.x, 0.4);
        }
        // The pole, its light and the corpses are parked and hidden until a kill.
        for (const auto& piece : {ps.limoMetalPole, ps.limoLight, ps.limoCorpse, ps.limoCorpseTwo}) {
            EXPECT_EQ(piece->x, -500);
            EXPECT_FALSE(piece->visible);
        }
        ASSERT_EQ(ps.grpLimoParticles->length(), 1);
        const auto& blood = ps.grpLimoParticles->members[0];
        EXPECT_EQ(blood->x, -400);
        // Nearly invisible, yet not 0 as the white flash of the spooky stage is.
        EXPECT_EQ(blood->alpha, 0.01);
        EXPECT_EQ(blood->animation->getNameList(), std::vector<std::string>{"blood"});
        EXPECT_EQ(ps.precacheList["dancerdeath"], "sound");
    }
    {
        PlayState& ps = startStage("mall", false);
        EXPECT_FALSE(ps.bottomBoppers->animation->getByName("hey")->looped);
        // The table gives this sprite a size of 1, which checks its width but not its scale, so
        // the scale is pinned here.
        EXPECT_EQ(ps.bottomBoppers->scale.x, 1);
        EXPECT_EQ(ps.precacheList["Lights_Shut_off"], "sound");
    }
    {
        PlayState& ps = startStage("tank", false);
        ASSERT_NE(ps.foregroundSprites, nullptr);
        EXPECT_EQ(ps.indexOf(ps.foregroundSprites), ps.indexOf(ps.boyfriendGroup) + 1);
        ASSERT_EQ(ps.foregroundSprites->length(), 6);
        // Display order, not number order: tank3 comes last and so lies over the others. Row i of
        // the positions below belongs to image i and gives x, y and the two scroll factors.
        const char* images[] = {"tank0", "tank1", "tank2", "tank4", "tank5", "tank3"};
        const double positions[][4] = {{-500, 650, 1.7, 1.5}, {-300, 750, 2, 0.2},   {450, 940, 1.5, 1.5},
                                       {1300, 900, 1.5, 1.5}, {1620, 700, 1.5, 1.5}, {1300, 1200, 3.5, 2.5}};
        for (int i = 0; i < 6; ++i) {
            const auto& fg = ps.foregroundSprites->members[size_t(i)];
            EXPECT_NE(imageOf(*fg).find(std::string("images/") + images[i] + ".png"), std::string::npos);
            EXPECT_EQ(fg->x, positions[i][0]);
            EXPECT_EQ(fg->y, positions[i][1]);
            EXPECT_EQ(fg->scrollFactor.x, positions[i][2]);
            EXPECT_EQ(fg->scrollFactor.y, positions[i][3]);
            EXPECT_EQ(fg->animation->getNameList(), std::vector<std::string>{i == 2 ? "foreground" : "fg"});
            EXPECT_FALSE(fg->animation->curAnim()->looped);
        }
        // The rolling tank is put on its path at once: x = 400 + cos(angle + 180) 1500.
        const double radians = (ps.tankAngle + 180) * M_PI / 180;
        // Worked through: at a tankAngle of 0 the cosine of 180 degrees is -1, so x is -1100, y is
        // 1300 and the sprite is turned by -75. At 90 the tank is at the top of its path, with x
        // 400, y 200 and a turn of 15.
        EXPECT_NEAR(ps.tankGround->x, 400 + std::cos(radians) * 1500, 1e-9);
        EXPECT_NEAR(ps.tankGround->y, 1300 + std::sin(radians) * 1100, 1e-9);
        EXPECT_NEAR(ps.tankGround->angle, ps.tankAngle - 75, 1e-9);
        EXPECT_EQ(ps.tankmanRun->length(), 0);

        PlayState& low = startStage("tank", true);
        ASSERT_EQ(low.foregroundSprites->length(), 3);
        EXPECT_EQ(low.tankWatchtower, nullptr);
        // Low quality keeps the first, third and fifth of the six images above, in the same
        // relative order.
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(imageOf(*low.foregroundSprites->members[size_t(i)])
                          .find(std::string("images/") +
                                (i == 0   ? "tank0"
                                 : i == 1 ? "tank2"
                                          : "tank5") +
                                ".png"),
                      std::string::npos);
    }
}

// The expected widths come from the loaded sky and not from constants, so they follow the picture
// if its size changes.
TEST_F(StageTest, PixelStagesSizeFromTheSkyAndSetTheGameOver) {
    for (bool low : {false, true}) {
        SCOPED_TRACE(low ? "low quality" : "normal quality");
        PlayState& ps = startStage("school", low);
        EXPECT_EQ(GameOverSubstate::characterName, "bf-pixel-dead");
        EXPECT_EQ(GameOverSubstate::deathSoundName, "zvk_loss_sfx-pixel");
        EXPECT_EQ(GameOverSubstate::loopSoundName, "gameOver-pixel");
        EXPECT_EQ(GameOverSubstate::endSoundName, "gameOverEnd-pixel");
        const std::vector<std::string> order =
            low ? std::vector<std::string>{"weebSky", "weebSchool", "weebStreet", "weebTrees"}
                : std::vector<std::string>{"weebSky",   "weebSchool", "weebStreet", "weebTreesBack",
                                           "weebTrees", "petals",     "bgFreaks"};
        ASSERT_EQ(setUpLayers(ps), int(order.size()));
        auto sky = std::dynamic_pointer_cast<FlxSprite>(ps.members[0]);
        // Truncated before it is used further. A sky frame 333 wide gives 1998; the front trees
        // are then trunc(2797.2) = 2797 and the back trees trunc(1598.4) = 1598.
        const double w = std::trunc(sky->frameWidth * 6);
        for (size_t i = 0; i < order.size(); ++i) {
            auto sprite = std::dynamic_pointer_cast<FlxSprite>(ps.members[i]);
            ASSERT_NE(sprite, nullptr);
            EXPECT_NE(imageOf(*sprite).find("weeb/" + order[i] + ".png"), std::string::npos) << imageOf(*sprite);
            if (order[i] != "bgFreaks") {
                EXPECT_FALSE(sprite->antialiasing) << order[i];
            }
            // School and street take the sky's width whatever their own frames measure; bgFreaks
            // alone is sized from its own frame.
            const double wanted = order[i] == "weebTrees"       ? std::trunc(w * 1.4)
                                  : order[i] == "weebTreesBack" ? std::trunc(w * 0.8)
                                  : order[i] == "bgFreaks"      ? std::trunc(sprite->frameWidth * 6)
                                                                : w;
            EXPECT_NEAR(sprite->width, wanted, 1e-6) << order[i];
        }
        // Low quality has no weebTreesBack, which moves the front trees from member 4 to member 3.
        auto trees = std::dynamic_pointer_cast<FlxSprite>(ps.members[low ? 3 : 4]);
        EXPECT_EQ(trees->x, -580);
        EXPECT_EQ(trees->y, -800);
        EXPECT_EQ(anim(*trees), "treeLoop");
        // 19 frames at 12 a second make a loop of about 1.6 seconds.
        EXPECT_EQ(trees->animation->curAnim()->numFrames(), 19);
        EXPECT_EQ(trees->animation->curAnim()->frameRate(), 12);
        EXPECT_TRUE(trees->animation->curAnim()->looped);
        if (low) EXPECT_EQ(ps.bgGirls, nullptr);
        else {
            ASSERT_NE(ps.bgGirls, nullptr);
            EXPECT_EQ(ps.bgGirls->x, -100);
            EXPECT_EQ(ps.bgGirls->scrollFactor.x, 0.9);
        }
    }
    for (bool low : {false, true}) {
        SCOPED_TRACE(low ? "evil, low quality" : "evil, normal quality");
        // Put back to the default first; the value left by the school runs above would otherwise
        // pass the check below even if this stage set nothing.
        GameOverSubstate::characterName = "bf-dead";
        PlayState& ps = startStage("schoolEvil", low);
        EXPECT_EQ(GameOverSubstate::characterName, "bf-pixel-dead");
        auto school = std::dynamic_pointer_cast<BGSprite>(ps.members[0]);
        // The search includes ".png", so the normal name cannot match the file ending in
        // "_low.png".
        EXPECT_NE(imageOf(*school).find(low ? "animatedEvilSchool_low.png" : "animatedEvilSchool.png"),
                  std::string::npos);
        EXPECT_EQ(school->x, 400);
        EXPECT_EQ(school->scrollFactor.x, 0.8);
        EXPECT_EQ(school->scrollFactor.y, 0.9);
        EXPECT_EQ(school->scale.x, 6);
        EXPECT_FALSE(school->antialiasing);
        if (low) {
            EXPECT_EQ(setUpLayers(ps), 1);
            EXPECT_EQ(ps.bgGhouls, nullptr);
            // bgGhouls is null in low quality, and the rest of the loop reads through it.
            continue;
        }
        ASSERT_EQ(setUpLayers(ps), 2);
        EXPECT_EQ(ps.members[1].get(), ps.bgGhouls.get());
        EXPECT_FALSE(ps.bgGhouls->visible);
        EXPECT_FALSE(ps.bgGhouls->antialiasing);
        EXPECT_NEAR(ps.bgGhouls->width, std::trunc(ps.bgGhouls->frameWidth * 6), 1e-6);
        EXPECT_FALSE(ps.bgGhouls->animation->getByName("BG freaks glitch instance")->looped);
    }
}

// Only the nine exact names build anything; a mod stage or a name in another case is its stage
// file and script alone, and the game-over assets stay the default even after a pixel stage.
TEST_F(StageTest, OtherNamesBuildNothing) {
    // Leaves the pixel names in the static game-over fields, so the first name in the loop shows
    // that starting a stage restores the defaults.
    startStage("school");
    EXPECT_EQ(GameOverSubstate::characterName, "bf-pixel-dead");
    // Two names in another case, one unknown name, and one that differs from a real stage only by
    // a trailing space.
    for (const char* name : {"Stage", "TANK", "myModStage", "school "}) {
        PlayState& ps = startStage(name);
        // The girlfriend's group as member 0 means no prop was added before the song set-up's own
        // layers.
        EXPECT_EQ(ps.indexOf(ps.gfGroup), 0) << name;
        EXPECT_EQ(GameOverSubstate::characterName, "bf-dead");
        EXPECT_EQ(GameOverSubstate::loopSoundName, "gameOver");
    }
}

TEST_F(StageTest, ScreenshotsOfEveryStage) {
    for (const char* stage : {"stage", "spooky", "philly", "limo", "mall", "mallEvil", "school", "schoolEvil", "tank"})
        for (bool low : {false, true}) {
            startStage(stage, low);
            // The opening picture as the player sees it, a moment into the countdown.
            harness->step(30);
            harness->dumpPicture(std::string("-") + stage + (low ? "-low" : "-normal"));
            // The stage fills the picture with its own art, not one flat colour.
            std::set<uint32_t> colours;
            // A grid of 32 by 18 points over the 1280 by 720 window, 576 samples in all.
            for (int y = 0; y < 720; y += 40)
                for (int x = 0; x < 1280; x += 40) colours.insert(harness->pixel(x, y));
            // At least three different colours are needed, so a blank picture or one of two flat
            // colours fails.
            EXPECT_GT(colours.size(), 2u) << stage;
        }
}
