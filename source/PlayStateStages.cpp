// The gameplay state: the built-in stages (their set-up, beat, frame and event hooks).

#include "PlayState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Achievements.h"
#include "BGSprite.h"
#include "BackgroundDancer.h"
#include "BackgroundGirls.h"
#include "Boyfriend.h"
#include "Character.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "CoolUtil.h"
#include "GameOverSubstate.h"
#include "Paths.h"
#include "PhillyGlowGradient.h"
#include "PhillyGlowParticle.h"
#include "PlayStateInternal.h"
#include "PlayerValues.h"
#include "TankmenBG.h"
#include "core/ClassInfo.h"
#include "core/FlxMath.h"
#include "core/Std.h"
#include "flixel/FlxObject.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/util/FlxTimer.h"
#include "gfx/BlendMode.h"

using namespace PlayStateInternal;

namespace {

// A scroll factor of 1 moves with the world, while 0.1 hardly moves and so looks far away. The
// sprite is not in the state until the caller adds it.
std::shared_ptr<BGSprite> prop(const std::string& image, double x, double y, double scrollX = 1, double scrollY = 1,
                               std::optional<std::vector<std::string>> anims = std::nullopt, bool loop = false) {
    return std::make_shared<BGSprite>(image, x, y, scrollX, scrollY, std::move(anims), loop);
}

// The stages' "sized w x k": the width scaled and truncated, the height following.
template <class S> const std::shared_ptr<S>& sized(const std::shared_ptr<S>& sprite, double factor) {
    // Works from the present hitbox width: 333 by 0.85 is 283.05, so 283. updateHitbox then makes
    // width and height match the new size; without it, position and later width readings would
    // still use the old one.
    sprite->setGraphicSize(std::trunc(sprite->width * factor));
    sprite->updateHitbox();
    return sprite;
}

std::vector<std::string> names(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

// Chart event values are text; a value that does not start with a whole number counts as 0.
int wholeNumberOrZero(const std::string& value) { return Std::parseInt(value).value_or(0); }

// "Another random colour": an index other than the current one. With fewer than two colours
// there is no other, and the current one is kept.
int otherIndex(int current, size_t count) {
    if (count == 0) return current;
    // Also brings a starting index of -1 into range when there is a single colour.
    if (count == 1) return 0;
    // Both ends of the draw are inclusive, hence count - 1. With five colours and current 2 the
    // result is 0, 1, 3 or 4; a current of -1 excludes none of them.
    const std::vector<int32_t> exclude{current};
    return FlxG::random.int_(0, static_cast<int32_t>(count) - 1, &exclude);
}

// An index outside the list, such as the -1 used while no light colour is chosen, gives fully
// transparent black instead of reading past the end.
FlxColor colorAt(const std::vector<FlxColor>& colors, int index) {
    return index >= 0 && static_cast<size_t>(index) < colors.size() ? colors[static_cast<size_t>(index)] : FlxColor(0);
}

// These values belong to GameOverSubstate and not to this state, so they hold until something sets
// them again.
void setPixelStageGameOver() {
    GameOverSubstate::deathSoundName = "zvk_loss_sfx-pixel";
    GameOverSubstate::loopSoundName = "gameOver-pixel";
    GameOverSubstate::endSoundName = "gameOverEnd-pixel";
    GameOverSubstate::characterName = "bf-pixel-dead";
}

}  // namespace

// Needs dadbattleSmokes, which buildStage makes for the "stage" stage, so it must run after that.
// The pieces start hidden and dadbattleSpotlight shows them.
void PlayState::prepareDadbattleSpotlight() {
    dadbattleBlack = std::make_shared<BGSprite>(std::nullopt, -800, -400, 0, 0);
    dadbattleBlack->makeGraphic(FlxG::width * 2, FlxG::height * 2, FlxColor::BLACK);
    dadbattleBlack->alpha = 0.25;
    dadbattleBlack->visible = false;
    add(dadbattleBlack);

    dadbattleLight = std::make_shared<BGSprite>(std::string("spotlight"), 400, -400);
    dadbattleLight->alpha = 0.375;
    dadbattleLight->blend = BlendMode::ADD;
    dadbattleLight->visible = false;

    dadbattleSmokes->alpha = 0.7;
    dadbattleSmokes->blend = BlendMode::ADD;
    dadbattleSmokes->visible = false;
    // The order of adding is the depth: darkness first, then the beam, then the smoke over both.
    add(dadbattleLight);
    add(dadbattleSmokes);

    // One cloud starts on each side and drifts inward: the left one from -1350 at 15 to 22 pixels
    // a second, the right one from 1750 at the same speeds the other way, mirrored.
    for (int side = 0; side < 2; ++side) {
        auto smoke = std::make_shared<BGSprite>(std::string("smoke"), side == 0 ? -1350 : 1750,
                                                660 + FlxG::random.float_(-20, 20), 1.2, 1.05);
        smoke->setGraphicSize(static_cast<int>(smoke->width * FlxG::random.float_(1.1, 1.22)));
        smoke->updateHitbox();
        smoke->velocity.x = side == 0 ? FlxG::random.float_(15, 22) : FlxG::random.float_(-22, -15);
        // A still prop is inactive and would not be updated, so its velocity would have no effect.
        smoke->active = true;
        if (side == 1) smoke->flipX = true;
        dadbattleSmokes->add(smoke);
    }
}

// Needs phillyStreet and phillyWindow, so the philly stage must be built first. The inserts below
// end in this order from back to front: darkness, gradient, particles, lit window, street.
// phillyGlow later shows and hides the first four and tints the street.
void PlayState::preparePhillyGlow() {
    blammedLightsBlack = std::make_shared<FlxSprite>(FlxG::width * -0.5, FlxG::height * -0.5);
    blammedLightsBlack->makeGraphic(FlxG::width * 2, FlxG::height * 2, FlxColor::BLACK);
    blammedLightsBlack->visible = false;
    // The darkness takes the street's index and so lies just behind it. A street that is not in
    // the list would give a negative index, which becomes 0, the very back.
    insert(std::max(0, indexOfBasic(phillyStreet)), blammedLightsBlack);

    // The stage's own window lies beneath the darkness, so a second one with the same place,
    // scroll and scale is put above it.
    phillyWindowEvent =
        std::make_shared<BGSprite>(std::string("philly/window"), phillyWindow->x, phillyWindow->y, 0.3, 0.3);
    phillyWindowEvent->setGraphicSize(static_cast<int>(phillyWindowEvent->width * 0.85));
    phillyWindowEvent->updateHitbox();
    phillyWindowEvent->visible = false;
    // The window and the gradient are both inserted right after the darkness. The later insert
    // pushes the earlier one up, so the gradient ends below the window.
    insert(indexOfBasic(blammedLightsBlack) + 1, phillyWindowEvent);

    phillyGlowGradient = std::make_shared<PhillyGlowGradient>(-400, 225);
    phillyGlowGradient->visible = false;
    insert(indexOfBasic(blammedLightsBlack) + 1, phillyGlowGradient);
    if (!ClientPrefs::flashing) phillyGlowGradient->intendedAlpha = 0.7;

    // Particles are first made in the middle of a song, by phillyGlow, so their image is asked for
    // ahead of time.
    precacheList["philly/particle"] = "image";

    phillyGlowParticles = std::make_shared<FlxTypedGroup<PhillyGlowParticle>>();
    phillyGlowParticles->visible = false;
    insert(indexOfBasic(phillyGlowGradient) + 1, phillyGlowParticles);
}

// Props are added from back to front, so moving an add changes what covers what. Low quality
// leaves out some decoration, and the members for it are not assigned, which is why the hooks
// below test them. Some pieces, such as halloweenWhite, limo and fastCar, are created here but not
// added by this function. A stage name not listed adds nothing.
void PlayState::buildStage() {
    const bool full = !ClientPrefs::lowQuality;
    if (curStage == "stage") {
        add(prop("stageback", -600, -200, 0.9, 0.9));
        add(sized(prop("stagefront", -650, 600, 0.9, 0.9), 1.1));
        if (full) {
            add(sized(prop("stage_light", -125, -100, 0.9, 0.9), 1.1));
            auto right = sized(prop("stage_light", 1225, -100, 0.9, 0.9), 1.1);
            right->flipX = true;
            add(right);
            add(sized(prop("stagecurtains", -500, -300, 1.3, 1.3), 0.9));
        }
        // Made in low quality too, because prepareDadbattleSpotlight fills it without asking about
        // quality.
        dadbattleSmokes = std::make_shared<FlxSpriteGroup>(0, 0);
    } else if (curStage == "spooky") {
        // The low-quality picture has no lightning animation, so lightningStrikeShit tests the
        // quality before playing one.
        halloweenBG =
            full ? prop("halloween_bg", -200, -100, 1, 1, names({"halloweem bg0", "halloweem bg lightning strike"}))
                 : prop("halloween_bg_low", -200, -100);
        add(halloweenBG);
        halloweenWhite = std::make_shared<BGSprite>(std::nullopt, -800, -400, 0, 0);
        halloweenWhite->makeGraphic(FlxG::width * 2, FlxG::height * 2, FlxColor::WHITE);
        // Invisible until a strike raises the alpha.
        halloweenWhite->alpha = 0;
        halloweenWhite->blend = BlendMode::ADD;
        precacheList["thunder_1"] = "sound";
        precacheList["thunder_2"] = "sound";
    } else if (curStage == "philly") {
        if (full) add(prop("philly/sky", -100, 0, 0.1, 0.1));
        auto city = sized(prop("philly/city", -10, 0, 0.3, 0.3), 0.85);
        add(city);
        phillyLightsColors = {FlxColor(0xFF31A2FD), FlxColor(0xFF31FD8C), FlxColor(0xFFFB33F5), FlxColor(0xFFFD4531),
                              FlxColor(0xFFFBA633)};
        phillyWindow = sized(prop("philly/window", city->x, city->y, 0.3, 0.3), 0.85);
        // Dark until stageBeatHit lights it on a fourth beat.
        phillyWindow->alpha = 0;
        add(phillyWindow);
        if (full) add(prop("philly/behindTrain", -40, 50));
        phillyTrain = prop("philly/train", 2000, 360);
        add(phillyTrain);
        // The sound is also the train's clock: updateTrainPos reads its position to decide when
        // the train comes into view.
        trainSound = std::make_shared<FlxSound>();
        trainSound->loadEmbedded(Paths::sound("train_passes"));
        FlxG::sound->list.add(trainSound);
        phillyStreet = prop("philly/street", -40, 50);
        add(phillyStreet);
    } else if (curStage == "limo") {
        add(prop("limo/limoSunset", -120, -50, 0.1, 0.1));
        if (full) {
            limoMetalPole = prop("gore/metalPole", -500, 220, 0.4, 0.4);
            add(limoMetalPole);
            bgLimo = prop("limo/bgLimo", -150, 480, 0.4, 0.4, names({"background limo pink"}), true);
            add(bgLimo);
            // Both corpses take their height from the pole, which stands at 220, so this one is at
            // 90 and the other at 220.
            limoCorpse =
                prop("gore/noooooo", -500, limoMetalPole->y - 130, 0.4, 0.4, names({"Henchmen on rail"}), true);
            add(limoCorpse);
            limoCorpseTwo = prop("gore/noooooo", -500, limoMetalPole->y, 0.4, 0.4, names({"henchmen death"}), true);
            add(limoCorpseTwo);
            grpLimoDancers = std::make_shared<FlxTypedGroup<BackgroundDancer>>();
            add(grpLimoDancers);
            // Dancers stand at 170, 540, 910, 1280 and 1650. limoKillStep uses the same 370 * i +
            // 170 to tell when the sweep reaches each of them, so the two formulas must change
            // together.
            for (int i = 0; i < 5; ++i) {
                auto dancer = std::make_shared<BackgroundDancer>(170 + 370 * i, bgLimo->y - 400);
                dancer->scrollFactor.set(0.4, 0.4);
                grpLimoDancers->add(dancer);
            }
            limoLight = prop("gore/coldHeartKiller", limoMetalPole->x - 180, limoMetalPole->y - 80, 0.4, 0.4);
            add(limoLight);
            grpLimoParticles = std::make_shared<FlxTypedGroup<BGSprite>>();
            add(grpLimoParticles);
            // Shown for a frame at the start so its frames are ready when the first kill comes.
            auto blood = prop("gore/stupidBlood", -400, -400, 0.4, 0.4, names({"blood"}));
            blood->alpha = 0.01;
            grpLimoParticles->add(blood);
            // Must come after the four pieces are made, since it skips those that are null and
            // they would stay in view.
            resetLimoKill();
            precacheList["dancerdeath"] = "sound";
        }
        limo = prop("limo/limoDrive", -120, 550, 1, 1, names({"Limo stage"}), true);
        fastCar = prop("limo/fastCarLol", -300, 160);
        // A still prop is made inactive; the car moves by its velocity.
        fastCar->active = true;
        limoKillingState = 0;
    } else if (curStage == "mall") {
        add(sized(prop("christmas/bgWalls", -1000, -500, 0.2, 0.2), 0.8));
        if (full) {
            upperBoppers = sized(prop("christmas/upperBop", -240, -90, 0.33, 0.33, names({"Upper Crowd Bob"})), 0.85);
            add(upperBoppers);
            add(sized(prop("christmas/bgEscalator", -1100, -600, 0.3, 0.3), 0.9));
        }
        add(prop("christmas/christmasTree", 370, -250, 0.4, 0.4));
        bottomBoppers = prop("christmas/bottomBop", -300, 140, 0.9, 0.9, names({"Bottom Level Boppers Idle"}));
        // Played once without looping. While heyTimer runs, stageBeatHit leaves these boppers
        // alone so that the beat does not cut the cheer short.
        bottomBoppers->animation->addByPrefix("hey", "Bottom Level Boppers HEY", 24, false);
        add(sized(bottomBoppers, 1));
        add(prop("christmas/fgSnow", -600, 700));
        santa = prop("christmas/santa", -840, 150, 1, 1, names({"santa idle in fear"}));
        add(santa);
        precacheList["Lights_Shut_off"] = "sound";
    } else if (curStage == "mallEvil") {
        add(sized(prop("christmas/evilBG", -400, -500, 0.2, 0.2), 0.8));
        add(prop("christmas/evilTree", 300, -300, 0.2, 0.2));
        add(prop("christmas/evilSnow", -200, 700));
    } else if (curStage == "school") {
        buildSchool();
    } else if (curStage == "schoolEvil") {
        setPixelStageGameOver();
        if (full) {
            auto school = prop("weeb/animatedEvilSchool", 400, 200, 0.8, 0.9, names({"background 2"}), true);
            // Only the drawing is enlarged. The hitbox keeps its unscaled size, so calling
            // updateHitbox here would shift where the building appears.
            school->scale.set(6, 6);
            school->antialiasing = false;
            add(school);
            bgGhouls =
                sized(prop("weeb/bgGhouls", -100, 190, 0.9, 0.9, names({"BG freaks glitch instance"})), daPixelZoom);
            // Shown by the "Trigger BG Ghouls" event and hidden again by stageUpdate once the
            // animation ends.
            bgGhouls->visible = false;
            bgGhouls->antialiasing = false;
            add(bgGhouls);
        } else {
            auto school = prop("weeb/animatedEvilSchool_low", 400, 200, 0.8, 0.9);
            school->scale.set(6, 6);
            school->antialiasing = false;
            add(school);
        }
    } else if (curStage == "tank") {
        buildTank();
    }
}

// The layers are added in depth order first and most are sized at the end, because their sizes
// come from the sky's unscaled width.
void PlayState::buildSchool() {
    setPixelStageGameOver();
    const bool full = !ClientPrefs::lowQuality;
    // Adds the sprite at once, so the order of these calls is the depth order. Smoothing is turned
    // off to keep the enlarged pixels sharp.
    auto pixelArt = [this](const std::shared_ptr<FlxSprite>& sprite) {
        add(sprite);
        sprite->antialiasing = false;
        return sprite;
    };
    auto sky = pixelArt(prop("weeb/weebSky", 0, 0, 0.1, 0.1));
    auto school = pixelArt(prop("weeb/weebSchool", -200, 0, 0.6, 0.90));
    auto street = pixelArt(prop("weeb/weebStreet", -200, 0, 0.95, 0.95));
    // Everything is sized from the sky as drawn, before any sizing.
    const double widShit = std::trunc(sky->width * 6);
    if (full) {
        auto treesBack = prop("weeb/weebTreesBack", -30, 130, 0.9, 0.9);
        // If the sky were 300 wide, widShit would be 1800, these back trees 1440 and the front
        // trees 2520.
        treesBack->setGraphicSize(std::trunc(widShit * 0.8));
        treesBack->updateHitbox();
        pixelArt(treesBack);
    }
    auto trees = std::make_shared<FlxSprite>(-580, -800);
    trees->setFrames(Paths::getPackerAtlas("weeb/weebTrees"));
    trees->animation->add("treeLoop", CoolUtil::numberArray(19), 12);
    trees->animation->play("treeLoop");
    trees->scrollFactor.set(0.85, 0.85);
    pixelArt(trees);
    if (full) {
        auto petals = prop("weeb/petals", -200, -40, 0.85, 0.85, names({"PETALS ALL"}), true);
        petals->setGraphicSize(widShit);
        petals->updateHitbox();
        pixelArt(petals);
    }
    // Resizing leaves the hitboxes as they were, so the four sprites get updateHitbox in the
    // second loop, after their final size is set.
    for (const auto& backdrop : {sky, school, street}) backdrop->setGraphicSize(widShit);
    trees->setGraphicSize(std::trunc(widShit * 1.4));
    for (const auto& sprite : {sky, school, street, trees}) sprite->updateHitbox();
    if (full) {
        bgGirls = std::make_shared<BackgroundGirls>(-100, 190);
        bgGirls->scrollFactor.set(0.9, 0.9);
        add(sized(bgGirls, daPixelZoom));
    }
}

// Builds from the sky forward. The front row of spectators goes into foregroundSprites, which is
// filled here but not added to the state by this function.
void PlayState::buildTank() {
    const bool full = !ClientPrefs::lowQuality;
    add(prop("tankSky", -400, -400, 0, 0));
    if (full) {
        const double cloudX = FlxG::random.int_(-700, -100);
        const double cloudY = FlxG::random.int_(-20, 20);
        auto clouds = prop("tankClouds", cloudX, cloudY, 0.1, 0.1);
        // Needed for the drift: without it the velocity set on the next line would not move the
        // clouds.
        clouds->active = true;
        clouds->velocity.x = FlxG::random.float_(5, 15);
        add(clouds);
        add(sized(prop("tankMountains", -300, -20, 0.2, 0.2), 1.2));
        add(sized(prop("tankBuildings", -200, 0, 0.3, 0.3), 1.1));
    }
    add(sized(prop("tankRuins", -200, 0, 0.35, 0.35), 1.1));
    if (full) {
        add(prop("smokeLeft", -200, -100, 0.4, 0.4, names({"SmokeBlurLeft"}), true));
        add(prop("smokeRight", 1100, -100, 0.4, 0.4, names({"SmokeRight"}), true));
        tankWatchtower = prop("tankWatchtower", 100, 50, 0.5, 0.5, names({"watchtower gradient color"}));
        add(tankWatchtower);
    }
    tankGround = prop("tankRolling", 300, 300, 0.5, 0.5, names({"BG tank w lighting"}), true);
    add(tankGround);
    // Empty until spawnTankmen fills it, and that method takes a null group to mean another stage.
    // Added here, the runners pass in front of the rolling tank and behind the ground.
    tankmanRun = std::make_shared<FlxTypedGroup<TankmenBG>>();
    add(tankmanRun);
    add(sized(prop("tankGround", -420, -150), 1.15));
    // Puts the rolling tank on its arc before the first frame, instead of at the 300, 300 it was
    // created with. In a cutscene the call does nothing.
    moveTank();

    foregroundSprites = std::make_shared<FlxTypedGroup<BGSprite>>();
    // One row for each figure in front of the stage. Rows marked optional are dropped in low
    // quality, which leaves tank0, tank2 and tank5.
    struct Spectator {
        const char* image;
        double x, y, scrollX, scrollY;
        const char* anim;
        bool optional;
    };
    // Rows are added in this order, so tank3 at the end is drawn over the others.
    static const Spectator spectators[] = {
        {"tank0", -500, 650, 1.7, 1.5, "fg", false},        {"tank1", -300, 750, 2, 0.2, "fg", true},
        {"tank2", 450, 940, 1.5, 1.5, "foreground", false}, {"tank4", 1300, 900, 1.5, 1.5, "fg", true},
        {"tank5", 1620, 700, 1.5, 1.5, "fg", false},        {"tank3", 1300, 1200, 3.5, 2.5, "fg", true},
    };
    for (const Spectator& s : spectators)
        if (full || !s.optional) foregroundSprites->add(prop(s.image, s.x, s.y, s.scrollX, s.scrollY, names({s.anim})));
}

// The pico-speaker's soldiers: one early runner, then about one in six of the speaker's shots.
void PlayState::spawnTankmen() {
    // Only the tank stage has their group; a speaker on another stage sends none.
    if (!tankmanRun) return;
    // Added without a chance roll, so at least one runner exists even if no note below is picked.
    auto first = std::make_shared<TankmenBG>(20, 500, true);
    first->resetShit(20, 600, true);
    first->strumTime = 10;
    tankmanRun->add(first);
    for (const Dynamic& row : *TankmenBG::animationNotes) {
        // A 16 percent chance for each note, so 100 notes give about 16 soldiers.
        if (!FlxG::random.bool_(16)) continue;
        // Takes a dead soldier from the group if there is one and makes a new one otherwise.
        // Either way its time and position are set afresh below.
        std::shared_ptr<TankmenBG> soldier = tankmanRun->recycle([] { return std::make_shared<TankmenBG>(); });
        soldier->strumTime = row.at(0).toFloat();
        // The height falls between 250 and 300. A note value of 0 or 1 passes true as the last
        // argument, 2 and above false.
        soldier->resetShit(500, 200 + FlxG::random.int_(50, 100), row.at(1).toInt() < 2);
        tankmanRun->add(soldier);
    }
}

// Reacts to a beat according to the stage. Sprites are tested for null because low quality leaves
// some unmade, and group members because a group can hold empty places.
void PlayState::stageBeatHit() {
    const bool full = !ClientPrefs::lowQuality;
    if (curStage == "tank") {
        if (full && tankWatchtower) tankWatchtower->dance();
        if (foregroundSprites)
            for (const auto& spectator : foregroundSprites->members)
                if (spectator) spectator->dance();
    } else if (curStage == "school") {
        if (full && bgGirls) bgGirls->dance();
    } else if (curStage == "mall") {
        if (full && upperBoppers) upperBoppers->dance(true);
        // Held back while the cheer runs; stageUpdate starts the dance again when the timer ends.
        if (heyTimer <= 0 && bottomBoppers) bottomBoppers->dance(true);
        if (santa) santa->dance(true);
    } else if (curStage == "limo") {
        if (full && grpLimoDancers)
            for (const auto& dancer : grpLimoDancers->members)
                if (dancer) dancer->dance();
        // A one in ten chance on a beat. The flag stops a second pass from starting before
        // resetFastCar has put the car back.
        if (FlxG::random.bool_(10) && fastCarCanDrive) fastCarDrive();
    } else if (curStage == "philly") {
        // Counts beats without a train; the count stands still while one is passing.
        if (!trainMoving) ++trainCooldown;
        // A new colour at full strength every fourth beat, which stageUpdate then fades.
        if (curBeat % 4 == 0 && phillyWindow) {
            curLight = otherIndex(curLight, phillyLightsColors.size());
            phillyWindow->color = colorAt(phillyLightsColors, curLight);
            phillyWindow->alpha = 1;
        }
        // Possible on beats 4, 12, 20 and so on. The cooldown restarts between -4 and 0 and must
        // reach 9, so at least 9 to 13 beats without a train lie between one pass and the next.
        if (curBeat % 8 == 4 && FlxG::random.bool_(30) && !trainMoving && trainCooldown > 8) {
            trainCooldown = FlxG::random.int_(-4, 0);
            trainStart();
        }
    }
    // With a strike on beat 40 and an offset of 8, the next can come on beat 49 at the earliest.
    if (curStage == "spooky" && FlxG::random.bool_(10) && curBeat > lightningStrikeBeat + lightningOffset)
        lightningStrikeShit();
}

void PlayState::stageUpdate(double elapsed) {
    if (curStage == "tank") {
        moveTank(elapsed);
    } else if (curStage == "schoolEvil") {
        // The ghouls play once and vanish. The current animation can be null, so it is tested
        // before its end is read.
        if (!ClientPrefs::lowQuality && bgGhouls && bgGhouls->animation->curAnim() &&
            bgGhouls->animation->curAnim()->finished)
            bgGhouls->visible = false;
    } else if (curStage == "philly") {
        if (trainMoving) {
            // Frame times add up to 1/24 of a second before the train takes a step, and what is
            // left over is dropped. At 60 frames a second that is one step every third frame, 20 a
            // second.
            trainFrameTiming += elapsed;
            if (trainFrameTiming >= 1.0 / 24.0) {
                updateTrainPos();
                trainFrameTiming = 0;
            }
        }
        // With a crochet of 500 the window loses 0.75 of its alpha a second and is dark after
        // about 1.33 seconds, before the next colour comes at 2.
        if (phillyWindow) phillyWindow->alpha -= (Conductor::crochet / 1000) * FlxG::elapsed * 1.5;
        if (phillyGlowParticles) {
            // Backwards, so that closing a gap does not move a member still to be looked at.
            for (int i = phillyGlowParticles->length() - 1; i >= 0; --i) {
                std::shared_ptr<PhillyGlowParticle> particle = phillyGlowParticles->members[static_cast<size_t>(i)];
                // A particle is finished when its alpha reaches 0. It leaves the group before it
                // is destroyed, so the group does not hold a destroyed member.
                if (!particle || particle->alpha > 0) continue;
                particle->kill();
                phillyGlowParticles->remove(particle, true);
                particle->destroy();
            }
        }
    } else if (curStage == "limo") {
        if (!ClientPrefs::lowQuality) limoKillStep(elapsed);
    } else if (curStage == "mall") {
        if (heyTimer > 0) {
            heyTimer -= elapsed;
            // Runs once, in the frame where the timer ends: the boppers go back to dancing at
            // once, without waiting for the next beat.
            if (heyTimer <= 0) {
                if (bottomBoppers) bottomBoppers->dance(true);
                heyTimer = 0;
            }
        }
    }
}

// Each branch or the method it calls tests its own stage or sprites, so an event raised on the
// wrong stage does nothing. Other event names are ignored here.
void PlayState::stageEvent(const std::string& eventName, const std::string& value1, const std::string& /*value2*/) {
    if (eventName == "Kill Henchmen") {
        killHenchmen();
    } else if (eventName == "Trigger BG Ghouls") {
        if (curStage == "schoolEvil" && !ClientPrefs::lowQuality && bgGhouls) {
            // The animation is restarted before the ghouls are shown. Left at its finished end, it
            // would make stageUpdate hide them again in the next frame.
            bgGhouls->dance(true);
            bgGhouls->visible = true;
        }
    } else if (eventName == "BG Freaks Expression") {
        if (bgGirls) bgGirls->swapDanceType();
    } else if (eventName == "Dadbattle Spotlight") {
        dadbattleSpotlight(value1);
    } else if (eventName == "Philly Glow") {
        phillyGlow(value1);
    }
}

// Value 1 turns the light on over dad, 2 moves it to dad and 3 to boyfriend; another value, or
// text that is not a number, turns it off.
void PlayState::dadbattleSpotlight(const std::string& value1) {
    // The overlay is made when the chart queues the event; raised any other way it has nothing.
    if (!dadbattleBlack || !dadbattleLight || !dadbattleSmokes) return;
    const int val = wholeNumberOrZero(value1);
    if (val >= 1 && val <= 3) {
        if (val == 1) {
            dadbattleBlack->visible = true;
            dadbattleLight->visible = true;
            dadbattleSmokes->visible = true;
            // Added by value 1 alone and taken away by the off branch, so the zoom comes out even
            // when each start has one end: 1, 2, 3, 0 nets nothing.
            defaultCamZoom += 0.12;
        }
        const std::shared_ptr<Character> who = val > 2 ? std::static_pointer_cast<Character>(boyfriend) : dad;
        // The beam goes dark while it is moved and comes back after 0.12 seconds, which looks like
        // a blink.
        dadbattleLight->alpha = 0;
        // The timer can outlast this state, so it holds a weak reference and does nothing once the
        // state is gone.
        const std::weak_ptr<PlayState> weak = weakScreen(*this);
        FlxTimer::create()->start(0.12, [weak](FlxTimer&) {
            if (auto state = liveScreen(weak))
                if (state->dadbattleLight) state->dadbattleLight->alpha = 0.375;
        });
        // Centres the beam on the character and puts its lower edge 50 pixels below the feet. For
        // a character at y 100 and 400 tall, a beam 600 high goes to y -50 and ends at 550.
        if (who)
            dadbattleLight->setPosition(who->getGraphicMidpoint().x - dadbattleLight->width / 2,
                                        who->y + who->height - dadbattleLight->height + 50);
    } else {
        dadbattleBlack->visible = false;
        dadbattleLight->visible = false;
        defaultCamZoom -= 0.12;
        // The smoke fades for a second before it is hidden, unlike the darkness and the beam,
        // which go at once. The weak reference lets the group be freed during the fade.
        std::weak_ptr<FlxSpriteGroup> smokes = dadbattleSmokes;
        TweenOptions options;
        options.onComplete = [smokes](FlxTween&) {
            if (auto group = smokes.lock()) group->visible = false;
        };
        FlxTween::tween(dynamicOf(dadbattleSmokes), numbers({{"alpha", 0.0}}), 1, options);
    }
}

// With flashing turned off the white is still used, but at about half strength. The last argument
// makes a new flash replace one that is running.
void PlayState::phillyGlowFlash() {
    FlxColor white = FlxColor::WHITE;
    if (!ClientPrefs::flashing) white.setAlpha(128);
    if (camGame) camGame->flash(white, 0.15, nullptr, true);
}

// Value 0 ends the show, 1 starts it or changes its colour, and 2 throws up particles and bumps
// the gradient. The gradient's visibility is the record of whether the show is on.
void PlayState::phillyGlow(const std::string& value1) {
    // The light show is made when the chart queues the event, on the train stage only.
    if (!phillyGlowGradient || !phillyGlowParticles || !blammedLightsBlack || !phillyWindowEvent || !phillyStreet)
        return;
    const int lightId = wholeNumberOrZero(value1);
    const std::vector<std::shared_ptr<FlxSprite>> characters{boyfriend, gf, dad};
    switch (lightId) {
        case 0:
            // Ending a show that is not on does nothing, so there is no stray flash or zoom and
            // the characters keep their present colours.
            if (!phillyGlowGradient->visible) break;
            phillyGlowFlash();
            if (ClientPrefs::camZooms) {
                FlxG::camera->zoom += 0.5;
                camHUD->zoom += 0.1;
            }
            blammedLightsBlack->visible = false;
            phillyWindowEvent->visible = false;
            phillyGlowGradient->visible = false;
            phillyGlowParticles->visible = false;
            // No colour is chosen any more, so the next show may begin with whichever colour the
            // draw gives.
            curLightEvent = -1;
            for (const auto& who : characters)
                if (who) who->color = FlxColor::WHITE;
            phillyStreet->color = FlxColor::WHITE;
            break;
        case 1: {
            curLightEvent = otherIndex(curLightEvent, phillyLightsColors.size());
            const FlxColor color = colorAt(phillyLightsColors, curLightEvent);
            // The first 1 raises the layers with a white flash and a zoom. A further 1 while the
            // show is on changes the colour, with a softer flash in that colour if flashing is
            // allowed.
            if (!phillyGlowGradient->visible) {
                phillyGlowFlash();
                if (ClientPrefs::camZooms) {
                    FlxG::camera->zoom += 0.5;
                    camHUD->zoom += 0.1;
                }
                blammedLightsBlack->visible = true;
                blammedLightsBlack->alpha = 1;
                phillyWindowEvent->visible = true;
                phillyGlowGradient->visible = true;
                phillyGlowParticles->visible = true;
            } else if (ClientPrefs::flashing) {
                // A copy, so that the low alpha of the flash does not get into the colour used for
                // the sprites below.
                FlxColor soft = color;
                soft.setAlpha(64);
                FlxG::camera->flash(soft, 0.5, nullptr, true);
            }
            // Characters get a paler tint than the scenery: a saturation of 0.8 becomes 0.6, or
            // 0.4 with flashing off.
            const double saturation = ClientPrefs::flashing ? 0.75 : 0.5;
            const FlxColor tint = FlxColor::fromHSB(color.hue(), color.saturation() * saturation, color.brightness());
            for (const auto& who : characters)
                if (who) who->color = tint;
            // Particles already in the air change with the lights; later ones take the current
            // colour when they are made.
            for (const auto& particle : phillyGlowParticles->members)
                if (particle && particle->alive) particle->color = color;
            phillyGlowGradient->color = color;
            phillyWindowEvent->color = color;
            phillyStreet->color = FlxColor::fromHSB(color.hue(), color.saturation(), color.brightness() * 0.5);
            break;
        }
        case 2:
            if (!ClientPrefs::lowQuality) {
                // Three rows of 8 to 12 particles over 2000 pixels. With 10 in a row they stand
                // 200 apart from -400 to 1400, each moved by up to 40 either way, and the random
                // height of up to 125 blends the rows together.
                const int particlesNum = FlxG::random.int_(8, 12);
                const double width = 2000.0 / particlesNum;
                const FlxColor color = colorAt(phillyLightsColors, curLightEvent);
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < particlesNum; ++i) {
                        const double px = -400 + width * i + FlxG::random.float_(-width / 5, width / 5);
                        const double py = phillyGlowGradient->originalY + 200 + (FlxG::random.float_(0, 125) + j * 40);
                        phillyGlowParticles->add(std::make_shared<PhillyGlowParticle>(px, py, color));
                    }
            }
            phillyGlowGradient->bop();
            break;
        default:
            break;
    }
}

