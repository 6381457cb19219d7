/*
 * Compiles and links GLSL sources into GL programs, looks up their uniforms and attributes, and
 * builds the shared programs that the sources below describe. A build first releases the previous
 * program, then compiles both stages, links them and fills the name tables; the setters read those
 * tables and bind the program before writing a value. The program bound last is remembered in one
 * variable for all objects, so that repeated use() calls cost no GL call. The shared programs are
 * built on the first call of their accessor, which needs a current GL context.
 */
#include "gfx/ShaderProgram.h"

#include <epoxy/gl.h>

#include "sys/Window.h"

#include "gfx/Texture.h"

namespace {

// Name of the program last bound through use(), 0 for none. It is one value for the whole process
// and not per context, and a glUseProgram made elsewhere would leave it stale, so that use() could
// skip a bind that is needed.
unsigned& currentProgram() {
    static unsigned p = 0;
    return p;
}

// Compiles one stage and returns its shader name, which the caller must delete, or 0 on failure.
// Messages are appended to log, so the errors of both stages, and of a fallback build after them,
// can gather in one string. A null log drops them.
GLuint compileStage(GLenum kind, const std::string& source, std::string* log) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (log != nullptr) {
            GLint len = 0;
            glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
            // The length GL reports counts the terminating zero and is 0 when there is no message.
            // At least one byte is kept, so c_str() below always finds an end and cuts the surplus
            // zero off.
            std::string text2(size_t(len > 0 ? len : 1), '\0');
            glGetShaderInfoLog(shader, len, nullptr, text2.data());
            *log += (kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + std::string(text2.c_str());
        }
        // A shader that failed to compile still owns its name, so it is deleted here, and callers
        // have nothing to clean up when they get 0.
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

const char* DEFAULT_VERTEX = R"(#version 120
attribute vec4 openfl_Position;
attribute vec2 openfl_TextureCoord;
attribute vec4 openfl_ColorMultiplier;
attribute vec4 openfl_ColorOffset;
attribute float openfl_Alpha;
uniform mat4 openfl_Matrix;
varying vec2 openfl_TextureCoordv;
varying vec4 openfl_ColorMultiplierv;
varying vec4 openfl_ColorOffsetv;
varying float openfl_Alphav;
void main() {
    openfl_TextureCoordv = openfl_TextureCoord;
    openfl_ColorMultiplierv = openfl_ColorMultiplier;
    openfl_ColorOffsetv = openfl_ColorOffset / 255.0;
    openfl_Alphav = openfl_Alpha;
    gl_Position = openfl_Matrix * openfl_Position;
}
)";

// Textures hold premultiplied colour. A tint alone multiplies premultiplied colour directly;
// offsets apply to straight colour, so only then is the colour unpremultiplied and premultiplied
// again for the (ONE, ONE_MINUS_SRC_ALPHA) blend.
const char* DEFAULT_FRAGMENT = R"(#version 120
uniform sampler2D bitmap;
uniform bool openfl_HasColorTransform;
varying vec2 openfl_TextureCoordv;
varying vec4 openfl_ColorMultiplierv;
varying vec4 openfl_ColorOffsetv;
varying float openfl_Alphav;
void main() {
    vec4 color = texture2D(bitmap, openfl_TextureCoordv);
    if (openfl_HasColorTransform) {
        if (openfl_ColorOffsetv != vec4(0.0)) {
            if (color.a == 0.0) {
                gl_FragColor = vec4(0.0);
                return;
            }
            color = vec4(color.rgb / color.a, color.a);
            color = clamp(openfl_ColorOffsetv + color * openfl_ColorMultiplierv, 0.0, 1.0);
            color = vec4(color.rgb * color.a, color.a);
        } else {
            color *= openfl_ColorMultiplierv;
        }
    }
    gl_FragColor = color * openfl_Alphav;
}
)";

// Tint and alpha come folded into one multiplier of the premultiplied texel.
const char* PLAIN_VERTEX = R"(#version 120
attribute vec4 openfl_Position;
attribute vec2 openfl_TextureCoord;
attribute vec4 engine_Premultiplied;
uniform mat4 openfl_Matrix;
varying vec2 texCoord;
varying vec4 multiplier;
void main() {
    texCoord = openfl_TextureCoord;
    multiplier = engine_Premultiplied;
    gl_Position = openfl_Matrix * openfl_Position;
}
)";

