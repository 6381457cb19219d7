#pragma once

#include "audio/AudioDecoder.h"

#include <cstdint>
#include <memory>
#include <string>

#include "core/FileFingerprint.h"
#include "core/ScriptMemory.h"

// A decoded sound: interleaved signed 16-bit PCM with its channel count and sample rate, decoded
// whole (songs are minutes long; seeking is then exact) and uploaded to the audio device on first
// play. Files are decoded once for playing: fromFile caches by path. Once the device holds a
// file's samples they are let go here, so a song's tracks are not held twice; whatever reads them
// back decodes the file again (pcm). Sounds made from samples in memory keep theirs.
//
// A file loaded for script code is charged its decoded bytes to that code's memory while the
// buffer lives, and refused before it is decoded when they do not fit. One longer than a frame's
// decoding is decoded beside the game thread: its format and length are known at once, its
// samples come a few frames later (loading()), and voices asked to play it wait for them.
class SoundBuffer : public std::enable_shared_from_this<SoundBuffer> {
public:
    // Never null. A missing or undecodable file gives an empty buffer (no frames) and one trace
    // line; such a failure is not cached, so a file that appears later is read then. Throws
    // ScriptMemory::Exhausted, after a trace line, when script code asks for more than it has room
    // for.
    static std::shared_ptr<SoundBuffer> fromFile(const std::string& path);
    static std::shared_ptr<SoundBuffer> fromPcm(PcmData pcm);
    static bool isCached(const std::string& path);
    // Drops cached entries whose path begins with `prefix` (all of them for ""). Buffers still
    // held elsewhere live on; only the cache forgets them.
    static void uncache(const std::string& prefix);
    // Drops cached entries charged to script code, so that what a song's scripts loaded goes
    // with the song once nothing else holds it.
    static void uncacheCharged();
    // A script's sound of no more decoded bytes than this is decoded in place, within the frame
    // that asks (a few seconds of sound take a few milliseconds); the game's own always are.
    static constexpr std::size_t DECODED_IN_PLACE = std::size_t(1) << 20;

    SoundBuffer();
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    std::int64_t frames() const { return frames_; }
    bool empty() const { return frames() == 0; }
    double lengthMs() const;
    const std::string& path() const { return path_; }

    // The decoded samples, for code that reads them back. While this buffer holds them they are
    // its own; once they live in the device's buffer alone the file is decoded again, and that
    // copy lasts as long as some caller keeps it (asks meanwhile share it). Null for an empty
    // buffer, and when the file changed or went since it was loaded (one trace line names it).
    std::shared_ptr<const PcmData> pcm() const;
    // Whether the samples are held here too, not only in the device's buffer.
    bool samplesHeld() const { return pcm_ != nullptr; }
    // Whether the samples are still being decoded (pcm() and alBuffer() have none yet).
    bool loading() const { return decoding_ != nullptr; }
    // What this sound takes of script code's memory (0 for the game's own sounds).
    std::size_t charge() const { return charge_.bytes(); }

    // The AL buffer name on the current device, uploading first if needed; 0 without a device
    // or for an empty buffer.
    unsigned alBuffer();
    void releaseAlBuffer();

private:
    struct Decoding;
    void hold(PcmData pcm);
    std::shared_ptr<const PcmData> decodeAgain() const;
    void decodeBeside(std::vector<std::uint8_t> bytes, std::int64_t frames);
    void decoded(bool ok, PcmData pcm, const std::string& error);

    std::shared_ptr<const PcmData> pcm_;
    mutable std::weak_ptr<const PcmData> lent_;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::int64_t frames_ = 0;
    std::string path_;
    // The loaded file, so that a file changed since is not taken for these samples.
    FileFingerprint file_;
    unsigned alBuffer_ = 0;
    std::uint32_t uploadedGeneration_ = 0;
    ScriptMemory::Held charge_;
    // The decode under way beside the game thread, if any.
    std::shared_ptr<Decoding> decoding_;
};
