#include "paths/PathsFixture.h"
#include "support/PngHeader.h"

#include "Alphabet.h"
#include "AttachedSprite.h"
#include "ClientPrefs.h"
#include "MainMenuState.h"
#include "ModsMenuState.h"
#include "Paths.h"
#include "PlayerSettings.h"
#include "TitleState.h"

#include "core/Reflect.h"

#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "flixel/text/FlxText.h"
#include "support/GameHarness.h"
#include "support/TraceCapture.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"
#include "ui/FlxButton.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Rows = std::vector<ModsMenuState::Row>;

// The mods menu over the generated assets, opened from a blank first screen after the test has
// laid out its mods.
struct MenuRun {
    std::unique_ptr<GameHarness> harness = GameHarness::start<FlxState>();
    std::shared_ptr<ModsMenuState> menu;

    MenuRun() {
        Assets::reset();
        Assets::init();
        Assets::preload(Assets::defaultLibraryNames());
        ClientPrefs::loadDefaultKeys();
        PlayerSettings::reset();
        PlayerSettings::init();
        Paths::currentModDirectory = "";
        Paths::globalMods.clear();
        ModsMenuState::curSelected = 0;
    }
    ~MenuRun() {
        menu.reset();
        harness.reset();
        PlayerSettings::reset();
        Assets::reset();
    }
    void write(const std::string& path, const std::string& contents) {
        harness->folder().writeFile(path, contents);
        FileSystem::invalidateCache();
    }
    void open() {
        menu = std::make_shared<ModsMenuState>();
        FlxG::switchState(menu);
        // The screen takes no input while its incoming wipe (0.7 s) plays.
        harness->step(45);
        ASSERT_EQ(FlxG::state(), menu);
    }
    std::string modsList() {
        std::ifstream in(harness->folder().root() / "modsList.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        for (const auto& mod : menu->mods) out.push_back(mod->folder);
        return out;
    }
    // A click in game pixels (the window is the game's size).
    void click(double x, double y) {
        harness->mouseMove(int(x), int(y));
        harness->step();
        harness->mouseButton(int(x), int(y), SDL_BUTTON_LEFT, true);
        harness->step();
        harness->mouseButton(int(x), int(y), SDL_BUTTON_LEFT, false);
        harness->step();
    }
    void clickButton(const std::shared_ptr<FlxButton>& button) {
        click(button->x + button->width / 2, button->y + button->height / 2);
    }
};

}  // namespace

TEST(ModsMenu, FirstOpeningWithoutAListStillListsTheInstalledMods) {
    MenuRun run;
    run.write("mods/beta/pack.json", "");
    run.write("mods/Alpha/readme.txt", "x");
    run.write("mods/images/x.png", "x");
    run.write("mods/with|bar/readme.txt", "x");
    run.open();
    EXPECT_EQ(run.menu->modsList, (Rows{{"Alpha", true}, {"beta", true}}));
    EXPECT_EQ(run.modsList(), "Alpha|1\nbeta|1");
    EXPECT_TRUE(run.menu->selector->visible);
    EXPECT_FALSE(run.menu->noModsTxt->visible);
    EXPECT_EQ(run.menu->mods[0]->name, "Alpha");
    EXPECT_EQ(run.menu->descriptionTxt->text(), "No description provided.");
}

TEST(ModsMenu, NoModsShowsTheMessageAndWritesAnEmptyList) {
    MenuRun run;
    run.open();
    EXPECT_TRUE(run.menu->noModsTxt->visible);
    EXPECT_FALSE(run.menu->selector->visible);
    for (const auto& button : run.menu->buttonsArray) EXPECT_FALSE(button->visible);
    EXPECT_EQ(run.modsList(), "");
    EXPECT_TRUE(std::filesystem::exists(run.harness->folder().root() / "modsList.txt"));
    run.harness->tapKey(SDLK_DOWN);
    run.harness->step();
    EXPECT_EQ(ModsMenuState::curSelected, 0);
}

