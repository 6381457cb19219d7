#include "audio/Voice.h"

#include "audio/AudioDevice.h"
#include "audio/SoundBuffer.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

Voice::Voice() { AudioDevice::instance().addVoice(this); }

Voice::~Voice() {
    cancelStart();
    if (source_ != 0) {
        ALuint name = source_;
        alSourceStop(name);
        alSourcei(name, AL_BUFFER, 0);
        alDeleteSources(1, &name);
        source_ = 0;
    }
    AudioDevice::instance().removeVoice(this);
}

void Voice::setBuffer(std::shared_ptr<SoundBuffer> buffer) {
    stop();
    if (source_ != 0) releaseSource();
    buffer_ = std::move(buffer);
    position_ = 0.0;
    // The samples go to the device now rather than at the first play: a song's music is loaded
    // while the screen loads and would otherwise be copied (tens of MB) in the frame it starts.
    if (buffer_ && !buffer_->empty()) buffer_->alBuffer();
}

bool Voice::hasData() const { return buffer_ && !buffer_->empty(); }

double Voice::framesPerMs() const { return buffer_ ? buffer_->sampleRate() / 1000.0 : 0.0; }

double Voice::lengthMs() const { return buffer_ ? buffer_->lengthMs() : 0.0; }

bool Voice::acquireSource() {
    if (source_ != 0) return true;
    AudioDevice& device = AudioDevice::instance();
    if (!device.ensureOpen()) return false;
    if (!buffer_ || buffer_->alBuffer() == 0) return false;
    alGetError();
    ALuint name = 0;
    alGenSources(1, &name);
    if (alGetError() != AL_NO_ERROR) return false;  // out of sources: play on silently
    source_ = name;
    // Placed relative to the listener, so panning is just a position on the unit circle.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    applySourceParams();
    return true;
}

void Voice::applySourceParams() {
    if (source_ == 0) return;
    alSourcef(source_, AL_PITCH, pitch_);
    alSourcef(source_, AL_GAIN, gain_);
    alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
    applyPan();
}

void Voice::applyPan() {
    if (source_ == 0) return;
    float p = std::clamp(pan_, -1.0f, 1.0f);
    alSource3f(source_, AL_POSITION, p, 0.0f, -std::sqrt(1.0f - p * p));
    // Stereo sounds are only positioned when spatialised; centred they keep their own image.
    static const bool canSpatialize = alIsExtensionPresent("AL_SOFT_source_spatialize") == AL_TRUE;
    if (canSpatialize) alSourcei(source_, AL_SOURCE_SPATIALIZE_SOFT, p != 0.0f ? AL_TRUE : AL_AUTO_SOFT);
}

void Voice::markStart(double frames) {
    startFrames_ = frames;
    wrappedSinceStart_ = false;
}

void Voice::queueStart() {
    startPending_ = true;
    AudioDevice::instance().queueStart(this);
}

void Voice::cancelStart() {
    if (!startPending_) return;
    startPending_ = false;
    AudioDevice::instance().cancelStart(this);
}

unsigned Voice::startedTogether() {
    startPending_ = false;
    anchorFrames_ = -1.0;
    return state_ == State::Playing ? source_ : 0;
}

void Voice::releaseSource() {
    if (source_ == 0) return;
    if (state_ != State::Stopped) position_ = sourceFrames(false);
    cancelStart();
    ALuint name = source_;
    alSourceStop(name);
    alSourcei(name, AL_BUFFER, 0);
    alDeleteSources(1, &name);
    source_ = 0;
    anchorFrames_ = -1.0;
}

bool Voice::waitForSamples() {
    awaiting_ = buffer_ && buffer_->loading();
    return awaiting_;
}

void Voice::startSource(double frames) {
    position_ = frames;
    lastPolled_ = frames;
    markStart(frames);
    anchorFrames_ = -1.0;
    if (waitForSamples() || !acquireSource()) return;
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_->alBuffer()));
    // An offset set on a stopped source is applied when it starts, so playback begins exactly there.
    alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(frames));
    queueStart();
}

void Voice::play(double startMs) {
    if (!hasData()) {
        state_ = State::Stopped;
        return;
    }
    double total = static_cast<double>(buffer_->frames());
    double frames = std::isfinite(startMs) ? std::clamp(startMs * framesPerMs(), 0.0, total - 1.0) : 0.0;
    state_ = State::Playing;
    startSource(std::floor(frames));
}

void Voice::pause() {
    if (state_ != State::Playing) return;
    if (source_ != 0) {
        if (startPending_) {
            // Never started: the source keeps its start offset for the resume.
            cancelStart();
        } else {
            alSourcePause(source_);
            position_ = sourceFrames(false);
        }
    }
    state_ = State::Paused;
}

void Voice::resume() {
    if (state_ != State::Paused) return;
    lastPolled_ = sourceFrames(false);
    state_ = State::Playing;
    markStart(lastPolled_);
    anchorFrames_ = -1.0;
    if (waitForSamples()) return;
    if (source_ != 0) {
        queueStart();
    } else if (acquireSource()) {
        // The device appeared (or a source became free) while paused.
        startSource(position_);
    }
}

void Voice::stop() {
    if (source_ != 0) releaseSource();
    awaiting_ = false;
    state_ = State::Stopped;
    position_ = 0.0;
    lastPolled_ = 0.0;
}

