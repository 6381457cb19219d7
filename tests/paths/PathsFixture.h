#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/SettingsSnapshot.h"
#include "support/TestGameFolder.h"
#include "support/TraceCapture.h"

// A game folder with asset libraries written by the test instead of the generated ones, so a
// test states exactly which library holds which file. Paths' statics are reset around each test.
class PathsFixture : public ::testing::Test {
public:
    // A PNG of w x h filled with one colour (0xAARRGGBB).
    static std::string png(int w, int h, uint32_t argb = 0xFFFF0000);
    // A short Ogg Vorbis tone.
    static std::string ogg();

protected:
    PathsFixture();
    ~PathsFixture() override;

    // Writes a file relative to the game folder and drops the cached listings.
    void write(const std::string& path, const std::string& contents);
    // A library under assets/ (the "default" library's files lie loose in assets/); written and
    // loaded at once, with its manifest.
    void library(const std::string& name, const std::map<std::string, std::string>& files);

    SettingsSnapshot settings;
    std::unique_ptr<TestGameFolder> folder;
};