// The same with the colour taken from one corner (a sprite's four corners always share it, and
// a software GL then sets up two interpolated components a triangle instead of six) and the
// position and texture coordinate fetched as one attribute.
const char* PLAIN_FLAT_VERTEX = R"(#version 130
in vec4 engine_PositionTexCoord;
in vec4 engine_Premultiplied;
uniform mat4 openfl_Matrix;
out vec2 texCoord;
flat out vec4 multiplier;
void main() {
    texCoord = engine_PositionTexCoord.zw;
    multiplier = engine_Premultiplied;
    // The view is a 2D affine map: only its first two rows and its translation count.
    vec2 p = openfl_Matrix[0].xy * engine_PositionTexCoord.x + openfl_Matrix[1].xy * engine_PositionTexCoord.y;
    gl_Position = vec4(p + openfl_Matrix[3].xy, 0.0, 1.0);
}
)";

// The multiplier is tint times alpha: a tint of (0.5, 1, 1, 1) at alpha 0.5 arrives as (0.25, 0.5,
// 0.5, 0.5), the result the default program gives when there are no offsets. Being flat, it comes
// from a single vertex of each triangle, so corners with different colours would not blend into
// each other here.
const char* PLAIN_FLAT_FRAGMENT = R"(#version 130
uniform sampler2D bitmap;
in vec2 texCoord;
flat in vec4 multiplier;
void main() {
    gl_FragColor = texture(bitmap, texCoord) * multiplier;
}
)";

// Small plain sprites as points (see PointSprites): the vertex is the sprite's centre, already
// in device coordinates, and each pixel finds its place in the sprite from gl_PointCoord.
const char* POINT_VERTEX = R"(#version 130
in vec3 engine_PointCentre;
in vec4 engine_PointInverse;
in vec4 engine_PointTexOrigin;
in vec2 engine_PointTexDown;
in vec4 engine_Premultiplied;
flat out vec4 inverse;
flat out vec4 texOrigin;
flat out vec2 texDown;
flat out vec4 multiplier;
void main() {
    inverse = engine_PointInverse;
    texOrigin = engine_PointTexOrigin;
    texDown = engine_PointTexDown;
    multiplier = engine_Premultiplied;
    gl_PointSize = engine_PointCentre.z;
    gl_Position = vec4(engine_PointCentre.xy, 0.0, 1.0);
}
)";

// inverse turns the offset from the point's centre into a place in the sprite, 0 to 1 on both
// axes. With inverse (1, 0, 0, 1), gl_PointCoord (0.75, 0.25) gives d = (0.25, 0.25) and f =
// (0.75, 0.75). With (2, 0, 0, 2), the right edge (1, 0.5) gives f = (1.5, 0.5) and is discarded:
// the square point may be larger than the sprite, and only the part inside the sprite is drawn.
const char* POINT_FRAGMENT = R"(#version 130
uniform sampler2D bitmap;
flat in vec4 inverse;
flat in vec4 texOrigin;
flat in vec2 texDown;
flat in vec4 multiplier;
void main() {
    // gl_PointCoord runs down the square; window pixels run up.
    vec2 d = vec2(gl_PointCoord.x - 0.5, 0.5 - gl_PointCoord.y);
    vec2 f = vec2(dot(inverse.xy, d), dot(inverse.zw, d)) + 0.5;
    if (f.x < 0.0 || f.y < 0.0 || f.x > 1.0 || f.y > 1.0) discard;
    gl_FragColor = texture(bitmap, texOrigin.xy + texOrigin.zw * f.x + texDown * f.y) * multiplier;
}
)";

// GLSL 1.20 partner of PLAIN_VERTEX. The multiplier is interpolated here, which gives the same
// colour as the flat version as long as all corners of a sprite carry the same one. A change to
// the colour formula belongs in both.
const char* PLAIN_FRAGMENT = R"(#version 120
uniform sampler2D bitmap;
varying vec2 texCoord;
varying vec4 multiplier;
void main() {
    gl_FragColor = texture2D(bitmap, texCoord) * multiplier;
}
)";

