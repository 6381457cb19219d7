/*
 * Checks the way from one screen to the next: which library becomes the current level, how pending
 * callbacks are counted, and when the loading screen gives way to its target. The counting test
 * uses a MultiCallback alone. The screen tests build a LoadingRun, which starts the game harness
 * on a LoadingState, and then step time forward until the target should be the current state.
 */
#include "paths/PathsFixture.h"

#include "LoadingState.h"
#include "Paths.h"
#include "StageData.h"

#include "flixel/FlxSprite.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "support/GameHarness.h"
#include "sys/Assets.h"

namespace {

// A target screen that records that its create() ran, so a test can tell being entered from merely
// being made.
class Arrived : public FlxState {
public:
    void create() override {
        FlxState::create();
        created = true;
    }
    bool created = false;
};

using Keys = std::vector<std::string>;

// The loading screen as first screen, over the generated assets with `loaded` libraries loaded.
struct LoadingRun {
    std::shared_ptr<Arrived> target = std::make_shared<Arrived>();
    std::shared_ptr<LoadingState> screen;
    std::unique_ptr<GameHarness> harness;

    // The lambda keeps a pointer to this object and stores the screen through it, so a LoadingRun
    // must stay where it was built. The libraries and directory are captured by copy.
    LoadingRun(const std::vector<std::string>& loaded, std::optional<std::string> directory) {
        harness = std::make_unique<GameHarness>([this, loaded, directory] {
            Assets::reset();
            Assets::init();
            Assets::preload(loaded);
            screen = std::make_shared<LoadingState>(target, false, directory);
            return std::static_pointer_cast<FlxState>(screen);
        });
        // One step before the constructor returns, so that tests can look at the screen's
        // callbacks straight away.
        harness->step();
    }
    ~LoadingRun() {
        // The harness ends before the libraries are dropped, so no running screen loses its
        // assets.
        harness.reset();
        Assets::reset();
    }
    bool arrived() const { return FlxG::state() == target; }
};

}  // namespace

TEST_F(PathsFixture, NextScreenLibraryIsTheStageLibraryOnceThenShared) {
    struct Case {
        std::optional<std::string> stageDirectory;
        const char* traced;
        const char* level;
    };
    // The trace gives the directory as it was set, while the level is lower-cased: "Week2" is
    // traced as Week2 but becomes week2. An empty directory counts as none and gives shared.
    const Case cases[] = {
        {std::nullopt, "Setting asset folder to shared", "shared"},
        {"week2", "Setting asset folder to week2", "week2"},
        {"Week2", "Setting asset folder to Week2", "week2"},
        {"", "Setting asset folder to shared", "shared"},
    };
    auto state = std::make_shared<FlxState>();
    for (const Case& c : cases) {
        StageData::forceNextDirectory = c.stageDirectory;
        TraceCapture traces;
        // The same state comes back, so no loading screen is put in between here.
        EXPECT_EQ(LoadingState::getNextState(state, true), state);
        EXPECT_TRUE(traces.has(c.traced)) << traces.text();
        EXPECT_EQ(*Paths::currentLevel, c.level);
        EXPECT_FALSE(StageData::forceNextDirectory);
        // The first call cleared the forced directory, so this one falls back to shared.
        LoadingState::getNextState(state);
        EXPECT_EQ(*Paths::currentLevel, "shared") << "a stage library is used for one change only";
    }
}

TEST(MultiCallbackCounting, KeysFiringAndCompletion) {
    int completions = 0;
    auto counter = std::make_shared<MultiCallback>([&] { ++completions; }, "test");
    auto first = counter->add();
    auto second = counter->add("library:week3");
    // A key is the entry's number, counted from 0, and its name, with "untitled" where none was
    // given.
    EXPECT_EQ(counter->getUnfired(), (Keys{"0:untitled", "1:library:week3"}));
    EXPECT_TRUE(counter->getFired().empty());
    EXPECT_EQ(counter->length, 2);

    TraceCapture traces;
    second();
    // Firing an entry twice counts once: completions stays 0 because the first entry is still
    // pending, and the repeat shows up just in the trace.
    second();
    EXPECT_EQ(completions, 0);
    first();
    EXPECT_EQ(completions, 1);
    // Fired keys come in the order they fired, not the order they were added.
    EXPECT_EQ(counter->getFired(), (Keys{"1:library:week3", "0:untitled"}));
    EXPECT_EQ(counter->numRemaining, 0);
    EXPECT_TRUE(traces.has("test: fired 1:library:week3, 1 remaining"));
    EXPECT_TRUE(traces.has("test: already fired 1:library:week3"));
    EXPECT_TRUE(traces.has("test: all callbacks fired"));

    // Entries added after a completion complete it again.
    auto third = counter->add();
    third();
    EXPECT_EQ(completions, 2);

    // A function that outlives its counter does nothing.
    auto late = counter->add();
    // The functions handed out do not keep the counter alive. Had it survived, firing its one
    // pending entry would have made completions 3.
    counter.reset();
    late();
    EXPECT_EQ(completions, 2);
}

TEST(LoadingScreen, WaitsForTheIntroThenEntersTheTarget) {
    // The default libraries are loaded beforehand, so the intro is the one thing left to wait for.
    LoadingRun run(Assets::defaultLibraryNames(), "shared");
    ASSERT_TRUE(run.screen->callbacks);
    EXPECT_EQ(run.screen->callbacks->getUnfired(), (Keys{"0:introComplete"}));
    ASSERT_TRUE(run.screen->rhymbay);
    EXPECT_GT(run.screen->rhymbay->width, 0);

    // 40 steps of 0.025 s make 1 second, short of the 1.5 second minimum.
    run.harness->step(40, 0.025);
    EXPECT_FALSE(run.arrived()) << "never before 1.5 seconds";
    EXPECT_NEAR(run.screen->loadBar->scale.x, 0, 0.01) << "nothing but the intro is pending";
    EXPECT_NEAR(run.screen->rhymbay->width, 0.88 * FlxG::width, 2) << "the picture eases to 88% of the width";

    // Another 30 * 0.05 = 1.5 seconds brings the total to about 2.5, well past the minimum.
    run.harness->step(30, 0.05);
    EXPECT_TRUE(run.arrived());
    EXPECT_TRUE(run.target->created);
}

TEST(LoadingScreen, LoadsAMissingLibraryAndGoesOnPastAnUnknownOne) {
    {
        LoadingRun run({"songs", "shared"}, "week3");
        ASSERT_TRUE(run.screen->callbacks);
        EXPECT_EQ(run.screen->callbacks->length, 2);
        // Entry 0 is the intro, still pending; the library's entry has already fired by the end of
        // the constructor's step.
        EXPECT_EQ(run.screen->callbacks->getFired(), (Keys{"1:library:week3"}));
        EXPECT_TRUE(Assets::hasLibrary("week3"));
        run.harness->step(25, 0.1);
        EXPECT_TRUE(run.arrived());
    }
    {
        // The capture must start before the run is built, because the library is looked up during
        // that construction.
        TraceCapture traces;
        LoadingRun run({"songs", "shared"}, "nolib");
        // An unknown library adds no entry, so the intro alone is waited for and the screen cannot
        // hang on it.
        EXPECT_EQ(run.screen->callbacks->length, 1);
        run.harness->step(25, 0.1);
        EXPECT_TRUE(run.arrived());
        EXPECT_TRUE(traces.has("Missing library: nolib"));
    }
}
