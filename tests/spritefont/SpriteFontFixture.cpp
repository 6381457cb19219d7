/*
 * Starts a game on an empty screen for each test, then loads the asset libraries, and takes the
 * two down in reverse order. Files written by a test go into that game's own folder.
 */
#include "SpriteFontFixture.h"

#include "Paths.h"
#include "audio/SoundBuffer.h"
#include "flixel/system/FlxG.h"
#include "gfx/FlxGraphic.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

#include "support/Libraries.h"
#include "support/PngBytes.h"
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
    // Without this, a lookup cached before the write could hide the new file.
    FileSystem::invalidateCache();
}

std::string SpriteFontTest::png(int width, int height, uint32_t argb) { return solidPng(width, height, argb); }