// Blend modes that fixed blending cannot express from the sprite's colour alone. The sprite's
// colour is found as by the default program; then by engine_BlendMode:
//   0 darken: the colour over white, so that the MIN equation leaves the backdrop where the
//     sprite is transparent (opaque alpha keeps the picture's alpha);
//   1 invert: the coverage in every channel, for (ONE_MINUS_DST_COLOR, ONE_MINUS_SRC_ALPHA);
//   2 difference, 3 hard light, 4 overlay: composed with the backdrop copied into
//     engine_Backdrop (x, y: its origin in target pixels; z, w: 1 / its texture size), written
//     without blending.
const char* BLEND_FRAGMENT = R"(#version 120
uniform sampler2D bitmap;
uniform sampler2D engine_Backdrop;
uniform vec4 engine_BackdropRect;
uniform int engine_BlendMode;
uniform bool openfl_HasColorTransform;
varying vec2 openfl_TextureCoordv;
varying vec4 openfl_ColorMultiplierv;
varying vec4 openfl_ColorOffsetv;
varying float openfl_Alphav;
vec3 hardLight(vec3 top, vec3 bottom) {
    vec3 low = 2.0 * top * bottom;
    vec3 high = 1.0 - 2.0 * (1.0 - top) * (1.0 - bottom);
    return mix(low, high, step(0.5, top));
}
void main() {
    vec4 color = texture2D(bitmap, openfl_TextureCoordv);
    if (openfl_HasColorTransform) {
        if (color.a > 0.0) {
            color = vec4(color.rgb / color.a, color.a);
            color = clamp(openfl_ColorOffsetv + color * openfl_ColorMultiplierv, 0.0, 1.0);
            color = vec4(color.rgb * color.a, color.a);
        }
    }
    color *= openfl_Alphav;
    if (engine_BlendMode == 0) {
        gl_FragColor = vec4(color.rgb + (1.0 - color.a), 1.0);
        return;
    }
    if (engine_BlendMode == 1) {
        gl_FragColor = vec4(color.a);
        return;
    }
    vec4 back = texture2D(engine_Backdrop, (gl_FragCoord.xy - engine_BackdropRect.xy) * engine_BackdropRect.zw);
    vec3 cs = color.a > 0.0 ? color.rgb / color.a : vec3(0.0);
    vec3 cb = back.a > 0.0 ? back.rgb / back.a : vec3(0.0);
    vec3 mixed;
    if (engine_BlendMode == 2) mixed = abs(cb - cs);
    else if (engine_BlendMode == 3) mixed = hardLight(cs, cb);
    else mixed = hardLight(cb, cs);
    vec3 rgb = color.a * (1.0 - back.a) * cs + color.a * back.a * mixed + (1.0 - color.a) * back.rgb;
    gl_FragColor = vec4(rgb, color.a + back.a * (1.0 - color.a));
}
)";

// The default program's colour, then a hue, saturation and brightness shift carried per vertex
// (see DrawVertex::colorSwap), so that sprites shifted differently still draw in one batch. The
// shift works on the premultiplied colour: hue and saturation are those of the straight colour,
// and the value scales linearly.
const char* COLOR_SWAP_VERTEX = R"(#version 120
attribute vec4 openfl_Position;
attribute vec2 openfl_TextureCoord;
attribute vec4 openfl_ColorMultiplier;
attribute vec4 openfl_ColorOffset;
attribute float openfl_Alpha;
attribute vec4 engine_ColorSwap;
uniform mat4 openfl_Matrix;
varying vec2 openfl_TextureCoordv;
varying vec4 openfl_ColorMultiplierv;
varying vec4 openfl_ColorOffsetv;
varying float openfl_Alphav;
varying vec4 engine_ColorSwapv;
void main() {
    openfl_TextureCoordv = openfl_TextureCoord;
    openfl_ColorMultiplierv = openfl_ColorMultiplier;
    openfl_ColorOffsetv = openfl_ColorOffset / 255.0;
    openfl_Alphav = openfl_Alpha;
    engine_ColorSwapv = engine_ColorSwap * vec4(1.0 / 30000.0, 1.0 / 10000.0, 1.0 / 1000.0, 1.0);
    gl_Position = openfl_Matrix * openfl_Position;
}
)";

