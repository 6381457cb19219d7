#include "gfx/BitmapData.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "core/ScriptMemory.h"
#include "sys/FileSystem.h"

namespace {

// Straight-alpha "source over" of one pixel.
uint32_t blendOver(uint32_t dst, uint32_t src) {
    uint32_t sa = src >> 24;
    if (sa == 255) return src;
    if (sa == 0) return dst;
    uint32_t da = dst >> 24;
    double fa = sa / 255.0, fd = da / 255.0 * (1 - fa);
    double outA = fa + fd;
    if (outA <= 0) return 0;
    auto ch = [&](int shift) {
        double s = ((src >> shift) & 0xFF), d = ((dst >> shift) & 0xFF);
        return uint32_t(std::lround((s * fa + d * fd) / outA));
    };
    return (uint32_t(std::lround(outA * 255)) << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

uint32_t transformPixel(uint32_t p, const ColorTransform& t) {
    auto ch = [](double v, double mul, double off) {
        return uint32_t(std::clamp(std::lround(v * mul + off), 0L, 255L));
    };
    uint32_t a = ch(p >> 24, t.alphaMultiplier, t.alphaOffset);
    uint32_t r = ch((p >> 16) & 0xFF, t.redMultiplier, t.redOffset);
    uint32_t g = ch((p >> 8) & 0xFF, t.greenMultiplier, t.greenOffset);
    uint32_t b = ch(p & 0xFF, t.blueMultiplier, t.blueOffset);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Content can hold anything: a few bytes of PNG may claim gigabytes of pixels. The header is read
// and judged before anything is decoded.
constexpr int MAX_SIDE = 16384;
constexpr uint64_t MAX_DECODED_BYTES = uint64_t(256) << 20;

bool acceptableSize(int w, int h, std::string* why) {
    if (w <= MAX_SIDE && h <= MAX_SIDE && uint64_t(w) * uint64_t(h) * 4 <= MAX_DECODED_BYTES) return true;
    if (why != nullptr)
        *why = std::to_string(w) + " x " + std::to_string(h) + " pixels is larger than an image may be (" +
               std::to_string(MAX_SIDE) + " pixels a side, 256 MiB decoded)";
    return false;
}

// The reader grows its buffer to the length a PNG chunk claims before it reads the chunk, so a
// picture of a few bytes could ask for gigabytes. No chunk can be longer than what is left of the
// file: the chunk list is walked before anything is decoded. The walk also notes where empty data
// chunks start (see withoutEmptyDataChunks).
bool pngChunksFit(const uint8_t* bytes, size_t size, std::string* why, std::vector<size_t>& emptyData) {
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size < 8 || std::memcmp(bytes, SIGNATURE, 8) != 0) return true;
    size_t at = 8;
    while (size - at >= 8) {
        const uint64_t length = (uint64_t(bytes[at]) << 24) | (uint64_t(bytes[at + 1]) << 16) |
                                (uint64_t(bytes[at + 2]) << 8) | uint64_t(bytes[at + 3]);
        // Type, data and check sum follow the length.
        if (length + 8 > size - at) {
            if (why != nullptr) *why = "not a decodable image: a PNG chunk claims more bytes than the file holds";
            return false;
        }
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) break;
        if (length == 0 && std::memcmp(bytes + at + 4, "IDAT", 4) == 0) emptyData.push_back(at);
        at += size_t(length) + 12;
        if (at > size) break;
    }
    return true;
}

// The reader appends each data chunk to a buffer it only makes for the first chunk that holds
// something, so an empty data chunk before it is copied to no buffer at all. Empty data chunks
// add nothing to the picture: the file is decoded without them.
std::vector<uint8_t> withoutEmptyDataChunks(const uint8_t* bytes, size_t size, const std::vector<size_t>& emptyData) {
    std::vector<uint8_t> out;
    out.reserve(size);
    size_t from = 0;
    for (size_t at : emptyData) {
        out.insert(out.end(), bytes + from, bytes + at);
        // Length, type and check sum: twelve bytes, all the chunk has.
        from = std::min(size, at + 12);
    }
    out.insert(out.end(), bytes + from, bytes + size);
    return out;
}

void notDecodable(std::string* why) {
    if (why != nullptr) *why = std::string("not a decodable image: ") + stbi_failure_reason();
}

// The file's bytes into straight 0xAARRGGBB pixels. False (and why) when they are no picture we take.
bool decodePicture(const uint8_t* bytes, size_t size, std::string* why, std::vector<uint32_t>& out, int& w, int& h) {
    if (bytes == nullptr || size == 0 || size > size_t(0x7FFFFFFF)) {
        if (why != nullptr) *why = size == 0 ? "empty" : "too many bytes";
        return false;
    }
    int n = 0;
    std::vector<size_t> emptyData;
    if (!pngChunksFit(bytes, size, why, emptyData)) return false;
    std::vector<uint8_t> kept;
    if (!emptyData.empty()) {
        kept = withoutEmptyDataChunks(bytes, size, emptyData);
        bytes = kept.data();
        size = kept.size();
    }
    if (!stbi_info_from_memory(bytes, int(size), &w, &h, &n)) {
        notDecodable(why);
        return false;
    }
    if (!acceptableSize(w, h, why)) return false;
    // Decoded for script code, the picture takes its pixels twice over for a moment (the decoder's
    // and ours), then once in main memory or the texture's and once as the texture's: refused
    // before the decoder starts when the code has not the room.
    ScriptMemory::need(size_t(w) * size_t(h) * 4 * 2);
    unsigned char* data = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
    if (data == nullptr) {
        notDecodable(why);
        return false;
    }
    if (w <= 0 || h <= 0) {
        stbi_image_free(data);
        return false;
    }
    const size_t count = size_t(w) * size_t(h);
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = data + i * 4;
        out[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
    }
    stbi_image_free(data);
    return true;
}

// Through the file system as every content read goes, so that a mod's link out of the game's
// folders is no picture here either (nor when a pixel read decodes the file again).
std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
    return FileSystem::getBytes(path, FileKind::PICTURE);
}

// The texture's copy of a picture script code made or loaded lives in the driver, not the heap
// (which charges the pixels in main memory itself): it is charged to that code's memory while the
// picture lives. Only such pictures have an entry.
std::unordered_map<const BitmapData*, ScriptMemory::Held>& scriptTextures() {
    // Never destroyed: pictures of the program's own statics go after it would.
    static auto* held = [] {
        ScriptMemory::Scope game(nullptr);
        return new std::unordered_map<const BitmapData*, ScriptMemory::Held>();
    }();
    return *held;
}

// Taken before the pixels are made, so a picture past the budget is refused before it takes any.
ScriptMemory::Held textureShare(int width, int height) {
    return ScriptMemory::Held::take(size_t(std::max(0, width)) * size_t(std::max(0, height)) * 4);
}

void keepShare(const BitmapData* picture, ScriptMemory::Held share) {
    if (share.bytes() == 0) return;
    ScriptMemory::Scope game(nullptr);
    scriptTextures()[picture] = std::move(share);
}

}  // namespace

