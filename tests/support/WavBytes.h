#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a 16-bit PCM RIFF WAVE file holding `samples` (interleaved when `channels` > 1).
// The decoder reads files by their content, so these serve under any name, ".ogg" included.
// Header-only, so the benchmarks write their tracks the same way.
inline std::string wavBytes(const std::vector<int16_t>& samples, int channels, uint32_t rate) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(rate);
    u32(rate * static_cast<uint32_t>(channels) * 2);
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out += "data";
    u32(dataBytes);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    return out;
}

// A silent mono track of `seconds`.
inline std::string silentWav(double seconds, uint32_t rate) {
    return wavBytes(std::vector<int16_t>(static_cast<size_t>(static_cast<uint32_t>(seconds * rate)), 0), 1, rate);
}
