#pragma once

#include <string_view>

class Dynamic;

// Easing curves: each maps progress 0..1 to an eased progress with f(0) = 0 and f(1) = 1
// (back and elastic overshoot in between). The formulas are the usual Penner equations.
using EaseFunction = double (*)(double t);

class FlxEase {
public:
    static double linear(double t);

    static double quadIn(double t);
    static double quadOut(double t);
    static double quadInOut(double t);

    static double cubeIn(double t);
    static double cubeOut(double t);
    static double cubeInOut(double t);

    static double quartIn(double t);
    static double quartOut(double t);
    static double quartInOut(double t);

    static double quintIn(double t);
    static double quintOut(double t);
    static double quintInOut(double t);

    static double smoothStepIn(double t);
    static double smoothStepOut(double t);
    static double smoothStepInOut(double t);

    static double smootherStepIn(double t);
    static double smootherStepOut(double t);
    static double smootherStepInOut(double t);

    static double sineIn(double t);
    static double sineOut(double t);
    static double sineInOut(double t);

    static double bounceIn(double t);
    static double bounceOut(double t);
    static double bounceInOut(double t);

    static double circIn(double t);
    static double circOut(double t);
    static double circInOut(double t);

    static double expoIn(double t);
    static double expoOut(double t);
    static double expoInOut(double t);

    static double backIn(double t);
    static double backOut(double t);
    static double backInOut(double t);

    static double elasticIn(double t);
    static double elasticOut(double t);
    static double elasticInOut(double t);

    // The curve of that exact name ("linear", "quadInOut", "smootherStepOut"…), or nullptr.
    static EaseFunction byName(std::string_view name);
    // The curve behind a function value read from the reflected FlxEase class (scripts pass
    // those around), or nullptr for any other value.
    static EaseFunction fromValue(const Dynamic& value);
};
