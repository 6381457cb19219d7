/*
 * Checks stage props built from small sprite sheets: a general prop with optional animations, a
 * dancer and a crowd that alternate between two halves of a run, and the same classes created by
 * name. The fixture writes the sheets before a test constructs its props, and run names and
 * lengths there determine the frame counts expected later. Calling dance() either replays the idle
 * or switches sides, so the expected animation depends on how many calls came before. Time moves
 * only through harness steps, which matters where a prop must be partway through or finished.
 */
#include "characters/CharactersFixture.h"

#include "BGSprite.h"
#include "BackgroundDancer.h"
#include "BackgroundGirls.h"

#include "core/Reflect.h"
#include "core/Type.h"

namespace {

// The crowd's two looks use the same animation names, so a pixel's colour is what tells them
// apart.
constexpr uint32_t CALM = 0xFF20A040;
constexpr uint32_t UPSET = 0xFFA02040;

// Gives a readable placeholder when nothing is playing, so a failed comparison prints text instead
// of dereferencing null.
std::string current(const FlxSprite& s) {
    return s.animation->curAnim() ? s.animation->curAnim()->name : std::string("(none)");
}

}  // namespace

class PropsTest : public CharactersTest {
protected:
    // An override replaces the base set-up, so that has to be called explicitly, and first, before
    // the sheets are added. The lamp sheet holds 3 + 2 + 4 = 9 frames under three names, and the
    // dancer and crowd runs have 30 frames apiece.
    void SetUp() override {
        CharactersTest::SetUp();
        sparrowSheet("props/lamp", join(join(run("glow", 3), run("flick", 2)), run("spin", 4)));
        write("mods/images/props/wall.png", halves(8, 4, 0xFF0000FF, 0xFF00FF00));
        sparrowSheet("limo/limoDancer", run("bg dancer sketch PINK", 30));
        sparrowSheet("weeb/bgFreaks",
                     join(run("BG girls group", 30, 4, 4, CALM), run("BG fangirls dissuaded", 30, 4, 4, UPSET)));
    }
};

TEST_F(PropsTest, AnimatedPropReplaysItsFirstAnimation) {
    auto lamp =
        std::make_shared<BGSprite>("props/lamp", 5, 6, 0.5, 0.25, std::vector<std::string>{"glow", "flick", "spin"});
    // The first name in the list becomes the idle, so the order of the list matters.
    EXPECT_EQ(lamp->idleAnim, std::optional<std::string>("glow"));
    EXPECT_EQ(lamp->animation->getNameList(), (std::vector<std::string>{"glow", "flick", "spin"}));
    for (const char* name : {"glow", "flick", "spin"}) EXPECT_FALSE(lamp->animation->getByName(name)->looped);
    EXPECT_EQ(current(*lamp), "glow");
    EXPECT_TRUE(lamp->active);
    EXPECT_EQ(lamp->scrollFactor.x, 0.5);
    EXPECT_EQ(lamp->scrollFactor.y, 0.25);
    state().add(lamp);

    // Not forced: a running idle goes on, a finished one starts again; forced: always restarts.
    harness->step(3);
    lamp->dance();
    // Three steps have brought the idle to frame 1. A dance that restarted it would show 0 here.
    EXPECT_EQ(lamp->animation->curAnim()->curFrame(), 1);
    harness->step(10);
    EXPECT_TRUE(lamp->animation->curAnim()->finished);
    lamp->dance();
    EXPECT_EQ(lamp->animation->curAnim()->curFrame(), 0);
    EXPECT_FALSE(lamp->animation->curAnim()->finished);
    harness->step(2);
    lamp->dance(true);
    EXPECT_EQ(lamp->animation->curAnim()->curFrame(), 0);

    // The last argument turns looping on; without it the animations above play once and stop,
    // which is what lets a later dance start them again.
    auto looping = std::make_shared<BGSprite>("props/lamp", 0, 0, 1, 1, std::vector<std::string>{"spin"}, true);
    EXPECT_TRUE(looping->animation->getByName("spin")->looped);
}

