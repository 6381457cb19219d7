#pragma once

#include "core/Dynamic.h"

#include <memory>
#include <string>

// The best score and accuracy of every song and the best total of every week, per difficulty,
// mirrored into the main save slot; every change is flushed at once. Static members only.
// Difficulty arguments index the current difficulty list.
class Highscore {
public:
    // String-keyed maps: week key to Int, song key to Int, song key to Float (0 to 1).
    static std::shared_ptr<DynMap> weekScores;
    static std::shared_ptr<DynMap> songScores;
    static std::shared_ptr<DynMap> songRating;

    static void resetSong(const std::string& song, int diff = 0);
    static void resetWeek(const std::string& week, int diff = 0);
    // Rounded down in double precision, so large values and many decimals stay exact enough.
    static double floorDecimal(double value, int decimals);
    // A rating below 0 stores no accuracy with the score.
    static void saveScore(const std::string& song, int score = 0, int diff = 0, double rating = -1);
    static void saveWeekScore(const std::string& week, int score = 0, int diff = 0);
    static void setScore(const std::string& song, int score);
    static void setWeekScore(const std::string& week, int score);
    static void setRating(const std::string& song, double rating);
    static std::string formatSong(const std::string& song, int diff);
    // A first look-up stores (and flushes) a 0 entry.
    static int getScore(const std::string& song, int diff);
    static double getRating(const std::string& song, int diff);
    static int getWeekScore(const std::string& week, int diff);
    // Takes the stored maps from the main save; a missing or non-map entry leaves the map as it is.
    static void load();
};
