#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AchievementObject.h"
#include "Achievements.h"
#include "ClientPrefs.h"
#include "Controls.h"
#include "Highscore.h"
#include "PlayState.h"
#include "PlayerSettings.h"
#include "core/DynamicConvert.h"
#include "core/FlxSave.h"
#include "core/Reflect.h"
#include "core/Std.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "input/FlxKey.h"

// What a mod's scripts may do to the player's own settings, key bindings and save: change them
// for their song, never keep them past it, and never write the game's own save slots.
namespace {

using Bindings = std::map<std::string, std::vector<int>>;

// A slot as it is on disk now.
Dynamic onDisk(const char* slot) {
    FlxSave save;
    EXPECT_TRUE(save.bind(slot, ClientPrefs::SAVE_PATH));
    return save.data;
}

Bindings savedBindings() {
    return DynamicConvert<Bindings>::fromDynamic(onDisk(ClientPrefs::CONTROLS_SLOT)["customControls"]);
}

// The inline code of a hostile mod: every action unbound, settings, the main save's record and
// the engine's globals changed, so that the game's own saves would write them.
constexpr const char* HOSTILE_INLINE = R"(
var binds = ClientPrefs.keyBinds;
for (action in binds.keys()) binds.set(action, [-1, -1]);
ClientPrefs.keyBinds = binds;
ClientPrefs.reloadControls();
ClientPrefs.ghostTapping = true;
ClientPrefs.noteOffset = 999;
ClientPrefs.framerate = 240;
var junk = 'x';
for (i in 0...20) junk += junk;
FlxG.save.data.junk = junk;
FlxG.save.data.flashing = 'junk';
FlxG.save.data.songScores = 'junk';
FlxG.updateFramerate = 5;
FlxG.drawFramerate = 5;
FlxG.timeScale = 1.5;
FlxG.maxElapsed = 0.5;
FlxG.sound.volume = 0.1;
true;
)";

// Turns the lights on the notes down for its first song only (its own save slot remembers), as
// a mod may: scripts keep changing settings for their song.
constexpr const char* SETTINGS_SCRIPT = R"(
function onCreate()
    luaDebugMode = true
    initSaveData('probe')
    if not getDataFromSave('probe', 'started') then
        setDataFromSave('probe', 'started', true)
        flushSaveData('probe')
        setPropertyFromClass('ClientPrefs', 'downScroll', true)
    end
end
)";

class PlayerValuesTest : public FreePlaySongTest {
protected:
    // The player's own choices, saved as the option pages save them.
    void playerChoices() {
        ClientPrefs::ghostTapping = false;
        ClientPrefs::framerate = 120;
        ClientPrefs::applyFramerate();
        ClientPrefs::keyBinds["reset"] = {FlxKey::R, FlxKey::T};
        ClientPrefs::reloadControls();
        ClientPrefs::saveSettings();
        player = ClientPrefs::keyBinds;
        volume = FlxG::sound->volume();
        timeScale = FlxG::timeScale;
        maxElapsed = FlxG::maxElapsed;
    }

    std::shared_ptr<PlayState> playWith(const std::string& script) {
        return playFromFreePlay("Dad Aduder", [&] {
            playerChoices();
            writeFile("mods/scripts/probe.lua", script + EVAL_LUA);
        });
    }

    // The player's values, in memory: settings, bindings and what they drive, the main save's
    // record and the engine's globals.
    void expectPlayersValuesInMemory() {
        EXPECT_FALSE(ClientPrefs::downScroll);
        EXPECT_FALSE(ClientPrefs::ghostTapping);
        EXPECT_EQ(ClientPrefs::noteOffset, 0);
        EXPECT_EQ(ClientPrefs::framerate, 120);
        EXPECT_EQ(ClientPrefs::keyBinds, player);
        EXPECT_EQ(PlayerSettings::player1->controls->getInputsFor(Control::ACCEPT, Device::Keys()),
                  (std::vector<int>{FlxKey::SPACE, FlxKey::ENTER}));
        EXPECT_EQ(PlayerSettings::player1->controls->getInputsFor(Control::RESET, Device::Keys()),
                  (std::vector<int>{FlxKey::R, FlxKey::T}));
        EXPECT_EQ(FlxG::sound->muteKeys, std::vector<int>{FlxKey::ZERO});
        EXPECT_TRUE(FlxG::save.data["junk"].isNull());
        EXPECT_EQ(FlxG::save.data["flashing"], Dynamic(true));
        EXPECT_EQ(FlxG::save.data["ghostTapping"], Dynamic(false));
        EXPECT_EQ(FlxG::updateFramerate, 120);
        EXPECT_EQ(FlxG::drawFramerate, 120);
        EXPECT_EQ(FlxG::timeScale, timeScale);
        EXPECT_EQ(FlxG::maxElapsed, maxElapsed);
        EXPECT_EQ(FlxG::sound->volume(), volume);
    }

