#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flixel/FlxSprite.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxFramesCollection.h"
#include "gfx/FlxGraphic.h"
#include "gfx/Renderer.h"
#include "support/GameHarness.h"
#include "support/ScriptedState.h"

// Small sprites may be drawn as points. Whatever their look, the picture must be the one their
// quads give: each scene is drawn both ways and compared pixel by pixel.
namespace {

constexpr int W = 320;
constexpr int H = 200;

// A sheet whose every texel differs from its neighbours, so a texel picked one off shows.
std::shared_ptr<FlxFramesCollection> sheet() {
    auto bitmap = std::make_shared<BitmapData>(64, 64, true, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            bitmap->setPixel32(x, y,
                               0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | uint32_t((x ^ y) * 4));
    auto frames = std::make_shared<FlxFramesCollection>(FlxGraphic::fromBitmapData(bitmap, false, "point-sheet"));
    frames->addSpriteSheetFrame(FlxRect(0, 0, 16, 16), "plain");
    frames->addSpriteSheetFrame(FlxRect(20, 4, 12, 9), "narrow");
    // Kept turned a quarter on the sheet, as packers store tall frames.
    frames->addAtlasFrame(FlxRect(40, 8, 9, 14), FlxPoint(14, 9), FlxPoint(0, 0), "turned",
                          FlxFrameAngle::ANGLE_NEG_90);
    return frames;
}

struct Look {
    const char* name;
    std::function<void(FlxSprite&, int)> apply;
};

struct Result {
    std::vector<uint32_t> picture;
    uint32_t points = 0;
};

Result draw(const Look& look, bool points, const std::function<void(FlxState&)>& extra = nullptr) {
    Renderer::instance().setPointSprites(points);
    std::vector<std::shared_ptr<FlxSprite>> sprites;
    auto h = std::make_unique<GameHarness>(
        [&] {
            return std::make_shared<ScriptedState>([&](FlxState& s) {
                FlxG::camera->bgColor = 0xFF101010;
                auto frames = sheet();
                for (int i = 0; i < 24; ++i) {
                    auto sprite = std::make_shared<FlxSprite>(10 + (i % 8) * 38, 12 + (i / 8) * 60);
                    sprite->setFrames(frames);
                    sprite->setFrame(frames->getByName("plain"));
                    look.apply(*sprite, i);
                    s.add(sprite);
                    sprites.push_back(sprite);
                }
                if (extra) extra(s);
            });
        },
        W, H);
    h->step(1);
    Renderer::instance().resetStats();
    h->step(1);
    Result r;
    r.points = Renderer::instance().stats().points;
    r.picture = h->pixels();
    Renderer::instance().setPointSprites(true);
    return r;
}

struct Difference {
    int differing = 0;  // pixels off by more than a rounding step
    int inked = 0;
};

Difference compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    Difference d;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if ((a[i] & 0xFFFFFF) != 0x101010) ++d.inked;
        int worst = 0;
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
        if (worst > 2) ++d.differing;
    }
    return d;
}

}  // namespace

TEST(PointSprites, SmallSpritesOfEveryLookDrawAsTheirQuads) {
    // exact: pixel centres never fall on an edge or a texel border, so not one pixel may differ;
    // otherwise a pixel on an edge may go either way, as it does between GLs.
    struct Case {
        Look look;
        bool exact;
    };
    const Case cases[] = {
        {{"upright at whole pixels", [](FlxSprite&, int) {}}, true},
        {{"flipped both ways",
          [](FlxSprite& s, int i) {
              s.flipX = i % 2 == 0;
              s.flipY = i % 3 == 0;
          }},
         true},
        {{"tinted and translucent",
          [](FlxSprite& s, int i) {
              s.color = 0xFF80C0FF;
              s.alpha = 0.25f + 0.03f * float(i);
          }},
         true},
        {{"a narrow frame and a frame turned on its sheet",
          [](FlxSprite& s, int i) { s.setFrame(s.frames()->getByName(i % 2 ? "narrow" : "turned")); }},
         true},
        {{"rotated", [](FlxSprite& s, int i) { s.angle = 7.5 * i; }}, false},
        {{"scaled unevenly and rotated",
          [](FlxSprite& s, int i) {
              s.scale.set(1.1, 0.7);
              s.angle = -11.0 * i;
          }},
         false},
        {{"smoothed at fractional places",
          [](FlxSprite& s, int i) {
              s.antialiasing = true;
              s.x += 0.3 + 0.05 * i;
              s.y += 0.6;
              s.angle = 3.0 * i;
          }},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look.name);
        const Result quads = draw(c.look, false), points = draw(c.look, true);
        EXPECT_EQ(quads.points, 0u);
        EXPECT_EQ(points.points, 24u) << "every sprite went as a point";
        const Difference d = compare(quads.picture, points.picture);
        EXPECT_GT(d.inked, 24 * 80) << "the sprites show";
        if (c.exact) {
            EXPECT_EQ(d.differing, 0);
        } else {
            // A pixel or two of an edge per sprite.
            EXPECT_LE(d.differing, 24 * 3);
        }
    }
}

