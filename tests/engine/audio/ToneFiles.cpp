/*
 * Makes test sounds without stored sound files. A PcmData holding interleaved 16-bit samples
 * passes from sineTone to either writer, and makeTempDir supplies a folder to write into. The Ogg
 * path feeds its encoder in chunks and draws packets out after each one, while the WAV path writes
 * everything in one go.
 */
#include "ToneFiles.h"

#include "support/VorbisEncoder.h"
#include "support/WavBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

PcmData sineTone(double seconds, double frequency, int sampleRate, int channels, double amplitude) {
    PcmData pcm;
    pcm.channels = channels;
    pcm.sampleRate = sampleRate;
    // Rounds to whole frames: 0.25 s at 22050 Hz is 5512.5, which becomes 5513.
    auto frames = static_cast<std::size_t>(std::llround(seconds * sampleRate));
    pcm.samples.resize(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / sampleRate);
        for (int c = 0; c < channels; ++c)
            pcm.samples[i * channels + c] = static_cast<std::int16_t>(std::lround(v * 32767.0));
    }
    return pcm;
}

void writeWav(const std::string& path, const PcmData& pcm) {
    std::ofstream(path, std::ios::binary)
        << wavBytes(pcm.samples, pcm.channels, static_cast<std::uint32_t>(pcm.sampleRate));
}

void writeOgg(const std::string& path, const PcmData& pcm) {
    VorbisEncoder encoder(pcm.channels, pcm.sampleRate, 0.4f, 12345);
    auto pump = [&] {
        encoder.takePackets([&](ogg_packet& op) {
            encoder.put(op);
            encoder.writePages(false);
        });
    };
    const std::int64_t frames = pcm.frames();
    const std::int64_t chunk = 4096;
    for (std::int64_t at = 0; at < frames; at += chunk) {
        // The last chunk is shorter: 22050 frames make five chunks of 4096 and one of 1570.
        std::int64_t n = std::min(chunk, frames - at);
        float** buf = encoder.buffer(static_cast<int>(n));
        for (std::int64_t i = 0; i < n; ++i)
            for (int c = 0; c < pcm.channels; ++c) buf[c][i] = pcm.samples[(at + i) * pcm.channels + c] / 32768.0f;
        encoder.wrote(static_cast<int>(n));
        pump();
    }
    // As in libvorbis, a count of zero ends the input, so the pump after it can draw out the last
    // packets before the final pages are written.
    encoder.wrote(0);
    pump();
    encoder.writePages(true);
    std::ofstream(path, std::ios::binary) << encoder.bytes();
}

std::string makeTempDir(const std::string& tag) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("grimtune-" + tag + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir.string();
}
