/*
 * Checks decoding of WAV and Ogg Vorbis from files and from memory, then the sound cache that sits
 * above it. Tones are written to a folder made for each test, decoded again and compared with the
 * samples they came from. Damaged input is made by cutting or altering the bytes of good files,
 * and a failed decode has to return false. The last test goes through SoundBuffer, whose cache
 * outlives a test, so it drops its folder's entries itself.
 */
#include "ToneFiles.h"

#include "audio/AudioDecoder.h"
#include "audio/SoundBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

class DecoderTest : public ::testing::Test {
protected:
    void SetUp() override { dir = makeTempDir("decoder"); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<std::uint8_t> readBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // Stream buffer iterators take each byte as it is, where formatted reading would skip
        // whitespace. A file that can't be opened gives an empty vector.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string dir;
};

TEST_F(DecoderTest, WavRoundTripIsExact) {
    PcmData tone = sineTone(0.25, 1000.0, 22050, 2);
    writeWav(dir + "/t.wav", tone);
    PcmData out;
    std::string error;
    ASSERT_TRUE(AudioDecoder::decodeFile(dir + "/t.wav", out, error)) << error;
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.sampleRate, 22050);
    // WAV stores the 16-bit samples unchanged, so they are compared without a tolerance.
    EXPECT_EQ(out.samples, tone.samples);
}

TEST_F(DecoderTest, OggKeepsFormatLengthAndShape) {
    PcmData tone = sineTone(0.5, 440.0, 44100, 2);
    writeOgg(dir + "/t.ogg", tone);
    PcmData out;
    std::string error;
    ASSERT_TRUE(AudioDecoder::decodeFile(dir + "/t.ogg", out, error)) << error;
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.sampleRate, 44100);
    EXPECT_EQ(out.frames(), tone.frames());
    // Lossy, but a plain sine comes back close to itself.
    double err = 0, ref = 0;
    // These are indices into interleaved stereo, so they cover frames 2205 to 4409, or 50 to 100
    // ms, away from both ends of the tone.
    for (std::size_t i = 4410; i < 8820; ++i) {
        double d = double(out.samples[i]) - tone.samples[i];
        err += d * d;
        ref += double(tone.samples[i]) * tone.samples[i];
    }
    // One percent of the energy is an error of at most a tenth of the tone's RMS level. A shift in
    // time or swapped samples would exceed it.
    EXPECT_LT(err, ref * 0.01);
}

TEST_F(DecoderTest, OtherWavEncodingsBecome16Bit) {
    // One frame each of 8-bit unsigned, 24-bit and 32-bit float mono at known values.
    auto wav = [](std::uint16_t format, std::uint16_t bits, std::vector<std::uint8_t> data) {
        std::vector<std::uint8_t> b;
        // Appends the low n bytes of v, lowest first, as RIFF wants: put(8000, 4) gives 40 1F 00
        // 00 in hex.
        auto put = [&](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
        };
        b.insert(b.end(), {'R', 'I', 'F', 'F'});
        // The RIFF size leaves out its own first 8 bytes, so a file with one data byte states 37
        // and is 45 bytes long.
        put(36 + std::uint32_t(data.size()), 4);
        b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        put(16, 4);
        put(format, 2);
        put(1, 2);
        put(8000, 4);
        // Bytes per second, then bytes per frame: 24-bit mono at 8000 Hz gives 24000 and 3.
        put(8000 * bits / 8, 4);
        put(bits / 8, 2);
        put(bits, 2);
        b.insert(b.end(), {'d', 'a', 't', 'a'});
        put(std::uint32_t(data.size()), 4);
        b.insert(b.end(), data.begin(), data.end());
        return b;
    };
    float half = 0.5f;
    std::uint8_t f[4];
    std::memcpy(f, &half, 4);
    struct Case {
        std::vector<std::uint8_t> file;
        std::int16_t expected;
    };
    // 8-bit samples are centred on 128, so 0xC0 is 64 above the middle, and 64 * 256 is 0x4000.
    // The 24-bit bytes read as -8388608, which divided by 256 is -32768. The float 0.5 is half of
    // 32768.
    std::vector<Case> cases = {
        {wav(1, 8, {0xC0}), 0x4000},
        {wav(1, 24, {0x00, 0x00, 0x80}), -32768},
        {wav(3, 32, {f[0], f[1], f[2], f[3]}), 16384},
    };
    for (auto& c : cases) {
        PcmData out;
        std::string error;
        ASSERT_TRUE(AudioDecoder::decodeMemory(c.file.data(), c.file.size(), out, error)) << error;
        ASSERT_EQ(out.samples.size(), 1u);
        EXPECT_EQ(out.samples[0], c.expected);
    }
}

