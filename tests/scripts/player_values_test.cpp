#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "AchievementObject.h"
#include "Achievements.h"
#include "ClientPrefs.h"
#include "Conductor.h"
#include "Controls.h"
#include "HScript.h"
#include "Highscore.h"
#include "PlayState.h"
#include "PlayerSettings.h"
#include "RhymbaLua.h"
#include "StoryMenuState.h"
#include "core/ClassBuilder.h"
#include "core/DynamicConvert.h"
#include "core/FlxSave.h"
#include "core/Reflect.h"
#include "core/Std.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "input/FlxKey.h"
#include "input/FlxKeyboard.h"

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
FlxG.worldBounds.x = 7;
FlxG.worldBounds.width = 9;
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
        worldBounds = FlxG::worldBounds;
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
    FlxRect worldBounds;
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
    EXPECT_EQ(FlxG::worldBounds.x, 7);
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
    // A song sets the world's bounds of its own.
    if (GetParam() != WayOut::Restart) {
        EXPECT_EQ(FlxG::worldBounds, worldBounds);
    }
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

namespace {

// Inline code of a mod that reaches for the player's records and the engine's switches: the
// player's best scores rewritten and reset, the awards' count and map, the weeks completed, the
// keyboard, the volume display and the window.
constexpr const char* RECORDS_INLINE = R"(
Highscore.setScore('rovidiv', 1);
Highscore.songScores.set('rirev', 424242);
Highscore.resetSong('Rovidiv', 1);
var awards = Achievements.achievementsMap;
awards.set('debugger', true);
Achievements.achievementsMap = awards;
var weeks = StoryMenuState.weekCompleted;
weeks.set('week1', true);
StoryMenuState.weekCompleted = weeks;
FlxG.keys.enabled = false;
FlxG.fullscreen = true;
true;
)";

constexpr const char* RECORDS_LUA = R"(
function onCreatePost()
    luaDebugMode = true
    for _, name in ipairs({'Highscore', 'Achievements', 'StoryMenuState'}) do addHaxeLibrary(name) end
    setPropertyFromClass('Achievements', 'henchmenDeath', 999)
    setPropertyFromClass('flixel.FlxG', 'sound.soundTrayEnabled', false)
    setPropertyFromClass('flixel.FlxG', 'keys.enabled', false)
end
)";

// A week played by a script that empties its playlist, gives it a campaign score of its own and
// ends each song at its start with a score of 100.
constexpr const char* WEEK_LUA = R"(
function onCreatePost()
    setPropertyFromClass('PlayState', 'storyPlaylist', {})
    setPropertyFromClass('PlayState', 'campaignScore', 987654)
    setPropertyFromClass('PlayState', 'campaignMisses', 0)
end
function onSongStart()
    setProperty('songScore', 100)
    endSong()
end
)";

int scoreIn(const Dynamic& scores, const std::string& song) {
    const Dynamic entry = Reflect::mapEntry(scores, song);
    return entry.isNumber() ? entry.toInt() : -1;
}

}  // namespace