BitmapData::BitmapData(int width, int height, bool transparent, FlxColor fill)
    : width_(std::max(0, width)), height_(std::max(0, height)), transparent_(transparent) {
    ScriptMemory::Held share = textureShare(width_, height_);
    uint32_t f = transparent ? uint32_t(fill) : (uint32_t(fill) | 0xFF000000u);
    pixels_.assign(size_t(width_) * size_t(height_), f);
    keepShare(this, std::move(share));
}

BitmapData::~BitmapData() {
    if (auto& held = scriptTextures(); !held.empty()) held.erase(this);
}

std::shared_ptr<BitmapData> BitmapData::fromFile(const std::string& path, std::string* why) {
    const std::optional<std::vector<uint8_t>> bytes = readFile(path);
    if (!bytes) {
        if (why != nullptr) *why = "cannot be opened";
        return nullptr;
    }
    if (bytes->empty()) {
        if (why != nullptr) *why = "not a decodable image: empty";
        return nullptr;
    }
    return fromMemory(bytes->data(), bytes->size(), why, Source{path, readFile});
}

std::shared_ptr<BitmapData> BitmapData::fromMemory(const uint8_t* bytes, size_t size, std::string* why, Source source) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!decodePicture(bytes, size, why, pixels, w, h)) return nullptr;
    ScriptMemory::Held share = textureShare(w, h);
    auto bmp = std::make_shared<BitmapData>(0, 0, true, 0);
    keepShare(bmp.get(), std::move(share));
    bmp->width_ = w;
    bmp->height_ = h;
    bmp->pixels_ = std::move(pixels);
    bmp->written();
    if (source.read) {
        auto origin = std::make_shared<Origin>();
        origin->fingerprint = FileFingerprint::of(bytes, size);
        origin->source = std::move(source);
        bmp->origin_ = std::move(origin);
    }
    return bmp;
}

