#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Boyfriend.h"
#include "RhymbaLua.h"
#include "core/Std.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "support/PngBytes.h"

// The older names of host functions in a song's script: each still does its work on script
// sprites and, for scripts that ask for messages and deprecation notes, says what replaced it.
namespace {

const char* const STAGE_SCRIPT = R"(
function onCreate()
    makeLuaSprite('spr', '', 10, 20)
    makeAnimatedLuaSprite('dancer', 'dancer', 0, 0)
end
)";

constexpr uint32_t WHITE = 0xFFFFFFFF;

class DeprecatedFunctions : public FreePlaySongTest {
protected:
    std::shared_ptr<PlayState> start() {
        return playFromFreePlay("Dad Aduder", [] {
            writeDancerSheet();
            writeFile("mods/stages/stage.lua", std::string(STAGE_SCRIPT) + EVAL_LUA);
        });
    }
    // The white lines since the last call, oldest first; the list is cleared.
    static std::vector<std::string> shown(PlayState& game) {
        std::vector<std::string> newest = lines(game, WHITE);
        for (const auto& line : game.luaDebugGroup->members)
            if (line) line->destroy();
        game.luaDebugGroup->clear();
        return std::vector<std::string>(newest.rbegin(), newest.rend());
    }
};

}  // namespace

