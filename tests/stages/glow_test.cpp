/*
 * Steps a gradient strip and a rising particle through chosen frame times and checks the size,
 * position and alpha they end up with. Objects are changed over time only after being added to the
 * running state, since the harness steps that state; the remaining checks read values straight
 * after construction. The particle tests seed the shared random generator first, so their draws
 * repeat from run to run. The last test builds both classes by name and uses them through
 * reflection.
 */
#include "stages/StagesFixture.h"

#include "PhillyGlowGradient.h"
#include "PhillyGlowParticle.h"

#include "core/Reflect.h"
#include "core/Type.h"

class GlowTest : public StagePiecesTest {
protected:
    // The base set-up has to come first: it starts the game and loads the week3 library that the
    // level then selects.
    void SetUp() override {
        StagePiecesTest::SetUp();
        level("week3");
    }
};

TEST_F(GlowTest, GradientShrinksFromTheTopAndBopsBack) {
    auto strip = std::make_shared<PhillyGlowGradient>(-400, 300);
    EXPECT_EQ(strip->originalY, 300);
    EXPECT_EQ(strip->originalHeight, 400);
    EXPECT_NEAR(strip->width, 2000, 1e-9);
    EXPECT_NEAR(strip->height, 400, 1e-9);
    EXPECT_EQ(strip->scrollFactor.x, 0);
    EXPECT_EQ(strip->scrollFactor.y, 0.75);
    state().add(strip);

    // A 0.1 s frame takes 100 pixels off, so the strip shrinks at 1000 pixels a second.
    harness->step(1, 0.1);
    EXPECT_NEAR(strip->height, 300, 1e-9);
    EXPECT_NEAR(strip->y, 400, 1e-9);  // the bottom edge stays at 700
    EXPECT_EQ(strip->alpha, 1);

    // 17 pixels a frame at 60 frames a second: parked at the 24th frame from full height.
    strip->bop();
    int frames = 0;
    // The cap of 100 frames makes a strip that never parks fail the count below instead of looping
    // for ever.
    while (strip->y != -5000 && frames < 100) {
        harness->step();
        ++frames;
    }
    EXPECT_EQ(frames, 24);
    EXPECT_EQ(strip->alpha, 0);

    // The strip is parked and invisible here, so this bop must restore height, position and alpha
    // together, with alpha taken from intendedAlpha rather than 1.
    strip->intendedAlpha = 0.5;
    strip->bop();
    EXPECT_NEAR(strip->height, 400, 1e-9);
    EXPECT_EQ(strip->y, 300);
    EXPECT_EQ(strip->alpha, 0.5);
    harness->step();
    EXPECT_EQ(strip->alpha, 0.5);
}

TEST_F(GlowTest, GradientHeightRoundsHalvesUp) {
    auto strip = std::make_shared<PhillyGlowGradient>(0, 0);
    state().add(strip);
    struct Case {
        double height, elapsed, newHeight;  // newHeight 0: parked
    };
    // 20.5 less 10 is 10.5, which rounds to 11; 10.4 less 10 is 0.4, which rounds to 0 and parks.
    // The 400 row follows two parked ones without a bop, so shrinking must depend on the height
    // alone, not on alpha.
    const Case cases[] = {{20.5, 0.01, 11}, {10.4, 0.01, 0}, {3, 1.0 / 60, 0}, {400, 0.05, 350}};
    for (const Case& c : cases) {
        strip->setGraphicSize(2000, c.height);
        // setGraphicSize changes only the scale; the height that the next step shrinks is brought
        // up to date here.
        strip->updateHitbox();
        harness->step(1, c.elapsed);
        if (c.newHeight > 0) {
            EXPECT_NEAR(strip->height, c.newHeight, 1e-9) << c.height;
            EXPECT_NEAR(strip->y, 400 - c.newHeight, 1e-9);
        } else {
            EXPECT_EQ(strip->y, -5000) << c.height;
            EXPECT_EQ(strip->alpha, 0);
        }
    }
}

