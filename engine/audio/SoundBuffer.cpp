#include "audio/SoundBuffer.h"

#include "audio/AudioDevice.h"
#include "core/Log.h"
#include "sys/GameThread.h"

#include <AL/al.h>

#include <atomic>
#include <thread>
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

// A decode beside the game thread; the buffer gives it up when it goes first.
struct SoundBuffer::Decoding {
    std::atomic<bool> abandoned{false};
    // The device open when it began; the samples' AL name on it once put there beside the game
    // thread too (copying a long sound's samples to the device takes longer than a frame), and
    // how many there were.
    std::uint32_t generation = 0;
    unsigned name = 0;
    int channels = 0;
    int sampleRate = 0;
    std::int64_t frames = 0;
};

namespace {

// The decoded samples' share of the running script code's memory, taken before any is decoded.
ScriptMemory::Held chargeFor(const std::string& path, std::size_t bytes) {
    if (!ScriptMemory::fits(bytes)) {
        ScriptMemory::Scope game(nullptr);
        trace("Sound: not decoding \"" + path + "\": its " + std::to_string(bytes) +
              " bytes decoded do not fit in the script's memory");
        throw ScriptMemory::Exhausted();
    }
    return ScriptMemory::Held::take(bytes);
}

}  // namespace

namespace {

// The samples as a new AL buffer on the current device; 0 when it refuses them.
unsigned upload(const PcmData& pcm) {
    ALenum format = alFormatFor(pcm.channels);
    if (format == 0 || format == AL_NONE) return 0;
    const std::size_t byteLength = pcm.samples.size() * sizeof(std::int16_t);
    if (byteLength > static_cast<std::size_t>(0x7FFFFFFF)) return 0;  // AL sizes are 32-bit signed
    alGetError();
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(name, format, pcm.samples.data(), static_cast<ALsizei>(byteLength), pcm.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &name);
        return 0;
    }
    return name;
}

}  // namespace

std::shared_ptr<SoundBuffer> SoundBuffer::fromFile(const std::string& path) {
    auto& map = cache();
    auto it = map.find(path);
    if (it != map.end()) return it->second;
    auto buffer = std::make_shared<SoundBuffer>();
    buffer->path_ = path;
    std::vector<std::uint8_t> bytes;
    PcmFormat format;
    std::string error;
    if (!AudioDecoder::readFile(path, bytes, error) ||
        !AudioDecoder::probe(bytes.data(), bytes.size(), format, error)) {
        trace("Sound: could not load \"" + path + "\": " + error);
        return buffer;
    }
    buffer->charge_ = chargeFor(path, format.bytes());
    // The charge stands for the samples wherever they are, so the decode itself is not charged again.
    ScriptMemory::Scope charged(nullptr);
    buffer->file_ = FileFingerprint::of(bytes.data(), bytes.size());
    if (buffer->charge() != 0 && format.bytes() > DECODED_IN_PLACE) {
        // Script code runs within the song's frames: a long sound must not hold them.
        buffer->channels_ = format.channels;
        buffer->sampleRate_ = format.sampleRate;
        buffer->frames_ = format.frames;
        buffer->decodeBeside(std::move(bytes), format.frames);
        map.emplace(path, buffer);
        return buffer;
    }
    PcmData pcm;
    if (!AudioDecoder::decodeMemory(bytes.data(), bytes.size(), pcm, error, format.frames)) {
        trace("Sound: could not load \"" + path + "\": " + error);
        return buffer;
    }
    buffer->hold(std::move(pcm));
    map.emplace(path, buffer);
    return buffer;
}

void SoundBuffer::decodeBeside(std::vector<std::uint8_t> bytes, std::int64_t frames) {
    auto job = std::make_shared<Decoding>();
    const AudioDevice& device = AudioDevice::instance();
    if (device.isOpen()) job->generation = device.generation();
    decoding_ = job;
    std::weak_ptr<SoundBuffer> self = weak_from_this();
    // The file's bytes were read for the script and are charged to it: they go back to the game
    // thread to be let go there, where its memory is kept, and so does the weak hold on the buffer.
    auto file = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    std::thread([job, self = std::move(self), file = std::move(file), frames]() mutable {
        auto pcm = std::make_shared<PcmData>();
        std::string error;
        const bool ok = AudioDecoder::decodeMemory(file->data(), file->size(), *pcm, error, frames, &job->abandoned);
        if (ok && pcm->frames() > 0 && job->generation != 0 && !job->abandoned.load()) {
            AudioDevice::OffThread onDevice(job->generation);
            if (onDevice.open()) job->name = upload(*pcm);
            if (job->name != 0) {
                // The device holds them now; a reader decodes the file again. Let go here, they
                // were never the script's block.
                job->channels = pcm->channels;
                job->sampleRate = pcm->sampleRate;
                job->frames = pcm->frames();
                *pcm = PcmData{};
            }
        }
        GameThread::post([job, self = std::move(self), file = std::move(file), pcm, ok, error] {
            std::shared_ptr<SoundBuffer> buffer = self.lock();
            if (buffer && buffer->decoding_ == job) {
                buffer->decoded(ok, std::move(*pcm), error);
                return;
            }
            const AudioDevice& device = AudioDevice::instance();
            if (job->name != 0 && device.isOpen() && device.generation() == job->generation) {
                ALuint name = job->name;
                alDeleteBuffers(1, &name);
            }
        });
    }).detach();
}

