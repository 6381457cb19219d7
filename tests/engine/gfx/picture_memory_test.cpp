#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flixel/FlxSprite.h"
#include "flixel/system/FlxCamera.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxState.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxGraphic.h"
#include "support/GameHarness.h"
#include "support/PngBytes.h"
#include "support/ScriptedState.h"
#include "support/TestGameFolder.h"
#include "support/TraceCapture.h"

// A picture loaded from a file lets its pixels go once its texture holds them. Whatever reads or
// writes pixels afterwards must see exactly what a picture that kept them sees.
namespace {

constexpr int W = 8;
constexpr int H = 6;

struct Picture {
    const char* name;
    std::vector<uint32_t> argb;
};

// Opaque pixels come back from the texture; translucent ones, and clear ones that still carry a
// colour, lose bits when premultiplied, so those pictures are decoded from the file again.
std::vector<Picture> pictures() {
    std::vector<uint32_t> opaque, translucent, clearColoured;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t rgb = uint32_t(x * 31) << 16 | uint32_t(y * 47) << 8 | uint32_t((x ^ y) * 29);
            opaque.push_back(0xFF000000u | rgb);
            static const uint32_t alphas[] = {0, 1, 3, 77, 128, 200, 254, 255};
            translucent.push_back(alphas[(x + y) % 8] << 24 | rgb);
            clearColoured.push_back((x + y) % 2 ? 0xFF000000u | rgb : rgb);
        }
    return {{"opaque", opaque}, {"translucent", translucent}, {"clear but coloured", clearColoured}};
}

std::string writePicture(const TestGameFolder& folder, const Picture& p) {
    const std::string relative = std::string("pictures/") + p.name + ".png";
    folder.writeFile(relative, pngBytes(W, H, p.argb));
    return (folder.root() / relative).string();
}

// A picture made in code with the same pixels: it never lets them go.
std::shared_ptr<BitmapData> twinOf(const Picture& p) {
    auto twin = std::make_shared<BitmapData>(W, H, true, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) twin->setPixel32(x, y, p.argb[size_t(y * W + x)]);
    return twin;
}

// A file picture whose pixels now live in its texture only.
std::shared_ptr<BitmapData> uploadedFromFile(const std::string& path) {
    auto bitmap = BitmapData::fromFile(path);
    if (!bitmap) return nullptr;
    bitmap->texture();
    return bitmap;
}

std::vector<uint32_t> allPixels(const BitmapData& b) {
    std::vector<uint32_t> out;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) out.push_back(b.getPixel32(x, y));
    return out;
}

struct GameWindow : ::testing::Test {
    TestGameFolder folder;
    std::unique_ptr<GameHarness> harness;
    std::shared_ptr<FlxSprite> shown;
    std::shared_ptr<BitmapData> picture;

    // Opens the game on a scene showing `picture` at the top left, unscaled.
    void show() {
        harness = std::make_unique<GameHarness>(
            [this] {
                return std::make_shared<ScriptedState>([this](FlxState& s) {
                    FlxG::camera->bgColor = 0xFF000000;
                    shown = std::make_shared<FlxSprite>(0, 0);
                    shown->antialiasing = false;
                    if (picture) shown->loadGraphic(FlxGraphic::fromBitmapData(picture));
                    s.add(shown);
                });
            },
            64, 48);
        harness->step(1);
    }
};

using PictureMemory = GameWindow;

}  // namespace

TEST_F(PictureMemory, ReadsAfterTheUploadGiveTheFilesPixels) {
    show();  // a window, for the textures
    struct Reader {
        const char* name;
        std::function<std::vector<uint32_t>(const BitmapData&)> read;
    };
    const std::vector<Reader> readers = {
        {"getPixel32", allPixels},
        {"pixelVector", [](const BitmapData& b) { return b.pixelVector(); }},
        {"clone", [](const BitmapData& b) { return b.clone()->pixelVector(); }},
        {"copyPixels from it",
         [](const BitmapData& b) {
             BitmapData into(W, H, true, 0x40102030);
             into.copyPixels(b, FlxRect(1, 1, W - 2, H - 2), FlxPoint(2, 0), true);
             return into.pixelVector();
         }},
        {"draw from it, smoothed",
         [](const BitmapData& b) {
             BitmapData into(W * 2, H * 2, true, 0xFF203040);
             Matrix m;
             m.scale(1.7, 1.3);
             into.draw(b, m, nullptr, true);
             return into.pixelVector();
         }},
    };
    for (const Picture& p : pictures())
        for (const Reader& r : readers) {
            SCOPED_TRACE(std::string(p.name) + ", " + r.name);
            auto bitmap = uploadedFromFile(writePicture(folder, p));
            ASSERT_TRUE(bitmap);
            EXPECT_FALSE(bitmap->pixelsHeld()) << "the texture holds the pixels: no copy is kept";
            EXPECT_EQ(r.read(*bitmap), r.read(*twinOf(p)));
            EXPECT_EQ(bitmap->width(), W);
            EXPECT_EQ(bitmap->height(), H);
        }
}

