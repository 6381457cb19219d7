/*
 * Walks the free play menu and the two screens it opens, the score reset prompt and the gameplay
 * modifiers, with simulated keys on a small set of weeks. Most tests reach the menu from the main
 * menu, press keys for a set number of frames, then read the menu's fields, the high scores or the
 * settings map. The selected row, the preview's vocals and the settings are static, so they are
 * read through their classes and not through the menu object. Scores and ratings are stored before
 * the menu opens, and waits give the shown numbers time to catch up.
 */
#include "SongMenusFixture.h"

#include "Alphabet.h"
#include "CheckboxThingie.h"
#include "GameplayChangersSubstate.h"
#include "GameplayOption.h"
#include "HealthIcon.h"
#include "ResetScoreSubState.h"
#include "support/TextWalk.h"

#include "flixel/animation/FlxAnimation.h"
#include "flixel/text/FlxText.h"

namespace {
class FreePlay : public SongMenusTest {
protected:
    std::shared_ptr<FreeplayState> open() { return openFromMainMenu<FreeplayState>(1); }
    static std::vector<std::string> rows(const FreeplayState& menu) {
        std::vector<std::string> names;
        for (const auto& s : menu.songs) names.push_back(s->songName);
        return names;
    }
    // Reads the stored setting and not the row's text, so a check on it shows that the key press
    // reached the map.
    static Dynamic modifier(const std::string& key) { return ClientPrefs::gameplaySettings.asMap().get(Dynamic(key)); }
};
}  // namespace

TEST_F(FreePlay, ListsTheSongsOfUnlockedWeeksWithScoreAndDifficulty) {
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(PlayState::isStoryMode);
    EXPECT_EQ(rows(*menu), (std::vector<std::string>{"Tutorial", "Rovidiv", "Rirev", "Dad Aduder"}));
    EXPECT_EQ(menu->iconArray.size(), 4u);
    EXPECT_EQ(menu->diffText->text(), "< NORMAL >");
    EXPECT_EQ(menu->scoreText->text(), "PERSONAL BEST: 0 (0.00%)");
    // The background takes the row's colour.
    EXPECT_EQ(uint32_t(menu->bg->color), uint32_t(menu->songs[0]->color));
    keep("_freeplay");

    // Finishing week 1 unlocks week 2's songs on the next visit.
    StoryMenuState::weekCompleted["week1"] = true;
    tap(SDLK_ESCAPE);
    runFor(0.7);
    auto again = chooseOnMainMenu<FreeplayState>(1);
    ASSERT_NE(again, nullptr);
    // The four songs listed before and the three of week 2.
    EXPECT_EQ(again->songs.size(), 7u);
}

TEST_F(FreePlay, ShownAccuracyIsCutToTwoDecimals) {
    // Ratings are fractions kept per song and difficulty; 1 is Normal, the difficulty shown on
    // opening, so 0.9512 must read as 95.12%.
    Highscore::setRating(Highscore::formatSong("Tutorial", 1), 0.9512);
    Highscore::setRating(Highscore::formatSong("Rovidiv", 1), 1);
    Highscore::setRating(Highscore::formatSong("Rirev", 1), 0.5);
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    for (const char* expected : {"(95.12%)", "(100.00%)", "(50.00%)"}) {
        // The shown rating moves towards the stored one over several frames, so each row gets a
        // second to settle before its text is read.
        runFor(1);
        EXPECT_NE(menu->scoreText->text().find(expected), std::string::npos) << menu->scoreText->text();
        tap(SDLK_DOWN);
    }
}

