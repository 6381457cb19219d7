#include "SongMenusFixture.h"

#include "ModsMenuState.h"
#include "scripts/ResidentSize.h"
#include "support/TraceCapture.h"

#include <filesystem>
#include <fstream>
#include <string>

// A mod whose pack.json holds a description of hundreds of megabytes: nothing of it is read,
// neither when the game starts nor in the mods menu nor when the menu's list is saved.
namespace {

constexpr uintmax_t HUGE_PACK = uintmax_t(400) << 20;

// The file's start as a mod would have it; the rest is a hole in the file, so that the test
// neither writes nor keeps 400 MB.
void writeHugePack() {
    std::filesystem::create_directories("mods/big");
    std::ofstream("mods/big/pack.json", std::ios::binary) << R"({"name": "Big", "description": ")";
    std::filesystem::resize_file("mods/big/pack.json", HUGE_PACK);
    std::ofstream("modsList.txt", std::ios::binary) << "big|1";
}

// What a step of the game may add to its size, at its peak, where a file read whole and freed at
// once shows: less than the file. The address sanitizer keeps freed blocks back for a while, so
// that there a new screen alone adds a hundred megabytes or more.
constexpr size_t ROOM = size_t(256) << 20;

class LargePack : public SongMenusTest {};

}  // namespace

TEST_F(LargePack, AHugeModDescriptionIsRefusedUnreadAtStartAndInTheModsMenu) {
    const std::string refusal = "\"mods/big/pack.json\" is " + std::to_string(HUGE_PACK) + " bytes";
    size_t before = ResidentSize::now();
    ResidentSize::startPeak();
    auto lines = std::make_unique<TraceCapture>();
    startGame([] {
        answeredWarning();
        writeHugePack();
    });
    ASSERT_NE(current<TitleState>(), nullptr);
    EXPECT_TRUE(lines->has(refusal)) << "at start";
    EXPECT_LT(ResidentSize::peak(), before + ROOM) << "start";
    EXPECT_TRUE(Paths::globalMods.empty());

    before = ResidentSize::now();
    ResidentSize::startPeak();
    lines = std::make_unique<TraceCapture>();
    auto menu = std::make_shared<ModsMenuState>();
    FlxG::switchState(menu);
    runFor(0.8);
    ASSERT_EQ(current<ModsMenuState>(), menu);
    ASSERT_EQ(menu->mods.size(), 1u);
    EXPECT_EQ(menu->mods[0]->name, "big") << "the folder's name, as for a mod without a description";
    EXPECT_EQ(menu->descriptionTxt->text(), "No description provided.");
    EXPECT_TRUE(lines->has(refusal)) << "in the mods menu";
    EXPECT_LT(ResidentSize::peak(), before + ROOM) << "menu";

    // Leaving saves the list and looks for the mods that run globally again.
    before = ResidentSize::now();
    ResidentSize::startPeak();
    lines = std::make_unique<TraceCapture>();
    tap(SDLK_ESCAPE);
    runFor(1.0);
    EXPECT_NE(current<MainMenuState>(), nullptr);
    EXPECT_TRUE(lines->has(refusal)) << "when the list is saved";
    EXPECT_LT(ResidentSize::peak(), before + ROOM) << "leave";
}
