/*
 * Opens, drives and closes the process's OpenAL output, either the default device or a loopback
 * one that mixes on request. Both ways of opening close the previous device, then share
 * makeContext, which reads the mixer's figures and advances the generation. Voices and buffers
 * register themselves here as plain pointers, so that closing can take back their AL names while
 * the objects live on. Queued starts collect until a flush hands them to OpenAL in one call. A
 * mutex keeps opening and closing apart from threads that hold an OffThread.
 */
#include "audio/AudioDevice.h"

#include "audio/SoundBuffer.h"
#include "audio/Voice.h"
#include "core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdlib>
#include <string>

AudioDevice& AudioDevice::instance() {
    // Never destroyed: sounds held by other statics may outlive any exit-time destructor order.
    // The device itself is closed at exit; voices and buffers left in other statics then simply
    // find it closed.
    static AudioDevice* device = [] {
        auto* d = new AudioDevice();
        std::atexit([] { AudioDevice::instance().close(); });
        return d;
    }();
    return *device;
}

AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::ensureOpen() {
    // attempted_ is never reset, so this opens a device at most once. After that, even if the
    // device was closed again, only a direct call to openDefault or openLoopback opens one.
    if (isOpen()) return true;
    if (attempted_) return false;
    return openDefault();
}

// The lock is taken before the context and generation are read and is held for the object's life,
// so the answer stays true until then. A device closed and reopened since has a higher generation
// and counts as not open. The mutex is not recursive: the holding thread must not open or close
// the device.
AudioDevice::OffThread::OffThread(std::uint32_t generation) : lock_(instance().offThread_) {
    const AudioDevice& device = instance();
    open_ = device.context_ != nullptr && device.generation_ == generation;
}

// Expects device_ to be set and takes charge of it: on failure the device is closed and device_
// cleared, so a later close() finds nothing to do. `attributes` is a list of pairs ended by a
// zero.
bool AudioDevice::makeContext(const int* attributes) {
    std::lock_guard<std::mutex> offThread(offThread_);
    auto* dev = static_cast<ALCdevice*>(device_);
    ALCcontext* ctx = alcCreateContext(dev, attributes);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        device_ = nullptr;
        return false;
    }
    context_ = ctx;
    ALCint freq = 0;
    alcGetIntegerv(dev, ALC_FREQUENCY, 1, &freq);
    sampleRate_ = freq > 0 ? freq : 44100;
    ALCint refresh = 0;
    alcGetIntegerv(dev, ALC_REFRESH, 1, &refresh);
    // 48000 Hz at 50 updates a second gives 960 frames.
    updateFrames_ = refresh > 0 ? sampleRate_ / refresh : 0;
    latencyFn_ = nullptr;
    // A loopback device is heard the moment it renders; only real outputs lag behind the mixer.
    if (!loopback_ && alIsExtensionPresent("AL_SOFT_source_latency") == AL_TRUE)
        latencyFn_ = alGetProcAddress("alGetSourcei64vSOFT");
    // Sources are placed on a unit circle around the listener for panning; the distance model
    // must not change their loudness.
    alDistanceModel(AL_NONE);
    // Advanced under the same lock that guards the new context, so an OffThread cannot pair that
    // context with the old number.
    ++generation_;
    return true;
}

bool AudioDevice::openDefault() {
    // Must come before makeContext, which locks the same mutex; close() has released it by the
    // time it returns.
    close();
    attempted_ = true;
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        trace("Audio: no output device could be opened; sound is off");
        return false;
    }
    device_ = dev;
    loopback_ = false;
    outputChannels_ = 2;
    // No effect sends: nothing plays through effects, and the library sets the sends' state aside
    // for every voice it may ever mix, played or not.
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    if (!makeContext(attributes)) {
        trace("Audio: the output device has no usable context; sound is off");
        return false;
    }
    return true;
}