TEST(ModsMenu, ListPassThenFolderPassAndMissingFoldersDropped) {
    MenuRun run;
    for (const char* folder : {"a", "b", "c", "Images"}) run.write(std::string("mods/") + folder + "/readme.txt", "x");
    run.write("modsList.txt", " b|0 \r\na|1|x\ngone|1\n\nImages|0\nb|1\n../up|1");
    ModsMenuState::curSelected = -3;
    run.open();
    // "Images" is a content folder to the list pass (compared lower-cased) but a mod folder to the
    // folder listing, so it comes in enabled whatever its line says.
    EXPECT_EQ(run.menu->modsList, (Rows{{"b", false}, {"a", true}, {"c", true}, {"Images", true}}));
    EXPECT_EQ(ModsMenuState::curSelected, 0);
    // The list saved on opening still held the missing folder; leaving drops it.
    EXPECT_EQ(run.modsList(), "b|0\na|1\ngone|1\nc|1\nImages|1");
    run.menu->saveTxt();
    EXPECT_EQ(run.modsList(), "b|0\na|1\nc|1\nImages|1");
}

// The file system finds a folder whatever the case of its name, so the list's names are matched
// without case: one folder gives one row, spelt as the folder is, and a line naming a content
// folder in any case is no mod.
TEST(ModsMenu, ListLinesMatchFoldersWithoutCase) {
    struct Case {
        const char* what;
        std::vector<const char*> folders;
        const char* list;
        Rows rows;
        const char* saved;
    };
    const std::vector<Case> cases = {
        {"a line in other case", {"MyMod"}, "mymod|0", {{"MyMod", false}}, "MyMod|0"},
        {"two lines for one folder", {"MyMod"}, "MYMOD|1\nmymod|0", {{"MyMod", true}}, "MyMod|1"},
        {"a content folder in capitals", {"mod"}, "IMAGES|1\nSongs|1\nmod|1", {{"mod", true}}, "mod|1"},
        {"the content folder itself", {"mod"}, "images|1\nmod|0", {{"mod", false}}, "mod|0"},
    };
    for (const Case& c : cases) {
        MenuRun run;
        run.write("mods/images/x.png", "x");
        run.write("mods/songs/readme.txt", "x");
        for (const char* folder : c.folders) run.write(std::string("mods/") + folder + "/readme.txt", "x");
        run.write("modsList.txt", c.list);
        run.open();
        EXPECT_EQ(run.menu->modsList, c.rows) << c.what;
        EXPECT_EQ(run.menu->mods.size(), c.rows.size()) << c.what;
        EXPECT_EQ(run.modsList(), c.saved) << c.what;
    }
}

TEST(ModsMenu, ButtonsToggleMoveAndSendToTop) {
    MenuRun run;
    for (const char* folder : {"m1", "m2", "m3"}) run.write(std::string("mods/") + folder + "/readme.txt", "x");
    run.write("modsList.txt", "m1|1\nm2|1\nm3|1");
    run.open();
    ModsMenuState& menu = *run.menu;

    // Selected name at 200, description at 360, buttons at 520; neighbours at -25 and 650.
    EXPECT_NEAR(menu.mods[0]->alphabet->y, 200, 0.5);
    EXPECT_NEAR(menu.descriptionTxt->y, 360, 0.5);
    EXPECT_NEAR(menu.buttonToggle->y, 520, 0.5);
    EXPECT_NEAR(menu.mods[1]->alphabet->y, 650, 0.5);

    run.clickButton(menu.buttonToggle);
    EXPECT_EQ(menu.modsList[0], (ModsMenuState::Row{"m1", false}));
    EXPECT_EQ(menu.buttonToggle->text(), "OFF");
    EXPECT_EQ(uint32_t(menu.buttonToggle->color), 0xFFFF0000u);

    // Moving the first up makes it the last and keeps it selected.
    run.clickButton(menu.buttonUp);
    EXPECT_EQ(run.order(), (std::vector<std::string>{"m2", "m3", "m1"}));
    EXPECT_EQ(ModsMenuState::curSelected, 2);
    EXPECT_EQ(menu.modsList[2], (ModsMenuState::Row{"m1", false}));

    // And down from the last makes it the first again.
    run.harness->step(30);
    run.clickButton(menu.buttonDown);
    EXPECT_EQ(run.order(), (std::vector<std::string>{"m1", "m2", "m3"}));
    EXPECT_EQ(ModsMenuState::curSelected, 0);

    menu.changeSelection(2);
    run.harness->step(30);
    run.clickButton(menu.buttonTop);
    EXPECT_EQ(run.order(), (std::vector<std::string>{"m3", "m1", "m2"}));
    EXPECT_EQ(ModsMenuState::curSelected, 0);

    run.harness->step(30);
    run.clickButton(menu.buttonDisableAll);
    EXPECT_EQ(menu.modsList, (Rows{{"m3", false}, {"m1", false}, {"m2", false}}));
    EXPECT_FALSE(menu.needaReset);
    menu.saveTxt();
    EXPECT_EQ(run.modsList(), "m3|0\nm1|0\nm2|0");

    // The keys move the selection with a wrap.
    run.harness->tapKey(SDLK_UP);
    run.harness->step();
    EXPECT_EQ(ModsMenuState::curSelected, 2);
}

