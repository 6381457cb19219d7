// How a song gets from ready to playing: the countdown, a start part-way in, the opening
// dialogue and video, and a pause that keeps the clock with the music.
#include "SongRun.h"

#include "Conductor.h"
#include "DialogueBoxVexel.h"
#include "Note.h"
#include "PlayState.h"

#include "core/Json.h"
#include "flixel/system/FlxSubState.h"
#include "sys/FileSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class SongFlow : public SongRun {};

TEST_F(SongFlow, CountdownRunsFiveBeatsThenTheMusicStartsAtZero) {
    writeSong("countdown", 120, {{3000, 0}}, 6);
    play("countdown", "countdown");
    PlayState* s = state.get();
    ASSERT_TRUE(s->startedCountdown);
    EXPECT_TRUE(s->startingSong);
    EXPECT_EQ(s->playerStrums->length(), 4);
    EXPECT_EQ(s->opponentStrums->length(), 4);
    // A second start only asks the scripts again.
    EXPECT_FALSE(s->startCountdown());
    EXPECT_EQ(s->playerStrums->length(), 4);

    const double before = Conductor::songPosition;
    EXPECT_LT(before, 0);
    EXPECT_GT(before, -5 * 500.0);
    int frames = 0;
    while (s->startingSong && frames < 400) {
        run(1);
        ++frames;
    }
    ASSERT_FALSE(s->startingSong);
    // Five beats of 500 ms at 60 frames a second, give or take the frame it crossed zero.
    EXPECT_NEAR(frames, (0 - before) / (1000.0 / 60), 2);
    ASSERT_NE(music(), nullptr);
    EXPECT_TRUE(music()->playing());
    EXPECT_NEAR(s->songLength, 6000, 1);
    run(30);
    EXPECT_NEAR(Conductor::songPosition, music()->time(), 1e-9);
    EXPECT_NEAR(music()->time(), 30 * 1000.0 / 60, 1.0);
}

// A chart's song name may be written as a number: the chart loads and its song's track plays.
TEST_F(SongFlow, AChartWhoseSongIsANumberPlaysItsTrack) {
    writeSong("2049", 120, {{3000, 0}}, 6);
    const std::string chartPath = "mods/data/2049/2049.json";
    JsonResult chart = Json::parse(*FileSystem::getText(chartPath, FileKind::CHART));
    ASSERT_TRUE(chart.ok()) << chart.error;
    chart.value["song"].asObject().set("song", Dynamic(2049));
    writeFile(chartPath, Json::stringify(chart.value));

    play("2049", "2049");
    PlayState* s = state.get();
    ASSERT_TRUE(PlayState::SONG["song"].isNumber());
    for (int frames = 0; s->startingSong && frames < 400; ++frames) run(1);
    ASSERT_FALSE(s->startingSong);
    ASSERT_NE(music(), nullptr);
    EXPECT_NEAR(music()->length(), 6000, 1) << "the song's own track";
    EXPECT_NEAR(s->songLength, 6000, 1);
    run(30);
    EXPECT_TRUE(music()->playing());
    EXPECT_NEAR(heardMs(), 30 * 1000.0 / 60, 1.0);
}

TEST_F(SongFlow, StartingTenSecondsInSkipsTheCountInAndTheNotesBefore) {
    writeSong("skiptime", 120, {{5000, 0}, {10200, 1}, {10400, 2}, {12000, 3}}, 16);
    PlayState::startOnTime = 10000;
    play("skiptime", "skiptime");
    PlayState* s = state.get();
    auto inPlay = [&] {
        std::vector<double> times;
        for (const auto& n : s->unspawnNotes) times.push_back(n->strumTime);
        for (const auto& n : s->notes->members)
            if (n && n->alive) times.push_back(n->strumTime);
        std::sort(times.begin(), times.end());
        return times;
    };
    EXPECT_EQ(inPlay(), (std::vector<double>{10400, 12000})) << "notes before 10350 ms are gone";
    EXPECT_FALSE(s->startingSong) << "no count-in";
    EXPECT_EQ(PlayState::startOnTime, 0);
    // The music began 500 ms before the start time.
    run(1);
    EXPECT_NEAR(music()->time(), 9500 + 1000.0 / 60, 1.0);
    EXPECT_NEAR(Conductor::songPosition, music()->time(), 1.0);
}

