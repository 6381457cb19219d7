/*
 * Checks the receptors, the fixed arrows that notes scroll towards: their skin, place in the row,
 * colour shift, centring and timed return to rest. A StrumNote is used in two stages: the
 * constructor loads the sheet and starts no animation, then postAddedToGroup moves it to its
 * column and plays "static". After that playAnim sets the animation, colour and offsets together,
 * and update counts resetAnim down.
 */
#include "notes/NotesFixture.h"

#include "StrumNote.h"

#include "core/Reflect.h"
#include "core/Type.h"
#include "flixel/animation/FlxAnimation.h"
#include "flixel/animation/FlxAnimationController.h"
#include "gfx/FlxGraphic.h"

#include <filesystem>

namespace {

std::string currentAnim(const StrumNote& s) {
    return s.animation->curAnim() ? s.animation->curAnim()->name : std::string();
}

}  // namespace

TEST_F(NotesTest, ReceptorSkinNeedsTwoCharacters) {
    struct Case {
        const char* chart;
        const char* texture;
    };
    // A skin name shorter than two characters counts as none, so "x" gives the default and "ab" is
    // taken. Unlike a Note, the receptor stores the resolved name in texture, fallback included.
    const Case cases[] = {
        {nullptr, "NOTE_assets"},
        {R"({"arrowSkin": null})", "NOTE_assets"},
        {R"({"arrowSkin": ""})", "NOTE_assets"},
        {R"({"arrowSkin": "x"})", "NOTE_assets"},
        {R"({"arrowSkin": "ab"})", "ab"},
    };
    for (const Case& c : cases) {
        PlayState::SONG = Dynamic();
        if (c.chart) setChart(c.chart);
        StrumNote strum(42, 50, 0, 1);
        EXPECT_EQ(strum.texture.value_or(""), c.texture) << (c.chart ? c.chart : "no chart");
        EXPECT_EQ(currentAnim(strum), "");
        EXPECT_DOUBLE_EQ(strum.scrollFactor.x, 0);
        EXPECT_DOUBLE_EQ(strum.scrollFactor.y, 0);
    }
    // The last case left "ab" in the chart; clearing it makes the next receptor load the default
    // sheet.
    PlayState::SONG = Dynamic();
    StrumNote strum(0, 0, 0, 0);
    EXPECT_EQ(strum.graphic, Paths::image("NOTE_assets"));
    EXPECT_DOUBLE_EQ(strum.scale.x, 0.7);
}

TEST_F(NotesTest, ReceptorsTakeTheirPlaceInTheRow) {
    struct Case {
        int column;
        int player;
        double x;
    };
    // x is the given 42, plus 112 for each column, plus 50, plus 640 for player 1. Column 3 of
    // player 1 gives 42 + 336 + 50 + 640 = 1068.
    const Case cases[] = {{3, 1, 42 + 336 + 50 + 640}, {0, 0, 92}, {2, 1, 42 + 224 + 50 + 640}};
    for (const Case& c : cases) {
        StrumNote strum(42, 50, c.column, c.player);
        // Until this call the receptor is not in its place and plays nothing.
        strum.postAddedToGroup();
        EXPECT_DOUBLE_EQ(strum.x, c.x);
        EXPECT_EQ(strum.ID, c.column);
        EXPECT_EQ(currentAnim(strum), "static");
    }
}

TEST_F(NotesTest, ReceptorColourShiftFollowsItsAnimation) {
    ClientPrefs::arrowHSV[1] = {90, -50, 20};
    StrumNote strum(0, 0, 1, 1);
    strum.postAddedToGroup();
    struct Step {
        const char* anim;
        double hue;
        double saturation;
        double brightness;
    };
    // The colours apply only while the arrow is pressed or confirmed. Returning to "static" after
    // each shows that the shift is also cleared again, not just left unset at the start.
    const Step steps[] = {
        {"pressed", 0.25, -0.5, 0.2}, {"static", 0, 0, 0}, {"confirm", 0.25, -0.5, 0.2}, {"static", 0, 0, 0}};
    for (const Step& s : steps) {
        strum.playAnim(s.anim, true);
        EXPECT_EQ(currentAnim(strum), s.anim);
        EXPECT_DOUBLE_EQ(strum.colorSwap->hue, s.hue) << s.anim;
        EXPECT_DOUBLE_EQ(strum.colorSwap->saturation, s.saturation) << s.anim;
        EXPECT_DOUBLE_EQ(strum.colorSwap->brightness, s.brightness) << s.anim;
    }
}

