/*
 * Drives sounds, music, fades, volume keys and the volume tray through a front end that plays into
 * a loopback device. Time moves when a test calls frame(), which renders 10 ms of audio and then
 * updates tweens and the front end, so results don't hang on the wall clock. Positions are checked
 * in milliseconds, mostly with a frame of slack, and loudness by the energy of the rendered
 * output. The device, the global tween manager, the buffer cache and the FlxG pointers are shared
 * by the whole process, so the fixture sets them up and cleans up after each test.
 */
#include "ToneFiles.h"

#include "audio/AudioDevice.h"
#include "audio/SoundBuffer.h"
#include "core/FlxSave.h"
#include "core/Reflect.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/tweens/FlxTweenManager.h"
#include "input/FlxKeyboard.h"
#include "support/TraceCapture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// The tones and the device share this rate, so at pitch 1 one rendered sample frame uses up one
// frame of the tone.
constexpr int RATE = 44100;
constexpr double FRAME = 0.01;  // seconds per test frame: 441 sample frames

// Gives each test a new front end, keyboard and folder, and points FlxG at the first two.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AudioDevice::instance().openLoopback(RATE, 2));
        dir = makeTempDir("flxsound");
        front = std::make_unique<FlxSoundFrontEnd>();
        FlxG::sound = front.get();
        FlxG::keys = &keyboard;
        // The manager is global, so a tween left by an earlier test would otherwise run on in this
        // one.
        FlxTween::globalManager->clear();
    }
    void TearDown() override {
        // Sounds are destroyed while the device is still open, and the cached buffers and their
        // files go last.
        front->destroyNonPersistent(true);
        FlxTween::globalManager->clear();
        FlxG::keys = nullptr;
        front.reset();
        // One test points this at a FlxSave on its own stack, which is gone by now, so the default
        // has to be put back.
        FlxSoundTray::saveSlot = &FlxG::save;
        AudioDevice::instance().close();
        SoundBuffer::uncache(dir);
        std::filesystem::remove_all(dir);
    }

    std::string oggTone(const std::string& name, double seconds, int channels = 2) {
        std::string path = dir + "/" + name;
        writeOgg(path, sineTone(seconds, 440.0, RATE, channels));
        return path;
    }

    // One game frame: input settles, audio renders, tweens run, the front end updates.
    void frame(double elapsed = FRAME) {
        keyboard.update();
        // Audio comes before the front end's update, so that update sees the positions and endings
        // of this frame. Rounding keeps a product just below 441 from being cut to 440.
        AudioDevice::instance().renderSamples(static_cast<int>(std::lround(elapsed * RATE)));
        FlxTween::globalManager->update(elapsed);
        front->update(elapsed);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Sums the squares of the left samples, which are the even entries of the interleaved stereo
    // output. The mute test relies on rendered() holding recent output, not the whole run, since
    // an old loud part would hide the silence.
    double leftEnergy() const {
        double sum = 0;
        const auto& out = AudioDevice::instance().rendered();
        for (std::size_t i = 0; i < out.size(); i += 2) sum += double(out[i]) * out[i];
        return sum;
    }
    // Press and release each get a frame of their own, so a tap takes 20 ms and the next tap of
    // the same key counts as a new press.
    void tapKey(SDL_Keycode key, SDL_Scancode scan) {
        keyboard.handleKeyDown(key, scan, false);
        frame();
        keyboard.handleKeyUp(key, scan);
        frame();
    }

    std::string dir;
    FlxKeyboard keyboard;
    std::unique_ptr<FlxSoundFrontEnd> front;
};

TEST_F(SoundTest, OggMusicClockFollowsTheDevice) {
    front->playMusic(oggTone("music.ogg", 3.0), 1.0, false);
    ASSERT_NE(front->music, nullptr);
    EXPECT_NEAR(front->music->length(), 3000.0, 0.1);
    EXPECT_TRUE(front->music->playing());
    EXPECT_TRUE(front->music->persist);
    for (int i = 1; i <= 150; ++i) {
        frame();
        // The clock may be up to one 10 ms frame off at each step, but the error must not grow
        // over the 1.5 s.
        ASSERT_NEAR(front->music->time(), i * 10.0, 10.0) << "frame " << i;
    }
    EXPECT_GT(leftEnergy(), 0.0);
}