// Parks the car far to the left at a new random height, stops it and allows the next pass.
void PlayState::resetFastCar() {
    if (!fastCar) return;
    fastCar->x = -12600;
    fastCar->y = FlxG::random.int_(140, 250);
    fastCar->velocity.x = 0;
    fastCarCanDrive = true;
}

void PlayState::fastCarDrive() {
    if (!fastCar) return;
    FlxG::sound->play(Paths::sound("carPass" + std::to_string(FlxG::random.int_(0, 1))), 0.7);
    // The pass is a distance per frame; a frame time of zero (or a very long one) would send the
    // car off at an infinite (or a crawling) speed.
    const double frame = std::isfinite(FlxG::elapsed) ? std::clamp(FlxG::elapsed, 1.0 / 240, 0.1) : 1.0 / 60;
    // At 60 frames a second a draw of 200 gives 200 * 60 * 3, or 36000 pixels a second, so the car
    // crosses the 12600 pixels to the left edge in about a third of a second.
    fastCar->velocity.x = (FlxG::random.int_(170, 220) / frame) * 3;
    fastCarCanDrive = false;
    const std::weak_ptr<PlayState> weak = weakScreen(*this);
    // After two seconds the car is put back and may drive again. The weak reference covers a state
    // that has closed in the meantime, and the handle is dropped because the timer has done its
    // work.
    carTimer = FlxTimer::create()->start(2, [weak](FlxTimer&) {
        if (auto state = liveScreen(weak)) {
            state->resetFastCar();
            state->carTimer = nullptr;
        }
    });
}

