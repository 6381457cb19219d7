#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ModchartSprite.h"
#include "RhymbaLua.h"
#include "StrumNote.h"
#include "core/Std.h"
#include "flixel/tweens/FlxEase.h"

// Tweens and timers a song's script starts under its own tags, and the hooks their ends raise.
namespace {

const char* const SCRIPT = R"(
log = {}
function onCreate()
    local ok, err = pcall(noteTweenX, 'early', 0, 100, 1, 'linear')
    table.insert(log, 'early ' .. tostring(ok) .. ' ' .. tostring(err))
end
function onTweenCompleted(tag)
    table.insert(log, 'tween ' .. tag)
    if tag == 'spin' and not respun then respun = true doTweenAngle('spin', 'box', 90, 0.1, 'linear') end
end
function onTimerCompleted(tag, loops, left)
    table.insert(log, 'timer ' .. tag .. ' ' .. loops .. ' ' .. left)
    if tag == 'again' and left == 0 and not rerun then rerun = true runTimer('again', 0.1) end
end
)";

class TweensTimers : public FreePlaySongTest {
protected:
    std::shared_ptr<PlayState> start() {
        return playFromFreePlay("Dad Aduder",
                                [] { writeFile("mods/stages/stage.lua", std::string(SCRIPT) + EVAL_LUA); });
    }
    static std::string call(PlayState& game, const std::string& fn, std::vector<Dynamic> args = {}) {
        return Std::string(game.luaArray.back()->call(fn, args));
    }
};

}  // namespace

TEST(TweenEases, WordsPickTheirCurveWithoutCaseOrBlanks) {
    struct Case {
        std::optional<std::string> word;
        EaseFunction curve;
    };
    const Case cases[] = {
        {"QuadOut", FlxEase::quadOut},
        {" quadout ", FlxEase::quadOut},
        {"quadout", FlxEase::quadOut},
        {"quad", FlxEase::linear},
        {"", FlxEase::linear},
        {std::nullopt, FlxEase::linear},
        {"smoothstepout", FlxEase::smoothStepOut},
        {"smoothStepInOut", FlxEase::smoothStepInOut},
        {"SMOOTHERSTEPIN", FlxEase::smootherStepIn},
        {"elasticinout", FlxEase::elasticInOut},
        {"backin", FlxEase::backIn},
        {"bounceout", FlxEase::bounceOut},
        {"expo in", FlxEase::linear},
    };
    for (const Case& c : cases) {
        const auto ease = RhymbaLua::getFlxEaseByString(c.word);
        for (double t : {0.1, 0.3, 0.7}) EXPECT_DOUBLE_EQ(ease(t), c.curve(t)) << c.word.value_or("nil") << " at " << t;
    }
}

