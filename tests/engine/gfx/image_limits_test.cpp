#include "gfx/BitmapData.h"
#include "support/PngBytes.h"
#include "support/PngHeader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {
// Every byte 0x80, as the limits care only about the size.
std::string blankPng(int w, int h) { return solidPng(w, h, 0x80808080); }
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

// The decoder sizes its buffer by the length a data chunk claims before reading it: a 16 x 16
// picture whose chunk claims 1.3 GB must be refused without that allocation, from memory and
// from a file alike.
TEST(ImageLimits, ChunkLongerThanTheFileIsRefusedBeforeDecoding) {
    std::string png = blankPng(16, 16);
    const size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    const char claimed[4] = {0x53, 0x00, 0x00, 0x2E};
    png.replace(idat - 4, 4, claimed, 4);

    std::string why;
    EXPECT_EQ(BitmapData::fromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &why), nullptr);
    EXPECT_NE(why.find("chunk claims more bytes than the file holds"), std::string::npos) << why;

    const std::string file =
        (std::filesystem::temp_directory_path() / ("grimtune-chunk-" + std::to_string(::getpid()) + ".png")).string();
    std::ofstream(file, std::ios::binary) << png;
    std::string whyFile;
    EXPECT_EQ(BitmapData::fromFile(file, &whyFile), nullptr);
    EXPECT_EQ(whyFile, why);
    std::remove(file.c_str());

    // The same picture with its true length still loads.
    const std::string intact = blankPng(16, 16);
    EXPECT_NE(BitmapData::fromMemory(reinterpret_cast<const uint8_t*>(intact.data()), intact.size()), nullptr);
}

// Images are PNG files; a file carrying another format's magic is not decoded at all. A
// portable-pixmap header with a long run of digits overflowed the other format's reader.
TEST(ImageLimits, OtherFormatsAreNotDecoded) {
    const std::string pnm = "P5" + std::string(48, '1') + "\tT";
    const std::string bmp = std::string("BM") + std::string(60, '\0');
    for (const std::string& bytes : {pnm, bmp}) {
        std::string why;
        EXPECT_EQ(BitmapData::fromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &why), nullptr);
        EXPECT_NE(why.find("not a decodable image"), std::string::npos) << why;
    }
}

// An empty data chunk ahead of the first one holding pixels reached the decoder's copy with no
// buffer behind it. Empty data chunks hold nothing: the picture reads as if they were not there,
// wherever they sit.
TEST(ImageLimits, EmptyDataChunksAreSkipped) {
    const std::string intact = blankPng(16, 16);
    auto expected = BitmapData::fromMemory(reinterpret_cast<const uint8_t*>(intact.data()), intact.size());
    ASSERT_NE(expected, nullptr);
    const std::string empty("\0\0\0\0IDAT\xAE\x42\x60\x82", 12);
    const size_t idat = intact.find("IDAT") - 4;
    const size_t iend = intact.find("IEND") - 4;
    const std::string cases[] = {
        intact.substr(0, idat) + empty + intact.substr(idat),
        intact.substr(0, idat) + empty + empty + intact.substr(idat, iend - idat) + empty + intact.substr(iend),
    };
    for (const std::string& png : cases) {
        std::string why;
        auto read = BitmapData::fromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &why);
        ASSERT_NE(read, nullptr) << why;
        ASSERT_EQ(read->width(), 16);
        ASSERT_EQ(read->height(), 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(read->getPixel32(x, y), expected->getPixel32(x, y));
    }
}