TEST_F(SongFlow, EmptyDialogueAndMissingVideoGoStraightToTheCountdown) {
    writeSong("openings", 120, {{3000, 0}}, 6);
    play("openings", "openings");
    PlayState* s = state.get();
    // The song has been through its own opening; these openings come from scripts.
    s->startedCountdown = false;
    s->startDialogue(Json::parse(R"({"dialogue": []})").value);
    EXPECT_TRUE(s->startedCountdown);
    EXPECT_EQ(s->vexelDialogue, nullptr);

    s->startedCountdown = false;
    s->startVideo("no-such-video");
    EXPECT_TRUE(s->startedCountdown);
    EXPECT_FALSE(s->inCutscene);
}

TEST_F(SongFlow, DialogueCountsItsLinesAndContinuesAsDecidedWhenItOpened) {
    writeSong("talk", 120, {{3000, 0}}, 6);
    play("talk", "talk");
    PlayState* s = state.get();
    s->startedCountdown = false;
    const Dynamic file = Json::parse(R"({"dialogue": [
        {"portrait": "bf", "expression": "talk", "text": "one", "boxState": "normal", "speed": 0.05},
        {"portrait": "bf", "expression": "talk", "text": "two", "boxState": "normal", "speed": 0.05}]})")
                             .value;
    s->startDialogue(file);
    ASSERT_NE(s->vexelDialogue, nullptr);
    EXPECT_TRUE(s->inCutscene);
    auto box = s->vexelDialogue;
    s->startDialogue(file);
    EXPECT_EQ(s->vexelDialogue, box) << "one box at a time";
    for (int i = 0; i < 3; ++i) box->nextDialogueThing();
    box->skipDialogueThing();
    EXPECT_EQ(s->dialogueCount, 3);
    // Opened before the song began to end: the countdown follows, even now that it is ending.
    s->endingSong = true;
    box->finishThing();
    EXPECT_EQ(s->vexelDialogue, nullptr);
    EXPECT_TRUE(s->startedCountdown);
    s->endingSong = false;
}

// The pause key opens the pause menu over a frozen song: the music and the clock hold while it is
// open, and after "Resume" the clock goes on with the music from where both stopped.
TEST_F(SongFlow, PauseHoldsTheClockAndResumeGoesOnInStepWithTheMusic) {
    writeSong("pausing", 120, {{8000, 0}}, 12);
    play("pausing", "pausing");
    runUntil(2000);
    ASSERT_FALSE(state->startingSong);
    tap(SDLK_RETURN);
    PlayState* s = state.get();
    ASSERT_TRUE(s->paused);
    ASSERT_NE(s->subState, nullptr);
    EXPECT_FALSE(music()->playing());
    const double heldMusic = music()->time();
    const double heldPosition = Conductor::songPosition;
    run(90);
    EXPECT_DOUBLE_EQ(music()->time(), heldMusic);
    EXPECT_DOUBLE_EQ(Conductor::songPosition, heldPosition);

    tap(SDLK_RETURN);  // "Resume" is the first entry
    EXPECT_FALSE(s->paused);
    EXPECT_TRUE(music()->playing());
    for (int i = 0; i < 120; ++i) {
        run(1);
        ASSERT_NEAR(Conductor::songPosition, music()->time(), 1.0) << "frame " << i;
    }
    // Two seconds after the resume the music is two seconds on from where it stopped (within the
    // two frames of the key's tap).
    EXPECT_NEAR(music()->time(), heldMusic + 2000, 2 * 1000.0 / 60 + 1);
}

}  // namespace
