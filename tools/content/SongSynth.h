#pragma once

#include <vector>

#include "SongScore.h"

// Renders a song's two tracks: the band ("Inst") and the two singers ("Voices"). Songs run for
// minutes, so every distinct note (instrument, pitch, length, vowel) and every drum hit is
// synthesised once and then mixed in wherever it recurs. Both tracks share one gain so that they
// keep their balance when the game plays them together.
class SongSynth {
public:
    static constexpr int RATE = 44100;
    struct Tracks {
        std::vector<float> inst, voices;  // interleaved stereo
    };
    static Tracks render(const SongScore& score);
};
