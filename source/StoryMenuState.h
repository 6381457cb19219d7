#pragma once

#include <map>
#include <string>

// The story mode menu. Only the finished-weeks map that start-up loads is here so far; the
// screen itself comes with the story menu.
class StoryMenuState {
public:
    // Week file name to true for every finished story week.
    static inline std::map<std::string, bool> weekCompleted;
};
