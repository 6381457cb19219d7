/*
 * Unpacks 0xAARRGGBB pixels into the R, G, B, A byte order that stb_image_write takes, and gathers
 * the PNG it writes in a string.
 */
#include "support/PngBytes.h"

#include <stb_image_write.h>

std::string pngBytes(int w, int h, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Pixels missing from a short list stay transparent black, and surplus ones are ignored.
    // 0xFF102030 becomes the bytes 10 20 30 FF.
    for (size_t i = 0; i < argb.size() && i * 4 < rgba.size(); ++i) {
        rgba[i * 4] = static_cast<uint8_t>(argb[i] >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(argb[i] >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(argb[i]);
        rgba[i * 4 + 3] = static_cast<uint8_t>(argb[i] >> 24);
    }
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), static_cast<size_t>(size));
        },
        &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

std::string solidPng(int w, int h, uint32_t argb) {
    return pngBytes(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * static_cast<size_t>(h), argb));
}