TEST_F(FreePlay, HoldingRepeatsAfterHalfASecondAndShiftStepsThree) {
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    harness->keyDown(SDLK_DOWN);
    run(57);  // 0.95 s: the press, then one step each as the hold passes 0.5 ... 0.9 s
    harness->keyUp(SDLK_DOWN);
    run(1);
    // One step for the press and five for the hold make six, which over four rows ends on row 2.
    // Stopping at 0.95 s keeps clear of the next repeat.
    EXPECT_EQ(FreeplayState::curSelected, 6 % 4);

    tap(SDLK_UP);
    tap(SDLK_UP);
    EXPECT_EQ(FreeplayState::curSelected, 0);
    tap(SDLK_UP);
    EXPECT_EQ(FreeplayState::curSelected, 3);
    // Three steps from row 3 would be row 6; a plain wrap would give 6 % 4 = 2, but the selection
    // goes to row 0.
    harness->keyDown(SDLK_LSHIFT);
    tap(SDLK_DOWN);
    harness->keyUp(SDLK_LSHIFT);
    EXPECT_EQ(FreeplayState::curSelected, 0);  // past the end lands on the far end
    // Left and right change the difficulty with wrap-around.
    tap(SDLK_LEFT);
    // The first press went from Normal, 1, down to 0; this one wraps to 2, Hard.
    tap(SDLK_LEFT);
    EXPECT_EQ(menu->diffText->text(), "< HARD >");
    EXPECT_EQ(FreeplayState::lastDifficultyName, "Hard");
    EXPECT_EQ(PlayState::storyDifficulty, 2);
}

TEST_F(FreePlay, ResetPromptErasesOnlyAfterYes) {
    // A score of 1234 and a rating of 0.8 on Normal, so that both have something to lose.
    Highscore::saveScore("Rovidiv", 1234, 1, 0.8);
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    tap(SDLK_DOWN);
    runFor(1);
    // The shown score has to reach 1234 first, or the count down at the end would have nothing to
    // start from.
    EXPECT_EQ(menu->lerpScore, 1234);

    tap(SDLK_r);
    auto prompt = std::dynamic_pointer_cast<ResetScoreSubState>(menu->subState);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->alphabetArray[1]->text, "Rovidiv (Normal)?");
    ASSERT_NE(prompt->icon, nullptr);
    // "No" is selected on opening: ACCEPT at once erases nothing.
    tap(SDLK_RETURN);
    EXPECT_EQ(menu->subState, nullptr);
    EXPECT_EQ(Highscore::getScore("Rovidiv", 1), 1234);

    // The first prompt has closed, so the new one must be fetched again from the menu.
    tap(SDLK_r);
    prompt = std::dynamic_pointer_cast<ResetScoreSubState>(menu->subState);
    ASSERT_NE(prompt, nullptr);
    runFor(0.5);
    tap(SDLK_RIGHT);
    EXPECT_TRUE(prompt->onYes);
    // The icon changes to its second frame while "Yes" is selected.
    EXPECT_EQ(prompt->icon->animation->curAnim()->curFrame(), 1);
    keep("_reset_song");
    tap(SDLK_RETURN);
    EXPECT_EQ(Highscore::getScore("Rovidiv", 1), 0);
    EXPECT_DOUBLE_EQ(Highscore::getRating("Rovidiv", 1), 0);
    // The menu counts down to the erased score.
    EXPECT_EQ(menu->intendedScore, 0);
    run(1);
    // One frame after the reset the shown score is still on its way, though the target is already
    // 0.
    EXPECT_GT(menu->lerpScore, 0);
    runFor(1);
    EXPECT_EQ(menu->lerpScore, 0);
}

