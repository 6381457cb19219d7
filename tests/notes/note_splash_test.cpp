/*
 * Pins down how a note splash picks its atlas, animation, place and colour, how its burst runs out
 * and can be armed again, and how the song and the test play choose its look. Splashes are built
 * on the stack and advanced by direct update calls, not drawn by the harness. The tests work
 * through the global song, colour settings and random generator. The fixture's resetStatics
 * restores the first two but not the generator, so a test that predicts its draws has to seed it.
 */
#include "notes/NotesFixture.h"

#include "NoteSplash.h"

#include "ClientPrefs.h"
#include "Note.h"
#include "PlayStateInternal.h"

#include "core/FlxRandom.h"
#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"

#include <set>

namespace {

// Gives an empty name when nothing is playing, so a comparison fails with a message instead of
// dereferencing null.
std::string currentAnim(const NoteSplash& s) {
    return s.animation->curAnim() ? s.animation->curAnim()->name : std::string();
}

}  // namespace

TEST_F(NotesTest, SplashSkinTakesOneCharacter) {
    struct Case {
        // Null stands for no song at all, unlike a song whose splashSkin is null.
        const char* chart;
        const char* texture;
    };
    const Case cases[] = {
        {nullptr, "noteSplashes"},
        {R"({"splashSkin": null})", "noteSplashes"},
        {R"({"splashSkin": ""})", "noteSplashes"},
        {R"({"splashSkin": "x"})", "x"},
        {R"({"splashSkin": "HURTnoteSplashes"})", "HURTnoteSplashes"},
    };
    for (const Case& c : cases) {
        PlayState::SONG = Dynamic();
        if (c.chart) setChart(c.chart);
        // Built only after the song is set, because the constructor already picks the skin.
        NoteSplash splash;
        EXPECT_EQ(splash.textureLoaded.value_or(""), c.texture) << (c.chart ? c.chart : "no chart");
    }
    PlayState::SONG = Dynamic();
    NoteSplash splash(0, 0, 2);
    // The list is compared in order: columns 1, 2, 0, 3 for the first variant, then the same for
    // the second.
    EXPECT_EQ(splash.animation->getNameList(), (std::vector<std::string>{"note1-1", "note2-1", "note0-1", "note3-1",
                                                                         "note1-2", "note2-2", "note0-2", "note3-2"}));
    // Only the prefix is checked, since the variant after the dash is random.
    EXPECT_EQ(currentAnim(splash).rfind("note2-", 0), 0u);
    // The splash's colour shift travels in its vertices: no shader object of its own.
    EXPECT_EQ(splash.shader, nullptr);
    ASSERT_NE(splash.hsvShift, nullptr);
    splash.colorSwap->set_hue(0.25);
    EXPECT_DOUBLE_EQ(splash.hsvShift->hue, 0.25);
}

TEST_F(NotesTest, SplashReArmsKeepOrChangeTheAtlas) {
    NoteSplash splash;
    auto frames = splash.frames();
    // Naming the loaded atlas, or naming none when the chart has no skin, must keep the very same
    // frames object.
    splash.setupNoteSplash(0, 0, 1, std::string("noteSplashes"));
    EXPECT_EQ(splash.frames(), frames);
    splash.setupNoteSplash(0, 0, 1);
    EXPECT_EQ(splash.frames(), frames);
    splash.setupNoteSplash(0, 0, 1, std::string("HURTnoteSplashes"), 0.5, -0.25, 0.1);
    EXPECT_NE(splash.frames(), frames);
    EXPECT_EQ(splash.textureLoaded.value_or(""), "HURTnoteSplashes");
    EXPECT_DOUBLE_EQ(splash.colorSwap->hue, 0.5);
    EXPECT_DOUBLE_EQ(splash.colorSwap->saturation, -0.25);
    EXPECT_DOUBLE_EQ(splash.colorSwap->brightness, 0.1);
}

