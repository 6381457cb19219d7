#include "MenusFixture.h"

#include <filesystem>
#include <set>

namespace {
class FirstRun : public MenusTest {
protected:
    // How many distinct colours a coarse grid of the picture shows: a blank screen shows one.
    int colourVariety() {
        std::set<uint32_t> seen;
        for (int y = 8; y < 720; y += 16)
            for (int x = 8; x < 1280; x += 16) seen.insert(harness->pixel(x, y) & 0xF0F0F0);
        return static_cast<int>(seen.size());
    }
    void keep(const std::string& suffix) {
        const std::string path = harness->dumpPicture(suffix);
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
};
}  // namespace

// Walks the first run from the warning to the main menu and keeps a picture of each screen in
// the test output folder for a person to look at.
TEST_F(FirstRun, WarningIntroTitleAndMainMenu) {
    start<TitleState>();
    run(3);
    ASSERT_NE(current<FlashingState>(), nullptr);
    // White text on black.
    EXPECT_GT(colourVariety(), 1);
    keep("_warning");

    tap(SDLK_RETURN);
    runFor(1.6);
    auto title = current<TitleState>();
    ASSERT_NE(title, nullptr);
    runFor(1.05);
    for (int i = 0; i < 60 * 10 && title->sickBeats < 4; ++i) run(1);
    run(1);
    EXPECT_GT(colourVariety(), 1);
    keep("_intro");

    tap(SDLK_RETURN);
    ASSERT_TRUE(title->skippedIntro);
    runFor(4.2);
    EXPECT_GT(colourVariety(), 20);
    keep("_title");

    tap(SDLK_RETURN);
    runFor(1 + 0.6 + 0.1);
    ASSERT_NE(current<MainMenuState>(), nullptr);
    runFor(1.2);
    EXPECT_GT(colourVariety(), 20);
    keep("_mainmenu");
}
