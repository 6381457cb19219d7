#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/FileFingerprint.h"
#include "core/FlxColor.h"
#include "core/FlxPoint.h"
#include "core/FlxRect.h"
#include "gfx/ColorTransform.h"
#include "gfx/Matrix.h"
#include "gfx/Texture.h"

// An image: CPU pixels (straight 0xAARRGGBB, row-major, top row first) plus a GL texture made
// from them on demand. Pixel writes mark the texture stale; the next draw uploads once.
//
// A picture loaded from a file lets its pixels go once the texture holds them: a sheet is tens of
// MiB decoded and is only drawn. Whatever reads or writes pixels gets them back first (read from
// the texture when that is exact, else decoded again from the file) and they stay from then on,
// so a picture read or written every frame is fetched once. Pictures made in code keep theirs.
class BitmapData {
public:
    // Where a file picture's bytes are read again, to decode its pixels once more: the name it
    // was read by (also for messages) and the reader.
    struct Source {
        std::string name;
        std::function<std::optional<std::vector<uint8_t>>(const std::string&)> read;
    };

    BitmapData(int width, int height, bool transparent = true, FlxColor fill = 0xFFFFFFFF);
    ~BitmapData();
    BitmapData(const BitmapData&) = delete;
    BitmapData& operator=(const BitmapData&) = delete;

    // PNG (or anything stb_image reads). nullptr when the file is missing, does not decode or
    // claims more than 16384 pixels a side or 256 MiB of pixels (refused before decoding); `why`
    // then says which, for the caller's one trace line.
    static std::shared_ptr<BitmapData> fromFile(const std::string& path, std::string* why = nullptr);
    // With a source the picture may let its pixels go after the upload (see above); without,
    // they stay, as there is nothing to get them back from.
    static std::shared_ptr<BitmapData> fromMemory(const uint8_t* bytes, size_t size, std::string* why = nullptr,
                                                  Source source = {});

    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }
    FlxRect rect() const { return FlxRect(0, 0, width_, height_); }

    // Outside the image: 0.
    uint32_t getPixel32(int x, int y) const;
    uint32_t getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFFu; }
    void setPixel32(int x, int y, uint32_t argb);
    void setPixel(int x, int y, uint32_t rgb) { setPixel32(x, y, 0xFF000000u | rgb); }
    void fillRect(const FlxRect& rect, uint32_t argb);
    // Copies a rectangle of source to destPoint; with mergeAlpha it blends over instead of replacing.
    void copyPixels(const BitmapData& source, const FlxRect& sourceRect, const FlxPoint& destPoint,
                    bool mergeAlpha = false);
    // Draws source transformed by matrix (nearest sampling or bilinear with smoothing), blended over.
    void draw(const BitmapData& source, const Matrix& matrix = Matrix(), const ColorTransform* colorTransform = nullptr,
              bool smoothing = false);
    void colorTransform(const FlxRect& rect, const ColorTransform& transform);
    std::shared_ptr<BitmapData> clone() const;

    // Direct pixel access for bulk writers (text rasteriser). Call markDirty() after writing.
    uint32_t* data() {
        residentPixels();
        return pixels_.data();
    }
    const uint32_t* data() const { return residentPixels().data(); }
    const std::vector<uint32_t>& pixelVector() const { return residentPixels(); }
    void markDirty() { written(); }
    // Changes the size keeping the allocation when it can; contents become fill.
    void resize(int width, int height, uint32_t fill = 0);
    // Keeps the top left width x height pixels as they are and gives the rest's memory back.
    void crop(int width, int height);

    // Frees pixels and texture; the object stays usable as an empty 0x0 image.
    void dispose();
    bool disposed() const { return disposed_; }

    // The uploaded texture; uploads first if pixels changed. Needs a GL context.
    Texture& texture();
    // Whether the GPU holds the current pixels (a draw now uploads nothing).
    bool uploaded() const { return texture_ && texture_->valid() && !dirty_; }
    // Bumped on every pixel change (lets holders notice a new picture cheaply).
    int version() const { return version_; }
    // Whether the pixels are in main memory (false while a file picture lives in its texture only).
    bool pixelsHeld() const { return held_; }

private:
    // Where a file picture's pixels come from again, and how to tell that the file still holds them.
    struct Origin {
        Source source;
        FileFingerprint fingerprint;
    };

    // The pixels, brought back if need be; once asked for they are not let go again.
    const std::vector<uint32_t>& residentPixels() const {
        used_ = true;
        if (!held_) fetchBack();
        return pixels_;
    }
    void fetchBack() const;
    // The pixels as the file or the texture gives them, into out.
    void fetchInto(std::vector<uint32_t>& out) const;
    bool decodeOrigin(std::vector<uint32_t>& out) const;
    // After any change: the pixels no longer equal the file's, so they stay.
    void written() {
        origin_.reset();
        dirty_ = true;
        ++version_;
    }

    int width_ = 0;
    int height_ = 0;
    bool transparent_ = true;
    bool dirty_ = true;
    bool disposed_ = false;
    int version_ = 0;
    // mutable: reading a pixel may bring the pixels back.
    mutable std::vector<uint32_t> pixels_;
    mutable bool held_ = true;
    // Something read or wrote the pixels: they are not let go (again).
    mutable bool used_ = false;
    // The texture gives the exact pixels back (none translucent).
    bool readbackExact_ = false;
    // Set while the pixels equal the file's.
    std::shared_ptr<const Origin> origin_;
    std::unique_ptr<Texture> texture_;
};
