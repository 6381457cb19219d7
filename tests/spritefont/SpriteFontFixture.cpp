#include "SpriteFontFixture.h"

#include <stb_image_write.h>

#include "Paths.h"
#include "audio/SoundBuffer.h"
#include "flixel/system/FlxG.h"
#include "gfx/FlxGraphic.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

#include "support/Libraries.h"
#include "support/ResolverReset.h"

LoadedAssets::LoadedAssets() {
    loadDefaultLibraries();
    resetResolver();
}

LoadedAssets::~LoadedAssets() {
    resetResolver();
    Assets::reset();
}

void SpriteFontTest::SetUp() {
    harness = GameHarness::start<FlxState>();
    assets_ = std::make_unique<LoadedAssets>();
    harness->step();
}

void SpriteFontTest::TearDown() {
    assets_.reset();
    harness.reset();
}

void SpriteFontTest::writeFile(const std::string& relativePath, const std::string& contents) {
    harness->folder().writeFile(relativePath, contents);
    FileSystem::invalidateCache();
}

std::string SpriteFontTest::png(int width, int height, uint32_t argb) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<uint8_t>(argb >> 16);
        rgba[i + 1] = static_cast<uint8_t>(argb >> 8);
        rgba[i + 2] = static_cast<uint8_t>(argb);
        rgba[i + 3] = static_cast<uint8_t>(argb >> 24);
    }
    std::string out;
    stbi_write_png_to_func([](void* context, void* data,
                              int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
                           &out, width, height, 4, rgba.data(), width * 4);
    return out;
}
