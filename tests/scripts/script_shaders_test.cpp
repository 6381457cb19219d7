#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ClientPrefs.h"
#include "ModchartSprite.h"
#include "Paths.h"
#include "RhymbaLua.h"
#include "core/Std.h"
#include "flixel/shaders/FlxRuntimeShader.h"
#include "support/GameHarness.h"
#include "support/PngBytes.h"

// A mod's shaders on the song's sprites and on its game camera, driven by a script through the
// shaders' uniforms, and what a script is told when a shader is missing or asked for twice.
namespace {

namespace fs = std::filesystem;

// Left half: the colour of three weights, swapped, halved and lifted by the other uniforms; right
// half: the overlay image.
const char* const PAINT = R"(#pragma header
uniform float weights[3];
uniform int mode;
uniform int steps[2];
uniform bool useOverlay;
uniform bool flags[2];
uniform float brightness;
uniform sampler2D overlay;
void main() {
    vec2 uv = openfl_TextureCoordv;
    if (useOverlay && uv.x > 0.5) {
        gl_FragColor = texture2D(overlay, uv);
        return;
    }
    vec3 c = vec3(weights[0], weights[1], weights[2]) * brightness;
    if (mode == 1) c = c.bgr;
    if (flags[1]) c *= 0.5;
    c.g += float(steps[0] * steps[1]) / 255.0;
    gl_FragColor = vec4(c, 1.0);
}
)";

// The camera's picture washed toward a colour.
const char* const WASH = R"(#pragma header
uniform float tint[3];
uniform float amount;
void main() {
    vec4 c = flixel_texture2D(bitmap, openfl_TextureCoordv);
    gl_FragColor = vec4(mix(c.rgb, vec3(tint[0], tint[1], tint[2]), amount), 1.0);
}
)";

class ScriptShaders : public FreePlaySongTest {
protected:
    std::shared_ptr<PlayState> start(const std::function<void()>& more = nullptr) {
        return playFromFreePlay("Dad Aduder", [more] {
            writeFile("mods/scripts/fx.lua", std::string("function onCreate() luaDebugMode = true end\n") + EVAL_LUA);
            writeFile("mods/shaders/paint.frag", PAINT);
            writeFile("mods/shaders/wash.frag", WASH);
            writeFile("mods/images/stripe.png", solidPng(4, 4, 0xFF00FF00));
            if (more) more();
        });
    }
    static std::shared_ptr<FlxRuntimeShader> shaderOf(PlayState& game, const std::string& tag) {
        auto it = game.modchartSprites.find(tag);
        return it == game.modchartSprites.end() ? nullptr
                                                : std::dynamic_pointer_cast<FlxRuntimeShader>(it->second->shader);
    }
};

const char* const MAKE_BOX = "makeLuaSprite('box', '', 100, 250) makeGraphic('box', 200, 200, 'FFFFFF') "
                             "setObjectCamera('box', 'hud') addLuaSprite('box', true) "
                             "makeLuaSprite('twin', '', 0, 0) makeGraphic('twin', 4, 4, 'FFFFFF') "
                             "return tostring(setSpriteShader('box', 'paint')) .. tostring(setSpriteShader('twin', "
                             "'paint'))";

}  // namespace