TEST(ModsMenu, AModThatAsksForARestartRestartsTheGameOnLeaving) {
    MenuRun run;
    run.write("mods/plain/readme.txt", "x");
    run.write("mods/big/pack.json",
              R"({"name": "Big Mod", "description": "Changes everything", "restart": 1, "color": [300, -5, 127.9]})");
    run.write("modsList.txt", "plain|1\nbig|0");
    run.open();
    ModsMenuState& menu = *run.menu;
    ASSERT_EQ(menu.mods.size(), 2u);
    EXPECT_EQ(uint32_t(menu.mods[1]->color), 0xFFFF007Fu);

    menu.changeSelection(1);
    EXPECT_EQ(menu.descriptionTxt->text(), "Changes everything (This Mod will restart the game!)");
    menu.toggleSelected();
    menu.toggleSelected();
    EXPECT_EQ(menu.modsList[1].second, false);
    EXPECT_TRUE(menu.needaReset) << "undoing a change still restarts";

    TitleState::initialized = true;
    TitleState::closedState = true;
    auto before = FlxG::state();
    run.harness->tapKey(SDLK_ESCAPE);
    EXPECT_EQ(run.modsList(), "plain|1\nbig|0");
    EXPECT_FALSE(TitleState::initialized);
    EXPECT_FALSE(TitleState::closedState);
    run.harness->step(45);
    EXPECT_NE(FlxG::state(), before) << "the game restarted from its first screen";
    EXPECT_EQ(std::dynamic_pointer_cast<ModsMenuState>(FlxG::state()), nullptr);
}

TEST(ModsMenu, IconsFromPackPng) {
    MenuRun run;
    run.write("mods/anim/pack.png", PathsFixture::png(300, 150));
    run.write("mods/still/pack.png", PathsFixture::png(150, 150));
    run.write("mods/tiny/pack.png", PathsFixture::png(100, 40));
    run.write("mods/broken/pack.png", "not an image");
    run.write("mods/huge/pack.png", pngHeaderOnly(16385, 150));
    run.write("mods/none/readme.txt", "x");
    TraceCapture capture;
    run.open();
    // A row has its icon while it is on the screen: each is selected before it is looked at.
    auto icon = [&](const std::string& folder) {
        for (size_t i = 0; i < run.menu->mods.size(); ++i)
            if (run.menu->mods[i]->folder == folder) {
                run.menu->changeSelection(int(i) - ModsMenuState::curSelected);
                return run.menu->mods[i]->icon;
            }
        return std::shared_ptr<AttachedSprite>();
    };
    ASSERT_TRUE(icon("anim"));
    EXPECT_TRUE(icon("anim")->animation->exists("icon"));
    EXPECT_EQ(icon("anim")->frameWidth, 150);
    EXPECT_FALSE(icon("still")->animation->exists("icon"));
    EXPECT_EQ(icon("still")->frameWidth, 150);
    EXPECT_FALSE(icon("tiny")->animation->exists("icon"));
    EXPECT_EQ(icon("tiny")->frameWidth, 100) << "smaller than one frame: shown whole";
    EXPECT_GT(icon("broken")->frameWidth, 0) << "the unknownMod image stands in";
    EXPECT_EQ(icon("huge")->frameWidth, icon("broken")->frameWidth) << "refused before decoding, like a broken one";
    const std::string traced = capture.text();
    EXPECT_NE(traced.find("mods/huge/pack.png is not a readable image (16385 x 150 pixels"), std::string::npos)
        << traced;
    EXPECT_GT(icon("none")->frameWidth, 0);
    EXPECT_NEAR(icon("still")->xAdd, -180, 0.5);
}

