#pragma once

#include <memory>
#include <string>

#include "gfx/ShaderProgram.h"

// Base of every shader a sprite or camera can carry. It holds the sources and builds them into a
// program the first time the renderer needs it (a GL context exists by then). Subclasses add the
// framework's standard header and name-based uniform access.
class FlxShader {
public:
    FlxShader() = default;
    FlxShader(std::string vertexSource, std::string fragmentSource);
    virtual ~FlxShader() = default;

    // Replaces the sources; the program is rebuilt on next use.
    void setSources(std::string vertexSource, std::string fragmentSource);
    const std::string& vertexSource() const { return vertexSource_; }
    const std::string& fragmentSource() const { return fragmentSource_; }

    // The built program, or nullptr when it failed to build (the renderer then uses its default).
    ShaderProgram* program();
    const std::string& buildLog() const { return buildLog_; }
    bool buildFailed() const { return failed_; }

    // Called by the renderer with this shader's program in use, just before a batch is drawn
    // with it: the place to upload uniform values and bind extra samplers.
    virtual void applyUniforms(ShaderProgram& program) { (void)program; }

protected:
    // Called once before building; subclasses can rewrite the sources (header insertion).
    virtual void prepareSources(std::string& vertex, std::string& fragment) {
        (void)vertex;
        (void)fragment;
    }
    // Called after a failed build, with the driver's log.
    virtual void onBuildFailed(const std::string& log);

private:
    std::string vertexSource_;
    std::string fragmentSource_;
    std::unique_ptr<ShaderProgram> program_;
    std::string buildLog_;
    bool failed_ = false;
    bool dirty_ = true;
};

// A camera filter running a shader over the camera's finished picture.
struct ShaderFilter {
    explicit ShaderFilter(std::shared_ptr<FlxShader> s = nullptr) : shader(std::move(s)) {}
    std::shared_ptr<FlxShader> shader;
};