// Starts the clock and the sound but does not move the train yet: updateTrainPos waits for the
// sound to reach the right place.
void PlayState::trainStart() {
    trainMoving = true;
    if (trainSound && !trainSound->playing()) trainSound->play(true);
}

// One step of the train, called by stageUpdate at a fixed pace. The train first moves when the
// sound is 4.7 seconds in, and from then on the hair animation is asked for at every step.
void PlayState::updateTrainPos() {
    if (trainSound && trainSound->time() >= 4700) {
        startedMoving = true;
        if (gf) {
            gf->playAnim("hairBlow");
            gf->specialAnim = true;
        }
    }
    if (startedMoving && phillyTrain) {
        phillyTrain->x -= 400;
        // A short picture stands for a long train: once past -2000 it jumps back to -1150, which
        // counts as one car. From there it takes three steps of 400 to pass -2000 again. When the
        // cars run out it is no longer sent back and runs on past -4000, where trainReset ends the
        // pass.
        if (phillyTrain->x < -2000 && !trainFinishing) {
            phillyTrain->x = -1150;
            trainCars -= 1;
            if (trainCars <= 0) trainFinishing = true;
        }
        if (phillyTrain->x < -4000 && trainFinishing) trainReset();
    }
}

// Puts back the state a new pass relies on. If the car count or trainFinishing were left over, the
// next train would not repeat its cars, and while trainMoving is set stageBeatHit neither counts
// the cooldown nor starts another.
void PlayState::trainReset() {
    if (gf) {
        gf->danced = false;
        gf->playAnim("hairFall");
        gf->specialAnim = true;
    }
    if (phillyTrain) phillyTrain->x = FlxG::width + 200;
    trainMoving = false;
    trainCars = 8;
    trainFinishing = false;
    startedMoving = false;
}

