#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HScript.h"
#include "core/Std.h"
#include "core/Type.h"
#include "flixel/FlxSprite.h"
#include "gameplay/GameplayFixture.h"
#include "hscript/ScriptError.h"

namespace {

class HScriptInSong : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        play("tutorial", "tutorial");
    }
};

}  // namespace

// The names inline code starts with, each the class registered under its dotted name.
TEST_F(HScriptInSong, BindsTheEngineAndGameClasses) {
    HScript hs;
    auto& names = hs.get_variables();
    const std::pair<const char*, const char*> classes[] = {
        {"FlxG", "flixel.FlxG"},
        {"FlxSprite", "flixel.FlxSprite"},
        {"FlxCamera", "flixel.FlxCamera"},
        {"FlxTimer", "flixel.util.FlxTimer"},
        {"FlxTween", "flixel.tweens.FlxTween"},
        {"FlxEase", "flixel.tweens.FlxEase"},
        {"PlayState", "PlayState"},
        {"Paths", "Paths"},
        {"Conductor", "Conductor"},
        {"ClientPrefs", "ClientPrefs"},
        {"Character", "Character"},
        {"Alphabet", "Alphabet"},
        {"FlxRuntimeShader", "flixel.addons.display.FlxRuntimeShader"},
        {"ShaderFilter", "openfl.filters.ShaderFilter"},
        {"StringTools", "StringTools"},
    };
    for (const auto& [name, cls] : classes) {
        ASSERT_TRUE(names[name].isClass()) << name;
        EXPECT_EQ(names[name].asClass()->name(), cls) << name;
    }
    for (const char* fn : {"setVar", "getVar", "removeVar", "trace"}) EXPECT_TRUE(names[fn].isFunction()) << fn;
    EXPECT_TRUE(names.count("CustomSubstate"));

    EXPECT_EQ(hs.execute("game == PlayState.instance").toBool(), true);
    EXPECT_EQ(hs.execute("game.boyfriend.x").toFloat(), state->boyfriend->x);
    EXPECT_EQ(hs.execute("FlxG.width").toInt(), 1280);
    EXPECT_EQ(hs.execute("StringTools.trim('  both  ') + StringTools.replace('a-b', '-', '+')").toString(), "botha+b");
    EXPECT_EQ(hs.execute("game.curSong").toString(), "Tutorial");
    EXPECT_EQ(hs.execute("ClientPrefs.downScroll = true; ClientPrefs.downScroll").toBool(), true);
    ClientPrefs::downScroll = false;
}

// The issue's own example: a sprite made, drawn and shared with Lua scripts by name.
TEST_F(HScriptInSong, SpriteMadeByInlineCodeIsDrawnAndShared) {
    HScript hs;
    Dynamic result = hs.execute("var s = new FlxSprite(100, 100);\n"
                                "s.makeGraphic(50, 50, 0xFFFF0000);\n"
                                "s.cameras = [game.camHUD];\n"
                                "game.add(s);\n"
                                "setVar('mySprite', s);\n"
                                "[1, 2, 3]");
    EXPECT_EQ(Std::string(result), "[1,2,3]");
    ASSERT_TRUE(state->variables.count("mySprite"));
    auto sprite = dynamicShared<FlxSprite>(state->variables["mySprite"]);
    ASSERT_NE(sprite, nullptr);
    EXPECT_DOUBLE_EQ(sprite->x, 100);
    EXPECT_EQ(hs.execute("getVar('mySprite').width").toFloat(), 50);
    run(2);
    EXPECT_TRUE(rgbNear(harness->pixel(125, 125), 0xFFFF0000)) << std::hex << harness->pixel(125, 125);
    EXPECT_FALSE(rgbNear(harness->pixel(160, 125), 0xFFFF0000));
    harness->dumpPicture("_red_square");

    EXPECT_TRUE(hs.execute("removeVar('mySprite')").toBool());
    EXPECT_FALSE(hs.execute("removeVar('mySprite')").toBool());
    EXPECT_TRUE(hs.execute("getVar('mySprite')").isNull());
}

// Every call counts its lines from 1, and an error leaves the interpreter usable.
TEST_F(HScriptInSong, ErrorsCountLinesPerCall) {
    HScript hs;
    try {
        hs.execute("var a = 1;\nvar b = game.nope.x;");
        FAIL() << "no error";
    } catch (const hscript::ScriptError& e) {
        EXPECT_STREQ(e.what(), "hscript:2: Invalid access to field x of null");
    }
    try {
        hs.execute("game.boyfriend.nope = 1");
        FAIL() << "no error";
    } catch (const hscript::ScriptError& e) {
        EXPECT_STREQ(e.what(), "hscript:1: Invalid field:nope");
    }
    EXPECT_EQ(hs.execute("1 + 2").toInt(), 3);
}

// A function handed to a timer runs from the engine's update, after the code that made it has
// returned: it still reaches the game, and reports its own error instead of throwing into the
// timer manager.
TEST_F(HScriptInSong, TimerCallbacksRunLaterAndReportTheirErrors) {
    HScript hs;
    std::vector<std::string> traced;
    hs.interp->traceOutput = [&](const std::string& line) { traced.push_back(line); };
    hs.execute("new FlxTimer().start(0.05, function(t) game.boyfriend.x = 7);\n"
               "new FlxTimer().start(0.05, function(t) {\n missing.call();\n});");
    EXPECT_NE(state->boyfriend->x, 7);
    run(10);
    EXPECT_EQ(state->boyfriend->x, 7);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0], "hscript:3: Unknown variable: missing");
}

// Without a running gameplay state there is no game, and the variable functions do nothing.
TEST(HScriptAlone, WithoutAGameplayState) {
    ASSERT_EQ(PlayState::instance, nullptr);
    HScript hs;
    EXPECT_TRUE(hs.execute("game").isNull());
    EXPECT_TRUE(hs.execute("setVar('a', 1); getVar('a')").isNull());
    EXPECT_FALSE(hs.execute("removeVar('a')").toBool());
    EXPECT_EQ(hs.execute("Math.max(1, 2) + Std.int(2.9)").toFloat(), 4);
}