bool AudioDevice::openLoopback(int sampleRate, int channels) {
    close();
    attempted_ = true;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        trace("Audio: the loopback device is not available");
        return false;
    }
    // Extension functions are looked up at run time, as the library may not offer them.
    auto openFn =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto renderFn = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openFn || !renderFn) return false;
    ALCdevice* dev = openFn(nullptr);
    if (!dev) return false;
    device_ = dev;
    loopback_ = true;
    renderFn_ = reinterpret_cast<void*>(renderFn);
    // Any count other than 1 is treated as stereo.
    outputChannels_ = channels == 1 ? 1 : 2;
    const ALCint attributes[] = {
        ALC_FORMAT_CHANNELS_SOFT,
        outputChannels_ == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT,
        ALC_FORMAT_TYPE_SOFT,
        ALC_SHORT_SOFT,
        ALC_FREQUENCY,
        sampleRate,
        ALC_HRTF_SOFT,
        ALC_FALSE,
        ALC_OUTPUT_LIMITER_SOFT,
        ALC_FALSE,
        ALC_MAX_AUXILIARY_SENDS,
        0,
        0,
    };
    if (!makeContext(attributes)) {
        trace("Audio: the loopback device refused its format");
        return false;
    }
    // Replaces the figure makeContext may have worked out: a loopback device has no update period
    // of its own and mixes just what renderSamples asks for.
    updateFrames_ = 0;
    return true;
}

void AudioDevice::close() {
    if (!device_) return;
    // Waits for any thread still putting samples on the device.
    std::lock_guard<std::mutex> offThread(offThread_);
    // Voices and buffers stay usable objects; they only forget their AL names.
    pendingStarts_.clear();
    // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
    // source. Both lists keep their entries, so the objects stay registered for the next device.
    for (Voice* v : voices_) v->releaseSource();
    for (SoundBuffer* b : buffers_) b->releaseAlBuffer();
    // A context must not be current when it is destroyed, and it has to go before its device.
    alcMakeContextCurrent(nullptr);
    if (context_) alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
    context_ = nullptr;
    device_ = nullptr;
    renderFn_ = nullptr;
    latencyFn_ = nullptr;
    loopback_ = false;
    rendered_.clear();
    renderedFrames_ = 0;
}

bool AudioDevice::sourceOffsetAndLatency(unsigned source, double& frames, double& latencySeconds) const {
    if (latencyFn_ == nullptr || source == 0) return false;
    // The offset comes as 32.32 fixed point sample frames, the latency in nanoseconds.
    ALint64SOFT values[2] = {0, 0};
    reinterpret_cast<LPALGETSOURCEI64VSOFT>(latencyFn_)(source, AL_SAMPLE_OFFSET_LATENCY_SOFT, values);
    // Dividing by 2^32 turns the fixed-point value into frames: 6442450944 becomes 1.5.
    frames = static_cast<double>(values[0]) / 4294967296.0;
    latencySeconds = std::max<ALint64SOFT>(0, values[1]) * 1e-9;
    return true;
}

// Queuing a voice twice still starts it once.
void AudioDevice::queueStart(Voice* voice) {
    if (std::find(pendingStarts_.begin(), pendingStarts_.end(), voice) == pendingStarts_.end())
        pendingStarts_.push_back(voice);
}

void AudioDevice::cancelStart(Voice* voice) {
    pendingStarts_.erase(std::remove(pendingStarts_.begin(), pendingStarts_.end(), voice), pendingStarts_.end());
}

void AudioDevice::flushStarts() {
    if (pendingStarts_.empty()) return;
    startNames_.clear();
    // startedTogether must not queue or cancel a start, as that would change the list being
    // walked. A name of 0 means there is no source to play.
    for (Voice* v : pendingStarts_) {
        const unsigned name = v->startedTogether();
        if (name != 0) startNames_.push_back(name);
    }
    pendingStarts_.clear();
    // One alSourcePlayv call starts all the sources on the same mixer sample; separate calls could
    // fall into different updates.
    if (context_ && !startNames_.empty())
        alSourcePlayv(static_cast<ALsizei>(startNames_.size()), reinterpret_cast<const ALuint*>(startNames_.data()));
}

void AudioDevice::renderSamples(int frames) {
    if (!loopback_ || !renderFn_ || frames <= 0) return;
    // Flushed first, so that starts queued before this call are heard from the block's first
    // sample.
    flushStarts();
    // Holds only the latest block, overwritten by each call: 512 stereo frames take 1024 samples.
    // renderedFrames_ keeps the running total until close().
    rendered_.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(outputChannels_));
    reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderFn_)(static_cast<ALCdevice*>(device_), rendered_.data(), frames);
    renderedFrames_ += frames;
}

void AudioDevice::addVoice(Voice* voice) { voices_.push_back(voice); }

void AudioDevice::removeVoice(Voice* voice) {
    // Without this, the next flush would call through a pointer to a voice that has gone.
    cancelStart(voice);
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void AudioDevice::addBuffer(SoundBuffer* buffer) { buffers_.push_back(buffer); }

void AudioDevice::removeBuffer(SoundBuffer* buffer) {
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}
