/*
 * Drives the step, beat and section clock by writing Conductor::songPosition by hand and calling
 * update, then compares the counters and the hooks that fired. ClockScreen and ClockOverlay log
 * the hooks they override as text, so order and repeats can be checked. Song, note offset and
 * tempo are static state shared by all screens, which is why the fixture sets them before each
 * test.
 */
#include "ClientPrefs.h"
#include "Conductor.h"
#include "MusicBeatState.h"
#include "MusicBeatSubstate.h"
#include "PlayState.h"
#include "core/Json.h"
#include "support/SettingsSnapshot.h"

#include <gtest/gtest.h>

namespace {
// Records the hooks the clock calls.
class ClockScreen : public MusicBeatState {
public:
    std::vector<std::string> log;
    void stepHit() override {
        log.push_back("step " + std::to_string(curStep));
        // The step is logged before the base class runs, so a beat hook raised from there lands
        // behind it, as in "step 4", "beat 1".
        MusicBeatState::stepHit();
    }
    void beatHit() override { log.push_back("beat " + std::to_string(curBeat)); }
    void sectionHit() override { log.push_back("section " + std::to_string(curSection)); }
    // Clearing the log between setting the position and updating leaves just the hooks of this one
    // update in it.
    void at(double ms) {
        Conductor::songPosition = ms;
        log.clear();
        update(0);
    }
};

class ClockOverlay : public MusicBeatSubstate {
public:
    std::vector<std::string> log;
    void beatHit() override { log.push_back("beat " + std::to_string(curBeat)); }
};

Dynamic chartWithSections(const char* sections) {
    return Json::parse(std::string(R"({"song": "Test", "bpm": 100, "notes": )") + sections + "}").value;
}

class BeatClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayState::SONG = Dynamic();
        ClientPrefs::noteOffset = 0;
        Conductor::changeBPM(100);
        Conductor::bpmChangeMap.clear();
        Conductor::songPosition = 0;
    }
    void TearDown() override {
        PlayState::SONG = Dynamic();
        ClientPrefs::noteOffset = 0;
        Conductor::songPosition = 0;
    }
    SettingsSnapshot settings;
};
}  // namespace

TEST_F(BeatClockTest, StepsAndBeatsAtOneHundredBpm) {
    struct Case {
        double ms;
        int step, beat;
        std::vector<std::string> hooks;
    };
    // At 100 BPM a beat lasts 600 ms and a step 150 ms. 649 / 150 is 4.33, so step 4; -1 ms rounds
    // down to step -1 rather than to 0, and fires nothing.
    const Case cases[] = {
        {0, 0, 0, {}},    {150, 1, 0, {"step 1"}},           {600, 4, 1, {"step 4", "beat 1"}},
        {-1, -1, -1, {}}, {649, 4, 1, {"step 4", "beat 1"}},
    };
    for (const Case& c : cases) {
        // A new screen for each case, since the counters carry over from one update to the next.
        ClockScreen screen;
        screen.at(c.ms);
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(screen.curStep, c.step);
        EXPECT_EQ(screen.curBeat, c.beat);
        EXPECT_EQ(screen.log, c.hooks);
    }
}

TEST_F(BeatClockTest, NoteOffsetDelaysStepsButNotTheTempoLookup) {
    ClientPrefs::noteOffset = 20;
    ClockScreen screen;
    // (160 - 20) / 150 is 0.93, still step 0; ten milliseconds later (170 - 20) / 150 is exactly
    // 1.
    screen.at(160);
    EXPECT_EQ(screen.curStep, 0);
    screen.at(170);
    EXPECT_EQ(screen.curStep, 1);
    EXPECT_NEAR(screen.curDecStep, 1.0, 1e-9);
}

TEST_F(BeatClockTest, SectionsOfFourFourAndTwoBeats) {
    PlayState::SONG = chartWithSections(R"([{"sectionBeats": 4}, {"sectionBeats": 4}, {"sectionBeats": 2}])");
    ClockScreen screen;
    // One step is 150 ms at 100 BPM.
    screen.at(150 * 10);
    // stepsToDo is the step at which the current section ends: 4 beats of 4 steps make 16.
    EXPECT_EQ(screen.stepsToDo, 16);
    // Step 33 jumps over the ends at 16 and 32 in one update. Both sections must still be
    // announced, once each, and the two-beat section then ends at 32 + 8 = 40.
    screen.at(150 * 33);
    EXPECT_EQ(screen.curSection, 2);
    EXPECT_EQ(screen.stepsToDo, 40);
    EXPECT_EQ(std::count(screen.log.begin(), screen.log.end(), "section 1"), 1);
    EXPECT_EQ(std::count(screen.log.begin(), screen.log.end(), "section 2"), 1);

    // A section's end step already belongs to the next one, so step 40 gives section 3, one past
    // the last in the chart.
    screen.at(150 * 40);
    EXPECT_EQ(screen.curSection, 3);
    // Back from step 40 to 20: section 1, no hook.
    screen.at(150 * 20);
    EXPECT_EQ(screen.curSection, 1);
    EXPECT_EQ(screen.stepsToDo, 32);
    EXPECT_EQ(std::count_if(screen.log.begin(), screen.log.end(),
                            [](const std::string& s) { return s.rfind("section", 0) == 0; }),
              0);
}

TEST_F(BeatClockTest, ZeroAndMissingSectionLengths) {
    PlayState::SONG =
        chartWithSections(R"([{"sectionBeats": 4}, {"sectionBeats": 0}, {}, {"sectionBeats": -1000000000}])");
    ClockScreen screen;
    // Section 0 ends at 16, the zero-beat one adds nothing, and the entry without a length counts
    // as 4 beats: 16 + 0 + 16 = 32.
    screen.at(150 * 17);
    // The zero-beat section is passed in the same frame as section 0 ends.
    EXPECT_EQ(screen.curSection, 2);
    EXPECT_EQ(screen.stepsToDo, 32);
    // A nonsense negative length counts as none instead of winding the clock back for ever.
    screen.at(150 * 33);
    EXPECT_EQ(screen.curSection, 4);
}

TEST_F(BeatClockTest, OverlayStartsAtTheSongsCurrentStep) {
    ClockOverlay overlay;
    // Step 37 lies inside beat 9, so catching up to it fires no beat; step 40 is the start of beat
    // 10.
    Conductor::songPosition = 150 * 37;
    overlay.update(0);
    EXPECT_EQ(overlay.curStep, 37);
    EXPECT_TRUE(overlay.log.empty());
    Conductor::songPosition = 150 * 40;
    overlay.update(0);
    EXPECT_EQ(overlay.log, std::vector<std::string>{"beat 10"});
}
