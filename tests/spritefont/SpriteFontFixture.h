#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "flixel/system/FlxState.h"
#include "support/GameHarness.h"
#include "support/SettingsSnapshot.h"

// A running game on an empty screen with the generated asset libraries loaded, so that letters
// find the font sheet and sounds have a sound service to play on. The asset resolver's caches
// are emptied around each test (their graphics belong to that test's game).
class SpriteFontTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file under the game folder (mods/..., for instance) for the resolver to find.
    void writeFile(const std::string& relativePath, const std::string& contents);
    // A PNG of w x h in one colour (0xAARRGGBB).
    static std::string png(int width, int height, uint32_t argb);

    // Declared before the harness, so the settings are written back after the game has gone.
    SettingsSnapshot settings;
    std::unique_ptr<GameHarness> harness;

private:
    std::unique_ptr<class LoadedAssets> assets_;
};

// The generated asset libraries, loaded for the asset resolver with its caches emptied; undone
// on destruction. Start it after the game (its graphics belong to that game).
class LoadedAssets {
public:
    LoadedAssets();
    ~LoadedAssets();
    LoadedAssets(const LoadedAssets&) = delete;
    LoadedAssets& operator=(const LoadedAssets&) = delete;
};
