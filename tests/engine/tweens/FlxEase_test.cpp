/*
 * Checks the easing functions by their end points, their symmetry, single known values and lookup
 * by name. The CURVES table feeds the loops over ends, symmetry and names, so a family added there
 * is covered by all three. The known values sit in a table of their own and reach their functions
 * through byName, so a name that does not resolve fails there as well.
 */
#include "flixel/tweens/FlxEase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// One family of curves. The name is only the stem: the lookup test appends In, Out or InOut to it.
struct Curve {
    const char* name;
    EaseFunction in;
    EaseFunction out;
    EaseFunction inOut;
};

// linear has no such triple and is checked on its own in the tests below.
const Curve CURVES[] = {
    {"quad", FlxEase::quadIn, FlxEase::quadOut, FlxEase::quadInOut},
    {"cube", FlxEase::cubeIn, FlxEase::cubeOut, FlxEase::cubeInOut},
    {"quart", FlxEase::quartIn, FlxEase::quartOut, FlxEase::quartInOut},
    {"quint", FlxEase::quintIn, FlxEase::quintOut, FlxEase::quintInOut},
    {"sine", FlxEase::sineIn, FlxEase::sineOut, FlxEase::sineInOut},
    {"circ", FlxEase::circIn, FlxEase::circOut, FlxEase::circInOut},
    {"expo", FlxEase::expoIn, FlxEase::expoOut, FlxEase::expoInOut},
    {"back", FlxEase::backIn, FlxEase::backOut, FlxEase::backInOut},
    {"bounce", FlxEase::bounceIn, FlxEase::bounceOut, FlxEase::bounceInOut},
    {"elastic", FlxEase::elasticIn, FlxEase::elasticOut, FlxEase::elasticInOut},
    {"smoothStep", FlxEase::smoothStepIn, FlxEase::smoothStepOut, FlxEase::smoothStepInOut},
    {"smootherStep", FlxEase::smootherStepIn, FlxEase::smootherStepOut, FlxEase::smootherStepInOut},
};

TEST(FlxEaseEnds, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (const auto& c : CURVES) {
        for (EaseFunction f : {c.in, c.out, c.inOut}) {
            EXPECT_NEAR(f(0), 0, 1e-12) << c.name;
            EXPECT_NEAR(f(1), 1, 1e-12) << c.name;
        }
    }
    // Compared exactly, since linear has to hand its argument back without any rounding.
    EXPECT_EQ(FlxEase::linear(0.37), 0.37);
}

// Out is In mirrored through the centre; an in-out curve passes the centre at half time.
TEST(FlxEaseSymmetry, OutMirrorsInAndInOutCrossesTheMiddle) {
    for (const auto& c : CURVES) {
        for (double t : {0.1, 0.25, 0.4, 0.5, 0.7, 0.9}) {
            // For quad at t = 0.25 both sides are 1 - 0.75² = 0.4375.
            EXPECT_NEAR(c.out(t), 1 - c.in(1 - t), 1e-9) << c.name << " t=" << t;
            // An in-out curve is its own mirror image: quad gives 0.125 at 0.25 and 0.875 at 0.75.
            EXPECT_NEAR(c.inOut(t), 1 - c.inOut(1 - t), 1e-9) << c.name << " t=" << t;
        }
        EXPECT_NEAR(c.inOut(0.5), 0.5, 1e-9) << c.name;
    }
}