TEST_F(NotesTest, SplashSitsOverItsReceptor) {
    NoteSplash splash;
    splash.alpha = 1;
    splash.setupNoteSplash(500, 50, 0);
    // The splash sits 106.4 left of and 112 above the given point: 500 - 106.4 = 393.6 and 50 -
    // 112 = -62.
    EXPECT_NEAR(splash.x, 393.6, 1e-9);
    EXPECT_NEAR(splash.y, -62, 1e-9);
    EXPECT_DOUBLE_EQ(splash.alpha, 0.6);
    EXPECT_DOUBLE_EQ(splash.offset.x, 10);
    EXPECT_DOUBLE_EQ(splash.offset.y, 10);
}

TEST_F(NotesTest, SplashVariantThenRateFromTheSharedRandom) {
    NoteSplash splash;
    // Seeding comes after the construction, which draws a variant of its own; the other way round,
    // replay would lag behind the shared generator.
    FlxG::random.setInitialSeed(4242);
    FlxRandom replay(4242);
    std::set<int> variants;
    std::set<double> rates;
    for (int i = 0; i < 300; ++i) {
        const int column = i % 4;
        splash.setupNoteSplash(100, 100, column);
        // The replay must draw in the same order as setupNoteSplash, variant first and then rate.
        // One extra or swapped draw there puts every later pass out of step.
        const int variant = replay.int_(1, 2);
        const int rate = 24 + replay.int_(-2, 2);
        EXPECT_EQ(currentAnim(splash), "note" + std::to_string(column) + "-" + std::to_string(variant));
        ASSERT_TRUE(splash.animation->curAnim());
        EXPECT_DOUBLE_EQ(splash.animation->curAnim()->frameRate(), rate);
        variants.insert(variant);
        rates.insert(splash.animation->curAnim()->frameRate());
    }
    // Shows that the 300 passes reached both ends of each range, with rates from 24 - 2 to 24 + 2.
    EXPECT_EQ(variants, (std::set<int>{1, 2}));
    EXPECT_EQ(rates, (std::set<double>{22, 23, 24, 25, 26}));
}

TEST_F(NotesTest, SplashPlaysThroughThenFreesItself) {
    NoteSplash splash(0, 0, 3);
    // Two steps make 0.1 s, about 2.2 frames even at the slowest rate of 22, so the burst has left
    // frame 0 whichever rate was drawn.
    splash.update(0.05);
    splash.update(0.05);
    ASSERT_GT(splash.animation->curAnim()->curFrame(), 0);
    // A re-arm while playing restarts the burst.
    splash.setupNoteSplash(0, 0, 3);
    EXPECT_EQ(splash.animation->curAnim()->curFrame(), 0);
    EXPECT_TRUE(splash.alive);

    // The cap of 120 steps, two seconds, turns a splash that never ends into a failure instead of
    // a hang.
    for (int i = 0; i < 120 && splash.alive; ++i) splash.update(1.0 / 60);
    EXPECT_FALSE(splash.alive);
    EXPECT_FALSE(splash.exists);

    splash.alpha = 1;
    splash.revive();
    splash.setupNoteSplash(10, 10, 0);
    EXPECT_TRUE(splash.alive);
    EXPECT_DOUBLE_EQ(splash.alpha, 0.6);
    // One more update shows that the finished state of the old burst does not kill the revived
    // splash again.
    splash.update(1.0 / 60);
    EXPECT_TRUE(splash.alive);
}

TEST_F(NotesTest, SplashColumnsOutsideZeroToThreeStillEnd) {
    FlxG::random.setInitialSeed(7);
    NoteSplash splash(0, 0, 7);
    // Column 7 plays as column 3, which wrapping by 4 and clamping to 3 would both give, so this
    // does not settle which is used.
    EXPECT_EQ(currentAnim(splash).rfind("note3-", 0), 0u) << currentAnim(splash);
    for (int i = 0; i < 120 && splash.alive; ++i) splash.update(1.0 / 60);
    EXPECT_FALSE(splash.alive);
}

