/*
 * Runs the title screen frame by frame and checks its path from the delayed build, through credits
 * tied to the beats of the music, to the main menu. The title fixture starts a game, saves an
 * answered warning and switches to a second title, which the tests watch through the title field.
 * Frames last 1/60 s, so waits become frame counts. The static closedState survives a switch and
 * makes the next title go without its intro, and layout files must be written before the title
 * that reads them is made.
 */
#include "MenusFixture.h"

#include "Alphabet.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"

#include <algorithm>
#include <map>

namespace {
struct Line {
    std::string text;
    double y;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& l) { return out << "\"" << l.text << "\"@" << l.y; }

// A title screen whose warning has been answered before (a saved "flashing").
class TitleScreen : public MenusTest {
protected:
    // Goes through two titles. The first brings the game up; the second, made after the flush,
    // finds the saved answer. Without that answer the warning would take its place and the last
    // check would stop the test.
    void SetUp() override {
        MenusTest::SetUp();
        start<TitleState>();
        FlxSave slot;
        ASSERT_TRUE(slot.bind("rhymba", "tunesmith42"));
        slot.data = Dynamic::object();
        slot.data.asObject().set("flashing", Dynamic(true));
        ASSERT_TRUE(slot.flush());
        FlxTransitionableState::skipNextTransOut = true;
        FlxG::switchState(std::make_shared<TitleState>());
        run(1);
        title = current<TitleState>();
        ASSERT_NE(title, nullptr);
    }

    std::vector<Line> shownLines() const {
        std::vector<Line> out;
        for (const auto& member : title->textGroup->members())
            if (auto a = std::dynamic_pointer_cast<Alphabet>(member)) out.push_back({a->text, a->y});
        return out;
    }

    // indexOf is negative for an object that is not a direct member of the state, as after its
    // removal.
    bool inState(const std::shared_ptr<FlxBasic>& object) const { return title->indexOf(object) >= 0; }

    // Runs until the intro script reaches `beat` (or time runs out).
    void runToBeat(int beat) {
        // Single frames stop the loop on the first frame of the beat. At 102 beats a minute a beat
        // lasts about 35 frames, so none is stepped over. Calls must ask for rising beats, or the
        // check after the loop fails. That check ends this helper, not the calling test.
        for (int i = 0; i < 60 * 20 && title->sickBeats < beat; ++i) run(1);
        ASSERT_EQ(title->sickBeats, beat);
    }

    std::shared_ptr<TitleState> title;
};
}  // namespace

TEST_F(TitleScreen, FirstTitleIsBuiltOneSecondLaterWithMusicAtVolumeZero) {
    // SetUp has already run one frame, so this makes 56, short of the 60 in a second; the next ten
    // make 66 and pass it.
    run(55);
    EXPECT_EQ(title->logoBl, nullptr);
    run(10);
    ASSERT_NE(title->logoBl, nullptr);
    EXPECT_TRUE(TitleState::initialized);
    ASSERT_NE(FlxG::sound->music, nullptr);
    EXPECT_TRUE(FlxG::sound->music->playing());
    EXPECT_DOUBLE_EQ(Conductor::bpm, 102);
    EXPECT_TRUE(inState(title->credGroup));
    EXPECT_FALSE(title->skippedIntro);
    EXPECT_TRUE(title->newTitle);
    // Draw order: background, dancer, logo, press-enter, credit layer, portal logo.
    EXPECT_LT(title->indexOf(title->gfDance), title->indexOf(title->logoBl));
    EXPECT_LT(title->indexOf(title->logoBl), title->indexOf(title->titleText));
    EXPECT_LT(title->indexOf(title->titleText), title->indexOf(title->credGroup));
    EXPECT_LT(title->indexOf(title->credGroup), title->indexOf(title->ngSpr));
}

