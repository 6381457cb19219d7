/*
 * Turns optional sources into the plain strings FlxGraphicsShader takes, and registers a factory
 * that builds the shader from Dynamic arguments.
 */
#include "flixel/shaders/FlxRuntimeShader.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"

FlxRuntimeShader::FlxRuntimeShader(const std::optional<std::string>& fragmentSource,
                                   const std::optional<std::string>& vertexSource, int glslVersion)
    : FlxGraphicsShader(fragmentSource.value_or(std::string()), vertexSource.value_or(std::string()), glslVersion) {}

FlxRuntimeShader::~FlxRuntimeShader() = default;

REFLECT_CLASS(FlxRuntimeShader, "flixel.addons.display.FlxRuntimeShader", FlxGraphicsShader)
    .factory([](std::vector<Dynamic>& a) {
        // Slots are positional (fragment, vertex, version), so a vertex source has to sit in slot
        // 1 even when slot 0 carries none.
        return std::make_shared<FlxRuntimeShader>(optionalAt<std::string>(a, 0), optionalAt<std::string>(a, 1),
                                                  intOr(a, 2, GraphicsShaderSource::DEFAULT_GLSL_VERSION));
    });
