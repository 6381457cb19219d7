/*
 * Checks the credits screen: the table built from mod files and built-in rows, the highlight's
 * moves, the background colour and the opening of links. The fixture's open starts an empty screen
 * first, which makes the game folder the working directory, then lays out the mod files and last
 * switches to the credits, so the files are there when the table is built. Links are caught by a
 * fake xdg-open script, put first in PATH, whose output file openedText reads.
 */
#include "MenusFixture.h"

#include "Alphabet.h"
#include "AttachedSprite.h"
#include "CreditsState.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace {
class Credits : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        PlayerSettings::init();
    }
    void TearDown() override {
        // PATH belongs to the whole process, so later tests would otherwise find the fake opener.
        // In tests that don't call fakeOpener, oldPath stays empty and PATH is left alone.
        if (!oldPath.empty()) setenv("PATH", oldPath.c_str(), 1);
        MenusTest::TearDown();
    }
    // As the main menu's "credits" entry opens it.
    void open(const std::function<void()>& layout = nullptr) {
        start<FlxState>();
        if (layout) layout();
        FlxTransitionableState::skipNextTransOut = true;
        FlxG::switchState(MainMenuState::screenFor("credits"));
        run(1);
        screen = current<CreditsState>();
        ASSERT_NE(screen, nullptr);
    }
    // The fake system opener records what it is asked to open.
    void fakeOpener() {
        const std::filesystem::path bin = harness->folder().root() / "bin";
        std::filesystem::create_directories(bin);
        opened = harness->folder().root() / "opened.txt";
        // The script appends one line for each argument, so two openings in a test give two lines.
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" << opened.string() << "\"\n";
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The fake's folder goes first so that it is found before an installed xdg-open; the old
        // entries stay for other programs.
        setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    }
    std::string openedText() {
        // The opener is a process of its own, so it gets a moment to write its file before the
        // read.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::ifstream in(opened);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    const CreditsState::CreditsRow& selected() const {
        return screen->creditsStuff[static_cast<size_t>(screen->curSelected)];
    }
    std::shared_ptr<CreditsState> screen;
    std::filesystem::path opened;
    std::string oldPath;
};
}  // namespace

TEST_F(Credits, TheBuiltInTableWithItsPortraitsAndMoves) {
    open();
    ASSERT_EQ(screen->creditsStuff.size(), 23u);
    ASSERT_EQ(screen->iconArray.size(), 16u);
    for (const auto& icon : screen->iconArray) EXPECT_NE(icon->graphic, nullptr) << "every built-in portrait exists";
    EXPECT_EQ(screen->curSelected, 1);
    EXPECT_EQ(screen->descText->text(), CreditsState::BUILT_IN[1][2]);
    EXPECT_TRUE(screen->grpOptions->members[0]->bold) << "headings in the bold font";
    EXPECT_FALSE(screen->grpOptions->members[1]->bold);
    runFor(1.1);
    EXPECT_EQ(uint32_t(screen->bg->color), 0xFFC05CF2u) << "the first person's colour, opaque";

    tap(SDLK_UP);
    EXPECT_EQ(screen->curSelected, 22) << "up from the first person wraps to the last";
    tap(SDLK_DOWN);
    EXPECT_EQ(screen->curSelected, 1);

    // One move on the press, one when the hold passes half a second, then one every tenth.
    harness->keyDown(SDLK_DOWN);
    // At 60 frames a second, 47 frames are about 0.78 s: one move on the press, then moves at
    // about 0.5, 0.6 and 0.7 s, so four in all, with the release ahead of a fifth at 0.8 s.
    run(47);
    harness->keyUp(SDLK_DOWN);
    run(1);
    EXPECT_EQ(selected()[0], "Juno Marsh");

    tap(SDLK_ESCAPE);
    EXPECT_TRUE(screen->quitting);
    tap(SDLK_DOWN);
    EXPECT_EQ(selected()[0], "Juno Marsh") << "no input once leaving";
    runFor(0.8);
    EXPECT_NE(current<MainMenuState>(), nullptr);
}

