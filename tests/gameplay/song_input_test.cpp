// A song played with the keyboard through the gameplay screen's own frame loop: the keys the
// chart asks for at the times it asks, wrong keys, notes that share a press or need two.
#include "SongRun.h"

#include "ClientPrefs.h"
#include "Conductor.h"
#include "Note.h"
#include "PlayState.h"
#include "core/Reflect.h"
#include "editors/CharacterEditorState.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

class SongInput : public SongRun {
protected:
    // Plays the song to `untilMs`, pressing `keyOf(note)` for every player note when the music
    // heard reaches it (held through a sustain, let go the frame after a tap).
    void playNotes(const std::vector<ChartNote>& chart, double untilMs, const std::function<int(int)>& keyOf) {
        struct Hold {
            SDL_Keycode key;
            double releaseAt;
        };
        std::vector<ChartNote> toPress;
        for (const ChartNote& n : chart)
            if (n.column < 4) toPress.push_back(n);
        std::sort(toPress.begin(), toPress.end(), [](auto& a, auto& b) { return a.time < b.time; });
        std::vector<Hold> held;
        size_t next = 0;
        const double frameMs = GameHarness::FRAME * 1000;
        for (int guard = 0; guard < 100000 && Conductor::songPosition < untilMs; ++guard) {
            // The next frame polls its keys once this frame's sound has been played.
            const double heardAtPoll = heardMs() + (state->startingSong ? 0 : frameMs);
            for (auto it = held.begin(); it != held.end();) {
                if (heardAtPoll >= it->releaseAt) {
                    harness->keyUp(it->key);
                    it = held.erase(it);
                } else {
                    ++it;
                }
            }
            std::vector<SDL_Keycode> down;
            while (next < toPress.size() && !state->startingSong && toPress[next].time <= heardAtPoll + frameMs / 2) {
                const SDL_Keycode key = COLUMN_KEYS[keyOf(toPress[next].column)];
                if (std::find(down.begin(), down.end(), key) == down.end()) {
                    down.push_back(key);
                    harness->keyDown(key);
                    held.push_back({key, toPress[next].time + std::max(toPress[next].sustain, frameMs)});
                }
                ++next;
            }
            run(1);
        }
    }
};

// Taps in every column, a chord, a sustained note and two notes half a millisecond apart (one
// press hits both), among notes for the opponent.
const std::vector<SongRun::ChartNote> CHART = {
    {2000, 0},      {2500, 1},   {3000, 2}, {3500, 3}, {4000, 4}, {4250, 5}, {4500, 0}, {4500, 3},  // a chord
    {5000, 1, 600},                                                                                 // held
    {6000, 2},      {6000.5, 2},                                                                    // one press
    {6500, 6},      {7000, 3},   {7500, 0}, {8000, 1},
};

TEST_F(SongInput, TheChartsKeysAtTheChartsTimesGiveAFullCombo) {
    writeSong("fullcombo", 120, CHART, 12);
    play("fullcombo", "fullcombo");
    playNotes(CHART, 9000, [](int column) { return column; });
    PlayState* s = state.get();
    ASSERT_NE(s, nullptr);
    int taps = 0;
    for (const ChartNote& n : CHART)
        if (n.column < 4) ++taps;
    EXPECT_EQ(s->songMisses, 0);
    EXPECT_EQ(s->combo, taps);
    EXPECT_EQ(s->songHits, taps);
    EXPECT_EQ(s->ratingFC.value_or(""), "SFC");
    EXPECT_GT(s->health, 1.0);
}

// Every press in the column two over from the note's: no press can hit. Every note passes as a
// miss either way; with ghost tapping off each press that hits nothing is a miss of its own.
TEST_F(SongInput, WrongKeysMissEveryNoteAndPressesCountOnlyWithoutGhostTapping) {
    struct Run {
        int misses;
        double health;
    };
    // Half the health loss, so that every miss is counted before the player could die.
    setModifier("healthloss", Dynamic(0.5));
    auto playWrong = [&](bool ghostTapping) -> Run {
        ClientPrefs::ghostTapping = ghostTapping;
        const std::string name = ghostTapping ? "wrongghost" : "wrongkeys";
        writeSong(name, 120, CHART, 12);
        play(name, name);
        playNotes(CHART, 9000, [](int column) { return (column + 2) % 4; });
        EXPECT_EQ(state->songHits, 0);
        EXPECT_EQ(state->combo, 0);
        EXPECT_FALSE(state->isDead);
        return {state->songMisses, state->health};
    };
    const Run ghost = playWrong(true);
    const Run strict = playWrong(false);
    // Twelve notes (the held one with its pieces), eleven presses (the notes half a millisecond
    // apart share one).
    EXPECT_GT(ghost.misses, 12);
    EXPECT_EQ(strict.misses, ghost.misses + 11);
    EXPECT_LT(ghost.health, 1.0);
    EXPECT_LT(strict.health, ghost.health);
}

