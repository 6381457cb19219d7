// The cut-scene player through the game's own frame loop, on a clip the build draws and encodes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Paths.h"
#include "flixel/FlxSprite.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxState.h"
#include "support/GameHarness.h"
#include "support/TraceCapture.h"
#include "video/VideoHandler.h"

namespace fs = std::filesystem;

namespace {

constexpr int W = 320;
constexpr int H = 180;
// Has neither red nor blue in it, so it passes neither reddish nor bluish and cannot be taken for
// the clip.
constexpr uint32_t GREEN = 0xFF00C000;

// A screen that is all green, so that the video's picture shows where it covers it.
class GreenState : public FlxState {
public:
    void create() override {
        auto s = std::make_shared<FlxSprite>();
        s->makeGraphic(W, H, GREEN);
        add(s);
    }
};

bool reddish(uint32_t c) { return ((c >> 16) & 0xFF) > 150 && (c & 0xFF) < 90 && ((c >> 8) & 0xFF) < 90; }
bool bluish(uint32_t c) { return (c & 0xFF) > 150 && ((c >> 16) & 0xFF) < 90 && ((c >> 8) & 0xFF) < 90; }

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = GameHarness::start<GreenState>(W, H);
        // One frame puts the green screen up before a test begins.
        harness->step();
    }
    void TearDown() override {
        // The video goes before the game it plays over, also when a failed assertion has left it
        // playing.
        if (video) video->destroy();
        video.reset();
        harness.reset();
    }
    // Copies the generated clip into the test's mod folder, where Paths finds it first.
    std::string installClip() {
        const std::string clip = GRIMTUNE_TEST_VIDEO;
        // An empty result tells the caller to skip the test.
        if (clip.empty() || !fs::exists(clip)) return "";
        fs::create_directories("mods/videos");
        fs::copy_file(clip, "mods/videos/cutscene.mp4", fs::copy_options::overwrite_existing);
        return Paths::video("cutscene");
    }
    // Frames in step with the wall clock, which the decoder follows, until `done` or 10 s.
    template <class Done> void runUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Running out of time is no failure here: the loop just ends, so callers must check
        // afterwards that what they waited for has happened.
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            harness->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Samples the pixel at (160, 100), a little below the middle of the screen.
    uint32_t centre() { return harness->pixel(W / 2, H / 2 + 10); }

    std::unique_ptr<GameHarness> harness;
    // Each test gets its own handler, as the test framework builds a new fixture for each one.
    std::shared_ptr<VideoHandler> video = std::make_shared<VideoHandler>();
    int finished = 0;
};

}  // namespace

TEST_F(VideoTest, PlaysOverTheGameToItsEndThenFinishesOnce) {
    if (!VideoHandler::available()) GTEST_SKIP() << "this build plays no video";
    const std::string path = installClip();
    if (path.empty()) GTEST_SKIP() << "no test clip (ffmpeg missing at build time)";
    EXPECT_EQ(path, "mods/videos/cutscene.mp4");
    video->finishCallback = [&] { ++finished; };
    video->playVideo(path);
    ASSERT_TRUE(video->isPlaying());
    bool sawRed = false, sawBlueAfterRed = false;
    // The condition doubles as the sampler: it looks at the picture after every frame and stops
    // the loop once the callback has run.
    runUntil([&] {
        const uint32_t c = centre();
        if (reddish(c)) sawRed = true;
        // Blue counts only after red has been seen, which checks the order of the two halves as
        // well.
        if (sawRed && bluish(c)) sawBlueAfterRed = true;
        return finished > 0;
    });
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(sawRed) << "the first half of the clip is red";
    EXPECT_TRUE(sawBlueAfterRed) << "the second half is blue";
    EXPECT_FALSE(video->isPlaying());
    // Further frames would bring out a second call of the callback.
    harness->step(3);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(rgbNear(centre(), GREEN)) << "the picture goes with the video";
    EXPECT_TRUE(harness->game().overlays.empty());
}

TEST_F(VideoTest, AcceptSkipsOnlyWhenAllowed) {
    if (!VideoHandler::available()) GTEST_SKIP() << "this build plays no video";
    const std::string path = installClip();
    if (path.empty()) GTEST_SKIP() << "no test clip (ffmpeg missing at build time)";
    video->finishCallback = [&] { ++finished; };
    video->canSkip = false;
    video->playVideo(path);
    // Waits for the picture, so that the key press meets a video that is really showing.
    runUntil([&] { return reddish(centre()); });
    ASSERT_TRUE(reddish(centre()));
    harness->tapKey(SDLK_RETURN);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(video->isPlaying());

    video->canSkip = true;
    // The key stays down over a single frame, and that frame alone must end the video and call the
    // callback.
    harness->keyDown(SDLK_RETURN);
    harness->step();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(video->isPlaying());
    harness->keyUp(SDLK_RETURN);
    harness->step();
    EXPECT_TRUE(rgbNear(centre(), GREEN));
}

TEST_F(VideoTest, LeavingTheScreenStopsTheVideoWithoutItsCallback) {
    if (!VideoHandler::available()) GTEST_SKIP() << "this build plays no video";
    const std::string path = installClip();
    if (path.empty()) GTEST_SKIP() << "no test clip (ffmpeg missing at build time)";
    video->finishCallback = [&] { ++finished; };
    video->playVideo(path);
    FlxG::switchState(std::make_shared<GreenState>());
    // The switch is only requested above; the frames here carry it out.
    harness->step(2);
    EXPECT_FALSE(video->isPlaying());
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(harness->game().overlays.empty());
}

// Whatever the build: a file that cannot be played is skipped with a trace naming it.
TEST_F(VideoTest, AVideoThatCannotPlayFinishesAtOnce) {
    // Unlike the other paths below, this one is a file that exists but holds no video.
    harness->folder().writeFile("mods/videos/broken.mp4", "not a video at all");
    struct Case {
        std::string path;
        // Whether finishCallback is set before playVideo or only after it has returned.
        bool callbackFirst;
    };
    // Covers a missing file, an undecodable one and a folder. The missing file is tried twice,
    // with the callback set early and late.
    const Case cases[] = {
        {"mods/videos/none.mp4", true},
        {"mods/videos/none.mp4", false},
        {"mods/videos/broken.mp4", true},
        {"mods/videos", true},
    };
    for (const Case& c : cases) {
        finished = 0;
        TraceCapture capture;
        // The second case sets nothing here although the first has set a callback. Its expected
        // count of 0 therefore also requires that finishing uses the callback up.
        if (c.callbackFirst) video->finishCallback = [&] { ++finished; };
        video->playVideo(c.path);
        const std::string out = capture.text();
        EXPECT_NE(out.find("missing video \"" + c.path + "\""), std::string::npos) << out;
        EXPECT_FALSE(video->isPlaying()) << c.path;
        if (c.callbackFirst) {
            EXPECT_EQ(finished, 1) << c.path << ": at once";
        } else {
            EXPECT_EQ(finished, 0);
            // The failure was known before there was a callback, so the finish has to wait for
            // this one and reach it in the next frame.
            video->finishCallback = [&] { ++finished; };
            harness->step();
            EXPECT_EQ(finished, 1) << c.path << ": in the next frame";
        }
        // One more frame shows that the finish is not delivered again.
        harness->step();
        EXPECT_EQ(finished, 1) << c.path << ": once";
        EXPECT_TRUE(harness->game().overlays.empty());
    }
}