TEST_F(SoundTest, PlayMusicReusesTheTrackAndResetsIt) {
    front->playMusic(oggTone("a.ogg", 1.0), 0.5, true);
    auto first = front->music;
    // Pitch and handler are changed, as the volume was above, so that the second playMusic has
    // something to reset.
    first->setPitch(2.0);
    first->onComplete = [] {};
    frames(10);
    front->playMusic(oggTone("b.ogg", 2.0));
    EXPECT_EQ(front->music, first);
    EXPECT_DOUBLE_EQ(first->pitch(), 1.0);
    EXPECT_DOUBLE_EQ(first->volume(), 1.0);
    EXPECT_TRUE(first->looped);
    EXPECT_FALSE(static_cast<bool>(first->onComplete));
    EXPECT_NEAR(first->length(), 2000.0, 0.1);
    frame();
    EXPECT_NEAR(first->time(), 10.0, 10.0);
}

TEST_F(SoundTest, PitchTwoHalvesThePlayingTime) {
    int completions = 0;
    auto sound = front->play(oggTone("t.ogg", 1.0), 1.0, false, false, [&] { ++completions; });
    sound->setPitch(2.0);
    int n = 0;
    // The limit is six times the expected 50 frames and ends the loop if the sound doesn't stop.
    while (sound->playing() && n < 300) {
        frame();
        ++n;
    }
    // 1000 ms at double speed take 500 ms, give or take two frames.
    EXPECT_NEAR(n * 10.0, 500.0, 20.0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(sound->time(), 0.0);
}

TEST_F(SoundTest, SeekWhilePausedThenResume) {
    auto sound = front->load(oggTone("t.ogg", 2.0));
    sound->play();
    frames(20);
    sound->pause();
    EXPECT_FALSE(sound->playing());
    // A seek while paused has to hold still: the next 200 ms of rendering must not move it from
    // 1500.
    sound->setTime(1500.0);
    frames(20);
    EXPECT_NEAR(sound->time(), 1500.0, 0.1);
    sound->play();  // not forced: resumes where it was
    frame();
    EXPECT_NEAR(sound->time(), 1510.0, 10.0);
    // Forcing restarts a sound that is already playing, here from 250 ms, so one frame later it
    // stands near 260.
    sound->play(true, 250.0);
    frame();
    EXPECT_NEAR(sound->time(), 260.0, 10.0);
}

// Scripts pass whole numbers as Ints and leave trailing arguments out.
TEST_F(SoundTest, PlayByNameTakesAnyNumberForThePosition) {
    auto sound = front->load(oggTone("t.ogg", 2.0));
    Dynamic byName = dynamicOf(sound);
    // The Int 500 has to be converted to the floating-point start time. If it were dropped, the
    // clock would show about 10 instead of 510.
    Reflect::callMethod(byName, "play", {Dynamic(true), Dynamic(500)});
    frame();
    EXPECT_NEAR(sound->time(), 510.0, 10.0);
    // Without a position the start is 0, not the place the sound had reached.
    Reflect::callMethod(byName, "play", {Dynamic(true)});
    frame();
    EXPECT_NEAR(sound->time(), 10.0, 10.0);
}

TEST_F(SoundTest, OneShotSoundsCompleteAndLeaveTheList) {
    bool done = false;
    auto sound = front->play(oggTone("t.ogg", 0.1), 1.0, false, true, [&] { done = true; });
    EXPECT_TRUE(front->list.contains(sound));
    // 150 ms outlast the 100 ms tone, so the sound finishes and destroys itself. The test's own
    // pointer keeps the object in memory, marked as no longer existing.
    frames(15);
    EXPECT_TRUE(done);
    EXPECT_FALSE(sound->exists);
    EXPECT_FALSE(front->list.contains(sound));
    // Safe to touch after destruction.
    sound->play();
    sound->setVolume(0.3);
    EXPECT_FALSE(sound->playing());
}

TEST_F(SoundTest, LoopingWrapsTimeAndCompletesEachLoop) {
    int loops = 0;
    // The sound is told to loop and to start at once, so no play() follows.
    auto sound = front->load(oggTone("loop.ogg", 0.2), 1.0, true, false, true, [&] { ++loops; });
    frames(30);  // 300 ms into a 200 ms loop
    EXPECT_EQ(loops, 1);
    EXPECT_TRUE(sound->playing());
    // 300 ms less one 200 ms loop leaves 100. The next 200 ms reach 500 in total, past the second
    // wrap at 400.
    EXPECT_NEAR(sound->time(), 100.0, 12.0);
    frames(20);
    EXPECT_EQ(loops, 2);
}

TEST_F(SoundTest, LoopRestartsFromTheTopWhenItsCallbackPausedIt) {
    // The completion handler pauses the track; a looping track plays on from its start anyway.
    std::shared_ptr<FlxSound> music;
    front->playMusic(oggTone("loop.ogg", 0.2), 1.0, true);
    music = front->music;
    music->onComplete = [&] { music->pause(); };
    // 250 ms pass the loop's end at 200, where the handler pauses the track. Playing on puts it
    // near 50 ms.
    frames(25);
    EXPECT_TRUE(music->playing());
    EXPECT_LT(music->time(), 60.0);
}

TEST_F(SoundTest, EmptySoundTakesEveryCallHarmlessly) {
    FlxSound empty;
    empty.play();
    empty.play(true, 500.0);
    empty.pause();
    empty.resume();
    empty.setTime(123.0);
    // With no samples there is no length to limit the position to, so the value comes back as it
    // was set.
    EXPECT_DOUBLE_EQ(empty.time(), 123.0);
    empty.setVolume(0.5);
    empty.setPitch(1.5);
    empty.setPan(-0.5);
    empty.fadeIn(0.1);
    empty.fadeOut(0.1);
    // 200 ms outlast both fades, so a tween still tied to the sound would run to its end before
    // destroy().
    frames(20);
    empty.stop();
    EXPECT_FALSE(empty.playing());
    EXPECT_EQ(empty.length(), 0.0);
    EXPECT_EQ(empty.buffer(), nullptr);
    // Destroying twice, with a play() between, has to be harmless, since scripts can hold on to a
    // dead sound.
    empty.destroy();
    empty.play();
    empty.destroy();
}

TEST_F(SoundTest, MissingOrCorruptFileGivesASilentSound) {
    { std::ofstream(dir + "/corrupt.ogg") << "OggS but not really"; }
    // The corrupt file starts with the Ogg signature, so it can pass for Ogg by its first four
    // bytes and has to be caught further in.
    for (std::string name : {"missing.ogg", "corrupt.ogg"}) {
        bool done = false;
        auto sound = front->play(dir + "/" + name, 1.0, false, true, [&] { done = true; });
        ASSERT_NE(sound, nullptr);
        EXPECT_FALSE(sound->playing()) << name;
        EXPECT_FALSE(sound->hasData());
        EXPECT_EQ(sound->length(), 0.0);
        sound->setTime(10);
        sound->pause();
        sound->resume();
        frames(5);
        // A sound that didn't start doesn't complete either, so code waiting for onComplete isn't
        // called for a missing file.
        EXPECT_FALSE(done);
    }
    // Music still gets an object when its file is missing, so callers can use front->music without
    // a null check.
    front->playMusic(dir + "/missing.ogg");
    ASSERT_NE(front->music, nullptr);
    EXPECT_FALSE(front->music->playing());
    EXPECT_EQ(front->music->time(), 0.0);
}

TEST_F(SoundTest, FadeInReachesItsTargetAndIsInspectable) {
    auto sound = front->load(oggTone("t.ogg", 2.0));
    bool faded = false;
    sound->fadeIn(0.5, 0.0, 0.8, [&](FlxTween&) { faded = true; });
    EXPECT_TRUE(sound->playing()) << "fading in starts the sound";
    ASSERT_NE(sound->fadeTween, nullptr);
    // Halfway through the 500 ms fade a steady rise to 0.8 stands at 0.4, and the bounds leave 0.2
    // on either side.
    frames(25);
    EXPECT_GT(sound->volume(), 0.2);
    EXPECT_LT(sound->volume(), 0.6);
    EXPECT_TRUE(sound->fadeTween->active);
    frames(30);
    EXPECT_NEAR(sound->volume(), 0.8, 1e-9);
    EXPECT_TRUE(faded);
    // The finished tween stays in fadeTween, so its state can still be read.
    EXPECT_TRUE(sound->fadeTween->finished);
}

TEST_F(SoundTest, FadeOutReplacesAFadeAndCancelHoldsTheVolume) {
    auto sound = front->load(oggTone("t.ogg", 3.0));
    sound->play();
    sound->fadeIn(1.0);
    // Keeps the first tween alive after fadeOut puts another in its place, so its end can be
    // checked.
    auto first = sound->fadeTween;
    frames(50);
    sound->fadeOut(1.0, 0.0);
    EXPECT_TRUE(first->finished) << "the running fade was cancelled";
    frames(50);
    double mid = sound->volume();
    EXPECT_GT(mid, 0.0);
    // Cancelling leaves the volume where the fade had brought it and doesn't jump to the target.
    sound->fadeTween->cancel();
    sound->fadeTween = nullptr;
    frames(20);
    EXPECT_DOUBLE_EQ(sound->volume(), mid);

    sound->fadeOut(0.2, 0.0);
    frames(30);
    EXPECT_EQ(sound->volume(), 0.0);
    EXPECT_TRUE(sound->playing()) << "a sound faded to silence plays on";
}

TEST_F(SoundTest, MasterVolumeAndMuteScaleWhatIsHeard) {
    auto sound = front->load(oggTone("t.ogg", 2.0, 1));
    sound->play();
    frames(3);
    double full = leftEnergy();
    front->setVolume(0.5);
    frames(3);
    // One frame holds 4.4 cycles of the 440 Hz tone, so its energy shifts a little with where it
    // starts; hence the tolerance.
    EXPECT_NEAR(leftEnergy() / full, 0.25, 0.03);  // energy goes with the square of the gain
    EXPECT_DOUBLE_EQ(sound->volume(), 1.0) << "a sound's own volume is unchanged";
    front->setMuted(true);
    frames(3);
    // A ten-thousandth of the energy means a gain below one hundredth.
    EXPECT_LT(leftEnergy(), full * 1e-4);
    front->setMuted(false);
    frames(3);
    // Muting keeps the master volume, so unmuting returns to the half set before and not to full.
    EXPECT_NEAR(leftEnergy() / full, 0.25, 0.03);
}

TEST_F(SoundTest, PauseAndFocusHandling) {
    auto a = front->load(oggTone("a.ogg", 2.0));
    auto b = front->load(oggTone("b.ogg", 2.0));
    front->playMusic(oggTone("m.ogg", 2.0));
    a->play();
    b->play();
    frames(5);
    b->pause();  // paused by the game itself

    front->onFocusLost();
    EXPECT_FALSE(a->playing());
    EXPECT_FALSE(front->music->playing());
    double at = a->time();
    frames(10);
    EXPECT_DOUBLE_EQ(a->time(), at);
    // Focus brings back what losing it had stopped. Sound b was paused before that and has to be
    // left alone.
    front->onFocus();
    EXPECT_TRUE(a->playing());
    EXPECT_TRUE(front->music->playing());
    EXPECT_FALSE(b->playing()) << "what the game had paused stays paused";

    front->pause();
    EXPECT_FALSE(a->playing());
    // Unlike onFocus(), an explicit resume() also starts b, which the game had paused by itself.
    front->resume();
    EXPECT_TRUE(a->playing());
    EXPECT_TRUE(b->playing());
}

TEST_F(SoundTest, StateSwitchKeepsOnlyPersistentSounds) {
    front->playMusic(oggTone("m.ogg", 2.0));
    auto keep = front->load(oggTone("k.ogg", 2.0));
    keep->persist = true;
    auto drop = front->load(oggTone("d.ogg", 2.0));
    drop->play();
    // The music survives without being marked here, because playMusic sets persist on it.
    front->destroyNonPersistent();
    ASSERT_NE(front->music, nullptr);
    EXPECT_TRUE(front->music->playing());
    EXPECT_TRUE(front->list.contains(keep));
    EXPECT_FALSE(front->list.contains(drop));
    EXPECT_FALSE(drop->exists);
    EXPECT_FALSE(drop->playing());
    // Updates once more while the test still holds the destroyed sound, which has to cause no
    // trouble.
    frames(2);
}

TEST_F(SoundTest, VolumeKeysChangeVolumeAndTheTraySavesOnClose) {
    // Has to come before bind(), so that the save lands in the test's folder and not among the
    // user's own data.
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    FlxSave slot;
    ASSERT_TRUE(slot.bind("main", "audio-test"));
    FlxSoundTray::saveSlot = &slot;
    // Binds a new FlxSave on each call, so it sees what has been written out and not what slot
    // merely holds in memory.
    auto stored = [&] {
        FlxSave reread;
        reread.bind("main", "audio-test");
        return reread.data;
    };
    front->volumeDownKeys = {FlxKey::MINUS};
    front->setVolume(1.0);
    tapKey(SDLK_MINUS, SDL_SCANCODE_MINUS);
    EXPECT_NEAR(front->volume(), 0.9, 1e-12);
    EXPECT_TRUE(front->soundTray.visible);
    EXPECT_EQ(front->soundTray.litBars(), 9);
    EXPECT_TRUE(Reflect::field(stored(), "volume").isNull()) << "nothing is saved while the display shows";
    // 1.5 s is long enough for the tray to hide, and hiding is what writes the volume and mute
    // state.
    frames(150);
    EXPECT_FALSE(front->soundTray.visible);
    EXPECT_NEAR(Reflect::field(stored(), "volume").asFloat(), 0.9, 1e-12);
    // The kind is checked as well, to tell a stored false from a field that was never written.
    EXPECT_EQ(Reflect::field(stored(), "mute").kind(), Dynamic::Kind::Bool);
    EXPECT_FALSE(Reflect::field(stored(), "mute").asBool());

    front->muteKeys = {FlxKey::ZERO};
    tapKey(SDLK_0, SDL_SCANCODE_0);
    EXPECT_TRUE(front->muted());
    frames(150);
    EXPECT_TRUE(Reflect::field(stored(), "mute").asBool());

    // Replaced lists take effect at once; an emptied list turns its keys off.
    front->volumeDownKeys = {};
    // Had the key still worked, it would have unmuted and lowered the volume to 0.8.
    tapKey(SDLK_MINUS, SDL_SCANCODE_MINUS);
    EXPECT_TRUE(front->muted());
    EXPECT_NEAR(front->volume(), 0.9, 1e-12);
    front->volumeUpKeys = {FlxKey::P};
    tapKey(SDLK_p, SDL_SCANCODE_P);
    EXPECT_FALSE(front->muted()) << "changing the volume unmutes";
    EXPECT_NEAR(front->volume(), 1.0, 1e-12);
}

// Follows one buffer through its life: loaded, read back, moved to a new device, and then left
// with a file that no longer matches. The samples decoded directly into file serve as the
// reference.
TEST_F(SoundTest, AFileSoundLeavesItsSamplesToTheDeviceAndReadersDecodeTheFileAgain) {
    const std::string path = oggTone("t.ogg", 0.5, 2);
    PcmData file;
    std::string error;
    ASSERT_TRUE(AudioDecoder::decodeFile(path, file, error)) << error;
    auto sound = front->load(path);
    const std::shared_ptr<SoundBuffer> buffer = sound->buffer();
    ASSERT_NE(buffer, nullptr);
    // OpenAL uses 0 for no buffer, so any other name means that the samples have been uploaded.
    EXPECT_NE(buffer->alBuffer(), 0u);
    EXPECT_FALSE(buffer->samplesHeld()) << "the device's buffer holds them";
    EXPECT_EQ(buffer->channels(), 2);
    EXPECT_EQ(buffer->sampleRate(), RATE);
    EXPECT_EQ(buffer->frames(), file.frames());

    // A reader gets the file's samples; asks while it holds them share them.
    std::shared_ptr<const PcmData> read = buffer->pcm();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->samples, file.samples);
    EXPECT_EQ(buffer->pcm(), read);
    // A weak pointer can tell when the copy is freed without keeping it alive itself.
    const std::weak_ptr<const PcmData> gone = read;
    read.reset();
    EXPECT_TRUE(gone.expired()) << "the copy lasts only as long as the reader keeps it";
    EXPECT_FALSE(buffer->samplesHeld());

    // A device opened anew gets them decoded once more, and plays them.
    AudioDevice::instance().close();
    ASSERT_TRUE(AudioDevice::instance().openLoopback(RATE, 2));
    sound->play();
    frames(10);
    EXPECT_GT(leftEnergy(), 0.0);
    EXPECT_FALSE(buffer->samplesHeld());

    // Samples made in memory have no file to come back from: they stay.
    auto made = SoundBuffer::fromPcm(file);
    // Uploading comes first, since that is the point where a buffer from a file lets go of its
    // samples.
    EXPECT_NE(made->alBuffer(), 0u);
    EXPECT_TRUE(made->samplesHeld());
    EXPECT_EQ(made->pcm()->samples, file.samples);

    // A file replaced since it was loaded is not taken for the samples the device plays.
    writeOgg(path, sineTone(0.5, 880.0, RATE, 2));
    TraceCapture trace;
    // The refusal gives null and a trace naming the file, so a reader has to be ready for null
    // even from a buffer that plays.
    EXPECT_EQ(buffer->pcm(), nullptr);
    EXPECT_TRUE(trace.has(path)) << trace.text();
    std::filesystem::remove(path);
    EXPECT_EQ(buffer->pcm(), nullptr);
}

}  // namespace