// Hue is a fraction of a full turn and wraps through fract(): a stored hue shift of 10000 becomes
// 1/3 and turns pure red into pure green. Saturation is added and clamped, and value is scaled, so
// a stored -500 becomes -0.5 and halves it. The tiny e keeps greys and black from dividing by
// zero. A fourth component above 0.5 paints white those pixels of low alpha that have a visible
// texel three texels away; this needs openfl_TextureSize in texels, where a width of 300 gives a
// step of 0.01.
const char* COLOR_SWAP_FRAGMENT = R"(#version 120
uniform sampler2D bitmap;
uniform bool openfl_HasColorTransform;
uniform vec2 openfl_TextureSize;
varying vec2 openfl_TextureCoordv;
varying vec4 openfl_ColorMultiplierv;
varying vec4 openfl_ColorOffsetv;
varying float openfl_Alphav;
varying vec4 engine_ColorSwapv;
vec3 rgb2hsv(vec3 c) {
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = c.g >= c.b ? vec4(c.g, c.b, K.x, K.y) : vec4(c.b, c.g, K.w, K.z);
    vec4 q = c.r >= p.x ? vec4(c.r, p.y, p.z, p.x) : vec4(p.x, p.y, p.w, c.r);
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}
vec3 hsv2rgb(vec3 c) {
    vec4 K = vec4(1.0, 2.0 / 3.0, 1.0 / 3.0, 3.0);
    vec3 p = abs(fract(c.xxx + K.xyz) * 6.0 - K.www);
    return c.z * mix(K.xxx, clamp(p - K.xxx, 0.0, 1.0), c.y);
}
void main() {
    vec4 color = texture2D(bitmap, openfl_TextureCoordv);
    if (color.a == 0.0) {
        color = vec4(0.0);
    } else if (openfl_HasColorTransform) {
        color = vec4(color.rgb / color.a, color.a);
        color = clamp(openfl_ColorOffsetv + color * openfl_ColorMultiplierv, 0.0, 1.0);
        color = color.a > 0.0 ? vec4(color.rgb * color.a, color.a) * openfl_Alphav : vec4(0.0);
    } else {
        color *= openfl_Alphav;
    }
    vec3 hsv = rgb2hsv(color.rgb);
    hsv.x = hsv.x + engine_ColorSwapv.x;
    hsv.y = clamp(hsv.y + engine_ColorSwapv.y, 0.0, 1.0);
    hsv.z = hsv.z * (1.0 + engine_ColorSwapv.z);
    color = vec4(hsv2rgb(hsv), color.a);
    if (engine_ColorSwapv.w > 0.5 && color.a <= 0.5) {
        // Only the four points exactly three texels away are looked at.
        vec2 uv = openfl_TextureCoordv;
        vec2 step3 = 3.0 / openfl_TextureSize;
        if (texture2D(bitmap, vec2(uv.x + step3.x, uv.y)).a != 0.0
            || texture2D(bitmap, vec2(uv.x - step3.x, uv.y)).a != 0.0
            || texture2D(bitmap, vec2(uv.x, uv.y + step3.y)).a != 0.0
            || texture2D(bitmap, vec2(uv.x, uv.y - step3.y)).a != 0.0)
            color = vec4(1.0);
    }
    gl_FragColor = color;
}
)";

}  // namespace

// Goes through release(), so destroying an object after its window is gone makes no GL call.
ShaderProgram::~ShaderProgram() { release(); }

// Returns the object to its unbuilt state. It can be called repeatedly: once program_ is 0 there
// is nothing left to delete, and the tables are simply cleared again.
void ShaderProgram::release() {
    if (program_ != 0) {
        // GL keeps a deleted program alive while it is bound. Forgetting it here makes the next
        // use() of a built program really call glUseProgram, even if that program was given the
        // same name.
        if (currentProgram() == program_) currentProgram() = 0;
        // GL calls need a context, so without a current window the name is only forgotten.
        if (Window::current() != nullptr) glDeleteProgram(program_);
    }
    program_ = 0;
    uniforms_.clear();
    attributeLocations_.clear();
    attributes_ = Attributes();
    standard_ = StandardUniforms();
}

