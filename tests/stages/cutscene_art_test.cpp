#include "stages/StagesFixture.h"

#include "animateatlas/AtlasFrameMaker.h"
#include "gfx/FlxFrame.h"

// The rescue of the last tank song is an Animate atlas: its one label renders into named frames
// that the cutscene adds by prefix.
TEST_F(StagePiecesTest, PicoRescueAtlasGivesItsLabelledFrames) {
    level("week7");
    std::shared_ptr<FlxFramesCollection> frames = AtlasFrameMaker::construct("cutscenes/stressPico");
    ASSERT_NE(frames, nullptr);
    const auto picked = frames->getFramesByPrefix("Pico Badass");
    ASSERT_GE(picked.size(), 8u);
    EXPECT_EQ(picked.size(), frames->frames.size());
    EXPECT_EQ(picked.front()->name, "Pico Badass0");
    EXPECT_GT(picked.front()->frame.width, 100);
    EXPECT_GT(picked.front()->frame.height, 100);
}
