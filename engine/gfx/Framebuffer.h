#pragma once

#include <cstdint>
#include <vector>

#include "gfx/Texture.h"

// An offscreen render target with a colour texture (premultiplied RGBA, top row at v = 0).
class Framebuffer {
public:
    Framebuffer() = default;
    ~Framebuffer();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    // (Re)allocates when the size changed; returns false when the driver refused.
    bool ensureSize(int width, int height);
    void release();
    void bind();
    static void bindDefault();

    int width() const { return color_.width(); }
    int height() const { return color_.height(); }
    Texture& texture() { return color_; }
    unsigned id() const { return fbo_; }

    // Reads the whole target as straight 0xAARRGGBB pixels, top row first.
    void readPixels(std::vector<uint32_t>& out);

private:
    unsigned fbo_ = 0;
    Texture color_;
};
