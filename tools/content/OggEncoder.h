#pragma once

#include <cstdint>
#include <vector>

// Ogg Vorbis encoding of interleaved float samples. The stream serial number is fixed by the
// caller so that the same samples always give the same bytes.
class OggEncoder {
public:
    static std::vector<uint8_t> encode(const std::vector<float>& interleaved, int channels, int rate, float quality,
                                       int serial);
};
