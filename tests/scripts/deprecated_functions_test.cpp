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
        std::vector<std::string> newest = messages(game, WHITE);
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

// The old players go straight to the engine's play: no check that the animation exists, no
// offsets of script sprites or characters. The old property functions walk plain members of the
// script sprite, where getProperty would let script values stand in and read "[index]".
TEST_F(DeprecatedFunctions, TheOldPlayersAndPathsKeepTheirOwnRules) {
    auto game = start();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    Boyfriend& bf = *g.boyfriend;
    ASSERT_TRUE(bf.animOffsets.count("singUP") && bf.animOffsets.count("singLEFT"));
    eval(g, "addOffset('boyfriend', 'singUP', 7, 9)");
    ASSERT_NE(bf.animOffsets["singUP"], bf.animOffsets["singLEFT"]) << "the test needs two different offsets";

    // playAnim applies the character's offset; the old player leaves it where it was.
    eval(g, "playAnim('boyfriend', 'singUP', true)");
    EXPECT_EQ(bf.animation->name(), "singUP");
    EXPECT_DOUBLE_EQ(bf.offset.x, bf.animOffsets["singUP"][0]);
    EXPECT_EQ(eval(g, "return tostring(objectPlayAnimation('boyfriend', 'singLEFT', true))"), "true");
    EXPECT_EQ(bf.animation->name(), "singLEFT");
    EXPECT_DOUBLE_EQ(bf.offset.x, bf.animOffsets["singUP"][0]);
    EXPECT_DOUBLE_EQ(bf.offset.y, bf.animOffsets["singUP"][1]);

    struct Case {
        const char* code;
        const char* answer;
    };
    const Case cases[] = {
        // A script sprite: no offsets, and a name it does not have still counts as played.
        {"luaSpriteAddAnimationByPrefix('dancer', 'dance', 'dance', 4, true) addOffset('dancer', 'dance', 5, 6) "
         "local played = objectPlayAnimation('dancer', 'dance', true) "
         "return tostring(played) .. ' ' .. getProperty('dancer.offset.x')",
         "true 0"},
        {"return tostring(objectPlayAnimation('dancer', 'noSuchAnim')) .. ' ' .. "
         "getProperty('dancer.animation.curAnim.name')",
         "true dance"},
        {"luaSpritePlayAnimation('dancer', 'dance', true) return getProperty('dancer.offset.x')", "0"},
        {"luaSpriteAddAnimationByIndices('dancer', 'picked', 'dance', '1,0,,1') luaSpritePlayAnimation('dancer', "
         "'picked') return table.concat(getProperty('dancer.animation.curAnim.frames'), ',')",
         "1,0,0,1"},
        // The game's own fields are not script sprites: the four sprite functions leave them be.
        {"luaSpritePlayAnimation('boyfriend', 'singDOWN', true) return getProperty('boyfriend.animation.curAnim.name')",
         "singLEFT"},
        {"luaSpriteAddAnimationByPrefix('boyfriend', 'extra', 'dance') "
         "luaSpriteAddAnimationByIndices('boyfriend', 'extra2', 'dance', '0') "
         "return runHaxeCode('return game.boyfriend.animation.exists(\"extra\") || "
         "game.boyfriend.animation.exists(\"extra2\");')",
         "false"},
        // Plain members only.
        {"runHaxeCode('setVar(\"x\", 99);') return getPropertyLuaSprite('spr', 'x') .. ' ' .. getProperty('spr.x')",
         "10 99"},
        {"return tostring(setPropertyLuaSprite('spr', 'x', 30)) .. ' ' .. runHaxeCode('return game.modchartSprites"
         ".get(\"spr\").x;') .. ' ' .. getProperty('x')",
         "true 30 99"},
        {"return tostring(getPropertyLuaSprite('dancer', 'animation.curAnim.frames[0]'))", "nil"},
        {"return getPropertyLuaSprite('dancer', 'animation.curAnim.frames')[2]", "0"},
        {"return tostring(setPropertyLuaSprite('spr', 'nothing.alpha', 1))", "true"},
        {"return setPropertyLuaSprite('spr', 'noSuchField', 1)", "error: C++ exception"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(g, c.code), c.answer) << c.code;
}
