// The song clock is the sound that was heard: over a three-minute song on the loopback device,
// whose sample clock runs apart from the frame clock, and for a press made at a known sample.
#include "SongRun.h"

#include "Conductor.h"
#include "Note.h"
#include "PlayState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class SongClock : public SongRun {
protected:
    // One frame of `elapsed` seconds whose share of sound is `samples`: a sound card whose clock
    // differs from the frame clock.
    void frame(int samples, double elapsed) {
        AudioDevice::instance().renderSamples(samples);
        played += samples;
        harness->step(1, elapsed);
    }
    // Plays sound up to the sample at which the music reads `ms`, in one piece.
    void renderUntilHeard(double ms) {
        const double now = heardMs();
        if (ms <= now) return;
        const int samples = int(std::lround((ms - now) * RATE / 1000.0));
        AudioDevice::instance().renderSamples(samples);
        played += samples;
    }
    long long played = 0;
};

TEST_F(SongClock, ThreeMinutesOnTheHeardSamplesAndPressesJudgedAtTheirSample) {
    // Presses this far from their note, in ms (late and early): each lands in the grade its
    // error asks for, to the fraction of a millisecond at the grades' edges.
    struct Press {
        double error;
        const char* grade;
    };
    const std::vector<Press> presses = {
        {0, "sick"},    {44.5, "sick"}, {45.5, "good"}, {-44.5, "sick"}, {-45.5, "good"},
        {89.5, "good"}, {90.5, "bad"},  {-20, "sick"},  {120, "bad"},
    };
    std::vector<ChartNote> chart;
    for (size_t i = 0; i < presses.size(); ++i) chart.push_back({20000.0 * double(i + 1), int(i % 4)});
    writeSong("longplay", 100, chart, 200);
    play("longplay", "longplay");

    // Frames of 0.1 s carrying 0.2 % more sound than their time; near a press the frames are a
    // display's 60 a second, since a note becomes hittable at the frame before the press.
    constexpr double LONG_FRAME = 0.1, SHORT_FRAME = 1.0 / 60;
    auto samplesOf = [](double frameSeconds) { return int(std::lround(frameSeconds * RATE * 1.002)); };
    for (int i = 0; i < 200 && state->startingSong; ++i) frame(samplesOf(LONG_FRAME), LONG_FRAME);
    ASSERT_FALSE(state->startingSong);
    // The music began in the frame just run; every sample played from here on is the song's.
    played = 0;

    std::vector<std::shared_ptr<Note>> noteList = state->unspawnNotes;
    for (const auto& n : state->notes->members)
        if (n) noteList.push_back(n);
    double worst = 0;
    size_t nextPress = 0;
    while (Conductor::songPosition < 181000) {
        double len = LONG_FRAME;
        if (nextPress < presses.size()) {
            const double target = chart[nextPress].time + presses[nextPress].error;
            if (heardMs() + 300 >= target) len = SHORT_FRAME;
            if (heardMs() + len * 1000 * 1.002 >= target) {
                renderUntilHeard(target);
                harness->keyDown(COLUMN_KEYS[chart[nextPress].column]);
                harness->step(1, len);
                harness->keyUp(COLUMN_KEYS[chart[nextPress].column]);
                ++nextPress;
                continue;
            }
        }
        frame(samplesOf(len), len);
        // What the device has played since the music began, counted here, not asked of it.
        const double heard = played * 1000.0 / RATE;
        worst = std::max(worst, std::abs(Conductor::songPosition - heard));
        ASSERT_LE(std::abs(Conductor::songPosition - heard), 1.0) << "after " << heard << " ms";
    }
    ASSERT_EQ(nextPress, presses.size());
    EXPECT_LT(worst, 1.0);
    for (size_t i = 0; i < presses.size(); ++i) {
        std::shared_ptr<Note> note;
        for (const auto& n : noteList)
            if (n && n->mustPress && !n->isSustainNote && std::abs(n->strumTime - chart[i].time) < 1) note = n;
        ASSERT_NE(note, nullptr) << i;
        EXPECT_EQ(note->rating, presses[i].grade) << "pressed " << presses[i].error << " ms from the note";
    }
}

}  // namespace
