#include "audio/SoundBuffer.h"

#include "audio/AudioDevice.h"
#include "core/Log.h"

#include <AL/al.h>

#include <unordered_map>

namespace {

std::unordered_map<std::string, std::shared_ptr<SoundBuffer>>& cache() {
    static auto* map = new std::unordered_map<std::string, std::shared_ptr<SoundBuffer>>();
    return *map;
}

ALenum alFormatFor(int channels) {
    switch (channels) {
        case 1:
            return AL_FORMAT_MONO16;
        case 2:
            return AL_FORMAT_STEREO16;
        case 4:
            return alGetEnumValue("AL_FORMAT_QUAD16");
        case 6:
            return alGetEnumValue("AL_FORMAT_51CHN16");
        case 7:
            return alGetEnumValue("AL_FORMAT_61CHN16");
        case 8:
            return alGetEnumValue("AL_FORMAT_71CHN16");
        default:
            return 0;
    }
}

}  // namespace

std::shared_ptr<SoundBuffer> SoundBuffer::fromFile(const std::string& path) {
    auto& map = cache();
    auto it = map.find(path);
    if (it != map.end()) return it->second;
    auto buffer = std::make_shared<SoundBuffer>();
    buffer->path_ = path;
    std::string error;
    if (!AudioDecoder::decodeFile(path, buffer->pcm_, error)) {
        trace("Sound: could not load \"" + path + "\": " + error);
        buffer->pcm_ = PcmData{};
        return buffer;
    }
    map.emplace(path, buffer);
    return buffer;
}

std::shared_ptr<SoundBuffer> SoundBuffer::fromPcm(PcmData pcm) {
    auto buffer = std::make_shared<SoundBuffer>();
    if (pcm.channels < 1 || pcm.channels > AudioDecoder::MAX_CHANNELS || pcm.sampleRate < 1 ||
        pcm.sampleRate > AudioDecoder::MAX_SAMPLE_RATE) {
        return buffer;
    }
    pcm.samples.resize(pcm.samples.size() - pcm.samples.size() % static_cast<std::size_t>(pcm.channels));
    buffer->pcm_ = std::move(pcm);
    return buffer;
}

bool SoundBuffer::isCached(const std::string& path) { return cache().count(path) != 0; }

void SoundBuffer::uncache(const std::string& prefix) {
    auto& map = cache();
    for (auto it = map.begin(); it != map.end();) {
        if (it->first.compare(0, prefix.size(), prefix) == 0) it = map.erase(it);
        else ++it;
    }
}

SoundBuffer::SoundBuffer() { AudioDevice::instance().addBuffer(this); }

SoundBuffer::~SoundBuffer() {
    releaseAlBuffer();
    AudioDevice::instance().removeBuffer(this);
}

double SoundBuffer::lengthMs() const {
    if (pcm_.sampleRate <= 0) return 0.0;
    return static_cast<double>(frames()) * 1000.0 / pcm_.sampleRate;
}

unsigned SoundBuffer::alBuffer() {
    AudioDevice& device = AudioDevice::instance();
    if (!device.isOpen() || empty()) return 0;
    if (alBuffer_ != 0 && uploadedGeneration_ == device.generation()) return alBuffer_;
    ALenum format = alFormatFor(pcm_.channels);
    if (format == 0 || format == AL_NONE) return 0;
    if (byteLength() > static_cast<std::size_t>(0x7FFFFFFF)) return 0;  // AL sizes are 32-bit signed
    alGetError();
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(name, format, pcm_.samples.data(), static_cast<ALsizei>(byteLength()), pcm_.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &name);
        return 0;
    }
    alBuffer_ = name;
    uploadedGeneration_ = device.generation();
    return alBuffer_;
}

void SoundBuffer::releaseAlBuffer() {
    if (alBuffer_ != 0 && AudioDevice::instance().isOpen() &&
        uploadedGeneration_ == AudioDevice::instance().generation()) {
        ALuint name = alBuffer_;
        alDeleteBuffers(1, &name);
    }
    alBuffer_ = 0;
}
