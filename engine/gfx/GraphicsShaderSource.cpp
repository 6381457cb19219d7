#include "gfx/GraphicsShaderSource.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr std::string_view VERTEX_HEADER = R"(attribute float openfl_Alpha;
attribute vec4 openfl_ColorMultiplier;
attribute vec4 openfl_ColorOffset;
attribute vec4 openfl_Position;
attribute vec2 openfl_TextureCoord;

varying float openfl_Alphav;
varying vec4 openfl_ColorMultiplierv;
varying vec4 openfl_ColorOffsetv;
varying vec2 openfl_TextureCoordv;

uniform mat4 openfl_Matrix;
uniform bool openfl_HasColorTransform;
uniform vec2 openfl_TextureSize;
)";

// Pasted inside main(), so it holds statements only. Colour offsets arrive on a 0 to 255 scale and
// are divided down, 255 becoming 1.0.
constexpr std::string_view VERTEX_BODY = R"(openfl_Alphav = openfl_Alpha;
openfl_TextureCoordv = openfl_TextureCoord;

if (openfl_HasColorTransform)
{
    openfl_ColorMultiplierv = openfl_ColorMultiplier;
    openfl_ColorOffsetv = openfl_ColorOffset / 255.0;
}

gl_Position = openfl_Matrix * openfl_Position;
)";

// The sprite's alpha and colour transform come in through the short attribute names; the
// renderer then feeds neutral values to the openfl_ ones, so nothing is applied twice.
constexpr std::string_view DEFAULT_VERTEX = R"(#pragma header

attribute float alpha;
attribute vec4 colorMultiplier;
attribute vec4 colorOffset;
uniform bool hasColorTransform;

void main(void)
{
    #pragma body

    openfl_Alphav = openfl_Alpha * alpha;

    if (hasColorTransform)
    {
        openfl_ColorOffsetv = colorOffset / 255.0;
        openfl_ColorMultiplierv = colorMultiplier;
    }
}
)";

// Textures hold premultiplied colour: the colour transform works on straight colour and the
// result is premultiplied again. The header's sampling function and the standard body share the
// one transform, defined in the header, which every source with a body also has.
constexpr std::string_view FRAGMENT_HEADER = R"(varying float openfl_Alphav;
varying vec4 openfl_ColorMultiplierv;
varying vec4 openfl_ColorOffsetv;
varying vec2 openfl_TextureCoordv;

uniform bool openfl_HasColorTransform;
uniform vec2 openfl_TextureSize;
uniform sampler2D bitmap;

uniform bool hasTransform;
uniform bool hasColorTransform;

vec4 openfl_colorTransformed(vec4 color)
{
    color = vec4(color.rgb / color.a, color.a);

    mat4 colorMultiplier = mat4(0);
    colorMultiplier[0][0] = openfl_ColorMultiplierv.x;
    colorMultiplier[1][1] = openfl_ColorMultiplierv.y;
    colorMultiplier[2][2] = openfl_ColorMultiplierv.z;
    colorMultiplier[3][3] = openfl_ColorMultiplierv.w;

    color = clamp(openfl_ColorOffsetv + (color * colorMultiplier), 0.0, 1.0);

    if (color.a > 0.0)
    {
        return vec4(color.rgb * color.a * openfl_Alphav, color.a * openfl_Alphav);
    }
    return vec4(0.0, 0.0, 0.0, 0.0);
}

vec4 flixel_texture2D(sampler2D bitmap, vec2 coord)
{
    vec4 color = texture2D(bitmap, coord);
    if (!hasTransform)
    {
        return color;
    }

    if (color.a == 0.0)
    {
        return vec4(0.0, 0.0, 0.0, 0.0);
    }

    if (!hasColorTransform)
    {
        return color * openfl_Alphav;
    }

    return openfl_colorTransformed(color);
}
)";

constexpr std::string_view FRAGMENT_BODY = R"(vec4 color = texture2D(bitmap, openfl_TextureCoordv);

if (color.a == 0.0)
{
    gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0);
}
else if (openfl_HasColorTransform)
{
    gl_FragColor = openfl_colorTransformed(color);
}
else
{
    gl_FragColor = color * openfl_Alphav;
}
)";