TEST(ModsMenu, MetadataDefaultsAndColours) {
    TestGameFolder folder;
    auto make = [&](const std::string& pack) {
        folder.writeFile("mods/m/pack.json", pack);
        FileSystem::invalidateCache();
        return ModMetadata("m");
    };
    ModMetadata placeholders = make(R"({"name": "Name", "description": "Description", "color": [10, 20]})");
    EXPECT_EQ(placeholders.name, "m");
    EXPECT_EQ(placeholders.description, "No description provided.");
    EXPECT_EQ(uint32_t(placeholders.color), 0xFF665AFFu);
    EXPECT_FALSE(placeholders.restart);

    ModMetadata numbers = make(R"({"name": 42, "color": [1, 2, 3, 4], "restart": null})");
    EXPECT_EQ(numbers.name, "42");
    EXPECT_EQ(uint32_t(numbers.color), 0xFF010203u);
    EXPECT_FALSE(numbers.restart);

    ModMetadata empty = make(R"({"name": "", "color": "red", "restart": true})");
    EXPECT_EQ(empty.name, "m");
    EXPECT_EQ(uint32_t(empty.color), 0xFF665AFFu);
    EXPECT_TRUE(empty.restart);

    TraceCapture traces;
    ModMetadata broken = make("{name");
    EXPECT_EQ(broken.name, "m");
    EXPECT_TRUE(traces.has("mods/m/pack.json"));
}

TEST(ModsMenu, AFailedListWriteKeepsTheMenuList) {
    MenuRun run;
    run.write("mods/a/readme.txt", "x");
    std::filesystem::create_directories(run.harness->folder().root() / "modsList.txt" / "blocked");
    FileSystem::invalidateCache();
    TraceCapture traces;
    run.open();
    EXPECT_EQ(run.menu->modsList, (Rows{{"a", true}}));
    EXPECT_TRUE(traces.has("could not write modsList.txt"));
}

TEST(ModsMenu, DrawsTheSelectorPanelOverTheBackground) {
    MenuRun run;
    run.write("mods/a/readme.txt", "x");
    run.open();
    run.harness->step(60);
    const uint32_t outside = run.harness->pixel(60, 400);
    const uint32_t panel = run.harness->pixel(700, 420);
    auto brightness = [](uint32_t c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); };
    EXPECT_LT(brightness(panel), brightness(outside)) << "the half-dark panel darkens what is behind it";
    EXPECT_GT(brightness(panel), 0);
}

// The main menu reaches this screen with an instance; a restart must still make it anew and run
// it, not leave the finished wipe over a screen that no longer updates.
TEST(ModsMenu, ResetStateMakesTheMenuAnewAndRunsIt) {
    MenuRun run;
    run.open();
    auto before = run.menu;
    MusicBeatState::resetState();
    run.menu.reset();
    run.harness->step(60);
    auto again = std::dynamic_pointer_cast<ModsMenuState>(FlxG::state());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, before);
    run.harness->step(45);
    EXPECT_EQ(again->subState, nullptr) << "its incoming wipe ended";
    const double sine = again->noModsSine;
    run.harness->step(10);
    EXPECT_GT(again->noModsSine, sine) << "the new menu updates";
    EXPECT_NE(run.harness->pixel(640, 100) & 0xFFFFFF, 0u) << "the view is not left covered";
}