// The picture shows both shaders at work: the box on the HUD in the colour its uniforms make with
// the overlay image beside it, and the game camera behind washed in the colour its filter's
// uniforms give.
TEST_F(ScriptShaders, ShadersOnASpriteAndOnTheGameCameraFollowTheirUniforms) {
    auto game = start();
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->luaArray.empty());
    PlayState& g = *game;
    struct Case {
        const char* code;
        std::string answer;
    };
    const Case cases[] = {
        {"return tostring(initLuaShader('paint')) .. tostring(initLuaShader('paint', 330))", "truetrue"},
        {MAKE_BOX, "truetrue"},
        {"setShaderFloatArray('box', 'weights', {1, 0.5, 0}) setShaderInt('box', 'mode', 1) "
         "setShaderIntArray('box', 'steps', {32, 2}) setShaderBool('box', 'useOverlay', true) "
         "setShaderBoolArray('box', 'flags', {false, true}) setShaderFloat('box', 'brightness', 1) "
         "setShaderSampler2D('box', 'overlay', 'stripe')",
         "nil"},
        {"return table.concat({table.concat(getShaderFloatArray('box', 'weights'), ','), getShaderInt('box', 'mode'), "
         "table.concat(getShaderIntArray('box', 'steps'), ','), tostring(getShaderBool('box', 'useOverlay')), "
         "tostring(getShaderBoolArray('box', 'flags')[1]), tostring(getShaderBoolArray('box', 'flags')[2]), "
         "getShaderFloat('box', 'brightness')}, ' ')",
         "1,0.5,0 1 32,2 true false true 1"},
        // Two sprites given one shader hold a shader each.
        {"return tostring(getShaderFloat('twin', 'brightness')) .. ' ' .. tostring(getShaderInt('twin', 'mode'))",
         "nil nil"},
        {"setShaderFloat('twin', 'brightness', 0.25) "
         "return getShaderFloat('box', 'brightness') .. ' ' .. getShaderFloat('twin', 'brightness')",
         "1 0.25"},
        // No such uniform, no shader, a shader of the game's own kind: nil.
        {"return table.concat({tostring(getShaderFloat('box', 'nope')), tostring(getShaderInt('dad', 'mode')), "
         "tostring(getShaderFloat('playerStrums.members[0]', 'x')), tostring(getShaderFloatArray('nobody', 'x'))}, "
         "' ')",
         "nil nil nil nil"},
        {"makeLuaSprite('camfx') setSpriteShader('camfx', 'wash') setShaderFloatArray('camfx', 'tint', {0.8, 0.2, "
         "0.6}) "
         "setShaderFloat('camfx', 'amount', 1) "
         "runHaxeCode(\"game.camGame.setFilters([new ShaderFilter(game.getLuaObject('camfx').shader)]);\")",
         "nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(g, c.code), c.answer) << c.code;
    EXPECT_EQ(messages(g, FlxColor::WHITE), std::vector<std::string>{"Shader paint was already initialized!"});
    EXPECT_TRUE(messages(g, FlxColor::RED).empty());
    ASSERT_EQ(g.camGame->filters.size(), 1u);
    EXPECT_EQ(g.camGame->filters[0]->shader, shaderOf(g, "camfx"));

    run(2);
    keep("shaders");
    EXPECT_TRUE(rgbNear(harness->pixel(150, 350), 0xFF008080)) << "the box's left half";
    EXPECT_TRUE(rgbNear(harness->pixel(250, 350), 0xFF00FF00)) << "the overlay image";
    EXPECT_TRUE(rgbNear(harness->pixel(900, 400), 0xFFCC3399)) << "the washed game camera";
    EXPECT_TRUE(rgbNear(harness->pixel(40, 400), 0xFFCC3399)) << "the washed game camera";

    const Case after[] = {
        // The wash follows its uniforms from frame to frame.
        {"setShaderFloat('camfx', 'amount', 0.5)", "nil"},
        // A new shader on the box starts from nothing again.
        {"return tostring(setSpriteShader('box', 'paint')) .. tostring(getShaderInt('box', 'mode'))", "truenil"},
        {"return table.concat({tostring(removeSpriteShader('box')), tostring(removeSpriteShader('box')), "
         "tostring(removeSpriteShader('nobody')), tostring(removeSpriteShader('camGame')), "
         "tostring(getShaderFloat('box', 'brightness'))}, ' ')",
         "true true false false nil"},
    };
    for (const Case& c : after) EXPECT_EQ(eval(g, c.code), c.answer) << c.code;
    run(2);
    keep("half-washed");
    const uint32_t halfWashed = harness->pixel(900, 400);
    EXPECT_FALSE(rgbNear(halfWashed, 0xFFCC3399, 20)) << std::hex << halfWashed;
    EXPECT_TRUE(rgbNear(harness->pixel(150, 350), 0xFFFFFFFF)) << "the box without a shader";

    // With shaders switched off no shader is loaded or attached; those attached still answer.
    ClientPrefs::shaders = false;
    EXPECT_EQ(eval(g, "return tostring(initLuaShader('paint')) .. tostring(setSpriteShader('box', 'wash')) .. "
                      "tostring(initLuaShader('nothere'))"),
              "falsefalsefalse");
    EXPECT_EQ(eval(g, "setShaderFloat('twin', 'brightness', 0.75) return getShaderFloat('twin', 'brightness')"),
              "0.75");
    ClientPrefs::shaders = true;
    EXPECT_EQ(messages(g, FlxColor::WHITE).size(), 1u) << "no message while shaders are off";
    EXPECT_TRUE(messages(g, FlxColor::RED).empty());
}

// A missing shader is reported by the loader first, then by the function that wanted it; a shader
// whose object is missing is still loaded. Names, images and links that lead out of mods/ find
// nothing, and nothing there is read.
TEST_F(ScriptShaders, MissingShadersAndPathsOutOfModsAreReported) {
    fs::path root;
    auto game = start([&] {
        root = fs::current_path();
        writeFile("outside/evil.frag", "#pragma header\nvoid main() { gl_FragColor = vec4(1.0); }\n");
        writeFile("outside/pic.png", solidPng(4, 4, 0xFFFF0000));
        fs::create_symlink(root / "outside" / "evil.frag", "mods/shaders/linked.frag");
        fs::create_symlink(root / "outside" / "pic.png", "mods/images/linked.png");
        fs::create_directory_symlink(root / "outside", "mods/images/out");
    });
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->luaArray.empty());
    PlayState& g = *game;
    ASSERT_EQ(eval(g, MAKE_BOX), "truetrue");

    EXPECT_EQ(eval(g, "return setSpriteShader('box', 'nothere')"), "false");
    EXPECT_EQ(messages(g, FlxColor::RED), (std::vector<std::string>{"setSpriteShader: Shader nothere is missing!",
                                                                    "Missing shader nothere .frag AND .vert files!"}));
    EXPECT_EQ(eval(g, "return tostring(setSpriteShader('nobody', 'wash')) .. tostring(initLuaShader('wash'))"),
              "falsetrue");
    EXPECT_EQ(messages(g, FlxColor::WHITE), std::vector<std::string>{"Shader wash was already initialized!"});

    const std::string absolute = (root / "outside" / "evil").string();
    const std::string names[] = {"'../outside/evil'", "'../../outside/evil'", "'" + absolute + "'", "'linked'",
                                 "'paint\\0/../../../outside/evil'"};
    for (const std::string& name : names) EXPECT_EQ(eval(g, "return initLuaShader(" + name + ")"), "false") << name;
    EXPECT_EQ(g.runtimeShaders.size(), 2u) << "paint and wash only";
    // The loader's word for each, beside the lookup's line for a name that is no file name.
    std::vector<std::string> words;
    for (const std::string& line : messages(g, FlxColor::RED))
        if (line.find("Paths: ") == std::string::npos) words.push_back(line);
    EXPECT_EQ(words.size(), 2u + std::size(names));
    EXPECT_EQ(words.at(1), "Missing shader linked .frag AND .vert files!");

    const std::string images[] = {"'../../outside/pic'",
                                  "'../../../outside/pic'",
                                  "'" + (root / "outside" / "pic").string() + "'",
                                  "'linked'",
                                  "'out/pic'",
                                  "'stripe\\0/../../../outside/pic'"};
    for (const std::string& image : images) {
        eval(g, "setShaderSampler2D('box', 'overlay', " + image + ")");
        ASSERT_NE(shaderOf(g, "box"), nullptr);
        EXPECT_EQ(shaderOf(g, "box")->getSampler2D("overlay"), nullptr) << image;
    }
    for (const auto& [key, graphic] : Paths::currentTrackedAssets)
        EXPECT_TRUE(key.find("outside") == std::string::npos && key.find("linked") == std::string::npos &&
                    key.find("out/") == std::string::npos)
            << key;
    eval(g, "setShaderSampler2D('box', 'overlay', 'stripe')");
    EXPECT_NE(shaderOf(g, "box")->getSampler2D("overlay"), nullptr) << "the mod's own image binds";
}

// A running global mod's shader comes before the loose mods/shaders/ one of the same name.
TEST_F(ScriptShaders, AGlobalModsShaderComesFirst) {
    auto game = start([] {
        writeFile("mods/glob/pack.json", R"({"name": "glob", "runsGlobally": true})");
        writeFile("modsList.txt", "glob|1\n");
        writeFile("mods/glob/shaders/order.frag", "// from the global mod\n");
        writeFile("mods/shaders/order.frag", "// loose\n");
        writeFile("mods/shaders/order.vert", "// loose\n");
        // As the title screen does when the program starts.
        Paths::pushGlobalMods();
    });
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->luaArray.empty());
    ASSERT_EQ(Paths::getGlobalMods(), std::vector<std::string>{"glob"});
    EXPECT_EQ(eval(*game, "return initLuaShader('order')"), "true");
    ASSERT_EQ(game->runtimeShaders.count("order"), 1u);
    EXPECT_EQ(game->runtimeShaders["order"],
              (std::vector<std::optional<std::string>>{"// from the global mod\n", std::nullopt}))
        << "both stages come from the first folder that has either";
}
