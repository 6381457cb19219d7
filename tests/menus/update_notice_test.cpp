#include "MenusFixture.h"

#include "OutdatedState.h"

#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace {
class UpdateNotice : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        PlayerSettings::init();
        OutdatedState::leftState = false;
    }
    void TearDown() override {
        TitleState::updateVersion.clear();
        MenusTest::TearDown();
    }
    // The fake system opener: records its arguments in the game folder.
    std::filesystem::path fakeOpener() {
        const std::filesystem::path bin = harness->folder().root() / "bin";
        std::filesystem::create_directories(bin);
        const std::filesystem::path out = harness->folder().root() / "opened.txt";
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" << out.string() << "\"\n";
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
        return out;
    }
    static std::string waitForFile(const std::filesystem::path& file) {
        for (int i = 0; i < 300 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string oldPath;
};
}  // namespace

// The title leaves for the notice instead of the main menu when it must; ACCEPT and BACK in one
// frame open the release page once and fade once; keys during the fade do nothing; the main menu
// follows.
TEST_F(UpdateNotice, TheTitleLeadsToItAndOneAnswerLeadsOn) {
    startGame([] { answeredWarning(); });
    auto title = current<TitleState>();
    ASSERT_NE(title, nullptr);
    runFor(1.1);
    title->mustUpdate = true;
    tap(SDLK_RETURN);
    runFor(0.3);
    tap(SDLK_RETURN);
    runFor(2.2);
    auto notice = current<OutdatedState>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->warnText->text(), "Sup bro, looks like you're running an   \n\n\t\t\toutdated version of Vexel "
                                        "Engine (1.5),\n\n\t\t\tplease update to !\n\n\t\t\tPress ESCAPE to proceed "
                                        "anyway.\n\n\t\t\t\n\n\t\t\tThank you for using the Engine!");
    EXPECT_NEAR(notice->warnText->y, (720 - notice->warnText->height) / 2, 1);

    // Past the incoming wipe.
    while (notice->subState) run(1);
    const auto opened = fakeOpener();
    harness->keyDown(SDLK_RETURN);
    harness->keyDown(SDLK_ESCAPE);
    run(1);
    harness->keyUp(SDLK_RETURN);
    harness->keyUp(SDLK_ESCAPE);
    run(1);
    EXPECT_TRUE(OutdatedState::leftState);
    tap(SDLK_ESCAPE);
    tap(SDLK_RETURN);
    EXPECT_EQ(waitForFile(opened), OutdatedState::releasePage + "\n");
    setenv("PATH", oldPath.c_str(), 1);
    int cancels = 0;
    for (const auto& s : FlxG::sound->list.members)
        if (s && s->exists && s->playing() && s->buffer() == Paths::sound("cancelMenu")) ++cancels;
    EXPECT_EQ(cancels, 1);
    runFor(0.5);
    EXPECT_NEAR(double(notice->warnText->alpha), 0.4, 0.05) << "a linear fade over one second";
    runFor(1.5);
    EXPECT_NE(current<MainMenuState>(), nullptr);
}

// Each visit reads its keys, even after an earlier answer in the run; a long version text wraps
// in the width and stays centred.
TEST_F(UpdateNotice, ASecondVisitAnswersAgain) {
    start<FlxState>();
    OutdatedState::leftState = true;
    TitleState::updateVersion = std::string(120, '9');
    FlxTransitionableState::skipNextTransOut = true;
    FlxG::switchState(std::make_shared<OutdatedState>());
    run(2);
    auto notice = current<OutdatedState>();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(OutdatedState::leftState);
    EXPECT_LE(notice->warnText->width, 1280);
    EXPECT_NEAR(notice->warnText->y, (720 - notice->warnText->height) / 2, 1);
    tap(SDLK_ESCAPE);
    EXPECT_TRUE(OutdatedState::leftState);
}