// What a file holds is known from its headers before it is decoded, so memory can be found for it
// first; a decode keeps within what was found and gives up when told to.
TEST_F(DecoderTest, TheProbeTellsWhatTheDecodeGivesAndTheDecodeKeepsWithinIt) {
    // 48000 frames, or 96000 samples in 192000 bytes, which the probe has to report for both
    // formats.
    PcmData tone = sineTone(1.5, 440.0, 32000, 2);
    writeOgg(dir + "/t.ogg", tone);
    writeWav(dir + "/t.wav", tone);
    for (const char* name : {"/t.ogg", "/t.wav"}) {
        SCOPED_TRACE(name);
        const auto bytes = readBytes(dir + name);
        PcmFormat format;
        std::string error;
        ASSERT_TRUE(AudioDecoder::probe(bytes.data(), bytes.size(), format, error)) << error;
        EXPECT_EQ(format.channels, 2);
        EXPECT_EQ(format.sampleRate, 32000);
        EXPECT_EQ(format.frames, tone.frames());
        EXPECT_EQ(format.bytes(), tone.samples.size() * 2);
        PcmData out;
        // The last argument caps the frames. Reaching the cap counts as success, with the first
        // 1000 of 48000 frames kept.
        ASSERT_TRUE(AudioDecoder::decodeMemory(bytes.data(), bytes.size(), out, error, 1000));
        EXPECT_EQ(out.frames(), 1000);
        const std::atomic<bool> stop{true};
        // The flag is already set when the decode starts. Being stopped still returns true, so a
        // caller has to look at the flag or the frame count to know that the sound is incomplete.
        if (std::string(name) == "/t.ogg") {
            ASSERT_TRUE(AudioDecoder::decodeMemory(bytes.data(), bytes.size(), out, error, format.frames, &stop));
            EXPECT_LT(out.frames(), tone.frames());
        }
        // Twenty bytes end a WAV just before the fields of its format chunk, and are fewer than
        // the 27 fixed bytes of an Ogg page header.
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + 20);
        EXPECT_FALSE(AudioDecoder::probe(cut.data(), cut.size(), format, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(DecoderTest, DamagedFilesFailOrKeepWhatTheyHold) {
    // Long enough that the Vorbis set-up headers are a small part of the file.
    PcmData tone = sineTone(5.0, 440.0, 44100, 1);
    writeOgg(dir + "/t.ogg", tone);
    writeWav(dir + "/t.wav", tone);
    auto ogg = readBytes(dir + "/t.ogg");
    auto wav = readBytes(dir + "/t.wav");

    PcmData out;
    std::string error;
    // A truncated Ogg decodes the pages it still has.
    std::vector<std::uint8_t> halfOgg(ogg.begin(), ogg.begin() + long(ogg.size() * 3 / 4));
    ASSERT_TRUE(AudioDecoder::decodeMemory(halfOgg.data(), halfOgg.size(), out, error)) << error;
    EXPECT_GT(out.frames(), 0);
    EXPECT_LT(out.frames(), tone.frames());
    // A truncated WAV keeps its whole frames.
    std::vector<std::uint8_t> halfWav(wav.begin(), wav.begin() + 44 + 1001);
    ASSERT_TRUE(AudioDecoder::decodeMemory(halfWav.data(), halfWav.size(), out, error)) << error;
    // 1001 data bytes hold 500 mono 16-bit frames and one odd byte, which is dropped. The header
    // still claims 441000 bytes, so the decoder has to go by what is there.
    EXPECT_EQ(out.frames(), 500);

    // The empty vector may hand over a null pointer with size 0, which the decoder has to refuse
    // without reading.
    std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {'h', 'e', 'l', 'l', 'o'},
        std::vector<std::uint8_t>(ogg.begin(), ogg.begin() + 30),  // headers cut short
        std::vector<std::uint8_t>(wav.begin(), wav.begin() + 20),  // format chunk cut short
    };
    for (auto& b : bad) {
        EXPECT_FALSE(AudioDecoder::decodeMemory(b.data(), b.size(), out, error));
        EXPECT_FALSE(error.empty());
    }
    // A format chunk claiming 0 channels or a huge size is refused, not trusted.
    std::vector<std::uint8_t> zeroChannels = wav;
    // The low byte of the channel count. The tone is mono and the high byte is already 0, so the
    // count becomes 0.
    zeroChannels[22] = 0;
    EXPECT_FALSE(AudioDecoder::decodeMemory(zeroChannels.data(), zeroChannels.size(), out, error));
    std::vector<std::uint8_t> hugeFmt = wav;
    // The size of the format chunk becomes 0xFFFFFFFF. Added to an offset in 32 bits it would wrap
    // round, 20 becoming 19, and pass a careless bounds check.
    hugeFmt[16] = hugeFmt[17] = hugeFmt[18] = hugeFmt[19] = 0xFF;
    EXPECT_FALSE(AudioDecoder::decodeMemory(hugeFmt.data(), hugeFmt.size(), out, error));
}

TEST_F(DecoderTest, FilesDecodeOnceThroughTheCache) {
    writeWav(dir + "/a.wav", sineTone(0.1, 440.0, 8000, 1));
    auto first = SoundBuffer::fromFile(dir + "/a.wav");
    auto second = SoundBuffer::fromFile(dir + "/a.wav");
    // Compares pointers, not contents: both calls have to give the same buffer.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->frames(), 800);
    EXPECT_NEAR(first->lengthMs(), 100.0, 1e-9);
    ASSERT_NE(first->pcm(), nullptr);
    EXPECT_EQ(first->pcm()->samples.size(), 800u);

    SoundBuffer::uncache(dir);
    EXPECT_FALSE(SoundBuffer::isCached(dir + "/a.wav"));
    // The old buffer is still held by first, so a new one can't reuse its address and the
    // comparison proves a fresh load.
    EXPECT_NE(SoundBuffer::fromFile(dir + "/a.wav"), first);
    // Drops the entry that the line above has just made.
    SoundBuffer::uncache(dir);

    // What is no sound file on disk gives no samples and a reason, and is not remembered.
    std::ofstream(dir + "/empty.ogg").close();
    // On Linux a folder can be opened like a file and fails when read, so a check on opening alone
    // would let it through.
    std::filesystem::create_directories(dir + "/folder.ogg");
    for (const char* name : {"missing.ogg", "empty.ogg", "folder.ogg"}) {
        const std::string path = dir + "/" + name;
        PcmData out;
        std::string error;
        EXPECT_FALSE(AudioDecoder::decodeFile(path, out, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        // Even a failed load gives a buffer object to call, just an empty one.
        EXPECT_TRUE(SoundBuffer::fromFile(path)->empty()) << name;
        EXPECT_EQ(SoundBuffer::fromFile(path)->pcm(), nullptr) << name;
        EXPECT_FALSE(SoundBuffer::isCached(path)) << name;
    }
}

}  // namespace