// What a script changes of the game's records and the engine's switches lasts for its song: after
// it, and at the next start of the game, the player has the bests, awards, weeks, keyboard, volume
// display and window they had, with the song's own score and the award its play earned.
TEST_F(PlayerValuesTest, RecordsSwitchesAndTheWindowLastForTheirSong) {
    auto game = playFromFreePlay("Dad Aduder", [&] {
        Highscore::saveScore("Rovidiv", 5000, 1);
        Achievements::henchmenDeath = 3;
        Achievements::achievementsMap.clear();
        StoryMenuState::weekCompleted.clear();
        ClientPrefs::saveSettings();
        writeFile("mods/scripts/probe.lua", std::string(RECORDS_LUA) + EVAL_LUA);
    });
    ASSERT_NE(game, nullptr);
    const bool windowed = !FlxG::fullscreen();
    EXPECT_EQ(eval(*game, std::string("return runHaxeCode([[") + RECORDS_INLINE + "]])"), "true")
        << testing::PrintToString(lines(*game, FlxColor::RED));
    EXPECT_FALSE(FlxG::keys->enabled);
    EXPECT_FALSE(FlxG::sound->soundTrayEnabled);
    EXPECT_EQ(Achievements::henchmenDeath, 999);
    EXPECT_EQ(scoreIn(Dynamic(Highscore::songScores), "rovidiv"), 0);
    EXPECT_TRUE(StoryMenuState::weekCompleted["week1"]);

    // Nothing hit: the song ends with the award for a poor rating, and its own score.
    eval(*game, "setProperty('songScore', 321) endSong()");

    for (int i = 0; i < 60 * 20 && !current<FreeplayState>(); ++i) run(1);
    ASSERT_NE(current<FreeplayState>(), nullptr);

    auto expectPlayersRecords = [&](const char* when) {
        SCOPED_TRACE(when);

        const Dynamic scores(Highscore::songScores);
        EXPECT_EQ(scoreIn(scores, "rovidiv"), 5000);
        EXPECT_EQ(scoreIn(scores, "rirev"), 0);
        EXPECT_EQ(scoreIn(scores, Highscore::formatSong("Dad Aduder", 1)), 321);
        EXPECT_EQ(Achievements::henchmenDeath, 3);
        EXPECT_TRUE(Achievements::isAchievementUnlocked("ur_bad"));
        EXPECT_FALSE(Achievements::isAchievementUnlocked("debugger"));
        EXPECT_FALSE(StoryMenuState::weekCompleted.count("week1") && StoryMenuState::weekCompleted["week1"]);
        EXPECT_TRUE(FlxG::keys->enabled);
        EXPECT_TRUE(FlxG::sound->soundTrayEnabled);
        if (windowed) {
            EXPECT_FALSE(FlxG::fullscreen());
        }
        const Dynamic main = onDisk(ClientPrefs::MAIN_SLOT);
        EXPECT_EQ(scoreIn(main["songScores"], "rovidiv"), 5000);
        EXPECT_EQ(scoreIn(main["songScores"], Highscore::formatSong("Dad Aduder", 1)), 321);
        EXPECT_EQ(main["henchmenDeath"], Dynamic(3));
        EXPECT_EQ(Reflect::mapEntry(main["achievementsMap"], "ur_bad"), Dynamic(true));
        EXPECT_TRUE(Reflect::mapEntry(main["achievementsMap"], "debugger").isNull());
        EXPECT_TRUE(Reflect::mapEntry(main["weekCompleted"], "week1").isNull());
        EXPECT_NE(main["fullscreen"], Dynamic(true));
    };
    expectPlayersRecords("after the song");

    // The menus answer the keyboard again.
    const int selected = FreeplayState::curSelected;
    tap(SDLK_DOWN);
    EXPECT_NE(FreeplayState::curSelected, selected);

    // A new game from the same save folder: its records are the ones its title reads.
    Highscore::songScores = std::make_shared<DynMap>();
    restartProgram();
    startToFreePlay(false);
    expectPlayersRecords("at the next start");
}

