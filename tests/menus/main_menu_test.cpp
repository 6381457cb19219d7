#include "AchievementObject.h"
#include "AchievementsMenuState.h"
#include "MenusFixture.h"

#include "FreeplayState.h"
#include "ModsMenuState.h"
#include "editors/MasterEditorMenu.h"

#include "flixel/animation/FlxAnimationController.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/text/FlxText.h"
#include "input/FlxMouse.h"

namespace {
class MainMenu : public MenusTest {
protected:
    // Opens the menu the way the title does: save slot bound, settings and input ready.
    void open(std::optional<int64_t> clock = std::nullopt) {
        WallClock::setFake([ms = clock.value_or(localMs(2024, 3, 13, 12, 0))] { return ms; });  // a Wednesday
        FlxTransitionableState::skipNextTransOut = true;
        start<MainMenuState>();
        run(1);
        menu = current<MainMenuState>();
        ASSERT_NE(menu, nullptr);
    }
    void SetUp() override {
        MenusTest::SetUp();
        PlayerSettings::init();
    }
    std::shared_ptr<AchievementObject> popUp() const {
        for (const auto& m : menu->members)
            if (auto p = std::dynamic_pointer_cast<AchievementObject>(m)) return p;
        return nullptr;
    }
    int playing(const char* sound) const {
        const auto buffer = Paths::sound(sound);
        int n = 0;
        for (const auto& s : FlxG::sound->list.members)
            if (s && s->exists && s->playing() && s->buffer() == buffer) ++n;
        return n;
    }
    std::shared_ptr<MainMenuState> menu;
};

// The screen binds no save of its own; the title has done it by the time the menu opens.
class BoundMainMenu : public MainMenu {
protected:
    void SetUp() override { MainMenu::SetUp(); }
    void openBound(int64_t clock, bool alreadyUnlocked) {
        // The harness folder (and its save home) exists only once the harness does: bind inside
        // the first screen's frame by switching to a fresh menu after binding.
        open(localMs(2024, 3, 13, 12, 0));
        ASSERT_TRUE(FlxG::save.bind("rhymba", "tunesmith42"));
        if (alreadyUnlocked) {
            Achievements::achievementsMap["friday_evening_play"] = true;
            ClientPrefs::saveSettings();
        }
        WallClock::setFake([clock] { return clock; });
        FlxTransitionableState::skipNextTransOut = true;
        FlxG::switchState(std::make_shared<MainMenuState>());
        run(1);
        menu = current<MainMenuState>();
        ASSERT_NE(menu, nullptr);
    }
};
}  // namespace

TEST_F(MainMenu, SixEntriesInAColumnWithVersionLines) {
    open();
    EXPECT_EQ(menu->optionShit,
              (std::vector<std::string>{"story_mode", "freeplay", "credits", "options", "mods", "awards"}));
    ASSERT_EQ(menu->menuItems->length(), 6);
    const double rows[] = {-52, 88, 228, 368, 508, 648};
    for (int i = 0; i < 6; ++i) {
        const auto& item = menu->menuItems->members()[static_cast<size_t>(i)];
        EXPECT_EQ(item->ID, i);
        EXPECT_DOUBLE_EQ(item->y, rows[i]);
        EXPECT_DOUBLE_EQ(item->scrollFactor.y, 0.27);
        EXPECT_NEAR(item->x + item->width / 2, 640, 1);
        EXPECT_TRUE(item->animation->exists("idle")) << "menu art of " << menu->optionShit[static_cast<size_t>(i)];
    }
    // The view is lifted by eight pixels per entry above the highlighted one's centre.
    EXPECT_NEAR(menu->camFollow->y, menu->menuItems->members()[0]->getGraphicMidpoint().y - 48, 1e-6);
    EXPECT_EQ(menu->versionShit->text(), "Grimtune v1.5");
    EXPECT_EQ(menu->versionShit2->text(), "Rhymbafest' v0.2.8");
    EXPECT_DOUBLE_EQ(menu->versionShit->x, 12);
    EXPECT_DOUBLE_EQ(menu->versionShit->y, 676);
    EXPECT_DOUBLE_EQ(menu->versionShit2->y, 696);
    EXPECT_DOUBLE_EQ(menu->magenta->scrollFactor.y, 0.15);
    EXPECT_FALSE(menu->magenta->visible);
    EXPECT_EQ(menu->camAchievement->bgColor.alpha(), 0);
}

