#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DisplayScene.h"
#include "flixel/FlxSprite.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "gfx/BitmapData.h"
#include "gfx/BlendMode.h"

namespace {

constexpr uint32_t BACKDROP = 0xFF663399;  // 0.4, 0.2, 0.6
constexpr uint32_t SOURCE = 0xFF339933;    // 0.2, 0.6, 0.2

struct BlendCase {
    const char* word;
    uint32_t expected;  // straight ARGB where the opaque source covers the backdrop
    bool keepsBackdropUnderClearPixels = true;
};

// References from each mode's formula on the two colours above.
const std::vector<BlendCase> CASES = {
    {"normal", SOURCE},
    {"layer", SOURCE},
    {"shader", SOURCE},
    {"add", 0xFF99CCCC},
    {"multiply", 0xFF141F1F},
    {"screen", 0xFF85ADAD},
    {"subtract", 0xFF330066},
    {"lighten", 0xFF669999},
    {"darken", 0xFF333333},
    {"difference", 0xFF336666},
    {"invert", 0xFF99CC66},
    // Opaque source alpha keeps the backdrop as it is; its clear pixels clear it.
    {"alpha", BACKDROP, false},
    {"erase", 0x00000000},
    {"hardlight", 0xFF295C3D},
    {"overlay", 0xFF293D5C},
};

// A full-screen backdrop, then a 40x20 sprite at (100, 60) whose right half is clear.
std::unique_ptr<GameHarness> blendScene(BlendMode mode, double sourceAlpha, bool ownPicture) {
    return startScene([=](FlxState& state) {
        state.setBgColor(0xFF000000);
        if (ownPicture) FlxG::camera->alpha = 0.999;  // drawn into the camera's own picture first
        auto back = std::make_shared<FlxSprite>(0, 0);
        back->makeGraphic(SCENE_W, SCENE_H, BACKDROP);
        state.add(back);
        auto top = std::make_shared<FlxSprite>(100, 60);
        top->makeGraphic(40, 20, SOURCE);
        top->pixels()->fillRect(FlxRect(20, 0, 20, 20), 0x00000000);
        top->blend = mode;
        top->alpha = sourceAlpha;
        state.add(top);
    });
}

}  // namespace

TEST(BlendModes, EveryWordGivesItsMode) {
    const char* words[] = {"add",     "alpha",    "darken", "difference", "erase",  "hardlight", "invert",  "layer",
                           "lighten", "multiply", "normal", "overlay",    "screen", "shader",    "subtract"};
    for (int i = 0; i < 15; ++i) {
        auto mode = blendModeFromString(words[i]);
        ASSERT_TRUE(mode.has_value()) << words[i];
        EXPECT_EQ(int(*mode), i) << words[i];
        EXPECT_EQ(blendModeFromString(std::string("  ") + words[i] + "\t"), mode) << "trimmed " << words[i];
    }
    EXPECT_EQ(blendModeFromString("MULTIPLY"), BlendMode::MULTIPLY);
    EXPECT_FALSE(blendModeFromString("burn").has_value());
}

TEST(BlendModes, EachModeMatchesItsReferencePixel) {
    for (bool ownPicture : {false, true}) {
        for (const auto& c : CASES) {
            SCOPED_TRACE(std::string(c.word) + (ownPicture ? " in the camera's own picture" : ""));
            auto h = blendScene(*blendModeFromString(c.word), 1.0, ownPicture);
            h->step();
            // What is erased shows what lies under it: nothing in the game picture, the game's
            // black behind a camera with its own picture.
            auto erased = [&](uint32_t pixel) {
                if (ownPicture) return pixelNear(pixel, 0xFF000000);
                if ((pixel >> 24) == 0) return ::testing::AssertionSuccess();
                return ::testing::AssertionFailure() << std::hex << pixel << " is not clear";
            };
            uint32_t covered = h->pixel(110, 70);
            if ((c.expected >> 24) == 0) EXPECT_TRUE(erased(covered));
            else EXPECT_TRUE(pixelNear(covered, c.expected));
            uint32_t clear = h->pixel(130, 70);
            if (c.keepsBackdropUnderClearPixels) EXPECT_TRUE(pixelNear(clear, BACKDROP));
            else EXPECT_TRUE(erased(clear));
            EXPECT_TRUE(pixelNear(h->pixel(50, 30), BACKDROP));
        }
    }
}

// A half-transparent source mixes the mode's result with the backdrop half and half.
TEST(BlendModes, TranslucentSourceMixesWithTheBackdrop) {
    struct Case {
        BlendMode mode;
        uint32_t expected;
    };
    const Case cases[] = {
        {BlendMode::DIFFERENCE, 0xFF4D4D80},
        {BlendMode::HARDLIGHT, 0xFF47476B},
        {BlendMode::MULTIPLY, 0xFF3D295C},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(blendModeName(c.mode));
        auto h = blendScene(c.mode, 0.5, false);
        h->step();
        EXPECT_TRUE(pixelNear(h->pixel(110, 70), c.expected, 4));
    }
}
