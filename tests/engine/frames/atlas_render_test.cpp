/*
 * Draws atlas frames through a running game and checks the screen pixels, so trimming, turning and
 * flipping are judged by where the colours land. Each test builds its scene in a callback that
 * SetupState runs from create, steps the harness so there is a drawn picture, then samples it.
 * makeSheet supplies the same picture in two orientations, and the XML in each test says which
 * regions to cut.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "flixel/FlxSprite.h"
#include "flixel/animation/FlxAnimationController.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxAtlasFrames.h"
#include "gfx/FlxGraphic.h"
#include "support/GameHarness.h"

namespace {

constexpr int W = 320;
constexpr int H = 180;
constexpr uint32_t BLACK = 0xFF000000;
constexpr int BLOCK = 4;
// The upright picture: 3 x 2 blocks of BLOCK pixels.
constexpr uint32_t PICTURE[2][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF}};

class SetupState : public FlxState {
public:
    // The callback captures test locals by reference, so those locals must outlive the moment
    // create runs.
    explicit SetupState(std::function<void(FlxState&)> setup) : setup_(std::move(setup)) {}
    void create() override { setup_(*this); }

private:
    std::function<void(FlxState&)> setup_;
};

// Valid for px 0..11 and py 0..7; beyond that it would index past PICTURE. For example (7, 2)
// gives PICTURE[0][1].
uint32_t picturePixel(int px, int py) { return PICTURE[py / BLOCK][px / BLOCK]; }

// A sheet holding the picture twice: upright at (0, 0) and turned clockwise at (16, 0).
std::shared_ptr<FlxGraphic> makeSheet() {
    auto bmp = std::make_shared<BitmapData>(32, 16, true, 0);
    const int pw = 3 * BLOCK, ph = 2 * BLOCK;
    for (int py = 0; py < ph; ++py)
        for (int px = 0; px < pw; ++px) {
            bmp->setPixel32(px, py, picturePixel(px, py));
            // A clockwise turn makes picture row py the column ph - 1 - py, and picture column px
            // the row. The top left pixel (0, 0) is stored at (23, 0), the bottom left (0, 7) at
            // (16, 0).
            bmp->setPixel32(16 + (ph - 1 - py), px, picturePixel(px, py));
        }
    return FlxGraphic::fromBitmapData(bmp, true, "", false);
}

}  // namespace

// Both frames come from 20x16 pictures with the kept pixels 5 right and 3 down; drawn at
// (100, 50) and (200, 50) the picture must appear upright at (105, 53) and (205, 53).
TEST(AtlasRendering, TrimmedAndTurnedFramesDrawUprightAtTheirOffset) {
    // For the turned entry, width and height are the stored 8 x 12, while the frame attributes
    // describe the upright 20 x 16 source.
    const std::string xml = R"(<TextureAtlas>
        <SubTexture name="upright0000" x="0" y="0" width="12" height="8" frameX="-5" frameY="-3" frameWidth="20" frameHeight="16"/>
        <SubTexture name="turned0000" x="16" y="0" width="8" height="12" rotated="true" frameX="-5" frameY="-3" frameWidth="20" frameHeight="16"/>
    </TextureAtlas>)";
    auto h = std::make_unique<GameHarness>(
        [&] {
            return std::make_shared<SetupState>([&](FlxState& state) {
                state.setBgColor(BLACK);
                auto atlas = FlxAtlasFrames::fromSparrow(makeSheet(), xml);
                const char* names[] = {"upright", "turned"};
                for (int i = 0; i < 2; ++i) {
                    auto s = std::make_shared<FlxSprite>(100 + 100 * i, 50);
                    s->setFrames(atlas);
                    // The prefix picks the one frame whose name starts with it, which is what
                    // makes the second sprite show the turned region.
                    s->animation->addByPrefix("show", names[i]);
                    s->animation->play("show");
                    state.add(s);
                }
            });
        },
        W, H);
    h->step();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "upright" : "turned");
        int left = 105 + 100 * i, top = 53;
        for (int by = 0; by < 2; ++by)
            for (int bx = 0; bx < 3; ++bx) {
                // Samples block centres, away from colour edges: block (2, 1) of the first sprite
                // is read at (115, 59).
                int x = left + bx * BLOCK + BLOCK / 2, y = top + by * BLOCK + BLOCK / 2;
                EXPECT_TRUE(rgbNear(h->pixel(x, y), PICTURE[by][bx])) << "block " << bx << "," << by;
            }
        // One pixel beyond each side must be background, which catches a picture that is shifted
        // or too large.
        EXPECT_TRUE(rgbNear(h->pixel(left - 1, top + 1), BLACK));
        EXPECT_TRUE(rgbNear(h->pixel(left + 1, top - 1), BLACK));
        EXPECT_TRUE(rgbNear(h->pixel(left + 3 * BLOCK, top + 1), BLACK));
        EXPECT_TRUE(rgbNear(h->pixel(left + 1, top + 2 * BLOCK), BLACK));
    }
}

// An animation added with flipX mirrors the trimmed picture inside its 20-pixel-wide source:
// picture column px lands on source column 20 - 5 - 1 - px.
TEST(AtlasRendering, AnimationFlipMirrorsInsideTheUntrimmedPicture) {
    const std::string xml = R"(<TextureAtlas>
        <SubTexture name="upright0000" x="0" y="0" width="12" height="8" frameX="-5" frameY="-3" frameWidth="20" frameHeight="16"/>
    </TextureAtlas>)";
    // Kept outside the callback because the test changes the sprite between steps.
    std::shared_ptr<FlxSprite> sprite;
    auto h = std::make_unique<GameHarness>(
        [&] {
            return std::make_shared<SetupState>([&](FlxState& state) {
                state.setBgColor(BLACK);
                sprite = std::make_shared<FlxSprite>(100, 100);
                sprite->setFrames(FlxAtlasFrames::fromSparrow(makeSheet(), xml));
                sprite->animation->addByPrefix("mirrored", "upright", 24, true, true);
                sprite->animation->addByPrefix("plain", "upright");
                sprite->animation->play("mirrored");
                state.add(sprite);
            });
        },
        W, H);
    h->step();
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 3; ++bx) {
            // Block 0 is read at x = 112, source column 12, which is picture column 14 - 12 = 2.
            // Mirroring just the kept 12 pixels would put column 4, the next block, there.
            int x = 100 + 14 - bx * BLOCK - 2, y = 103 + by * BLOCK + 2;
            EXPECT_TRUE(rgbNear(h->pixel(x, y), PICTURE[by][bx])) << "block " << bx << "," << by;
        }
    // The sprite's own flip undoes the animation's.
    sprite->flipX = true;
    h->step();
    EXPECT_TRUE(rgbNear(h->pixel(105 + 2, 103 + 2), PICTURE[0][0]));
    // Cleared first, so the last check shows that playing "plain" drops the flip of "mirrored".
    sprite->flipX = false;
    sprite->animation->play("plain");
    h->step();
    EXPECT_TRUE(rgbNear(h->pixel(105 + 2, 103 + 2), PICTURE[0][0]));
}
