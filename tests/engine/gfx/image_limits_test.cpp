#include "gfx/BitmapData.h"
#include "support/PngHeader.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {
std::string blankPng(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0x80);
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size_t(size));
        },
        &out, w, h, 4, rgba.data(), w * 4);
    return out;
}
}  // namespace

TEST(ImageLimits, OversizedImagesAreRefusedFromTheirHeaderAlone) {
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    };
    const Case cases[] = {
        {"widest allowed", blankPng(16384, 1), true},
        {"one pixel too wide", blankPng(16385, 1), false},
        {"one pixel too tall", blankPng(1, 16385), false},
        // Both sides allowed, but more than 256 MiB of pixels.
        {"too many pixels", pngHeaderOnly(8192, 8193), false},
        {"too wide with few pixels", pngHeaderOnly(20000, 16), false},
        // One byte a pixel as stored, four once decoded: 3.6 GB.
        {"a grey 30000 x 30000", pngHeaderOnly(30000, 30000, 0), false},
    };
    const std::string file =
        (std::filesystem::temp_directory_path() / ("grimtune-limits-" + std::to_string(::getpid()) + ".png")).string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto fromMemory =
            BitmapData::fromMemory(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &why);
        EXPECT_EQ(fromMemory != nullptr, c.loads) << why;
        std::ofstream(file, std::ios::binary) << c.bytes;
        std::string whyFile;
        auto fromFile = BitmapData::fromFile(file, &whyFile);
        EXPECT_EQ(fromFile != nullptr, c.loads) << whyFile;
        if (!c.loads) {
            // Refused for its size, not for failing to decode.
            EXPECT_NE(why.find("larger than an image may be"), std::string::npos) << why;
            EXPECT_EQ(whyFile, why);
        }
    }
    std::remove(file.c_str());
}