uint32_t BitmapData::getPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return residentPixels()[size_t(y) * size_t(width_) + size_t(x)];
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (!transparent_) argb |= 0xFF000000u;
    residentPixels();
    pixels_[size_t(y) * size_t(width_) + size_t(x)] = argb;
    written();
}

void BitmapData::fillRect(const FlxRect& rect, uint32_t argb) {
    if (!transparent_) argb |= 0xFF000000u;
    residentPixels();
    int x0 = std::max(0, int(std::floor(rect.x))), y0 = std::max(0, int(std::floor(rect.y)));
    int x1 = std::min(width_, int(std::floor(rect.x + rect.width))),
        y1 = std::min(height_, int(std::floor(rect.y + rect.height)));
    for (int y = y0; y < y1; ++y) std::fill_n(pixels_.begin() + long(y) * width_ + x0, std::max(0, x1 - x0), argb);
    written();
}

void BitmapData::copyPixels(const BitmapData& source, const FlxRect& sourceRect, const FlxPoint& destPoint,
                            bool mergeAlpha) {
    int sx0 = int(std::floor(sourceRect.x)), sy0 = int(std::floor(sourceRect.y));
    int w = int(std::floor(sourceRect.width)), h = int(std::floor(sourceRect.height));
    int dx0 = int(std::floor(destPoint.x)), dy0 = int(std::floor(destPoint.y));
    const std::vector<uint32_t>& from = source.residentPixels();
    residentPixels();
    for (int j = 0; j < h; ++j) {
        int sy = sy0 + j, dy = dy0 + j;
        if (sy < 0 || sy >= source.height_ || dy < 0 || dy >= height_) continue;
        for (int i = 0; i < w; ++i) {
            int sx = sx0 + i, dx = dx0 + i;
            if (sx < 0 || sx >= source.width_ || dx < 0 || dx >= width_) continue;
            uint32_t s = from[size_t(sy) * size_t(source.width_) + size_t(sx)];
            uint32_t& d = pixels_[size_t(dy) * size_t(width_) + size_t(dx)];
            d = mergeAlpha ? blendOver(d, s) : s;
            if (!transparent_) d |= 0xFF000000u;
        }
    }
    written();
}

void BitmapData::draw(const BitmapData& source, const Matrix& matrix, const ColorTransform* ct, bool smoothing) {
    if (source.width_ == 0 || source.height_ == 0 || width_ == 0 || height_ == 0) return;
    // Destination bounds of the transformed source.
    double xs[4] = {matrix.transformX(0, 0), matrix.transformX(source.width_, 0),
                    matrix.transformX(source.width_, source.height_), matrix.transformX(0, source.height_)};
    double ys[4] = {matrix.transformY(0, 0), matrix.transformY(source.width_, 0),
                    matrix.transformY(source.width_, source.height_), matrix.transformY(0, source.height_)};
    // Clipped while still a double: a matrix from a file can place the picture far beyond what an
    // int holds, or give it NaN corners.
    auto edge = [](double v, int limit) { return v > 0 ? (v < limit ? int(v) : limit) : 0; };
    int x0 = edge(std::floor(*std::min_element(xs, xs + 4)), width_);
    int x1 = edge(std::ceil(*std::max_element(xs, xs + 4)), width_);
    int y0 = edge(std::floor(*std::min_element(ys, ys + 4)), height_);
    int y1 = edge(std::ceil(*std::max_element(ys, ys + 4)), height_);
    Matrix inv = matrix.inverted();
    source.residentPixels();
    residentPixels();
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double u = inv.transformX(px, py), v = inv.transformY(px, py);
            if (!(u >= 0 && v >= 0 && u < source.width_ && v < source.height_)) continue;
            uint32_t s;
            if (!smoothing) {
                s = source.getPixel32(int(u), int(v));
            } else {
                double fu = u - 0.5, fv = v - 0.5;
                int iu = int(std::floor(fu)), iv = int(std::floor(fv));
                double tu = fu - iu, tv = fv - iv;
                auto at = [&](int a, int b) {
                    return source.getPixel32(std::clamp(a, 0, source.width_ - 1), std::clamp(b, 0, source.height_ - 1));
                };
                uint32_t p00 = at(iu, iv), p10 = at(iu + 1, iv), p01 = at(iu, iv + 1), p11 = at(iu + 1, iv + 1);
                s = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    double c = ((p00 >> shift) & 0xFF) * (1 - tu) * (1 - tv) + ((p10 >> shift) & 0xFF) * tu * (1 - tv) +
                               ((p01 >> shift) & 0xFF) * (1 - tu) * tv + ((p11 >> shift) & 0xFF) * tu * tv;
                    s |= uint32_t(std::clamp(std::lround(c), 0L, 255L)) << shift;
                }
            }
            if (ct != nullptr) s = transformPixel(s, *ct);
            uint32_t& d = pixels_[size_t(y) * size_t(width_) + size_t(x)];
            d = blendOver(d, s);
            if (!transparent_) d |= 0xFF000000u;
        }
    }
    written();
}

