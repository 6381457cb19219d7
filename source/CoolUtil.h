#pragma once

#include "core/Dynamic.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FlxSprite;

// Small helpers shared by menus and play, and the difficulty list. Static members only.
class CoolUtil {
public:
    static inline std::vector<std::string> defaultDifficulties = {"Easy", "Normal", "Hard"};
    static inline std::string defaultDifficulty = "Normal";
    // The difficulties on offer now; PlayState::storyDifficulty indexes it.
    static inline std::vector<std::string> difficulties;

    // The chart-file suffix of difficulty `num` (without it, PlayState::storyDifficulty): "" for
    // the default difficulty, else "-name" in song-path form. An index outside the list gives the
    // default suffix, traced.
    static std::string getDifficultyFilePath();
    static std::string getDifficultyFilePath(int num);
    // The current difficulty's name in upper case.
    static std::string difficultyString();

    // Lines of a file on disk, each trimmed; none when the file is missing.
    static std::vector<std::string> coolTextFile(const std::string& path);
    static std::vector<std::string> listFromString(const std::string& text);
    static double boundTo(double value, double min, double max);
    // floor(f * snap + 0.5) / snap; a snap of 0 gives f back.
    static double quantize(double f, double snap);
    static std::vector<int> numberArray(int max, int min = 0);
    // The most frequent non-zero ARGB value of the sprite's frame, opaque black not counted.
    static uint32_t dominantColor(const FlxSprite& sprite);
    // Opens the address with the system opener (the address as one argument, no shell). Asked
    // from a script, it asks the player first.
    static void browserLoad(const std::string& site);
    static void precacheSound(const std::string& sound, const std::string& library = "");
    static void precacheMusic(const std::string& sound, const std::string& library = "");

    // Removes tab, line feed, vertical tab, form feed, carriage return and blank from both ends.
    static std::string trim(std::string_view text);
    // Splits at every `separator`; "a||b" gives three pieces, "" gives one empty piece.
    static std::vector<std::string> split(std::string_view text, char separator);
    // Content flags: true, or a non-zero number.
    static bool truthy(const Dynamic& value);
};
