// Chart events, the camera's section focus and mod shaders on a running song.
#include "SongRun.h"

#include "Boyfriend.h"
#include "Character.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "PlayState.h"

#include "flixel/system/FlxCamera.h"
#include "flixel/tweens/FlxTween.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Writes a small song, starts it before every test and then pokes the running PlayState. Events
// are fired by calling triggerEventNote directly instead of being placed in the chart, so their
// immediate effects can be checked without running a frame. Frames are run only where time
// matters: a tween under way, the camera's easing, or proof that the song survives a bad event.
// All the tests share the chart made in SetUp, so changing its tempo, length or speed shifts the
// numbers they expect.
class SongEvents : public SongRun {
protected:
    void SetUp() override {
        SongRun::SetUp();
        // The last argument is the chart's scroll speed, the base that the speed test multiplies.
        // The file must exist before play loads it.
        writeSong("events", 120, {{4000, 0}, {6000, 1, 500}}, 10, 2);
        play("events", "events");
    }
};

TEST_F(SongEvents, CameraZoomFollowPosGfSpeedAndShake) {
    PlayState* s = state.get();
    struct Case {
        const char* event;
        const char* v1;
        const char* v2;
        double gameZoom;  // added to the zoom before the event
        double hudZoom;
    };
    // Later checks are measured from these values, and the kicks add up: 0.015 from the empty
    // event plus 0.1 gives 0.115.
    const double game0 = s->camGame->zoom, hud0 = s->camHUD->zoom;
    s->triggerEventNote("Add Camera Zoom", "", "");
    EXPECT_NEAR(s->camGame->zoom - game0, 0.015, 1e-9);
    EXPECT_NEAR(s->camHUD->zoom - hud0, 0.03, 1e-9);
    s->triggerEventNote("Add Camera Zoom", "0.1", "0.2");
    EXPECT_NEAR(s->camGame->zoom - game0, 0.115, 1e-9);
    // Exactly the limit, so the check shows that 1.35 itself already blocks the kick.
    s->camGame->zoom = 1.35;
    s->triggerEventNote("Add Camera Zoom", "0.1", "0.2");
    EXPECT_DOUBLE_EQ(s->camGame->zoom, 1.35) << "no kick at 1.35 or more";

    // One filled coordinate is enough to force the position, and the empty one counts as 0. With
    // both empty, the camera is released.
    s->triggerEventNote("Camera Follow Pos", "300", "");
    EXPECT_TRUE(s->isCameraOnForcedPos);
    EXPECT_DOUBLE_EQ(s->camFollow->x, 300);
    EXPECT_DOUBLE_EQ(s->camFollow->y, 0);
    s->triggerEventNote("Camera Follow Pos", "", "");
    EXPECT_FALSE(s->isCameraOnForcedPos);

    // Zero, text that is no number and a negative value all end up as 1.
    for (const char* value : {"0", "abc", "-3"}) {
        s->triggerEventNote("Set GF Speed", value, "");
        EXPECT_EQ(s->gfSpeed, 1) << value;
    }
    s->triggerEventNote("Set GF Speed", "3", "");
    EXPECT_EQ(s->gfSpeed, 3);
}

TEST_F(SongEvents, ScrollSpeedChangesAtOnceOrByATweenThatTheNextChangeReplaces) {
    PlayState* s = state.get();
    s->triggerEventNote("Change Scroll Speed", "0.5", "");
    EXPECT_DOUBLE_EQ(s->songSpeed, 1.0);  // chart speed 2 x 0.5
    EXPECT_DOUBLE_EQ(s->noteKillOffset, 350.0);
    // Factors apply to the chart's speed, not the current one: the target is 2 x 2 = 4, reached
    // over one second.
    s->triggerEventNote("Change Scroll Speed", "2", "1");
    ASSERT_NE(s->songSpeedTween, nullptr);
    run(30);  // half way
    EXPECT_GT(s->songSpeed, 1.0);
    EXPECT_LT(s->songSpeed, 4.0);
    s->triggerEventNote("Change Scroll Speed", "1", "");
    EXPECT_DOUBLE_EQ(s->songSpeed, 2.0);
    // Longer than the half second the replaced tween had left; had it survived, the speed would
    // have gone on to 4.
    run(60);
    EXPECT_DOUBLE_EQ(s->songSpeed, 2.0) << "the earlier tween no longer moves the speed";
    // A factor of 0 would divide the notes' travel by nothing.
    s->triggerEventNote("Change Scroll Speed", "0", "");
    EXPECT_GT(s->songSpeed, 0.0);
    EXPECT_TRUE(std::isfinite(s->noteKillOffset));
    s->triggerEventNote("Change Scroll Speed", "1", "");
    // With this type the event is ignored; otherwise a factor of 3 would give 6.
    s->songSpeedType = "constant";
    s->triggerEventNote("Change Scroll Speed", "3", "");
    EXPECT_DOUBLE_EQ(s->songSpeed, 2.0);
}

