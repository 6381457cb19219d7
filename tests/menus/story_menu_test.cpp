/*
 * Drives the story menu by key presses and checks the result on the live menu object, in the
 * statics it shares with the song states, in the saved data and on the screen. A test reaches the
 * menu through entry 0 of the main menu; those about a mod's week write its file first, so that
 * the menu finds it. Selection, completed weeks and scores are static and outlive a menu, so tests
 * seed or clear them before looking.
 */
#include "SongMenusFixture.h"

#include "Alphabet.h"
#include "GameplayChangersSubstate.h"
#include "MenuCharacter.h"
#include "MenuItem.h"
#include "ResetScoreSubState.h"

#include "flixel/text/FlxText.h"

namespace {
class StoryMode : public SongMenusTest {
protected:
    std::shared_ptr<StoryMenuState> open() { return openFromMainMenu<StoryMenuState>(0); }
    // Gives the character slots in group order as one comparable list. A hidden slot reads "-"
    // whatever name it holds, so {"-", "bf", "gf"} means the first is not shown.
    static std::vector<std::string> characters(const StoryMenuState& menu) {
        std::vector<std::string> names;
        for (const auto& c : menu.grpWeekCharacters->members)
            names.push_back(c->visible ? c->character.value_or("") : "-");
        return names;
    }
};
}  // namespace

TEST_F(StoryMode, MainMenuOpensTheWeeksWithLocksAndTheFirstWeekSelected) {
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(PlayState::isStoryMode);
    // Weeks 2 to 7 wait for the week before them; they are shown, behind locks.
    ASSERT_EQ(menu->loadedWeeks.size(), 8u);
    EXPECT_EQ(menu->grpLocks->length(), 6);
    EXPECT_EQ(menu->txtTracklist->text(), "TUTORIAL\n");
    EXPECT_EQ(CoolUtil::difficulties, CoolUtil::defaultDifficulties);
    EXPECT_EQ(menu->curDifficulty, 1);
    EXPECT_EQ(characters(*menu), (std::vector<std::string>{"-", "bf", "gf"}));
    EXPECT_EQ(menu->scoreText->text(), "WEEK SCORE:0");
    keep("_story");

    tap(SDLK_DOWN);
    EXPECT_EQ(StoryMenuState::curWeek, 1);
    EXPECT_EQ(PlayState::storyWeek, 1);
    EXPECT_EQ(characters(*menu), (std::vector<std::string>{"dad", "bf", "gf"}));
    EXPECT_EQ(menu->txtTracklist->text(), "ROVIDIV\nRIREV\nDAD ADUDER\n");
    EXPECT_TRUE(menu->difficultySelectors->visible);
    runFor(0.5);
    EXPECT_NEAR(menu->grpWeekText->members[1]->y, 480, 1);

    // A locked week: dimmed even when selected, no difficulty selector, ACCEPT refused.
    tap(SDLK_DOWN);
    EXPECT_FALSE(menu->difficultySelectors->visible);
    EXPECT_DOUBLE_EQ(double(menu->grpWeekText->members[2]->alpha), 0.6);
    // Counted before the press, since a sound still playing from earlier could otherwise pass for
    // the refusal.
    const int cancels = playing("cancelMenu");
    tap(SDLK_RETURN);
    EXPECT_FALSE(menu->selectedWeek);
    EXPECT_EQ(playing("cancelMenu"), cancels + 1);

    // Up past the first week wraps to the last.
    tap(SDLK_UP);
    // The three steps up from index 2 give 1, 0 and then 7, the last of the eight weeks.
    tap(SDLK_UP);
    tap(SDLK_UP);
    EXPECT_EQ(StoryMenuState::curWeek, 7);
}