TEST_F(FreePlay, ASongWithoutItsChartCancelsAndTheMenuStaysUsable) {
    // This test sets up its own way to the menu, because the mod's week has to be written before
    // free play builds its list.
    FlxTransitionableState::skipNextTransOut = true;
    start<MainMenuState>();
    writeModWeek("ghostweek", R"({"songs": [["Ghost Tune", "bf", [10, 20]]], "weekCharacters": ["bf", "bf", "gf"],
        "weekBackground": "", "weekBefore": "", "storyName": "Ghosts", "weekName": "Ghost Week",
        "startUnlocked": true, "hiddenUntilUnlocked": false, "difficulties": ""})");
    run(1);
    // The selection is set directly to entry 1, free play, and changeItem brings the main menu in
    // line with it before ACCEPT.
    MainMenuState::curSelected = 1;
    current<MainMenuState>()->changeItem();
    tap(SDLK_RETURN);
    runFor(1.0 + 0.6 + 0.1 + 0.8);
    auto menu = current<FreeplayState>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->songs.size(), 5u);
    // UP from the first row wraps to the last, which is the mod's song after the four built-in
    // ones.
    tap(SDLK_UP);
    ASSERT_EQ(menu->songs[4]->songName, "Ghost Tune");
    EXPECT_EQ(menu->songs[4]->folder, "testmod");
    // A colour with fewer than three parts is the default purple.
    EXPECT_EQ(uint32_t(menu->songs[4]->color), 0xFF9271FDu);

    for (SDL_Keycode key : {SDLK_SPACE, SDLK_RETURN}) {
        // Counted anew for each key, since the first key's sound has already raised the number.
        const int cancels = playing("cancelMenu");
        tap(key);
        EXPECT_EQ(playing("cancelMenu"), cancels + 1);
    }
    // The failed preview must not be remembered as the song now playing.
    EXPECT_EQ(menu->instPlaying, -1);
    runFor(1);
    // The same object is still current, so the failed start did not even reload the menu.
    EXPECT_EQ(current<FreeplayState>(), menu);
    tap(SDLK_DOWN);
    EXPECT_EQ(FreeplayState::curSelected, 0);
}

TEST_F(FreePlay, PreviewPlaysOnceAndOutlivesTheMenu) {
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    tap(SDLK_DOWN);
    tap(SDLK_SPACE);
    ASSERT_NE(FreeplayState::vocals, nullptr);
    auto vocals = FreeplayState::vocals;
    EXPECT_TRUE(vocals->playing());
    // A sound marked to persist is kept when the state that started it is left, which the end of
    // this test relies on.
    EXPECT_TRUE(vocals->persist);
    EXPECT_EQ(menu->instPlaying, 1);
    ASSERT_NE(FlxG::sound->music, nullptr);
    EXPECT_EQ(FlxG::sound->music->buffer(), Paths::inst("Rovidiv"));
    tap(SDLK_SPACE);
    // A second SPACE on the same row keeps the same sound object and does not start the preview
    // over.
    EXPECT_EQ(FreeplayState::vocals, vocals);

    tap(SDLK_ESCAPE);
    runFor(0.8);
    ASSERT_NE(current<MainMenuState>(), nullptr);
    EXPECT_TRUE(vocals->playing());
}

// BACK and ACCEPT in one frame: the way back asked for first is the one taken.
TEST_F(FreePlay, BackWithAcceptReturnsToTheMainMenu) {
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    press({SDLK_ESCAPE, SDLK_RETURN});
    runFor(0.8);
    EXPECT_NE(current<MainMenuState>(), nullptr);
}