TEST_F(NotesTest, ReceptorColumnFiveDrawsColumnOneWithoutColour) {
    ClientPrefs::arrowHSV = {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {40, 40, 40}};
    StrumNote strum(0, 0, 5, 0);
    strum.playAnim("static");
    // rfind with position 0 matches only at the start, so this is a prefix test that ignores the
    // frame number at the end. Column 5 draws as 5 % 4 = 1, the down arrow.
    EXPECT_EQ(strum.animation->frameName().rfind("arrowDOWN", 0), 0u) << strum.animation->frameName();
    strum.playAnim("confirm");
    EXPECT_EQ(strum.animation->frameName().rfind("down confirm", 0), 0u) << strum.animation->frameName();
    // The colour setting has entries for four columns only, so column 5 gets no shift, even in
    // "confirm".
    EXPECT_DOUBLE_EQ(strum.colorSwap->hue, 0);
}

TEST_F(NotesTest, ConfirmIsCentredOnTheHitBox) {
    StrumNote strum(0, 0, 0, 1);
    strum.postAddedToGroup();
    // The hit box comes from the resting frame: 160 * 0.7 = 112.
    EXPECT_DOUBLE_EQ(strum.width, 112);
    strum.playAnim("confirm", true);
    // Confirm frames are 240 pixels square, the hit box stays 112.
    EXPECT_DOUBLE_EQ(strum.offset.x, (240 - 112) * 0.5);
    EXPECT_DOUBLE_EQ(strum.origin.x, 120);
    strum.update(1.0 / 60);
    EXPECT_DOUBLE_EQ(strum.origin.x, 120);
    strum.playAnim("static");
    EXPECT_DOUBLE_EQ(strum.offset.x, (160 - 112) * 0.5);

    // Never played: update has nothing to centre.
    StrumNote fresh(0, 0, 2, 0);
    fresh.update(1.0 / 60);
    EXPECT_EQ(currentAnim(fresh), "");
}

TEST_F(NotesTest, ReceptorResetTiming) {
    struct Case {
        double resetAnim;
        double elapsed;
        int updatesUntilStatic;
    };
    // A remainder of exactly 0 counts as run out; one below 0 is set back to 0 as well.
    const Case cases[] = {{0.25, 0.125, 2}, {0.3, 0.125, 3}, {0.01, 0.125, 1}};
    for (const Case& c : cases) {
        StrumNote strum(0, 0, 0, 0);
        strum.postAddedToGroup();
        strum.playAnim("confirm", true);
        strum.resetAnim = c.resetAnim;
        for (int i = 1; i < c.updatesUntilStatic; ++i) {
            strum.update(c.elapsed);
            EXPECT_EQ(currentAnim(strum), "confirm") << c.resetAnim << " update " << i;
            EXPECT_GT(strum.resetAnim, 0);
        }
        strum.update(c.elapsed);
        EXPECT_EQ(currentAnim(strum), "static") << c.resetAnim;
        EXPECT_DOUBLE_EQ(strum.resetAnim, 0);
    }
}