TEST_F(PropsTest, StillAndEmptyProps) {
    // An empty list is not the same as no list: the sheet is still loaded with its 9 frames and
    // the prop stays active, but there is no idle, so even a forced dance leaves no current
    // animation.
    BGSprite listless("props/lamp", 0, 0, 1, 1, std::vector<std::string>{});
    EXPECT_EQ(listless.numFrames(), 9);
    EXPECT_TRUE(listless.animation->getNameList().empty());
    EXPECT_EQ(listless.idleAnim, std::nullopt);
    EXPECT_TRUE(listless.active);
    listless.dance(true);
    EXPECT_EQ(listless.animation->curAnim(), nullptr);

    // Without a list the key is loaded as a still picture. The prop is inactive, having nothing to
    // animate, and scrolls at the default factor of 1.
    BGSprite wall("props/wall", 3, 4);
    EXPECT_EQ(wall.frameWidth, 8);
    EXPECT_FALSE(wall.active);
    EXPECT_EQ(wall.scrollFactor.x, 1);
    EXPECT_EQ(wall.scrollFactor.y, 1);

    BGSprite nothing(std::nullopt);
    EXPECT_EQ(nothing.numFrames(), 0);
    EXPECT_FALSE(nothing.active);

    // A key reaching outside the game folders loads nothing.
    BGSprite outside("../../manifest/default", 0, 0, 1, 1, std::vector<std::string>{"x"});
    EXPECT_EQ(outside.numFrames(), 0);

    // The setting is changed before the props are constructed, and both values are tried so that
    // neither result can come from a fixed default.
    ClientPrefs::globalAntialiasing = false;
    EXPECT_FALSE(BGSprite("props/wall").antialiasing);
    EXPECT_FALSE(BackgroundDancer(0, 0).antialiasing);
    ClientPrefs::globalAntialiasing = true;
    EXPECT_TRUE(BGSprite("props/wall").antialiasing);
    EXPECT_TRUE(BackgroundDancer(0, 0).antialiasing);
}

TEST_F(PropsTest, DancerAlternatesItsHalves) {
    BackgroundDancer dancer(10, 20);
    EXPECT_FALSE(dancer.danceDir);
    EXPECT_EQ(current(dancer), "danceLeft");
    EXPECT_EQ(dancer.animation->getByName("danceLeft")->numFrames(), 15);
    EXPECT_EQ(dancer.animation->getByName("danceRight")->numFrames(), 15);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        // The direction flips first and then picks the side, true meaning danceRight. Starting
        // from false on danceLeft, three calls give right, left, right.
        dancer.dance();
        seen.push_back(current(dancer));
        EXPECT_EQ(dancer.animation->curAnim()->curFrame(), 0);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"danceRight", "danceLeft", "danceRight"}));
}

TEST_F(PropsTest, CrowdStartsCalmAndSwapsItsLook) {
    BackgroundGirls girls(0, 0);
    EXPECT_FALSE(girls.isPissed);
    // The direction is already true although danceLeft is showing. The first dance therefore flips
    // it to false and plays danceLeft again, and the second reaches danceRight.
    EXPECT_TRUE(girls.danceDir);
    EXPECT_EQ(current(girls), "danceLeft");
    // The halves are uneven here: 14 + 15 = 29 of the run's 30 frames, unlike the dancer's 15 and
    // 15.
    EXPECT_EQ(girls.animation->getByName("danceLeft")->numFrames(), 14);
    EXPECT_EQ(girls.animation->getByName("danceRight")->numFrames(), 15);
    EXPECT_EQ(girls.getPixel32(3, 3), CALM);

    girls.dance();
    EXPECT_EQ(current(girls), "danceLeft");
    girls.dance();
    EXPECT_EQ(current(girls), "danceRight");

    girls.swapDanceType();
    EXPECT_TRUE(girls.isPissed);
    // Swapping the look also moves the dance on: danceRight was showing before the call and
    // danceLeft is afterwards.
    EXPECT_EQ(current(girls), "danceLeft");
    EXPECT_EQ(girls.getPixel32(3, 3), UPSET);
    girls.swapDanceType();
    EXPECT_FALSE(girls.isPissed);
    EXPECT_EQ(girls.getPixel32(3, 3), CALM);

    // The crowd keeps the engine's smoothing whatever the setting.
    ClientPrefs::globalAntialiasing = false;
    EXPECT_EQ(BackgroundGirls(0, 0).antialiasing, FlxSprite::defaultAntialiasing);
}

TEST_F(PropsTest, PropsByName) {
    Dynamic names = Dynamic::array({Dynamic("glow")});
    // The two null arguments stand where the scroll factors go and fall back to the default of 1.
    // The script array is converted to the list of animation names.
    Dynamic lamp = Type::createInstance(Type::resolveClass("BGSprite"), {Dynamic("props/lamp"), Dynamic(1.0),
                                                                         Dynamic(2.0), Dynamic(), Dynamic(), names});
    ASSERT_TRUE(lamp.isInstance());
    EXPECT_EQ(Reflect::getProperty(lamp, "idleAnim").toString(), "glow");
    EXPECT_EQ(Reflect::getProperty(Reflect::getProperty(lamp, "scrollFactor"), "x").toFloat(), 1);
    Reflect::callMethod(lamp, "dance", {Dynamic(true)});

    Dynamic girls = Type::createInstance(Type::resolveClass("BackgroundGirls"), {Dynamic(0.0), Dynamic(0.0)});
    Reflect::callMethod(girls, "swapDanceType");
    // The crowd starts calm, so a single swap by name must leave the flag true.
    EXPECT_TRUE(Reflect::getProperty(girls, "isPissed").toBool());
    Dynamic dancer = Type::createInstance(Type::resolveClass("BackgroundDancer"), {Dynamic(0.0), Dynamic(0.0)});
    Reflect::callMethod(dancer, "dance");
    EXPECT_TRUE(Reflect::getProperty(dancer, "danceDir").toBool());
}
