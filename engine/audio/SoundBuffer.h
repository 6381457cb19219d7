#pragma once

#include "audio/AudioDecoder.h"

#include <cstdint>
#include <memory>
#include <string>

// A decoded sound: interleaved signed 16-bit PCM with its channel count and sample rate, kept
// whole in memory (songs are minutes long; seeking is then exact) and uploaded to the audio
// device on first play. Files are decoded once: fromFile caches by path.
class SoundBuffer {
public:
    // Never null. A missing or undecodable file gives an empty buffer (no frames) and one trace
    // line; such a failure is not cached, so a file that appears later is read then.
    static std::shared_ptr<SoundBuffer> fromFile(const std::string& path);
    static std::shared_ptr<SoundBuffer> fromPcm(PcmData pcm);
    static bool isCached(const std::string& path);
    // Drops cached entries whose path begins with `prefix` (all of them for ""). Buffers still
    // held elsewhere live on; only the cache forgets them.
    static void uncache(const std::string& prefix);

    SoundBuffer();
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    int channels() const { return pcm_.channels; }
    int sampleRate() const { return pcm_.sampleRate; }
    std::int64_t frames() const { return pcm_.frames(); }
    bool empty() const { return frames() == 0; }
    double lengthMs() const;
    const std::string& path() const { return path_; }

    const std::vector<std::int16_t>& samples() const { return pcm_.samples; }
    // The same samples as little-endian bytes, for code that walks raw sample data.
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(pcm_.samples.data()); }
    std::size_t byteLength() const { return pcm_.samples.size() * sizeof(std::int16_t); }

    // The AL buffer name on the current device, uploading first if needed; 0 without a device
    // or for an empty buffer.
    unsigned alBuffer();
    void releaseAlBuffer();

private:
    PcmData pcm_;
    std::string path_;
    unsigned alBuffer_ = 0;
    std::uint32_t uploadedGeneration_ = 0;
};
