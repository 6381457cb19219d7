/*
 * Drives voices against the audio device and checks the time, events and samples that come out.
 * Most tests run on a loopback device, where sound advances when the test renders samples, so
 * expected times can be worked out exactly; a fixture opens and closes it, and a helper alternates
 * rendering with polling. The later tests use no device at all, or one that mixes on its own
 * thread, where sleeps take the place of rendering. The device is a single shared instance, so a
 * test that opens it must close it again or the next one inherits it.
 */
#include "ToneFiles.h"

#include "audio/AudioDevice.h"
#include "audio/SoundBuffer.h"
#include "audio/Voice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace {

// The fixture's tones have the same rate as the output, so at pitch 1 each rendered frame moves a
// voice on by one source frame.
constexpr int RATE = 44100;
constexpr int STEP = 441;  // one 10 ms test frame

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a device
        // that did not open.
        ASSERT_TRUE(AudioDevice::instance().openLoopback(RATE, 2));
        dir = makeTempDir("voice");
    }
    void TearDown() override {
        AudioDevice::instance().close();
        std::filesystem::remove_all(dir);
    }

    std::shared_ptr<SoundBuffer> tone(double seconds, int channels = 1) {
        return SoundBuffer::fromPcm(sineTone(seconds, 440.0, RATE, channels));
    }

    // Renders `frames` frames a test frame at a time, polling like the game does.
    Voice::Event render(Voice& voice, int frames) {
        // Keeps the last event that is not None; returning the final poll's result would lose one
        // that came midway.
        Voice::Event seen = Voice::Event::None;
        // Works in whole steps, so a count that is not a multiple of STEP is rounded up: 500
        // frames would render 882. The callers here pass multiples.
        for (int done = 0; done < frames; done += STEP) {
            AudioDevice::instance().renderSamples(STEP);
            Voice::Event e = voice.poll(STEP / double(RATE));
            if (e != Voice::Event::None) seen = e;
        }
        return seen;
    }

    // Sum of squared samples of one channel in interleaved stereo, 0 for left and 1 for right.
    // Samples {3, 1, -4, 2} give 9 + 16 = 25 for channel 0 and 1 + 4 = 5 for channel 1. The sum is
    // a double because a few loud squares would already overflow an int.
    static double energy(const std::vector<std::int16_t>& out, int channel) {
        double sum = 0;
        for (std::size_t i = channel; i < out.size(); i += 2) sum += double(out[i]) * out[i];
        return sum;
    }

    std::string dir;
};

TEST_F(LoopbackTest, TimeFollowsRenderedSamples) {
    Voice voice;
    voice.setBuffer(tone(2.0));
    voice.play();
    // One hundred steps make 1000 ms, half of the tone, so the voice cannot end inside the loop.
    for (int frame = 1; frame <= 100; ++frame) {
        render(voice, STEP);
        double renderedMs = frame * STEP * 1000.0 / RATE;
        ASSERT_NEAR(voice.timeMs(), renderedMs, STEP * 1000.0 / RATE) << "frame " << frame;
    }
    EXPECT_TRUE(voice.playing());
    EXPECT_GT(energy(AudioDevice::instance().rendered(), 0), 0.0);
}

TEST_F(LoopbackTest, PlayFromStartTimeBeginsThere) {
    Voice voice;
    voice.setBuffer(tone(2.0));
    voice.play(1500.0);
    render(voice, STEP);
    EXPECT_NEAR(voice.timeMs(), 1510.0, 10.0);
}

TEST_F(LoopbackTest, PitchScalesPlaybackDuration) {
    struct Case {
        float pitch;
        double expectedMs;
    };
    // A one-second tone should last 1000 / pitch ms, so pitch 3 gives 333.3.
    for (Case c : {Case{1.0f, 1000.0}, Case{2.0f, 500.0}, Case{0.5f, 2000.0}, Case{3.0f, 333.3}}) {
        Voice voice;
        voice.setBuffer(tone(1.0));
        voice.setPitch(c.pitch);
        voice.play();
        int rendered = 0;
        // The four-second cap ends the loop if a voice never finishes; the slowest case needs two.
        while (voice.playing() && rendered < RATE * 4) {
            render(voice, STEP);
            rendered += STEP;
        }
        double tookMs = rendered * 1000.0 / RATE;
        // The end is noticed at a step boundary, so 333.3 ms measures as 340 at best; the
        // tolerance leaves room for about two steps.
        EXPECT_NEAR(tookMs, c.expectedMs, 25.0) << "pitch " << c.pitch;
        EXPECT_EQ(voice.timeMs(), 0.0) << "a finished voice rewinds";
    }
}

