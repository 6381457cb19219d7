/*
 * Checks the shared behaviour of option pages through the gameplay, graphics and visuals pages,
 * then the option rows on their own. Key presses move the selection and change a row, the row
 * writes its ClientPrefs setting by name, and closing the page lets the hub save it. ACCEPT is
 * ignored for the first five frames, so tests run those frames before they use a page. Settings
 * that a test wants off their defaults are assigned before the page is opened.
 */
#include "OptionsFixture.h"

#include "Alphabet.h"
#include "AttachedText.h"
#include "Character.h"
#include "CheckboxThingie.h"
#include "Main.h"
#include "options/GameplaySettingsSubState.h"
#include "options/GraphicsSettingsSubState.h"
#include "options/Option.h"
#include "options/VisualsUISubState.h"

#include "flixel/system/FlxFPS.h"
#include "flixel/text/FlxText.h"

namespace {
class OptionPage : public OptionsTest {
protected:
    // Selects row `row` of the page with the arrow keys, from the row it is on.
    void select(BaseOptionsMenu& page, int row) {
        while (page.curSelected != row) tap(SDLK_DOWN);
    }
    static std::string valueText(BaseOptionsMenu& page, int row) {
        return page.optionsArray[static_cast<size_t>(row)]->get_text().value_or("<none>");
    }
};
}  // namespace

// Row 0 is selected; ACCEPT waits five frames, then flips a check-box row; BACK closes the page
// and the hub saves what it changed.
TEST_F(OptionPage, CheckBoxRowsFlipAfterTheFirstFramesAndAreSavedOnClosing) {
    auto page = openPage<GameplaySettingsSubState>("Gameplay");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->curSelected, 0);
    EXPECT_EQ(page->descText->text(),
              "Check this if you want to play with\na controller instead of using your Keyboard.");
    ASSERT_EQ(page->optionsArray.size(), 12u);
    // The twelve rows split into six with a check box and six with a value text.
    ASSERT_EQ(page->checkboxGroup->length(), 6);
    EXPECT_EQ(page->grpTexts->length(), 6);

    tap(SDLK_RETURN);
    EXPECT_FALSE(ClientPrefs::controllerMode) << "ACCEPT in the first five frames does nothing";
    run(5);
    tap(SDLK_RETURN);
    EXPECT_TRUE(ClientPrefs::controllerMode);
    const auto& box = page->checkboxGroup->members[0];
    // The setting flips on the press itself, while the box still has its transition to play before
    // it settles on "checked".
    EXPECT_EQ(box->animation->name(), "checking");
    runFor(1);
    EXPECT_EQ(box->animation->name(), "checked");
    const auto& label = page->grpOptions->members[0];
    // The box follows its label at a fixed offset, so it must move along whenever the row does.
    EXPECT_NEAR(box->x, label->x - 130, 1e-6);
    EXPECT_NEAR(box->y, label->y + 30, 1e-6);
    EXPECT_DOUBLE_EQ(double(page->grpOptions->members[1]->alpha), 0.6);

    // Wrapping, then a value row: ACCEPT there changes nothing.
    tap(SDLK_UP);
    EXPECT_EQ(page->curSelected, 11);
    const double frames = ClientPrefs::safeFrames;
    tap(SDLK_RETURN);
    EXPECT_EQ(ClientPrefs::safeFrames, frames);
    tap(SDLK_DOWN);
    EXPECT_EQ(page->curSelected, 0);

    tap(SDLK_ESCAPE);
    EXPECT_EQ(hub->subState, nullptr);
    EXPECT_TRUE(savedSetting("controllerMode").toBool());
}

