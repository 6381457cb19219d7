/*
 * Keeps a table of shader parameters by name, built from the uniforms the sources declare, and
 * feeds their values to the GL program at draw time. Setters only write to the table: store()
 * converts numbers to the declared type and marks them dirty, setSampler2D() holds the bitmap.
 * applyUniforms() later sends what changed, or everything when the program is a new one. Getters
 * read back the values as they were set, not as they were converted. The reflection tables at the
 * end offer the numeric calls to scripts and tie ShaderFilter to this class.
 */
#include "flixel/shaders/FlxGraphicsShader.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "gfx/BitmapData.h"
#include "gfx/ShaderProgram.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

using BaseType = GraphicsShaderSource::BaseType;

// Uniforms the renderer feeds itself; values set by name for them would only be overwritten.
bool isRendererUniform(const std::string& name) {
    // rfind with start 0 is a prefix test: openfl_Matrix matches, my_openfl_Matrix does not. Such
    // names can still be set and read back; applyUniforms just skips them.
    return name == "bitmap" || name == "hasColorTransform" || name == "hasTransform" || name.rfind("openfl_", 0) == 0;
}

// The uniforms a pair of sources declares, in declaration order, vertex stage first. Every note
// and receptor makes a shader from the same sources, and reading the declarations costs far more
// than the rest of a sprite's making; sources are few, so the answers are kept (game thread only).
const std::vector<GraphicsShaderSource::Uniform>& uniformsOf(const std::string& vertex, const std::string& fragment,
                                                             int glslVersion) {
    // Callers hold a reference to an entry. An unordered_map keeps its elements in place when it
    // grows, and nothing is erased here, so the reference stays valid.
    static std::unordered_map<std::string, std::vector<GraphicsShaderSource::Uniform>> known;
    std::string key = std::to_string(glslVersion);
    // The zero byte marks where one part ends. Without it the pairs "ab" + "c" and "a" + "bc"
    // would share a key and one shader would get the other's uniforms.
    key += '\0';
    key += vertex;
    key += '\0';
    key += fragment;
    auto it = known.find(key);
    if (it != known.end()) return it->second;
    std::vector<GraphicsShaderSource::Uniform> found;
    // Declarations are read from the assembled text, put together the same way as in
    // prepareSources, so the table matches the program that gets built.
    for (const std::string& stage : {GraphicsShaderSource::assembleVertex(vertex, glslVersion),
                                     GraphicsShaderSource::assembleFragment(fragment, glslVersion)}) {
        for (auto& u : GraphicsShaderSource::declaredUniforms(stage)) {
            // A uniform declared in both stages is one uniform to GL, so it is listed once, with
            // the vertex stage's declaration.
            const bool seen = std::any_of(found.begin(), found.end(), [&](const auto& f) { return f.name == u.name; });
            if (!seen) found.push_back(std::move(u));
        }
    }
    return known.emplace(std::move(key), std::move(found)).first->second;
}

}  // namespace

// Empty sources make init fall back to the default vertex and fragment sources.
FlxGraphicsShader::FlxGraphicsShader() { init("", ""); }

FlxGraphicsShader::FlxGraphicsShader(const std::string& fragmentSource, const std::string& vertexSource,
                                     int glslVersion)
    : glslVersion_(glslVersion) {
    // Runs after glslVersion_ is set, since init assembles the sources and looks up their uniforms
    // for that version.
    init(fragmentSource, vertexSource);
}

FlxGraphicsShader::~FlxGraphicsShader() = default;