void PlayState::lightningStrikeShit() {
    FlxG::sound->play(Paths::sound("thunder_" + std::to_string(FlxG::random.int_(1, 2))));
    if (!ClientPrefs::lowQuality && halloweenBG) halloweenBG->animation->play("halloweem bg lightning strike");
    // The beat and a new random wait of 8 to 24 beats are what stageBeatHit checks before allowing
    // the next strike.
    lightningStrikeBeat = curBeat;
    lightningOffset = FlxG::random.int_(8, 24);
    // Characters without a "scared" animation are left as they are.
    if (boyfriend && boyfriend->animOffsets.count("scared")) boyfriend->playAnim("scared", true);
    if (gf && gf->animOffsets.count("scared")) gf->playAnim("scared", true);
    if (ClientPrefs::camZooms) {
        FlxG::camera->zoom += 0.015;
        if (camHUD) camHUD->zoom += 0.03;
        // With camZooming off, the bump is eased back here over half a second, to the stage's zoom
        // for the game and to 1 for the HUD.
        if (!camZooming) {
            FlxTween::tween(dynamicOf(FlxG::camera), numbers({{"zoom", defaultCamZoom}}), 0.5);
            if (camHUD) FlxTween::tween(dynamicOf(camHUD), numbers({{"zoom", 1.0}}), 0.5);
        }
    }
    if (ClientPrefs::flashing && halloweenWhite) {
        // The flash starts at 0.4, rises to 0.5 in 0.075 seconds, then fades to nothing from 0.15
        // to 0.4 seconds. The delay keeps the two tweens from working on the alpha at the same
        // time.
        halloweenWhite->alpha = 0.4;
        const Dynamic white = dynamicOf(halloweenWhite);
        FlxTween::tween(white, numbers({{"alpha", 0.5}}), 0.075);
        TweenOptions later;
        later.startDelay = 0.15;
        FlxTween::tween(white, numbers({{"alpha", 0.0}}), 0.25, later);
    }
}