// The table runs three times: with the default globals nothing shows; in debug mode every call
// adds its deprecation line first; with deprecation notes off only the missing-sprite messages
// remain. What the functions do is the same every time.
TEST_F(DeprecatedFunctions, OldNamesWorkAndSayWhatReplacedThem) {
    auto game = start();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    ASSERT_EQ(g.luaArray.back()->scriptName, "mods/stages/stage.lua");
    ASSERT_TRUE(g.boyfriend && g.boyfriend->animOffsets.count("singLEFT"));
    struct Case {
        const char* code;
        const char* answer;
        const char* deprecation;
        const char* missing = nullptr;
    };
    const Case cases[] = {
        {"luaSpriteMakeGraphic('spr', 4, 3, 'FF0000') return getProperty('spr.width') .. 'x' .. "
         "getProperty('spr.height')",
         "4x3", "luaSpriteMakeGraphic is deprecated! Use makeGraphic instead"},
        // Only script sprites: the game's own fields are left alone, where makeGraphic would act.
        {"local w = getProperty('boyfriend.width') luaSpriteMakeGraphic('boyfriend', 2, 2, '00FF00') "
         "return tostring(getProperty('boyfriend.width') == w)",
         "true", "luaSpriteMakeGraphic is deprecated! Use makeGraphic instead"},
        {"luaSpriteAddAnimationByPrefix('dancer', 'dance', 'dance', 4, true) "
         "return getProperty('dancer.animation.curAnim.name')",
         "dance", "luaSpriteAddAnimationByPrefix is deprecated! Use addAnimationByPrefix instead"},
        {"luaSpriteAddAnimationByIndices('dancer', 'steps', 'dance', '1,0', 12) "
         "return getProperty('dancer.animation.curAnim.name')",
         "dance", "luaSpriteAddAnimationByIndices is deprecated! Use addAnimationByIndices instead"},
        {"luaSpritePlayAnimation('dancer', 'steps', true) return getProperty('dancer.animation.curAnim.name')", "steps",
         "luaSpritePlayAnimation is deprecated! Use playAnim instead"},
        {"return tostring(objectPlayAnimation('dancer', 'dance', true))", "true",
         "objectPlayAnimation is deprecated! Use playAnim instead"},
        {"return tostring(objectPlayAnimation('nothing', 'idle'))", "false",
         "objectPlayAnimation is deprecated! Use playAnim instead"},
        {"characterPlayAnim('BF', 'singLEFT', true) return getProperty('boyfriend.animation.curAnim.name')", "singLEFT",
         "characterPlayAnim is deprecated! Use playAnim instead"},
        {"characterPlayAnim('bf', 'noSuchAnim', true) return getProperty('boyfriend.animation.curAnim.name')",
         "singLEFT", "characterPlayAnim is deprecated! Use playAnim instead"},
        {"return tostring(setLuaSpriteCamera('spr', 'hud'))", "true",
         "setLuaSpriteCamera is deprecated! Use setObjectCamera instead"},
        {"return tostring(setLuaSpriteCamera('ghost', 'hud'))", "false",
         "setLuaSpriteCamera is deprecated! Use setObjectCamera instead", "Lua sprite with tag: ghost doesn't exist!"},
        {"return tostring(setLuaSpriteScrollFactor('spr', 0.5, 0.25)) .. ' ' .. getProperty('spr.scrollFactor.y')",
         "true 0.25", "setLuaSpriteScrollFactor is deprecated! Use setScrollFactor instead"},
        {"return tostring(setLuaSpriteScrollFactor('ghost', 1, 1))", "false",
         "setLuaSpriteScrollFactor is deprecated! Use setScrollFactor instead"},
        {"return tostring(scaleLuaSprite('spr', 2, 3)) .. ' ' .. getProperty('spr.width')", "true 8",
         "scaleLuaSprite is deprecated! Use scaleObject instead"},
        {"return tostring(scaleLuaSprite('ghost', 2, 3))", "false",
         "scaleLuaSprite is deprecated! Use scaleObject instead"},
        {"return getPropertyLuaSprite('spr', 'scale.x')", "2",
         "getPropertyLuaSprite is deprecated! Use getProperty instead"},
        {"return tostring(getPropertyLuaSprite('spr', 'nothing.x'))", "nil",
         "getPropertyLuaSprite is deprecated! Use getProperty instead"},
        {"return tostring(getPropertyLuaSprite('boyfriend', 'x'))", "nil",
         "getPropertyLuaSprite is deprecated! Use getProperty instead"},
        {"return tostring(setPropertyLuaSprite('spr', 'alpha', 0.5)) .. ' ' .. getProperty('spr.alpha')", "true 0.5",
         "setPropertyLuaSprite is deprecated! Use setProperty instead"},
        {"return tostring(setPropertyLuaSprite('ghost', 'alpha', 0.5))", "false",
         "setPropertyLuaSprite is deprecated! Use setProperty instead",
         "setPropertyLuaSprite: Lua sprite with tag: ghost doesn't exist!"},
    };
    struct Run {
        const char* globals;
        bool deprecations;
        bool missing;
    };
    const Run runs[] = {
        {"", false, false},
        {"luaDebugMode = true", true, true},
        {"luaDeprecatedWarnings = false", false, true},
    };
    shown(g);
    for (const Run& r : runs) {
        eval(g, r.globals);
        for (const Case& c : cases) {
            EXPECT_EQ(eval(g, c.code), c.answer) << r.globals << ": " << c.code;
            std::vector<std::string> expected;
            if (r.deprecations) expected.push_back(c.deprecation);
            if (r.missing && c.missing) expected.push_back(c.missing);
            EXPECT_EQ(shown(g), expected) << r.globals << ": " << c.code;
        }
    }
}

// The music fades still drive the song's music; their note comes after the fade has begun.
TEST_F(DeprecatedFunctions, MusicFadesFadeTheSongsMusic) {
    auto game = start();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    ASSERT_NE(FlxG::sound->music, nullptr);
    eval(g, "luaDebugMode = true");
    shown(g);
    eval(g, "musicFadeOut(0.5, 0.25)");
    EXPECT_EQ(shown(g), std::vector<std::string>{"musicFadeOut is deprecated! Use soundFadeOut instead."});
    runFor(0.7);
    EXPECT_NEAR(FlxG::sound->music->volume(), 0.25, 1e-6);
    eval(g, "musicFadeIn(0.5)");
    EXPECT_EQ(shown(g), std::vector<std::string>{"musicFadeIn is deprecated! Use soundFadeIn instead."});
    run(2);
    EXPECT_LT(FlxG::sound->music->volume(), 0.25) << "the fade starts from silence";
    runFor(0.7);
    EXPECT_NEAR(FlxG::sound->music->volume(), 1.0, 1e-6);
    EXPECT_TRUE(FlxG::sound->music->playing());
}
