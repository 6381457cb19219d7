/*
 * Opens the awards menu the way the main menu does and checks which rows it lists, what they show
 * and where the highlight goes. The fixture's open starts an empty screen, binds the save and puts
 * the unlocked tags in its record before switching, so the menu finds them as it is created. The
 * highlight is a static that outlives a screen, and a test may set it before calling open.
 */
#include "MenusFixture.h"

#include "AchievementsMenuState.h"
#include "Alphabet.h"
#include "AttachedAchievement.h"

#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"

namespace {
class AwardsMenu : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        PlayerSettings::init();
        // The base fixture's reset leaves this static alone, so a highlight from an earlier test
        // would carry over.
        AchievementsMenuState::curSelected = 0;
    }
    // As the main menu's "awards" entry opens it, with the save holding `unlocked`.
    void open(std::initializer_list<const char*> unlocked = {}) {
        start<FlxState>();
        ASSERT_TRUE(FlxG::save.bind("rhymba", "tunesmith42"));
        Dynamic map = Dynamic::map(DynMap::KeyKind::String);
        for (const char* tag : unlocked) map.asMap().set(Dynamic(tag), Dynamic(true));
        FlxG::save.data.asObject().set("achievementsMap", map);
        FlxTransitionableState::skipNextTransOut = true;
        FlxG::switchState(MainMenuState::screenFor("awards"));
        run(1);
        menu = current<AchievementsMenuState>();
        ASSERT_NE(menu, nullptr);
    }
    std::shared_ptr<AchievementsMenuState> menu;
};
}  // namespace

TEST_F(AwardsMenu, LockedRowsShowAQuestionMarkAndTheirDescription) {
    open();
    ASSERT_EQ(menu->options.size(), 14u) << "the two hidden rows are left out";
    // A row's place in the menu isn't its place in the table: with table rows 0 and 15 hidden,
    // menu row 0 is table row 1 and menu row 13 is table row 14.
    EXPECT_EQ(menu->achievementIndex.front(), 1);
    EXPECT_EQ(menu->achievementIndex.back(), 14);
    for (const auto& text : menu->grpOptions->members) EXPECT_EQ(text->text, "?");
    const auto locked = Paths::image("achievements/lockedachievement");
    for (const auto& icon : menu->achievementArray) EXPECT_EQ(icon->graphic, locked);
    EXPECT_EQ(menu->descText->text(), Achievements::achievementsStuff[1].description);
    int scrolls = 0;
    for (const auto& s : FlxG::sound->list.members)
        if (s && s->exists && s->playing() && s->buffer() == Paths::sound("scrollMenu")) {
            ++scrolls;
            EXPECT_DOUBLE_EQ(s->volume(), 0.4);
        }
    EXPECT_EQ(scrolls, 1);

    run(1);
    const auto& icon = menu->achievementArray[0];
    const auto& row = menu->grpOptions->members[0];
    EXPECT_NEAR(icon->x, row->x - 130, 1e-6);
    EXPECT_NEAR(icon->y, row->y + 25, 1e-6);
    EXPECT_DOUBLE_EQ(icon->scale.x, 0.7);
    EXPECT_DOUBLE_EQ(double(icon->alpha), 1);
    EXPECT_DOUBLE_EQ(double(menu->achievementArray[1]->alpha), 0.6);
    EXPECT_DOUBLE_EQ(double(menu->grpOptions->members[1]->alpha), 0.6);

    tap(SDLK_UP);
    EXPECT_EQ(AchievementsMenuState::curSelected, 13);
    tap(SDLK_DOWN);
    EXPECT_EQ(AchievementsMenuState::curSelected, 0);
}

// An unlocked hidden row is listed first with its name and picture; a highlight left beyond the
// end of a shorter list wraps to the first row; BACK returns to the main menu.
TEST_F(AwardsMenu, AnUnlockedAchievementShowsItsNameAndIcon) {
    AchievementsMenuState::curSelected = 20;
    open({"friday_evening_play"});
    // The unlocked hidden row joins the 14 plain ones, while the other hidden row stays out.
    // Against 15 rows the highlight of 20 is too large and becomes 0.
    ASSERT_EQ(menu->options.size(), 15u);
    EXPECT_EQ(AchievementsMenuState::curSelected, 0);
    EXPECT_EQ(menu->grpOptions->members[0]->text, Achievements::achievementsStuff[0].name);
    EXPECT_EQ(menu->achievementArray[0]->graphic, Paths::image("achievements/friday_evening_play"));
    EXPECT_EQ(menu->grpOptions->members[1]->text, "?");
    run(1);
    // Drawn: the unlocked icon's pixels differ from the locked picture's.
    const auto& icon = menu->achievementArray[0];
    EXPECT_NE(icon->getPixel32(75, 68), menu->achievementArray[1]->getPixel32(75, 68));
    tap(SDLK_ESCAPE);
    // The key starts the wipe, so the main menu is the current screen only after it has run.
    runFor(0.8);
    EXPECT_NE(current<MainMenuState>(), nullptr);
}
