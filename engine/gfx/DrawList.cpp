#include "gfx/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

DrawVertex* DrawList::addQuad(Texture* texture, bool smooth, BlendMode blend, FlxShader* shader, bool hasColorTransform,
                              bool hasOffsets, bool colorSwap) {
    const uint32_t quad = uint32_t(used_ / 4);
    bool merged = false;
    if (!commands_.empty()) {
        DrawCommand& last = commands_.back();
        if (!last.points && last.texture == texture && last.smooth == smooth && last.blend == blend &&
            last.shader == shader && last.colorSwap == colorSwap) {
            // A shader of our own sees the colour transform flag per batch; sprites without one
            // can share a batch either way since the default program treats identity exactly.
            if (shader == nullptr || last.hasColorTransform == hasColorTransform) {
                last.hasColorTransform = last.hasColorTransform || hasColorTransform;
                last.hasOffsets = last.hasOffsets || hasOffsets;
                ++last.quadCount;
                merged = true;
            }
        }
    }
    if (!merged)
        commands_.push_back(
            DrawCommand{texture, shader, blend, smooth, hasColorTransform, quad, 1, hasOffsets, colorSwap});
    // The storage only grows, so a steady frame neither allocates nor resizes.
    used_ += 4;
    if (used_ > storage_.size()) storage_.resize(std::max(used_, storage_.size() * 2));
    DrawVertex* v = &storage_[used_ - 4];
    // Writers leave the fields they do not use at zero.
    std::memset(static_cast<void*>(v), 0, 4 * sizeof(DrawVertex));
    return v;
}

SpritePoint* DrawList::addPoint(Texture* texture, bool smooth, BlendMode blend, bool hasColorTransform) {
    const uint32_t point = uint32_t(pointsUsed_);
    DrawCommand* last = commands_.empty() ? nullptr : &commands_.back();
    if (last != nullptr && last->points && last->texture == texture && last->smooth == smooth && last->blend == blend) {
        last->hasColorTransform = last->hasColorTransform || hasColorTransform;
        ++last->quadCount;
    } else {
        commands_.push_back(
            DrawCommand{texture, nullptr, blend, smooth, hasColorTransform, point, 1, false, false, true});
    }
    if (++pointsUsed_ > points_.size()) points_.resize(std::max(pointsUsed_, points_.size() * 2));
    return &points_[point];
}

void DrawList::clear() {
    used_ = 0;
    pointsUsed_ = 0;
    commands_.clear();
}

void premultipliedColor(uint8_t r, uint8_t g, uint8_t b, float alpha, uint8_t out[4]) {
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    // The products rounded half up as lround does (they are never negative), without its call:
    // adding the half in double is exact, so the result is the same.
    out[0] = uint8_t(double(r * a) + 0.5);
    out[1] = uint8_t(double(g * a) + 0.5);
    out[2] = uint8_t(double(b * a) + 0.5);
    out[3] = uint8_t(double(a * 255.0f) + 0.5);
}

void setQuadColor(DrawVertex* quad, uint8_t r, uint8_t g, uint8_t b, float alpha, int16_t ro, int16_t go, int16_t bo,
                  int16_t ao) {
    DrawVertex colour;
    colour.colorMultiplier[0] = r;
    colour.colorMultiplier[1] = g;
    colour.colorMultiplier[2] = b;
    colour.colorMultiplier[3] = 255;
    colour.colorOffset[0] = ro;
    colour.colorOffset[1] = go;
    colour.colorOffset[2] = bo;
    colour.colorOffset[3] = ao;
    premultipliedColor(r, g, b, alpha, colour.premultiplied);
    for (int i = 0; i < 4; ++i) {
        DrawVertex& v = quad[i];
        std::memcpy(v.colorMultiplier, colour.colorMultiplier, sizeof v.colorMultiplier);
        std::memcpy(v.colorOffset, colour.colorOffset, sizeof v.colorOffset);
        v.alpha = alpha;
        std::memcpy(v.premultiplied, colour.premultiplied, sizeof v.premultiplied);
    }
}

namespace {

int16_t scaledShort(double value, double scale, double low, double high) {
    // NaN counts as no shift, as a bad value from content must not poison the draw.
    if (!(value == value)) return 0;
    return int16_t(std::lround(std::clamp(value, low, high) * scale));
}

}  // namespace

void setQuadColorSwap(DrawVertex* quad, const HsvShift& shift) {
    // The hue is periodic, so only its fraction is kept; saturation past +-1 and brightness
    // below -1 look the same as at those bounds.
    const double hue = std::isfinite(shift.hue) ? shift.hue - std::floor(shift.hue) : 0.0;
    const int16_t h = scaledShort(hue, 30000, 0, 1);
    const int16_t s = scaledShort(shift.saturation, 10000, -3, 3);
    const int16_t b = scaledShort(shift.brightness, 1000, -1, 32);
    const int16_t o = shift.outline ? 1 : 0;
    for (int i = 0; i < 4; ++i) {
        quad[i].colorSwap[0] = h;
        quad[i].colorSwap[1] = s;
        quad[i].colorSwap[2] = b;
        quad[i].colorSwap[3] = o;
    }
}
