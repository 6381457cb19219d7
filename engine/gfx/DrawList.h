#pragma once

#include <cstdint>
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
};

// Quads collected for one render pass (one camera). Consecutive quads with the same state merge
// into one command; the storage is kept between frames so steady frames allocate nothing.
class DrawList {
public:
    // Returns the 4 vertices to fill (top-left, top-right, bottom-right, bottom-left).
    DrawVertex* addQuad(Texture* texture, bool smooth, BlendMode blend, FlxShader* shader, bool hasColorTransform,
                        bool hasOffsets = false);
    void clear();
    bool empty() const { return commands_.empty(); }

    const std::vector<DrawVertex>& vertices() const { return vertices_; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    size_t quadCount() const { return vertices_.size() / 4; }

private:
    std::vector<DrawVertex> vertices_;
    std::vector<DrawCommand> commands_;
};
