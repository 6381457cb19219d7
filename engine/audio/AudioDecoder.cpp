/*
 * Turns the bytes of an Ogg Vorbis or WAVE sound into interleaved 16-bit samples, or reports their
 * format without decoding. The leading magic bytes choose the path: Vorbis goes through
 * libvorbisfile, fed by callbacks over a memory cursor, while WAVE chunks are walked by hand into
 * a layout whose samples are then converted one by one. Both paths apply the same channel and rate
 * limits before any sample memory is taken. Nothing is kept between calls, and the output never
 * points into the input, so the caller's bytes need only last as long as the call.
 */
#include "audio/AudioDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "sys/FileSystem.h"

namespace {

// The cursor behind the vorbisfile callbacks. It does not own the bytes, and pos must stay within
// 0..size: memRead subtracts it from size in unsigned arithmetic.
struct MemoryStream {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

// Follows fread: only whole items are copied and counted. With 10 bytes left, size 4 and count 5,
// avail is 2, so 8 bytes are copied, pos moves by 8 and 2 is returned.
std::size_t memRead(void* ptr, std::size_t size, std::size_t count, void* source) {
    auto* s = static_cast<MemoryStream*>(source);
    // A zero item size would divide by zero below.
    if (size == 0) return 0;
    std::size_t avail = (s->size - s->pos) / size;
    std::size_t n = std::min(count, avail);
    std::memcpy(ptr, s->data + s->pos, n * size);
    s->pos += n * size;
    return n;
}

// Follows fseek: 0 on success, -1 on a bad origin or target, in which case pos is left where it
// was.
int memSeek(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(s->pos);
    else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(s->size);
    else if (whence != SEEK_SET) return -1;
    ogg_int64_t target = base + offset;
    // Landing exactly on size is allowed, since seeking to the end is how the library measures the
    // stream.
    if (target < 0 || target > static_cast<ogg_int64_t>(s->size)) return -1;
    s->pos = static_cast<std::size_t>(target);
    return 0;
}

long memTell(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->pos); }

// Built byte by byte, so p needs no alignment and the host's byte order does not matter: 78 56 34
// 12 gives 0x12345678. Each byte is widened first because shifting a promoted int by 24 could
// reach its sign bit.
std::uint32_t readU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint16_t readU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Takes the rate as a long so that it is checked before callers narrow it to int. The lower bound
// also catches a 32-bit rate that turned negative where long has 32 bits.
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

// An Ogg Vorbis stream read from memory, closed when it goes.
class VorbisStream {
public:
    VorbisStream(const std::uint8_t* data, std::size_t size) : stream_{data, size, 0} {
        // No close callback, because the bytes belong to the caller. The seek and tell callbacks
        // make the stream seekable, which ov_pcm_total needs to give a length.
        ov_callbacks callbacks{memRead, memSeek, nullptr, memTell};
        open_ = ov_open_callbacks(&stream_, &file_, nullptr, 0, callbacks) == 0;
    }
    ~VorbisStream() {
        if (open_) ov_clear(&file_);
    }
    // file_ keeps the address of stream_, so a copy would read through the other object's cursor,
    // and both would clear the same decoder state.
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    // The first link's format, checked; its frames from the stream's last page, which a damaged
    // file can set to anything: only a bound, itself bounded by what the compressed bytes could
    // plausibly hold when it is missing.
    bool format(PcmFormat& out, std::string& error) {
        if (!open_) {
            error = "not a readable Ogg Vorbis stream";
            return false;
        }
        vorbis_info* info = ov_info(&file_, -1);
        if (!info) {
            error = "no stream information";
            return false;
        }
        if (!validFormat(info->channels, info->rate, error)) return false;
        out.channels = info->channels;
        out.sampleRate = static_cast<int>(info->rate);
        const ogg_int64_t total = ov_pcm_total(&file_, -1);
        totalKnown_ = total > 0;
        // Without a total the bound is 64 samples per compressed byte, shared among the channels:
        // 1000 bytes of stereo give 32000 frames.
        out.frames = total > 0 ? std::int64_t(total) : std::int64_t(stream_.size * 64 / std::size_t(out.channels));
        return true;
    }
    OggVorbis_File& file() { return file_; }
    // Meaningful only after format() has succeeded; until then it is false.
    bool totalKnown() const { return totalKnown_; }

private:
    MemoryStream stream_;
    bool totalKnown_ = false;
    OggVorbis_File file_{};
    bool open_ = false;
};

// Where a WAVE file's samples lie and how they are encoded.
struct WavLayout {
    int channels = 0;
    int bits = 0;
    long rate = 0;
    bool isFloat = false;
    // Points into the caller's bytes, so a layout must not outlive them.
    const std::uint8_t* samples = nullptr;
    std::size_t sampleBytes = 0;