// Each case runs in the song's script after the ones before it, then the song plays on for a
// while; the hooks raised meanwhile are logged in order.
TEST_F(TweensTimers, ScriptTweensAndTimersEndWithTheirHooks) {
    auto game = start();
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->luaArray.empty());
    PlayState& g = *game;
    EXPECT_EQ(call(g, "take"), "early false C++ exception") << "no receptors before the countdown";
    struct Case {
        const char* code;
        double seconds;
        std::string hooks;
        std::string answer = "nil";
    };
    const Case cases[] = {
        {"makeLuaSprite('box', '', 0, 0) makeGraphic('box', 10, 10, 'FFFFFF') addLuaSprite('box', true)", 0, ""},
        // A second tween under a tag replaces the first without its hook.
        {"doTweenX('move', 'box', 300, 0.2, 'quadout') doTweenX('move', 'box', 500, 0.3, 'linear')", 0.5, "tween move"},
        {"return getProperty('box.x')", 0, "", "500"},
        // A target that is not there drops the tag's tween and says so in debug mode.
        {"luaDebugMode = true doTweenX('fade', 'box', 0, 5) doTweenY('fade', 'nothing', 1, 1)", 0.2, ""},
        {"return getProperty('box.x')", 0, "", "500"},
        // A property the target lacks is refused at once.
        {"doTweenX('bad', 'dad.animation', 1, 0.1) doTweenAlpha('bad2', 'dad.curCharacter', 1, 0.1)", 0.3, ""},
        // Receptors by index: negative is the first, past the end wraps around.
        {"noteTweenAlpha('n1', -3, 0.25, 0.1) noteTweenAlpha('n2', 9, 0.5, 0.1)", 0.3, "tween n1|tween n2"},
        {"return getPropertyFromGroup('strumLineNotes', 0, 'alpha') .. ' ' .. "
         "getPropertyFromGroup('strumLineNotes', 1, 'alpha')",
         0, "", "0.25 0.5"},
        // Colours: six digits are opaque, "0x" gives the alpha byte as written.
        {"doTweenColor('c1', 'box', 'FF0000', 0.1)", 0.2, "tween c1"},
        {"return getProperty('box.color') .. ' ' .. getProperty('box.alpha')", 0, "", "-65536 1"},
        {"doTweenColor('c2', 'box', '0x80FF0000', 0.1)", 0.2, "tween c2"},
        {"return math.floor(getProperty('box.alpha') * 255 + 0.5)", 0, "", "128"},
        {"doTweenColor('c3', 'box', '0xFF0000', 0.1)", 0.2, "tween c3"},
        {"return getProperty('box.alpha')", 0, "", "0"},
        // A tween its own tag's hook starts survives the old one's end: it can still be cancelled.
        {"doTweenAngle('spin', 'box', 45, 0.1)", 0.15, "tween spin"},
        {"cancelTween('spin')", 0.3, ""},
        // Timers: all periods in one frame give one hook; endless ones count down below zero.
        {"runTimer('burst', 0.001, 5)", 0.1, "timer burst 5 0"},
        {"runTimer('forever', 0.1, 0)", 0.25, "timer forever 0 -1|timer forever 0 -2"},
        {"cancelTimer('forever')", 0.3, ""},
        {"runTimer('once')", 0.9, ""},
        {"", 0.2, "timer once 1 0"},
        {"runTimer('again', 0.05, 1)", 0.08, "timer again 1 0"},
        {"cancelTimer('again')", 0.3, ""},
        {"runTimer('gone', 0.1) runTimer('gone', 0.2)", 0.15, ""},
        {"", 0.1, "timer gone 1 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(g, "eval", {Dynamic(std::string(c.code))}), c.answer) << c.code;
        if (c.seconds > 0) runFor(c.seconds);
        EXPECT_EQ(call(g, "take"), c.hooks) << c.code;
    }
    EXPECT_TRUE(g.modchartTweens.empty());
    EXPECT_TRUE(g.modchartTimers.empty());
    const auto red = messages(g, 0xFFFF0000u);
    auto shown = [&red](const std::string& text) { return std::find(red.begin(), red.end(), text) != red.end(); };
    EXPECT_TRUE(shown("doTweenY: Couldnt find object: nothing"));
    EXPECT_TRUE(shown("doTweenX: Couldnt tween x of object: dad.animation"));
    EXPECT_TRUE(shown("doTweenAlpha: Couldnt tween alpha of object: dad.curCharacter"));
}

// The pause menu holds tweens and timers where they are; they go on once it closes.
TEST_F(TweensTimers, TweensAndTimersWaitWhileTheGameIsPaused) {
    auto game = start();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    call(g, "take");
    call(g, "eval",
         {Dynamic(std::string("makeLuaSprite('box', '', 0, 0) addLuaSprite('box') doTweenX('slow', 'box', 100, 1) "
                              "runTimer('tick', 0.5)"))});
    runFor(0.2);
    tap(SDLK_RETURN);
    runFor(0.1);
    ASSERT_TRUE(g.paused);
    const double x = g.modchartSprites["box"]->x;
    runFor(1.5);
    EXPECT_EQ(g.modchartSprites["box"]->x, x);
    EXPECT_EQ(call(g, "take"), "");
    tap(SDLK_RETURN);
    runFor(1.2);
    EXPECT_FALSE(g.paused);
    EXPECT_EQ(g.modchartSprites["box"]->x, 100);
    EXPECT_EQ(call(g, "take"), "timer tick 1 0|tween slow");
}