TEST_F(LoopbackTest, SeekWhilePausedHoldsAndResumesThere) {
    Voice voice;
    voice.setBuffer(tone(2.0));
    voice.play();
    render(voice, STEP * 10);
    voice.pause();
    double pausedAt = voice.timeMs();
    render(voice, STEP * 10);
    EXPECT_DOUBLE_EQ(voice.timeMs(), pausedAt) << "paused time must not move";

    voice.setTimeMs(1234.0);
    // Read before anything is rendered: a seek on a paused voice must show at once, not at the
    // next mix.
    EXPECT_NEAR(voice.timeMs(), 1234.0, 0.1);
    render(voice, STEP * 5);
    EXPECT_NEAR(voice.timeMs(), 1234.0, 0.1);
    EXPECT_TRUE(voice.paused());

    voice.resume();
    render(voice, STEP);
    EXPECT_NEAR(voice.timeMs(), 1244.0, 10.0);
}

TEST_F(LoopbackTest, SeekWhilePlayingJumps) {
    Voice voice;
    voice.setBuffer(tone(2.0));
    voice.play();
    render(voice, STEP * 3);
    voice.setTimeMs(800.0);
    render(voice, STEP);
    EXPECT_NEAR(voice.timeMs(), 810.0, 10.0);
}

TEST_F(LoopbackTest, LoopingWrapsTimeAndReportsIt) {
    Voice voice;
    voice.setBuffer(tone(0.2));
    voice.setLooping(true);
    voice.play();
    Voice::Event e = render(voice, RATE * 3 / 10);  // 300 ms into a 200 ms sound
    // The wrap comes near step 20 of 30, and render carries the event past the quiet polls after
    // it. The time left over is 300 - 200 = 100 ms.
    EXPECT_EQ(e, Voice::Event::Looped);
    EXPECT_TRUE(voice.playing());
    EXPECT_NEAR(voice.timeMs(), 100.0, 10.0);
}

TEST_F(LoopbackTest, StopRewinds) {
    Voice voice;
    voice.setBuffer(tone(1.0));
    voice.play();
    render(voice, STEP * 10);
    voice.stop();
    EXPECT_FALSE(voice.playing());
    EXPECT_EQ(voice.timeMs(), 0.0);
    EXPECT_EQ(render(voice, STEP * 3), Voice::Event::None) << "a stopped voice never reports completion";
}

TEST_F(LoopbackTest, GainAndPanShapeTheOutput) {
    Voice voice;
    voice.setBuffer(tone(1.0));
    voice.play();
    // Two steps are rendered after each change and the output of the last one is measured, so the
    // step right after the change does not count.
    render(voice, STEP * 2);
    double full = energy(AudioDevice::instance().rendered(), 0);

    voice.setGain(0.0f);
    render(voice, STEP * 2);
    // Energy goes with the square of amplitude, so this bound means under a hundredth of the
    // level. It is not zero because the device's dither leaves a little noise.
    EXPECT_LT(energy(AudioDevice::instance().rendered(), 0), full * 1e-4);

    voice.setGain(1.0f);
    voice.setPan(-1.0f);
    render(voice, STEP * 2);
    const auto& left = AudioDevice::instance().rendered();
    EXPECT_GT(energy(left, 0), 10.0 * energy(left, 1));

    voice.setPan(1.0f);
    render(voice, STEP * 2);
    const auto& right = AudioDevice::instance().rendered();
    EXPECT_GT(energy(right, 1), 10.0 * energy(right, 0));
}

TEST_F(LoopbackTest, StereoSoundPansToo) {
    Voice voice;
    voice.setBuffer(tone(1.0, 2));
    // Panning a two-channel source has to quiet its own left channel, not just place a mono
    // signal.
    voice.setPan(1.0f);
    voice.play();
    render(voice, STEP * 2);
    const auto& out = AudioDevice::instance().rendered();
    EXPECT_GT(energy(out, 1), 10.0 * energy(out, 0));
}

TEST_F(LoopbackTest, MissingFileGivesSilentHarmlessVoice) {
    auto buffer = SoundBuffer::fromFile(dir + "/nothing-here.ogg");
    // A failed load still returns a buffer, an empty one, and leaves no cache entry under that
    // path.
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->empty());
    EXPECT_FALSE(SoundBuffer::isCached(dir + "/nothing-here.ogg"));

    Voice voice;
    voice.setBuffer(buffer);
    voice.setPitch(2.0f);
    voice.setGain(0.5f);
    voice.setPan(0.3f);
    voice.setLooping(true);
    // With an empty buffer play does not take effect, so the seek, pause and resume after it act
    // on a voice that never started.
    voice.play(100.0);
    voice.setTimeMs(50.0);
    voice.pause();
    voice.resume();
    EXPECT_FALSE(voice.playing());
    EXPECT_EQ(render(voice, STEP), Voice::Event::None);
    EXPECT_EQ(voice.lengthMs(), 0.0);
    voice.stop();

    Voice none;  // no buffer at all
    none.play();
    none.setTimeMs(10.0);
    EXPECT_EQ(none.timeMs(), 0.0);
    EXPECT_EQ(none.poll(0.1), Voice::Event::None);
}