TEST_F(TitleScreen, IntroBeatTable) {
    runFor(1.05);
    ASSERT_EQ(title->curWacky.size(), 2u);
    // Taken from the running title, so the table fits whichever pair it picked.
    const std::string first = title->curWacky[0], second = title->curWacky[1];
    struct Beat {
        int beat;
        std::vector<Line> lines;
        bool portalLogo;
    };
    // A row is the whole text after its beat, not the change, which is why beat 3 repeats beat 2.
    // Lines stand 60 apart, as in 215, 275, 335, 395. Beats 7 and 11 have no row and are merely
    // run through.
    const std::vector<Beat> table = {
        {1, {}, false},
        {2, {{"Vexel Engine by", 215}}, false},
        {3, {{"Vexel Engine by", 215}}, false},
        {4, {{"Vexel Engine by", 215}, {"Mara Quill", 275}, {"Tobin Ashgrove", 335}, {"Lio Fenwick", 395}}, false},
        {5, {}, false},
        {6, {{"Not associated", 160}, {"with", 220}}, false},
        {8, {{"Not associated", 160}, {"with", 220}, {"playvale", 280}}, true},
        {9, {}, false},
        {10, {{first, 200}}, false},
        {12, {{first, 200}, {second, 260}}, false},
        {13, {}, false},
        {14, {{"Grim", 200}}, false},
        {15, {{"Grim", 200}, {"Tune", 260}}, false},
        {16, {{"Grim", 200}, {"Tune", 260}, {"Tonight", 320}}, false},
    };
    for (const Beat& b : table) {
        runToBeat(b.beat);
        EXPECT_EQ(shownLines(), b.lines) << "beat " << b.beat;
        EXPECT_EQ(title->ngSpr->visible, b.portalLogo) << "beat " << b.beat;
        EXPECT_TRUE(inState(title->credGroup)) << "beat " << b.beat;
        EXPECT_FALSE(title->skippedIntro);
        if (b.beat == 8) {
            EXPECT_NEAR(title->ngSpr->y, 720 * 0.52, 1e-9);
        }
    }
    // Lines sit in the middle of the screen.
    for (const auto& member : title->textGroup->members()) EXPECT_NEAR(member->x + member->width / 2, 640, 1);
    // Beat 17 ends the intro: the credit layer and the logo leave the state itself and are not
    // just hidden.
    runToBeat(17);
    EXPECT_TRUE(title->skippedIntro);
    EXPECT_FALSE(inState(title->credGroup));
    EXPECT_FALSE(inState(title->ngSpr));
    // The white flash uncovers the title.
    run(1);
    EXPECT_TRUE(rgbNear(harness->pixel(640, 360), 0xFFFFFFFF, 12));
    EXPECT_EQ(current<TitleState>(), title);
    // The music fades in from beat 1.
    EXPECT_GT(FlxG::sound->music->volume(), 0.5);
}

TEST_F(TitleScreen, AcceptDuringIntroOnlySkipsThenLeavesOneSecondLater) {
    runFor(1.05);
    runToBeat(6);
    tap(SDLK_RETURN);
    EXPECT_TRUE(title->skippedIntro);
    EXPECT_FALSE(title->transitioning);
    EXPECT_FALSE(inState(title->credGroup));
    EXPECT_FALSE(inState(title->ngSpr));
    runFor(2);
    EXPECT_EQ(current<TitleState>(), title);
    EXPECT_EQ(title->subState, nullptr);

    harness->keyDown(SDLK_RETURN);
    run(1);
    EXPECT_TRUE(title->transitioning);
    EXPECT_EQ(title->titleText->animation->name(), "press");
    const auto confirm = Paths::sound("confirmMenu");
    auto playing = [&](const std::shared_ptr<SoundBuffer>& b) {
        int n = 0;
        for (const auto& s : FlxG::sound->list.members)
            if (s && s->exists && s->playing() && s->buffer() == b) ++n;
        return n;
    };
    EXPECT_EQ(playing(confirm), 1);
    // Held down it does not repeat; a second press during the wait does nothing either.
    run(10);
    harness->keyUp(SDLK_RETURN);
    run(1);
    tap(SDLK_RETURN);
    EXPECT_EQ(playing(confirm), 1);
    // With the frames since the press these 42 come to just under the 60 of the one-second wait;
    // the nine after the checks go past it.
    runFor(0.7);
    EXPECT_EQ(title->subState, nullptr);
    EXPECT_FALSE(TitleState::closedState);
    runFor(0.15);
    // The outgoing wipe, then the main menu.
    EXPECT_NE(std::dynamic_pointer_cast<CustomFadeTransition>(title->subState), nullptr);
    EXPECT_TRUE(TitleState::closedState);
    runFor(0.65);
    EXPECT_NE(current<MainMenuState>(), nullptr);
}