// Names stay right of their icons within 840 pixels from x 310, and descriptions stay above the
// buttons, however long they are.
TEST(ModsMenu, LongNamesAndDescriptionsStayInTheirBoxes) {
    MenuRun run;
    const std::string longName = "An Extraordinarily Long Mod Name For Testing";
    std::string longText;
    while (longText.size() < 400) longText += "words that go on and on ";
    longText.resize(400);
    run.write("mods/long/pack.json", R"({"name": ")" + longName + R"(", "description": ")" + longText + R"("})");
    run.write("mods/short/pack.json", R"({"name": "Short", "description": "Brief."})");
    run.write("modsList.txt", "long|1\nshort|1");
    run.open();
    ModsMenuState& menu = *run.menu;
    ASSERT_EQ(menu.mods.size(), 2u);

    const Alphabet& name = *menu.mods[0]->alphabet;
    ASSERT_FALSE(name.letters.empty());
    double left = 1e9, right = -1e9;
    for (const auto& letter : name.letters) {
        left = std::min(left, letter->x);
        right = std::max(right, letter->x + letter->width);
    }
    EXPECT_NEAR(left, 310, 1);
    EXPECT_LE(right, 310 + 840 + 1);
    EXPECT_GT(right, 310 + 800) << "shrunk to the box, not further";
    const AttachedSprite& icon = *menu.mods[0]->icon;
    EXPECT_LE(icon.x + icon.width, left);

    auto shownBottom = [&] {
        const FlxText& d = *menu.descriptionTxt;
        return d.y + (d.clipRect ? d.clipRect->height : d.height);
    };
    EXPECT_LE(shownBottom(), menu.buttonToggle->y);
    EXPECT_EQ(menu.descriptionTxt->text(), longText);

    run.harness->tapKey(SDLK_DOWN);
    run.harness->step(30);
    EXPECT_EQ(menu.descriptionTxt->size(), 32) << "a short description keeps the full size";
    EXPECT_FALSE(menu.descriptionTxt->clipRect.has_value());
    EXPECT_LE(shownBottom(), menu.buttonToggle->y);
}

// A script placing the list by name without an elapsed time snaps it in place, as the menu's own
// opening does, instead of easing by a zero step.
TEST(ModsMenu, PlacingCalledByNameWithoutATimeSnapsTheList) {
    MenuRun run;
    run.write("mods/m1/readme.txt", "x");
    run.write("mods/m2/readme.txt", "x");
    run.write("modsList.txt", "m1|1\nm2|1");
    run.open();
    ModsMenuState& menu = *run.menu;
    ASSERT_EQ(menu.mods.size(), 2u);
    ModsMenuState::curSelected = 1;
    Reflect::callMethod(dynamicOf(run.menu), "updatePosition");
    EXPECT_DOUBLE_EQ(menu.mods[1]->alphabet->y, 200);
    EXPECT_DOUBLE_EQ(menu.mods[0]->alphabet->y, -25);
    EXPECT_DOUBLE_EQ(menu.selector->y, 200 - 68);
}

namespace {

// The mods shown with their names and icons, and those whose pack.json was read.
size_t rowsWithSprites(const ModsMenuState& menu) {
    return size_t(std::count_if(menu.mods.begin(), menu.mods.end(), [](const auto& mod) { return mod->alphabet; }));
}
size_t rowsRead(const ModsMenuState& menu) {
    return size_t(std::count_if(menu.mods.begin(), menu.mods.end(), [](const auto& mod) { return mod->loaded(); }));
}

// Escape, then the outgoing wipe: the menu has given way to the main menu.
void leavesOnEscape(MenuRun& run) {
    run.harness->tapKey(SDLK_ESCAPE);
    run.harness->step(60);
    EXPECT_NE(std::dynamic_pointer_cast<MainMenuState>(FlxG::state()), nullptr) << "Escape left the menu";
}

}  // namespace

