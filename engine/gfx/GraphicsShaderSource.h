#pragma once

#include <string>
#include <string_view>
#include <vector>

// The GLSL that mod shaders are written against: a standard header per stage (the varyings, the
// sampler `bitmap`, `openfl_TextureSize`, `hasTransform`, `hasColorTransform` and the sampling
// function `flixel_texture2D` that applies the sprite's alpha and colour transform) and a
// standard body, spliced in where a source says `#pragma header` and `#pragma body`. The
// attribute and uniform names are the ones ShaderProgram and the renderer feed.
class GraphicsShaderSource {
public:
    static constexpr int DEFAULT_GLSL_VERSION = 120;

    static std::string_view vertexHeader();
    static std::string_view vertexBody();
    static std::string_view fragmentHeader();
    static std::string_view fragmentBody();
    // The stages a shader gets when it brings no source of its own (still with pragmas).
    static std::string_view defaultVertexSource();
    static std::string_view defaultFragmentSource();

    // Expands the pragmas and puts the version line in front, unless the source has its own.
    static std::string assembleVertex(std::string_view source, int glslVersion = DEFAULT_GLSL_VERSION);
    static std::string assembleFragment(std::string_view source, int glslVersion = DEFAULT_GLSL_VERSION);

    enum class BaseType { FLOAT, INT, BOOL, SAMPLER2D, MATRIX, OTHER };
    struct Uniform {
        std::string name;
        std::string glslType;  // as written: float, vec3, bvec2, sampler2D, mat4...
        BaseType baseType = BaseType::OTHER;
        int components = 1;  // per element: vecN, ivecN, bvecN give N; matN gives N*N
        int arraySize = 1;   // 1 for a plain uniform
    };
    // The uniforms a source declares, comments ignored, in order of appearance.
    static std::vector<Uniform> declaredUniforms(std::string_view source);

private:
    static std::string assemble(std::string_view source, std::string_view header, std::string_view body,
                                int glslVersion);
};
