// The song clock as gameplay uses it, through the game's own frame loop: the music and a vocal
// track started in one frame, read back from the loopback device's output sample by sample.
#include "ToneFiles.h"

#include "audio/AudioDevice.h"
#include "audio/SoundBuffer.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "flixel/system/FlxSubState.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int RATE = 44100;
constexpr int FRAME_SAMPLES = 735;  // one 1/60 s frame
constexpr int THRESHOLD = 8000;

// Silence with one short loud click at `clickMs`, so that the moment it is heard can be found.
std::shared_ptr<SoundBuffer> clickTrack(double seconds, double clickMs) {
    PcmData pcm;
    pcm.channels = 1;
    pcm.sampleRate = RATE;
    pcm.samples.assign(size_t(seconds * RATE), 0);
    const size_t at = size_t(clickMs * RATE / 1000.0);
    for (size_t i = at; i < at + RATE * 3 / 1000 && i < pcm.samples.size(); ++i) pcm.samples[i] = 20000;
    return SoundBuffer::fromPcm(std::move(pcm));
}

template <class Base> class Hooked : public Base {
public:
    std::function<void()> onUpdate;
    void update(double elapsed) override {
        Base::update(elapsed);
        if (onUpdate) {
            auto f = std::move(onUpdate);
            onUpdate = nullptr;
            f();
        }
    }
};

using PauseMenu = Hooked<FlxSubState>;

// Pauses its sounds as it opens a pause menu and resumes them when the menu closes, as the
// gameplay screen does.
class SongState : public Hooked<FlxState> {
public:
    void pause() {
        openSubState(menu = std::make_shared<PauseMenu>());
        FlxG::sound->pause();
    }
    void closeSubState() override {
        Hooked<FlxState>::closeSubState();
        FlxG::sound->resume();
    }
    std::shared_ptr<PauseMenu> menu;
};

class GameplayClock : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AudioDevice::instance().openLoopback(RATE, 2));
        harness = std::make_unique<GameHarness>(
            [this] {
                state = std::make_shared<SongState>();
                return state;
            },
            320, 180);
        harness->step();
    }
    void TearDown() override {
        harness.reset();
        AudioDevice::instance().close();
    }
    // Runs `f` inside the next frame's update, as the gameplay state would.
    void inFrame(std::function<void()> f) {
        state->onUpdate = std::move(f);
        frame();
    }
    // One frame of the loop, then one frame of heard sound. Returns the first sample of this
    // frame's output at which a click begins, or -1.
    int frame() {
        harness->step();
        AudioDevice::instance().renderSamples(FRAME_SAMPLES);
        const auto& out = AudioDevice::instance().rendered();
        int onset = -1;
        for (int i = 0; i < FRAME_SAMPLES; ++i) {
            const bool loud = std::abs(int(out[size_t(i) * 2])) > THRESHOLD;
            if (loud && !inClick && onset < 0) onset = i;
            inClick = loud;
        }
        return onset;
    }
    // The device dithers its 16-bit output, so silence is a few steps of noise, not zero.
    bool heard() const {
        for (auto s : AudioDevice::instance().rendered())
            if (std::abs(int(s)) > 64) return true;
        return false;
    }

    std::unique_ptr<GameHarness> harness;
    std::shared_ptr<SongState> state;
    bool inClick = false;
};

}  // namespace

TEST_F(GameplayClock, MusicAndVocalsStayWithinAMillisecondOfWhatIsHeard) {
    constexpr double PITCH = 1.25;
    std::shared_ptr<FlxSound> vocals;
    int completions = 0;
    inFrame([&] {
        vocals = std::make_shared<FlxSound>();
        vocals->loadEmbedded(clickTrack(1.6, 1200));
        FlxG::sound->list.add(vocals);
        FlxG::sound->playMusic(clickTrack(1.5, 1000), 1, false);
        FlxG::sound->music->onComplete = [&] { ++completions; };
        FlxG::sound->music->setPitch(PITCH);
        vocals->setPitch(PITCH);
        vocals->play();
    });
    auto music = FlxG::sound->music;
    ASSERT_TRUE(music && music->playing() && vocals->playing());
    for (int i = 0; i < 10; ++i) frame();
    // The frame that started them was heard too.
    EXPECT_NEAR(music->time(), 11 * FRAME_SAMPLES * PITCH * 1000.0 / RATE, 1.0);
    // Moved while playing, both at once.
    inFrame([&] {
        music->setTime(700);
        vocals->setTime(700);
    });

    // Where each click was heard, by the clock read at the start of the frame that played it.
    double musicClickHeard = -1, vocalsClickHeard = -1;
    for (int i = 0; i < 40 && vocalsClickHeard < 0; ++i) {
        const double musicClock = music->time();
        const double vocalsClock = vocals->time();
        ASSERT_NEAR(musicClock, vocalsClock, 1.0) << "frame " << i;
        const int onset = frame();
        if (onset < 0) continue;
        if (musicClickHeard < 0) musicClickHeard = musicClock + onset * PITCH * 1000.0 / RATE;
        else vocalsClickHeard = vocalsClock + onset * PITCH * 1000.0 / RATE;
    }
    EXPECT_NEAR(musicClickHeard, 1000.0, 1.0);
    EXPECT_NEAR(vocalsClickHeard, 1200.0, 1.0);

    // A sub-state pauses the game's sounds: the clock holds and nothing is heard.
    inFrame([&] { state->pause(); });
    const double held = music->time();
    for (int i = 0; i < 10; ++i) {
        frame();
        EXPECT_FALSE(heard());
    }
    EXPECT_DOUBLE_EQ(music->time(), held);
    EXPECT_FALSE(vocals->playing());
    state->menu->onUpdate = [&] { state->menu->close(); };
    frame();
    EXPECT_NEAR(music->time(), held + FRAME_SAMPLES * PITCH * 1000.0 / RATE, 1.0);
    EXPECT_NEAR(music->time(), vocals->time(), 1.0);

    for (int i = 0; i < 60 && completions == 0; ++i) frame();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(music->playing());
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(completions, 1);
}

TEST_F(GameplayClock, MusicPersistsAcrossScreensAndFadesOut) {
    std::shared_ptr<FlxSound> vocals;
    inFrame([&] {
        FlxG::sound->playMusic(SoundBuffer::fromPcm(sineTone(3.0, 440.0, RATE, 1)), 1, true);
        vocals = FlxG::sound->load(SoundBuffer::fromPcm(sineTone(3.0, 660.0, RATE, 1)));
        vocals->play();
    });
    auto music = FlxG::sound->music;
    FlxG::switchState(std::make_shared<SongState>());
    frame();
    EXPECT_EQ(FlxG::sound->music, music);
    EXPECT_TRUE(music->playing());
    EXPECT_FALSE(vocals->exists) << "a sound of the old screen goes with it";
    EXPECT_TRUE(heard());

    music->fadeOut(0.25);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_DOUBLE_EQ(music->volume(), 0.0);
    EXPECT_FALSE(heard());
    music->fadeIn(0.25, 0, 0.5);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_DOUBLE_EQ(music->volume(), 0.5);
    EXPECT_TRUE(heard());
}