TEST_F(TitleScreen, ReturningTitleIsBuiltAtOnceWithoutIntro) {
    runFor(1.05);
    runToBeat(3);
    TitleState::closedState = true;
    FlxTransitionableState::skipNextTransOut = true;
    FlxG::switchState(std::make_shared<TitleState>());
    run(1);
    auto again = current<TitleState>();
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->logoBl, nullptr);
    EXPECT_TRUE(again->skippedIntro);
    EXPECT_TRUE(FlxG::sound->music->playing());
    title = again;
    runFor(2);
    // Two seconds hold more than three beats at 102 a minute, so a count of 0 shows that the intro
    // script did not run.
    EXPECT_EQ(again->sickBeats, 0);
    EXPECT_TRUE(again->textGroup->members().empty());
}

TEST_F(TitleScreen, PressEnterPulsesBetweenItsTwoColours) {
    runFor(1.05);
    tap(SDLK_RETURN);
    ASSERT_TRUE(title->skippedIntro);
    // titleTimer is the pulse phase; t = 1 shows the second colour and alpha.
    title->titleTimer = 1 - 1.0 / 60;
    run(1);
    EXPECT_NEAR(title->titleTimer, 1, 1e-9);
    EXPECT_EQ(uint32_t(title->titleText->color) & 0xFFFFFF, 0x3333CCu);
    EXPECT_NEAR(double(title->titleText->alpha), 0.64, 1e-9);
    title->titleTimer = 2 - 1.0 / 120;
    // 2 - 1/120 plus one frame of 1/60 is 2 + 1/120, and the phase wraps at 2 to about 0.008.
    run(1);
    EXPECT_LT(title->titleTimer, 0.1);
    // Back near the first colour (channels are cut to whole numbers on the way).
    EXPECT_TRUE(rgbNear(title->titleText->color, 0xFF33FFFF, 1));
}

// One mod layout and what the title should make of it. The name becomes part of the test's name,
// so it must be unique and hold nothing but letters, digits and underscores.
struct LayoutCase {
    const char* name;
    const char* file;  // nullptr: no layout file in the mod folder
    double bpm;
    double logoX;
};

class TitleLayout : public MenusTest, public ::testing::WithParamInterface<LayoutCase> {};

// Mod layouts without a usable tempo borrow the built-in tempo, so the intro still runs.
TEST_P(TitleLayout, UnusableTempoFallsBackToTheBuiltInOne) {
    const LayoutCase& c = GetParam();
    start<TitleState>();
    harness->folder().writeFile("modsList.txt", "layoutmod|1\n");
    harness->folder().writeFile("mods/layoutmod/pack.json", "{\"runsGlobally\": false}");
    if (c.file) harness->folder().writeFile("mods/layoutmod/images/gfDanceTitle.json", c.file);
    // Counts the warning as answered for this run; no answer is saved here, and the title would
    // otherwise give way to the warning.
    FlashingState::leftState = true;
    FlxTransitionableState::skipNextTransOut = true;
    FlxG::switchState(std::make_shared<TitleState>());
    run(1);
    auto title = current<TitleState>();
    ASSERT_NE(title, nullptr);
    runFor(1.05);
    ASSERT_NE(title->logoBl, nullptr);
    EXPECT_DOUBLE_EQ(Conductor::bpm, c.bpm);
    EXPECT_DOUBLE_EQ(title->logoBl->x, c.logoX);
    // A beat lasts 60 / bpm seconds, so a tempo of 0 or less could not move the intro on. At 102
    // two beats need about 1.2 of the 3 seconds allowed.
    for (int i = 0; i < 60 * 3 && title->sickBeats < 2; ++i) run(1);
    EXPECT_GE(title->sickBeats, 2);
}

