#include "characters/CharactersFixture.h"

#include "Character.h"
#include "HealthIcon.h"

#include "gfx/BitmapData.h"

#include <functional>

namespace {

// Compares the picture with `expected(screenX, screenY)` over a grid of the area; only opaque
// expected pixels count (edges of trimmed frames are blended with the background). Gives the
// number of pixels compared.
int compareArea(GameHarness& h, int left, int top, int w, int h2, const std::function<uint32_t(int, int)>& expected,
                const std::string& what) {
    int compared = 0;
    int wrong = 0;
    for (int y = std::max(top, 0); y < std::min(top + h2, h.height()); y += 5)
        for (int x = std::max(left, 0); x < std::min(left + w, h.width()); x += 5) {
            const uint32_t want = expected(x, y);
            if ((want >> 24) != 0xFF) continue;
            ++compared;
            if (!rgbNear(h.pixel(x, y), want, 4) && ++wrong <= 5)
                ADD_FAILURE() << what << " at (" << x << ", " << y << "): " << std::hex << h.pixel(x, y)
                              << " != " << want;
        }
    return compared;
}

}  // namespace

// The cast's rival drawn at its spot: the idle's first frame, pixel for pixel, less its draw
// offset; on the player's side the same frame mirrored.
TEST_F(CharactersTest, CharacterDrawsItsFrameAtItsPlace) {
    for (bool player : {false, true}) {
        auto dad = std::make_shared<Character>(200, 40, "dad", player);
        ASSERT_EQ(dad->curCharacter, "dad");
        ASSERT_NE(dad->animation->curAnim(), nullptr);
        ASSERT_EQ(dad->animation->curAnim()->name, "idle");
        EXPECT_EQ(dad->flipX, player);
        dad->addOffset("idle", 30, -10);
        dad->playAnim("idle", true);
        state().add(dad);
        harness->step();

        const int left = int(dad->x - dad->offset.x);
        const int top = int(dad->y - dad->offset.y);
        const int fw = dad->frameWidth;
        const int compared = compareArea(
            *harness, left, top, fw, dad->frameHeight,
            [&](int x, int y) {
                const int fx = player ? fw - 1 - (x - left) : x - left;
                return dad->getPixel32(fx, y - top);
            },
            player ? "player side" : "opponent side");
        EXPECT_GT(compared, 500);
        state().remove(dad, true);
    }
}

// Both faces of the rival's icon at the icon's place: frame 0 the left half of the image,
// frame 1 the right half; the player's icon mirrored.
TEST_F(CharactersTest, IconDrawsEitherFace) {
    struct Case {
        bool player;
        int frame;
    };
    for (const Case& k : {Case{false, 0}, Case{false, 1}, Case{true, 0}, Case{true, 1}}) {
        auto icon = std::make_shared<HealthIcon>("dad", k.player);
        icon->setPosition(500, 300);
        icon->animation->curAnim()->setCurFrame(k.frame);
        state().add(icon);
        harness->step();

        const std::shared_ptr<BitmapData> image = Paths::image("icons/icon-dad")->bitmap();
        ASSERT_EQ(icon->frameWidth, image->width() / 2);
        const int fw = icon->frameWidth;
        const int left = int(icon->x - icon->offset.x);
        const int top = int(icon->y - icon->offset.y);
        const int compared = compareArea(
            *harness, left, top, fw, icon->frameHeight,
            [&](int x, int y) {
                const int fx = k.player ? fw - 1 - (x - left) : x - left;
                return image->getPixel32(k.frame * fw + fx, y - top);
            },
            "icon frame " + std::to_string(k.frame) + (k.player ? " player" : ""));
        EXPECT_GT(compared, 100);
        state().remove(icon, true);
    }
}