// Depends on the header for bitmap, the varyings and flixel_texture2D(); it cannot compile
// unexpanded.
constexpr std::string_view DEFAULT_FRAGMENT = R"(#pragma header

void main(void)
{
    gl_FragColor = flixel_texture2D(bitmap, openfl_TextureCoordv);
}
)";

// Replaces every occurrence, those inside comments included. what must not be empty, since an
// empty text matches everywhere and the loop would not end.
void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos) {
        text.replace(at, what.size(), with);
        // Goes on behind the inserted text, so a replacement containing the search text is not
        // expanded again.
        at += with.size();
    }
}

// Comments become blanks (line breaks kept) so that positions and line numbers stay put.
std::string withoutComments(std::string_view s) {
    std::string out(s);
    size_t i = 0;
    while (i < out.size()) {
        if (out.compare(i, 2, "//") == 0) {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            const size_t end = out.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i) {
                if (out[i] != '\n') out[i] = ' ';
            }
        } else {
            ++i;
        }
    }
    return out;
}

bool startsWithVersion(std::string_view source) {
    const std::string clean = withoutComments(source);
    const size_t first = clean.find_first_not_of(" \t\r\n");
    return first != std::string::npos && clean.compare(first, 8, "#version") == 0;
}

// Sorts a GLSL type name into a base type and a component count: "vec3" is FLOAT with 3, "mat4" is
// MATRIX with 16. Names it does not know, such as "samplerCube" or a struct, become OTHER but keep
// their glslType.
GraphicsShaderSource::Uniform describe(std::string type) {
    GraphicsShaderSource::Uniform u;
    u.glslType = type;
    using B = GraphicsShaderSource::BaseType;
    auto vecSize = [&](size_t prefix) {
        // Exactly one character may follow the prefix, so "vec3" gives 3, while "mat2x3" gives 0
        // and ends up as OTHER.
        const int n = type.size() == prefix + 1 ? type[prefix] - '0' : 0;
        return (n >= 2 && n <= 4) ? n : 0;
    };
    if (type == "float") {
        u.baseType = B::FLOAT;
    } else if (type == "int") {
        u.baseType = B::INT;
    } else if (type == "bool") {
        u.baseType = B::BOOL;
    } else if (type == "sampler2D") {
        u.baseType = B::SAMPLER2D;
    } else if (type.rfind("vec", 0) == 0 && vecSize(3)) {
        u.baseType = B::FLOAT;
        u.components = vecSize(3);
    } else if (type.rfind("ivec", 0) == 0 && vecSize(4)) {
        u.baseType = B::INT;
        u.components = vecSize(4);
    } else if (type.rfind("bvec", 0) == 0 && vecSize(4)) {
        u.baseType = B::BOOL;
        u.components = vecSize(4);
    } else if (type.rfind("mat", 0) == 0 && vecSize(3)) {
        u.baseType = B::MATRIX;
        u.components = vecSize(3) * vecSize(3);
    } else {
        u.baseType = B::OTHER;
    }
    return u;
}

}  // namespace

// These views point at string literals and stay valid for the whole run.
std::string_view GraphicsShaderSource::vertexHeader() { return VERTEX_HEADER; }
std::string_view GraphicsShaderSource::vertexBody() { return VERTEX_BODY; }
std::string_view GraphicsShaderSource::fragmentHeader() { return FRAGMENT_HEADER; }
std::string_view GraphicsShaderSource::fragmentBody() { return FRAGMENT_BODY; }
std::string_view GraphicsShaderSource::defaultVertexSource() { return DEFAULT_VERTEX; }
std::string_view GraphicsShaderSource::defaultFragmentSource() { return DEFAULT_FRAGMENT; }