// A number row moves one step per press and, held past half a second, at its speed; bounds hold;
// rounding is half up; left wins over right.
TEST_F(OptionPage, NumberRowsStepHoldClampAndRound) {
    // Lies between two steps of a one-decimal row: one step up gives 2.25 + 0.1 = 2.35, a tie that
    // rounding half up turns into 2.4.
    ClientPrefs::safeFrames = 2.25;
    auto page = openPage<GameplaySettingsSubState>("Gameplay");
    ASSERT_NE(page, nullptr);
    run(5);

    select(*page, 7);  // Rating Offset, -30..30 at 20 per second
    EXPECT_EQ(valueText(*page, 7), "0ms");
    tap(SDLK_RIGHT);
    EXPECT_EQ(ClientPrefs::ratingOffset, 1);
    EXPECT_EQ(valueText(*page, 7), "1ms");
    hold(SDLK_RIGHT, 1.5);
    // The press steps from 1 to 2, the first half second adds nothing, and the remaining second at
    // 20 per second adds 20. The tolerance covers frame timing.
    EXPECT_NEAR(ClientPrefs::ratingOffset, 2 + 20, 1);
    EXPECT_EQ(justStarted("scrollMenu"), 1) << "releasing a long hold plays the scroll sound";
    // Unbounded, two and a half seconds of scrolling would add about 50, so the stop at 30 is the
    // upper bound at work.
    hold(SDLK_RIGHT, 3);
    EXPECT_EQ(ClientPrefs::ratingOffset, 30);
    EXPECT_EQ(valueText(*page, 7), "30ms");
    // The value starts at its maximum, so a win for right, or the two keys cancelling out, would
    // leave it at 30; only left winning gives 29.
    harness->keyDown(SDLK_LEFT);
    harness->keyDown(SDLK_RIGHT);
    run(1);
    harness->keyUp(SDLK_LEFT);
    harness->keyUp(SDLK_RIGHT);
    run(1);
    EXPECT_EQ(ClientPrefs::ratingOffset, 29) << "with both held the value moves down";

    // select() only presses DOWN, so going from row 7 to row 6 takes eleven presses and wraps past
    // the end.
    select(*page, 6);  // Hitsound Volume, a percent row stepping 0.1
    tap(SDLK_RIGHT);
    // Percent rows store a fraction and multiply by 100 only for display.
    EXPECT_DOUBLE_EQ(ClientPrefs::hitsoundVolume, 0.1);
    EXPECT_EQ(valueText(*page, 6), "10%");
    EXPECT_EQ(justStarted("hitsound", 2), 1) << "each step plays the hit sound at the new volume";

    select(*page, 11);  // Safe Frames, one decimal, 2..10
    tap(SDLK_RIGHT);
    EXPECT_DOUBLE_EQ(ClientPrefs::safeFrames, 2.4) << "2.35 rounds half up";
    // Four steps bring 2.4 down to 2; the other two are held by the lower bound.
    for (int i = 0; i < 6; ++i) tap(SDLK_LEFT);
    EXPECT_DOUBLE_EQ(ClientPrefs::safeFrames, 2);
    EXPECT_EQ(valueText(*page, 11), "2");

    tap(SDLK_ESCAPE);
    EXPECT_EQ(savedSetting("ratingOffset").toInt(), 29);
    EXPECT_DOUBLE_EQ(savedSetting("hitsoundVolume").toFloat(), 0.1);
}

