/*
 * Checks how long a parsed atlas is shared. Each test writes a small sheet into a "shared"
 * library, loads it through Paths and compares the returned pointers: equal means the parsed atlas
 * was reused, different means it was parsed again.
 */
#include "paths/PathsFixture.h"

#include "Paths.h"
#include "gfx/FlxAtlasFrames.h"
#include "gfx/FlxGraphic.h"

#include <memory>
#include <string>

namespace {

// Frame i is the single pixel at x = i, so sheetXml(3) covers x 0 to 2 and fits the 4 x 1 image.
std::string sheetXml(int frames) {
    std::string xml = "<TextureAtlas>";
    for (int i = 0; i < frames; ++i)
        xml += "<SubTexture name=\"a000" + std::to_string(i) + "\" x=\"" + std::to_string(i) +
               "\" y=\"0\" width=\"1\" height=\"1\"/>";
    return xml + "</TextureAtlas>";
}

}  // namespace

TEST_F(PathsFixture, OneParsedAtlasIsSharedWhileItIsInUse) {
    library("shared", {{"images/glyphs.png", png(4, 1)},
                       {"images/glyphs.xml", sheetXml(3)},
                       {"images/p.png", png(4, 1)},
                       {"images/p.txt", "a = 0 0 1 1\n"}});
    Paths::setCurrentLevel("shared");

    auto first = Paths::getSparrowAtlas("glyphs");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->numFrames(), 3);
    EXPECT_EQ(Paths::getSparrowAtlas("glyphs"), first);
    // Both temporaries live until the comparison ends, so the atlas is still in use when the
    // second call asks for it.
    EXPECT_EQ(Paths::getPackerAtlas("p"), Paths::getPackerAtlas("p"));

    // Another description for the same image is parsed on its own.
    write("mods/images/glyphs.xml", sheetXml(2));
    auto modded = Paths::getSparrowAtlas("glyphs");
    ASSERT_TRUE(modded);
    EXPECT_NE(modded, first);
    EXPECT_EQ(modded->numFrames(), 2);
    // The mod gives a new description but no picture, so both atlases stand on one graphic.
    EXPECT_EQ(modded->parent, first->parent);
}

TEST_F(PathsFixture, TheAtlasCacheNeitherHoldsGraphicsNorHandsOutDestroyedOnes) {
    library("shared", {{"images/glyphs.png", png(4, 1)}, {"images/glyphs.xml", sheetXml(3)}});
    Paths::setCurrentLevel("shared");

    std::weak_ptr<FlxAtlasFrames> released;
    {
        auto frames = Paths::getSparrowAtlas("glyphs");
        ASSERT_TRUE(frames);
        released = frames;
    }
    EXPECT_TRUE(released.expired());

    // A sheet released by the memory clean-up while a sprite still shows it: the next load
    // parses for the new graphic.
    auto frames = Paths::getSparrowAtlas("glyphs");
    ASSERT_TRUE(frames);
    Paths::clearStoredMemory();
    Paths::clearUnusedMemory();
    ASSERT_TRUE(frames->parent->isDestroyed());
    auto fresh = Paths::getSparrowAtlas("glyphs");
    ASSERT_TRUE(fresh);
    // The old atlas is still held here, so the new one cannot have the same address by chance.
    EXPECT_NE(fresh, frames);
    EXPECT_FALSE(fresh->parent->isDestroyed());
}
