#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "CustomSubstate.h"
#include "Highscore.h"
#include "ModchartSprite.h"
#include "Note.h"
#include "RhymbaLua.h"
#include "StrumNote.h"
#include "core/Std.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "support/WavBytes.h"

// A mod's song script that plays with its song as mods do: it moves a sprite and a receptor on a
// beat with a sound, answers a key with score, health and a shop overlay that holds the song, and
// ends the song early once the overlay is closed.
namespace {

const char* const SONG_SCRIPT = R"(
log = {}
local function note(s) log[#log + 1] = s end
function onCreatePost()
    makeLuaSprite('box', '', 100, 300)
    makeGraphic('box', 120, 120, 'E04040')
    setObjectCamera('box', 'hud')
    addLuaSprite('box', true)
    precacheSound('blip')
end
function onBeatHit()
    if curBeat == 2 then
        doTweenX('slide', 'box', 500, 0.3, 'quadOut')
        noteTweenAngle('spin', 4, 90, 0.3, 'linear')
        playSound('blip', 1, 'beep')
        note('beat 2')
    end
    if closedAt and curBeat == closedAt + 2 then
        healthAtEnd = getHealth()
        note('ending ' .. tostring(endSong()))
    end
end
function onTweenCompleted(tag) note('tween ' .. tag) end
function onSoundFinished(tag) note('sound ' .. tag) end
function onUpdate()
    if keyboardJustPressed('P') and not opened then
        opened = true
        addScore(1200)
        setHealth(1.6)
        doTweenY('lift', 'box', 100, 0.5, 'linear')
        openCustomSubstate('shop', true)
    end
end
function onCustomSubstateCreate(name)
    note('create ' .. name .. ' ' .. getPropertyFromClass('CustomSubstate', 'name'))
    makeLuaText('shopTitle', 'SHOP - press C', 560, 360, 440)
    setTextSize('shopTitle', 40)
    setObjectCamera('shopTitle', 'other')
    runHaxeCode([[
        var panel = new FlxSprite(340, 400);
        panel.makeGraphic(600, 250, 0xFF203080);
        CustomSubstate.instance.add(panel);
        CustomSubstate.instance.add(game.getLuaObject('shopTitle'));
    ]])
end
function onCustomSubstateCreatePost(name) note('createPost ' .. name) end
function onCustomSubstateUpdate(name, elapsed)
    overlayFrames = (overlayFrames or 0) + 1
    overlayElapsed = elapsed
    if keyboardJustPressed('C') then
        local first = closeCustomSubstate()
        note('closed ' .. tostring(first) .. ' ' .. tostring(closeCustomSubstate()))
    end
end
function onCustomSubstateUpdatePost(name) postFrames = (postFrames or 0) + 1 end
function onCustomSubstateDestroy(name) note('destroy ' .. name) end
function onResume() closedAt = curBeat note('resume') end
function onEndSong() note('end ' .. tostring(getHealth() == healthAtEnd)) end
)";

class ModSong : public FreePlaySongTest {
protected:
    void press(SDL_Keycode key) {
        harness->keyDown(key);
        run(1);
        harness->keyUp(key);
    }
    // Frames until the script has logged `line`, at most `seconds` of song.
    bool runUntilLogged(PlayState& game, const std::string& line, double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            if (seen.find("|" + line + "|") != std::string::npos) return true;
            run(1);
            if (PlayState::instance == &game) seen += eval(game, "return take()") + "|";
        }
        return seen.find("|" + line + "|") != std::string::npos;
    }
    std::string seen = "|";
};

}  // namespace

