/*
 * Declares the stateless numeric helpers and the limits they share; the default arguments here
 * serve C++ callers, while calls by name get theirs from the registration.
 */
#pragma once

#include <cstdint>

// Small numeric helpers used across the engine and the game.
namespace FlxMath {

constexpr double MIN_VALUE_FLOAT = 0.0000000000000001;
constexpr int32_t MAX_VALUE_INT = 0x7FFFFFFF;
// One above the lowest int32_t, so its negation still fits.
constexpr int32_t MIN_VALUE_INT = -MAX_VALUE_INT;
constexpr double EPSILON = 0.0000001;

double lerp(double a, double b, double ratio);
double bound(double value, double min, double max);
int boundInt(int value, int min, int max);
double roundDecimal(double value, int precision);
double remapToRange(double value, double start1, double stop1, double start2, double stop2);
bool inBounds(double value, double min, double max);
// A difference of exactly diff still counts as equal.
bool equal(double a, double b, double diff = EPSILON);
// Both ends belong to the cycle: 0..3 has four values.
int wrap(int value, int min, int max);
int signOf(double value);
bool isOdd(double n);
bool isEven(double n);
int absInt(int value);
int maxInt(int a, int b);
int minInt(int a, int b);
double maxAdd(double value, double amount, double max, double min = 0);
double dotProduct(double ax, double ay, double bx, double by);
double vectorLength(double dx, double dy);
double getDistance(double ax, double ay, double bx, double by);
double fastSin(double radians);
double fastCos(double radians);

}  // namespace FlxMath
