// The music clock over a whole song: three minutes on the loopback device, whose sample clock
// runs apart from the frame clock (as a sound card's crystal does), so a clock that counted
// frames would drift away from what is heard.
#include "audio/AudioDevice.h"
#include "audio/SoundBuffer.h"
#include "audio/Voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int RATE = 44100;

TEST(LongPlayClock, MusicTimeStaysOnThePlayedSamplesForThreeMinutes) {
    ASSERT_TRUE(AudioDevice::instance().openLoopback(RATE, 2));
    {
        constexpr double PITCH = 1.25;
        constexpr double FRAME = 1.0 / 60.0;
        // 0.2 % more samples per frame than the frame time holds.
        const int samplesPerFrame = int(std::lround(FRAME * RATE * 1.002));
        PcmData pcm;
        pcm.channels = 1;
        pcm.sampleRate = RATE;
        pcm.samples.assign(size_t(240 * RATE), 0);
        Voice music;
        music.setBuffer(SoundBuffer::fromPcm(std::move(pcm)));
        music.setPitch(PITCH);
        music.play();
        AudioDevice::instance().flushStarts();
        long long played = 0;
        double worst = 0;
        while (played < 180LL * RATE) {
            AudioDevice::instance().renderSamples(samplesPerFrame);
            played += samplesPerFrame;
            music.poll(FRAME);
            const double heardMs = played * PITCH * 1000.0 / RATE;
            worst = std::max(worst, std::abs(music.timeMs() - heardMs));
        }
        EXPECT_TRUE(music.playing());
        EXPECT_LT(worst, 1.0);
    }
    AudioDevice::instance().close();
}

}  // namespace