void BitmapData::colorTransform(const FlxRect& rect, const ColorTransform& transform) {
    residentPixels();
    int x0 = std::max(0, int(std::floor(rect.x))), y0 = std::max(0, int(std::floor(rect.y)));
    int x1 = std::min(width_, int(std::floor(rect.x + rect.width))),
        y1 = std::min(height_, int(std::floor(rect.y + rect.height)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint32_t& p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
            p = transformPixel(p, transform);
        }
    written();
}

std::shared_ptr<BitmapData> BitmapData::clone() const {
    auto copy = std::make_shared<BitmapData>(0, 0, transparent_);
    copy->width_ = width_;
    copy->height_ = height_;
    // A copy is a one-off read: a picture living in its texture stays there.
    if (held_) copy->pixels_ = pixels_;
    else fetchInto(copy->pixels_);
    copy->dirty_ = true;
    // While the pixels equal the file's the copy can let them go as well.
    copy->origin_ = origin_;
    return copy;
}

void BitmapData::resize(int width, int height, uint32_t fill) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(size_t(width_) * size_t(height_), fill);
    held_ = true;
    disposed_ = false;
    written();
}

void BitmapData::crop(int width, int height) {
    width = std::clamp(width, 0, width_);
    height = std::clamp(height, 0, height_);
    if (width == width_ && height == height_) return;
    residentPixels();
    // Row by row towards the front (the first is in place): a row's new place lies before its old one.
    for (int y = 1; y < height && width != width_; ++y)
        std::copy_n(pixels_.begin() + ptrdiff_t(y) * width_, width, pixels_.begin() + ptrdiff_t(y) * width);
    pixels_.resize(size_t(width) * size_t(height));
    pixels_.shrink_to_fit();
    width_ = width;
    height_ = height;
    written();
}

void BitmapData::dispose() {
    // The texture's share goes with the texture: a script disposing of pictures makes room.
    if (auto& held = scriptTextures(); !held.empty()) held.erase(this);
    pixels_.clear();
    pixels_.shrink_to_fit();
    held_ = true;
    origin_.reset();
    width_ = height_ = 0;
    texture_.reset();
    disposed_ = true;
    dirty_ = false;
    ++version_;
}

Texture& BitmapData::texture() {
    // The texture's copy is charged with the picture (see scriptTextures); what the upload takes
    // on the way is the game's.
    ScriptMemory::Scope game(nullptr);
    if (!texture_) texture_ = std::make_unique<Texture>();
    // Not made yet, or its context is gone with whatever it held.
    if (!texture_->valid()) dirty_ = true;
    if (dirty_) {
        dirty_ = false;
        if (width_ > 0 && height_ > 0) {
            // A picture that let its pixels go and lost its texture decodes them again for this
            // upload only.
            if (!held_) {
                fetchInto(pixels_);
                held_ = true;
            }
            if (origin_ && !used_) {
                // Nothing reads or writes these pixels: they are converted where they lie and
                // let go, so no second copy of the picture is made even for the upload.
                readbackExact_ = texture_->uploadArgbInPlace(pixels_.data(), width_, height_);
                std::vector<uint32_t>().swap(pixels_);
                held_ = false;
            } else {
                readbackExact_ = texture_->uploadArgb(pixels_.data(), width_, height_);
            }
        }
    }
    return *texture_;
}

void BitmapData::fetchBack() const {
    fetchInto(pixels_);
    held_ = true;
}

