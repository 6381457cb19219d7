#include "gfx/PointSprites.h"

#include <cmath>
#include <cstring>

#include "gfx/DrawList.h"

namespace {

// The point for a parallelogram given in window pixels relative to the viewport's centre: its
// centre, its top edge e1 and its left edge e2.
bool fromWindowParallelogram(float cx, float cy, float e1x, float e1y, float e2x, float e2y, float halfW, float halfH,
                             float maxSide, PointVertex& out) {
    const float det = e1x * e2y - e2x * e1y;
    // Nothing to draw, or too thin for its inverse to be exact: the quad draws it as before.
    if (!(std::fabs(det) >= 1.0f / 16)) return false;
    // Every pixel whose centre lies in the sprite lies in the square; the extra pixel covers the
    // rounding of the point's place.
    const float side = std::fmax(std::fabs(e1x) + std::fabs(e2x), std::fabs(e1y) + std::fabs(e2y)) + 1.0f;
    if (!(side <= maxSide)) return false;
    if (!(std::fabs(cx) < halfW && std::fabs(cy) < halfH)) return false;
    out.centreX = cx / halfW;
    out.centreY = cy / halfH;
    out.side = side;
    // Scaled by the side, so the program maps its place in the square straight to the sprite's.
    const float k = side / det;
    out.inverse[0] = e2y * k;
    out.inverse[1] = -e2x * k;
    out.inverse[2] = -e1y * k;
    out.inverse[3] = e1x * k;
    return true;
}

}  // namespace

bool PointSprites::fromQuad(const DrawVertex* quad, const float* m, const int* viewport, float maxSide,
                            PointVertex& out) {
    // The fragment program has one colour for the whole point.
    uint32_t colour;
    std::memcpy(&colour, quad[0].premultiplied, 4);
    for (int i = 1; i < 4; ++i) {
        uint32_t corner;
        std::memcpy(&corner, quad[i].premultiplied, 4);
        if (corner != colour) return false;
    }
    const float halfW = 0.5f * float(viewport[2]), halfH = 0.5f * float(viewport[3]);
    float wx[4], wy[4];
    for (int i = 0; i < 4; ++i) {
        wx[i] = (m[0] * quad[i].x + m[4] * quad[i].y + m[12]) * halfW;
        wy[i] = (m[1] * quad[i].x + m[5] * quad[i].y + m[13]) * halfH;
    }
    // Opposite corners share their midpoint only in a parallelogram, where the texture
    // coordinate is one affine map of the pixel's place.
    constexpr float PIXEL_SLACK = 1.0f / 64, TEXTURE_SLACK = 1.0f / 65536;
    if (std::fabs(wx[0] + wx[2] - wx[1] - wx[3]) > PIXEL_SLACK ||
        std::fabs(wy[0] + wy[2] - wy[1] - wy[3]) > PIXEL_SLACK)
        return false;
    if (std::fabs(quad[0].u + quad[2].u - quad[1].u - quad[3].u) > TEXTURE_SLACK ||
        std::fabs(quad[0].v + quad[2].v - quad[1].v - quad[3].v) > TEXTURE_SLACK)
        return false;
    if (!fromWindowParallelogram(0.5f * (wx[0] + wx[2]), 0.5f * (wy[0] + wy[2]), wx[1] - wx[0], wy[1] - wy[0],
                                 wx[3] - wx[0], wy[3] - wy[0], halfW, halfH, maxSide, out))
        return false;
    out.texOrigin[0] = quad[0].u;
    out.texOrigin[1] = quad[0].v;
    out.texOrigin[2] = quad[1].u - quad[0].u;
    out.texOrigin[3] = quad[1].v - quad[0].v;
    out.texDown[0] = quad[3].u - quad[0].u;
    out.texDown[1] = quad[3].v - quad[0].v;
    std::memcpy(out.premultiplied, &colour, 4);
    return true;
}

bool PointSprites::fromSprite(const SpritePoint& sprite, const float* m, const int* viewport, float maxSide,
                              PointVertex& out) {
    const float halfW = 0.5f * float(viewport[2]), halfH = 0.5f * float(viewport[3]);
    const float cx = (m[0] * sprite.centreX + m[4] * sprite.centreY + m[12]) * halfW;
    const float cy = (m[1] * sprite.centreX + m[5] * sprite.centreY + m[13]) * halfH;
    const float e1x = (m[0] * sprite.across[0] + m[4] * sprite.across[1]) * halfW;
    const float e1y = (m[1] * sprite.across[0] + m[5] * sprite.across[1]) * halfH;
    const float e2x = (m[0] * sprite.down[0] + m[4] * sprite.down[1]) * halfW;
    const float e2y = (m[1] * sprite.down[0] + m[5] * sprite.down[1]) * halfH;
    if (!fromWindowParallelogram(cx, cy, e1x, e1y, e2x, e2y, halfW, halfH, maxSide, out)) return false;
    std::memcpy(out.texOrigin, sprite.texOrigin, sizeof out.texOrigin);
    std::memcpy(out.texDown, sprite.texDown, sizeof out.texDown);
    std::memcpy(out.premultiplied, sprite.premultiplied, sizeof out.premultiplied);
    return true;
}

void PointSprites::toQuad(const SpritePoint& sprite, DrawVertex* quad) {
    std::memset(static_cast<void*>(quad), 0, 4 * sizeof(DrawVertex));
    const float x0 = sprite.centreX - 0.5f * (sprite.across[0] + sprite.down[0]);
    const float y0 = sprite.centreY - 0.5f * (sprite.across[1] + sprite.down[1]);
    const float steps[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        const float a = steps[i][0], d = steps[i][1];
        quad[i].x = x0 + a * sprite.across[0] + d * sprite.down[0];
        quad[i].y = y0 + a * sprite.across[1] + d * sprite.down[1];
        quad[i].u = sprite.texOrigin[0] + a * sprite.texOrigin[2] + d * sprite.texDown[0];
        quad[i].v = sprite.texOrigin[1] + a * sprite.texOrigin[3] + d * sprite.texDown[1];
        std::memcpy(quad[i].premultiplied, sprite.premultiplied, sizeof quad[i].premultiplied);
    }
}
