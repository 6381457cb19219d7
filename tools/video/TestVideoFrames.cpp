// Draws the frames and the sound of the short clip the video tests play: raw 24-bit RGB frames
// and a 16-bit WAV tone, which the build hands to ffmpeg to encode.
//
//   grimtune_test_video_frames <out folder>   writes frames.rgb and tone.wav
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 96;
constexpr int HEIGHT = 54;
constexpr int FPS = 12;
constexpr int FRAMES = 12;
constexpr int RATE = 22050;

struct Rgb {
    uint8_t r, g, b;
};

// First half red, second half blue, with a white square crossing the picture so that the
// frames differ from one another.
void drawFrame(int index, std::vector<uint8_t>& out) {
    const Rgb back = index < FRAMES / 2 ? Rgb{220, 30, 30} : Rgb{30, 30, 220};
    const int side = HEIGHT / 4;
    const int squareX = index * (WIDTH - side) / (FRAMES - 1);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const bool square = x >= squareX && x < squareX + side && y < side;
            const Rgb c = square ? Rgb{255, 255, 255} : back;
            out.push_back(c.r);
            out.push_back(c.g);
            out.push_back(c.b);
        }
}

void put16(std::ofstream& out, uint16_t v) {
    out.put(char(v & 0xFF));
    out.put(char(v >> 8));
}

void put32(std::ofstream& out, uint32_t v) {
    put16(out, uint16_t(v & 0xFFFF));
    put16(out, uint16_t(v >> 16));
}

bool writeTone(const std::string& path) {
    const int samples = RATE * FRAMES / FPS;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    put32(out, uint32_t(36 + samples * 2));
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, RATE);
    put32(out, RATE * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, uint32_t(samples * 2));
    for (int i = 0; i < samples; ++i)
        put16(out, uint16_t(int16_t(std::lround(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / RATE)))));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(WIDTH) * HEIGHT * 3 * FRAMES);
    for (int i = 0; i < FRAMES; ++i) drawFrame(i, pixels);
    std::ofstream frames(dir + "/frames.rgb", std::ios::binary);
    frames.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
    if (!frames || !writeTone(dir + "/tone.wav")) {
        std::fprintf(stderr, "could not write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
