#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RhymbaLua.h"
#include "core/Std.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "support/WavBytes.h"

// Sounds a song's script plays under its own tags, and the hook their ends raise.
namespace {

const char* const SCRIPT = R"(
log = {}
function onSoundFinished(tag)
    table.insert(log, 'done ' .. tag .. ' ' .. tostring(luaSoundExists(tag)))
    if tag == 'again' and not replayed then replayed = true playSound('blip', 1, 'again') end
end
)";

class ScriptSounds : public FreePlaySongTest {
protected:
    std::shared_ptr<PlayState> start() {
        return playFromFreePlay("Dad Aduder", [] {
            writeFile("mods/stages/stage.lua", std::string(SCRIPT) + EVAL_LUA);
            writeFile("mods/sounds/blip.ogg", silentWav(0.2, 22050));
            writeFile("mods/sounds/long.ogg", silentWav(20, 8000));
        });
    }
    static std::string call(PlayState& game, const std::string& fn, std::vector<Dynamic> args = {}) {
        return Std::string(game.luaArray.back()->call(fn, args));
    }
};

}  // namespace

// Each case runs in the song's script after the ones before it, then the song plays on for a
// while; the hooks raised meanwhile are logged in order.
TEST_F(ScriptSounds, TaggedSoundsAnswerToTheirTagsAndReportTheirEnd) {
    auto game = start();
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->luaArray.empty());
    PlayState& g = *game;
    call(g, "take");
    ASSERT_TRUE(FlxG::sound && FlxG::sound->music);
    const std::string musicVolume = Std::string(Dynamic(FlxG::sound->music->volume()));
    struct Case {
        const char* code;
        double seconds;
        std::string hooks;
        std::string answer = "nil";
    };
    const Case cases[] = {
        // Dots leave the tag; the end comes once, after the tag is gone.
        {"playSound('blip', 1, 'a.b') return tostring(luaSoundExists('ab')) .. tostring(luaSoundExists('a.b'))", 0.5,
         "done ab false", "truefalse"},
        // A second sound under a tag stops the first without its hook.
        {"playSound('long', 1, 'twice') playSound('blip', 1, 'twice')", 0.5, "done twice false"},
        // A one-character tag plays, fades and tells its time, but cannot be stopped or paused.
        {"playSound('long', 0.5, 'x') stopSound('x') pauseSound('x') return luaSoundExists('x')", 0.2, "", "true"},
        {"return getSoundTime('x') > 100", 0, "", "true"},
        {"soundFadeOut('x', 0.1, 0)", 0.3, ""},
        {"return getSoundVolume('x') .. ' ' .. tostring(getSoundTime('x') > 300)", 0, "", "0 true"},
        {"setSoundVolume('x', 0.25) return getSoundVolume('x')", 0, "", "0.25"},
        // Paused, moved, and faded in from where it was.
        {"playSound('long', 1, 'held') pauseSound('held') setSoundTime('held', 1000)", 0.3, ""},
        {"return getSoundTime('held')", 0, "", "1000"},
        {"soundFadeIn('held', 0.1, 0, 0.5)", 0.3, ""},
        {"return getSoundVolume('held') .. ' ' .. tostring(getSoundTime('held') > 1200)", 0, "", "0.5 true"},
        {"stopSound('held') return luaSoundExists('held')", 0.1, "", "false"},
        // A fade given up lets go of the tag; the sound still ends with it.
        {"playSound('blip', 1, 'loose') soundFadeOut('loose', 5, 0) soundFadeCancel('loose') "
         "return tostring(luaSoundExists('loose')) .. getSoundVolume('loose')",
         0.5, "done loose false", "false0"},
        // A sound started from the hook keeps the tag.
        {"playSound('blip', 1, 'again')", 0.3, "done again false"},
        {"return luaSoundExists('again')", 0.5, "done again false", "true"},
        // No tag: the volume is the music's, the time nothing.
        {"return getSoundVolume('') .. ' ' .. getSoundTime('')", 0, "", musicVolume + " 0"},
        {"playSound('blip') return luaSoundExists('')", 0.5, "", "false"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(g, "eval", {Dynamic(std::string(c.code))}), c.answer) << c.code;
        if (c.seconds > 0) runFor(c.seconds);
        EXPECT_EQ(call(g, "take"), c.hooks) << c.code;
    }
    EXPECT_EQ(g.modchartSounds.count("x"), 1u);
    EXPECT_TRUE(g.modchartSounds["x"]->playing()) << "faded to nothing, still playing";
}