TEST_F(PictureMemory, PixelsOnceAskedForStay) {
    show();
    const Picture p = pictures()[1];
    auto bitmap = uploadedFromFile(writePicture(folder, p));
    ASSERT_TRUE(bitmap);
    bitmap->getPixel32(0, 0);
    EXPECT_TRUE(bitmap->pixelsHeld());
    // Another upload (a drawn frame) keeps them: a picture read every frame is fetched once.
    bitmap->setPixel32(0, 0, 0xFF00FF00);
    bitmap->texture();
    EXPECT_TRUE(bitmap->pixelsHeld());

    // A copy is a one-off read: the original stays in its texture alone.
    auto other = uploadedFromFile(writePicture(folder, p));
    auto copy = other->clone();
    EXPECT_FALSE(other->pixelsHeld());
    copy->texture();
    EXPECT_FALSE(copy->pixelsHeld()) << "a copy of an unchanged file picture can let go too";
    EXPECT_EQ(copy->pixelVector(), p.argb);
}

TEST_F(PictureMemory, PicturesMadeInCodeKeepTheirPixels) {
    show();
    auto made = std::make_shared<BitmapData>(W, H, true, 0xFF336699);
    made->texture();
    EXPECT_TRUE(made->pixelsHeld());
    // Loaded from bytes with nothing to read them again from.
    const std::string bytes = pngBytes(W, H, pictures()[0].argb);
    auto fromBytes = BitmapData::fromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(fromBytes);
    fromBytes->texture();
    EXPECT_TRUE(fromBytes->pixelsHeld());
    // A file picture written before its first upload differs from its file.
    auto written = BitmapData::fromFile(writePicture(folder, pictures()[1]));
    written->setPixel32(1, 1, 0xFFFFFFFF);
    written->texture();
    EXPECT_TRUE(written->pixelsHeld());
    EXPECT_EQ(written->getPixel32(1, 1), 0xFFFFFFFFu);
}

TEST_F(PictureMemory, APictureWhoseFileChangedStillReadsBack) {
    show();
    const std::vector<Picture> all = pictures();
    struct Case {
        const Picture& picture;
        bool exact;
    };
    // The opaque picture comes back from its texture untouched by the file; the translucent one
    // falls back to its texture too, as near as premultiplied bytes allow, and says so.
    for (const Case& c : {Case{all[0], true}, Case{all[1], false}}) {
        SCOPED_TRACE(c.picture.name);
        const std::string path = writePicture(folder, c.picture);
        auto bitmap = uploadedFromFile(path);
        std::filesystem::remove(path);
        TraceCapture trace;
        const std::vector<uint32_t> back = bitmap->pixelVector();
        const bool said = trace.has("changed or gone since it was loaded");
        if (c.exact) {
            EXPECT_EQ(back, c.picture.argb);
            EXPECT_FALSE(said);
            continue;
        }
        EXPECT_TRUE(said);
        ASSERT_EQ(back.size(), c.picture.argb.size());
        for (size_t i = 0; i < back.size(); ++i) {
            const uint32_t want = c.picture.argb[i], got = back[i];
            EXPECT_EQ(got >> 24, want >> 24);
            if ((want >> 24) >= 128) {
                for (int shift = 0; shift < 24; shift += 8)
                    EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 1) << i;
            }
        }
    }
}

TEST_F(PictureMemory, APictureWrittenAfterTheDropDrawsWhatWasWritten) {
    struct Writer {
        const char* name;
        std::function<void(BitmapData&)> write;
    };
    const std::vector<Writer> writers = {
        {"setPixel32", [](BitmapData& b) { b.setPixel32(2, 2, 0xFF00FF00); }},
        {"fillRect", [](BitmapData& b) { b.fillRect(FlxRect(2, 2, 3, 2), 0xFF00FF00); }},
        {"colorTransform",
         [](BitmapData& b) {
             ColorTransform t;
             t.redMultiplier = 0;
             t.greenOffset = 255;
             b.colorTransform(FlxRect(2, 2, 1, 1), t);
         }},
    };
    const Picture p = pictures()[0];
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        picture = BitmapData::fromFile(writePicture(folder, p));
        ASSERT_TRUE(picture);
        show();
        ASSERT_FALSE(picture->pixelsHeld()) << "drawn once: the texture alone holds it";
        const uint32_t before = harness->pixel(2, 2);
        EXPECT_EQ(before & 0xFFFFFFu, p.argb[2 * W + 2] & 0xFFFFFFu);

        w.write(*picture);
        auto twin = twinOf(p);
        w.write(*twin);
        EXPECT_EQ(picture->pixelVector(), twin->pixelVector());
        harness->step(1);
        EXPECT_EQ(harness->pixel(2, 2) & 0xFFFFFFu, twin->getPixel32(2, 2) & 0xFFFFFFu) << "the written pixel";
        EXPECT_EQ(harness->pixel(6, 4) & 0xFFFFFFu, p.argb[4 * W + 6] & 0xFFFFFFu) << "an untouched one";
        EXPECT_TRUE(picture->pixelsHeld());
        harness.reset();
    }
}