// Values worked out by hand from the classic equations.
TEST(FlxEaseValues, MatchTheClassicEquations) {
    const double pi = 3.14159265358979323846;
    struct Case {
        const char* name;
        double t;
        double expected;
    };
    // Inputs are picked to give simple results or to reach a certain branch. circIn at 0.6 is 1 -
    // √(1 - 0.36) = 0.2, and smoothStepInOut at 0.25 is 3 · 0.0625 - 2 · 0.015625 = 0.15625. For
    // bounceOut, 1 / 2.75 is where the first arc lands at 1, 0.5 falls in the second arc and 0.95
    // in the last.
    const Case cases[] = {
        {"quadIn", 0.5, 0.25},
        {"quadOut", 0.5, 0.75},
        {"quadInOut", 0.25, 0.125},
        {"quadInOut", 0.75, 0.875},
        {"cubeIn", 0.5, 0.125},
        {"cubeOut", 0.5, 0.875},
        {"cubeInOut", 0.25, 0.0625},
        {"quartIn", 0.5, 0.0625},
        {"quartInOut", 0.25, 0.03125},
        {"quintIn", 0.5, 0.03125},
        {"quintInOut", 0.25, 0.015625},
        {"sineIn", 0.5, 1 - std::sqrt(0.5)},
        {"sineOut", 1.0 / 3, 0.5},
        {"sineInOut", 0.25, (1 - std::sqrt(0.5)) / 2},
        {"circIn", 0.6, 0.2},
        {"circOut", 0.4, 0.8},
        {"circInOut", 0.3, 0.1},
        {"expoIn", 0.5, 1.0 / 32},
        {"expoOut", 0.1, 0.5},
        {"expoInOut", 0.25, 1.0 / 64},
        // (s + 1)t³ − st² with s = 1.70158
        {"backIn", 0.5, 2.70158 * 0.125 - 1.70158 * 0.25},
        {"backOut", 0.5, 1 - (2.70158 * 0.125 - 1.70158 * 0.25)},
        // s = 1.70158 × 1.525 on each half
        {"backInOut", 0.25, (3.5949095 * 0.125 - 2.5949095 * 0.25) / 2},
        {"bounceOut", 1 / 2.75, 1},
        {"bounceOut", 0.5, 7.5625 * (0.5 - 1.5 / 2.75) * (0.5 - 1.5 / 2.75) + 0.75},
        {"bounceOut", 0.95, 7.5625 * (0.95 - 2.625 / 2.75) * (0.95 - 2.625 / 2.75) + 0.984375},
        {"bounceIn", 0.5, 1 - (7.5625 * (0.5 - 1.5 / 2.75) * (0.5 - 1.5 / 2.75) + 0.75)},
        // Period 0.3: at t = 0.075 + 0.3k the sine is 0 and the curve crosses 1 (Out) or 0 (In).
        {"elasticOut", 0.375, 1},
        {"elasticOut", 0.15, 1 + std::pow(2, -1.5)},
        {"elasticIn", 0.85, -std::pow(2, -1.5)},
        {"elasticInOut", 0.25, -0.5 * std::pow(2, -5) * std::sin((-0.5 - 0.1125) * 2 * pi / 0.45)},
        {"smoothStepInOut", 0.25, 0.15625},
        {"smoothStepIn", 0.5, 0.3125},
        {"smoothStepOut", 0.5, 0.6875},
        {"smootherStepInOut", 0.25, 0.103515625},
        {"smootherStepIn", 0.5, 0.20703125},
        {"linear", 0.3, 0.3},
    };
    for (const auto& c : cases) {
        EaseFunction f = FlxEase::byName(c.name);
        // Stops the test here, because the next line calls through the pointer.
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_NEAR(f(c.t), c.expected, 1e-9) << c.name << " t=" << c.t;
    }
}

TEST(FlxEaseByName, KnowsEveryCurveByItsExactName) {
    for (const auto& c : CURVES) {
        // A std::string, so that the endings can be appended with +.
        const std::string base = c.name;
        EXPECT_EQ(FlxEase::byName(base + "In"), c.in) << base;
        EXPECT_EQ(FlxEase::byName(base + "Out"), c.out) << base;
        EXPECT_EQ(FlxEase::byName(base + "InOut"), c.inOut) << base;
    }
    EXPECT_EQ(FlxEase::byName("linear"), &FlxEase::linear);
    // The match is on the whole name and on case: a bare stem, a wrong capital or a trailing space
    // gives null, not the nearest curve.
    for (const char* unknown : {"", "quad", "quadout", "QuadIn", "quadIn ", "circular"}) {
        EXPECT_EQ(FlxEase::byName(unknown), nullptr) << unknown;
    }
}

}  // namespace