    std::size_t bytesPer() const { return static_cast<std::size_t>(bits / 8); }
    // Rounds down, dropping a partial last frame: 10 bytes of 16-bit stereo make 2 frames. Call it
    // only on a layout readWavLayout has filled, as the defaults would divide by zero.
    std::int64_t frames() const {
        return static_cast<std::int64_t>(sampleBytes / (bytesPer() * static_cast<std::size_t>(channels)));
    }
};

// Walks the chunks until "data" is found, so the format chunk has to come first. `out` is written
// only on success.
bool readWavLayout(const std::uint8_t* data, std::size_t size, WavLayout& out, std::string& error) {
    int format = 0, channels = 0, bits = 0;
    long rate = 0;
    const std::uint8_t* samples = nullptr;
    std::size_t sampleBytes = 0;
    // Skips "RIFF", the overall size and "WAVE". That size is not consulted; the bytes present set
    // the limit.
    std::size_t pos = 12;
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = data + pos;
        std::size_t len = readU32(chunk + 4);
        std::size_t bodyAt = pos + 8;
        // Cannot wrap, because the loop condition guarantees the 8 header bytes.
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
        // Stops before pos moves beyond the data on the word of a chunk's own length.
        if (len > avail) break;
        // Chunks are padded to an even length: a 5-byte body at 20 puts the next header at 26.
        pos = bodyAt + len + (len & 1);
    }
    if (!samples || channels == 0) {
        error = "no format or data chunk";
        return false;
    }
    if (!validFormat(channels, rate, error)) return false;
    const bool isFloat = format == 3 && bits == 32;
    const bool isInt = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!isFloat && !isInt) {
        error = "unsupported sample encoding";
        return false;
    }
    out = WavLayout{channels, bits, rate, isFloat, samples, sampleBytes};
    return true;
}

bool isVorbis(const std::uint8_t* data, std::size_t size) { return size >= 4 && std::memcmp(data, "OggS", 4) == 0; }

bool isWav(const std::uint8_t* data, std::size_t size) {
    return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
}

std::string notASound(std::size_t size) { return size == 0 ? "empty file" : "not an Ogg Vorbis or WAVE file"; }

}  // namespace

// Decodes with the default arguments, so with no frame limit and no stop flag.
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

bool AudioDecoder::probe(const std::uint8_t* data, std::size_t size, PcmFormat& out, std::string& error) {
    out = PcmFormat{};
    // The temporary stream lives until format() has returned, then closes itself.
    if (isVorbis(data, size)) return VorbisStream(data, size).format(out, error);
    if (isWav(data, size)) {
        WavLayout layout;
        if (!readWavLayout(data, size, layout, error)) return false;
        out = PcmFormat{layout.channels, static_cast<int>(layout.rate), layout.frames()};
        return true;
    }
    error = notASound(size);
    return false;
}

bool AudioDecoder::decodeMemory(const std::uint8_t* data, std::size_t size, PcmData& out, std::string& error,
                                std::int64_t maxFrames, const std::atomic<bool>* stop) {
    out = PcmData{};
    // A negative limit would become a huge one when converted to std::size_t later.
    maxFrames = std::max<std::int64_t>(0, maxFrames);
    if (isVorbis(data, size)) return decodeVorbis(data, size, out, error, maxFrames, stop);
    if (isWav(data, size)) return decodeWav(data, size, out, error, maxFrames);
    error = notASound(size);
    return false;
}