// The difficulty selector stands right of the first week's title: both arrows and the difficulty
// between them are on screen, and each arrow is drawn where it stands.
TEST_F(StoryMode, BothDifficultyArrowsShowOnScreen) {
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    runFor(0.5);
    const FlxSprite& left = *menu->leftArrow;
    const FlxSprite& right = *menu->rightArrow;
    const FlxSprite& difficulty = *menu->sprDifficulty;
    EXPECT_GE(left.x, 0);
    EXPECT_LT(left.x + left.width, difficulty.x);
    EXPECT_LT(difficulty.x + difficulty.width, right.x);
    EXPECT_LE(right.x + right.width, 1280);
    harness->dumpPicture("_difficulty_arrows");
    for (const FlxSprite* arrow : {&left, &right}) {
        // The arrows are teal: green and blue well above red at their middle.
        const uint32_t p = harness->pixel(static_cast<int>(arrow->x + arrow->width / 2),
                                          static_cast<int>(arrow->y + arrow->height / 2));
        // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7. A pixel of 0xFF33CCCC has
        // red 51 and green and blue 204, and 204 > 91 passes; grey or white fails, its channels
        // being equal.
        EXPECT_GT(int(p >> 8 & 0xFF), int(p >> 16 & 0xFF) + 40) << std::hex << p;
        EXPECT_GT(int(p & 0xFF), int(p >> 16 & 0xFF) + 40) << std::hex << p;
    }
}

TEST_F(StoryMode, LockRuleFollowsTheCompletedWeeks) {
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    struct Case {
        const char* week;
        // Three states: no entry for week 1, an entry of false and an entry of true. The first two
        // must lock week 2 alike.
        std::optional<bool> week1Done;
        bool locked;
    };
    // The last row shows that the rule looks one week back: week 1 being done opens week 2, but
    // week 3 still waits for week 2.
    const Case cases[] = {
        {"week1", std::nullopt, false},  // starts unlocked
        {"tutorial", std::nullopt, false},
        {"week2", std::nullopt, true},
        {"week2", false, true},
        {"week2", true, false},
        {"week3", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.week) + (c.week1Done ? (*c.week1Done ? " week1 done" : " week1 false") : ""));
        // The map is static, so without the clear a true left by one row could unlock week 2 in a
        // later one, and a row without an entry could not be tested.
        StoryMenuState::weekCompleted.clear();
        if (c.week1Done) StoryMenuState::weekCompleted["week1"] = *c.week1Done;
        EXPECT_EQ(menu->weekIsLocked(c.week), c.locked);
    }
}

