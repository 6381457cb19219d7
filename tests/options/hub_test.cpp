/*
 * Exercises the options hub as the centre of navigation: its layout, the pages it lays over
 * itself, and the trip from the main menu through the calibration and back. Pages are substates,
 * so the same hub object is still current when one closes, while the calibration is a full state
 * that replaces the hub. The selected entry is static and so carries over to a newly made hub.
 * Saving is checked by comparing the stored settings with ClientPrefs after a page or state is
 * left.
 */
#include "OptionsFixture.h"

#include "Alphabet.h"
#include "options/ControlsSubState.h"
#include "options/GameplaySettingsSubState.h"
#include "options/GraphicsSettingsSubState.h"
#include "options/NoteOffsetState.h"
#include "options/NotesSubState.h"
#include "options/VisualsUISubState.h"

TEST_F(OptionsTest, HubListsSixEntriesAroundTheCentreWithTheMarks) {
    openHub();
    ASSERT_EQ(hub->grpOptions->length(), 6);
    EXPECT_EQ(hub->options, OptionsState::ENTRIES);
    // Six entries 100 apart, centred on y 360: the offset is (i - 2.5) * 100, so entry 0 is
    // centred at 110 and entry 5 at 610.
    const double offsets[] = {-250, -150, -50, 50, 150, 250};
    for (int i = 0; i < 6; ++i) {
        const auto& entry = hub->grpOptions->members[static_cast<size_t>(i)];
        EXPECT_NEAR(entry->y + entry->height / 2, 360 + offsets[i], 1) << i;
        EXPECT_NEAR(entry->x + entry->width / 2, 640, 1) << i;
        EXPECT_DOUBLE_EQ(double(entry->alpha), i == 0 ? 1.0 : 0.6) << i;
    }
    const auto& first = hub->grpOptions->members[0];
    EXPECT_DOUBLE_EQ(hub->selectorLeft->x, first->x - 63);
    EXPECT_DOUBLE_EQ(hub->selectorRight->x, first->x + first->width + 15);
    EXPECT_DOUBLE_EQ(hub->selectorLeft->y, first->y);
    // Entering saves the settings.
    EXPECT_FALSE(savedSetting("downScroll").isNull());
    EXPECT_EQ(playing("scrollMenu"), 1);

    tap(SDLK_UP);
    EXPECT_EQ(OptionsState::curSelected, 5);
    tap(SDLK_DOWN);
    EXPECT_EQ(OptionsState::curSelected, 0);
}

// Each page entry opens its page over the hub; closing a page saves what it changed.
TEST_F(OptionsTest, PagesOpenAsOverlaysAndClosingSaves) {
    openHub();
    struct Case {
        const char* entry;
        // The cast needs its type at compile time, so the table carries a predicate per page.
        std::function<bool(const std::shared_ptr<FlxSubState>&)> is;
    };
    // Five of the six entries; the one at index 2 leads to the calibration, which is a state and
    // not an overlay.
    const Case cases[] = {
        {"Note Colors", [](auto& s) { return std::dynamic_pointer_cast<NotesSubState>(s) != nullptr; }},
        {"Controls", [](auto& s) { return std::dynamic_pointer_cast<ControlsSubState>(s) != nullptr; }},
        {"Graphics", [](auto& s) { return std::dynamic_pointer_cast<GraphicsSettingsSubState>(s) != nullptr; }},
        {"Visuals and UI", [](auto& s) { return std::dynamic_pointer_cast<VisualsUISubState>(s) != nullptr; }},
        {"Gameplay", [](auto& s) { return std::dynamic_pointer_cast<GameplaySettingsSubState>(s) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        chooseEntry(c.entry);
        ASSERT_TRUE(c.is(hub->subState));
        // Changed behind the page's back, so only the save at closing can write it.
        ClientPrefs::ghostTapping = !ClientPrefs::ghostTapping;
        tap(SDLK_ESCAPE);
        EXPECT_EQ(hub->subState, nullptr);
        EXPECT_EQ(current<OptionsState>(), hub);
        // The flag flips on each pass, so a value left in the save by the previous pass would not
        // match.
        EXPECT_EQ(savedSetting("ghostTapping").toBool(), ClientPrefs::ghostTapping);
    }
    // The hub takes input again.
    tap(SDLK_DOWN);
    // Gameplay was the last page opened, and the entry after it, going round, is Note Colors.
    EXPECT_EQ(hub->options[static_cast<size_t>(OptionsState::curSelected)], "Note Colors");
}

// The main menu's "options" entry opens the hub, the calibration replaces it and comes back to
// a new hub, and BACK returns to the main menu, which reopens on "options".
TEST_F(OptionsTest, FromTheMainMenuThroughTheCalibrationAndBack) {
    harness = GameHarness::start<FlxState>();
    loadLibraries();
    ASSERT_TRUE(FlxG::save.bind("rhymba", "tunesmith42"));
    // Without the outgoing transition the menu can be current after a single frame.
    FlxTransitionableState::skipNextTransOut = true;
    FlxG::switchState(std::make_shared<MainMenuState>());
    run(1);
    auto menu = current<MainMenuState>();
    ASSERT_NE(menu, nullptr);
    while (menu->optionShit[static_cast<size_t>(MainMenuState::curSelected)] != "options") tap(SDLK_DOWN);
    tap(SDLK_RETURN);
    EXPECT_TRUE(menu->selectedSomethin);
    runFor(2.5);
    hub = current<OptionsState>();
    ASSERT_NE(hub, nullptr);

    OptionsState::curSelected = 2;
    // Writing the static alone does not refresh the hub; this call brings it into line with entry
    // 2.
    hub->changeSelection();
    tap(SDLK_RETURN);
    // Only the fade may be over the hub here, since this entry opens no page.
    EXPECT_EQ(hub->subState == nullptr || std::dynamic_pointer_cast<CustomFadeTransition>(hub->subState), true);
    runFor(1.5);
    auto calibration = current<NoteOffsetState>();
    ASSERT_NE(calibration, nullptr);
    ClientPrefs::noteOffset = 37;
    tap(SDLK_ESCAPE);
    runFor(1.5);
    // The calibration replaced the old hub, so the pointer has to be fetched again before use.
    hub = current<OptionsState>();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(OptionsState::curSelected, 2) << "the hub reopens on the entry last used";
    EXPECT_EQ(savedSetting("noteOffset").toInt(), 37);

    tap(SDLK_ESCAPE);
    runFor(1.5);
    menu = current<MainMenuState>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->optionShit[static_cast<size_t>(MainMenuState::curSelected)], "options");
}