// Choice rows cycle with wrap-around and never repeat; RESET restores every row of the page and
// runs each row's callback, so the default pause song plays and closing brings the menu music
// back.
TEST_F(OptionPage, ChoiceRowsCycleAndResetRestoresThePage) {
    ClientPrefs::hideHud = true;
    ClientPrefs::healthBarAlpha = 0.5;
    auto page = openPage<VisualsUISubState>("Visuals and UI");
    ASSERT_NE(page, nullptr);
    run(5);
    EXPECT_EQ(valueText(*page, 6), "50%");

    select(*page, 2);
    // Starting from "Time Left", the fourth press wraps back to it, so the whole cycle is covered.
    const char* right[] = {"Time Elapsed", "Song Name", "Disabled", "Time Left"};
    for (const char* expected : right) {
        tap(SDLK_RIGHT);
        EXPECT_EQ(ClientPrefs::timeBarType, expected);
        EXPECT_EQ(valueText(*page, 2), expected);
    }
    tap(SDLK_LEFT);
    EXPECT_EQ(ClientPrefs::timeBarType, "Disabled");
    // A press held well past the half-second delay still moves one choice only; a repeating row
    // would have gone beyond "Song Name".
    hold(SDLK_LEFT, 1.5);
    EXPECT_EQ(ClientPrefs::timeBarType, "Song Name") << "holding does not repeat";

    select(*page, 8);
    tap(SDLK_LEFT);
    EXPECT_EQ(ClientPrefs::pauseMusic, "Breakfast");
    ASSERT_NE(FlxG::sound->music, nullptr);
    // Changing the choice plays that song straight away. Comparing buffers shows which track is
    // loaded; the file name is the choice in lower case with a dash for the space, as "tea-time"
    // below.
    EXPECT_EQ(FlxG::sound->music->buffer(), Paths::music("breakfast"));
    tap(SDLK_LEFT);
    EXPECT_EQ(ClientPrefs::pauseMusic, "None");
    EXPECT_EQ(FlxG::sound->music->volume(), 0) << "None silences the music without stopping it";
    EXPECT_TRUE(FlxG::sound->music->playing());

    // Counted relative to what is already playing: resetting the whole page adds a single cancel
    // sound, not one per row.
    const int cancels = playing("cancelMenu");
    tap(SDLK_r);
    EXPECT_EQ(playing("cancelMenu"), cancels + 1);
    EXPECT_FALSE(ClientPrefs::hideHud);
    EXPECT_EQ(ClientPrefs::timeBarType, "Time Left");
    EXPECT_EQ(ClientPrefs::healthBarAlpha, 1);
    EXPECT_EQ(valueText(*page, 6), "100%");
    EXPECT_EQ(ClientPrefs::pauseMusic, "Tea Time");
    EXPECT_EQ(FlxG::sound->music->buffer(), Paths::music("tea-time"));
    // hideHud went from true to false, so its box has just begun to close.
    EXPECT_EQ(page->checkboxGroup->members[1]->animation->name(), "unchecking");

    tap(SDLK_ESCAPE);
    EXPECT_EQ(FlxG::sound->music->buffer(), Paths::music("freakyMenu"));
    EXPECT_EQ(savedSetting("timeBarType").toString(), "Time Left");
}

TEST_F(OptionPage, FrameRateAndCounterApplyAtOnce) {
    // The counter is a static that the visuals page shows or hides; it is made here and released
    // at the end so that it does not outlive the test.
    Main::fpsVar = std::make_shared<FlxFPS>();
    auto graphics = openPage<GraphicsSettingsSubState>("Graphics");
    ASSERT_NE(graphics, nullptr);
    run(5);
    select(*graphics, 3);
    EXPECT_EQ(valueText(*graphics, 3), "60 FPS");
    tap(SDLK_RIGHT);
    EXPECT_EQ(ClientPrefs::framerate, 61);
    // The update and draw rates have to change together with the setting, without waiting for the
    // page to close.
    EXPECT_EQ(FlxG::updateFramerate, 61);
    EXPECT_EQ(FlxG::drawFramerate, 61);
    tap(SDLK_LEFT);
    EXPECT_EQ(FlxG::drawFramerate, 60);
    tap(SDLK_LEFT);
    EXPECT_EQ(ClientPrefs::framerate, 60) << "60 is the lowest rate";
    tap(SDLK_ESCAPE);

    // The hub is still open after the first page closes, so the next entry is chosen from it
    // directly.
    chooseEntry("Visuals and UI");
    auto visuals = std::dynamic_pointer_cast<VisualsUISubState>(hub->subState);
    ASSERT_NE(visuals, nullptr);
    run(5);
    select(*visuals, 7);
    tap(SDLK_RETURN);
    EXPECT_FALSE(ClientPrefs::showFPS);
    EXPECT_FALSE(Main::fpsVar->visible);
    tap(SDLK_ESCAPE);
    EXPECT_FALSE(savedSetting("showFPS").toBool());
    EXPECT_EQ(savedSetting("framerate").toInt(), 60);
    Main::fpsVar.reset();
}