// Two fallbacks differ. A file that parses keeps its own layout, with 0 for a missing logo
// position, and borrows just the tempo; one that does not parse, or no file, gives the built-in
// layout with the logo at 20.
INSTANTIATE_TEST_SUITE_P(Layouts, TitleLayout,
                         ::testing::Values(LayoutCase{"own_tempo", "{\"bpm\": 150, \"titlex\": 7}", 150, 7},
                                           LayoutCase{"no_bpm", "{\"titlex\": 7}", 102, 7},
                                           LayoutCase{"zero_bpm", "{\"bpm\": 0}", 102, 0},
                                           LayoutCase{"negative_bpm", "{\"bpm\": -60}", 102, 0},
                                           LayoutCase{"text_bpm", "{\"bpm\": \"fast\"}", 102, 0},
                                           LayoutCase{"not_json", "{bpm: 90", 102, 20},
                                           LayoutCase{"no_mod_file", nullptr, 102, 20}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

class BrokenTitleLayout : public MenusTest {};

// The built-in layout as a whole, not a layout of missing keys: everything at (0, 0) on black.
TEST_F(BrokenTitleLayout, AModLayoutThatIsNotJsonUsesTheBuiltInLayout) {
    startGame([] {
        answeredWarning();
        writeFile("mods/images/gfDanceTitle.json", "{\"titlex\": 300, \"gfx\": ");
    });
    runFor(1.05);
    auto title = current<TitleState>();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->logoBl, nullptr);
    struct Placed {
        const char* name;
        std::shared_ptr<FlxSprite> sprite;
        double x, y;
    };
    // The broken file sets titlex to 300 before it is cut off; the logo at 20 shows that nothing
    // from the readable start is used.
    for (const Placed& p : {Placed{"logo", title->logoBl, 20, 30}, Placed{"dancer", title->gfDance, 760, 30},
                            Placed{"press enter", title->titleText, 120, 584}}) {
        EXPECT_DOUBLE_EQ(p.sprite->x, p.x) << p.name;
        EXPECT_DOUBLE_EQ(p.sprite->y, p.y) << p.name;
    }
    auto background = std::dynamic_pointer_cast<FlxSprite>(title->members.front());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->graphic, Paths::image("titleBG"));
}

TEST(IntroText, CutAtLineFeedsAndDoubleDashes) {
    using Lines = std::vector<std::vector<std::string>>;
    struct Case {
        const char* text;
        Lines lines;
    };
    // The outer list splits at line feeds, the inner at double dashes. Spaces around the dashes
    // stay, and a line feed at the end still opens one more line.
    const Case cases[] = {
        {"a--b\nc--d", {{"a", "b"}, {"c", "d"}}},
        {"one piece", {{"one piece"}}},
        {"a--b--c", {{"a", "b", "c"}}},
        {"a--b\n", {{"a", "b"}, {""}}},
        {"", {{""}}},
        {" sp -- ace ", {{" sp ", " ace "}}},
    };
    for (const Case& c : cases) EXPECT_EQ(TitleState::splitIntroText(c.text), c.lines) << c.text;
}

// The title's engine settings: the focus-lost frame rate and the keys whose default is suppressed.
TEST_F(TitleScreen, SetsTheEngineForTheWholeRun) {
    ASSERT_NE(FlxG::game, nullptr);
    EXPECT_EQ(FlxG::game->focusLostFramerate, 60);
    EXPECT_EQ(FlxG::keys->preventDefaultKeys, std::vector<int>{FlxKey::TAB});
}

// The title was reached with an instance; a restart makes it anew by name and runs the new one.
TEST_F(TitleScreen, ResetStateMakesTheTitleAnewAndRunsIt) {
    runFor(1.05);
    MusicBeatState::resetState();
    runFor(0.7);
    auto again = current<TitleState>();
    ASSERT_NE(again, nullptr);
    // The fixture still holds the old title here, so its address cannot be reused and differing
    // pointers do mean a new object.
    EXPECT_NE(again, title);
    title.reset();
    runFor(0.8);
    EXPECT_EQ(again->subState, nullptr) << "its incoming wipe ended";
    const int beats = again->sickBeats;
    runFor(1.5);
    EXPECT_GT(again->sickBeats, beats) << "the new title keeps time with the music";
}
