// The captain's voice lines over the tank stage's game-over: one gruff phrase in
// content/sounds/vornGameover.txt, said twenty-five ways (other pitches, syllable lengths and
// orders), each its own sound file.
#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "AssetTree.h"
#include "Generators.h"
#include "OggEncoder.h"
#include "Rng.h"
#include "Score.h"
#include "Synth.h"

void generateCastAudio(GenContext& ctx) {
    const Score base = Score::parse(ctx.content / "sounds" / "vornGameover.txt");
    const int lines = 25;
    std::vector<Score> scores;
    for (int n = 1; n <= lines; ++n) {
        Score s = base;
        s.name = "vornGameover-" + std::to_string(n);
        Rng rng(static_cast<uint64_t>(n) * 977);
        double shift = std::floor(rng.range(-4, 4));
        for (auto& v : s.voices) {
            if (v.instrument == "drums") continue;
            // Swap a few syllables and bend each one a little, so no two lines sound alike.
            for (size_t i = 0; i + 1 < v.notes.size(); ++i)
                if (rng.uniform() < 0.35) std::swap(v.notes[i].pitches, v.notes[i + 1].pitches);
            for (auto& note : v.notes) {
                for (auto& p : note.pitches) p += shift + std::floor(rng.range(-2, 3));
                if (rng.uniform() < 0.3) note.length = std::max(1, note.length + (rng.uniform() < 0.5 ? -1 : 1));
            }
        }
        scores.push_back(std::move(s));
    }
    std::vector<std::vector<uint8_t>> encoded(scores.size());
    std::vector<std::thread> workers;
    unsigned nThreads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned t = 0; t < nThreads; ++t)
        workers.emplace_back([&, t] {
            for (size_t i = t; i < scores.size(); i += nThreads) {
                auto pcm = Synth::render(scores[i]);
                encoded[i] =
                    OggEncoder::encode(pcm, scores[i].channels, Synth::RATE, 0.3f, 0x47560000 + static_cast<int>(i));
            }
        });
    for (auto& w : workers) w.join();
    for (size_t i = 0; i < scores.size(); ++i)
        ctx.tree.writeBytes("shared", "sounds/vornGameover/" + scores[i].name + ".ogg", encoded[i].data(),
                            encoded[i].size());
}
