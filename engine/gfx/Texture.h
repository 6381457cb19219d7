#pragma once

#include <cstdint>
#include <vector>

// A GL texture holding premultiplied RGBA. Owns its GL name; not copyable.
class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Uploads straight (non-premultiplied) 0xAARRGGBB pixels, premultiplying on the way.
    // Re-uploading with the same size reuses the texture storage. True when premultiplying lost
    // nothing (every pixel opaque or 0), so that readArgb gives the same pixels back.
    bool uploadArgb(const uint32_t* argb, int width, int height);
    // The same, converting in the caller's buffer (which then holds premultiplied RGBA bytes),
    // for pixels that are let go after the upload: no second copy of a large picture is made.
    bool uploadArgbInPlace(uint32_t* argb, int width, int height);
    // Uploads pixels already premultiplied in RGBA byte order.
    void uploadPremultipliedRgba(const uint8_t* rgba, int width, int height);
    // Storage without contents (render targets).
    void allocate(int width, int height);
    void release();
    // The contents as straight 0xAARRGGBB pixels, top row first (width * height of them). A
    // translucent pixel comes back as near as premultiplied bytes allow. False when no texture.
    bool readArgb(std::vector<uint32_t>& out) const;

    unsigned id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // False also once the context the texture was made in is gone.
    bool valid() const;

    // Applies linear or nearest filtering if it differs from the current setting. Binds the texture.
    void bindWithFilter(bool smooth, int unit = 0);

private:
    void ensureName();
    unsigned id_ = 0;
    unsigned generation_ = 0;
    int width_ = 0;
    int height_ = 0;
    int filter_ = -1;  // -1 unknown, 0 nearest, 1 linear
};
