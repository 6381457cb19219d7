#include "MenusFixture.h"

#include "Alphabet.h"
#include "ModsMenuState.h"
#include "flixel/sound/FlxSoundFrontEnd.h"

namespace {
// Runs of the program from its first screen that end and start again: the next start of the
// program, and the restart that the mods menu asks of the engine.
class Restarts : public MenusTest {
protected:
    // The intro lines, in the order they first appear, while the title runs for `seconds`.
    std::vector<std::string> introLinesFor(double seconds) {
        std::vector<std::string> seen;
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            run(1);
            auto title = current<TitleState>();
            if (!title || !title->textGroup) continue;
            for (const auto& member : title->textGroup->members())
                if (auto line = std::dynamic_pointer_cast<Alphabet>(member))
                    if (std::find(seen.begin(), seen.end(), line->text) == seen.end()) seen.push_back(line->text);
        }
        return seen;
    }
};
}  // namespace

TEST_F(Restarts, VolumeAndMuteFromTheKeysAreBackAtTheNextStart) {
    startGame(answeredWarning);
    ASSERT_NE(current<TitleState>(), nullptr);
    EXPECT_DOUBLE_EQ(FlxG::sound->volume(), 1);
    for (int i = 0; i < 3; ++i) tap(SDLK_MINUS);
    tap(SDLK_0);
    EXPECT_NEAR(FlxG::sound->volume(), 0.7, 1e-9);
    EXPECT_TRUE(FlxG::sound->muted());
    runFor(2);
    EXPECT_FALSE(FlxG::sound->soundTray.visible) << "the volume display has gone";

    restartProgram();
    ASSERT_NE(current<TitleState>(), nullptr);
    EXPECT_NEAR(FlxG::sound->volume(), 0.7, 1e-9);
    EXPECT_TRUE(FlxG::sound->muted());

    // Unmuting is remembered as well.
    tap(SDLK_0);
    runFor(2);
    restartProgram();
    EXPECT_FALSE(FlxG::sound->muted());
    EXPECT_NEAR(FlxG::sound->volume(), 0.7, 1e-9);
}

TEST_F(Restarts, ARestartFromTheModsMenuPlaysTheWholeIntroAgain) {
    startGame([] {
        answeredWarning();
        writeFile("mods/big/pack.json", R"({"name": "Big Mod", "restart": true})");
        writeFile("modsList.txt", "big|1");
    });
    EXPECT_EQ(introLinesFor(3).front(), "Vexel Engine by") << "the first start plays the intro from its first line";

    // Skip the intro, leave the title for the main menu, then open the mods menu from there.
    tap(SDLK_RETURN);
    tap(SDLK_RETURN);
    runFor(2.5);
    ASSERT_NE(current<MainMenuState>(), nullptr);
    MusicBeatState::switchState(std::make_shared<ModsMenuState>());
    runFor(2);
    auto menu = current<ModsMenuState>();
    ASSERT_NE(menu, nullptr);
    menu->toggleSelected();
    ASSERT_TRUE(menu->needaReset);
    tap(SDLK_ESCAPE);
    runFor(1);
    ASSERT_NE(current<TitleState>(), nullptr) << "the game restarted from its first screen";

    const std::vector<std::string> lines = introLinesFor(6);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Vexel Engine by");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Not associated"), 1);
}
