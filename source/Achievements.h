#pragma once

#include <map>
#include <string>
#include <vector>

// One achievement of the fixed table.
struct AchievementRow {
    std::string name;
    std::string description;
    // Key in achievementsMap and icon name achievements/<tag>.
    std::string tag;
    // Listed by the achievements menu only once unlocked.
    bool hidden = false;
};

// The game's achievements: the fixed table, the unlocked tags and the henchmen kill count.
// It decides nothing about when an achievement is earned; the screens that do call in here.
class Achievements {
public:
    static const std::vector<AchievementRow> achievementsStuff;
    // Unlocked achievement tags (a tag is unlocked when it maps to true).
    static inline std::map<std::string, bool> achievementsMap;
    static inline int henchmenDeath = 0;

    // Index of the first row with that tag; -1 when none has it.
    static int getAchievementIndex(const std::string& name);
    static bool isAchievementUnlocked(const std::string& name);
    // Reads the saved map and count from the main save slot.
    static void loadAchievements();
    // Marks the tag unlocked (in memory only) and plays the confirm sound.
    static void unlockAchievement(const std::string& name);
};
