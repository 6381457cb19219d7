#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Dynamic.h"
#include "gfx/ColorTransform.h"
#include "gfx/Matrix.h"

// The records of an Adobe Animate texture atlas ("Animation.json" and "spritemap.json"), read
// once from the parsed documents and checked on the way in, so that drawing never meets a
// missing key. Symbol records are held by shared_ptr: the library and every symbol object made
// from a record share it, and the run-time additions (sorted layers, converted elements, frame
// maps) are made in it once.

// Longest timeline accepted: every frame of a label becomes a bitmap, so an absurd duration in
// a document must not turn into millions of renders.
inline constexpr int MAX_TIMELINE_FRAMES = 1 << 16;
// Deepest nesting of symbol instances accepted (drawing recurses once per level).
inline constexpr int MAX_SYMBOL_DEPTH = 64;

struct Matrix3DData {
    double m00 = 0, m01 = 0, m10 = 0, m11 = 0, m30 = 0, m31 = 0;
    Matrix toMatrix() const { return Matrix(m00, m01, m10, m11, m30, m31); }
};

struct ColorData {
    double RedMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    double redOffset = 0, greenOffset = 0, blueOffset = 0, AlphaOffset = 0;
    ColorTransform toColorTransform() const;
};

// Filters are accepted but not drawn.
struct FilterData {
    bool hasBlurFilter = false;
    double blurX = 0, blurY = 0;
    int quality = 0;
    bool hasGlowFilter = false;
};

struct SpriteInstanceData {
    std::string name;
    double positionX = 0, positionY = 0;
};

struct SymbolInstanceData {
    std::string SYMBOL_name;
    std::string Instance_Name;
    std::shared_ptr<const SpriteInstanceData> bitmap;
    std::optional<std::string> symbolType;
    int firstFrame = 0;
    std::optional<std::string> loop;
    std::shared_ptr<const Matrix3DData> Matrix3D;
    std::optional<ColorData> color;
    std::optional<FilterData> filters;
};

struct ElementData {
    std::shared_ptr<const SymbolInstanceData> SYMBOL_Instance;
    // Only until the library's preprocessing turns it into a bitmap-symbol instance.
    std::shared_ptr<const SpriteInstanceData> ATLAS_SPRITE_instance;
};

struct FrameData {
    int index = 0;
    int duration = 0;
    std::optional<std::string> name;
    std::vector<ElementData> elements;
};

// Which keyframe covers a timeline frame, kept as intervals (a keyframe lasting a thousand
// frames is one entry, not a thousand). Where keyframes overlap the later one in the list wins.
class FrameMap {
public:
    static FrameMap build(const std::vector<FrameData>& frames);
    // Index into the layer's Frames of the keyframe covering frame, or -1.
    int find(int frame) const;

private:
    struct Span {
        int start;
        int end;  // exclusive
        int keyframe;
    };
    std::vector<Span> spans_;
};

struct LayerData {
    std::string Layer_name;
    std::vector<FrameData> Frames;
    std::optional<FrameMap> frameMap;
};

struct TimelineData {
    std::vector<LayerData> LAYERS;
    bool sortedForRender = false;
};

struct SymbolData {
    std::string SYMBOL_name;
    TimelineData TIMELINE;
};

struct AnimationData {
    std::shared_ptr<SymbolData> ANIMATION;
    std::vector<std::shared_ptr<SymbolData>> Symbols;
    // metadata.framerate when present.
    std::optional<double> framerate;
};

struct SpriteData {
    std::string name;
    double x = 0, y = 0, w = 0, h = 0;
    bool rotated = false;
};

struct AtlasData {
    std::vector<SpriteData> SPRITES;
};

// Reading the parsed documents. Each gives the records or a message naming the first problem
// ("ANIMATION.TIMELINE.LAYERS[0].Frames[2]: duration is negative").
struct AnimationRead {
    std::optional<AnimationData> data;
    std::string error;
};
struct AtlasRead {
    std::optional<AtlasData> data;
    std::string error;
};
AnimationRead readAnimationData(const Dynamic& document);
AtlasRead readAtlasData(const Dynamic& document);