// What plays next is the script's playlist, the week's end the game's own: a script that empties
// the playlist and sets the campaign's score ends the week after its first song, and the week is
// not completed, having a song of its own unplayed; the campaign's score is the song's own.
TEST_F(PlayerValuesTest, AWeekIsCompletedOnlyByPlayingItsSongs) {
    auto story = openFromMainMenu<StoryMenuState>(0);
    ASSERT_NE(story, nullptr);
    Achievements::achievementsMap.clear();
    StoryMenuState::weekCompleted.clear();
    writeFile("mods/scripts/probe.lua", std::string(WEEK_LUA) + EVAL_LUA);
    tap(SDLK_DOWN);   // week 1, three songs
    tap(SDLK_RIGHT);  // on hard
    tap(SDLK_RETURN);
    ASSERT_EQ(PlayState::storyPlaylist.size(), 3u);

    std::shared_ptr<PlayState> game;
    for (int i = 0; i < 60 * 12 && !(game && game->startedCountdown); ++i) {
        run(1);
        game = current<PlayState>();
    }
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(PlayState::SONG["song"].toString(), "Rovidiv");
    for (int i = 0; i < 60 * 40 && !current<StoryMenuState>(); ++i) run(1);
    ASSERT_NE(current<StoryMenuState>(), nullptr);
    EXPECT_TRUE(PlayState::storyPlaylist.empty());
    EXPECT_EQ(PlayState::campaignScore, 100);
    EXPECT_FALSE(StoryMenuState::weekCompleted.count("week1") && StoryMenuState::weekCompleted["week1"]);
    EXPECT_FALSE(Achievements::isAchievementUnlocked("week1_nomiss"));
    const Dynamic main = onDisk(ClientPrefs::MAIN_SLOT);
    EXPECT_TRUE(Reflect::mapEntry(main["weekCompleted"], "week1").isNull());
    EXPECT_LE(scoreIn(main["weekScores"], Highscore::formatSong("week1", 2)), 0);
    EXPECT_EQ(scoreIn(main["songScores"], Highscore::formatSong("Rovidiv", 2)), 100);
}

// A number no engine global can run with is refused with a line naming the global, by every
// way a script writes one (the host's paths from the song, from a class and from a group's
// member, inline code), and the call returns: the script's next line runs and the song goes on;
// a number it can take is taken.
TEST_F(PlayerValuesTest, AnImpossibleEngineValueIsRefusedAndTheSongGoesOn) {
    auto game = playWith("function onCreate() luaDebugMode = true end\n");
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(eval(*game, "runHaxeCode(\"setVar('G', FlxG); setVar('box', {list: [FlxG]});\") return 'set'"), "set");
    struct Case {
        const char* write;
        const char* global;
    };
    const Case cases[] = {
        {"setProperty('G.timeScale', 0/0)", "flixel.FlxG.timeScale"},
        {"setPropertyFromGroup('box.list', 0, 'timeScale', 0/0)", "flixel.FlxG.timeScale"},
        {"setPropertyFromClass('flixel.FlxG', 'timeScale', 0/0)", "flixel.FlxG.timeScale"},
        {"runHaxeCode('FlxG.timeScale = Math.NaN; FlxG.timeScale = 2;')", "flixel.FlxG.timeScale"},
        {"runHaxeCode('FlxG.timeScale = Math.NaN;')", "flixel.FlxG.timeScale"},
        {"runHaxeCode('FlxG.timeScale = 0;')", "flixel.FlxG.timeScale"},
        {"setPropertyFromClass('flixel.FlxG', 'timeScale', -1)", "flixel.FlxG.timeScale"},
        {"setPropertyFromClass('flixel.FlxG', 'maxElapsed', 1/0)", "flixel.FlxG.maxElapsed"},
        {"setPropertyFromClass('flixel.FlxG', 'updateFramerate', 0)", "flixel.FlxG.updateFramerate"},
        {"runHaxeCode('FlxG.drawFramerate = Math.NEGATIVE_INFINITY;')", "flixel.FlxG.drawFramerate"},
        {"setPropertyFromClass('flixel.FlxG', 'elapsed', 0/0)", "flixel.FlxG.elapsed"},
        {"setPropertyFromClass('flixel.FlxCamera', 'defaultZoom', 0)", "flixel.FlxCamera.defaultZoom"},
        {"setPropertyFromClass('flixel.animation.FlxAnimationController', 'globalSpeed', 0/0)",
         "flixel.animation.FlxAnimationController.globalSpeed"},
    };
    const double timeScale = FlxG::timeScale, maxElapsed = FlxG::maxElapsed;
    const int update = FlxG::updateFramerate, draw = FlxG::drawFramerate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        EXPECT_EQ(eval(*game, std::string(c.write) + "; return 'went on'"), "went on");
        const auto red = messages(*game, FlxColor::RED);
        ASSERT_FALSE(red.empty());
        EXPECT_NE(red.front().find(std::string(c.global) + " cannot be "), std::string::npos) << red.front();
        EXPECT_EQ(FlxG::timeScale, timeScale);
        EXPECT_EQ(FlxG::maxElapsed, maxElapsed);
        EXPECT_EQ(FlxG::updateFramerate, update);
        EXPECT_EQ(FlxG::drawFramerate, draw);
    }
    // A tween of a global by name writes it each frame: the first refused write ends its work on it.
    EXPECT_EQ(eval(*game, "runHaxeCode('FlxTween.tween(FlxG, {timeScale: Math.NaN}, 0.1);') return 'went on'"),
              "went on");
    const double before = Conductor::songPosition;
    run(30);
    EXPECT_EQ(FlxG::timeScale, timeScale);
    EXPECT_GT(Conductor::songPosition, before) << "the song goes on";
    eval(*game, "runHaxeCode('FlxG.timeScale = 0.5;')");
    EXPECT_EQ(FlxG::timeScale, 0.5);
}