void SoundBuffer::decoded(bool ok, PcmData pcm, const std::string& error) {
    const std::shared_ptr<Decoding> job = std::move(decoding_);
    if (job->name != 0) {
        const AudioDevice& device = AudioDevice::instance();
        channels_ = job->channels;
        sampleRate_ = job->sampleRate;
        frames_ = job->frames;
        if (device.isOpen() && device.generation() == job->generation) {
            alBuffer_ = job->name;
            uploadedGeneration_ = job->generation;
        }
        // (On a device opened since, the samples are decoded again when first played.)
        return;
    }
    if (!ok) {
        trace("Sound: could not load \"" + path_ + "\": " + error);
        channels_ = sampleRate_ = 0;
        frames_ = 0;
        auto& map = cache();
        if (auto it = map.find(path_); it != map.end() && it->second.get() == this) map.erase(it);
        return;
    }
    hold(std::move(pcm));
}

std::shared_ptr<SoundBuffer> SoundBuffer::fromPcm(PcmData pcm) {
    auto buffer = std::make_shared<SoundBuffer>();
    if (pcm.channels < 1 || pcm.channels > AudioDecoder::MAX_CHANNELS || pcm.sampleRate < 1 ||
        pcm.sampleRate > AudioDecoder::MAX_SAMPLE_RATE) {
        return buffer;
    }
    pcm.samples.resize(pcm.samples.size() - pcm.samples.size() % static_cast<std::size_t>(pcm.channels));
    buffer->hold(std::move(pcm));
    return buffer;
}

bool SoundBuffer::isCached(const std::string& path) { return cache().count(path) != 0; }

void SoundBuffer::uncacheCharged() {
    std::erase_if(cache(), [](const auto& entry) { return entry.second->charge() != 0; });
}

void SoundBuffer::uncache(const std::string& prefix) {
    auto& map = cache();
    for (auto it = map.begin(); it != map.end();) {
        if (it->first.compare(0, prefix.size(), prefix) == 0) it = map.erase(it);
        else ++it;
    }
}

SoundBuffer::SoundBuffer() { AudioDevice::instance().addBuffer(this); }

SoundBuffer::~SoundBuffer() {
    if (decoding_) decoding_->abandoned.store(true, std::memory_order_relaxed);
    releaseAlBuffer();
    AudioDevice::instance().removeBuffer(this);
}

void SoundBuffer::hold(PcmData pcm) {
    channels_ = pcm.channels;
    sampleRate_ = pcm.sampleRate;
    frames_ = pcm.frames();
    pcm_ = std::make_shared<const PcmData>(std::move(pcm));
}

double SoundBuffer::lengthMs() const {
    if (sampleRate_ <= 0) return 0.0;
    return static_cast<double>(frames()) * 1000.0 / sampleRate_;
}

std::shared_ptr<const PcmData> SoundBuffer::pcm() const {
    if (empty() || loading()) return nullptr;
    if (pcm_) return pcm_;
    if (auto lent = lent_.lock()) return lent;
    auto again = decodeAgain();
    lent_ = again;
    return again;
}

std::shared_ptr<const PcmData> SoundBuffer::decodeAgain() const {
    std::vector<std::uint8_t> bytes;
    PcmData pcm;
    std::string error;
    // Whatever reads the samples back must get the ones the device plays, not a file put there
    // since.
    const bool same = AudioDecoder::readFile(path_, bytes, error) && file_.matches(bytes.data(), bytes.size()) &&
                      AudioDecoder::decodeMemory(bytes.data(), bytes.size(), pcm, error);
    if (!same || pcm.channels != channels_ || pcm.sampleRate != sampleRate_ || pcm.frames() != frames_) {
        trace("Sound: \"" + path_ + "\" changed or went since it was loaded; its samples are not read again");
        return nullptr;
    }
    return std::make_shared<const PcmData>(std::move(pcm));
}

unsigned SoundBuffer::alBuffer() {
    AudioDevice& device = AudioDevice::instance();
    if (!device.isOpen() || empty()) return 0;
    if (alBuffer_ != 0 && uploadedGeneration_ == device.generation()) return alBuffer_;
    // A device opened again after the samples were let go needs them decoded once more.
    const std::shared_ptr<const PcmData> pcm = this->pcm();
    if (!pcm) return 0;
    const unsigned name = upload(*pcm);
    if (name == 0) return 0;
    alBuffer_ = name;
    uploadedGeneration_ = device.generation();
    // The device keeps its own copy; a file's samples can be had from the file again. A reader
    // that already holds them shares them with later asks until it lets go.
    if (!path_.empty() && pcm_) {
        lent_ = pcm_;
        pcm_.reset();
    }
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
