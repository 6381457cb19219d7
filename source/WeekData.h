#pragma once

#include "core/Dynamic.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One loaded week (the fields of its week file, its name and its mod folder), and through its
// statics the registry of weeks in story order.
class WeekData {
public:
    // Built-in directories at the head of the search list: "mods/" and "assets/".
    static constexpr int BUILT_IN_DIRECTORIES = 2;

    static inline std::map<std::string, std::shared_ptr<WeekData>> weeksLoaded;
    static inline std::vector<std::string> weeksList;

    std::string folder;
    Dynamic songs;
    std::vector<std::string> weekCharacters;
    std::string weekBackground;
    std::string weekBefore;
    std::string storyName;
    std::string weekName;
    std::vector<int> freeplayColor;
    bool startUnlocked = false;
    bool hiddenUntilUnlocked = false;
    bool hideStoryMode = false;
    bool hideFreeplay = false;
    std::string difficulties;
    std::string fileName;

    // Copies the file's twelve keys; a key that is missing or of the wrong kind takes the
    // default of createWeekFile.
    WeekData(const Dynamic& weekFile, const std::string& fileName);

    // A new week file holding every default.
    static Dynamic createWeekFile();
    // The parsed week file, or null when it is missing, empty or not a JSON object (traced).
    static Dynamic getWeekFile(const std::string& path);
    // Rebuilds the registry for story mode or free play.
    static void reloadWeekFiles(std::optional<bool> isStoryMode = std::nullopt);
    // Registers one week found in directory `directory` (position `position` of the search
    // list), unless a week of that name is already registered or it is hidden in this mode.
    static void addWeek(const std::string& weekToCheck, const std::string& path, const std::string& directory,
                        int position, int originalLength, bool isStoryMode);
    static std::shared_ptr<WeekData> getCurrentWeek();
    static std::optional<std::string> getWeekFileName();
    // The week's mod folder becomes the active one; no week (or a built-in one) clears it.
    static void setDirectoryFromWeek(const WeekData* data = nullptr);
    // The first enabled line of modsList.txt names the active mod folder.
    static void loadTheFirstEnabledMod();

private:
    static bool registers(const WeekData& week, bool isStoryMode);
};
