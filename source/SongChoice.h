#pragma once

#include "core/Dynamic.h"

#include <optional>
#include <string>
#include <vector>

// What the player chose to play: the song (as the chart the game loaded names it), the
// difficulty, and in story mode the week and the week's own songs not played yet. The game's
// records (scores, the week's completion, awards) and the next song's difficulty are taken from
// here. Nothing of it is registered, so no script writes it; the game alone moves it on.
class SongChoice {
public:
    // A song from free play or the chart editor.
    static void chooseSong(const Dynamic& chart, int difficulty);
    // A week from the story menu, starting with its first song's chart.
    static void chooseWeek(int week, std::vector<std::string> songs, const Dynamic& chart, int difficulty);
    // The game loads another chart in the same run: another difficulty, or another song (named
    // `song` as the week's playlist names it).
    static void moveOn(const Dynamic& chart, int difficulty, std::optional<std::string> song = std::nullopt);

    // Whether `chart` is the very chart the game chose last (not a copy, nor one a script made).
    static bool holds(const Dynamic& chart);

    static const std::string& song() { return state_.song; }
    static int difficulty() { return state_.difficulty; }
    static int week() { return state_.week; }

    // The song played counts for the week when it is one of the week's own songs not played yet;
    // then it is played from now on. A song a script added to the week counts for itself only.
    static bool countForWeek();
    // Whether the song playing is the last of the week's own songs left.
    static bool lastOfWeek();
    // Whether each of the week's own songs has been played.
    static bool weekPlayedThrough() { return state_.storyMode && state_.weekLeft.empty(); }

private:
    struct State {
        Dynamic chart;
        std::string song;
        // The song as the playlist names it, which the week's own songs are told by.
        std::string entry;
        int difficulty = 1;
        bool storyMode = false;
        int week = 0;
        std::vector<std::string> weekLeft;
    };
    static State state_;
};