    // The player's values, on disk.
    void expectPlayersValuesOnDisk() {
        const Dynamic main = onDisk(ClientPrefs::MAIN_SLOT);
        EXPECT_TRUE(main["junk"].isNull());
        EXPECT_EQ(main["flashing"], Dynamic(true));
        EXPECT_EQ(main["ghostTapping"], Dynamic(false));
        EXPECT_EQ(main["downScroll"], Dynamic(false));
        EXPECT_EQ(main["noteOffset"], Dynamic(0));
        EXPECT_EQ(main["framerate"], Dynamic(120));
        EXPECT_EQ(savedBindings(), player);
    }

    Bindings player;
    double volume = 1;
    double timeScale = 1;
    double maxElapsed = 0.1;
};

// The three ways a song is over for its scripts.
enum class WayOut { EndOfSong, Restart, Leaving };

class ScriptChangesLastForTheirSong : public PlayerValuesTest, public ::testing::WithParamInterface<WayOut> {};

}  // namespace

// The tester's attack through the script save functions: the game's two slots, under every
// spelling of their folder, are refused with a line naming the slot, while the script's other
// slots (the game's slot names in other folders included) bind, store and flush as before. The
// save the player left is what the next start of the game reads, and free play is reached.
TEST_F(PlayerValuesTest, TheGamesSlotsAreRefusedHoweverTheyAreSpelt) {
    auto game = playWith("function onCreate() luaDebugMode = true end\n");
    ASSERT_NE(game, nullptr);

    // What the tester's mod tried: every binding unbound and the scores a text.
    eval(*game, "initSaveData('controls_v2', 'tunesmith42') "
                "setDataFromSave('controls_v2', 'customControls', {accept = {-1, -1}, back = {-1, -1}}) "
                "flushSaveData('controls_v2') "
                "initSaveData('rhymba', './tunesmith42') setDataFromSave('rhymba', 'songScores', 'text') "
                "flushSaveData('rhymba')");

    struct Case {
        const char* name;
        const char* folder;  // null: the default folder
        bool refused;
    };
    const Case cases[] = {
        {"rhymba", "tunesmith42", true},      {"rhymba", "tunesmith42/", true},
        {"rhymba", "./tunesmith42", true},    {"rhymba", "tunesmith42/.", true},
        {"rhymba", "tunesmith42//", true},    {"rhymba", "././tunesmith42/./", true},
        {"controls_v2", "tunesmith42", true}, {"controls_v2", "./tunesmith42/", true},
        {"rhymba", nullptr, false},           {"controls_v2", "mymod", false},
        {"highscores", "tunesmith42", false},
    };
    for (const Case& c : cases) {
        const std::string folder = c.folder ? std::string(c.folder) : "vexelenginemods";
        SCOPED_TRACE(std::string(c.name) + " under " + folder);
        const std::string args = "'" + std::string(c.name) + "'" + (c.folder ? ", '" + folder + "'" : "");
        eval(*game, "initSaveData(" + args + ")");
        const std::string line =
            "initSaveData: " + std::string(c.name) + " under " + folder + " is the game's own save; refused";
        const auto red = messages(*game, FlxColor::RED);
        EXPECT_EQ(!red.empty() && red.front() == line, c.refused) << (red.empty() ? "" : red.front());
        const std::string stored =
            eval(*game, "setDataFromSave('" + std::string(c.name) + "', 'owner', 'mod') flushSaveData('" + c.name +
                            "') return getDataFromSave('" + c.name + "', 'owner', 'unbound')");
        EXPECT_EQ(stored, c.refused ? "unbound" : "mod");
        if (!c.refused) {
            FlxSave slot;
            ASSERT_TRUE(slot.bind(c.name, folder));
            EXPECT_EQ(slot.data["owner"], Dynamic("mod"));
        }
    }

    eval(*game, "exitSong(true)");
    for (int i = 0; i < 120 && !current<FreeplayState>(); ++i) run(1);
    ASSERT_NE(current<FreeplayState>(), nullptr);
    expectPlayersValuesOnDisk();
    EXPECT_FALSE(onDisk(ClientPrefs::MAIN_SLOT)["songScores"].isString());

    // The next start: the player's own bindings and settings, and the way to free play.
    restartProgram();
    EXPECT_EQ(ClientPrefs::keyBinds.at("reset"), (std::vector<int>{FlxKey::R, FlxKey::T}));
    EXPECT_FALSE(ClientPrefs::ghostTapping);
    startToFreePlay(false);
}

