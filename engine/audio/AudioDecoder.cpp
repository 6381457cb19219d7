#include "audio/AudioDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "sys/FileSystem.h"

namespace {

struct MemoryStream {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

std::size_t memRead(void* ptr, std::size_t size, std::size_t count, void* source) {
    auto* s = static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    std::size_t avail = (s->size - s->pos) / size;
    std::size_t n = std::min(count, avail);
    std::memcpy(ptr, s->data + s->pos, n * size);
    s->pos += n * size;
    return n;
}

int memSeek(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(s->pos);
    else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(s->size);
    else if (whence != SEEK_SET) return -1;
    ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(s->size)) return -1;
    s->pos = static_cast<std::size_t>(target);
    return 0;
}

long memTell(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->pos); }

std::uint32_t readU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint16_t readU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool validFormat(int channels, long rate, std::string& error) {
    if (channels < 1 || channels > AudioDecoder::MAX_CHANNELS) {
        error = "unsupported channel count " + std::to_string(channels);
        return false;
    }
    if (rate < 1 || rate > AudioDecoder::MAX_SAMPLE_RATE) {
        error = "unsupported sample rate " + std::to_string(rate);
        return false;
    }
    return true;
}

}  // namespace

bool AudioDecoder::decodeFile(const std::string& path, PcmData& out, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!readFile(path, bytes, error)) return false;
    return decodeMemory(bytes.data(), bytes.size(), out, error);
}

bool AudioDecoder::readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    // Through the file system as every content read goes: a mod's link out of the game's folders
    // is no sound.
    std::optional<std::vector<std::uint8_t>> read = FileSystem::getBytes(path, FileKind::SOUND);
    if (!read) {
        error = "cannot open file";
        return false;
    }
    bytes = std::move(*read);
    return true;
}

bool AudioDecoder::decodeMemory(const std::uint8_t* data, std::size_t size, PcmData& out, std::string& error) {
    out = PcmData{};
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return decodeVorbis(data, size, out, error);
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
        return decodeWav(data, size, out, error);
    error = size == 0 ? "empty file" : "not an Ogg Vorbis or WAVE file";
    return false;
}

bool AudioDecoder::decodeVorbis(const std::uint8_t* data, std::size_t size, PcmData& out, std::string& error) {
    MemoryStream stream{data, size, 0};
    ov_callbacks callbacks{memRead, memSeek, nullptr, memTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&stream, &vf, nullptr, 0, callbacks) != 0) {
        error = "not a readable Ogg Vorbis stream";
        return false;
    }
    vorbis_info* info = ov_info(&vf, -1);
    if (!info || !validFormat(info->channels, info->rate, error)) {
        if (!info) error = "no stream information";
        ov_clear(&vf);
        return false;
    }
    out.channels = info->channels;
    out.sampleRate = static_cast<int>(info->rate);
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    // The total comes from the stream's last page: a damaged file can claim anything, so it is
    // only a hint, bounded by what the compressed bytes could plausibly hold.
    if (total > 0) {
        std::size_t hint = static_cast<std::size_t>(total) * static_cast<std::size_t>(out.channels);
        out.samples.reserve(std::min<std::size_t>(hint, size * 64));
    }
    char chunk[16384];
    int section = 0;
    int currentLink = -1;
    for (;;) {
        long got = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &section);
        if (got == 0) break;
        if (got == OV_HOLE) continue;  // a gap in the data: skip it and go on
        if (got < 0) break;            // the rest is unreadable; keep what decoded
        if (section != currentLink) {
            vorbis_info* li = ov_info(&vf, section);
            if (!li || li->channels != out.channels || li->rate != out.sampleRate)
                break;  // a chained stream of another format
            currentLink = section;
        }
        std::size_t count = static_cast<std::size_t>(got) / 2;
        std::size_t at = out.samples.size();
        out.samples.resize(at + count);
        std::memcpy(out.samples.data() + at, chunk, count * 2);
    }
    ov_clear(&vf);
    // Keep whole frames only.
    out.samples.resize(out.samples.size() - out.samples.size() % static_cast<std::size_t>(out.channels));
    return true;
}

bool AudioDecoder::decodeWav(const std::uint8_t* data, std::size_t size, PcmData& out, std::string& error) {
    int format = 0, channels = 0, bits = 0;
    long rate = 0;
    const std::uint8_t* samples = nullptr;
    std::size_t sampleBytes = 0;
    std::size_t pos = 12;
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = data + pos;
        std::size_t len = readU32(chunk + 4);
        std::size_t bodyAt = pos + 8;
        std::size_t avail = size - bodyAt;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (len < 16 || len > avail) {
                error = "bad format chunk";
                return false;
            }
            const std::uint8_t* f = data + bodyAt;
            format = readU16(f);
            channels = readU16(f + 2);
            rate = static_cast<long>(readU32(f + 4));
            bits = readU16(f + 14);
            if (format == 0xFFFE && len >= 26) format = readU16(f + 24);  // extensible: the sub-format's first word
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            samples = data + bodyAt;
            sampleBytes = std::min(len, avail);  // a truncated file keeps what it has
            break;
        }
        if (len > avail) break;
        pos = bodyAt + len + (len & 1);
    }
    if (!samples || channels == 0) {
        error = "no format or data chunk";
        return false;
    }
    if (!validFormat(channels, rate, error)) return false;
    bool isFloat = format == 3 && bits == 32;
    bool isInt = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!isFloat && !isInt) {
        error = "unsupported sample encoding";
        return false;
    }
    std::size_t bytesPer = static_cast<std::size_t>(bits / 8);
    std::size_t frameBytes = bytesPer * static_cast<std::size_t>(channels);
    std::size_t frames = sampleBytes / frameBytes;
    out.channels = channels;
    out.sampleRate = static_cast<int>(rate);
    out.samples.resize(frames * static_cast<std::size_t>(channels));
    const std::uint8_t* p = samples;
    for (std::int16_t& s : out.samples) {
        if (isFloat) {
            float f;
            std::uint32_t u = readU32(p);
            std::memcpy(&f, &u, 4);
            if (!std::isfinite(f)) f = 0.0f;
            s = static_cast<std::int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
        } else if (bits == 8) {
            s = static_cast<std::int16_t>((int(p[0]) - 128) << 8);
        } else {
            // The two most significant bytes of a little-endian sample are its 16-bit value.
            s = static_cast<std::int16_t>(readU16(p + bytesPer - 2));
        }
        p += bytesPer;
    }
    return true;
}
