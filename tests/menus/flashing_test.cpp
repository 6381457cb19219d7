/*
 * Answers the flashing-lights warning with simulated keys and checks what each answer leaves in
 * the preferences, in the save and on disk, and when the title screen comes back. The fixture
 * starts the title on a fresh save, which puts the warning up within two frames, so the tests
 * begin on it. Static flags outlive a switch of state, so tests that open a second state reset
 * them first.
 */
#include "MenusFixture.h"

#include "flixel/text/FlxText.h"

#include <filesystem>

namespace {
class FlashingWarning : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        start<TitleState>();
        run(2);
    }
    // A saved false is not null, so this tells lights turned off from no answer saved.
    bool flashingSaved() const { return !FlxG::save.data["flashing"].isNull(); }
    bool saveFileExists() const { return std::filesystem::exists(FlxG::save.filePath()); }
};
}  // namespace

TEST_F(FlashingWarning, FreshSaveOpensTheWarningWithoutWipes) {
    auto warning = current<FlashingState>();
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->subState, nullptr);
    // The text is compared with its own constant below, which would accept any edit to it, so the
    // length is pinned too.
    EXPECT_EQ(std::string(FlashingState::MESSAGE).size(), 183u);
    EXPECT_EQ(warning->warnText->text(), FlashingState::MESSAGE);
    EXPECT_TRUE(rgbNear(harness->pixel(5, 5), 0xFF000000));
}

TEST_F(FlashingWarning, AcceptTurnsLightsOffSavesAndReturnsAfterFlickerAndWait) {
    auto warning = current<FlashingState>();
    ASSERT_NE(warning, nullptr);
    harness->keyDown(SDLK_RETURN);
    run(1);
    harness->keyUp(SDLK_RETURN);
    EXPECT_TRUE(FlashingState::leftState);
    EXPECT_FALSE(ClientPrefs::flashing);
    ASSERT_TRUE(flashingSaved());
    EXPECT_FALSE(FlxG::save.data["flashing"].toBool());
    EXPECT_TRUE(saveFileExists());

    // Presses during the flicker do nothing more.
    runFor(0.5);
    tap(SDLK_ESCAPE);
    runFor(0.85);
    // About 1.35 s after the key the same warning is still up; the next quarter second brings the
    // title.
    EXPECT_EQ(current<FlashingState>(), warning);
    runFor(0.25);
    auto title = current<TitleState>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->subState, nullptr);
    EXPECT_FALSE(warning->warnText->visible);
}

TEST_F(FlashingWarning, BackOrBothKeysKeepTheLightsAndSaveNothing) {
    struct Case {
        const char* name;
        std::vector<SDL_Keycode> keys;
    };
    // With both keys down in one frame BACK wins, and the lights stay on.
    const Case cases[] = {{"back", {SDLK_ESCAPE}}, {"both", {SDLK_RETURN, SDLK_ESCAPE}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left true by the case before, the flag would let the check below pass without the keys
        // doing anything.
        FlashingState::leftState = false;
        FlxTransitionableState::skipNextTransIn = true;
        FlxTransitionableState::skipNextTransOut = true;
        FlxG::switchState(std::make_shared<FlashingState>());
        run(1);
        auto warning = current<FlashingState>();
        ASSERT_NE(warning, nullptr);
        for (SDL_Keycode k : c.keys) harness->keyDown(k);
        run(1);
        for (SDL_Keycode k : c.keys) harness->keyUp(k);
        EXPECT_TRUE(FlashingState::leftState);
        EXPECT_TRUE(ClientPrefs::flashing);
        EXPECT_FALSE(flashingSaved());
        EXPECT_FALSE(saveFileExists());
        runFor(0.5);
        // Half faded after 0.5 s, so the fade takes about one second.
        EXPECT_NEAR(double(warning->warnText->alpha), 0.5, 0.05);
        runFor(0.55);
        ASSERT_NE(current<TitleState>(), nullptr);
        EXPECT_EQ(FlxG::state()->subState, nullptr);
    }
}

TEST_F(FlashingWarning, AnsweredWarningIsNotShownOnTheNextRun) {
    tap(SDLK_RETURN);
    runFor(1.6);
    ASSERT_NE(current<TitleState>(), nullptr);

    // A new run: statics back to program start, the save read again from disk.
    FlxG::save.close();
    FlxG::save = FlxSave();
    FlashingState::leftState = false;
    TitleState::initialized = false;
    // Put back to on, so that the off found below can only come from the save.
    ClientPrefs::flashing = true;
    FlxTransitionableState::skipNextTransOut = true;
    FlxG::switchState(std::make_shared<TitleState>());
    run(2);
    auto title = current<TitleState>();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(ClientPrefs::flashing);
    runFor(1.05);
    ASSERT_NE(current<TitleState>(), nullptr);
    ASSERT_NE(title->titleText, nullptr);
    EXPECT_TRUE(title->newTitle);
}
