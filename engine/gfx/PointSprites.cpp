#include "gfx/PointSprites.h"

#include <cmath>
#include <cstring>

#include "gfx/DrawList.h"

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
    const float e1x = wx[1] - wx[0], e1y = wy[1] - wy[0], e2x = wx[3] - wx[0], e2y = wy[3] - wy[0];
    const float det = e1x * e2y - e2x * e1y;
    // Nothing to draw, or too thin for its inverse to be exact: the quad draws it as before.
    if (!(std::fabs(det) >= 1.0f / 16)) return false;
    // Every pixel whose centre lies in the sprite lies in the square; the extra pixel covers the
    // rounding of the point's place.
    const float side = std::fmax(std::fabs(e1x) + std::fabs(e2x), std::fabs(e1y) + std::fabs(e2y)) + 1.0f;
    if (!(side <= maxSide)) return false;
    const float cx = 0.5f * (wx[0] + wx[2]), cy = 0.5f * (wy[0] + wy[2]);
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
    out.texOrigin[0] = quad[0].u;
    out.texOrigin[1] = quad[0].v;
    out.texOrigin[2] = quad[1].u - quad[0].u;
    out.texOrigin[3] = quad[1].v - quad[0].v;
    out.texDown[0] = quad[3].u - quad[0].u;
    out.texDown[1] = quad[3].v - quad[0].v;
    std::memcpy(out.premultiplied, &colour, 4);
    return true;
}