// Replaces whatever program the object held. The old one is released before the new sources are
// tried, so after a failure the object is empty and does not fall back to its earlier program.
bool ShaderProgram::build(const std::string& vertexSource, const std::string& fragmentSource, std::string* log) {
    release();
    GLuint vs = compileStage(GL_VERTEX_SHADER, vertexSource, log);
    GLuint fs = compileStage(GL_FRAGMENT_SHADER, fragmentSource, log);
    // Both stages have been compiled by now, so log holds the errors of both. If just one failed,
    // the other still has to be deleted.
    if (vs == 0 || fs == 0) {
        if (vs != 0) glDeleteShader(vs);
        if (fs != 0) glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Position at location 0 keeps drivers that want attribute 0 enabled happy.
    glBindAttribLocation(program, 0, "openfl_Position");
    glLinkProgram(program);
    // Attached shaders are only marked for deletion, and GL frees them together with the program.
    // This holds for a failed link too, where deleting the program below frees all three.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (log != nullptr) {
            GLint len = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
            std::string text(size_t(len > 0 ? len : 1), '\0');
            glGetProgramInfoLog(program, len, nullptr, text.data());
            *log += "link: " + std::string(text.c_str());
        }
        glDeleteProgram(program);
        return false;
    }
    // Set only after a successful link, so a nonzero program_ always names a linked program.
    program_ = program;

    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    // Only active uniforms are listed. One that is declared but does not affect the output may be
    // removed by the linker, and is then missing from the table just like a misspelt name.
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), sizeof name, &len, &size, &type, name);
        std::string n(name, size_t(len));
        // Arrays report "name[0]"; keep the plain name as the key.
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
        // The location is asked for with the name as GL reported it, while the key is the short
        // one: "weights[0]" is stored as "weights", the name callers pass to the array setters.
        uniforms_[n] = UniformInfo{glGetUniformLocation(program, name), type, size};
    }
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, GLuint(i), sizeof name, &len, &size, &type, name);
        attributeLocations_[std::string(name, size_t(len))] = glGetAttribLocation(program, name);
    }
    // Looked up once per build, so drawing code can use the fields without a search by name. A
    // field is -1 where the program has no such input; the flat plain program, for one, has
    // positionTexCoord but neither position nor texCoord.
    attributes_.position = attribLocation("openfl_Position");
    attributes_.texCoord = attribLocation("openfl_TextureCoord");
    attributes_.colorMultiplier = attribLocation("openfl_ColorMultiplier");
    attributes_.colorOffset = attribLocation("openfl_ColorOffset");
    attributes_.alpha = attribLocation("openfl_Alpha");
    // Second spellings of three inputs above. A shader may declare either name, so code that feeds
    // vertices has to consider both fields.
    attributes_.aliasAlpha = attribLocation("alpha");
    attributes_.aliasColorMultiplier = attribLocation("colorMultiplier");
    attributes_.aliasColorOffset = attribLocation("colorOffset");
    attributes_.premultiplied = attribLocation("engine_Premultiplied");
    attributes_.colorSwap = attribLocation("engine_ColorSwap");
    attributes_.positionTexCoord = attribLocation("engine_PositionTexCoord");
    attributes_.pointCentre = attribLocation("engine_PointCentre");
    attributes_.pointInverse = attribLocation("engine_PointInverse");
    attributes_.pointTexOrigin = attribLocation("engine_PointTexOrigin");
    attributes_.pointTexDown = attribLocation("engine_PointTexDown");
    // The same for uniforms: -1 marks one the program lacks, and GL silently ignores a glUniform
    // call made with location -1.
    standard_.matrix = uniformLocation("openfl_Matrix");
    standard_.bitmap = uniformLocation("bitmap");
    standard_.textureSize = uniformLocation("openfl_TextureSize");
    standard_.hasColorTransform = uniformLocation("openfl_HasColorTransform");
    standard_.aliasHasColorTransform = uniformLocation("hasColorTransform");
    return true;
}