// Mod credits come first: enabled mods of the list, then the other folders, then the common
// folder; a disabled mod and a content folder give nothing. Windows line ends read as plain ones;
// "\n" breaks a description; a row without a link opens nothing; a bad colour takes the default;
// names from the file never reach outside the game's folders.
TEST_F(Credits, ModFilesAheadOfTheTable) {
    open([] {
        writeFile("modsList.txt", "alpha|1\nimages|1\nbeta|0\n");
        writeFile("mods/alpha/data/credits.txt",
                  "Alpha Crew\r\nAnna Alpha::../../../secret::Line one\\nLine two::https://grimtune.invalid/anna::"
                  "FF0000\r\nNo Link::x::Short row\r\n");
        writeFile("mods/beta/data/credits.txt", "Beta Person::b::d::https://grimtune.invalid/b::00FF00");
        writeFile("mods/images/data/credits.txt", "Images Person::i::d::https://grimtune.invalid/i::00FF00");
        writeFile("mods/gamma/data/credits.txt", "Gamma Person::g::desc::https://grimtune.invalid/g::0x8000FF00::"
                                                 "../../evil\nBad Colour::g::d::link-less::zz0000");
        writeFile("mods/data/credits.txt", "Common Person::c::common::https://grimtune.invalid/c::0000FF");
    });
    fakeOpener();
    using Row = CreditsState::CreditsRow;
    // The folder's name is added to the rows with five or more fields, even after a sixth from the
    // file, so "gamma" follows "../../evil"; the shorter rows here get nothing. A blank row closes
    // each file's block. The alpha file also ends with a line break, which gives one blank row
    // more, hence two in succession.
    const std::vector<Row> mods = {
        {"Alpha Crew"},
        {"Anna Alpha", "../../../secret", "Line one\nLine two", "https://grimtune.invalid/anna", "FF0000", "alpha"},
        {"No Link", "x", "Short row"},
        {""},
        {""},
        {"Gamma Person", "g", "desc", "https://grimtune.invalid/g", "0x8000FF00", "../../evil", "gamma"},
        {"Bad Colour", "g", "d", "link-less", "zz0000", "gamma"},
        {""},
        {"Common Person", "c", "common", "https://grimtune.invalid/c", "0000FF", ""},
        {""},
    };
    ASSERT_EQ(screen->creditsStuff.size(), mods.size() + 23);
    for (size_t i = 0; i < mods.size(); ++i) EXPECT_EQ(screen->creditsStuff[i], mods[i]) << i;
    EXPECT_EQ(screen->creditsStuff[mods.size()], CreditsState::BUILT_IN[0]);
    EXPECT_EQ(Paths::currentModDirectory, "");

    EXPECT_EQ(screen->curSelected, 1);
    EXPECT_EQ(screen->descText->text(), "Line one\nLine two");
    EXPECT_EQ(screen->iconArray[0]->graphic, nullptr) << "an icon outside the folders is missing";
    runFor(1.1);
    EXPECT_EQ(uint32_t(screen->bg->color), 0xFFFF0000u);

    tap(SDLK_DOWN);
    EXPECT_EQ(screen->intendedColor, int(CreditsState::DEFAULT_COLOR));
    tap(SDLK_RETURN);
    // Moves past both blank rows, from "No Link" to "Gamma Person".
    tap(SDLK_DOWN);
    ASSERT_EQ(selected()[0], "Gamma Person");
    EXPECT_EQ(uint32_t(screen->intendedColor), 0x8000FF00u) << "a colour with its prefix is read as written";
    tap(SDLK_RETURN);
    tap(SDLK_DOWN);
    EXPECT_EQ(uint32_t(screen->intendedColor), CreditsState::DEFAULT_COLOR);
    // One read covers both presses of Return: had "No Link" opened something, its line would stand
    // before this one.
    EXPECT_EQ(openedText(), "https://grimtune.invalid/g\n") << "only the row with a link opened anything";
}

// Six digits get an opaque alpha, so FF0000 becomes 0xFFFF0000, while an eight-digit value with 0x
// keeps the alpha it has. A field that can't be read as a whole takes the default, even for just a
// trailing \r, so a Windows line end has to be gone before the field reaches parseColor.
TEST_F(Credits, ColourFields) {
    const struct {
        const char* field;
        uint32_t colour;
    } cases[] = {{"FF0000", 0xFFFF0000},
                 {"0x8000FF00", 0x8000FF00},
                 {"0xff123456", 0xFF123456},
                 {"zz0000", CreditsState::DEFAULT_COLOR},
                 {"", CreditsState::DEFAULT_COLOR},
                 {"0x", CreditsState::DEFAULT_COLOR},
                 {"FF0000\r", CreditsState::DEFAULT_COLOR},
                 {"123456789", CreditsState::DEFAULT_COLOR}};
    for (const auto& c : cases) EXPECT_EQ(CreditsState::parseColor(c.field), c.colour) << c.field;
}
