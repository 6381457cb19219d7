#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class Texture;

// A linked GL program. The vertex attributes the renderer feeds are found by name:
//   openfl_Position (vec4), openfl_TextureCoord (vec2), openfl_ColorMultiplier (vec4),
//   openfl_ColorOffset (vec4, 0..255 units), openfl_Alpha (float)
// and the framework-level aliases alpha, colorMultiplier, colorOffset. When a program declares
// an alias, the alias carries the sprite's values and the openfl_ one gets the neutral constant,
// so shaders that multiply both still see the sprite's values once.
// Uniforms the renderer sets when present: openfl_Matrix (mat4), openfl_TextureSize (vec2),
// bitmap (sampler on unit 0), openfl_HasColorTransform and hasColorTransform (bool).
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; on failure returns false, fills log and leaves the program invalid.
    bool build(const std::string& vertexSource, const std::string& fragmentSource, std::string* log = nullptr);
    bool valid() const { return program_ != 0; }
    unsigned id() const { return program_; }
    void use();

    // -1 when the program has no such active uniform/attribute.
    int uniformLocation(const std::string& name);
    int attribLocation(const std::string& name) const;
    bool hasUniform(const std::string& name) { return uniformLocation(name) >= 0; }

    // Setters bind the program; unknown names are ignored (returns false).
    bool setInt(const std::string& name, int v);
    bool setBool(const std::string& name, bool v) { return setInt(name, v ? 1 : 0); }
    bool setFloat(const std::string& name, float v);
    bool setVec2(const std::string& name, float x, float y);
    bool setVec3(const std::string& name, float x, float y, float z);
    bool setVec4(const std::string& name, float x, float y, float z, float w);
    bool setMat4(const std::string& name, const float* m16);
    // Arrays: components per element 1..4 (float) or 1..4 (int/bool).
    bool setFloatArray(const std::string& name, const std::vector<float>& values, int components = 1);
    bool setIntArray(const std::string& name, const std::vector<int>& values, int components = 1);
    // Binds texture to the given unit (1 and up; 0 is the sprite's own bitmap) and points the sampler at it.
    bool setSampler(const std::string& name, Texture& texture, int unit, bool smooth = true);

    // Active uniforms with their GL types (for name-based lookup by script-facing shader classes).
    struct UniformInfo {
        int location;
        unsigned type;
        int size;
    };
    const std::unordered_map<std::string, UniformInfo>& uniforms() const { return uniforms_; }

    // Attribute locations resolved at link time (renderer use).
    struct Attributes {
        int position = -1, texCoord = -1, colorMultiplier = -1, colorOffset = -1, alpha = -1;
        int aliasAlpha = -1, aliasColorMultiplier = -1, aliasColorOffset = -1;
        int premultiplied = -1;     // the engine's lean program only
        int colorSwap = -1;         // the engine's colour-swap program only
        int positionTexCoord = -1;  // x, y, u, v in one: the engine's lean program only
        // The point program's (see PointSprites).
        int pointCentre = -1, pointInverse = -1, pointTexOrigin = -1, pointTexDown = -1;
    };
    const Attributes& attributes() const { return attributes_; }

    // Locations of the uniforms the renderer sets on every batch (-1: absent).
    struct StandardUniforms {
        int matrix = -1, bitmap = -1, textureSize = -1, hasColorTransform = -1, aliasHasColorTransform = -1;
    };
    const StandardUniforms& standardUniforms() const { return standard_; }

    // The engine's own sprite program (colour transform and alpha, premultiplied output).
    static ShaderProgram* defaultProgram();
    // A leaner program for quads without colour offsets (tint and alpha only).
    static ShaderProgram* plainProgram();
    // Small plain sprites drawn as points (PointSprites); invalid without GLSL 1.30.
    static ShaderProgram* pointProgram();
    // The default program's colour followed by the blend modes fixed blending cannot draw alone
    // (see Renderer).
    static ShaderProgram* blendProgram();
    // The default program's colour with the hue shift each vertex carries (DrawVertex::colorSwap).
    static ShaderProgram* colorSwapProgram();
    static const char* defaultVertexSource();
    static const char* defaultFragmentSource();

private:
    void release();
    unsigned program_ = 0;
    std::unordered_map<std::string, UniformInfo> uniforms_;
    std::unordered_map<std::string, int> attributeLocations_;
    Attributes attributes_;
    StandardUniforms standard_;
};