TEST_F(MainMenu, SelectionWrapsAtBothEnds) {
    open();
    struct Step {
        SDL_Keycode key;
        int selected;
    };
    const Step steps[] = {{SDLK_UP, 5}, {SDLK_DOWN, 0}, {SDLK_DOWN, 1}, {SDLK_UP, 0}, {SDLK_UP, 5}, {SDLK_DOWN, 0}};
    for (const Step& s : steps) {
        tap(s.key);
        EXPECT_EQ(MainMenuState::curSelected, s.selected);
        for (const auto& item : menu->menuItems->members())
            EXPECT_EQ(item->animation->name(), item->ID == s.selected ? "selected" : "idle");
    }
    // The view heads for the highlighted entry's centre.
    const auto& last = menu->menuItems->members()[0];
    EXPECT_NEAR(menu->camFollow->y, last->getGraphicMidpoint().y - 48, 1e-6);
}

// Every built entry leads to its screen; the editors' key makes no sound and opens the editors'
// menu.
TEST_F(MainMenu, TheEditorsKeyIsSilentAndOpensTheEditorsMenu) {
    open();
    for (const std::string& entry : menu->optionShit) EXPECT_NE(MainMenuState::screenFor(entry), nullptr) << entry;
    EXPECT_NE(MainMenuState::screenFor("editors"), nullptr);
    const int cancels = playing("cancelMenu");
    const int confirms = playing("confirmMenu");
    tap(SDLK_7);
    EXPECT_LE(playing("cancelMenu"), cancels);
    EXPECT_LE(playing("confirmMenu"), confirms);
    EXPECT_TRUE(menu->selectedSomethin);
    runFor(0.6 + 0.2);
    EXPECT_NE(std::dynamic_pointer_cast<MasterEditorMenu>(FlxG::state()), nullptr);
}

TEST_F(MainMenu, BackReturnsToTheTitle) {
    open();
    tap(SDLK_ESCAPE);
    EXPECT_TRUE(menu->selectedSomethin);
    tap(SDLK_DOWN);
    EXPECT_EQ(MainMenuState::curSelected, 0);
    runFor(0.7);
    // A fresh title (the warning first, as this save has never held the settings).
    EXPECT_TRUE(current<TitleState>() != nullptr || current<FlashingState>() != nullptr);
}

