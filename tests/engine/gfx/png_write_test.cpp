/*
 * Checks that pixels written as PNG read back unchanged, with stb_image as the reader. One test
 * encodes generated RGBA buffers in memory and compares every byte. The other has the game harness
 * save its picture to a file, then checks the size and the first pixel.
 */
#include <gtest/gtest.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "flixel/system/FlxState.h"
#include "support/GameHarness.h"

namespace {

// Returns an empty vector if encoding or decoding fails or the size differs. The inputs here are
// never empty, so a failure cannot compare equal.
std::vector<uint8_t> roundTrip(const std::vector<uint8_t>& rgba, int w, int h) {
    std::vector<uint8_t> png;
    // Appends rather than assigns, so the result is right even if the encoder delivers its output
    // in several pieces.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (stbi_write_png_to_func(append, &png, w, h, 4, rgba.data(), w * 4) == 0) return {};
    int rw = 0, rh = 0, channels = 0;
    // The last argument asks for four channels whatever the file stores, which is why the copy
    // below can count on w * h * 4 bytes.
    unsigned char* back = stbi_load_from_memory(png.data(), int(png.size()), &rw, &rh, &channels, 4);
    if (back == nullptr || rw != w || rh != h) {
        stbi_image_free(back);
        return {};
    }
    std::vector<uint8_t> out(back, back + size_t(w) * size_t(h) * 4);
    stbi_image_free(back);
    return out;
}

}  // namespace

// Blank, nearly blank and noisy pictures come back from a written PNG unchanged.
TEST(PngWriting, PicturesSurviveARoundTrip) {
    struct Case {
        const char* name;
        int w, h;
        // Gives the value for a byte index into the RGBA buffer, so i % 4 == 3 is alpha. Index
        // 4001 is the green byte of pixel 1000 in the first row, and the single pixel becomes 0,
        // 60, 120, 180.
        std::function<uint8_t(size_t)> byte;
    };
    const Case cases[] = {
        {"transparent", 1280, 720, [](size_t) { return uint8_t(0); }},
        {"opaque black with a dot", 1280, 720,
         [](size_t i) { return uint8_t(i % 4 == 3 ? 255 : (i == 4001 ? 7 : 0)); }},
        {"noise", 97, 61, [](size_t i) { return uint8_t((i * 2654435761u) >> 13); }},
        {"one pixel", 1, 1, [](size_t i) { return uint8_t(i * 60); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rgba(size_t(c.w) * size_t(c.h) * 4);
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = c.byte(i);
        EXPECT_EQ(roundTrip(rgba, c.w, c.h), rgba) << c.name;
    }
}

TEST(PngWriting, TheHarnessWritesTheGamePicture) {
    class Blank : public FlxState {
    public:
        void create() override { setBgColor(0xFF102030); }
    };
    auto h = GameHarness::start<Blank>(64, 32);
    h->step();
    std::filesystem::path file = h->folder().root() / "picture.png";
    ASSERT_TRUE(h->writePng(file.string()));
    int w = 0, hh = 0, channels = 0;
    unsigned char* back = stbi_load(file.string().c_str(), &w, &hh, &channels, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(hh, 32);
    // The colour is set as ARGB but stb_image returns bytes in RGBA order, so 0xFF102030 reads
    // back as 0x10, 0x20, 0x30, 0xFF.
    EXPECT_EQ(back[0], 0x10);
    EXPECT_EQ(back[1], 0x20);
    EXPECT_EQ(back[2], 0x30);
    EXPECT_EQ(back[3], 0xFF);
    stbi_image_free(back);
}