TEST_F(SongEvents, SetPropertyWritesByPathAndAMissingFieldOnlyTraces) {
    PlayState* s = state.get();
    s->triggerEventNote("Set Property", "cameraSpeed", "2.5");
    EXPECT_DOUBLE_EQ(s->cameraSpeed, 2.5);
    s->triggerEventNote("Set Property", "boyfriend.alpha", "0.5");
    EXPECT_DOUBLE_EQ(s->boyfriend->alpha, 0.5);
    // Capturing starts after the valid writes, so the text found below comes from the two bad
    // paths.
    TraceCapture capture;
    s->triggerEventNote("Set Property", "noSuchField", "1");
    s->triggerEventNote("Set Property", "boyfriend.noSuchField", "1");
    const std::string out = capture.text();
    EXPECT_NE(out.find("Invalid field:"), std::string::npos) << out;
    EXPECT_NE(out.find("noSuchField"), std::string::npos) << out;
    run(5);
    EXPECT_NE(state, nullptr) << "the song goes on";
}

TEST_F(SongEvents, HeyAndPlayAnimationPickTheirTargets) {
    PlayState* s = state.get();
    // The player-only case has to come first, since the girlfriend's timer must still be 0. An
    // empty time falls back to 0.6.
    s->triggerEventNote("Hey!", "0", "");
    EXPECT_TRUE(s->boyfriend->specialAnim);
    EXPECT_DOUBLE_EQ(s->boyfriend->heyTimer, 0.6);
    EXPECT_DOUBLE_EQ(s->gf->heyTimer, 0) << "only the player cheers";
    s->triggerEventNote("Hey!", "anything", "1.5");
    EXPECT_DOUBLE_EQ(s->gf->heyTimer, 1.5);
    EXPECT_DOUBLE_EQ(s->boyfriend->heyTimer, 1.5);

    s->triggerEventNote("Play Animation", "singUP", "dad");
    EXPECT_TRUE(s->dad->specialAnim);
    EXPECT_EQ(s->dad->animation->name(), "singUP");
}

TEST_F(SongEvents, SectionsAimTheCameraAtTheirSinger) {
    PlayState* s = state.get();
    runUntil(100);  // the first section has begun
    const FlxPoint mid = s->boyfriend->getMidpoint();
    // The character's own x offset is subtracted while the stage's is added; in y both are added.
    // With offsets of {10, 20} and {5, 5}, the target is 105 left of the midpoint and 75 above it.
    const double expectX = mid.x - 100 - (s->boyfriend->cameraPosition[0] - s->boyfriendCameraOffset[0]);
    const double expectY = mid.y - 100 + s->boyfriend->cameraPosition[1] + s->boyfriendCameraOffset[1];
    EXPECT_NEAR(s->camFollow->x, expectX, 1e-6);
    EXPECT_NEAR(s->camFollow->y, expectY, 1e-6);
    // The camera eases onto the singer.
    runFor(3);
    // camFollow is the target, set at once; camFollowPos is the point that trails after it, hence
    // the wider tolerance.
    EXPECT_NEAR(s->camFollowPos->x, s->camFollow->x, 0.5);
    EXPECT_NEAR(s->camFollowPos->y, s->camFollow->y, 0.5);
}

TEST_F(SongEvents, ModShadersAreCachedOnceAndOffWithTheSetting) {
    PlayState* s = state.get();
    writeFile("mods/shaders/glow.frag", "void main() { gl_FragColor = vec4(1.0); }");
    EXPECT_FALSE(s->initLuaShader("missing"));
    ASSERT_TRUE(s->initLuaShader("glow"));
    EXPECT_EQ(s->runtimeShaders["glow"][0], std::optional<std::string>("void main() { gl_FragColor = vec4(1.0); }"));
    // Only a .frag file was written, so the second slot holds no value.
    EXPECT_FALSE(s->runtimeShaders["glow"][1].has_value());
    // Changing the file on disk makes a second read visible: the cached source must still be the
    // first text.
    writeFile("mods/shaders/glow.frag", "changed");
    EXPECT_TRUE(s->initLuaShader("glow", 330));
    EXPECT_EQ(s->runtimeShaders["glow"][0], std::optional<std::string>("void main() { gl_FragColor = vec4(1.0); }"));
    ClientPrefs::shaders = false;
    EXPECT_FALSE(s->initLuaShader("glow")) << "even when cached";
}

}  // namespace