std::string GraphicsShaderSource::assemble(std::string_view source, std::string_view header, std::string_view body,
                                           int glslVersion) {
    std::string text(source);
    replaceAll(text, "#pragma header", header);
    replaceAll(text, "#pragma body", body);
    // A source with its own version line is returned without the prefix, since a second version
    // line in front would break it; it gets no precision block either.
    if (startsWithVersion(text)) return text;
    std::string prefix = "#version " + std::to_string(glslVersion) + "\n";
    // GLSL ES needs a default float precision; desktop GLSL ignores the block.
    prefix += "#ifdef GL_ES\nprecision mediump float;\n#endif\n\n";
    // The prefix adds five lines, so the driver reports an error at least that much further down
    // than it stands in the source.
    return prefix + text;
}

std::string GraphicsShaderSource::assembleVertex(std::string_view source, int glslVersion) {
    return assemble(source, VERTEX_HEADER, VERTEX_BODY, glslVersion);
}

std::string GraphicsShaderSource::assembleFragment(std::string_view source, int glslVersion) {
    return assemble(source, FRAGMENT_HEADER, FRAGMENT_BODY, glslVersion);
}

std::vector<GraphicsShaderSource::Uniform> GraphicsShaderSource::declaredUniforms(std::string_view source) {
    std::vector<Uniform> found;
    std::string text = withoutComments(source);
    // Preprocessor lines are not declarations.
    for (size_t i = 0; i < text.size();) {
        // The last line may lack a line break; min() turns the npos of a failed search into the
        // text's end.
        const size_t lineEnd = std::min(text.find('\n', i), text.size());
        const size_t first = text.find_first_not_of(" \t\r", i);
        // On a blank line the search runs on into a later line or finds nothing; both fail the
        // comparison with lineEnd.
        if (first < lineEnd && text[first] == '#') {
            for (size_t k = i; k < lineEnd; ++k) text[k] = ' ';
        }
        i = lineEnd + 1;
    }

    auto isIdent = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    size_t start = 0;
    while (start < text.size()) {
        // Braces end a statement as well, so that a uniform following a function body begins a
        // statement of its own.
        size_t end = text.find_first_of(";{}", start);
        if (end == std::string::npos) end = text.size();
        // The views point into text, which must not change from here on.
        const std::string_view stmt(text.data() + start, end - start);
        start = end + 1;

        // Tokens: identifiers, numbers and single punctuation characters.
        std::vector<std::string_view> tokens;
        for (size_t i = 0; i < stmt.size();) {
            if (std::isspace(static_cast<unsigned char>(stmt[i]))) {
                ++i;
            } else if (isIdent(stmt[i])) {
                size_t j = i;
                while (j < stmt.size() && isIdent(stmt[j])) ++j;
                tokens.push_back(stmt.substr(i, j - i));
                i = j;
            } else {
                tokens.push_back(stmt.substr(i, 1));
                ++i;
            }
        }
        size_t t = 0;
        // Only a leading "uniform" counts, which leaves out function code and locals.
        if (t >= tokens.size() || tokens[t] != "uniform") continue;
        ++t;
        while (t < tokens.size() && (tokens[t] == "lowp" || tokens[t] == "mediump" || tokens[t] == "highp")) ++t;
        // Nothing is left after a bare "uniform". In "uniform Block {" the word Block is read as
        // the type, no name follows and nothing is added.
        if (t >= tokens.size()) continue;
        const std::string type(tokens[t++]);
        // One type can carry several names: "uniform vec2 a, b[3];" yields a and then b with
        // arraySize 3, both with 2 components.
        while (t < tokens.size()) {
            if (!isIdent(tokens[t][0])) {
                ++t;
                continue;
            }
            Uniform u = describe(type);
            u.name = std::string(tokens[t++]);
            if (t + 1 < tokens.size() && tokens[t] == "[") {
                // atoi() gives 0 for a size written as a constant's name, so "b[COUNT]" is
                // recorded with arraySize 1.
                const int n = std::atoi(std::string(tokens[t + 1]).c_str());
                u.arraySize = n > 0 ? n : 1;
                while (t < tokens.size() && tokens[t] != "]") ++t;
                ++t;
            }
            found.push_back(std::move(u));
            // Skip to the next name of a comma list.
            while (t < tokens.size() && tokens[t] != ",") ++t;
            ++t;
        }
    }
    return found;
}
