// Notes of every column, each with its own colour setting, drawn by the gameplay screen's own
// frame loop: every note shows its sheet's colour shifted by its column's hue, saturation and
// brightness, although all of them are drawn together.
#include "SongRun.h"

#include "ClientPrefs.h"
#include "ColorSwap.h"
#include "Note.h"
#include "PlayState.h"
#include "gfx/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using Rgb = std::array<double, 3>;

double fract(double v) { return v - std::floor(v); }

// The colour-swap formulas, written out again as the expected result.
Rgb shifted(Rgb c, double hue, double saturation, double brightness) {
    const double e = 1.0e-10;
    const bool gb = c[1] >= c[2];
    const std::array<double, 4> p =
        gb ? std::array<double, 4>{c[1], c[2], 0.0, -1.0 / 3} : std::array<double, 4>{c[2], c[1], -1.0, 2.0 / 3};
    const bool rp = c[0] >= p[0];
    const std::array<double, 4> q =
        rp ? std::array<double, 4>{c[0], p[1], p[2], p[0]} : std::array<double, 4>{p[0], p[1], p[3], c[0]};
    const double d = q[0] - std::min(q[3], q[1]);
    double h = std::abs(q[2] + (q[3] - q[1]) / (6 * d + e));
    double s = d / (q[0] + e);
    double v = q[0];
    h += hue;
    s = std::clamp(s + saturation, 0.0, 1.0);
    v *= 1 + brightness;
    const double k[3] = {1.0, 2.0 / 3, 1.0 / 3};
    Rgb out;
    for (int i = 0; i < 3; ++i) {
        const double pp = std::abs(fract(h + k[i]) * 6 - 3);
        out[i] = std::clamp(v * (1 + (std::clamp(pp - 1, 0.0, 1.0) - 1) * s), 0.0, 1.0);
    }
    return out;
}

uint32_t packed(const Rgb& c) {
    auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return 0xFF000000u | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

class NoteColours : public SongRun {};

// Hue, saturation and brightness per column as the note colour page stores them.
const std::vector<std::vector<int>> SETTINGS = {{120, 0, 0}, {0, -100, 0}, {-60, 20, 0}, {0, 0, -50}};

}  // namespace

TEST_F(NoteColours, EveryColumnShowsItsOwnShiftInOneBatch) {
    ClientPrefs::arrowHSV = SETTINGS;
    // Only the player's notes, all far enough ahead that nothing has been hit or zoomed yet.
    writeSong("hues", 120, {{3000, 0}, {3000, 1}, {3000, 2}, {3000, 3}}, 6);
    play("hues", "hues");
    runUntil(2300);
    ASSERT_EQ(state->notes->length(), 4);
    const std::string picture = harness->dumpPicture();
    EXPECT_FALSE(picture.empty());

    std::vector<Note*> heads;
    for (const auto& note : state->notes->members)
        if (note) heads.push_back(note.get());
    for (Note* note : heads) {
        SCOPED_TRACE("column " + std::to_string(note->noteData));
        // No note carries a shader object: the shift is drawn from its vertices.
        EXPECT_EQ(note->shader, nullptr);
        ASSERT_NE(note->hsvShift, nullptr);
        const std::vector<int>& setting = SETTINGS[size_t(note->noteData)];
        EXPECT_NEAR(note->colorSwap->hue, setting[0] / 360.0, 1e-9);

        // The sheet's own colour in the middle of the arrow, shifted as the setting says.
        const uint32_t ink = note->getPixel32(note->frameWidth / 2, note->frameHeight / 2);
        ASSERT_EQ(ink >> 24, 0xFFu) << "the middle of the arrow is solid";
        const Rgb sheet = {(ink >> 16 & 0xFF) / 255.0, (ink >> 8 & 0xFF) / 255.0, (ink & 0xFF) / 255.0};
        const uint32_t expected = packed(shifted(sheet, setting[0] / 360.0, setting[1] / 100.0, setting[2] / 100.0));
        const uint32_t seen = harness->pixel(int(note->x + note->width / 2), int(note->y + note->height / 2));
        EXPECT_TRUE(rgbNear(seen, expected, 8)) << "sheet colour " << std::hex << ink;
        EXPECT_FALSE(rgbNear(seen, ink | 0xFF000000u, 8)) << "the setting changes the colour";
    }
}

TEST_F(NoteColours, NotesOfDifferentColoursCostNoExtraDrawCalls) {
    // One note, then four notes of four different colour settings: the frame issues as many
    // draws for the four as for the one.
    ClientPrefs::arrowHSV = SETTINGS;
    auto drawsWith = [&](const std::vector<ChartNote>& chart, const std::string& song) {
        writeSong(song, 120, chart, 6);
        play(song, song);
        runUntil(2300);
        EXPECT_EQ(state->notes->length(), int(chart.size()));
        return Renderer::instance().stats().drawCalls;
    };
    const uint32_t one = drawsWith({{3000, 0}}, "onehue");
    const uint32_t four = drawsWith({{3000, 0}, {3000, 1}, {3000, 2}, {3000, 3}}, "fourhues");
    EXPECT_EQ(four, one);
}
