#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/BlendMode.h"

class Texture;
class FlxShader;

// One corner of a quad as the renderer uploads it.
struct DrawVertex {
    float x, y;
    float u, v;
    uint8_t colorMultiplier[4];  // r, g, b, a (255 = 1.0)
    int16_t colorOffset[4];      // r, g, b, a in -255..255
    float alpha;
    uint8_t premultiplied[4];  // (r, g, b) * alpha and alpha: all the engine's lean program reads
    // Hue shift in 1/30000 turns (0..1), saturation added in 1/10000, brightness change in
    // 1/1000, outline flag: read only by the colour-swap program, zero for every other quad.
    int16_t colorSwap[4];
};

// A hue, saturation and brightness shift drawn by the engine's colour-swap program. Sprites that
// carry one batch with other such sprites whatever their values, since the values travel in the
// vertices.
struct HsvShift {
    // In turns; only the fraction counts.
    double hue = 0;
    // Added to the saturation, which is then kept in 0..1.
    double saturation = 0;
    // The value is scaled by 1 + brightness.
    double brightness = 0;
    // Transparent pixels three texels from ink turn white.
    bool outline = false;
    // A shader object of the same effect that someone has taken hold of to change it directly;
    // while set, sprites wearing this shift draw with it instead (owned by the shift's owner).
    FlxShader* shader = nullptr;
};

// Writes shift into the 4 vertices of a quad.
void setQuadColorSwap(DrawVertex* quad, const HsvShift& shift);

// A sprite's tint and alpha folded into one premultiplied multiplier, as the lean programs read it.
void premultipliedColor(uint8_t r, uint8_t g, uint8_t b, float alpha, uint8_t out[4]);

// A small sprite kept as its centre and edges rather than four corners, to be drawn as a point
// where the pass allows (see PointSprites), else as the quad these describe. View units.
struct SpritePoint {
    float centreX, centreY;
    // Along the top edge (top-left to top-right) and down the left edge (top-left to
    // bottom-left).
    float across[2], down[2];
    // Texture coordinate at the top-left corner and its change along the top edge; its change
    // down the left edge.
    float texOrigin[4];
    float texDown[2];
    uint8_t premultiplied[4];
};

// Fills the colour fields of the 4 vertices of a quad.
void setQuadColor(DrawVertex* quad, uint8_t r, uint8_t g, uint8_t b, float alpha, int16_t redOffset = 0,
                  int16_t greenOffset = 0, int16_t blueOffset = 0, int16_t alphaOffset = 0);

// A run of quads sharing texture, filtering, blend mode and shader.
struct DrawCommand {
    Texture* texture;
    FlxShader* shader;
    BlendMode blend;
    bool smooth;
    // Some quad carries a tint or offsets (for shaders that look at the flag).
    bool hasColorTransform;
    uint32_t firstQuad;
    uint32_t quadCount;
    // Some quad carries colour offsets (the engine's own program then takes its slower path).
    bool hasOffsets;
    // The quads carry a hue shift for the colour-swap program.
    bool colorSwap;
    // firstQuad and quadCount count sprite points (DrawList::points), drawn by the lean
    // program as points or as their quads.
    bool points = false;
};

// Quads collected for one render pass (one camera). Consecutive quads with the same state merge
// into one command; the storage is kept between frames so steady frames allocate nothing.
class DrawList {
public:
    // Returns the 4 vertices to fill (top-left, top-right, bottom-right, bottom-left).
    // colorSwap: the quad is drawn by the colour-swap program (when it has no shader of its own).
    DrawVertex* addQuad(Texture* texture, bool smooth, BlendMode blend, FlxShader* shader, bool hasColorTransform,
                        bool hasOffsets = false, bool colorSwap = false);
    // A plain sprite (tint and alpha only, no shader, no offsets, a blend mode fixed blending
    // draws) as a sprite point to fill.
    SpritePoint* addPoint(Texture* texture, bool smooth, BlendMode blend, bool hasColorTransform);
    void clear();
    bool empty() const { return commands_.empty(); }
    std::span<const SpritePoint> points() const { return {points_.data(), pointsUsed_}; }

    std::span<const DrawVertex> vertices() const { return {storage_.data(), used_}; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    size_t quadCount() const { return used_ / 4; }

private:
    // The first used_ vertices are this frame's.
    std::vector<DrawVertex> storage_;
    size_t used_ = 0;
    std::vector<SpritePoint> points_;
    size_t pointsUsed_ = 0;
    std::vector<DrawCommand> commands_;
};