void FlxGraphicsShader::init(const std::string& fragmentSource, const std::string& vertexSource) {
    std::string vertex = vertexSource.empty() ? std::string(GraphicsShaderSource::defaultVertexSource()) : vertexSource;
    std::string fragment =
        fragmentSource.empty() ? std::string(GraphicsShaderSource::defaultFragmentSource()) : fragmentSource;

    // Parameters come from what the sources declare (as the platform does), not from what the
    // compiler keeps: a declared uniform the program optimised away is still a known name.
    declared_.clear();
    for (const GraphicsShaderSource::Uniform& u : uniformsOf(vertex, fragment, glslVersion_)) {
        if (index_.count(u.name)) continue;
        // The size before the push is the slot the parameter is about to take. Positions are
        // stored rather than pointers because params_ may move its elements while growing;
        // removing or reordering entries would break find().
        index_.emplace(u.name, params_.size());
        Parameter p;
        p.decl = u;
        params_.push_back(std::move(p));
        declared_.push_back(u);
    }
    // The sources go on unassembled, as prepareSources does the assembling; passing assembled text
    // here would assemble it twice. They are moved last because uniformsOf still reads them above.
    setSources(std::move(vertex), std::move(fragment));
}

void FlxGraphicsShader::prepareSources(std::string& vertex, std::string& fragment) {
    vertex = GraphicsShaderSource::assembleVertex(vertex, glslVersion_);
    fragment = GraphicsShaderSource::assembleFragment(fragment, glslVersion_);
}

void FlxGraphicsShader::onBuildFailed(const std::string& log) {
    // One report per shader object, so repeated failures do not fill the log.
    if (reportedFailure_) return;
    reportedFailure_ = true;
    trace("Shader failed to compile, drawing without it: " + log);
}

// Looks up a parameter for setters and getters alike, returning null for an undeclared name. The
// pointer leads into params_, so use it at once and do not keep it.
FlxGraphicsShader::Parameter* FlxGraphicsShader::find(const std::string& name, const char* kind) {
    auto it = index_.find(name);
    if (it != index_.end()) return &params_[it->second];
    // insert reports whether the key is new, so a script asking every frame logs once. The kind is
    // part of the key: setFloat and setInt on the same unknown name each log their own line.
    if (warned_.insert(std::string(kind) + ":" + name).second)
        trace(std::string("Shader ") + kind + " property \"" + name + "\" not found.");
    return nullptr;
}

// The common path of all numeric setters; ints and bools arrive as doubles. The declared type
// decides the conversion, not the setter used: setFloat with 2.7 on an int uniform uploads 2. Here
// kind only serves the log messages.
void FlxGraphicsShader::store(const std::string& name, const char* kind, std::vector<double> values) {
    Parameter* p = find(name, kind);
    if (!p) return;
    // These types have no numeric form to upload, so the call is dropped and any earlier value
    // stays. The "type:" prefix keeps this warning apart from the not-found ones in the same set.
    if (p->decl.baseType == BaseType::SAMPLER2D || p->decl.baseType == BaseType::OTHER) {
        if (warned_.insert(std::string("type:") + name).second)
            trace("Shader property \"" + name + "\" is a " + p->decl.glslType + ", not a " + kind + ".");
        return;
    }
    // GL refuses an upload longer than the uniform; extra values are kept for the getters only.
    const size_t capacity = static_cast<size_t>(p->decl.components) * static_cast<size_t>(p->decl.arraySize);
    // With 2 components and an array size of 3 the capacity is 6: eight values upload six, four
    // values upload four.
    const size_t upload = std::min(values.size(), capacity);
    if (p->decl.baseType == BaseType::INT || p->decl.baseType == BaseType::BOOL) {
        p->ints.resize(upload);
        for (size_t i = 0; i < upload; ++i) {
            // Casting NaN, infinity or an out-of-range double to int is undefined, so non-finite
            // input becomes 0 and the rest is clamped: 3e9 turns into 2147483647. For a bool, any
            // other non-zero number counts as 1, 0.5 included.
            const double v = std::isfinite(values[i]) ? values[i] : 0.0;
            p->ints[i] = p->decl.baseType == BaseType::BOOL
                             ? (v != 0.0 ? 1 : 0)
                             : static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
        }
    } else {
        // Matrices are stored here too, as a flat run of floats.
        p->floats.resize(upload);
        for (size_t i = 0; i < upload; ++i) p->floats[i] = static_cast<float>(values[i]);
    }
    // Moved only now, since the loops above read from it. The full list is kept as doubles, so
    // getters lose neither precision nor extra values.
    p->values = std::move(values);
    p->hasValue = true;
    // Tells the next applyUniforms to send the value, which happens once and not on every draw.
    p->dirty = true;
}

