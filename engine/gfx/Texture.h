#pragma once

#include <cstdint>

// A GL texture holding premultiplied RGBA. Owns its GL name; not copyable.
class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Uploads straight (non-premultiplied) 0xAARRGGBB pixels, premultiplying on the way.
    // Re-uploading with the same size reuses the texture storage.
    void uploadArgb(const uint32_t* argb, int width, int height);
    // Uploads pixels already premultiplied in RGBA byte order.
    void uploadPremultipliedRgba(const uint8_t* rgba, int width, int height);
    // Storage without contents (render targets).
    void allocate(int width, int height);
    void release();

    unsigned id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool valid() const { return id_ != 0; }

    // Applies linear or nearest filtering if it differs from the current setting. Binds the texture.
    void bindWithFilter(bool smooth, int unit = 0);

private:
    void ensureName();
    unsigned id_ = 0;
    int width_ = 0;
    int height_ = 0;
    int filter_ = -1;  // -1 unknown, 0 nearest, 1 linear
};
