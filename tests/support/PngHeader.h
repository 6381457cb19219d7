#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

// The first bytes of a PNG claiming width x height pixels (RGBA; colour type 0 for grey), with no
// pixel data: what a hostile file needs to ask a decoder for gigabytes.
inline std::string pngHeaderOnly(uint32_t width, uint32_t height, char colourType = 6) {
    auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
    };
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be32(out, static_cast<uint32_t>(data.size()));
        std::string body = std::string(type, 4) + data;
        out += body;
        be32(out, static_cast<uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    };
    std::string ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr += '\x08';
    ihdr += colourType;
    ihdr += std::string(3, '\0');
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IEND", "");
    return png;
}