void FlxGraphicsShader::setFloat(const std::string& name, double value) { store(name, "float", {value}); }

void FlxGraphicsShader::setFloatArray(const std::string& name, const std::vector<double>& values) {
    store(name, "float[]", values);
}

void FlxGraphicsShader::setInt(const std::string& name, int value) { store(name, "int", {static_cast<double>(value)}); }

void FlxGraphicsShader::setIntArray(const std::string& name, const std::vector<int>& values) {
    // A double holds every 32-bit int exactly, so passing through store() loses nothing.
    store(name, "int[]", std::vector<double>(values.begin(), values.end()));
}

void FlxGraphicsShader::setBool(const std::string& name, bool value) { store(name, "bool", {value ? 1.0 : 0.0}); }

void FlxGraphicsShader::setBoolArray(const std::string& name, const std::vector<bool>& values) {
    std::vector<double> v;
    v.reserve(values.size());
    for (bool b : values) v.push_back(b ? 1.0 : 0.0);
    store(name, "bool[]", std::move(v));
}

void FlxGraphicsShader::setSampler2D(const std::string& name, std::shared_ptr<BitmapData> bitmap, bool smooth) {
    Parameter* p = find(name, "sampler2D");
    if (!p) return;
    if (p->decl.baseType != BaseType::SAMPLER2D) {
        if (warned_.insert(std::string("type:") + name).second)
            trace("Shader property \"" + name + "\" is a " + p->decl.glslType + ", not a sampler2D.");
        return;
    }
    // The parameter shares ownership, so the bitmap lives at least as long as it is set here.
    p->bitmap = std::move(bitmap);
    p->smooth = smooth;
    // Passing null unsets the sampler, and applyUniforms then skips it. The dirty flag is not
    // needed because samplers are bound again on every draw.
    p->hasValue = p->bitmap != nullptr;
}

std::optional<double> FlxGraphicsShader::getFloat(const std::string& name) {
    Parameter* p = find(name, "float");
    // The list may be empty although a value is set: after setFloatArray with no elements, or for
    // a sampler, whose value is its bitmap.
    if (!p || !p->hasValue || p->values.empty()) return std::nullopt;
    return p->values[0];
}

// Returns everything that was set, including values beyond what the uniform can hold. An empty
// list means an empty list was set; nullopt means nothing was set or the name is unknown.
std::optional<std::vector<double>> FlxGraphicsShader::getFloatArray(const std::string& name) {
    Parameter* p = find(name, "float[]");
    if (!p || !p->hasValue) return std::nullopt;
    return p->values;
}

std::optional<int> FlxGraphicsShader::getInt(const std::string& name) {
    Parameter* p = find(name, "int");
    if (!p || !p->hasValue || p->values.empty()) return std::nullopt;
    return static_cast<int>(p->values[0]);
}

std::optional<std::vector<int>> FlxGraphicsShader::getIntArray(const std::string& name) {
    Parameter* p = find(name, "int[]");
    if (!p || !p->hasValue) return std::nullopt;
    std::vector<int> out;
    out.reserve(p->values.size());
    for (double v : p->values) out.push_back(static_cast<int>(v));
    return out;
}

std::optional<bool> FlxGraphicsShader::getBool(const std::string& name) {
    Parameter* p = find(name, "bool");
    if (!p || !p->hasValue || p->values.empty()) return std::nullopt;
    // Reads the stored number whatever the declared type, so 0.5 set through setFloat reads as
    // true.
    return p->values[0] != 0.0;
}

std::optional<std::vector<bool>> FlxGraphicsShader::getBoolArray(const std::string& name) {
    Parameter* p = find(name, "bool[]");
    if (!p || !p->hasValue) return std::nullopt;
    std::vector<bool> out;
    out.reserve(p->values.size());
    for (double v : p->values) out.push_back(v != 0.0);
    return out;
}

std::shared_ptr<BitmapData> FlxGraphicsShader::getSampler2D(const std::string& name) {
    Parameter* p = find(name, "sampler2D");
    // Null both for an unknown name and for a sampler without a bitmap; only the unknown name is
    // logged.
    return p ? p->bitmap : nullptr;
}

