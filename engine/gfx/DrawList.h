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
};

// Quads collected for one render pass (one camera). Consecutive quads with the same state merge
// into one command; the storage is kept between frames so steady frames allocate nothing.
class DrawList {
public:
    // Returns the 4 vertices to fill (top-left, top-right, bottom-right, bottom-left).
    // colorSwap: the quad is drawn by the colour-swap program (when it has no shader of its own).
    DrawVertex* addQuad(Texture* texture, bool smooth, BlendMode blend, FlxShader* shader, bool hasColorTransform,
                        bool hasOffsets = false, bool colorSwap = false);
    void clear();
    bool empty() const { return commands_.empty(); }

    std::span<const DrawVertex> vertices() const { return {storage_.data(), used_}; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    size_t quadCount() const { return used_ / 4; }

private:
    // The first used_ vertices are this frame's.
    std::vector<DrawVertex> storage_;
    size_t used_ = 0;
    std::vector<DrawCommand> commands_;
};