// Fails only when the stream cannot be opened or its format is refused. Once decoding starts, a
// stop, damage or a change of format just ends the loop, and what was decoded so far is returned
// as success.
bool AudioDecoder::decodeVorbis(const std::uint8_t* data, std::size_t size, PcmData& out, std::string& error,
                                std::int64_t maxFrames, const std::atomic<bool>* stop) {
    VorbisStream stream(data, size);
    PcmFormat format;
    if (!stream.format(format, error)) return false;
    OggVorbis_File& vf = stream.file();
    out.channels = format.channels;
    out.sampleRate = format.sampleRate;
    const auto channels = static_cast<std::size_t>(out.channels);
    // The limit in samples rather than frames: 1000 stereo frames make 2000. Dividing INT64_MAX by
    // the channel count first keeps the product from overflowing under the default limit.
    const std::size_t most =
        std::size_t(std::min<std::int64_t>(maxFrames, INT64_MAX / std::int64_t(channels))) * channels;
    // The claimed length is not enough to reserve by: a 10000-byte file claiming a billion frames
    // reserves at most 640000 samples. This is only a head start, as resize below still grows the
    // vector when more arrives.
    if (stream.totalKnown()) out.samples.reserve(std::min({std::size_t(format.frames) * channels, size * 64, most}));
    char chunk[16384];
    int section = 0;
    int currentLink = -1;
    while (out.samples.size() < most) {
        // Relaxed order is enough, since the flag publishes no other data. It is looked at once
        // per chunk, so a stop takes effect within one ov_read.
        if (stop && stop->load(std::memory_order_relaxed)) break;
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. The result counts
        // bytes, not samples.
        long got = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &section);
        if (got == 0) break;
        if (got == OV_HOLE) continue;  // a gap in the data: skip it and go on
        if (got < 0) break;            // the rest is unreadable; keep what decoded
        // currentLink starts at -1, so the first chunk is checked too; after that, only a change
        // of link costs a lookup.
        if (section != currentLink) {
            vorbis_info* li = ov_info(&vf, section);
            if (!li || li->channels != out.channels || li->rate != out.sampleRate)
                break;  // a chained stream of another format
            currentLink = section;
        }
        // Cuts the last chunk to the limit: with 10000 allowed, 8192 held and 4096 bytes read,
        // 1808 of the 2048 samples are kept.
        std::size_t count = std::min(static_cast<std::size_t>(got) / 2, most - out.samples.size());
        std::size_t at = out.samples.size();
        out.samples.resize(at + count);
        std::memcpy(out.samples.data() + at, chunk, count * 2);
    }
    // Keep whole frames only.
    out.samples.resize(out.samples.size() - out.samples.size() % channels);
    return true;
}

bool AudioDecoder::decodeWav(const std::uint8_t* data, std::size_t size, PcmData& out, std::string& error,
                             std::int64_t maxFrames) {
    WavLayout layout;
    if (!readWavLayout(data, size, layout, error)) return false;
    const std::size_t bytesPer = layout.bytesPer();
    const std::int64_t frames = std::min(layout.frames(), maxFrames);
    out.channels = layout.channels;
    out.sampleRate = static_cast<int>(layout.rate);
    // The frame count comes from the bytes present, so p stays inside the sample data for the
    // whole loop.
    out.samples.resize(std::size_t(frames) * static_cast<std::size_t>(layout.channels));
    const std::uint8_t* p = layout.samples;
    for (std::int16_t& s : out.samples) {
        if (layout.isFloat) {
            float f;
            std::uint32_t u = readU32(p);
            std::memcpy(&f, &u, 4);
            // NaN would pass through clamp and has no meaningful integer value, so it becomes
            // silence, as do infinities.
            if (!std::isfinite(f)) f = 0.0f;
            // Clamping first keeps the result within ±32767; 0.5 becomes 16384.
            s = static_cast<std::int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
        } else if (layout.bits == 8) {
            // 8-bit WAVE samples are unsigned with silence at 128: 0 becomes -32768 and 255
            // becomes 32512.
            s = static_cast<std::int16_t>((int(p[0]) - 128) << 8);
        } else {
            // The two most significant bytes of a little-endian sample are its 16-bit value.
            s = static_cast<std::int16_t>(readU16(p + bytesPer - 2));
        }
        p += bytesPer;
    }
    return true;
}