TEST_F(NotesTest, SplashIsReachableByName) {
    const ClassInfo* cls = Type::resolveClass("NoteSplash");
    ASSERT_TRUE(cls);
    std::vector<Dynamic> none;
    Dynamic made = cls->create(none);
    NoteSplash* splash = dynamicPtr<NoteSplash>(made);
    ASSERT_TRUE(splash);
    // Created without arguments, the splash is placed for the point 0, 0 and column 0, hence 0 -
    // 106.4.
    EXPECT_NEAR(splash->x, -106.4, 1e-9);
    EXPECT_EQ(currentAnim(*splash).rfind("note0-", 0), 0u);
    Reflect::callMethod(made, "setupNoteSplash", {Dynamic(500.0), Dynamic(50.0), Dynamic(2)});
    EXPECT_NEAR(splash->y, -62, 1e-9);
    // The field listing is checked with the other published listings (tests/shell/field_lists_test.cpp).
}

// The song and the test play share the splash look; they differ only for a column outside the
// player's colours: the song takes neither the colour nor the note's own look there, the test
// play reads the column mod 4 and always takes the note's look.
TEST_F(NotesTest, SplashLookOfTheSongAndOfTheTestPlay) {
    const auto savedHSV = ClientPrefs::arrowHSV;
    ClientPrefs::arrowHSV = {{36, 10, 0}, {72, 20, 0}, {108, 30, 0}, {144, 40, -50}};
    Note note(0, 1);
    note.noteSplashTexture = "HURTnoteSplashes";
    // 0.9 matches no column's hue, so a result of 0.9 can only have come from the note.
    note.noteSplashHue = 0.9;
    using PlayStateInternal::Play;
    struct Case {
        int data;
        bool withNote;
        Play play;
        std::string skin;
        double hue, sat, brt;
    };
    // Hue is divided by 360, saturation and brightness by 100: column 3 gives 144 / 360 = 0.4, 0.4
    // and -0.5. In the test play both 5 and -3 wrap to column 1, giving 72 / 360 = 0.2. For -3
    // this needs a non-negative remainder, as the plain C++ one is -3 and dropping the sign would
    // lead to column 3.
    const Case cases[] = {
        {3, false, Play::Song, "chartSplashes", 0.4, 0.4, -0.5},
        {3, false, Play::TestPlay, "chartSplashes", 0.4, 0.4, -0.5},
        {2, true, Play::Song, "HURTnoteSplashes", 0.9, 0, 0},
        {5, false, Play::Song, "chartSplashes", 0, 0, 0},
        {5, false, Play::TestPlay, "chartSplashes", 0.2, 0.2, 0},
        {-3, false, Play::TestPlay, "chartSplashes", 0.2, 0.2, 0},
        {5, true, Play::Song, "chartSplashes", 0, 0, 0},
        {5, true, Play::TestPlay, "HURTnoteSplashes", 0.9, 0, 0},
    };
    for (const Case& c : cases) {
        const PlayStateInternal::SplashLook look =
            PlayStateInternal::splashLook(c.data, c.withNote ? &note : nullptr, "chartSplashes", c.play);
        SCOPED_TRACE("column " + std::to_string(c.data) + (c.withNote ? " with a note" : "") +
                     (c.play == Play::TestPlay ? " in the test play" : " in the song"));
        EXPECT_EQ(look.skin, c.skin);
        EXPECT_DOUBLE_EQ(look.hue, c.hue);
        EXPECT_DOUBLE_EQ(look.sat, c.sat);
        EXPECT_DOUBLE_EQ(look.brt, c.brt);
    }
    // With neither a note nor a chart skin, the default atlas name is used.
    EXPECT_EQ(PlayStateInternal::splashLook(0, nullptr, "", Play::Song).skin, "noteSplashes");
    ClientPrefs::arrowHSV = savedHSV;
}