// Notes of one column a millisecond or more apart are two notes: each needs its own press.
TEST_F(SongInput, NotesAMillisecondApartNeedTwoPresses) {
    const std::vector<ChartNote> chart = {{3000, 1}, {3001, 1}};
    writeSong("twopresses", 120, chart, 8);
    play("twopresses", "twopresses");
    playNotes({{3000, 1}}, 3050, [](int column) { return column; });
    EXPECT_EQ(state->songHits, 1);
    playNotes({{3060, 1}}, 3200, [](int column) { return column; });
    EXPECT_EQ(state->songHits, 2);
    EXPECT_EQ(state->songMisses, 0);
}

// The character editor's key in a song stops the song where it is and leaves for the editor
// (the editor and the way back are followed in tests/editors, as the chart editor's key 7 is).
TEST_F(SongInput, KeyEightStopsTheSongAndOpensTheCharacterEditor) {
    const std::vector<ChartNote> chart = {{3000, 0}, {3500, 1}, {4000, 2}, {4500, 3}};
    writeSong("editorkeys", 120, chart, 8);
    play("editorkeys", "editorkeys");
    runUntil(1500);
    harness->tapKey(SDLK_8);
    run(2);
    EXPECT_TRUE(state->paused);
    EXPECT_FALSE(state->persistentUpdate);
    EXPECT_FALSE(PlayState::chartingMode);
    runFor(0.6 + 0.2);
    auto editor = current<CharacterEditorState>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->goToPlayState);
}

// A script may write a shorter list of sing poses by name: hits and misses in every column take
// their pose from the list, round it, and an empty list plays none.
TEST_F(SongInput, ShorterSingListsByNameServeEveryColumn) {
    // Every column for the player (hit, then let pass) and for the opponent.
    const std::vector<ChartNote> chart = {{2000, 0}, {2250, 1}, {2500, 2}, {2750, 3}, {3000, 4},
                                          {3250, 5}, {3500, 6}, {3750, 7}, {4500, 3}, {5000, 2}};
    writeSong("shortsing", 120, chart, 8);
    for (const std::vector<std::string>& list :
         {std::vector<std::string>{"singUP"}, std::vector<std::string>{"singLEFT", "singDOWN"},
          std::vector<std::string>{}}) {
        play("shortsing", "shortsing");
        std::vector<Dynamic> names;
        for (const std::string& name : list) names.emplace_back(name);
        Reflect::setProperty(dynamicOf(state), "singAnimations", Dynamic::array(names));
        ASSERT_EQ(state->singAnimations, list);
        // The first eight are hit (the player's) or sung (the opponent's); the last two are missed.
        std::vector<ChartNote> hits(chart.begin(), chart.begin() + 8);
        playNotes(hits, 5600, [](int column) { return column; });
        EXPECT_EQ(state->songHits, 4) << list.size();
        EXPECT_EQ(state->songMisses, 2) << list.size();
        // A press that hits nothing, without ghost tapping, is a miss with a pose of its own.
        ClientPrefs::ghostTapping = false;
        harness->tapKey(COLUMN_KEYS[3]);
        run(2);
        EXPECT_EQ(state->songMisses, 3) << list.size();
        ASSERT_NE(state->boyfriend, nullptr);
        ASSERT_NE(state->boyfriend->animation->curAnim(), nullptr);
        const std::string shown = state->boyfriend->animation->curAnim()->name;
        if (list.empty()) EXPECT_EQ(shown.find("miss"), std::string::npos) << shown;
        else EXPECT_EQ(shown, list[3 % list.size()] + "miss");
        ClientPrefs::ghostTapping = true;
    }
}

}  // namespace