// The character preview shows only on the anti-aliasing row; turning smoothing off reaches the
// page's own sprites at once, not the texts, row labels' letters or check boxes.
TEST_F(OptionPage, AntiAliasingReachesThePagesOwnSpritesAtOnce) {
    auto page = openPage<GraphicsSettingsSubState>("Graphics");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->boyfriend, nullptr);
    EXPECT_FALSE(page->boyfriend->visible);
    EXPECT_EQ(page->members[1], page->boyfriend) << "the preview stands just in front of the background";
    run(5);
    tap(SDLK_DOWN);
    EXPECT_TRUE(page->boyfriend->visible);
    // Smoothing of these three is recorded before the switch, so the later checks prove it did not
    // change, whatever it was.
    const bool boxSmooth = page->checkboxGroup->members[0]->antialiasing;
    const bool textSmooth = page->descText->antialiasing;
    const bool letterSmooth = page->grpOptions->members[1]->letters[0]->antialiasing;
    tap(SDLK_RETURN);
    EXPECT_FALSE(ClientPrefs::globalAntialiasing);
    // Member 0 is the background.
    EXPECT_FALSE(std::dynamic_pointer_cast<FlxSprite>(page->members[0])->antialiasing);
    EXPECT_FALSE(page->boyfriend->antialiasing);
    EXPECT_FALSE(page->descBox->antialiasing);
    EXPECT_EQ(page->checkboxGroup->members[0]->antialiasing, boxSmooth);
    EXPECT_EQ(page->descText->antialiasing, textSmooth);
    EXPECT_EQ(page->grpOptions->members[1]->letters[0]->antialiasing, letterSmooth);
    tap(SDLK_DOWN);
    EXPECT_FALSE(page->boyfriend->visible);
}

// Rows read and write their setting by name; the text forms and kinds as the pages rely on them.
TEST_F(OptionPage, RowsKeepStoredValuesAndNormaliseTheirKind) {
    ClientPrefs::pauseMusic = "Elevator";
    Option stringRow("Pause", "", "pauseMusic", "string", Dynamic("Tea Time"),
                     std::vector<std::string>{"None", "Breakfast", "Tea Time"});
    // The stored choice is not in the list: it is neither replaced by the default nor hidden. The
    // index falls back to 0, yet the text still shows "Elevator".
    EXPECT_EQ(ClientPrefs::pauseMusic, "Elevator") << "a setting that holds a value keeps it";
    EXPECT_EQ(stringRow.curOption, 0);
    EXPECT_EQ(stringRow.formatText(), "Elevator");

    Option percent("Alpha", "", "healthBarAlpha", "percent");
    EXPECT_EQ(percent.defaultValue.toInt(), 1);
    EXPECT_EQ(percent.displayFormat, "%v%");
    // %v is the value times 100 and %d the default as stored, so 0.35 with a default of 1 reads
    // "35% of 1".
    percent.displayFormat = "%v% of %d";
    const struct {
        double value;
        const char* text;
    } percents[] = {{0.35, "35% of 1"}, {0.07, "7% of 1"}, {1, "100% of 1"}};
    // 0.07 * 100 comes out slightly above 7 in floating point, so the text is right only if the
    // product is rounded.
    for (const auto& c : percents) {
        ClientPrefs::healthBarAlpha = c.value;
        EXPECT_EQ(percent.formatText(), c.text) << c.value;
    }
    percent.decimals = 1;
    // Changing the decimals afterwards must leave the percent row's own step and speed as they
    // were.
    EXPECT_DOUBLE_EQ(percent.changeValue.toFloat(), 0.01);
    EXPECT_DOUBLE_EQ(percent.scrollSpeed, 0.5);

    const struct {
        const char* stored;
        const char* read;
    } kinds[] = {{"INTEGER", "int"}, {" Int ", " Int "},     {"fl", "float"},
                 {"Str", "string"},  {"percent", "percent"}, {"toggle", "bool"}};
    // Short or long aliases are replaced whatever their case, " Int " comes back with its spaces
    // and capital, and an unknown word such as "toggle" reads as "bool".
    for (const auto& k : kinds) {
        Option row("Row", "", "noReset", "bool");
        row.set_type(k.stored);
        EXPECT_EQ(row.get_type(), k.read) << k.stored;
        // The normalised kind is also what the row keeps in `type`.
        EXPECT_EQ(row.type, k.read);
    }
    Option boolRow("Row", "", "noReset");
    EXPECT_FALSE(boolRow.get_text().has_value());
    // With no kind given the row is a check box, which has no text to set, so the call must do
    // nothing.
    boolRow.set_text("x");
    EXPECT_FALSE(boolRow.get_text().has_value());
}