TEST_F(StoryMode, DifficultyListsAreTrimmedAndTheStartIsAnIndexOfTheWeeksOwnList) {
    struct Case {
        const char* text;
        std::vector<std::string> list;
        const char* remembered;
        int start;
    };
    const std::vector<std::string> builtIn = {"Easy", "Normal", "Hard"};
    // Names are split at commas and trimmed. An empty piece in the middle is dropped, so " Easy ,
    // ,  Hard " keeps two names, but an empty first piece gives the whole built-in list, as in
    // ",Hard". The start is the remembered name's position, else that of Normal, else 0: {"Easy",
    // "Hard"} with Normal remembered gives 0, {"Hard", "Normal"} with Easy gives 1.
    const Case cases[] = {
        {"", builtIn, "Normal", 1},
        {"   ", builtIn, "Normal", 1},
        {"Easy, Normal,Hard", builtIn, "Hard", 2},
        {" Easy , ,  Hard ", {"Easy", "Hard"}, "Normal", 0},
        {",Hard", builtIn, "Normal", 1},
        {" ,Hard", builtIn, "Normal", 1},
        {"Hard ,Insane", {"Hard", "Insane"}, "Insane", 1},
        // Normal first in its own list: the start is its own position, not the built-in one.
        {"Normal, Hard, Expert", {"Normal", "Hard", "Expert"}, "Easy", 0},
        {"Normal, Hard, Expert", {"Normal", "Hard", "Expert"}, "Expert", 2},
        {"Hard, Normal", {"Hard", "Normal"}, "Easy", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Dynamic file = WeekData::createWeekFile();
        file.asObject().set("difficulties", Dynamic(std::string(c.text)));
        WeekData week(file, "probe");
        const std::vector<std::string> list = StoryMenuState::difficultiesOf(&week);
        EXPECT_EQ(list, c.list);
        EXPECT_EQ(StoryMenuState::startDifficulty(list, c.remembered), c.start);
    }
    // An empty list also answers 0, so a caller has to check for one before using the result as an
    // index.
    EXPECT_EQ(StoryMenuState::startDifficulty({}, "Normal"), 0);
}

TEST_F(StoryMode, ChoosingAWeekFillsTheStoryStatics) {
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    tap(SDLK_DOWN);
    tap(SDLK_RIGHT);
    EXPECT_EQ(StoryMenuState::lastDifficultyName, "Hard");
    PlayState::campaignScore = 77;
    // Pressed and released by hand with a single frame between, so the checks below see the menu
    // as the choosing frame left it.
    harness->keyDown(SDLK_RETURN);
    run(1);
    harness->keyUp(SDLK_RETURN);
    EXPECT_TRUE(menu->selectedWeek);
    EXPECT_TRUE(menu->grpWeekText->members[1]->isFlashing);
    EXPECT_EQ(menu->grpWeekCharacters->members[1]->animation->name(), "confirm");
    EXPECT_EQ(PlayState::storyPlaylist, (std::vector<std::string>{"Rovidiv", "Rirev", "Dad Aduder"}));
    EXPECT_EQ(PlayState::storyDifficulty, 2);
    EXPECT_EQ(PlayState::campaignScore, 0);
    ASSERT_TRUE(PlayState::SONG.isObject());
    EXPECT_EQ(PlayState::SONG["song"].toString(), "Rovidiv");
    // Input has ended: the menu is being left for the song.
    tap(SDLK_DOWN);
    EXPECT_EQ(StoryMenuState::curWeek, 1);
}

// A week whose first chart cannot be read answers like a locked one and the menu stays usable.
TEST_F(StoryMode, AWeekWithoutItsChartCancelsAndStaysUsable) {
    // The lambda runs at once and yields null if another state came up instead of the story menu.
    // The week is written while the main menu is up, so the story menu opened afterwards lists it.
    auto menu = [&] {
        FlxTransitionableState::skipNextTransOut = true;
        start<MainMenuState>();
        writeModWeek("ghostweek",
                     R"({"songs": [["Ghost Tune", "bf", [10, 20, 30]]], "weekCharacters": ["bf", "bf", "gf"],
            "weekBackground": "", "weekBefore": "", "storyName": "Ghosts", "weekName": "Ghost Week",
            "startUnlocked": true, "hiddenUntilUnlocked": false, "difficulties": ""})");
        run(1);
        MainMenuState::curSelected = 0;
        current<MainMenuState>()->changeItem();
        tap(SDLK_RETURN);
        runFor(1.0 + 0.6 + 0.1 + 0.8);
        return current<StoryMenuState>();
    }();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->loadedWeeks.size(), 9u);
    tap(SDLK_UP);  // the mod's week comes last
    EXPECT_EQ(menu->loadedWeeks[static_cast<size_t>(StoryMenuState::curWeek)]->fileName, "ghostweek");
    EXPECT_FALSE(menu->bgSprite->visible);
    const int cancels = playing("cancelMenu");
    tap(SDLK_RETURN);
    EXPECT_EQ(playing("cancelMenu"), cancels + 1);
    EXPECT_FALSE(menu->selectedWeek);
    EXPECT_FALSE(menu->stopspamming);
    // Longer than the one second a chosen week waits before leaving, so a change of state
    // scheduled by the refused press would show.
    runFor(1.2);
    EXPECT_EQ(current<StoryMenuState>(), menu);
    tap(SDLK_DOWN);
    EXPECT_EQ(StoryMenuState::curWeek, 0);
}

