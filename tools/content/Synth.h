#pragma once

#include <vector>

#include "Score.h"

// The game's small synthesiser: a handful of oscillator instruments with envelopes and filters,
// a few drum voices and one echo. A looping score is rendered circularly (notes that ring past
// the end of the loop are folded back onto its start) so that the file loops without a seam.
class Synth {
public:
    static constexpr int RATE = 44100;
    // Interleaved samples, score.channels per frame.
    static std::vector<float> render(const Score& score);
};