// A name or description longer than a screen shows is cut when it is read, before the sprite font
// or the text lays it out, with a line naming the file; the menu shows it and Escape leaves.
TEST(ModsMenu, AnOverlongNameOrDescriptionIsCutWhenRead) {
    const std::string huge(200000, 'W');
    std::string accented;
    for (int i = 0; i < 150; ++i) accented += "\xC3\xA9";  // é
    struct Case {
        const char* what;
        std::string name, description;
        std::string shownName, shownDescription;
        const char* traced;
    };
    const std::vector<Case> cases = {
        {"a long name", huge, "Brief.", std::string(ModMetadata::NAME_LIMIT, 'W'), "Brief.", "the name is 200000"},
        {"a long description", "Long", huge, "Long", std::string(ModMetadata::DESCRIPTION_LIMIT, 'W'),
         "the description is 200000"},
        {"a name cut between whole characters", accented, "Brief.", accented.substr(0, 2 * ModMetadata::NAME_LIMIT),
         "Brief.", "the name is 150"},
        {"a name just at the limit", std::string(ModMetadata::NAME_LIMIT, 'N'), "Brief.",
         std::string(ModMetadata::NAME_LIMIT, 'N'), "Brief.", nullptr},
    };
    for (const Case& c : cases) {
        MenuRun run;
        run.write("mods/long/pack.json", R"({"name": ")" + c.name + R"(", "description": ")" + c.description + R"("})");
        run.write("modsList.txt", "long|1");
        TraceCapture traces;
        run.open();
        run.harness->step(15);
        ModsMenuState& menu = *run.menu;
        ASSERT_EQ(menu.mods.size(), 1u) << c.what;
        EXPECT_EQ(menu.mods[0]->name, c.shownName) << c.what;
        EXPECT_EQ(menu.mods[0]->alphabet->text, c.shownName) << c.what;
        EXPECT_EQ(menu.descriptionTxt->text(), c.shownDescription) << c.what;
        const std::string traced = traces.text();
        if (c.traced) {
            EXPECT_NE(traced.find(std::string("mods/long/pack.json: ") + c.traced), std::string::npos) << c.what << "\n"
                                                                                                       << traced;
        } else EXPECT_EQ(traced.find("characters long"), std::string::npos) << c.what;
        EXPECT_GT(menu.mods[0]->alphabet->width, 0) << c.what;
        run.harness->writePng(std::string("/tmp/mm_long_") + std::to_string(&c - cases.data()) + ".png");
        leavesOnEscape(run);
    }
}

