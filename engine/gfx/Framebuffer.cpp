/*
 * Manages an offscreen target whose size is that of its colour texture: ensureSize() must succeed
 * before bind() or readPixels() has anything to work on.
 */
#include "gfx/Framebuffer.h"

#include <epoxy/gl.h>

#include "sys/Window.h"

#include <algorithm>
#include <string>

#include "core/Log.h"

Framebuffer::~Framebuffer() { release(); }

void Framebuffer::release() {
    // Deleting needs a GL context; without a window only the id is forgotten.
    if (fbo_ != 0 && Window::current() != nullptr) glDeleteFramebuffers(1, &fbo_);
    fbo_ = 0;
    color_.release();
}

bool Framebuffer::ensureSize(int width, int height) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    // An unchanged size returns without touching the binding, while the path below leaves this
    // framebuffer bound, so callers bind explicitly.
    if (fbo_ != 0 && color_.width() == width && color_.height() == height) return true;
    if (fbo_ == 0) glGenFramebuffers(1, &fbo_);
    color_.allocate(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_.id(), 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        trace("Framebuffer: incomplete render target " + std::to_string(width) + "x" + std::to_string(height));
        return false;
    }
    return true;
}

void Framebuffer::bind() { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

void Framebuffer::bindDefault() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void Framebuffer::readPixels(std::vector<uint32_t>& out) {
    int w = width(), h = height();
    out.resize(size_t(w) * size_t(h));
    if (fbo_ == 0) return;
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // Rows of four-byte pixels need no padding at 4; an 8 left set elsewhere would pad odd widths
    // and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Offscreen pictures are stored top row first (see Renderer::beginPass); colours are premultiplied.
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = rgba.data() + size_t(y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x) {
            uint32_t r = row[x * 4], g = row[x * 4 + 1], b = row[x * 4 + 2], a = row[x * 4 + 3];
            // Undoes the premultiplication, rounding to nearest: red 64 at alpha 128 gives (16320
            // + 64) / 128 = 128. Alpha 0 and 255 need no division.
            if (a != 0 && a != 255) {
                r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
                g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
                b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
            }
            out[size_t(y) * size_t(w) + size_t(x)] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}