// Binds the program unless it was the last one bound through here. On an unbuilt object program_
// is 0, so this binds no program at all.
void ShaderProgram::use() {
    if (currentProgram() != program_) {
        glUseProgram(program_);
        currentProgram() = program_;
    }
}

// Takes the plain name, without "[0]" for arrays, and returns -1 for a name that is not active.
int ShaderProgram::uniformLocation(const std::string& name) {
    auto it = uniforms_.find(name);
    return it == uniforms_.end() ? -1 : it->second.location;
}

int ShaderProgram::attribLocation(const std::string& name) const {
    auto it = attributeLocations_.find(name);
    return it == attributeLocations_.end() ? -1 : it->second;
}

// This and the setters below share one pattern. The lookup comes first, so an unknown name returns
// false and leaves the bound program alone; use() must come before the write, because glUniform
// acts on the bound program. As a side effect this program stays bound. True means that the name
// was found, not that GL accepted the type. The value stays with the program until it is set again
// or rebuilt.
bool ShaderProgram::setInt(const std::string& name, int v) {
    int loc = uniformLocation(name);
    if (loc < 0) return false;
    use();
    glUniform1i(loc, v);
    return true;
}

bool ShaderProgram::setFloat(const std::string& name, float v) {
    int loc = uniformLocation(name);
    if (loc < 0) return false;
    use();
    glUniform1f(loc, v);
    return true;
}

bool ShaderProgram::setVec2(const std::string& name, float x, float y) {
    int loc = uniformLocation(name);
    if (loc < 0) return false;
    use();
    glUniform2f(loc, x, y);
    return true;
}

bool ShaderProgram::setVec3(const std::string& name, float x, float y, float z) {
    int loc = uniformLocation(name);
    if (loc < 0) return false;
    use();
    glUniform3f(loc, x, y, z);
    return true;
}

bool ShaderProgram::setVec4(const std::string& name, float x, float y, float z, float w) {
    int loc = uniformLocation(name);
    if (loc < 0) return false;
    use();
    glUniform4f(loc, x, y, z, w);
    return true;
}

// Reads 16 floats in column order, since GL is told not to transpose: a 2D translation sits in
// m16[12] and m16[13], which the flat vertex shader reads as openfl_Matrix[3].xy.
bool ShaderProgram::setMat4(const std::string& name, const float* m16) {
    int loc = uniformLocation(name);
    if (loc < 0) return false;
    use();
    glUniformMatrix4fv(loc, 1, GL_FALSE, m16);
    return true;
}

// components is the size of one array element, 1 for float up to 4 for vec4, and must match the
// type declared in the shader. An empty list is refused, so the array keeps its earlier values.
bool ShaderProgram::setFloatArray(const std::string& name, const std::vector<float>& values, int components) {
    int loc = uniformLocation(name);
    if (loc < 0 || components < 1 || components > 4 || values.empty()) return false;
    use();
    // Counts elements, not floats: 6 values with 2 components are 3 vec2s. With 7 values the count
    // is still 3 and the last one is left out.
    GLsizei n = GLsizei(values.size() / size_t(components));
    switch (components) {
        case 1:
            glUniform1fv(loc, n, values.data());
            break;
        case 2:
            glUniform2fv(loc, n, values.data());
            break;
        case 3:
            glUniform3fv(loc, n, values.data());
            break;
        default:
            glUniform4fv(loc, n, values.data());
            break;
    }
    return true;
}

// Integer twin of setFloatArray, with the same checks and the same rounding down to whole
// elements.
bool ShaderProgram::setIntArray(const std::string& name, const std::vector<int>& values, int components) {
    int loc = uniformLocation(name);
    if (loc < 0 || components < 1 || components > 4 || values.empty()) return false;
    use();
    GLsizei n = GLsizei(values.size() / size_t(components));
    switch (components) {
        case 1:
            glUniform1iv(loc, n, values.data());
            break;
        case 2:
            glUniform2iv(loc, n, values.data());
            break;
        case 3:
            glUniform3iv(loc, n, values.data());
            break;
        default:
            glUniform4iv(loc, n, values.data());
            break;
    }
    return true;
}