TEST_F(BoundMainMenu, FridayEveningClockTable) {
    struct Case {
        const char* name;
        int64_t clock;
        bool alreadyUnlocked;
        bool popUp;
    };
    const Case cases[] = {
        {"friday_18_00", localMs(2024, 3, 15, 18, 0), false, true},
        {"friday_23_59", localMs(2024, 3, 15, 23, 59), false, true},
        {"friday_17_59", localMs(2024, 3, 15, 17, 59), false, false},
        {"saturday_00_30", localMs(2024, 3, 16, 0, 30), false, false},
        {"thursday_20_00", localMs(2024, 3, 14, 20, 0), false, false},
        {"friday_18_00_unlocked", localMs(2024, 3, 15, 18, 0), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Achievements::achievementsMap.clear();
        FlxG::save = FlxSave();
        openBound(c.clock, c.alreadyUnlocked);
        auto shown = popUp();
        EXPECT_EQ(shown != nullptr, c.popUp);
        EXPECT_EQ(Achievements::isAchievementUnlocked("friday_evening_play"), c.popUp || c.alreadyUnlocked);
        FlxSave reread;
        ASSERT_TRUE(reread.bind("rhymba", "tunesmith42"));
        const Dynamic saved = reread.data["achievementsMap"];
        const bool savedUnlocked = saved.isMap() && saved.asMap().get(Dynamic("friday_evening_play")).toBool();
        EXPECT_EQ(savedUnlocked, c.popUp || c.alreadyUnlocked);
        if (shown) {
            for (const auto& m : shown->members())
                EXPECT_EQ(m->cameras, std::vector<std::shared_ptr<FlxCamera>>{menu->camAchievement});
            EXPECT_EQ(playing("confirmMenu"), 1);
        }
        harness.reset();
    }
}

// The fifth entry opens the mods menu after the blink and the wipe; its BACK returns to a new main
// menu, with the mouse cursor as it was before.
TEST_F(MainMenu, ModsEntryOpensTheModsMenuAndBackReturns) {
    open();
    const bool cursor = FlxG::mouse->visible();
    tap(SDLK_UP);
    tap(SDLK_UP);
    ASSERT_EQ(menu->optionShit[static_cast<size_t>(MainMenuState::curSelected)], "mods");
    tap(SDLK_RETURN);
    EXPECT_TRUE(menu->selectedSomethin);
    runFor(0.5);
    // The other entries have faded out and are gone.
    for (const auto& item : menu->menuItems->members()) EXPECT_EQ(item->exists, item->ID == 4);
    runFor(0.6);
    ASSERT_NE(std::dynamic_pointer_cast<CustomFadeTransition>(menu->subState), nullptr);
    runFor(0.7);
    auto mods = current<ModsMenuState>();
    ASSERT_NE(mods, nullptr);
    EXPECT_TRUE(FlxG::mouse->visible());
    menu.reset();

    runFor(0.8);
    tap(SDLK_ESCAPE);
    runFor(0.8);
    menu = current<MainMenuState>();
    ASSERT_NE(menu, nullptr) << "BACK leaves the mods menu for the main menu";
    EXPECT_EQ(FlxG::mouse->visible(), cursor);
    EXPECT_EQ(MainMenuState::curSelected, 4) << "the menu reopens on the entry last highlighted";
    runFor(0.8);
    tap(SDLK_DOWN);
    EXPECT_EQ(MainMenuState::curSelected, 5) << "and takes input";
}

// The sixth entry is walked to by keys: every highlighted entry is drawn on screen while the view
// follows it, and the last one opens the achievements list, whose BACK returns here.
TEST_F(MainMenu, AwardsEntryIsReachedByKeysAndOpensTheAchievements) {
    open();
    for (int i = 0; i < 6; ++i) {
        if (i > 0) tap(SDLK_DOWN);
        runFor(1);
        ASSERT_EQ(MainMenuState::curSelected, i);
        const auto& item = menu->menuItems->members()[static_cast<size_t>(i)];
        const FlxPoint onScreen = item->getScreenPosition(menu->camGame.get());
        SCOPED_TRACE(menu->optionShit[static_cast<size_t>(i)]);
        EXPECT_GE(onScreen.y, 0);
        EXPECT_LE(onScreen.y + item->height, 720);
        // The highlighted art is drawn where it stands (its white letters are bright).
        const int cx = static_cast<int>(onScreen.x + item->width / 2);
        int bright = 0;
        for (int y = static_cast<int>(onScreen.y); y < static_cast<int>(onScreen.y + item->height); y += 2)
            for (int x = cx - 100; x < cx + 100; x += 2) {
                const uint32_t p = harness->pixel(x, y);
                if ((p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200) ++bright;
            }
        EXPECT_GT(bright, 20);
    }
    harness->dumpPicture("_awards_highlighted");
    ASSERT_EQ(menu->optionShit[static_cast<size_t>(MainMenuState::curSelected)], "awards");
    tap(SDLK_RETURN);
    runFor(2);
    ASSERT_NE(current<AchievementsMenuState>(), nullptr);
    menu.reset();
    runFor(0.8);
    tap(SDLK_ESCAPE);
    runFor(0.8);
    menu = current<MainMenuState>();
    ASSERT_NE(menu, nullptr) << "BACK leaves the achievements for the main menu";
    EXPECT_EQ(MainMenuState::curSelected, 5);
}

// The free-play preview's vocals rise with the menu music.
TEST_F(MainMenu, PreviewVocalsFadeInWithTheMusic) {
    open();
    FlxG::sound->playMusic(Paths::music("freakyMenu"), 0);
    auto vocals = std::make_shared<FlxSound>();
    vocals->loadEmbedded(Paths::music("freakyMenu"));
    vocals->setVolume(0);
    FreeplayState::vocals = vocals;
    runFor(1);
    EXPECT_NEAR(FlxG::sound->music->volume(), 0.5, 0.02);
    EXPECT_NEAR(vocals->volume(), 0.5, 0.02);
    runFor(1);
    // Only while the music is still below 0.8.
    EXPECT_NEAR(vocals->volume(), FlxG::sound->music->volume(), 0.02);
    runFor(1);
    EXPECT_NEAR(vocals->volume(), 0.8, 0.02);
    FreeplayState::vocals = nullptr;
}
