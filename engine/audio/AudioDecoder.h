#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Fully decoded sound: interleaved signed 16-bit samples.
struct PcmData {
    int channels = 0;
    int sampleRate = 0;
    std::vector<std::int16_t> samples;

    std::int64_t frames() const { return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0; }
};

// What a file says it holds, before any of it is decoded: decoding it gives at most `frames`.
struct PcmFormat {
    int channels = 0;
    int sampleRate = 0;
    std::int64_t frames = 0;

    std::size_t bytes() const { return static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels) * 2; }
};

// Decodes Ogg Vorbis and RIFF WAVE (integer PCM of 8/16/24/32 bits, 32-bit float) completely,
// once. Sound files come from mods, so every size in them is checked against the bytes present.
class AudioDecoder {
public:
    // On failure returns false and leaves a short reason in `error`.
    static bool decodeFile(const std::string& path, PcmData& out, std::string& error);
    // The file's bytes as they are to be decoded; false with a short reason when it cannot be read.
    static bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);
    // Reads only the stream's headers (and, for Ogg, its last page): what decodeMemory would give, so
    // that memory can be found for it first.
    static bool probe(const std::uint8_t* data, std::size_t size, PcmFormat& out, std::string& error);
    // At most `maxFrames` frames are decoded (what the probe found, so that a file claiming less
    // than it holds takes no more than was set aside); the decode gives up when `stop` is set.
    static bool decodeMemory(const std::uint8_t* data, std::size_t size, PcmData& out, std::string& error,
                             std::int64_t maxFrames = INT64_MAX, const std::atomic<bool>* stop = nullptr);

    static constexpr int MAX_CHANNELS = 8;
    static constexpr int MAX_SAMPLE_RATE = 384000;

private:
    static bool decodeVorbis(const std::uint8_t* data, std::size_t size, PcmData& out, std::string& error,
                             std::int64_t maxFrames, const std::atomic<bool>* stop);
    static bool decodeWav(const std::uint8_t* data, std::size_t size, PcmData& out, std::string& error,
                          std::int64_t maxFrames);
};
