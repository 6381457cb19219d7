/*
 * Builds a graphics shader from optional fragment and vertex source text and registers the class
 * for reflection, so that dynamic callers can construct it from a loose argument list.
 */
#include "flixel/FlxRuntimeShader.h"

#include "core/ClassBuilder.h"

FlxRuntimeShader::FlxRuntimeShader(const std::optional<std::string>& fragmentSource,
                                   const std::optional<std::string>& vertexSource, int glslVersion)
    : FlxGraphicsShader(fragmentSource.value_or(std::string()), vertexSource.value_or(std::string()), glslVersion)
{
}

FlxRuntimeShader::~FlxRuntimeShader() = default;

REFLECT_CLASS(FlxRuntimeShader, "flixel.addons.display.FlxRuntimeShader", FlxGraphicsShader)
    .factory([](std::vector<Dynamic>& a) {
        // A missing or null argument becomes nullopt, which the constructor then passes on as an
        // empty string.
        auto text = [&](size_t i) -> std::optional<std::string> {
            if (i < a.size() && !a[i].isNull())
                return a[i].toString();
            return std::nullopt;
        };
        const int version = a.size() > 2 && !a[2].isNull() ? a[2].toInt() : GraphicsShaderSource::DEFAULT_GLSL_VERSION;
        return std::make_shared<FlxRuntimeShader>(text(0), text(1), version);
    });