double Voice::sourceFrames(bool heard) const {
    // A paused voice stands where it was paused or last moved to; a source that never started
    // reports no offset at all, though one was set.
    if (source_ == 0 || state_ == State::Stopped || state_ == State::Paused || startPending_) return position_;
    AudioDevice& device = AudioDevice::instance();
    double latencySeconds = 0.0;
    double mixed = 0.0;
    const bool withLatency =
        heard && state_ == State::Playing && device.sourceOffsetAndLatency(source_, mixed, latencySeconds);
    if (!withLatency) {
        ALint offset = 0;
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        mixed = offset;
    }
    if (!heard || state_ != State::Playing) return mixed;
    const double total = static_cast<double>(buffer_->frames());
    double frames = mixed;
    bool waiting = false;
    if (withLatency) {
        // What the listener hears now was mixed `latency` ago; before that, the sound from the
        // point it started at is not heard yet, so the time waits there.
        frames -= latencySeconds * buffer_->sampleRate() * pitch_;
        if (wrappedSinceStart_) {
            if (frames < 0.0) frames += total;
        } else if (frames <= startFrames_) {
            frames = startFrames_;
            waiting = true;
        }
    }
    if (!waiting && !device.isLoopback() && device.updateFrames() > 0) {
        // The mixer moves the offset a whole update at a time; in between, the time is carried
        // on by the wall clock, never further than one update ahead.
        auto now = std::chrono::steady_clock::now();
        if (frames != anchorFrames_) {
            anchorFrames_ = frames;
            anchorTime_ = now;
        } else {
            double seconds = std::chrono::duration<double>(now - anchorTime_).count();
            double rateRatio = static_cast<double>(buffer_->sampleRate()) / device.sampleRate();
            double maxAhead = device.updateFrames() * pitch_ * rateRatio;
            frames += std::min(seconds * buffer_->sampleRate() * pitch_, maxAhead);
            if (frames >= total) frames = looping_ ? std::fmod(frames, total) : total;
        }
    }
    return frames;
}

double Voice::timeMs() const {
    double perMs = framesPerMs();
    return perMs > 0.0 ? sourceFrames() / perMs : 0.0;
}

double Voice::mixedTimeMs() const {
    double perMs = framesPerMs();
    return perMs > 0.0 ? sourceFrames(false) / perMs : 0.0;
}

void Voice::setTimeMs(double ms) {
    if (!buffer_) return;
    double total = static_cast<double>(buffer_->frames());
    double frames = std::isfinite(ms) ? std::clamp(ms * framesPerMs(), 0.0, std::max(0.0, total - 1.0)) : 0.0;
    frames = std::floor(frames);
    position_ = frames;
    lastPolled_ = frames;
    markStart(frames);
    anchorFrames_ = -1.0;
    if (source_ != 0 && state_ != State::Stopped) alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(frames));
}

void Voice::setPitch(float pitch) {
    if (!std::isfinite(pitch)) return;
    pitch_ = std::clamp(pitch, MIN_PITCH, MAX_PITCH);
    if (source_ != 0) alSourcef(source_, AL_PITCH, pitch_);
}

void Voice::setGain(float gain) {
    if (!std::isfinite(gain)) return;
    gain_ = std::max(0.0f, gain);
    if (source_ != 0) alSourcef(source_, AL_GAIN, gain_);
}

void Voice::setPan(float pan) {
    if (!std::isfinite(pan)) return;
    pan_ = std::clamp(pan, -1.0f, 1.0f);
    applyPan();
}

void Voice::setLooping(bool looping) {
    looping_ = looping;
    if (source_ != 0) alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
}

Voice::Event Voice::poll(double elapsedSeconds) {
    if (state_ != State::Playing) return Event::None;
    if (awaiting_) {
        // The time stands where the playback was asked to start until the samples are there.
        if (buffer_ && buffer_->loading()) return Event::None;
        awaiting_ = false;
        if (!hasData()) {
            // They could not be decoded after all: the playback ends at once.
            stop();
            return Event::Finished;
        }
        startSource(std::min(position_, static_cast<double>(buffer_->frames() - 1)));
        return Event::None;
    }
    if (!hasData()) return Event::None;
    double total = static_cast<double>(buffer_->frames());
    if (startPending_) AudioDevice::instance().flushStarts();
    if (source_ != 0) {
        ALint alState = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &alState);
        if (alState == AL_STOPPED) {
            releaseSource();
            state_ = State::Stopped;
            position_ = 0.0;
            lastPolled_ = 0.0;
            return Event::Finished;
        }
        double now = sourceFrames(false);
        bool wrapped = looping_ && now < lastPolled_;
        lastPolled_ = now;
        if (wrapped) wrappedSinceStart_ = true;
        return wrapped ? Event::Looped : Event::None;
    }
    if (elapsedSeconds > 0.0 && std::isfinite(elapsedSeconds))
        position_ += elapsedSeconds * buffer_->sampleRate() * pitch_;
    if (position_ < total) return Event::None;
    if (looping_) {
        position_ = std::fmod(position_, total);
        lastPolled_ = position_;
        return Event::Looped;
    }
    state_ = State::Stopped;
    position_ = 0.0;
    lastPolled_ = 0.0;
    return Event::Finished;
}