// A week that lists no songs shows an empty track list, cancels when chosen and adds no rows to
// free play.
TEST_F(StoryMode, AWeekWithNoSongsIsAnEmptyWeek) {
    FlxTransitionableState::skipNextTransOut = true;
    start<MainMenuState>();
    writeModWeek("silentweek", R"({"songs": [], "weekCharacters": ["bf", "bf", "gf"], "weekBackground": "",
        "weekBefore": "", "storyName": "Silence", "weekName": "Silent Week", "startUnlocked": true,
        "hiddenUntilUnlocked": false, "difficulties": ""})");
    run(1);
    auto menu = chooseOnMainMenu<StoryMenuState>(0);
    ASSERT_NE(menu, nullptr);
    tap(SDLK_UP);  // the mod's week comes last
    ASSERT_EQ(menu->loadedWeeks[static_cast<size_t>(StoryMenuState::curWeek)]->fileName, "silentweek");
    EXPECT_EQ(menu->txtTracklist->text(), "");
    const int cancels = playing("cancelMenu");
    tap(SDLK_RETURN);
    EXPECT_EQ(playing("cancelMenu"), cancels + 1);
    EXPECT_FALSE(menu->selectedWeek);
    runFor(1.2);
    EXPECT_EQ(current<StoryMenuState>(), menu);
    tap(SDLK_ESCAPE);
    runFor(0.8);
    auto freeplay = chooseOnMainMenu<FreeplayState>(1);
    ASSERT_NE(freeplay, nullptr);
    // One song from the tutorial and three from week 1; the silent week adds none.
    EXPECT_EQ(freeplay->songs.size(), 4u);
}

TEST_F(StoryMode, ResetPromptClearsTheWeekScoreOfThatDifficulty) {
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    // Both scores are stored for difficulty 1, Normal, after the menu has opened; moving onto the
    // week makes the menu look up the week's score. The song score is there to show that it
    // survives the reset.
    Highscore::saveWeekScore("week1", 500, 1);
    Highscore::saveScore("Rovidiv", 900, 1);
    tap(SDLK_DOWN);
    runFor(0.5);
    EXPECT_EQ(menu->scoreText->text(), "WEEK SCORE:500");

    tap(SDLK_r);
    auto prompt = std::dynamic_pointer_cast<ResetScoreSubState>(menu->subState);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->week, 1);
    EXPECT_EQ(prompt->icon, nullptr);
    EXPECT_EQ(prompt->alphabetArray[1]->text, "Week 1 (Normal)?");
    runFor(0.5);
    keep("_reset_week");

    tap(SDLK_LEFT);
    EXPECT_TRUE(prompt->onYes);
    tap(SDLK_RETURN);
    EXPECT_EQ(menu->subState, nullptr);
    EXPECT_EQ(Highscore::getWeekScore("week1", 1), 0);
    EXPECT_EQ(Highscore::getScore("Rovidiv", 1), 900);
    runFor(0.5);
    EXPECT_EQ(menu->scoreText->text(), "WEEK SCORE:0");
}

// BACK in the frame that opens an overlay: the overlay came first (and takes that BACK in its
// own first frame, closing and saving); the menu is not left.
TEST_F(StoryMode, BackWithControlGoesToTheModifiersNotTheMainMenu) {
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    // Both keys go down in one frame; two separate taps would test another order, with the overlay
    // already open when BACK arrives.
    press({SDLK_LCTRL, SDLK_ESCAPE});
    EXPECT_FALSE(menu->movedBack);
    EXPECT_EQ(menu->subState, nullptr);
    // A missing overlay would also fit one that never opened; the saved settings show that it did
    // open and close.
    EXPECT_TRUE(FlxG::save.data["gameplaySettings"].isMap());
    runFor(1);
    EXPECT_EQ(current<StoryMenuState>(), menu);
    tap(SDLK_DOWN);
    EXPECT_EQ(StoryMenuState::curWeek, 1);
}