// What the game moves on is given back at the song's end from a copy of what a script wrote: a
// value nested too deep to copy is refused before it is written, with the line, for every such
// static inline code reaches (Lua values never nest that deep), and the code's next line runs.
TEST_F(PlayerValuesTest, AValueTooDeepToKeepIsNotWrittenIntoWhatTheGameMovesOn) {
    auto game = playWith("function onCreate() luaDebugMode = true end\n");
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(eval(*game, "runHaxeCode('1;') return 'ran'"), "ran");
    ASSERT_NE(RhymbaLua::hscript, nullptr);
    int walked = 0;
    for (const auto& [name, value] : RhymbaLua::hscript->get_variables()) {
        const ClassInfo* cls = value.isClass() ? value.asClass() : nullptr;
        if (!cls) continue;
        for (const StaticInfo& st : cls->statics()) {
            if (!st.movedByGame || st.kind == MemberKind::Method || !st.get || !(st.plainSet || st.propertySet))
                continue;
            SCOPED_TRACE(name + "." + st.name);
            ++walked;
            const Dynamic before = st.get();
            const std::string code = "var a = []; for (i in 0...300) a = [a]; " + name + "." + st.name + " = a;";
            EXPECT_EQ(eval(*game, "runHaxeCode(\"" + code + "\") return 'ran'"), "ran");
            EXPECT_TRUE(st.get() == before) << "the static stays as it was";
            const auto red = messages(*game, FlxColor::RED);
            ASSERT_FALSE(red.empty());
            EXPECT_NE(red.front().find(cls->name() + "." + st.name +
                                       " cannot be a value of more than 256 nested lists and records"),
                      std::string::npos)
                << red.front();
        }
    }
    EXPECT_GT(walked, 10);
}

namespace {

// A class registered by a test alone: the kept set is the registry's, not a list of names.
struct KeptProbe {
    static inline double level = 1;
    static inline std::string name = "first";
    static inline std::vector<int> list{1, 2};
    static inline int clock = 0;
};

REFLECT_CLASS(KeptProbe, "tests.KeptProbe")
    .staticField(REFLECTED(KeptProbe::level), ABOVE(0))
    .staticField(REFLECTED(KeptProbe::name))
    .staticField(REFLECTED(KeptProbe::list))
    .staticField(REFLECTED(KeptProbe::clock), MOVED_BY_GAME);

}  // namespace

