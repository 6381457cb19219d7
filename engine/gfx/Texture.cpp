#include "gfx/Texture.h"

#include <epoxy/gl.h>

#include "sys/Window.h"

#include <vector>

namespace {

// Conversion scratch reused between uploads, so re-uploading text or generated pictures does not
// allocate once it has grown.
std::vector<uint8_t>& scratch() {
    static std::vector<uint8_t> buffer;
    return buffer;
}

}  // namespace

Texture::~Texture() { release(); }

void Texture::release() {
    // After the window (and its context) is gone the names died with it.
    if (id_ != 0 && Window::current() != nullptr) glDeleteTextures(1, &id_);
    id_ = 0;
    width_ = height_ = 0;
    filter_ = -1;
}

void Texture::ensureName() {
    if (id_ != 0) return;
    glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    filter_ = 1;
}

void Texture::uploadPremultipliedRgba(const uint8_t* rgba, int width, int height) {
    ensureName();
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (width == width_ && height == height_) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        width_ = width;
        height_ = height;
    }
}

void Texture::uploadArgb(const uint32_t* argb, int width, int height) {
    auto& buf = scratch();
    size_t count = size_t(width) * size_t(height);
    buf.resize(count * 4);
    uint8_t* out = buf.data();
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = argb[i];
        uint32_t a = p >> 24;
        uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (a != 255) {
            r = (r * a + 127) / 255;
            g = (g * a + 127) / 255;
            b = (b * a + 127) / 255;
        }
        out[0] = uint8_t(r);
        out[1] = uint8_t(g);
        out[2] = uint8_t(b);
        out[3] = uint8_t(a);
        out += 4;
    }
    uploadPremultipliedRgba(buf.data(), width, height);
}

void Texture::allocate(int width, int height) {
    ensureName();
    glBindTexture(GL_TEXTURE_2D, id_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    width_ = width;
    height_ = height;
}

void Texture::bindWithFilter(bool smooth, int unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, id_);
    int want = smooth ? 1 : 0;
    if (filter_ != want) {
        GLint f = smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        filter_ = want;
    }
    if (unit != 0) glActiveTexture(GL_TEXTURE0);
}
