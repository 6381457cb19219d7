/*
 * Builds a shader's sources into a program on demand and remembers the outcome until setSources()
 * marks them dirty again.
 */
#include "gfx/FlxShader.h"

#include "core/Log.h"

FlxShader::FlxShader(std::string vertexSource, std::string fragmentSource)
    : vertexSource_(std::move(vertexSource)), fragmentSource_(std::move(fragmentSource)) {}

void FlxShader::setSources(std::string vertexSource, std::string fragmentSource) {
    vertexSource_ = std::move(vertexSource);
    fragmentSource_ = std::move(fragmentSource);
    dirty_ = true;
    failed_ = false;
}

ShaderProgram* FlxShader::program() {
    if (dirty_) {
        // Cleared before building, so a broken shader is not rebuilt and logged on every draw.
        dirty_ = false;
        // Working copies: prepareSources() may rewrite them, and a rebuild must start from the
        // untouched sources.
        std::string vertex = vertexSource_.empty() ? ShaderProgram::defaultVertexSource() : vertexSource_;
        std::string fragment = fragmentSource_.empty() ? ShaderProgram::defaultFragmentSource() : fragmentSource_;
        prepareSources(vertex, fragment);
        if (!program_) program_ = std::make_unique<ShaderProgram>();
        buildLog_.clear();
        failed_ = !program_->build(vertex, fragment, &buildLog_);
        if (failed_) onBuildFailed(buildLog_);
    }
    return failed_ || !program_ ? nullptr : program_.get();
}

void FlxShader::onBuildFailed(const std::string& log) { trace("Shader failed to build: " + log); }
