#include "gfx/GraphicsShaderSource.h"
#include "gfx/ShaderProgram.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Fragment stages in the style mods and the built-in effects use: pragma header, the sampling
// function, uniforms of every kind.
constexpr const char* HUE_SHIFT = R"(
#pragma header

uniform vec3 uTime;
uniform bool awesomeOutline;

vec3 toHsv(vec3 c)
{
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = c.g >= c.b ? vec4(c.g, c.b, k.x, k.y) : vec4(c.b, c.g, k.w, k.z);
    vec4 q = c.r >= p.x ? vec4(c.r, p.y, p.z, p.x) : vec4(p.x, p.y, p.w, c.r);
    float d = q.x - min(q.w, q.y);
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1.0e-10)), d / (q.x + 1.0e-10), q.x);
}

vec3 toRgb(vec3 hsv)
{
    vec3 p = abs(fract(hsv.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return hsv.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), hsv.y);
}

bool inked(vec2 at) { return flixel_texture2D(bitmap, at).a != 0.0; }

void main()
{
    vec4 color = flixel_texture2D(bitmap, openfl_TextureCoordv);
    vec3 hsv = toHsv(color.rgb);
    hsv.x += uTime.x;
    hsv.y = clamp(hsv.y + uTime.y, 0.0, 1.0);
    hsv.z *= 1.0 + uTime.z;
    color = vec4(toRgb(hsv), color.a);
    if (awesomeOutline && color.a <= 0.5) {
        vec2 step3 = 3.0 / openfl_TextureSize;
        vec2 uv = openfl_TextureCoordv;
        if (inked(uv + vec2(step3.x, 0.0)) || inked(uv - vec2(step3.x, 0.0))
            || inked(uv + vec2(0.0, step3.y)) || inked(uv - vec2(0.0, step3.y)))
            color = vec4(1.0);
    }
    gl_FragColor = color;
}
)";

constexpr const char* WAVE = R"(
#pragma header
uniform float uTime;
uniform int effectType;
uniform float uSpeed;
uniform float uFrequency;
uniform float uWaveAmplitude;

vec2 displaced(vec2 uv)
{
    float phase = uTime * uSpeed;
    if (effectType == 0) return vec2(uv.x + sin(uv.y * uFrequency + phase) * uWaveAmplitude, uv.y);
    if (effectType == 1) return vec2(uv.x, uv.y + sin(uv.x * uFrequency + phase) * uWaveAmplitude);
    if (effectType == 4)
        return vec2(uv.x + sin(uv.x * uFrequency + 5.0 * uv.y + phase) * uWaveAmplitude,
                    uv.y + sin(uv.y * uFrequency + 10.0 * uv.x + phase) * uWaveAmplitude);
    return uv;
}

void main()
{
    gl_FragColor = texture2D(bitmap, displaced(openfl_TextureCoordv));
}
)";

constexpr const char* OWN_VERTEX = R"(
#pragma header
uniform float uShift;
void main(void)
{
    #pragma body
    gl_Position.x += uShift;
}
)";

// The window and context are static because gtest builds a new fixture object for each test, while
// these are shared by the whole suite.
class GlContext : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A failure here or below is not reported at once. It leaves context_ null, and SetUp
        // turns that into a skip.
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        // SDL reads these attributes when the window and context are created, so they must be set
        // first. GL 2.1 is the version that goes with GLSL 1.20.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        window_ = SDL_CreateWindow("shader test", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_) context_ = SDL_GL_CreateContext(window_);
    }
    static void TearDownTestSuite() {
        // Runs even when the setup stopped early, hence the null checks. The context goes before
        // the window it was made for, and SDL_Quit comes last.
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        context_ = nullptr;
        window_ = nullptr;
        SDL_Quit();
    }
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running, so the bodies may assume a
        // current context.
        if (!context_) GTEST_SKIP() << "no GL context: " << SDL_GetError();
    }
    static SDL_Window* window_;
    static SDL_GLContext context_;
};
SDL_Window* GlContext::window_ = nullptr;
SDL_GLContext GlContext::context_ = nullptr;

}  // namespace