// Only starts the sequence; limoKillStep moves it frame by frame. A state of 1 or more means one
// is still running, so a second event is ignored and not counted until the limousine is back.
void PlayState::killHenchmen() {
    if (ClientPrefs::lowQuality || !ClientPrefs::violence || curStage != "limo" || limoKillingState >= 1) return;
    // The pole sweeps the limousine's dancers; without them there is no sequence to run.
    if (!limoMetalPole || !limoLight || !limoCorpse || !limoCorpseTwo || !bgLimo || !grpLimoDancers) return;
    // The pole alone is placed, since limoKillStep works out the light and the corpses from it.
    limoMetalPole->x = -400;
    limoMetalPole->visible = true;
    limoLight->visible = true;
    limoCorpse->visible = false;
    limoCorpseTwo->visible = false;
    limoKillingState = 1;

    // The count is the player's record: the song adds to the player's count, whatever a script made
    // of the count in memory.
    PlayerValues::earn({ClassInfo::of<Achievements>()}, [] {
        Achievements::henchmenDeath += 1;
        FlxSave& save = PlayerValues::mainSave();
        if (save.data.isObject()) save.data.asObject().set("henchmenDeath", Dynamic(Achievements::henchmenDeath));
    });
    // Without the achievement, the new count is written to disk here.
    if (!earnAchievement({"roadkill_enthusiast"})) PlayerValues::mainSave().flush();
}

