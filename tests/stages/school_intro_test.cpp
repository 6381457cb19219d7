#include "stages/StageFixture.h"

#include "DialogueBox.h"

#include "flixel/text/FlxTypeText.h"

#include "flixel/system/FlxCameraFrontEnd.h"

// The pixel week's openings, as a story week opens its songs, run on their timers frame by frame.
class SchoolIntroTest : public StageTest {
protected:
    PlayState& startSong(const std::string& song, bool storyMode = true) {
        const std::string folder = Paths::formatToSongPath(song);
        return startStage(folder == "thorns" ? "schoolEvil" : "school", false, song, storyMode);
    }

    // The song's text dialogue box, once the intro has shown it.
    static std::shared_ptr<DialogueBox> shownBox(PlayState& ps) {
        for (const auto& member : ps.members)
            if (auto box = std::dynamic_pointer_cast<DialogueBox>(member)) return box;
        return nullptr;
    }

    // The overlay sprites the intro added: full-screen solid pictures in front of the stage.
    std::shared_ptr<FlxSprite> overlay(PlayState& ps, uint32_t colour) {
        for (const auto& member : ps.members)
            if (auto s = std::dynamic_pointer_cast<FlxSprite>(member))
                if (s->width == FlxG::width * 2 && s->getPixel32(0, 0) == colour) return s;
        return nullptr;
    }

    void seconds(double s) { harness->step(int(std::lround(s * 60))); }
};

TEST_F(SchoolIntroTest, BlackFadesInSevenStepsThenTheBoxShows) {
    PlayState& ps = startSong("Senpai");
    EXPECT_TRUE(ps.inCutscene);
    auto black = overlay(ps, 0xFF000000);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->alpha, 1);
    seconds(0.35);
    EXPECT_NEAR(black->alpha, 0.85, 1e-9);
    seconds(1.5);
    EXPECT_EQ(shownBox(ps), nullptr);
    seconds(0.3);  // 2.15 s: the seventh step
    EXPECT_NE(shownBox(ps), nullptr);
    EXPECT_EQ(overlay(ps, 0xFF000000), nullptr);
}

TEST_F(SchoolIntroTest, RosesHasNoBlackButWaitsAllTheSame) {
    PlayState& ps = startSong("Roses");
    EXPECT_EQ(overlay(ps, 0xFF000000), nullptr);
    seconds(2.0);
    EXPECT_EQ(shownBox(ps), nullptr);
    seconds(0.15);
    EXPECT_NE(shownBox(ps), nullptr);
}

TEST_F(SchoolIntroTest, ThornsRedScreenFaceExplosionThenTheBox) {
    PlayState& ps = startSong("Thorns");
    ASSERT_NE(overlay(ps, 0xFFFF1B31), nullptr);
    EXPECT_FALSE(ps.camHUD->visible);
    const size_t before = ps.members.size();
    seconds(2.15);
    // The face joins, transparent, and fades in over the next 2.1 s before it explodes.
    ASSERT_EQ(ps.members.size(), before + 1);
    auto face = std::dynamic_pointer_cast<FlxSprite>(ps.members.back());
    ASSERT_NE(face, nullptr);
    EXPECT_LT(face->alpha, 0.2);
    EXPECT_EQ(face->scrollFactor.x, 0);
    seconds(2.1);
    EXPECT_EQ(face->alpha, 1);
    EXPECT_EQ(anim(*face), "idle");
    EXPECT_EQ(shownBox(ps), nullptr);
    // The box and the HUD come back once the explosion's sound has ended.
    int waited = 0;
    while (!shownBox(ps) && waited++ < 60 * 20) harness->step();
    ASSERT_NE(shownBox(ps), nullptr);
    EXPECT_TRUE(ps.camHUD->visible);
    EXPECT_EQ(ps.indexOf(face), -1);
    EXPECT_EQ(overlay(ps, 0xFFFF1B31), nullptr);
}

// The set-up always hands the intro a box; a script calling it without one gets the fade alone.
TEST_F(SchoolIntroTest, WithoutABoxTheIntroEndsAfterTheFade) {
    for (const char* song : {"Senpai", "Thorns"}) {
        PlayState& ps = startSong(song, false);
        ps.schoolIntro(nullptr);
        seconds(2.15);
        EXPECT_EQ(overlay(ps, 0xFFFF1B31), nullptr) << song;
        EXPECT_EQ(overlay(ps, 0xFF000000), nullptr) << song;
        EXPECT_TRUE(ps.camHUD->visible) << song;
        for (const auto& member : ps.members)
            if (auto sprite = std::dynamic_pointer_cast<FlxSprite>(member)) {
                EXPECT_EQ(imageOf(*sprite).find("senpaiCrazy"), std::string::npos) << "no face is shown";
            }
    }
}

// The intro's timers outlive a screen that is left in the middle of it: they then do nothing.
TEST_F(SchoolIntroTest, LeavingDuringTheIntroIsSafe) {
    startSong("Thorns");
    seconds(3);
    FlxG::switchState(std::make_shared<FlxState>());
    harness->step(60 * 8);
    EXPECT_EQ(std::dynamic_pointer_cast<PlayState>(FlxG::state()), nullptr);
}

// Each song of the pixel week has its own text dialogue, spoken by its rival and the player:
// the box opens on the rival's first line, not on the placeholder lines.
TEST_F(SchoolIntroTest, EachSongOpensWithItsOwnDialogue) {
    const struct {
        const char* song;
        const char* firstWords;
    } cases[] = {{"Senpai", "Oh, a new face"}, {"Roses", "Again?"}, {"Thorns", "Cold..."}};
    for (const auto& c : cases) {
        PlayState& ps = startSong(c.song);
        ASSERT_GE(ps.dialogue.size(), 3u) << c.song;
        for (const std::string& line : ps.dialogue)
            EXPECT_TRUE(line.rfind(":dad:", 0) == 0 || line.rfind(":bf:", 0) == 0) << c.song << ": " << line;
        for (int waited = 0; !shownBox(ps) && waited < 60 * 20; ++waited) harness->step();
        std::shared_ptr<DialogueBox> box = shownBox(ps);
        ASSERT_NE(box, nullptr) << c.song;
        seconds(1.5);
        EXPECT_EQ(box->curCharacter, "dad") << c.song;
        ASSERT_NE(box->swagDialogue, nullptr);
        const std::string& typed = box->swagDialogue->finalText();
        EXPECT_EQ(typed.rfind(c.firstWords, 0), 0u) << c.song << ": " << typed;
    }
}