TEST_F(LoopbackTest, ClosingTheDeviceLeavesVoicesRunningSilently) {
    Voice voice;
    voice.setBuffer(tone(0.5));
    voice.play();
    render(voice, STEP * 10);
    AudioDevice::instance().close();
    double at = voice.timeMs();
    EXPECT_NEAR(at, 100.0, 10.0);
    // With the device gone, the seconds passed to poll drive the clock: 100 ms plus 0.1 s gives
    // 200, and a further 0.4 s passes the 500 ms end. TearDown closes the device a second time, so
    // close must accept that.
    EXPECT_EQ(voice.poll(0.1), Voice::Event::None);
    EXPECT_NEAR(voice.timeMs(), at + 100.0, 1.0);
    EXPECT_EQ(voice.poll(0.4), Voice::Event::Finished);
    EXPECT_FALSE(voice.playing());
}

TEST(SilentVoice, RunsOnItsOwnClockWithoutDevice) {
    // After a device has been opened and closed, voices do not reach for another one.
    AudioDevice::instance().openLoopback();
    AudioDevice::instance().close();
    Voice voice;
    voice.setBuffer(SoundBuffer::fromPcm(sineTone(1.0, 440.0, 22050, 1)));
    voice.setPitch(2.0f);
    voice.play();
    ASSERT_FALSE(AudioDevice::instance().isOpen());
    EXPECT_EQ(voice.poll(0.25), Voice::Event::None);
    // A quarter second at pitch 2 covers 500 ms of sound. The poll while paused adds nothing, and
    // 0.3 s more would reach 1100 ms, past the end.
    EXPECT_NEAR(voice.timeMs(), 500.0, 0.5);
    voice.pause();
    voice.poll(1.0);
    EXPECT_NEAR(voice.timeMs(), 500.0, 0.5);
    voice.resume();
    EXPECT_EQ(voice.poll(0.3), Voice::Event::Finished);
}

}  // namespace

// On a device that mixes on its own thread (the null output here), voices asked to start in one
// frame start on one sample, even when the mixer ran between the two calls.
TEST(RealDevice, VoicesStartedInOneFrameStartTogether) {
    AudioDevice& device = AudioDevice::instance();
    ASSERT_TRUE(device.openDefault());
    ASSERT_FALSE(device.isLoopback());
    auto buffer = SoundBuffer::fromPcm(sineTone(3.0, 440.0, RATE, 2));
    {
        // The inner scope destroys the voices before the device is closed.
        Voice music, vocals;
        music.setBuffer(buffer);
        vocals.setBuffer(buffer);
        music.play();
        // Lets the mixer run between the two calls. If play took effect at once, music would lead
        // by about 80 ms, far outside the 5 ms allowed below; flushStarts is what releases both.
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        vocals.play();
        device.flushStarts();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double a = music.timeMs();
        const double b = vocals.timeMs();
        // Without this check two clocks stuck at zero would also count as together.
        EXPECT_GT(a, 20.0) << "the null device mixes in real time";
        EXPECT_NEAR(a, b, 5.0);

        // A resume of both is one start too.
        music.pause();
        vocals.pause();
        music.resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        vocals.resume();
        device.flushStarts();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_NEAR(music.timeMs(), vocals.timeMs(), 5.0);
    }
    device.close();
}

// A real output plays what was mixed some time ago (the null output here reports about 47 ms);
// the time is what is heard, so it trails the mixer by that latency. A loopback device is heard
// as it renders: there the two agree.
TEST(RealDevice, TimeIsWhatIsHeardNotWhatIsMixed) {
    AudioDevice& device = AudioDevice::instance();
    ASSERT_TRUE(device.openDefault());
    ASSERT_TRUE(device.reportsLatency());
    auto buffer = SoundBuffer::fromPcm(sineTone(3.0, 440.0, RATE, 1));
    {
        Voice music;
        music.setBuffer(buffer);
        music.play(500);
        device.flushStarts();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        // Heard is read before mixed, so a mix that lands between the two reads can only widen the
        // gap.
        const double heard = music.timeMs();
        const double mixed = music.mixedTimeMs();
        EXPECT_GT(mixed - heard, 10.0) << "heard " << heard << " mixed " << mixed;
        EXPECT_LT(mixed - heard, 200.0);
        EXPECT_GE(heard, 500.0);
        // Paused, nothing more is mixed: the time is where mixing stopped, and holds.
        music.pause();
        const double held = music.timeMs();
        // The mixer may have moved on since mixed was read, so the held time can be later but not
        // earlier.
        EXPECT_GE(held, mixed);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_DOUBLE_EQ(music.timeMs(), held);
    }
    device.close();

    ASSERT_TRUE(device.openLoopback(RATE, 2));
    EXPECT_FALSE(device.reportsLatency());
    {
        Voice music;
        music.setBuffer(buffer);
        music.play(500);
        // A tenth of a second takes the voice from 500 to 600 ms. There is no poll here, so the
        // time must be right from rendering alone.
        device.renderSamples(RATE / 10);
        EXPECT_DOUBLE_EQ(music.timeMs(), music.mixedTimeMs());
        EXPECT_NEAR(music.timeMs(), 600.0, 0.1);
    }
    device.close();
}
