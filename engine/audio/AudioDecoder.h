#pragma once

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

// Decodes Ogg Vorbis and RIFF WAVE (integer PCM of 8/16/24/32 bits, 32-bit float) completely,
// once. Sound files come from mods, so every size in them is checked against the bytes present.
class AudioDecoder {
public:
    // On failure returns false and leaves a short reason in `error`.
    static bool decodeFile(const std::string& path, PcmData& out, std::string& error);
    // The file's bytes as they are to be decoded; false with a short reason when it cannot be read.
    static bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);
    static bool decodeMemory(const std::uint8_t* data, std::size_t size, PcmData& out, std::string& error);

    static constexpr int MAX_CHANNELS = 8;
    static constexpr int MAX_SAMPLE_RATE = 384000;

private:
    static bool decodeVorbis(const std::uint8_t* data, std::size_t size, PcmData& out, std::string& error);
    static bool decodeWav(const std::uint8_t* data, std::size_t size, PcmData& out, std::string& error);
};
