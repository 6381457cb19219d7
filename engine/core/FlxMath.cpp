#include "core/FlxMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace FlxMath {

double lerp(double a, double b, double ratio) { return a + ratio * (b - a); }

double bound(double value, double min, double max) {
    double lower = value < min ? min : value;
    return lower > max ? max : lower;
}

int boundInt(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }

double roundDecimal(double value, int precision) {
    double mult = 1;
    for (int i = 0; i < precision; ++i) mult *= 10;
    return std::round(value * mult) / mult;
}

double remapToRange(double value, double start1, double stop1, double start2, double stop2) {
    return start2 + (value - start1) * ((stop2 - start2) / (stop1 - start1));
}

bool inBounds(double value, double min, double max) { return value >= min && value <= max; }

bool equal(double a, double b, double diff) { return std::fabs(a - b) <= diff; }

int wrap(int value, int min, int max) {
    int range = max - min + 1;
    if (range <= 0) return min;
    if (value < min) value += range * ((min - value) / range + 1);
    return min + (value - min) % range;
}

int signOf(double value) { return value < 0 ? -1 : 1; }
bool isOdd(double n) { return (static_cast<long long>(n) & 1) != 0; }
bool isEven(double n) { return (static_cast<long long>(n) & 1) == 0; }
int absInt(int value) { return value < 0 ? -value : value; }
int maxInt(int a, int b) { return a > b ? a : b; }
int minInt(int a, int b) { return a > b ? b : a; }

double maxAdd(double value, double amount, double max, double min) {
    value += amount;
    if (value > max) value = max;
    else if (value <= min) value = min;
    return value;
}

double dotProduct(double ax, double ay, double bx, double by) { return ax * bx + ay * by; }
double vectorLength(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }
double getDistance(double ax, double ay, double bx, double by) { return vectorLength(bx - ax, by - ay); }
double fastSin(double radians) { return std::sin(radians); }
double fastCos(double radians) { return std::cos(radians); }

}  // namespace FlxMath
