#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gfx/FlxShader.h"
#include "gfx/GraphicsShaderSource.h"

class BitmapData;

// The shader kind a sprite (or a camera filter) is drawn with when it carries one: sources in the
// platform's style (`#pragma header`, `flixel_texture2D`, ...) made complete by
// GraphicsShaderSource, and uniform values kept by name on this object, so they can be set
// before the program exists and survive a rebuild. Values go to GL only when they changed.
//
// A source that does not compile logs the compiler's message once; the sprite then draws as if
// it had no shader.
class FlxGraphicsShader : public FlxShader {
public:
    // The standard stages.
    FlxGraphicsShader();
    // Either source may be empty for the standard stage.
    FlxGraphicsShader(const std::string& fragmentSource, const std::string& vertexSource,
                      int glslVersion = GraphicsShaderSource::DEFAULT_GLSL_VERSION);
    ~FlxGraphicsShader() override;

    int glslVersion() const { return glslVersion_; }

    // Setters on a name the sources do not declare only warn (once per name).
    void setFloat(const std::string& name, double value);
    void setFloatArray(const std::string& name, const std::vector<double>& values);
    void setInt(const std::string& name, int value);
    void setIntArray(const std::string& name, const std::vector<int>& values);
    void setBool(const std::string& name, bool value);
    void setBoolArray(const std::string& name, const std::vector<bool>& values);
    // Null unbinds. smooth picks linear filtering for the image.
    void setSampler2D(const std::string& name, std::shared_ptr<BitmapData> bitmap, bool smooth = true);

    // Nothing for an undeclared name (with the warning) or a value never set.
    std::optional<double> getFloat(const std::string& name);
    std::optional<std::vector<double>> getFloatArray(const std::string& name);
    std::optional<int> getInt(const std::string& name);
    std::optional<std::vector<int>> getIntArray(const std::string& name);
    std::optional<bool> getBool(const std::string& name);
    std::optional<std::vector<bool>> getBoolArray(const std::string& name);
    std::shared_ptr<BitmapData> getSampler2D(const std::string& name);

    // Whether the sources declare a uniform of that name (no warning).
    bool hasParameter(const std::string& name) const { return index_.count(name) != 0; }
    const std::vector<GraphicsShaderSource::Uniform>& declaredUniforms() const { return declared_; }

    void applyUniforms(ShaderProgram& program) override;

protected:
    void prepareSources(std::string& vertex, std::string& fragment) override;
    void onBuildFailed(const std::string& log) override;

private:
    struct Parameter {
        GraphicsShaderSource::Uniform decl;
        bool hasValue = false;
        bool dirty = false;
        std::vector<double> values;  // as given, for the getters
        std::vector<float> floats;   // as uploaded (float and matrix kinds)
        std::vector<int> ints;       // as uploaded (int and bool kinds)
        std::shared_ptr<BitmapData> bitmap;
        bool smooth = true;
    };

    void init(const std::string& fragmentSource, const std::string& vertexSource);
    // The parameter, or null after one warning per name and kind of access.
    Parameter* find(const std::string& name, const char* kind);
    void store(const std::string& name, const char* kind, std::vector<double> values);

    int glslVersion_ = GraphicsShaderSource::DEFAULT_GLSL_VERSION;
    std::vector<GraphicsShaderSource::Uniform> declared_;
    std::vector<Parameter> params_;
    std::unordered_map<std::string, size_t> index_;
    std::unordered_set<std::string> warned_;
    unsigned uploadedProgram_ = 0;
    bool reportedFailure_ = false;
};