// Binds texture to the given unit and points the sampler at it. The uniform stores the unit number
// and not the texture, so the texture has to stay bound to that unit until the draw.
bool ShaderProgram::setSampler(const std::string& name, Texture& texture, int unit, bool smooth) {
    int loc = uniformLocation(name);
    // Unit 0 is refused. It is the unit a sampler such as bitmap reads until it is told otherwise,
    // so an extra texture there would replace the sprite's own.
    if (loc < 0 || unit < 1) return false;
    use();
    texture.bindWithFilter(smooth, unit);
    glUniform1i(loc, unit);
    return true;
}

namespace {

// The engine's own programs are built once, on first use, in the context current then. Where
// the first sources do not build, the fallback ones are tried; with none, the program stays
// invalid and its callers draw without it.
ShaderProgram* builtOnce(const char* vertex, const char* fragment, const char* fallbackVertex = nullptr,
                         const char* fallbackFragment = nullptr) {
    // Callers keep the pointer in a static and it is not deleted here, so no destructor runs for
    // it at exit. It is never null, even when nothing could be built.
    auto* program = new ShaderProgram();
    std::string log;
    // The second build starts with release(), so nothing of the first attempt remains. Its result
    // needs no check: the program is then either usable or invalid, which is all a caller can see,
    // as log ends with this function.
    if (!program->build(vertex, fragment, &log) && fallbackVertex != nullptr)
        program->build(fallbackVertex, fallbackFragment, &log);
    return program;
}

}  // namespace

// The static is initialised on the first call only. A failed build is therefore not tried again,
// and later calls return the same invalid program.
ShaderProgram* ShaderProgram::defaultProgram() {
    static ShaderProgram* program = builtOnce(DEFAULT_VERTEX, DEFAULT_FRAGMENT);
    return program;
}

// The two variants take different vertex input: the first reads position and texture coordinate
// from engine_PositionTexCoord, the fallback from two separate attributes. Whichever of those
// locations is not -1 tells which variant was built.
ShaderProgram* ShaderProgram::plainProgram() {
    // Contexts without GLSL 1.30 keep the interpolated colour.
    static ShaderProgram* program = builtOnce(PLAIN_FLAT_VERTEX, PLAIN_FLAT_FRAGMENT, PLAIN_VERTEX, PLAIN_FRAGMENT);
    return program;
}

// The size written to gl_PointSize counts only while GL_PROGRAM_POINT_SIZE is enabled, and a
// compatibility context also needs GL_POINT_SPRITE for gl_PointCoord.
ShaderProgram* ShaderProgram::pointProgram() {
    // Without GLSL 1.30 the program stays invalid and small sprites stay quads.
    static ShaderProgram* program = builtOnce(POINT_VERTEX, POINT_FRAGMENT);
    return program;
}

// Takes the same vertex input as the default program, whose vertex shader it shares.
// engine_BlendMode must match the blending set for the draw: in mode 0 a half transparent red
// (0.5, 0, 0, 0.5) comes out as (1, 0.5, 0.5, 1), which makes sense only under the MIN equation.
// Modes 2 to 4 also need engine_Backdrop and its rectangle; over an opaque backdrop, difference
// turns an opaque 0.8 on 0.3 into 0.5.
ShaderProgram* ShaderProgram::blendProgram() {
    static ShaderProgram* program = builtOnce(DEFAULT_VERTEX, BLEND_FRAGMENT);
    return program;
}

// Needs engine_ColorSwap for each vertex besides the default program's input. A colour multiplier
// has no effect here unless openfl_HasColorTransform is set.
ShaderProgram* ShaderProgram::colorSwapProgram() {
    static ShaderProgram* program = builtOnce(COLOR_SWAP_VERTEX, COLOR_SWAP_FRAGMENT);
    return program;
}

// The two sources can be handed to build() with a different partner stage, as blendProgram() does
// with the vertex one. The partner has to use the same varying names and types, or the link fails.
// The strings are constants, so the pointers stay valid.
const char* ShaderProgram::defaultVertexSource() { return DEFAULT_VERTEX; }
const char* ShaderProgram::defaultFragmentSource() { return DEFAULT_FRAGMENT; }
