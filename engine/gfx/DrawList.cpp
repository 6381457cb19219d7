#include "gfx/DrawList.h"

DrawVertex* DrawList::addQuad(Texture* texture, bool smooth, BlendMode blend, FlxShader* shader, bool hasColorTransform,
                              bool hasOffsets) {
    uint32_t quad = uint32_t(vertices_.size() / 4);
    if (!commands_.empty()) {
        DrawCommand& last = commands_.back();
        if (last.texture == texture && last.smooth == smooth && last.blend == blend && last.shader == shader) {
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
    commands_.push_back(DrawCommand{texture, shader, blend, smooth, hasColorTransform, quad, 1, hasOffsets});
    vertices_.resize(vertices_.size() + 4);
    return &vertices_[size_t(quad) * 4];
}

void DrawList::clear() {
    vertices_.clear();
    commands_.clear();
}
