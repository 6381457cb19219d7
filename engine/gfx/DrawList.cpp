#include "gfx/DrawList.h"

#include <algorithm>
#include <cmath>

DrawVertex* DrawList::addQuad(Texture* texture, bool smooth, BlendMode blend, FlxShader* shader, bool hasColorTransform,
                              bool hasOffsets, bool colorSwap) {
    uint32_t quad = uint32_t(vertices_.size() / 4);
    if (!commands_.empty()) {
        DrawCommand& last = commands_.back();
        if (last.texture == texture && last.smooth == smooth && last.blend == blend && last.shader == shader &&
            last.colorSwap == colorSwap) {
            // A shader of our own sees the colour transform flag per batch; sprites without one
            // can share a batch either way since the default program treats identity exactly.
            if (shader == nullptr || last.hasColorTransform == hasColorTransform) {
                last.hasColorTransform = last.hasColorTransform || hasColorTransform;
                last.hasOffsets = last.hasOffsets || hasOffsets;
                ++last.quadCount;
                vertices_.resize(vertices_.size() + 4);
                return &vertices_[size_t(quad) * 4];
            }
        }
    }
    commands_.push_back(DrawCommand{texture, shader, blend, smooth, hasColorTransform, quad, 1, hasOffsets, colorSwap});
    vertices_.resize(vertices_.size() + 4);
    return &vertices_[size_t(quad) * 4];
}

void DrawList::clear() {
    vertices_.clear();
    commands_.clear();
}

void setQuadColor(DrawVertex* quad, uint8_t r, uint8_t g, uint8_t b, float alpha, int16_t ro, int16_t go, int16_t bo,
                  int16_t ao) {
    float a = std::clamp(alpha, 0.0f, 1.0f);
    uint8_t pa = uint8_t(std::lround(a * 255.0f));
    uint8_t pr = uint8_t(std::lround(r * a)), pg = uint8_t(std::lround(g * a)), pb = uint8_t(std::lround(b * a));
    for (int i = 0; i < 4; ++i) {
        DrawVertex& v = quad[i];
        v.colorMultiplier[0] = r;
        v.colorMultiplier[1] = g;
        v.colorMultiplier[2] = b;
        v.colorMultiplier[3] = 255;
        v.colorOffset[0] = ro;
        v.colorOffset[1] = go;
        v.colorOffset[2] = bo;
        v.colorOffset[3] = ao;
        v.alpha = alpha;
        v.premultiplied[0] = pr;
        v.premultiplied[1] = pg;
        v.premultiplied[2] = pb;
        v.premultiplied[3] = pa;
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