// With thousands of mod folders the list keeps every row in the order the file and the folders
// give, but only the rows on the screen are read and drawn, also while the list scrolls by.
TEST(ModsMenu, ThousandsOfFoldersShowOnlyTheRowsOnTheScreen) {
    constexpr int COUNT = 3000;
    MenuRun run;
    auto folder = [](int i) {
        char name[16];
        std::snprintf(name, sizeof name, "mod%04d", i);
        return std::string(name);
    };
    for (int i = 0; i < COUNT; ++i)
        run.write("mods/" + folder(i) + "/pack.json",
                  R"({"name": "Mod )" + std::to_string(i) + R"(", "description": "Number )" + std::to_string(i) +
                      R"(", "color": [)" + std::to_string(i % 256) + R"(, 40, 60]})");
    run.write("mods/mod0007/pack.json", R"({"name": "Seven", "restart": true})");
    run.write("modsList.txt", "mod2999|0\nmod0005|1\ngone|1");
    run.open();
    ModsMenuState& menu = *run.menu;

    ASSERT_EQ(menu.mods.size(), size_t(COUNT));
    ASSERT_EQ(menu.modsList.size(), size_t(COUNT));
    EXPECT_EQ(menu.modsList[0], (ModsMenuState::Row{"mod2999", false}));
    EXPECT_EQ(menu.modsList[1], (ModsMenuState::Row{"mod0005", true}));
    EXPECT_EQ(menu.modsList[2], (ModsMenuState::Row{"mod0000", true}));
    EXPECT_EQ(menu.modsList.back(), (ModsMenuState::Row{"mod2998", true}));
    const std::string saved = run.modsList();
    EXPECT_EQ(saved.substr(0, 30), "mod2999|0\nmod0005|1\ngone|1\nmod");
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), COUNT);

    EXPECT_EQ(menu.mods[0]->alphabet->text, "Mod 2999");
    EXPECT_EQ(menu.descriptionTxt->text(), "Number 2999");
    EXPECT_TRUE(menu.selector->visible);
    EXPECT_LE(rowsWithSprites(menu), 3u) << "the selected row and the one below it";
    EXPECT_LE(rowsRead(menu), 3u);
    EXPECT_LT(menu.members.size(), 30u);

    // Up wraps to the last row: the whole list slides by, and only what crosses the screen is made.
    run.harness->tapKey(SDLK_UP);
    run.harness->step(90);
    EXPECT_EQ(ModsMenuState::curSelected, COUNT - 1);
    EXPECT_NEAR(menu.mods.back()->alphabet->y, 200, 0.5);
    EXPECT_EQ(menu.descriptionTxt->text(), "Number 2998");
    EXPECT_LE(rowsWithSprites(menu), 3u) << "the rows that slid by are dropped again";
    EXPECT_LT(rowsRead(menu), size_t(COUNT / 4));
    EXPECT_LT(menu.members.size(), 30u);
    for (const auto& mod : menu.mods)
        if (mod->alphabet) {
            EXPECT_GT(mod->shownY, -500) << mod->folder << " is kept far off the screen";
        }

    // Sending the last row to the top keeps the others in order.
    menu.moveSelectedToTop();
    EXPECT_EQ(ModsMenuState::curSelected, 0);
    EXPECT_EQ(menu.modsList[0], (ModsMenuState::Row{"mod2998", true}));
    EXPECT_EQ(menu.modsList[1], (ModsMenuState::Row{"mod2999", false}));
    EXPECT_EQ(menu.mods[1]->folder, "mod2999");
    EXPECT_FALSE(menu.needaReset);

    // Enabling all reads every mod's restart flag; mod0007 asks for one.
    menu.setAllEnabled(true);
    EXPECT_TRUE(menu.needaReset);

    run.harness->step(30);
    menu.needaReset = false;
    leavesOnEscape(run);
    EXPECT_EQ(run.modsList().substr(0, 30), "mod2998|1\nmod2999|1\nmod0005|1\n");
}

// A row made when it scrolls into view shows the icon frame it would show had it been made with the
// menu, so that its animation is in step with the rows made at the opening.
TEST(ModsMenu, ARowShownLateAnimatesInStepWithTheOthers) {
    MenuRun run;
    for (const char* folder : {"m0", "m1", "m2", "m3"})
        run.write(std::string("mods/") + folder + "/pack.png", PathsFixture::png(300, 150));
    run.write("modsList.txt", "m0|1\nm1|1\nm2|1\nm3|1");
    run.open();
    ModsMenuState& menu = *run.menu;
    ASSERT_EQ(menu.mods.size(), 4u);
    ASSERT_FALSE(menu.mods[2]->icon) << "below the screen at the opening";
    auto frame = [](const ModMetadata& mod) { return mod.icon->animation->curAnim()->curFrame(); };
    for (int i = 0; i < 20 && frame(*menu.mods[0]) != 1; ++i) run.harness->step();
    ASSERT_EQ(frame(*menu.mods[0]), 1);

    // The second row selected: the third slides up into view and is made on the way.
    menu.changeSelection(1);
    int compared = 0;
    for (int i = 0; i < 24; ++i) {
        run.harness->step();
        if (!menu.mods[2]->icon) continue;
        EXPECT_EQ(frame(*menu.mods[2]), frame(*menu.mods[0])) << "frame " << i;
        ++compared;
    }
    EXPECT_GT(compared, 12);
}