TEST_F(GlowTest, ParticleRisesStaysBrightThenFades) {
    FlxG::random.setInitialSeed(99);
    auto p = std::make_shared<PhillyGlowParticle>(100, 400, FlxColor(0xFF31A2FD));
    EXPECT_EQ(p->color, FlxColor(0xFF31A2FD));
    EXPECT_GE(p->lifeTime, 0.6);
    EXPECT_LE(p->lifeTime, 0.9);
    EXPECT_GE(p->decay, 0.8);
    EXPECT_LE(p->decay, 1);
    EXPECT_GE(p->originalScale, 0.75);
    EXPECT_EQ(p->scale.x, p->originalScale);
    EXPECT_GE(p->scrollFactor.x, 0.3);
    EXPECT_LE(p->scrollFactor.x, 0.75);
    EXPECT_GE(p->scrollFactor.y, 0.65);
    EXPECT_LE(p->velocity.y, -175);
    EXPECT_GE(p->velocity.y, -250);
    EXPECT_EQ(p->acceleration.y, 25);
    EXPECT_EQ(p->alpha, 1);

    // Fixed values replace the random draws so that the frame counts below are exact.
    p->lifeTime = 0.6;
    p->decay = 1;
    state().add(p);
    const double startY = p->y;
    harness->step(35);  // 0.58 s: still bright
    EXPECT_EQ(p->alpha, 1);
    EXPECT_LT(p->y, startY);
    // 38 frames make 0.63 s, just past the 0.6 s lifetime.
    harness->step(3);
    EXPECT_LT(p->alpha, 1);
    EXPECT_NEAR(p->scale.x, p->originalScale * p->alpha, 1e-9);

    // At a decay of 1 a second the fade needs about 60 frames, so 70 more are enough.
    harness->step(70);
    EXPECT_EQ(p->alpha, 0);
    const double lastScale = p->scale.x;
    EXPECT_GT(lastScale, 0);
    const double y = p->y;
    harness->step(5);
    EXPECT_EQ(p->scale.x, lastScale);  // keeps its last size once invisible
    EXPECT_NE(p->y, y);                // and still moves
    EXPECT_TRUE(p->exists);            // its owner removes it
}

TEST_F(GlowTest, ParticleWithoutFlashingLightsIsDimmerAndSlower) {
    ClientPrefs::flashing = false;
    FlxG::random.setInitialSeed(5);
    PhillyGlowParticle dim(0, 0, FlxColor::WHITE);
    // Seeding again gives the second particle the same draws, leaving the flashing setting as the
    // only difference.
    FlxG::random.setInitialSeed(5);
    ClientPrefs::flashing = true;
    PhillyGlowParticle bright(0, 0, FlxColor::WHITE);
    EXPECT_EQ(dim.alpha, 0.5);
    EXPECT_EQ(bright.alpha, 1);
    EXPECT_DOUBLE_EQ(dim.decay, bright.decay / 2);
    // The same draws in the same order otherwise.
    EXPECT_EQ(dim.lifeTime, bright.lifeTime);
    EXPECT_EQ(dim.velocity.x, bright.velocity.x);
    EXPECT_EQ(dim.acceleration.x, bright.acceleration.x);
}

TEST_F(GlowTest, ReachableByName) {
    Dynamic strip = Type::createInstance(Type::resolveClass("PhillyGlowGradient"), {Dynamic(0.0), Dynamic(120.0)});
    EXPECT_EQ(Reflect::field(strip, "originalY").toFloat(), 120);
    Reflect::setProperty(strip, "intendedAlpha", Dynamic(0.25));
    Reflect::callMethod(strip, "bop");
    EXPECT_EQ(dynamicPtr<PhillyGlowGradient>(strip)->alpha, 0.25);

    // The colour does not fit a positive int32_t, so it travels as a negative number with the same
    // bits and must come out as the same colour.
    Dynamic particle = Type::createInstance(Type::resolveClass("PhillyGlowParticle"),
                                            {Dynamic(1.0), Dynamic(2.0), Dynamic(static_cast<int32_t>(0xFF00FF00))});
    ASSERT_NE(dynamicPtr<PhillyGlowParticle>(particle), nullptr);
    EXPECT_EQ(dynamicPtr<PhillyGlowParticle>(particle)->color, FlxColor(0xFF00FF00));
    EXPECT_GT(Reflect::field(particle, "lifeTime").toFloat(), 0);
}