TEST(GraphicsShaderSource, PragmasExpandAndTheVersionLeads) {
    const std::string frag = GraphicsShaderSource::assembleFragment("#pragma header\nvoid main(){\n#pragma body\n}\n");
    // Searching backwards from position 0 can match only at the very start, so this is a "begins
    // with" check.
    EXPECT_EQ(frag.rfind("#version 120\n", 0), 0u);
    EXPECT_NE(frag.find("vec4 flixel_texture2D(sampler2D bitmap, vec2 coord)"), std::string::npos);
    EXPECT_NE(frag.find("gl_FragColor = color * openfl_Alphav;"), std::string::npos);
    EXPECT_EQ(frag.find("#pragma"), std::string::npos);

    // The second argument picks the version line for a source that has none: 110 here, against the
    // 120 seen above when it is left out.
    const std::string vert = GraphicsShaderSource::assembleVertex(GraphicsShaderSource::defaultVertexSource(), 110);
    EXPECT_EQ(vert.rfind("#version 110\n", 0), 0u);
    EXPECT_NE(vert.find("gl_Position = openfl_Matrix * openfl_Position;"), std::string::npos);
    EXPECT_NE(vert.find("openfl_Alphav = openfl_Alpha * alpha;"), std::string::npos);

    // A source with its own version line keeps it, and only it.
    const std::string own = GraphicsShaderSource::assembleFragment("// mine\n#version 130\nvoid main(){}\n");
    // The version line sits below a comment, so looking only at the first line of the source would
    // miss it and add a second one.
    EXPECT_EQ(own.find("#version 120"), std::string::npos);
    EXPECT_NE(own.find("#version 130"), std::string::npos);
}

TEST(GraphicsShaderSource, DeclaredUniformsAreFoundWithTypeAndSize) {
    // Mixes real declarations with lookalikes: commented-out uniforms, a macro and a local
    // variable whose names begin with "uniform". The highp line declares two names, and only the
    // second is an array.
    const std::string src = R"(
        uniform float a; // uniform float commented;
        /* uniform int hidden; */
        uniform highp vec3 b, c[4];
        #define uniform_like 1
        uniform bvec2 flags;
        uniform int counts[3];
        uniform sampler2D extra;
        uniform mat4 m;
        void main() { float uniformish = 1.0; }
    )";
    using B = GraphicsShaderSource::BaseType;
    // The expected list is in declaration order. Components count the scalars in one element and
    // arraySize is 1 for a non-array, so c[4] of vec3 gives 3 and 4, and a mat4 gives 16 and 1.
    struct Case {
        const char* name;
        B base;
        int components;
        int arraySize;
    } cases[] = {
        {"a", B::FLOAT, 1, 1},    {"b", B::FLOAT, 3, 1},         {"c", B::FLOAT, 3, 4},   {"flags", B::BOOL, 2, 1},
        {"counts", B::INT, 1, 3}, {"extra", B::SAMPLER2D, 1, 1}, {"m", B::MATRIX, 16, 1},
    };
    const auto found = GraphicsShaderSource::declaredUniforms(src);
    // Must stop the test on a mismatch, since the loop below indexes cases by the length of found.
    ASSERT_EQ(found.size(), std::size(cases));
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(found[i].name, cases[i].name);
        EXPECT_EQ(found[i].baseType, cases[i].base);
        EXPECT_EQ(found[i].components, cases[i].components);
        EXPECT_EQ(found[i].arraySize, cases[i].arraySize);
    }
}

TEST_F(GlContext, PlatformStyleSourcesCompileOnGlsl120) {
    struct Case {
        const char* what;
        std::string vertex;
        std::string fragment;
    } cases[] = {
        {"defaults", std::string(GraphicsShaderSource::defaultVertexSource()),
         std::string(GraphicsShaderSource::defaultFragmentSource())},
        {"hue shift", std::string(GraphicsShaderSource::defaultVertexSource()), HUE_SHIFT},
        {"wave", std::string(GraphicsShaderSource::defaultVertexSource()), WAVE},
        {"own vertex with body", OWN_VERTEX, "#pragma header\nvoid main(){\n#pragma body\n}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh program for each case, so the attributes checked below belong to this build.
        ShaderProgram program;
        std::string log;
        EXPECT_TRUE(program.build(GraphicsShaderSource::assembleVertex(c.vertex),
                                  GraphicsShaderSource::assembleFragment(c.fragment), &log))
            << log;
        // The renderer finds what it feeds by these names.
        EXPECT_GE(program.attributes().position, 0);
        // GL gives -1 as the location of an attribute the linked program lacks, while 0 is a valid
        // location.
        EXPECT_GE(program.attributes().texCoord, 0);
    }
}

TEST_F(GlContext, BrokenSourceFailsWithTheCompilerMessage) {
    ShaderProgram program;
    std::string log;
    EXPECT_FALSE(program.build(GraphicsShaderSource::assembleVertex(GraphicsShaderSource::defaultVertexSource()),
                               GraphicsShaderSource::assembleFragment("#pragma header\nvoid main() { oops }\n"), &log));
    // The log has to name the failing stage, as the vertex source here is the default one.
    EXPECT_NE(log.find("fragment"), std::string::npos) << log;
    EXPECT_FALSE(program.valid());
}
