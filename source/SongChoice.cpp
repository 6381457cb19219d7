/*
 * Keeps one shared record of the current run: choosing a song or a week replaces it whole, while
 * moving on changes the chart, its name and the difficulty and leaves the week alone. The week's
 * songs and the entry are both kept in song-path form, so the week checks can compare them as
 * plain text.
 */
#include "SongChoice.h"

#include "Note.h"
#include "Paths.h"

#include <algorithm>

namespace {

std::string nameOf(const Dynamic& chart) { return Note::chartText(chart, "song").value_or(""); }

}  // namespace

SongChoice::State SongChoice::state_;

void SongChoice::chooseSong(const Dynamic& chart, int difficulty) {
    state_ = State{chart, nameOf(chart), {}, difficulty, false, 0, {}};
}

void SongChoice::chooseWeek(int week, std::vector<std::string> songs, const Dynamic& chart, int difficulty) {
    for (std::string& song : songs) song = Paths::formatToSongPath(song);
    std::string first = songs.empty() ? std::string() : songs.front();
    state_ = State{chart, nameOf(chart), std::move(first), difficulty, true, week, std::move(songs)};
}

void SongChoice::moveOn(const Dynamic& chart, int difficulty, std::optional<std::string> song) {
    if (song) state_.entry = Paths::formatToSongPath(*song);
    state_.chart = chart;
    state_.song = nameOf(chart);
    state_.difficulty = difficulty;
}

bool SongChoice::holds(const Dynamic& chart) {
    // Compares the addresses of the two objects, so a copy with equal fields does not match.
    return chart.isObject() && state_.chart.isObject() && &chart.asObject() == &state_.chart.asObject();
}

bool SongChoice::countForWeek() {
    if (!state_.storyMode) return false;
    auto it = std::find(state_.weekLeft.begin(), state_.weekLeft.end(), state_.entry);
    if (it == state_.weekLeft.end()) return false;
    // One match is erased per call, so a song listed twice in the week has to be counted twice.
    state_.weekLeft.erase(it);
    return true;
}

bool SongChoice::lastOfWeek() {
    return state_.storyMode && state_.weekLeft.size() == 1 && state_.weekLeft.front() == state_.entry;
}