TEST_F(FreePlay, ModifiersScreenChangesTheMapAndSavesOnClose) {
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    tap(SDLK_LCTRL);
    auto mods = std::dynamic_pointer_cast<GameplayChangersSubstate>(menu->subState);
    ASSERT_NE(mods, nullptr);
    // The menu below stops updating while the screen is open, so the keys pressed here do not also
    // move its song list. Closing the screen turns updating on again.
    EXPECT_FALSE(menu->persistentUpdate);
    ASSERT_EQ(mods->optionsArray.size(), 8u);
    EXPECT_EQ(mods->optionsArray[0]->get_text().value_or(""), "multiplicative");
    EXPECT_EQ(mods->optionsArray[1]->get_text().value_or(""), "1X");
    EXPECT_EQ(mods->checkboxGroup->length(), 3);

    // Wrap both ways.
    tap(SDLK_UP);
    // There are eight rows, so UP from row 0 lands on row 7.
    EXPECT_EQ(mods->curSelected, 7);
    tap(SDLK_DOWN);
    EXPECT_EQ(mods->curSelected, 0);
    runFor(0.2);
    keep("_modifiers");

    // Scroll type to constant: the speed row loses its X and may go to 6; back to
    // multiplicative: a speed above 3 comes down to 3.
    tap(SDLK_LEFT);
    EXPECT_EQ(modifier("scrolltype"), Dynamic(std::string("constant")));
    auto speed = mods->getOptionByName("Scroll Speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->get_text().value_or(""), "1");
    EXPECT_EQ(speed->maxValue.toFloat(), 6);
    // 4.5 fits under the constant type's limit of 6 but not under 3, so the switch back has to
    // lower it.
    speed->setValue(Dynamic(4.5));
    tap(SDLK_RIGHT);
    EXPECT_EQ(modifier("scrolltype"), Dynamic(std::string("multiplicative")));
    EXPECT_EQ(modifier("scrollspeed").toFloat(), 3);
    EXPECT_EQ(speed->get_text().value_or(""), "3X");

    // Holding right on the playback rate: one step at once, then about one unit per second.
    tap(SDLK_DOWN);
    tap(SDLK_DOWN);
    ASSERT_EQ(mods->curOption->variable, "songspeed");
    harness->keyDown(SDLK_RIGHT);
    run(1);
    EXPECT_DOUBLE_EQ(modifier("songspeed").toFloat(), 1.05);
    run(59);
    const double held = modifier("songspeed").toFloat();
    // The hold lasts one second. At about one unit per second from the start it would pass 2, so
    // the upper bound also shows that the repeat waits before it begins.
    EXPECT_GT(held, 1.4);
    EXPECT_LT(held, 1.65);
    // The held value must lie on a whole step of 0.05. The margin allows for rounding, as 0.05 has
    // no exact binary form.
    EXPECT_NEAR(held / 0.05, std::round(held / 0.05), 1e-6);
    // Counted just before the release, so the one sound added is the release's own.
    const int scrolls = playing("scrollMenu");
    harness->keyUp(SDLK_RIGHT);
    run(1);
    EXPECT_EQ(playing("scrollMenu"), scrolls + 1);

    // Health loss stops at its minimum.
    tap(SDLK_DOWN);
    tap(SDLK_DOWN);
    for (int i = 0; i < 8; ++i) tap(SDLK_LEFT);
    EXPECT_DOUBLE_EQ(modifier("healthloss").toFloat(), 0.5);

    // ACCEPT ticks a yes/no row.
    tap(SDLK_DOWN);
    tap(SDLK_DOWN);
    ASSERT_EQ(mods->curOption->variable, "practice");
    tap(SDLK_RETURN);
    EXPECT_EQ(modifier("practice"), Dynamic(true));
    // Boxes are numbered among the yes/no rows alone: practice is on row 6 but has box 1.
    EXPECT_TRUE(mods->checkboxGroup->members[1]->daValue);

    // RESET restores every row (and leaves opponentplay alone).
    ClientPrefs::gameplaySettings.asMap().set(Dynamic("opponentplay"), Dynamic(true));
    tap(SDLK_r);
    for (const char* key : {"songspeed", "healthloss", "scrollspeed"}) EXPECT_EQ(modifier(key).toFloat(), 1) << key;
    EXPECT_EQ(modifier("practice"), Dynamic(false));
    EXPECT_EQ(modifier("opponentplay"), Dynamic(true));

    tap(SDLK_RIGHT);  // a yes/no row ignores left and right
    EXPECT_EQ(modifier("practice"), Dynamic(false));
    // Practice is turned on again so that the value saved on closing differs from the one RESET
    // left.
    tap(SDLK_RETURN);
    tap(SDLK_ESCAPE);
    EXPECT_EQ(menu->subState, nullptr);
    EXPECT_TRUE(menu->persistentUpdate);
    ASSERT_TRUE(FlxG::save.data["gameplaySettings"].isMap());
    // Read from the save's own data and not from the preferences, which shows that closing the
    // screen wrote the map.
    EXPECT_EQ(FlxG::save.data["gameplaySettings"].asMap().get(Dynamic("practice")), Dynamic(true));
}

// Every label, value and box of the modifiers screen stays on the screen with each row selected,
// with the values at their defaults and at their widest.
TEST_F(FreePlay, ModifiersScreenKeepsItsTextsOnScreen) {
    struct Case {
        const char* name;
        double speed, rate, gain, loss;
    };
    // The widest case uses values with more digits, such as 2.85 in place of 1, since these make
    // the longest texts.
    const Case cases[] = {{"defaults", 1, 1, 1, 1}, {"widest", 2.85, 2.85, 4.5, 4.5}};
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    tap(SDLK_LCTRL);
    auto mods = std::dynamic_pointer_cast<GameplayChangersSubstate>(menu->subState);
    ASSERT_NE(mods, nullptr);
    std::string cut;
    for (const Case& c : cases) {
        for (const auto& [key, value] : {std::pair<const char*, double>{"scrollspeed", c.speed},
                                         {"songspeed", c.rate},
                                         {"healthgain", c.gain},
                                         {"healthloss", c.loss}})
            ClientPrefs::gameplaySettings.asMap().set(Dynamic(key), Dynamic(value));
        // The values above went straight into the map, past the rows, so each row's text has to be
        // refreshed by hand.
        for (const auto& option : mods->optionsArray) mods->updateTextFrom(*option);
        for (size_t row = 0; row < mods->optionsArray.size(); ++row) {
            runFor(0.6);  // the rows glide to their slots
            const std::string screen = std::string(c.name) + " " + mods->optionsArray[row]->name;
            if (row == 3 || row == 4) keep("_" + std::string(c.name) + "_" + std::to_string(row));
            // Findings are gathered and compared once at the end, so one failure lists each row
            // and case that is cut off.
            cut += TextWalk::cutTexts(mods, screen);
            // After the eighth row this wraps to the first, so the second case starts on row 0
            // again.
            tap(SDLK_DOWN);
        }
    }
    EXPECT_EQ(cut, "");
}

// The first frames of the screen ignore the value keys and ACCEPT, not the moves.
TEST_F(FreePlay, ModifiersIgnoreValueKeysForFiveFrames) {
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    // The keys are held and released frame by frame to make sure LEFT arrives within the screen's
    // first frames.
    harness->keyDown(SDLK_LCTRL);
    run(1);
    harness->keyUp(SDLK_LCTRL);
    harness->keyDown(SDLK_LEFT);
    run(1);
    harness->keyUp(SDLK_LEFT);
    run(1);
    EXPECT_EQ(modifier("scrolltype"), Dynamic(std::string("multiplicative")));
    tap(SDLK_UP);
    auto mods = std::dynamic_pointer_cast<GameplayChangersSubstate>(menu->subState);
    ASSERT_NE(mods, nullptr);
    // UP moved from row 0 to row 7, although LEFT had been ignored just before.
    EXPECT_EQ(mods->curSelected, 7);
}

// A script moving the selection by name without saying whether to play the sound gets the sound.
TEST_F(FreePlay, SelectionChangedByNameKeepsItsSoundByDefault) {
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    run(30);
    const int scrolls = playing("scrollMenu");
    Reflect::callMethod(dynamicOf(menu), "changeSelection", {1});
    EXPECT_EQ(FreeplayState::curSelected, 1);
    EXPECT_EQ(playing("scrollMenu"), scrolls + 1);
    Reflect::callMethod(dynamicOf(menu), "changeSelection", {1, false});
    EXPECT_EQ(FreeplayState::curSelected, 2);
    // An explicit false moves the selection silently, so the count stays where the first call left
    // it.
    EXPECT_EQ(playing("scrollMenu"), scrolls + 1);
    // Without arguments the step is 0, so the selection stays on row 2.
    Reflect::callMethod(dynamicOf(menu), "changeSelection");
    EXPECT_EQ(FreeplayState::curSelected, 2);
}