TEST_F(ModSong, ASongScriptDrivesItsSongToAnEarlyEnd) {
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/data/dad-aduder/script.lua", std::string(SONG_SCRIPT) + EVAL_LUA);
        writeFile("mods/sounds/blip.ogg", silentWav(0.2, 22050));
    });
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->luaArray.size(), 1u);
    PlayState& g = *game;
    EXPECT_EQ(CustomSubstate::instance, nullptr);

    // On the second beat: a sprite and a receptor move and a tagged sound plays to its end.
    ASSERT_TRUE(runUntilLogged(g, "beat 2", 3)) << seen;
    EXPECT_EQ(g.modchartSounds.count("beep"), 1u);
    ASSERT_TRUE(runUntilLogged(g, "sound beep", 2)) << seen;
    ASSERT_TRUE(runUntilLogged(g, "tween spin", 1)) << seen;
    EXPECT_NE(seen.find("|tween slide|"), std::string::npos) << seen;
    EXPECT_EQ(eval(g, "return getProperty('box.x')"), "500");
    EXPECT_EQ(g.strumLineNotes->members[4]->angle, 90);
    EXPECT_TRUE(g.modchartTweens.empty());
    EXPECT_TRUE(g.modchartSounds.empty());

    // A key: score and health change and the shop opens over the song, holding it.
    const int scoreBefore = g.songScore;
    press(SDLK_p);
    EXPECT_EQ(g.songScore, scoreBefore + 1200);
    EXPECT_DOUBLE_EQ(g.health, 1.6);
    ASSERT_NE(CustomSubstate::instance, nullptr);
    EXPECT_EQ(g.subState, CustomSubstate::instance);
    EXPECT_EQ(CustomSubstate::instance->cameras, std::vector<std::shared_ptr<FlxCamera>>{g.camOther});
    EXPECT_TRUE(g.paused);
    ASSERT_TRUE(runUntilLogged(g, "createPost shop", 0.1)) << seen;
    EXPECT_NE(seen.find("|create shop shop|createPost shop|"), std::string::npos) << seen;
    const double musicAt = FlxG::sound->music->time();
    const double boxY = g.modchartSprites["box"]->y;
    const std::string framesBefore = eval(g, "return overlayFrames .. ' ' .. postFrames");
    runFor(1);
    EXPECT_EQ(FlxG::sound->music->time(), musicAt) << "the music waits";
    EXPECT_EQ(g.modchartSprites["box"]->y, boxY) << "the song's tweens wait";
    EXPECT_FALSE(FlxG::sound->music->playing());
    EXPECT_NE(eval(g, "return overlayFrames .. ' ' .. postFrames"), framesBefore);
    EXPECT_EQ(eval(g, "return overlayFrames == postFrames and math.abs(overlayElapsed - 1 / 60) < 1e-9"), "true");
    // The shop is drawn over the song: its panel over the middle, the song's own sprite beside it.
    EXPECT_TRUE(pixelNear(harness->pixel(360, 620), 0xFF203080));
    EXPECT_TRUE(pixelNear(harness->pixel(560, 350), 0xFFE04040)) << "the script's sprite above the panel";
    keep("_custom_overlay");

    // Closing it: true once, then false; the song resumes and the overlay is gone next frame.
    press(SDLK_c);
    EXPECT_EQ(CustomSubstate::instance, nullptr);
    EXPECT_FALSE(g.paused);
    ASSERT_TRUE(runUntilLogged(g, "destroy shop", 0.1)) << seen;
    EXPECT_NE(seen.find("|resume|closed true false|"), std::string::npos) << seen;
    EXPECT_EQ(g.subState, nullptr);
    EXPECT_EQ(CustomSubstate::name, "shop");
    runFor(0.2);
    EXPECT_TRUE(FlxG::sound->music->playing());
    EXPECT_GT(FlxG::sound->music->time(), musicAt);
    EXPECT_LT(g.modchartSprites["box"]->y, boxY) << "the lift goes on";

    // Two beats later the script ends the song, notes left and all: no health is lost for them,
    // the score is kept and free play comes back once the pop-up of the award for a bad rating
    // has had its time.
    ASSERT_FALSE(g.unspawnNotes.empty());
    ASSERT_TRUE(runUntilLogged(g, "ending true", 2)) << seen;
    EXPECT_NE(g.achievementObj, nullptr);
    ASSERT_TRUE(runUntilLogged(g, "end true", 10)) << seen;
    EXPECT_FALSE(g.isDead);
    EXPECT_TRUE(g.notes->members.empty() && g.unspawnNotes.empty());
    EXPECT_GT(g.songScore, 0);
    EXPECT_EQ(Highscore::getScore("Dad Aduder", 1), g.songScore);
    game.reset();
    runFor(1.5);
    EXPECT_NE(current<FreeplayState>(), nullptr);
}
