#include "support/GameHarness.h"

#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"

#include <gtest/gtest.h>

namespace {

int brightness(uint32_t argb) {
    return static_cast<int>(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF)) / 3;
}

TEST(SoundTrayView, ShowsTheVolumeAsLitBarsAtTheTop) {
    auto harness = GameHarness::start<FlxState>();
    ASSERT_NE(FlxG::sound, nullptr);
    FlxG::sound->setVolume(1.0);
    FlxG::sound->changeVolume(-0.5);
    harness->step();

    // Bars are 8 pixels wide every 12, from 20 pixels into the 160-pixel panel, standing on
    // the line 28 pixels down; bar i is 2 (i + 1) tall.
    const int left = (harness->width() - 160) / 2;
    auto barPixel = [&](int i) { return harness->pixel(left + 20 + 12 * i + 4, 27); };
    for (int i = 0; i < 5; ++i) EXPECT_GT(brightness(barPixel(i)), 240) << "lit bar " << i;
    for (int i = 5; i < 10; ++i) {
        int b = brightness(barPixel(i));
        EXPECT_GT(b, 90) << "dim bar " << i;
        EXPECT_LT(b, 170) << "dim bar " << i;
    }
    EXPECT_LT(brightness(harness->pixel(left - 10, 27)), 10) << "nothing beside the panel";
    if (HasFailure()) harness->dumpPicture("-soundtray");
}

}  // namespace
