#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/GameHarness.h"
#include "support/SettingsSnapshot.h"

// A running game on an empty screen with the generated asset libraries loaded and player 1's
// controls ready; the asset resolver's caches are emptied around each test.
class DialogueTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void writeFile(const std::string& relativePath, const std::string& contents);
    // A PNG of w x h in one colour (0xAARRGGBB).
    static std::string png(int width, int height, uint32_t argb);
    // A Sparrow sheet images/<key>.png/.xml under mods/: `frames` frames of the whole picture
    // for each prefix.
    void writeSheet(const std::string& key, int width, int height, uint32_t argb,
                    const std::vector<std::pair<std::string, int>>& prefixes);
    // A portrait file images/dialogue/<name>.json under mods/ with its sheet: expressions
    // "talk" (4 talking frames, 2 idle) and "angry" (talking = idle).
    void writePortrait(const std::string& name, const std::string& side, int width, int height,
                       const std::string& extra = "\"scale\": 1, \"position\": [0, 0]");
    // The speech-bubble sheet with every animation the box asks for, 4 frames each.
    void writeBubble();

    // Runs frames until `done` or `limit` frames; returns the frames run.
    template <class F> int stepUntil(F done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            harness->step();
        }
        return limit;
    }

    // Declared before the harness, so the settings are written back after the game has gone.
    SettingsSnapshot settings;
    std::unique_ptr<GameHarness> harness;
};