// Parks the four pieces out of view. Low quality does not make them, so null ones are passed over.
void PlayState::resetLimoKill() {
    if (curStage != "limo") return;
    for (const auto& piece : {limoMetalPole, limoLight, limoCorpse, limoCorpseTwo}) {
        if (!piece) continue;
        piece->x = -500;
        piece->visible = false;
    }
}

// Runs the sequence by limoKillingState: 0 is idle, 1 the sweep, 2 the limousine leaving, 3 its
// return and 4 its settling into place. Finished particles are cleared first in whatever state, so
// the last ones still go after the sweep.
void PlayState::limoKillStep(double elapsed) {
    if (grpLimoParticles) {
        // Runs backwards because removing a member closes the gap. The blood placed by buildStage
        // is cleared here too, once its animation ends.
        for (int i = grpLimoParticles->length() - 1; i >= 0; --i) {
            std::shared_ptr<BGSprite> particle = grpLimoParticles->members[static_cast<size_t>(i)];
            if (!particle || !particle->animation->curAnim() || !particle->animation->curAnim()->finished) continue;
            particle->kill();
            grpLimoParticles->remove(particle, true);
            particle->destroy();
        }
    }
    if (!limoMetalPole || !limoLight || !limoCorpse || !limoCorpseTwo || !bgLimo || !grpLimoDancers) return;

    const double w = FlxG::width;
    switch (limoKillingState) {
        case 1: {
            // The pole crosses at 5000 pixels a second, and the light and both corpses keep fixed
            // distances from it, so they move as one.
            limoMetalPole->x += 5000 * elapsed;
            limoLight->x = limoMetalPole->x - 180;
            limoCorpse->x = limoLight->x - 50;
            limoCorpseTwo->x = limoLight->x + 35;
            for (int i = 0; i < grpLimoDancers->length(); ++i) {
                const std::shared_ptr<BackgroundDancer> dancer = grpLimoDancers->members[static_cast<size_t>(i)];
                // A dancer is hit once the light passes its place: dancer 0 when the light is
                // beyond 170, which puts the pole beyond 350. One already thrown aside is past 1.5
                // screen widths and is not hit twice.
                if (!dancer || dancer->x >= w * 1.5 || limoLight->x <= 370 * i + 170) continue;
                switch (i) {
                    case 0:
                    case 3: {
                        if (i == 0) FlxG::sound->play(Paths::sound("dancerdeath"), 0.5);
                        // Picks between two sets of animations: dancer 0 uses "hench leg spin
                        // PINK" and dancer 3 "hench leg spin 2 PINK".
                        const std::string diff = i == 3 ? " 2 " : " ";
                        // The pieces do not loop, so each one finishes and is cleared by the loop
                        // at the top of this method.
                        auto part = [&](const std::string& image, double x, double y, const std::string& anim) {
                            auto particle = prop(image, x, y, 0.4, 0.4, std::vector<std::string>{anim});
                            grpLimoParticles->add(particle);
                            return particle;
                        };
                        part("gore/noooooo", dancer->x + 200, dancer->y, "hench leg spin" + diff + "PINK");
                        part("gore/noooooo", dancer->x + 160, dancer->y + 200, "hench arm spin" + diff + "PINK");
                        part("gore/noooooo", dancer->x, dancer->y + 50, "hench head spin" + diff + "PINK");
                        auto blood = part("gore/stupidBlood", dancer->x - 110, dancer->y + 20, "blood");
                        blood->flipX = true;
                        blood->angle = -57.5;
                        break;
                    }
                    case 1:
                        // Dancers 1 and 2 are not broken into pieces; each gives way to a corpse
                        // carried along with the pole. Dancer 4 is just moved out of view.
                        limoCorpse->visible = true;
                        break;
                    case 2:
                        limoCorpseTwo->visible = true;
                        break;
                    default:
                        break;
                }
                // Out of view and out of the sweep for the rest of this pass.
                dancer->x += w * 2;
            }
            if (limoMetalPole->x > w * 2) {
                resetLimoKill();
                limoSpeed = 800;
                limoKillingState = 2;
            }
            break;
        }
        case 2:
            // The speed counts to the left. From 800 it falls by 4000 a second, so the limousine
            // rolls left for 0.2 seconds, then turns and speeds off to the right.
            limoSpeed -= 4000 * elapsed;
            bgLimo->x -= limoSpeed * elapsed;
            if (bgLimo->x > w * 1.5) {
                limoSpeed = 3000;
                limoKillingState = 3;
            }
            break;
        case 3:
            // It returns from the right at 3000 and brakes to 1000 within a second. That floor
            // keeps it moving until it has run past its resting place, to -275.
            limoSpeed -= 2000 * elapsed;
            if (limoSpeed < 1000) limoSpeed = 1000;
            bgLimo->x -= limoSpeed * elapsed;
            if (bgLimo->x < -275) {
                limoKillingState = 4;
                limoSpeed = 800;
            }
            break;
        case 4:
            // Eases back to the resting place at -150. A frame of 1/60 second closes 15 percent of
            // the gap, and the clamp stops a long frame from overshooting.
            bgLimo->x = FlxMath::lerp(bgLimo->x, -150, std::clamp(elapsed * 9, 0.0, 1.0));
            // Easing alone only draws nearer, so within half a pixel the position is set exactly
            // and the sequence may be started again.
            if (std::floor(bgLimo->x + 0.5) == -150) {
                bgLimo->x = -150;
                limoKillingState = 0;
            }
            break;
        default:
            break;
    }
    // The dancers ride back in with the limousine: with it at 1000, dancer 2 stands at 740 + 1000
    // + 280, or 2020. In state 2 they stay where the sweep threw them.
    if (limoKillingState > 2)
        for (int i = 0; i < grpLimoDancers->length(); ++i)
            if (const auto& dancer = grpLimoDancers->members[static_cast<size_t>(i)])
                dancer->x = (370 * i) + bgLimo->x + 280;
}

// Moves the tank along an ellipse around tankX, 1300, reaching 1500 sideways and 1100 up and down.
// At a tankAngle of 90 the sine is -1, so the tank is at the top, at y 200, leaning 15 degrees. In
// a cutscene the angle is kept and the tank stands still.
void PlayState::moveTank(double elapsed) {
    if (inCutscene || !tankGround) return;
    tankAngle += elapsed * tankSpeed;
    tankGround->angle = tankAngle - 90 + 15;
    const double radians = (tankAngle + 180) * M_PI / 180;
    tankGround->x = tankX + std::cos(radians) * 1500;
    tankGround->y = 1300 + std::sin(radians) * 1100;
}