// Call with the program about to draw. GL keeps uniform values inside the program between draws,
// so numbers are sent only when dirty or when the program's id differs from the last one seen.
void FlxGraphicsShader::applyUniforms(ShaderProgram& program) {
    // A rebuilt program starts with every uniform at zero: send everything again.
    const bool fresh = program.id() != uploadedProgram_;
    if (fresh) {
        uploadedProgram_ = program.id();
        // Drawn through this path the picture always carries the sprite's alpha and colour.
        program.setBool("hasTransform", true);
    }
    // Numbering starts at 1, which leaves unit 0 out of it. The unit advances only when a sampler
    // is really bound: if the first bitmap is disposed, the second sampler gets unit 1.
    int unit = 1;
    for (Parameter& p : params_) {
        if (!p.hasValue || isRendererUniform(p.decl.name)) continue;
        switch (p.decl.baseType) {
            case BaseType::SAMPLER2D:
                // Texture units are shared by every program, so samplers are bound on every draw.
                if (p.bitmap && !p.bitmap->disposed() && p.bitmap->width() > 0)
                    program.setSampler(p.decl.name, p.bitmap->texture(), unit++, p.smooth);
                break;
            case BaseType::FLOAT:
                // An empty list sends nothing, so the program keeps the value it already had.
                if ((p.dirty || fresh) && !p.floats.empty())
                    program.setFloatArray(p.decl.name, p.floats, p.decl.components);
                break;
            case BaseType::INT:
            // GL accepts integer uploads for bool uniforms, so both types share the ints list that
            // store() filled.
            case BaseType::BOOL:
                if ((p.dirty || fresh) && !p.ints.empty()) program.setIntArray(p.decl.name, p.ints, p.decl.components);
                break;
            case BaseType::MATRIX:
                // setMat4 gets a bare pointer without a length, so the list must hold all sixteen
                // floats before it is handed over.
                if ((p.dirty || fresh) && p.decl.components == 16 && p.floats.size() >= 16)
                    program.setMat4(p.decl.name, p.floats.data());
                break;
            case BaseType::OTHER:
                break;
        }
        // Cleared whether or not something was sent. A later program still gets the value, because
        // fresh overrides the flag.
        p.dirty = false;
    }
}

namespace {

Dynamic optionalToDynamic(const std::optional<double>& v) { return v ? Dynamic(*v) : Dynamic(); }

// Lets scripts pass a single number where a list is expected: 0.5 becomes a list of one. Null
// gives an empty list.
std::vector<double> numbersOf(const Dynamic& v) {
    std::vector<double> out;
    if (v.isArray()) {
        for (const Dynamic& e : v.asArray()) out.push_back(e.toFloat());
    } else if (!v.isNull()) {
        out.push_back(v.toFloat());
    }
    return out;
}

template <class T> Dynamic listToDynamic(const std::optional<std::vector<T>>& v) {
    // Keeps "nothing set" apart from an empty list, which converts to an empty array.
    if (!v) return Dynamic();
    return DynamicConvert<std::vector<T>>::toDynamic(*v);
}

}  // namespace