// Settings a script changes take effect in its song; what inline code changes of the settings,
// the bindings, the main save's record and the engine's globals is gone once the song is over,
// whichever way, and the game's own saves meanwhile (the award pop-up's, the score's) write the
// player's values with the game's records.
TEST_P(ScriptChangesLastForTheirSong, AndTheGamesSavesWriteThePlayersValues) {
    auto game = playWith(SETTINGS_SCRIPT);
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(ClientPrefs::downScroll);
    EXPECT_EQ(game->strumLine->y, FlxG::height - 150) << "the song plays with the notes coming down";

    EXPECT_EQ(eval(*game, std::string("return runHaxeCode([[") + HOSTILE_INLINE + "]])"), "true")
        << testing::PrintToString(lines(*game, FlxColor::RED));
    EXPECT_EQ(ClientPrefs::keyBinds.at("accept"), (std::vector<int>{-1, -1}));
    EXPECT_TRUE(PlayerSettings::player1->controls->getInputsFor(Control::ACCEPT, Device::Keys()).empty());
    EXPECT_EQ(FlxG::updateFramerate, 5);
    EXPECT_FALSE(FlxG::save.data["junk"].isNull());

    switch (GetParam()) {
        case WayOut::EndOfSong: {
            // Nothing hit: the song ends with an award, whose pop-up saves the settings.
            eval(*game, "endSong()");
            run(2);
            ASSERT_NE(game->achievementObj, nullptr);
            EXPECT_EQ(current<PlayState>(), game);
            EXPECT_EQ(Reflect::mapEntry(onDisk(ClientPrefs::MAIN_SLOT)["achievementsMap"], "ur_bad"), Dynamic(true));
            expectPlayersValuesOnDisk();
            for (int i = 0; i < 60 * 8 && !current<FreeplayState>(); ++i) run(1);
            ASSERT_NE(current<FreeplayState>(), nullptr);
            const Dynamic scores = onDisk(ClientPrefs::MAIN_SLOT)["songScores"];
            ASSERT_TRUE(scores.isMap()) << scores.toString();
            EXPECT_TRUE(scores.asMap().exists(Dynamic(Highscore::formatSong("Dad Aduder", 1))));
            break;
        }
        case WayOut::Restart: {
            eval(*game, "restartSong(true)");
            std::shared_ptr<PlayState> again;
            for (int i = 0; i < 120 && !(again && again != game); ++i) {
                run(1);
                again = current<PlayState>();
            }
            ASSERT_NE(again, game);
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->strumLine->y, 50) << "the restarted song plays with the player's settings";
            break;
        }
        case WayOut::Leaving:
            eval(*game, "exitSong(true)");
            for (int i = 0; i < 120 && !current<FreeplayState>(); ++i) run(1);
            ASSERT_NE(current<FreeplayState>(), nullptr);
            break;
    }
    expectPlayersValuesInMemory();
    expectPlayersValuesOnDisk();
}

INSTANTIATE_TEST_SUITE_P(WaysOut, ScriptChangesLastForTheirSong,
                         ::testing::Values(WayOut::EndOfSong, WayOut::Restart, WayOut::Leaving),
                         [](const ::testing::TestParamInfo<WayOut>& info) {
                             switch (info.param) {
                                 case WayOut::EndOfSong:
                                     return "EndOfSong";
                                 case WayOut::Restart:
                                     return "Restart";
                                 case WayOut::Leaving:
                                     return "Leaving";
                             }
                             return "";
                         });
