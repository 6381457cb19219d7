#pragma once

#include <cstdint>

struct DrawVertex;
struct SpritePoint;

// One small sprite as a single point: a software GL spends most of its time setting up and
// binning triangles, and a point costs it a fraction of a quad's two. The fragment program finds
// each pixel's place in the sprite from where it lies in the point's square, so the sprite may be
// rotated, scaled, skewed or flipped and its frame rotated in the atlas.
struct PointVertex {
    // Centre in normalised device coordinates, and the square's side in pixels.
    float centreX, centreY, side;
    // Maps a pixel's offset from the centre, in sides of the square (window y up), to the
    // sprite's own coordinates minus one half: rows (a, b) and (c, d).
    float inverse[4];
    // Texture coordinate at the sprite's top-left corner, and its change along the top edge.
    float texOrigin[4];
    // Its change along the left edge.
    float texDown[2];
    uint8_t premultiplied[4];
};

class PointSprites {
public:
    // Beyond this side a point's square costs more in pixels than its quad costs in setup.
    static constexpr float MAX_SIDE = 24.0f;

    // Writes quad (4 corners: top-left, top-right, bottom-right, bottom-left) as a point when it
    // can be drawn as one alike: a parallelogram of one colour whose square is no wider than
    // maxSide and whose centre lies inside the viewport (points whose centre is outside are not
    // drawn at all). projection: the pass's column-major 4x4 matrix; viewport: x, y, w, h.
    static bool fromQuad(const DrawVertex* quad, const float* projection, const int* viewport, float maxSide,
                         PointVertex& out);
    // The same for a sprite point, which is a parallelogram of one colour by its making.
    static bool fromSprite(const SpritePoint& sprite, const float* projection, const int* viewport, float maxSide,
                           PointVertex& out);
    // The quad a sprite point describes, for the lean program (its colour only in premultiplied).
    static void toQuad(const SpritePoint& sprite, DrawVertex* quad);
};