// Each entry takes the uniform's name as argument 0 and, for setters, the value as argument 1.
// Arguments are converted here, so the C++ methods see plain types; setters answer with an empty
// Dynamic.
REFLECT_CLASS(FlxGraphicsShader, "flixel.graphics.tile.FlxGraphicsShader")
    .methodFn("setFloat", 2,
              [](FlxGraphicsShader& s, std::vector<Dynamic>& a) {
                  s.setFloat(argAt(a, 0).toString(), argAt(a, 1).toFloat());
                  return Dynamic();
              })
    .methodFn("setFloatArray", 2,
              [](FlxGraphicsShader& s, std::vector<Dynamic>& a) {
                  s.setFloatArray(argAt(a, 0).toString(), numbersOf(argAt(a, 1)));
                  return Dynamic();
              })
    .methodFn("setInt", 2,
              [](FlxGraphicsShader& s, std::vector<Dynamic>& a) {
                  s.setInt(argAt(a, 0).toString(), argAt(a, 1).toInt());
                  return Dynamic();
              })
    .methodFn("setIntArray", 2,
              [](FlxGraphicsShader& s, std::vector<Dynamic>& a) {
                  const auto n = numbersOf(argAt(a, 1));
                  // Fractions are cut toward zero on the way to int: 2.9 becomes 2.
                  s.setIntArray(argAt(a, 0).toString(), std::vector<int>(n.begin(), n.end()));
                  return Dynamic();
              })
    .methodFn("setBool", 2,
              [](FlxGraphicsShader& s, std::vector<Dynamic>& a) {
                  s.setBool(argAt(a, 0).toString(), argAt(a, 1).toBool());
                  return Dynamic();
              })
    .methodFn("setBoolArray", 2,
              [](FlxGraphicsShader& s, std::vector<Dynamic>& a) {
                  std::vector<bool> v;
                  // Only a real array is read; unlike numbersOf, a single value is not wrapped and
                  // leaves the list empty.
                  if (argAt(a, 1).isArray()) {
                      for (const Dynamic& e : argAt(a, 1).asArray()) v.push_back(e.toBool());
                  }
                  s.setBoolArray(argAt(a, 0).toString(), v);
                  return Dynamic();
              })
    .methodFn("getFloat", 1,
              [](FlxGraphicsShader& s, std::vector<Dynamic>& a) {
                  return optionalToDynamic(s.getFloat(argAt(a, 0).toString()));
              })
    .methodFn("getFloatArray", 1,
              [](FlxGraphicsShader& s, std::vector<Dynamic>& a) {
                  return listToDynamic(s.getFloatArray(argAt(a, 0).toString()));
              })
    .methodFn("getInt", 1,
              [](FlxGraphicsShader& s, std::vector<Dynamic>& a) {
                  auto v = s.getInt(argAt(a, 0).toString());
                  // Tests the optional and not the number, so a stored 0 is returned as 0 and not
                  // as an empty value.
                  return v ? Dynamic(*v) : Dynamic();
              })
    .methodFn("getIntArray", 1,
              [](FlxGraphicsShader& s, std::vector<Dynamic>& a) {
                  return listToDynamic(s.getIntArray(argAt(a, 0).toString()));
              })
    .methodFn("getBool", 1,
              [](FlxGraphicsShader& s, std::vector<Dynamic>& a) {
                  auto v = s.getBool(argAt(a, 0).toString());
                  // The same holds for false: it comes back as false, while an unset uniform gives
                  // an empty value.
                  return v ? Dynamic(*v) : Dynamic();
              })
    .methodFn("getBoolArray", 1, [](FlxGraphicsShader& s, std::vector<Dynamic>& a) {
        return listToDynamic(s.getBoolArray(argAt(a, 0).toString()));
    });

namespace {

// Shaders are reached through the framework's shader classes, which carry the names.
Dynamic filterShaderValue(const std::shared_ptr<FlxShader>& shader) {
    // Hands the shader out under its FlxGraphicsShader type, so scripts can call the setters
    // registered above. A null shader or one of another class gives an empty value.
    if (auto graphics = std::dynamic_pointer_cast<FlxGraphicsShader>(shader)) return dynamicOf(graphics);
    return {};
}

}  // namespace

// ShaderFilter is declared beside FlxShader, a floor below; by name it carries the framework's
// shader classes, which live here.
REFLECT_CLASS(ShaderFilter, "openfl.filters.ShaderFilter")
    .factory([](std::vector<Dynamic>& a) {
        // The argument is optional; the empty check keeps a[0] from being read when the filter is
        // made without a shader.
        return std::make_shared<ShaderFilter>(dynamicShared<FlxGraphicsShader>(a.empty() ? Dynamic() : a[0]));
    })
    .propertyFn(
        "shader", [](ShaderFilter& f) { return filterShaderValue(f.shader); },
        [](ShaderFilter& f, const Dynamic& v) { f.shader = dynamicShared<FlxGraphicsShader>(v); });
