#pragma once

#include <optional>
#include <string>

#include "flixel/shaders/FlxGraphicsShader.h"

// A graphics shader built at run time from a mod's sources; an absent or empty source means the
// standard stage.
class FlxRuntimeShader : public FlxGraphicsShader {
public:
    explicit FlxRuntimeShader(const std::optional<std::string>& fragmentSource = std::nullopt,
                              const std::optional<std::string>& vertexSource = std::nullopt,
                              int glslVersion = GraphicsShaderSource::DEFAULT_GLSL_VERSION);
    ~FlxRuntimeShader() override;
};
