// Draws N individually transformed quads from one 256x256 texture per frame through the full
// engine path (sprites in a state, camera picture, game picture, window) and prints the frame rate.
// N: quads per frame; SIZE: quad edge in pixels; FRAMES: frames measured after 10 warm-up frames.
// Besides the frame rate it prints the main thread's CPU time per frame (the engine and the GL
// driver's own share of the submission), which a loaded machine disturbs less than the rate.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include <stb_image_write.h>

#include "BenchClock.h"
#include "flixel/FlxSprite.h"
#include "flixel/system/FlxG.h"
#include "flixel/system/FlxGame.h"
#include "flixel/system/FlxState.h"
#include "gfx/FlxFramesCollection.h"
#include "gfx/FlxGraphic.h"
#include "gfx/Renderer.h"
#include "sys/Window.h"

namespace {

using bench::envInt;

class SpritesState : public FlxState {
public:
    SpritesState(int n, int size) : n_(n), size_(size) {}

    void create() override {
        auto bitmap = std::make_shared<BitmapData>(256, 256, true, 0);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                bitmap->setPixel32(x, y, 0xFF000000u | (uint32_t(x) << 16) | (uint32_t(y) << 8) | 0x80u);
        auto graphic = FlxGraphic::fromBitmapData(bitmap, false, "bench");
        auto frames = std::make_shared<FlxFramesCollection>(graphic);
        for (int i = 0; i < 16; ++i) frames->addSpriteSheetFrame(FlxRect((i % 4) * 64, (i / 4) * 64, size_, size_));
        sprites_.reserve(size_t(n_));
        for (int i = 1; i <= n_; ++i) {
            auto s = std::make_shared<FlxSprite>();
            s->setFrames(frames);
            s->setFrame(frames->getByIndex(i % 16));
            s->moves = false;
            // Centred on (x, y) like a quad drawn with its origin at its middle.
            s->x = (i * 37) % 1280 - size_ / 2.0;
            s->y = (i * 53) % 720 - size_ / 2.0;
            s->alpha = 0.9;
            add(s);
            sprites_.push_back(s.get());
        }
    }

    void update(double elapsed) override {
        FlxState::update(elapsed);
        for (size_t k = 0; k < sprites_.size(); ++k)
            sprites_[k]->angle = double(k + 1 + size_t(frame_)) * 0.01 * 180.0 / std::numbers::pi;
        ++frame_;
    }

private:
    int n_;
    int size_;
    long frame_ = 0;
    std::vector<FlxSprite*> sprites_;
};

}  // namespace

int main() {
    const int n = envInt("N", 2000);
    const int size = envInt("SIZE", 64);
    const int frames = envInt("FRAMES", 300);
    WindowAttributes attributes;
    attributes.title = "sprites";
    if (Window::create(attributes) == nullptr) return 1;
    double fps = 0, cpuMs = 0;
    {
        FlxGame game(1280, 720, [n, size] { return std::make_shared<SpritesState>(n, size); });
        FlxG::maxElapsed = 1;
        // POINTS=0: every sprite as a quad, to compare.
        if (const char* points = std::getenv("POINTS")) Renderer::instance().setPointSprites(std::atoi(points) != 0);
        for (int i = 0; i < 10; ++i) game.step(1.0 / 60.0);
        auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::threadCpuMs();
        for (int i = 0; i < frames; ++i) game.step(1.0 / 60.0);
        Renderer::instance().finish();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fps = frames / seconds;
        cpuMs = (bench::threadCpuMs() - cpuStart) / frames;
        // BENCH_PNG=<file>: one more frame, kept and written out, to check the scene by eye.
        if (const char* png = std::getenv("BENCH_PNG")) {
            game.retainPicture = true;
            game.step(1.0 / 60.0);
            std::vector<uint32_t> argb;
            game.readPixels(argb);
            std::vector<uint8_t> rgba(argb.size() * 4);
            for (size_t i = 0; i < argb.size(); ++i) {
                rgba[i * 4] = uint8_t(argb[i] >> 16);
                rgba[i * 4 + 1] = uint8_t(argb[i] >> 8);
                rgba[i * 4 + 2] = uint8_t(argb[i]);
                rgba[i * 4 + 3] = 255;
            }
            stbi_write_png(png, FlxG::width, FlxG::height, 4, rgba.data(), FlxG::width * 4);
        }
    }
    std::printf("sprites N=%d SIZE=%d frames=%d fps=%.1f main_cpu_ms=%.3f\n", n, size, frames, fps, cpuMs);
    Window::destroyCurrent();
    return 0;
}
