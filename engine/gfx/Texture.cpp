#include "gfx/Texture.h"

#include <epoxy/gl.h>

#include "sys/Window.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Conversion scratch reused between uploads, so re-uploading text or generated pictures does not
// allocate once it has grown.
std::vector<uint8_t>& scratch() {
    static std::vector<uint8_t> buffer;
    return buffer;
}

// Above this the conversion scratch is let go after the upload: a sheet is uploaded once, and
// keeping its size would hold a second copy of the largest picture for the program's life.
constexpr size_t SCRATCH_KEPT_BYTES = size_t(16) << 20;

}  // namespace

Texture::~Texture() { release(); }

bool Texture::valid() const { return id_ != 0 && generation_ == Window::contextGeneration(); }

void Texture::release() {
    // After the window (and its context) is gone the names died with it; a name of an earlier
    // context may now belong to another texture.
    if (valid() && Window::current() != nullptr) glDeleteTextures(1, &id_);
    id_ = 0;
    width_ = height_ = 0;
    filter_ = -1;
}

void Texture::ensureName() {
    if (id_ != 0 && !valid()) release();
    if (id_ != 0) return;
    glGenTextures(1, &id_);
    generation_ = Window::contextGeneration();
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

namespace {

// Straight 0xAARRGGBB words into premultiplied RGBA bytes (out may be the words' own memory).
// True when premultiplying lost nothing: every pixel opaque or 0.
bool premultiply(const uint32_t* argb, uint8_t* out, size_t count) {
    bool exact = true;
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = argb[i];
        uint32_t a = p >> 24;
        uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (a != 255) {
            exact = exact && p == 0;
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
    return exact;
}

}  // namespace

bool Texture::uploadArgb(const uint32_t* argb, int width, int height) {
    auto& buf = scratch();
    size_t count = size_t(width) * size_t(height);
    buf.resize(count * 4);
    const bool exact = premultiply(argb, buf.data(), count);
    uploadPremultipliedRgba(buf.data(), width, height);
    if (buf.size() > SCRATCH_KEPT_BYTES) std::vector<uint8_t>().swap(buf);
    return exact;
}

bool Texture::uploadArgbInPlace(uint32_t* argb, int width, int height) {
    auto* bytes = reinterpret_cast<uint8_t*>(argb);
    const bool exact = premultiply(argb, bytes, size_t(width) * size_t(height));
    uploadPremultipliedRgba(bytes, width, height);
    return exact;
}

bool Texture::readArgb(std::vector<uint32_t>& out) const {
    if (!valid() || Window::current() == nullptr) return false;
    const size_t count = size_t(width_) * size_t(height_);
    out.resize(count);
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Read in place: RGBA bytes and 0xAARRGGBB words are both four bytes a pixel.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    for (uint32_t& word : out) {
        uint8_t px[4];
        std::memcpy(px, &word, 4);
        uint32_t r = px[0], g = px[1], b = px[2], a = px[3];
        if (a == 0) {
            r = g = b = 0;
        } else if (a != 255) {
            r = std::min(255u, (r * 255 + a / 2) / a);
            g = std::min(255u, (g * 255 + a / 2) / a);
            b = std::min(255u, (b * 255 + a / 2) / a);
        }
        word = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return true;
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
