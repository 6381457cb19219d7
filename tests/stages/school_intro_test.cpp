#include "stages/StageFixture.h"

#include "DialogueBox.h"

#include "flixel/system/FlxCameraFrontEnd.h"

// The pixel week's openings, run on their timers frame by frame.
class SchoolIntroTest : public StageTest {
protected:
    PlayState& startSong(const std::string& song) {
        PlayState::SONG = Dynamic::object();
        PlayState::SONG.asObject().set("song", Dynamic(song));
        PlayState& ps = startStage(song == "thorns" ? "schoolEvil" : "school", false, "week6");
        ps.camHUD = std::make_shared<FlxCamera>();
        FlxG::cameras.add(ps.camHUD, false);
        return ps;
    }

    std::shared_ptr<DialogueBox> box() {
        auto b = std::make_shared<DialogueBox>(false, std::vector<std::string>{":dad:hello", ":bf:beep"});
        return b;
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
    auto dialogue = box();
    ps.schoolIntro(dialogue);
    EXPECT_TRUE(ps.inCutscene);
    auto black = overlay(ps, 0xFF000000);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->alpha, 1);
    seconds(0.35);
    EXPECT_NEAR(black->alpha, 0.85, 1e-9);
    seconds(1.5);
    EXPECT_EQ(ps.indexOf(dialogue), -1);
    seconds(0.3);  // 2.15 s: the seventh step
    EXPECT_GE(ps.indexOf(dialogue), 0);
    EXPECT_EQ(overlay(ps, 0xFF000000), nullptr);
}

TEST_F(SchoolIntroTest, RosesHasNoBlackButWaitsAllTheSame) {
    PlayState& ps = startSong("Roses");
    auto dialogue = box();
    ps.schoolIntro(dialogue);
    EXPECT_EQ(overlay(ps, 0xFF000000), nullptr);
    seconds(2.0);
    EXPECT_EQ(ps.indexOf(dialogue), -1);
    seconds(0.15);
    EXPECT_GE(ps.indexOf(dialogue), 0);
}

TEST_F(SchoolIntroTest, ThornsRedScreenFaceExplosionThenTheBox) {
    PlayState& ps = startSong("Thorns");
    auto dialogue = box();
    ps.schoolIntro(dialogue);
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
    EXPECT_EQ(ps.indexOf(dialogue), -1);
    // The box and the HUD come back once the explosion's sound has ended.
    int waited = 0;
    while (ps.indexOf(dialogue) < 0 && waited++ < 60 * 20) harness->step();
    ASSERT_GE(ps.indexOf(dialogue), 0);
    EXPECT_TRUE(ps.camHUD->visible);
    EXPECT_EQ(ps.indexOf(face), -1);
    EXPECT_EQ(overlay(ps, 0xFFFF1B31), nullptr);
}

TEST_F(SchoolIntroTest, WithoutABoxTheIntroEndsAfterTheFade) {
    for (const char* song : {"senpai", "thorns"}) {
        PlayState& ps = startSong(song);
        ps.schoolIntro(nullptr);
        const size_t before = ps.members.size();
        seconds(2.15);
        EXPECT_EQ(overlay(ps, 0xFFFF1B31), nullptr) << song;
        EXPECT_EQ(overlay(ps, 0xFF000000), nullptr) << song;
        EXPECT_TRUE(ps.camHUD->visible) << song;
        EXPECT_LE(ps.members.size(), before) << "no face is shown";
    }
}

// The intro's timers outlive a screen that is left in the middle of it: they then do nothing.
TEST_F(SchoolIntroTest, LeavingDuringTheIntroIsSafe) {
    PlayState& ps = startSong("thorns");
    ps.schoolIntro(box());
    seconds(3);
    FlxG::switchState(std::make_shared<FlxState>());
    harness->step(60 * 8);
    EXPECT_EQ(std::dynamic_pointer_cast<PlayState>(FlxG::state()), nullptr);
}