TEST(PointSprites, LargeSkewedOrHalfHiddenSpritesStayQuads) {
    const Look cases[] = {
        // Too big for a point to pay.
        {"large", [](FlxSprite& s, int) { s.scale.set(2.5, 2.5); }},
        // The centre outside the view: a point there would not be drawn at all.
        {"centre off the left edge", [](FlxSprite& s, int i) { s.x = i % 2 ? -10 : W - 4; }},
    };
    for (const Look& look : cases) {
        SCOPED_TRACE(look.name);
        const Result quads = draw(look, false), points = draw(look, true);
        const Difference d = compare(quads.picture, points.picture);
        EXPECT_EQ(d.differing, 0);
        EXPECT_GT(d.inked, 6 * 50);
        EXPECT_LT(points.points, 24u);
    }
}

TEST(PointSprites, APointNearACameraEdgeStaysInsideTheCamera) {
    // A small camera in the middle of the picture, with sprites straddling each of its edges.
    const Look none{"none", [](FlxSprite& s, int) { s.visible = false; }};
    auto edges = [](FlxState& s) {
        auto camera = std::make_shared<FlxCamera>(100, 60, 80, 60, 1);
        camera->bgColor = 0xFF000080;
        FlxG::cameras.add(camera, false);
        auto frames = sheet();
        const double places[][2] = {{-6, 20}, {74, 20}, {30, -6}, {30, 54}, {-6, -6}, {74, 54}};
        for (const auto& p : places) {
            auto sprite = std::make_shared<FlxSprite>(p[0], p[1]);
            sprite->setFrames(frames);
            sprite->setFrame(frames->getByName("plain"));
            sprite->angle = 20;
            sprite->setCamera(camera);
            s.add(sprite);
        }
    };
    const Result quads = draw(none, false, edges), points = draw(none, true, edges);
    const Difference d = compare(quads.picture, points.picture);
    EXPECT_LE(d.differing, 6 * 3);
    // Nothing outside the camera's rectangle but the main camera's background.
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (x >= 100 && x < 180 && y >= 60 && y < 120) continue;
            ASSERT_EQ(points.picture[size_t(y) * W + size_t(x)] & 0xFFFFFF, 0x101010u) << x << "," << y;
        }
    }
}

TEST(PointSprites, ACameraHangingOffThePictureStillShowsItsSpritesAtTheEdge) {
    // The camera reaches past the picture's left edge, so sprites there lie in its view with
    // their centres outside the picture: the renderer draws those as their quads.
    const Look none{"none", [](FlxSprite& s, int) { s.visible = false; }};
    auto offEdge = [](FlxState& s) {
        auto camera = std::make_shared<FlxCamera>(-40, 20, 200, 100, 1);
        camera->bgColor = FlxColor::TRANSPARENT;
        FlxG::cameras.add(camera, false);
        auto frames = sheet();
        for (int i = 0; i < 8; ++i) {
            auto sprite = std::make_shared<FlxSprite>(30 + i * 3, 4 + i * 11);
            sprite->setFrames(frames);
            sprite->setFrame(frames->getByName("plain"));
            sprite->angle = 10.0 * i;
            sprite->setCamera(camera);
            s.add(sprite);
        }
    };
    const Result quads = draw(none, false, offEdge), points = draw(none, true, offEdge);
    const Difference d = compare(quads.picture, points.picture);
    EXPECT_LE(d.differing, 8 * 3);
    int shown = 0;
    for (int y = 20; y < 120; ++y)
        for (int x = 0; x < 12; ++x) shown += (points.picture[size_t(y) * W + size_t(x)] & 0xFFFFFF) != 0x101010;
    EXPECT_GT(shown, 8 * 20) << "the halves inside the picture show";
    EXPECT_LT(points.points, 8u) << "those whose centre is outside went as quads";
    EXPECT_GT(points.points, 0u);
}