TEST_F(NotesTest, ReceptorTextureReloadsOnlyOnChange) {
    // A second skin with receptor frames, loose in mods/.
    const std::filesystem::path images = std::filesystem::path(GRIMTUNE_ASSETS_DIR) / "shared" / "images";
    std::filesystem::create_directories("mods/images");
    std::filesystem::copy_file(images / "NOTE_assets.png", "mods/images/otherArrows.png");
    std::filesystem::copy_file(images / "NOTE_assets.xml", "mods/images/otherArrows.xml");

    auto strum = std::make_shared<StrumNote>(0, 0, 0, 0);
    strum->postAddedToGroup();
    strum->playAnim("confirm", true);
    // The updates move the animation past its first frame; only then would a needless reload show
    // up as a jump back to frame 0.
    strum->update(0.05);
    strum->update(0.05);
    const int frame = strum->animation->curAnim()->curFrame();
    ASSERT_GT(frame, 0);
    auto frames = strum->frames();

    Reflect::setProperty(dynamicOf(strum), "texture", "NOTE_assets");
    EXPECT_EQ(strum->frames(), frames);
    EXPECT_EQ(strum->animation->curAnim()->curFrame(), frame);

    // A plain write changes the stored name without loading the sheet.
    Reflect::setField(dynamicOf(strum), "texture", "otherArrows");
    EXPECT_EQ(strum->frames(), frames);

    // This step is needed because the plain write left "otherArrows" stored. Setting that name
    // through the setter right away would count as no change and load nothing.
    Reflect::setProperty(dynamicOf(strum), "texture", "NOTE_assets");
    Reflect::setProperty(dynamicOf(strum), "texture", "otherArrows");
    EXPECT_NE(strum->frames(), frames);
    EXPECT_EQ(strum->graphic, Paths::image("otherArrows"));
    EXPECT_EQ(currentAnim(*strum), "confirm");
    // A real reload resumes the same animation but starts it over from its first frame.
    EXPECT_EQ(strum->animation->curAnim()->curFrame(), 0);
}

TEST_F(NotesTest, PixelReceptorRates) {
    PlayState::isPixelStage = true;
    for (int column = 0; column < 4; ++column) {
        StrumNote strum(0, 0, column, 0);
        EXPECT_DOUBLE_EQ(strum.scale.x, 6);
        EXPECT_FALSE(strum.antialiasing);
        FlxAnimation* confirm = strum.animation->getByName("confirm");
        FlxAnimation* pressed = strum.animation->getByName("pressed");
        ASSERT_TRUE(confirm && pressed);
        // Column 2 is the exception: its confirm runs at 12 frames per second, the others at 24.
        EXPECT_DOUBLE_EQ(confirm->frameRate(), column == 2 ? 12 : 24);
        EXPECT_DOUBLE_EQ(pressed->frameRate(), 12);
        // The sheet is four frames wide, so confirm uses rows 3 and 4 of the column: column 1
        // plays frames 13 and 17.
        EXPECT_EQ(confirm->frames, (std::vector<int>{12 + column, 16 + column}));
        EXPECT_EQ(strum.animation->getByName("static")->frames, (std::vector<int>{column}));
        // The pixel confirm is not re-centred.
        strum.playAnim("confirm");
        // An origin that centring would not produce serves as a mark: if update re-centred the
        // arrow, the 1 would be gone.
        strum.origin.set(1, 1);
        strum.update(0.01);
        EXPECT_DOUBLE_EQ(strum.origin.x, 1);
    }
    setChart(R"({"arrowSkin": "noSuchSkin"})");
    StrumNote missing(0, 0, 1, 0);
    EXPECT_EQ(missing.numFrames(), 0);
    // Placing and updating a receptor without frames has to work too, as a chart may name a skin
    // that has no pixel sheet.
    missing.postAddedToGroup();
    missing.update(0.1);
}

TEST_F(NotesTest, ReceptorIsReachableByName) {
    const ClassInfo* cls = Type::resolveClass("StrumNote");
    ASSERT_TRUE(cls);
    std::vector<Dynamic> args{Dynamic(42.0), Dynamic(50.0), Dynamic(3), Dynamic(1)};
    Dynamic made = cls->create(args);
    StrumNote* strum = dynamicPtr<StrumNote>(made);
    ASSERT_TRUE(strum);
    EXPECT_EQ(strum->noteData, 3);
    EXPECT_EQ(strum->player, 1);
    Reflect::callMethod(made, "postAddedToGroup");
    EXPECT_DOUBLE_EQ(strum->x, 1068);
    const std::vector<std::string> fields = Reflect::fields(made);
    // Taking at most eight names keeps the range inside a shorter list, which then fails the
    // comparison below. The order counts as well, since scripts that list the fields see them in
    // this sequence.
    const std::vector<std::string> own(fields.begin(), fields.begin() + std::min<size_t>(8, fields.size()));
    EXPECT_EQ(own, (std::vector<std::string>{"colorSwap", "resetAnim", "noteData", "direction", "downScroll",
                                             "sustainReduce", "player", "texture"}));
}
