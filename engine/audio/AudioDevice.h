#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

class Voice;
class SoundBuffer;

// The process's one audio output. Either the system's default OpenAL device, or OpenAL Soft's
// loopback device, which mixes only when asked (renderSamples) so that tests can advance audio
// in exact step with their frames. When no device can be opened everything keeps working
// silently: voices then run on a clock of their own (Voice::poll).
class AudioDevice {
public:
    static AudioDevice& instance();

    // Opens the default device unless one is open or an attempt already failed.
    bool ensureOpen();
    bool openDefault();
    bool openLoopback(int sampleRate = 44100, int channels = 2);
    // Releases every voice's source and every uploaded buffer, then the device itself.
    void close();

    bool isOpen() const { return context_ != nullptr; }
    bool isLoopback() const { return loopback_; }
    int sampleRate() const { return sampleRate_; }
    int outputChannels() const { return outputChannels_; }
    // Sample frames the mixer produces per update on a real device (0 when unknown).
    int updateFrames() const { return updateFrames_; }
    // Whether the device tells how long mixed sound takes to be heard (OpenAL Soft's
    // AL_SOFT_source_latency on a real output; a loopback device is heard as it is rendered).
    bool reportsLatency() const { return latencyFn_ != nullptr; }
    // A source's mixed offset in sample frames (with the fraction) and the time until what is
    // mixed now is heard, in seconds. False when the device does not report latency.
    bool sourceOffsetAndLatency(unsigned source, double& frames, double& latencySeconds) const;
    // Changes each time a device is opened, so buffers know when to upload again.
    std::uint32_t generation() const { return generation_; }

    // Loopback only: mixes `frames` sample frames of interleaved 16-bit output into rendered().
    void renderSamples(int frames);
    const std::vector<std::int16_t>& rendered() const { return rendered_; }
    std::int64_t renderedFrames() const { return renderedFrames_; }

    // Starts asked for during one frame begin together, on the same mixer sample, however the
    // mixer thread runs between the calls (music and vocals stay in step). The frame loop flushes
    // them once its update is done; rendering, and polling a voice, flush first too.
    void queueStart(Voice* voice);
    void cancelStart(Voice* voice);
    void flushStarts();

    // Bookkeeping so that closing the device never leaves dangling AL names behind.
    void addVoice(Voice* voice);
    void removeVoice(Voice* voice);
    void addBuffer(SoundBuffer* buffer);
    void removeBuffer(SoundBuffer* buffer);

    // Held by a thread other than the game's while it puts samples on the device (a sound decoded
    // beside the game thread): the device does not close meanwhile. open() tells whether the
    // device opened as `generation` is still the one open.
    class OffThread {
    public:
        explicit OffThread(std::uint32_t generation);
        bool open() const { return open_; }

    private:
        std::unique_lock<std::mutex> lock_;
        bool open_ = false;
    };

    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

private:
    AudioDevice() = default;
    ~AudioDevice();
    bool makeContext(const int* attributes);

    void* device_ = nullptr;     // ALCdevice*
    void* context_ = nullptr;    // ALCcontext*
    void* renderFn_ = nullptr;   // LPALCRENDERSAMPLESSOFT
    void* latencyFn_ = nullptr;  // LPALGETSOURCEI64VSOFT, set on devices that report latency
    bool loopback_ = false;
    bool attempted_ = false;
    int sampleRate_ = 0;
    int outputChannels_ = 2;
    int updateFrames_ = 0;
    std::uint32_t generation_ = 0;
    std::int64_t renderedFrames_ = 0;
    std::vector<std::int16_t> rendered_;
    std::vector<Voice*> voices_;
    std::vector<Voice*> pendingStarts_;
    std::vector<unsigned> startNames_;
    std::vector<SoundBuffer*> buffers_;
    // Taken by the device's opening and closing, and by OffThread.
    std::mutex offThread_;
};