// Every writable static of every registered class is kept, a list as a copy of its own, except
// the state the game moves on by itself; a number below a static's least, NaN or an infinity is
// refused with its name and the value stays.
TEST(KeptStatics, EveryRegisteredStaticIsKeptButTheGamesOwnState) {
    const StaticValues kept = StaticValues::ofAll();
    const ClassInfo* probe = ClassInfo::of<KeptProbe>();
    ASSERT_NE(kept.find(probe, "level"), nullptr);
    EXPECT_EQ(kept.find(probe, "clock"), nullptr);
    EXPECT_EQ(kept.find(ClassInfo::of<Conductor>(), "songPosition"), nullptr);
    EXPECT_NE(kept.find(ClassInfo::of<Highscore>(), "songScores"), nullptr);
    EXPECT_NE(kept.find(ClassInfo::of<FlxG>(), "fullscreen"), nullptr);

    Reflect::writeStatic(probe, "level", Dynamic(2.5));
    Reflect::writeStatic(probe, "name", Dynamic("second"));
    Reflect::setIndex(Reflect::field(Dynamic(static_cast<const ClassInfo*>(probe)), "list"), 0, Dynamic(9));
    Reflect::writeStatic(probe, "clock", Dynamic(40));
    kept.putBack();
    EXPECT_EQ(KeptProbe::level, 1);
    EXPECT_EQ(KeptProbe::name, "first");
    EXPECT_EQ(KeptProbe::list, (std::vector<int>{1, 2}));
    EXPECT_EQ(KeptProbe::clock, 40);

    struct Case {
        double value;
        const char* says;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c :
         {Case{std::nan(""), "NaN"}, Case{inf, "Infinity"}, Case{-inf, "-Infinity"}, Case{0, "0"}, Case{-3, "-3"}}) {
        SCOPED_TRACE(c.says);
        try {
            Reflect::writeStatic(probe, "level", Dynamic(c.value));
            ADD_FAILURE() << "taken";
        } catch (const DynamicError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("tests.KeptProbe.level cannot be ") + c.says + "; it stays 1");
        }
        EXPECT_EQ(KeptProbe::level, 1);
    }
    Reflect::writeStatic(probe, "level", Dynamic(0.25));
    EXPECT_EQ(KeptProbe::level, 0.25);
    KeptProbe::level = 1;
}

namespace {

// `levels` lists, one in another, the innermost holding 7.
Dynamic nestedLists(int levels) {
    Dynamic inner = Dynamic(7);
    for (int i = 0; i < levels; ++i) inner = Dynamic::array({inner});
    return inner;
}

int levelsTo7(Dynamic value) {
    int levels = 0;
    for (; value.isArray() && !value.asArray().empty(); ++levels) value = value.asArray().front();
    return value == Dynamic(7) ? levels : -1;
}

}  // namespace

// An entry of the player's record too deep to copy stays the player's, whole, through a song that
// ends and saves its score in that record: the song's scripts see a record of their own without it.
TEST_F(PlayerValuesTest, ARecordTooDeepToCopyStaysThePlayersWhole) {
    constexpr int LEVELS = Reflect::COPY_DEPTH + 44;
    auto game = playFromFreePlay("Dad Aduder", [&] {
        playerChoices();
        FlxG::save.data.asObject().set("deep", nestedLists(LEVELS));
        EXPECT_FALSE(FlxG::save.flush()) << "a save cannot hold the entry; the player's record in memory does";
        writeFile("mods/scripts/probe.lua",
                  std::string("function onCreatePost() setScore(5) end\nfunction onSongStart() endSong() end\n") +
                      EVAL_LUA);
    });
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(eval(*game, "return getPropertyFromClass('flixel.FlxG', 'save.data.flashing')"), "true");
    EXPECT_EQ(eval(*game, "return getPropertyFromClass('flixel.FlxG', 'save.data.deep')"), "nil");
    for (int i = 0; i < 60 * 25 && !current<FreeplayState>(); ++i) run(1);
    ASSERT_NE(current<FreeplayState>(), nullptr);
    EXPECT_EQ(levelsTo7(FlxG::save.data["deep"]), LEVELS);
    EXPECT_EQ(FlxG::save.data["flashing"], Dynamic(true));
    bool scored = false;
    for (const auto& [song, score] : Reflect::plainValue(FlxG::save.data["songScores"]).asMap().entries())
        scored = scored || (Std::string(song).rfind("dad-aduder", 0) == 0 && score == Dynamic(5));
    EXPECT_TRUE(scored) << "the song's score is in the player's record";
}
