/*
 * Renders the audio files listed in content/audio.txt to Ogg and stores them in the asset tree.
 * The calling thread first parses the list into jobs, then workers render and encode them, and
 * once all have joined the calling thread writes the results in list order. Jobs and results are
 * matched by index.
 */
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "AssetTree.h"
#include "Generators.h"
#include "OggEncoder.h"
#include "Synth.h"

namespace {

// The chip voices of the pixel stages stand in for the smooth ones.
void pixelStyle(Score& s) {
    // Instruments not listed here keep their own voice.
    static const std::map<std::string, std::string> swap = {
        {"pad", "chip"},   {"bell", "chip"},     {"glass", "chip"},   {"lead", "chip"},
        {"pluck", "chip"}, {"bass", "chipbass"}, {"tri", "chipbass"}, {"miss", "chip"}};
    for (auto& v : s.voices) {
        auto it = swap.find(v.instrument);
        if (it != swap.end()) {
            // Tested before the rename below, which would hide that the voice was a pad.
            if (v.instrument == "pad") v.gain *= 0.5;
            v.instrument = it->second;
        }
    }
}

struct Job {
    std::string library, folder, name;
    Score score;
    int serial;
};

}  // namespace

void generateAudio(GenContext& ctx) {
    std::ifstream in(ctx.content / "audio.txt");
    if (!in) throw std::runtime_error("missing content/audio.txt");
    std::vector<Job> jobs;
    std::string line;
    while (std::getline(in, line)) {
        if (auto h = line.find('#'); h != std::string::npos) line = line.substr(0, h);
        std::istringstream ls(line);
        Job j;
        std::string scoreFile, style;
        if (!(ls >> j.library >> j.folder >> j.name >> scoreFile)) continue;
        ls >> style;
        j.score = Score::parse(ctx.content / scoreFile);
        j.score.name = j.name;
        if (style == "pixel") pixelStyle(j.score);
        // The job index gives each file its own stream serial; skipped lines use up no number.
        j.serial = 0x47540000 + static_cast<int>(jobs.size());
        jobs.push_back(std::move(j));
    }
    // Each file is independent; encode them side by side.
    std::vector<std::vector<uint8_t>> encoded(jobs.size());
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0, hence the floor of one.
    unsigned nThreads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned t = 0; t < nThreads; ++t)
        workers.emplace_back([&, t] {
            // With 8 threads, worker 1 takes jobs 1, 9, 17 and so on. No two workers share an
            // index and the result vector already has its full size, so no lock is needed.
            for (size_t i = t; i < jobs.size(); i += nThreads) {
                auto pcm = Synth::render(jobs[i].score);
                encoded[i] = OggEncoder::encode(pcm, jobs[i].score.channels, Synth::RATE, 0.35f, jobs[i].serial);
            }
        });
    for (auto& w : workers) w.join();
    for (size_t i = 0; i < jobs.size(); ++i)
        ctx.tree.writeBytes(jobs[i].library, jobs[i].folder + "/" + jobs[i].name + ".ogg", encoded[i].data(),
                            encoded[i].size());
}
