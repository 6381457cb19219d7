#pragma once

#include <optional>
#include <string>

// One timing grade of a hit: its pop-up image, the gameplay state's counter of such hits, the
// largest timing error that earns it, its weight in the accuracy, its score and its splash.
class Rating {
public:
    std::string name;
    std::string image;
    std::string counter;
    // None (set by a script) takes the grade out of the window comparison.
    std::optional<int> hitWindow = 0;
    double ratingMod = 1;
    int score = 350;
    bool noteSplash = true;

    // Reads the setting named name + "Window" now; 0 when the settings have no such name.
    explicit Rating(const std::string& name);

    // Adds to the running gameplay state's counter field, by name; without a running state,
    // or when that state has no such counter, nothing is counted.
    void increase(int amount = 1);
};