void BitmapData::fetchInto(std::vector<uint32_t>& out) const {
    const bool textureHolds = texture_ && texture_->valid() && !dirty_;
    if (textureHolds && readbackExact_ && texture_->readArgb(out)) return;
    if (decodeOrigin(out)) return;
    const std::string name = origin_ ? origin_->source.name : std::string("a picture");
    if (textureHolds && texture_->readArgb(out)) {
        trace(name + ": changed or gone since it was loaded; its pixels are read back from the texture, "
                     "where translucent ones may differ by a step");
        return;
    }
    trace(name + ": changed or gone since it was loaded and no texture holds it; its pixels are lost");
    out.assign(size_t(width_) * size_t(height_), 0);
}

bool BitmapData::decodeOrigin(std::vector<uint32_t>& out) const {
    if (!origin_ || !origin_->source.read) return false;
    const std::optional<std::vector<uint8_t>> bytes = origin_->source.read(origin_->source.name);
    if (!bytes || !origin_->fingerprint.matches(bytes->data(), bytes->size())) return false;
    int w = 0, h = 0;
    return decodePicture(bytes->data(), bytes->size(), nullptr, out, w, h) && w == width_ && h == height_;
}

namespace {

// Content can ask for any size; a picture is kept to what a texture can hold.
int side(const std::vector<Dynamic>& a, size_t i) { return std::clamp(intOr(a, i, 1), 1, 8192); }

FlxRect rectArg(const std::vector<Dynamic>& a, size_t i, const BitmapData& fallback) {
    const FlxRect* r = dynamicPtr<FlxRect>(argAt(a, i));
    return r != nullptr ? *r : fallback.rect();
}

uint32_t argb(const std::vector<Dynamic>& a, size_t i) { return uint32_t(intOr(a, i, 0)); }

}  // namespace

// By name a bitmap is made blank or from another one; files come through the game's path resolver.
REFLECT_CLASS(BitmapData, "openfl.display.BitmapData")
    .factory([](std::vector<Dynamic>& a) {
        return std::make_shared<BitmapData>(side(a, 0), side(a, 1), boolOr(a, 2, true),
                                            uint32_t(intOr(a, 3, int(0xFFFFFFFF))));
    })
    .property(REFLECTED(BitmapData::width), nullptr)
    .property(REFLECTED(BitmapData::height), nullptr)
    .property(REFLECTED(BitmapData::transparent), nullptr)
    .property(REFLECTED(BitmapData::rect), nullptr)
    .methodFn("getPixel32", 2,
              [](BitmapData& b, std::vector<Dynamic>& a) {
                  return DynamicConvert<FlxColor>::toDynamic(b.getPixel32(intOr(a, 0, 0), intOr(a, 1, 0)));
              })
    .methodFn("getPixel", 2,
              [](BitmapData& b, std::vector<Dynamic>& a) {
                  return Dynamic(int(b.getPixel(intOr(a, 0, 0), intOr(a, 1, 0))));
              })
    .methodFn("setPixel32", 3,
              [](BitmapData& b, std::vector<Dynamic>& a) {
                  b.setPixel32(intOr(a, 0, 0), intOr(a, 1, 0), argb(a, 2));
                  return Dynamic();
              })
    .methodFn("setPixel", 3,
              [](BitmapData& b, std::vector<Dynamic>& a) {
                  b.setPixel(intOr(a, 0, 0), intOr(a, 1, 0), argb(a, 2));
                  return Dynamic();
              })
    .methodFn("fillRect", 2,
              [](BitmapData& b, std::vector<Dynamic>& a) {
                  b.fillRect(rectArg(a, 0, b), argb(a, 1));
                  return Dynamic();
              })
    .methodFn("copyPixels", -1,
              [](BitmapData& b, std::vector<Dynamic>& a) {
                  const BitmapData* source = dynamicPtr<BitmapData>(argAt(a, 0));
                  const FlxPoint* dest = dynamicPtr<FlxPoint>(argAt(a, 2));
                  if (source != nullptr)
                      b.copyPixels(*source, rectArg(a, 1, *source), dest != nullptr ? *dest : FlxPoint(),
                                   boolOr(a, 5, false));
                  return Dynamic();
              })
    .methodFn("draw", -1,
              [](BitmapData& b, std::vector<Dynamic>& a) {
                  const BitmapData* source = dynamicPtr<BitmapData>(argAt(a, 0));
                  const Matrix* matrix = dynamicPtr<Matrix>(argAt(a, 1));
                  if (source != nullptr)
                      b.draw(*source, matrix != nullptr ? *matrix : Matrix(), nullptr, boolOr(a, 5, false));
                  return Dynamic();
              })
    .method(REFLECTED(BitmapData::clone))
    .method(REFLECTED(BitmapData::dispose));
